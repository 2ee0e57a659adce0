/*
 * Resolves a row of ListReports to a template file in the report folder, loads it and hands it to
 * the preview, the designer or the printer. The entry points that take a report id go through
 * loadListReport, which answers whether the template was loaded, the row is a section, or loading
 * failed. Those that take a path skip the list and call loadTemplate directly. Exceptions thrown
 * while a template is loaded, built or saved are caught here, shown to the user and turned into
 * false, so callers need only test the result.
 */
#include "reports/PreviewListReport.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportRender.h"
#include "reports/ReportDesigner.h"
#include "reports/SelReport.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Joins the two parts and normalizes the result, so "sub\a.fr3" in folder "/rep" gives
// "/rep/sub/a.fr3" on a platform with forward slashes. An empty result means refusal, and
// loadListReport turns it into a message.
std::string ListReportFile(const std::string& ReportFolder, const std::string& FileName) {
    std::string name = Trim(FileName);
    // Backslashes are turned first, because the checks below look for forward slashes and fs::path
    // splits on backslashes only on Windows.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || ReportFolder.empty()) return {};
    // A row may name a file only inside the report folder: no absolute
    // paths, drive letters, network shares or steps up.
    if (name[0] == '/' || (name.size() > 1 && name[1] == ':')) return {};
    // Whole path components are compared, so "a..b.fr3" passes, while "x/../y.fr3" is refused even
    // though it would end up inside the folder.
    for (const auto& part : fs::path(name))
        if (part == "..") return {};
    return (fs::path(ReportFolder) / name).lexically_normal().string();
}

namespace {

// A template file loaded, titled by its name. False (told) when it is
// missing or cannot be read.
bool loadTemplate(const std::string& Path, qx::report::TfrReport& report) {
    if (Path.empty() || !fs::exists(Path)) {
        ShowError("Не найден файл отчета \"" + Path + "\"");
        return false;
    }
    try {
        report.LoadFromFile(Path);
        // The file name without extension serves as a provisional title: "Sales.fr3" gives
        // "Sales". loadListReport replaces it with the row's Name when that is not null.
        report.Title = fs::path(Path).stem().string();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// The loaded report built and shown in the preview. False (told) when it
// cannot be built.
bool showLoaded(qx::report::TfrReport& report, bool Modal) {
    try {
        qx::report::ShowReport(report, Modal);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// The row's template loaded into Report with the caller's variables and
// rows; a section answers Section. False (told) when the row, its file or
// the template is missing.
enum class LoadResult { Loaded, Section, Failed };

LoadResult loadListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows,
                          qx::report::TfrReport& report) {
    const qx::db::Value file =
        SelectOneValue(MainConnectionName, "SELECT FileName FROM ListReports WHERE Id = :Id", {{"Id", qx::db::Value(ReportId)}});
    // FileName can be null in a row that does exist, so the Id is selected separately to tell a
    // missing row, which is an error, from a section.
    const qx::db::Value exists =
        SelectOneValue(MainConnectionName, "SELECT Id FROM ListReports WHERE Id = :Id", {{"Id", qx::db::Value(ReportId)}});
    if (exists.isNull()) {
        ShowError("Отчет с кодом " + std::to_string(ReportId) + " не найден в списке отчетов");
        return LoadResult::Failed;
    }
    // A section runs nothing itself: its reports are offered for choice.
    if (file.isNull() || Trim(file.asString()).empty()) return LoadResult::Section;
    const qx::db::Value title =
        SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = :Id", {{"Id", qx::db::Value(ReportId)}});
    // The folder is read before the caller's variables are stored below, so a variable named
    // ReportPath cannot change where this template is looked up.
    const std::string folder = ReportVariables().Get("ReportPath").asString();
    const std::string path = ListReportFile(folder, file.asString());
    if (path.empty()) {
        ShowError("Файл отчета \"" + file.asString() + "\" должен находиться в папке отчетов");
        return LoadResult::Failed;
    }
    if (!loadTemplate(path, report)) return LoadResult::Failed;
    try {
        if (!title.isNull()) report.Title = title.asString();
        // The values are set in two places, ReportVariables and the report's own ScriptVariables,
        // and must be there before the report is built by the caller of this function.
        for (const auto& [name, value] : Variables) {
            ReportVariables().Set(name, ::Variant(value));
            report.ScriptVariables.Set(name, ::Variant(value));
        }
        // A template that already has a dataset called "Rows" keeps its own, and a null Rows adds
        // nothing.
        if (Rows && !report.FindDataset("Rows")) report.AddDataset(std::make_unique<qx::report::TfrDBDataSet>("Rows", Rows));
    } catch (const std::exception& e) {
        ShowError(e.what());
        return LoadResult::Failed;
    }
    return LoadResult::Loaded;
}

// For a section the result is that of the choice window, and Modal plays no part there.
bool previewListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows,
                       bool Modal) {
    qx::report::TfrReport report;
    switch (loadListReport(ReportId, Variables, Rows, report)) {
    case LoadResult::Failed: return false;
    case LoadResult::Section: return ChooseReportInBranch(ReportId);
    case LoadResult::Loaded: break;
    }
    return showLoaded(report, Modal);
}

} // namespace

bool PreviewListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows) {
    return previewListReport(ReportId, Variables, Rows, false);
}

bool PreviewListReportModal(int ReportId) { return previewListReport(ReportId, {}, nullptr, true); }

namespace {

// Without a shop or a user the right counts as absent. Both design functions ask this first,
// before a template is loaded.
bool mayDesign() {
    const TUser* user = MainShop ? MainShop->User : nullptr;
    if (user && user->HasRight(3, 380)) return true;
    ShowWarning("Уточните свои права у администратора");
    return false;
}

// The loaded template in the designer; Save writes its file.
bool designLoaded(qx::report::TfrReport& report) {
    // The path is copied into the save callback by value, so saving does not depend on the report
    // object. The callback answers false when writing fails, which lets the designer know that the
    // text was not stored.
    const std::string file = report.FileName;
    return DesignReportWindow(report, [file](const std::string& text) {
        try {
            qx::report::WriteWholeFile(file, text);
        } catch (const std::exception& e) {
            ShowError(e.what());
            return false;
        }
        return true;
    });
}

} // namespace

bool DesignListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows) {
    if (!mayDesign()) return false;
    qx::report::TfrReport report;
    // A section has no template to design, so it ends here with false just as a failed load does,
    // but without a message.
    if (loadListReport(ReportId, Variables, Rows, report) != LoadResult::Loaded) return false;
    return designLoaded(report);
}

