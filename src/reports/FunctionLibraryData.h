#pragma once

// The function library's data and queries (category "Работа с данными"),
// carried out in the library (reports/TcsFunctionLibrary.h):
//
//   COMMONQUERY, EXECQUERY         a statement by connection name or local alias
//   SQLSELECT, SQLEXECUTE          one value, or the rows a statement changed,
//                                  on the main connection
//   CREATETABLQUERY                a local table made by a statement; True when its file is there
//   CREATETABLEFROM                a dataset copied into a local table (".db", ".dbf",
//                                  "t_<stamp>.db" without a name); the table's file name
//   CREATEINDEXFORTABLE            an index on a local table of a report
//   GETQUERYPARAM, SETQUERYPARAM, GETQUERYSQL, SETQUERYSQL, QUERYREFRESH
//                                  the queries of open forms, "FormName.QueryName"
//   SQLWHEREFROMCOMMASTRING, GETSEARCHSTRING, GETNAMEFROMCOMMASTRING
//   GETIDDOCLIST                   the documents the user marks
//   ACCESSDATE                     "#dd/mm/yyyy"
//
//   report.Calc("SQLSELECT('select Count(*) from Label')");
//   report.Calc("SETQUERYSQL('frmList.qList', 'select * from Label where Status >= 0')");
//
// Statements a template writes run as it wrote them: templates are the
// administrator's. The conditions built from lists and search texts are safe
// as text (ids are integers, quotes of a search text doubled).

#include <functional>
#include <string>

// Installs the functions above into the library; once, at the module's start.
void InstallDataLibraryFunctions();

// The choice of documents behind GETIDDOCLIST: the document filter card and
// then the register, with the filter text and the list of registers of added
// fields; the marked ids joined by ",", empty when cancelled. The documents
// module installs it; without it nothing can be chosen.
using DocIdListChooser = std::function<std::string(const std::string& FilterText, const std::string& Registers)>;
DocIdListChooser& ReportDocIdListChooser();
