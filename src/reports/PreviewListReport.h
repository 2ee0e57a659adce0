#pragma once

// Preview of a report of the report list (ListReports) by its id: the
// template file named by the row, looked up in the report folder, built with
// the caller's report variables and the rows of the list window that asked
// (the dataset "Rows" of the template), and shown in the preview window.
//
//   PreviewListReport(6, {{"IdSection", "3"}}, &Kart.Query());

#include <map>
#include <string>

namespace qx::db {
class DataSet;
}
namespace qx::report {
class TfrPreparedReport;
}

// False (with a message) when the row, its file or the template is missing
// or the template fails to build.
bool PreviewListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows);
// The same in a modal window: returns when the window was closed.
// A section of the list offers its reports in the choice window instead.
bool PreviewListReportModal(int ReportId);
// The report straight to the print dialog, without the preview window.
bool PrintListReportNoPreview(int ReportId);

// The row's template in the report designer with the caller's variables
// and rows bound as for its preview; Save writes the template file. Needs
// the design right; true when the template was saved.
bool DesignListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows);

// A template file of the report folder in the designer (Save writes it
// back; needs the design right), or built and shown in a modal preview.
// False (told) when the file cannot be read or built.
bool DesignReportTemplate(const std::string& Path);
bool PreviewReportTemplate(const std::string& Path);

// The report of a row built into Into, without a preview (the combined
// preview of several reports); false (told) when it cannot be built.
bool PrepareListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows,
                       qx::report::TfrPreparedReport& Into, std::string& Title);

// The report id of a command argument: a number, or "ReportFileName=<file>"
// looked up by the list's file names (letter case ignored); 0 when none.
int ReportIdOfArgument(const std::string& Argument);

// The template file of a list row's file name: a plain name or a path
// inside the report folder; anything leading out of it is refused (empty).
std::string ListReportFile(const std::string& ReportFolder, const std::string& FileName);