bool DesignReportTemplate(const std::string& Path) {
    if (!mayDesign()) return false;
    qx::report::TfrReport report;
    return loadTemplate(Path, report) && designLoaded(report);
}

bool PreviewReportTemplate(const std::string& Path) {
    qx::report::TfrReport report;
    return loadTemplate(Path, report) && showLoaded(report, true);
}

// Into and Title are assigned after the build has succeeded, so on false the caller's objects keep
// what they held.
bool PrepareListReport(int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows,
                       qx::report::TfrPreparedReport& Into, std::string& Title) {
    qx::report::TfrReport report;
    if (loadListReport(ReportId, Variables, Rows, report) != LoadResult::Loaded) return false;
    try {
        if (!report.PrepareReport()) return false;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // The report is local to this function, so its prepared pages are moved out before it is
    // destroyed.
    Into = std::move(report.Prepared);
    Title = report.Title;
    return true;
}

// Builds through PrepareListReport without variables or rows, so a section gives false here.
// Otherwise the result is that of the print dialog.
bool PrintListReportNoPreview(int ReportId) {
    qx::report::TfrPreparedReport prepared;
    std::string title;
    if (!PrepareListReport(ReportId, {}, nullptr, prepared, title)) return false;
    qx::report::PrintCommand command;
    command.Title = title;
    return qx::report::PrintWithDialog(prepared, command);
}

int ReportIdOfArgument(const std::string& Argument) {
    const std::string a = Trim(Argument);
    const std::string key = "REPORTFILENAME=";
    // The prefix is tested on an upper-case copy, but the file name is cut from the original text,
    // so it keeps its letter case in the query.
    if (UpperCaseRus(a).rfind(key, 0) == 0) {
        const std::string file = Trim(a.substr(key.size()));
        if (file.empty()) return 0;
        const qx::db::Value id = SelectOneValue(MainConnectionName,
                                                "SELECT Id FROM ListReports WHERE Upper(FileName) = Upper(:FileName)",
                                                {{"FileName", qx::db::Value(file)}});
        return id.isNull() ? 0 : int(id.asInt64());
    }
    char* end = nullptr;
    const long v = std::strtol(a.c_str(), &end, 10);
    // The whole text must be a positive number: "12" gives 12, while "12a", "-3" and an empty
    // argument give 0.
    return end && end != a.c_str() && *end == 0 && v > 0 ? int(v) : 0;
}
