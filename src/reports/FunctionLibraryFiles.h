#pragma once

// The function library's files, folders and mail (category "Работа с
// файлами"), its message boxes (category "Диалоги") and KKMPRINTREPORT,
// carried out in the library (reports/TcsFunctionLibrary.h):
//
//   CHANGEFILEEXT, EXTRACTFILENAME, EXTRACTFILEDIR   parts of a name as written
//   FILEEXISTS, DIRECTORYEXISTS, CREATEDIR, FORCEDIRECTORIES,
//   COPYFILE, DELETEFILE, DELETEFILESBYMASK, DBFCPZERO, WRITELNSAVE
//   NOWFILENAME, NOWFILENAMESHORT                    "ddmmyyyy_hhnnss", "ddhhnnss"
//   FILEEXECUTE, PACKFILE, UNPACKFILE                other programs, waited for
//   GETFILENAME, GETFILENAMES, SELECTDIR             the person's choice ('' when cancelled)
//   SENDFILE                                         a file by mail (core/report/ReportMail.h)
//   SHOWERROR, SHOWINFO, SHOWQUEST, SHOWINFOMEMO     the program's boxes; their result
//   KKMPRINTREPORT                                   the lines of a string-list object of
//                                                    the report, printed on the register
//
//   report.Calc("DELETEFILESBYMASK('C:\\TMP', '*.txt;*.log')");
//   report.Calc("SENDFILE('', FR.FILENAME, 'PACKFILE,HIDEERROR')");
//
// Names are written as the templates write them: "\" separates folders and a
// drive is dropped (platform/os/Paths.h). The files and programs a template
// names are its author's: running and opening them is what these functions
// are for. UNPACKFILE empties only the FILES folder of the program's
// temporary folder, whatever a report set TEMPDIR to.

#include <string>
#include <vector>

// Installs the functions above into the library; once, at the module's start.
void InstallFileLibraryFunctions();

namespace qx::report {
class TfrReport;
}
// The text KKMPRINTREPORT hands to the register for the object Name of the
// report: the lines of its string list, each followed by a line break, from
// the last page that holds such an object. False when no page holds a
// string-list object of that name.
bool ReportStringListText(const qx::report::TfrReport& Report, const std::string& Name, std::string& Text);
