#pragma once

// The report requests that scripts, card scripts and report formulas make by
// name, answered in one place so that each asks the same rights and shows
// the same messages:
//   FR_PREVIEWREPORT(Ids)                 a report of the list by id; of "12,15" the only one
//                                         the user may run, or the choice among those he may
//   FR_PREVIEWREPORTBYNAME(Name, Section) and FR_PREVIEWREPORTBYFILENAME(FileName, Section)
//   FR_DESIGNREPORT(Ids)                  needs right 380; the program has no report designer
//   FR_SAVEREPORT(Id, FileName)           builds the report and saves it in the format of the
//                                         file's extension (TcsReport::SaveFormatOfFileName)
// The previews and the design give True; the save gives whether the file was
// written. Refusals and missing reports are shown, not raised.
//
//   ::Variant v;
//   std::vector<::Variant> args{::Variant("12")};
//   ReportUserFunction("FR_PREVIEWREPORT", args, v);
//
// And the script functions over them (category "FastReport 2.5"):
// fr_PreviewReport, fr_PreviewReportByName, fr_PreviewReportByFileName,
// fr_DesignReport, fr_SaveReport (each through the request of its name),
// fr_PrintListReport / fr_PreviewListReport (a package of reports as one
// document), fr_PrintGrid / fr_PrintcxGrid, which print a grid through its
// report; and ImportDocFromTxt, RunProcessByIdRights (through their requests)
// and WriteDocAction (the user action log).

#include <string>
#include <vector>

#include "core/data/Variant.h"

class TUser;

// False when the name is not one of these requests.
bool ReportUserFunction(const std::string& Name, std::vector<::Variant>& Args, ::Variant& Value);

// The rights rule of a report of the list: the user's report rights hold
// ",<Id>,". Without a logged-in user nothing is allowed. Verbose: a refusal
// is shown ("Отчет с кодом ... не найден в списке отчетов" or "У Вас нет
// прав на этот отчет! (Код отчета=...)").
bool CheckReportRight(const TUser* User, int Id, bool Verbose);

// Previews a report of the list after the rights check; false when refused
// or when it could not be shown (the reason was shown).
bool PreviewReportById(int Id);

// Puts the requests above into the report request table.
void RegisterReportRequests();

// Lines "IdReport=nCopy" prepared into one document and previewed or
// printed; false when nothing was prepared or the print failed.
bool PrintReportPackage(const std::vector<std::string>& TaskList, bool Preview);

// Adds the script functions to the engine's list of module classes.
void RegisterReportScriptFunctions();

// "Просмотр готовых отчетов" of the main menu, through the business object's
// manager (TcsReport::OpenSavedReports).
void OpenSavedReportFiles();
// A stored report output shown by the manager (TcsReport::ShowSavedPreview);
// Kind "FRP", "RTF", "TXT" or empty (read from the bytes).
bool ShowSavedReportOutput(const std::string& Bytes, const std::string& Kind);
