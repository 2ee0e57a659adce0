/*
 * Runs the reports that are kept as rows of a database table. A call names a row; RunReport reads
 * it with fetchRow, settles on an action number from the request and the row's kind, and runRow
 * checks the template file before runLoaded carries the action out. loadReport builds the engine
 * report in report_ and sets the flags and the record that the previews, prints, exports and print
 * history read afterwards, so it has to come before them. The engine, the templates and this class
 * also exchange values through the shared ReportVariables(), so several of them are emptied before
 * or after a run. The export actions meet in exportFile, which takes its target from targetFile_
 * when a caller has set one.
 */
#include "reports/csReport.h"

#include "core/report/ReportDataset.h"
#include "reports/SmtpSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "core/data/FileUtils.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "core/report/Preview.h"
#include "platform/ui/FileDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportFunctions.h"
#include "core/report/ReportMail.h"
#include "core/report/ReportPrint.h"
#include "core/report/ReportRender.h"
#include "core/report/frxClass.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportBatchCommands.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportUserFunctions.h"
#include "reports/SelReport.h"
#include "reports/TcsFunctionLibrary.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csFileDialog.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Null while there is no MainShop; the rights check below receives it as it is.
const TUser* reportUser() { return MainShop ? MainShop->User : nullptr; }

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string and no error, so the caller has to treat "empty" and "unreadable" alike.
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file that does not exist counts as removed, so an export to a new name goes on. The error
// codes keep file system failures from being thrown; they come back as false.
bool removeFile(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    return fs::remove(file, ec) && !ec;
}

// The whole trimmed text has to be a number: " 12 " gives 12, while "12a" and "" give 0. Callers
// read 0 as "no id", "no copies" or "no port".
int toInt(const std::string& text) {
    const std::string t = Trim(text);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && end != t.c_str() && *end == 0 ? int(v) : 0;
}

// Advances the Firebird generator by one and returns its new value, or 0 when the query gives
// null. The generator name goes into the SQL as text, so pass only names written in the code. A
// number taken for an insert that then fails is not given back, which leaves gaps in the ids.
int nextId(const std::string& Db, const char* Generator) {
    const qx::db::Value v =
        SelectOneValue(Db, std::string("SELECT GEN_ID(") + Generator + ", 1) FROM RDB$DATABASE");
    return v.isNull() ? 0 : int(v.asInt64());
}

// Parts are trimmed but empty ones in the middle stay: "1, 2,,3" gives "1", "2", "" and "3". An
// empty text gives no parts, and a separator at the very end adds none.
std::vector<std::string> splitList(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(Trim(part));
    return parts;
}

} // namespace

// One record of the report table as fetchRow read it. A row without a file name is a section,
// which has no template to run: RunReport offers a choice of reports for it instead.
struct TcsReport::Row {
    int Id = 0;
    std::string Name, FileName;
    int TypeReport = 0;
    std::map<std::string, std::string> Expr;  // upper-cased names
    bool Section() const { return Trim(FileName).empty(); }
    // A flag counts only when its value is exactly "TRUE".
    bool Flag(const char* name) const {
        // The keys were upper-cased by ReportExprOptions, so the name has to be passed in upper
        // case or it is never found.
        auto it = Expr.find(name);
        return it != Expr.end() && it->second == "TRUE";
    }
};

// The engine gets a plain pointer to the library, and the library a pointer back to this manager.
// Every instance registers its own, the short-lived one in printHistoryWriter included.
TcsReport::TcsReport() : functionLibrary_(std::make_unique<TcsFunctionLibrary>()) {
    functionLibrary_->ReportManager = this;
    qx::report::frRegisterFunctionLibrary(functionLibrary_.get());
}

// The library has to leave the engine's list while functionLibrary_ still owns it; members are
// destroyed only after this body, so the engine is not left with a dangling pointer.
TcsReport::~TcsReport() {
    releaseEventHandlers();
    qx::report::frUnRegisterFunctionLibrary(functionLibrary_.get());
    ClearTemplateCache();
}

// Adds the closing slash, so file names can be appended directly. A value shorter than two
// characters stays as it is: an empty path must not turn into "/", the root of the disk.
void TcsReport::SetReportPath(const std::string& Value) {
    const std::string v = Trim(Value);
    reportPath_ = v.size() < 2 || v.back() == '/' ? v : v + "/";
}

// Sets both paths. An empty value becomes "/" in sysReportPath_, and reportFolder takes a path of
// one character as "not set".
void TcsReport::SetSysReportPath(const std::string& Value) {
    sysReportPath_ = !Value.empty() && Value.back() == '/' ? Value : Value + "/";
    SetReportPath(Value);
}

// A handler in OnCheckRight replaces the built-in check altogether; its answer is final.
bool TcsReport::CheckReportRight(int Id, bool Verbose) {
    if (OnCheckRight) return OnCheckRight(Id, Verbose);
    return ::CheckReportRight(reportUser(), Id, Verbose);
}

// Turns the kind of a row into an action number of runLoaded. Kinds from 10 up are the second
// layer and mean the same as the kind ten lower: 2 and 12 both give 3, the text export.
int TcsReport::ActionOfReportType(int TypeReport) {
    switch (TypeReport >= 10 ? TypeReport - 10 : TypeReport) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 5;
    case 4: return 9;
    case 5: return 10;
    case 6: return 11;
    default: return 2;  // preview, and the kinds the print-form setup does not make
    }
}

// Normally the row's kind decides, so a preview request (2) for a row of kind 2 gives 3, a text
// export. Design (1), text (3), batch text (5), spreadsheet (12) and any command-line request are
// kept as asked. Even then kinds 5 and 6 run as script and plug-in, since they have no template: a
// design request for kind 15 gives 10.
int TcsReport::ChooseAction(int Requested, int TypeReport) const {
    const bool kept = Requested == 1 || Requested == 12 || Requested == 3 || Requested == 5 || CommandLine;
    if (!kept) return ActionOfReportType(TypeReport);
    const int kind = TypeReport >= 10 ? TypeReport - 10 : TypeReport;
    if (kind == 5) return 10;
    if (kind == 6) return 11;
    return Requested;
}

// Reads the number of a "(Id=...)" mark: "Form (Id=42)" gives 42. No mark, or something other than
// a whole number inside it, gives 0.
int TcsReport::IdOfFileName(const std::string& FileName) {
    const size_t at = FileName.find("(Id=");
    if (at == std::string::npos) return 0;
    const std::string rest = FileName.substr(at + 4);
    return toInt(rest.substr(0, rest.find(')')));
}

// Finds the row in the manager's own database, or in the main connection when none is set. Rows
// with a negative status count as missing. The table name cannot be a query parameter, so it goes
// through sqlIdentifier.
bool TcsReport::fetchRow(int Id, Row& row) {
    TReadQuery q;
    q.SetDatabaseName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName);
    q.SetSQL("SELECT Id, Name, FileName, TypeReport, ReportExpr FROM " + qx::db::sqlIdentifier(TableName) +
             " WHERE Id = :Id AND Status >= 0");
    q.ParamByName("Id") = qx::db::Value(Id);
    const TSelectedRows rows = q.OpenRows();
    // The caller's row is filled only after this test, so on false it keeps what it had.
    if (rows.Rows.size() != 1) return false;
    row.Id = Id;
    row.Name = rows.Field(0, "NAME").asString();
    row.FileName = rows.Field(0, "FILENAME").isNull() ? std::string() : rows.Field(0, "FILENAME").asString();
    row.TypeReport = rows.Field(0, "TYPEREPORT").isNull() ? 0 : int(rows.Field(0, "TYPEREPORT").asInt64());
    const qx::db::Value& expr = rows.Field(0, "REPORTEXPR");
    row.Expr = expr.isNull() ? std::map<std::string, std::string>() : ReportExprOptions(expr.asString());
    return true;
}

// Reads one "name=value" per line: "isCashed = TRUE" becomes ISCASHED with the value TRUE. Only
// the name is upper-cased. Lines without "=" are passed over, and of two lines with the same name
// the later one wins.
std::map<std::string, std::string> TcsReport::ReportExprOptions(std::string_view Expr) {
    std::map<std::string, std::string> options;
    for (const std::string& line : splitList(std::string(Expr), '\n')) {
        if (const qx::os::NameValue nv = qx::os::splitNameValue(line); nv.hasEquals)
            options[UpperCaseRus(Trim(nv.name))] = Trim(nv.value);
    }
    return options;
}

// The system path comes first, then the ReportPath variable, then reportPath_. Template lookups,
// the style library and the empty template all start from here, so they agree on one folder.
std::string TcsReport::reportFolder() const {
    std::string folder = sysReportPath_.size() > 1 ? sysReportPath_ : ReportVariables().Get("ReportPath").asString();
    if (folder.empty()) folder = reportPath_;
    return folder;
}

// An empty result stands for a refused name. runRow, OpenReportById and SaveReportToFile test for
// it and then show the name from the row, as there is no path to show.
std::string TcsReport::templateFile(const Row& row) {
    // Templates come from the enterprise's report folder; a row naming a
    // file anywhere else on the machine is refused.
    return ListReportFile(reportFolder(), row.FileName);
}

void TcsReport::applyStyleLibrary() {
    // Read once per cache life: a design request clears it with the templates.
    if (!styleLibraryRead_) {
        // Set before the file is read, so a library that fails to load is reported once and not
        // again with every report until the cache is cleared.
        styleLibraryRead_ = true;
        styles_.Clear();
        const fs::path file = fs::path(reportFolder()) / qx::report::kStyleLibraryFile;
        std::error_code ec;
        if (fs::exists(file, ec)) {
            try {
                styles_.LoadFromFile(file.string());
            } catch (const std::exception& e) {
                // A broken library leaves the reports without styles, as a missing one does.
                ShowError(e.what());
            }
        }
    }
    // Needed on each load, because loadReport has just replaced report_ with a new object that has
    // no library styles yet.
    if (!styles_.Empty()) styles_.Apply(*report_);
}

// Replaces report_ and refreshes everything the later steps read about the run: the preview flags,
// the history flags and the record. The only value returned is true; a template that cannot be
// loaded leaves as an exception, so callers catch and do not test. WithLog asks for a row in the
// log of report use.
bool TcsReport::loadReport(const Row& row, bool WithLog) {
    const std::string file = templateFile(row);
    // These variables are shared by all reports. Without the reset, the address or text left by
    // the previous report would go into the mail of this one.
    for (const char* name : {"MAIL_SUBJECT", "MAIL_ADDRESS", "MAIL_TEXT", "MAIL_EXPORTTO", "MAIL_SHOWEXPORTDIALOG",
                             "MAIL_FILENAME"})
        ReportVariables().Set(name, ::Variant(std::string()));
    report_ = std::make_unique<qx::report::TfrReport>();
    // The text of a cached template is kept under its full path until ClearTemplateCache, so a
    // change of the file on disk is not noticed before that. Each run still parses the text into a
    // new report.
    if (row.Flag("ISCASHED")) {
        auto it = cache_.find(file);
        if (it == cache_.end()) it = cache_.emplace(file, readFile(file)).first;
        report_->LoadFromString(it->second, file);
    } else {
        report_->LoadFromFile(file);
    }
    report_->FileName = file;
    // A dataset the template brings itself wins over a link of the same name, and links without
    // data are skipped.
    for (const auto& [name, data] : DataLinks)
        if (data && !report_->FindDataset(name)) report_->AddDataset(std::make_unique<qx::report::TfrDBDataSet>(name, data));
    installUserFunction(*report_);
    if (row.TypeReport >= 10) applyStyleLibrary();
    report_->Title = row.Name;
    report_->ReportType = row.TypeReport;
    // The manager's previews offer page setup (and page editing, which
    // stays hidden without a designer).
    report_->PreviewButtons |= qx::report::pbPageSetup | qx::report::pbEdit;
    showAfterPrepare_ = row.Flag("ISSHOWPREVIEWAFTERPREPARE");
    // The options below are read for first-layer rows only; a row of the second layer writes no
    // print history, and only ModalPreview can make its window modal.
    const bool secondLayer = row.TypeReport >= 10;
    modal_ = ModalPreview || (!secondLayer && row.Flag("PREVIEWINMODAL"));
    writeDocAction_ = !secondLayer && row.Flag("WRITEDOCACTION");
    writePrintAction_ = !secondLayer && row.Flag("WRITEPRINTACTION");
    // The record the print belongs to: a document of Main, or a record of
    // the table the caller named.
    const ::Variant table = ReportVariables().Get("TableName");
    recordTable_ = table.isNull() ? std::string() : Trim(table.asString());
    // With TableName empty or "Main" the id is read from IdDoc; with another table, say "Goods",
    // from IdSpr.
    const std::string idName = !recordTable_.empty() && UpperCaseRus(recordTable_) != "MAIN" ? "IdSpr" : "IdDoc";
    // Text that is no whole number gives record 0, for which WriteDocPrintAction writes nothing.
    recordId_ = toInt(ReportVariables().Get(idName).asString());
    // Comes last, so a template that fails to load leaves no log row behind.
    if (WithLog) BeginUserOperation(row.Id);
    return true;
}

// report_ is null after showLoaded has handed it to a modeless window, hence the test.
bool TcsReport::prepare() {
    if (!report_) return false;
    return report_->PrepareReport();
}

// Builds the callback that a preview window runs after printing. It is empty when the row asks for
// no history. The pages come from the window as an argument, since this manager may no longer hold
// the report.
std::function<void(const qx::report::TfrPreparedReport&)> TcsReport::printHistoryWriter() const {
    if (!writeDocAction_ && !writePrintAction_) return {};
    // A modeless window may outlive this run: the history keeps what the
    // run knew.
    struct Target {
        std::string Db, Computer, Title, Table;
        int User = 0, Record = 0;
        bool DocAction = false, PrintAction = false;
    };
    // The title is read from report_ here, so this has to be called while the report is still
    // loaded; showLoaded does it before the move.
    const Target t{DataBaseName, ComputerName, report_ ? report_->Title : std::string(), recordTable_, UserId,
                   recordId_,    writeDocAction_, writePrintAction_};
    return [t](const qx::report::TfrPreparedReport& printed) {
        // A manager of its own writes the records from the copied values, so the window needs
        // nothing from the manager that opened it.
        TcsReport writer;
        writer.DataBaseName = t.Db;
        writer.UserId = t.User;
        writer.ComputerName = t.Computer;
        if (t.DocAction) writer.WriteDocPrintAction(t.Record, t.Title, t.Table);
        if (t.PrintAction) writer.WriteReportPrintAction(t.Record, t.Title, printed.SaveToString());
    };
}

// Outside list mode the report goes straight to a window. In list mode its pages are added to
// combined_ and one common window opens with the last report.
bool TcsReport::showLoaded(bool last) {
    if (!listMode_) {
        // Printing from the window writes the same history as printing without it.
        auto history = printHistoryWriter();
        // A modal window only borrows the report, which stays in report_ afterwards. The modeless
        // one below takes ownership and leaves report_ null, so nothing after that call may use
        // it.
        if (modal_) return qx::report::ShowReport(*report_, true, std::move(history));
        return qx::report::ShowReport(std::move(report_), false, std::move(history));
    }
    if (!prepare()) return false;
    combined_.Append(report_->Prepared, 1);
    combinedTitle_ = combinedTitle_.empty() ? report_->Title : combinedTitle_ + ", " + report_->Title;
    if (last) qx::report::ShowPreparedReport(combined_, combinedTitle_, modal_);
    return true;
}

// The history for prints made without a preview window. It saves report_->Prepared, so it has to
// run before the report is released or prepared again.
void TcsReport::afterPrint() {
    if (!report_) return;
    if (writeDocAction_) WriteDocPrintAction(recordId_, report_->Title, recordTable_);
    if (writePrintAction_) WriteReportPrintAction(recordId_, report_->Title, report_->Prepared.SaveToString());
}

void TcsReport::printLoaded() {
    if (!prepare()) return;
    qx::report::PrintCommand command;
    command.Title = report_->Title;
    // The history is written only when the call returns true, so a print that did not take place
    // leaves no trace as one.
    if (qx::report::PrintWithDialog(report_->Prepared, command)) afterPrint();
}

// Carries out one action number. Actions 9, 10 and 11 call a handler without loading a template,
// and do nothing when no handler is set; unknown numbers are ignored.
void TcsReport::runLoaded(const Row& row, int Action) {
    switch (Action) {
    case 2:
        // A failure is tried once more without a new log row; the second
        // one reaches the caller.
        for (int attempt = 0;; ++attempt) {
            try {
                // Only the first attempt writes a log row. Each attempt loads the template again,
                // so the second does not go on from a half-prepared report.
                loadReport(row, attempt == 0);
                if (ShowPreview) showLoaded(!moreFollow_);
                else printLoaded();
                return;
            } catch (...) {
                if (attempt > 0) throw;
            }
        }
    case 1:
        // Designing is not a use of the report, so no log row is asked for.
        loadReport(row, false);
        designLoaded();
        return;
    case 3: loadReport(row, true); ExportToText(); return;
    case 12: loadReport(row, true); ExportToXLS(); return;
    case 5: loadReport(row, true); ExportBatchText(); return;
    case 6: loadReport(row, true); SavePreviewToTable(row.Id, "TXT"); return;
    case 7: loadReport(row, true); SavePreviewToTable(row.Id, "FRP"); return;
    case 8: loadReport(row, true); SavePreviewToTable(row.Id, "RTF"); return;
    case 0: loadReport(row, true); PrintBySetting(); return;
    case 4: loadReport(row, true); SavePreparedReport(); return;
    case 9:
        // Dialog and script rows carry the id of what they start in a "(Id=...)" mark of the file
        // name.
        if (onShowUserDialog) onShowUserDialog(IdOfFileName(row.FileName));
        return;
    case 10:
        if (onRunScript) onRunScript(IdOfFileName(row.FileName));
        return;
    case 11:
        if (onRunPluginClass) onRunPluginClass(row.FileName);
        return;
    default: return;
    }
}

// The common entry for running one report. Rights are not checked here; PreviewReport and
// DesignReport do that before they call it. The shared variables are set before the template is
// loaded, so its formulas can use them.
void TcsReport::RunReport(int Id, int Action) {
    RememberActiveForm();
    installEventHandlers();
    ReportVariables().Set("ToDay", ::Variant::date(TDateTime::today(), DatePart::Date));
    Row row;
    if (!fetchRow(Id, row) || row.Section()) {
        // The row the user chooses runs with the action asked for the
        // section: a print request prints it, an export writes the file.
        ChooseReportInBranch(Id, Action);
        return;
    }
    ReportVariables().Set("IdReport", ::Variant(row.Id));
    ReportVariables().Set("ReportName", ::Variant(row.Name));
    // From here on the action may differ from the requested one, as ChooseAction lets the kind of
    // the row decide.
    runRow(row, ChooseAction(Action, row.TypeReport));
}

// Checks the template file and runs the action. When the file is missing, only a design request
// goes on, and only after a new template has been written under that name.
void TcsReport::runRow(const Row& row, int action) {
    // Dialog, script and plug-in rows have no template file.
    if (action != 9 && action != 10 && action != 11) {
        const std::string file = templateFile(row);
        if (file.empty() || !fs::exists(file)) {
            ShowInfo("Файл " + (file.empty() ? row.FileName : file) + " не найден");
            // A design request starts the missing template from the empty one.
            if (action != 1 || file.empty() || !createFromEmpty(file, row.TypeReport >= 10)) return;
        }
    }
    // Closes the log row on each way out, exceptions included. When loadReport opened none,
    // EndUserOperation has nothing to do.
    struct EndLog {
        TcsReport& r;
        ~EndLog() { r.EndUserOperation(); }
    } endLog{*this};
    runLoaded(row, action);
}

namespace {
// What a report opened from a click must not take from the run whose
// window was clicked: that window may still show the manager's report.
struct KeptRun {
    // References to the manager's own members, so this object may not outlive the manager.
    std::unique_ptr<qx::report::TfrReport>& report;
    std::unique_ptr<qx::report::TfrReport> outer;
    bool& listMode;
    bool outerListMode;
    // The members are initialised in the order they are declared: outerListMode copies the old
    // value before the body sets the flag to false. The move leaves the manager's report_ null for
    // the clicked report.
    KeptRun(std::unique_ptr<qx::report::TfrReport>& r, bool& list)
        : report(r), outer(std::move(r)), listMode(list), outerListMode(list) {
        listMode = false;
    }
    // Putting the outer report back also destroys the clicked one if it is still in report_. A
    // modeless window has taken its report over by then.
    ~KeptRun() {
        report = std::move(outer);
        listMode = outerListMode;
    }
};
} // namespace

// Opens a report from a click in another one. False means only that the right is missing; a report
// that is not found or does not load is told to the user and still gives true.
bool TcsReport::OpenReportById(int Id) {
    if (!CheckReportRight(Id, true)) return false;
    Row row;
    if (!fetchRow(Id, row)) {
        ShowWarning("Отчет с кодом " + std::to_string(Id) + " не найден в списке отчетов");
        return true;
    }
    ReportVariables().Set("IdReport", ::Variant(row.Id));
    ReportVariables().Set("ReportName", ::Variant(row.Name));
    const std::string file = templateFile(row);
    if (row.Section() || file.empty() || !fs::exists(file)) {
        ShowError("Файл \"" + (file.empty() ? reportFolder() + row.FileName : file) + "\" не найден!");
        return true;
    }
    // loadReport overwrites these members, and KeptRun covers only the report and the list mode.
    // Without the copies the outer run would write its print history for the clicked report's
    // record. A new member set by loadReport for use after the preview needs the same treatment
    // here.
    const bool wasModal = modal_, docAction = writeDocAction_, printAction = writePrintAction_;
    const int record = recordId_;
    const std::string table = recordTable_;
    {
        KeptRun kept(report_, listMode_);
        try {
            loadReport(row, false);
            showLoaded(true);
        } catch (const std::exception&) {
            ShowError("Ошибка при загрузке файла \"" + file + "\"");
        }
    }
    modal_ = wasModal, writeDocAction_ = docAction, writePrintAction_ = printAction;
    recordId_ = record, recordTable_ = table;
    return true;
}

// Opens a template that has no row in the table, so there are no row options, no title from a row
// and no log. Loading and showing are tried twice before the failure is told.
void TcsReport::openTemplateFromClick(const std::string& FileName) {
    ModalPreview = false;
    // Only templates of the report folder: the name comes from a report.
    const std::string file = ListReportFile(reportFolder(), FileName);
    if (file.empty() || !fs::exists(file)) {
        ShowError("Файл \"" + reportFolder() + FileName + "\" не найден!");
        return;
    }
    KeptRun kept(report_, listMode_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            for (const char* name : {"MAIL_SUBJECT", "MAIL_ADDRESS", "MAIL_TEXT", "MAIL_EXPORTTO",
                                     "MAIL_SHOWEXPORTDIALOG", "MAIL_FILENAME"})
                ReportVariables().Set(name, ::Variant(std::string()));
            // Kept in a local variable and not in report_, as the window takes the report over at
            // once.
            auto report = std::make_unique<qx::report::TfrReport>();
            report->LoadFromFile(file);
            report->FileName = file;
            report->PreviewButtons |= qx::report::pbPageSetup | qx::report::pbEdit;
            installUserFunction(*report);
            // No history callback is passed: without a row there are no options that could ask for
            // one.
            qx::report::ShowReport(std::move(report), false);
            return;
        } catch (const std::exception&) {
        }
    }
    ShowError("Ошибка при загрузке файла \"" + file + "\"");
}

// Turns exceptions into a message and false, so callers need no handler of their own. True means
// that nothing failed, not that a window was opened: the row may have been exported or may have
// led to the choice of reports.
bool TcsReport::PreviewReport(int Id) {
    if (!skipRights_ && !CheckReportRight(Id, true)) return false;
    try {
        RunReport(Id, 2);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

void TcsReport::PrintReportNoPreview(int Id) {
    // The caller's choice survives the print.
    const bool was = ShowPreview;
    // With this flag off, action 2 goes to printLoaded, which prints through the print dialog,
    // instead of to a preview.
    ShowPreview = false;
    try {
        PreviewReport(Id);
    } catch (...) {
        ShowPreview = was;
        throw;
    }
    ShowPreview = was;
}

// The flag is lowered on both ways out. Left raised, it would switch off the rights check for
// later previews as well.
void TcsReport::PreviewReportNoCheck(int Id) {
    skipRights_ = true;
    try {
        PreviewReport(Id);
    } catch (...) {
        skipRights_ = false;
        throw;
    }
    skipRights_ = false;
}

// Writes a starting template under the missing name. The first layer copies Empty.frf from the
// report folder; if that file is absent, empty or unreadable, the text stays empty and a report
// with one blank page is used instead.
bool TcsReport::createFromEmpty(const std::string& file, bool secondLayer) {
    try {
        const fs::path empty = fs::path(reportFolder()) / "Empty.frf";
        std::error_code ec;
        std::string text;
        if (secondLayer) {
            // The empty template is one of the first layer: the second starts as its designer does.
            qx::report::TfrxReport blank;
            qx::report::frxNewReport(blank);
            text = blank.Core().SaveToString();
        } else if (fs::is_regular_file(empty, ec)) {
            text = readFile(empty.string());
        }
        if (text.empty()) {
            qx::report::TfrReport blank;
            blank.AddPage();
            text = blank.SaveToString();
        }
        // An error here is not looked at: if the folder could not be made, the write that follows
        // fails and its exception is shown below.
        fs::create_directories(fs::path(file).parent_path(), ec);
        qx::report::WriteWholeFile(file, text);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// Opens the designer on the loaded report. The file name is taken from the report, where
// loadReport stored it.
void TcsReport::designLoaded() {
    ClearTemplateCache();
    if (!report_) return;
    // The template goes back to the file it came from, written whole or not at all.
    const std::string file = report_->FileName;
    // The callback holds the file name by value, so it does not depend on report_. It returns
    // false after showing the error, which tells the designer that the text was not written.
    DesignReportWindow(*report_, [file](const std::string& text) {
        try {
            qx::report::WriteWholeFile(file, text);
        } catch (const std::exception& e) {
            ShowError(e.what());
            return false;
        }
        return true;
    });
    // Cleared again, because the window may have changed the file after a text was cached.
    ClearTemplateCache();
}

// The cache goes first, so the designer starts from the file on disk even for a row marked
// ISCASHED.
bool TcsReport::DesignReport(int Id) {
    ClearTemplateCache();
    if (!CheckReportRight(Id, true)) return false;
    RunReport(Id, 1);
    return true;
}

void TcsReport::DesignReportNoCheck(int Id) {
    ClearTemplateCache();
    RunReport(Id, 1);
}

// The preset name makes askFile skip its dialog. It matters only for actions that write a file,
// and exportFile clears it after an export that ran through.
void TcsReport::RunReportWithParam(int Id, const std::string& FileName, int Action) {
    targetFile_ = FileName;
    RunReport(Id, Action);
}

// Runs a list such as "7,12". One remaining report runs at once; several, or a section, go to the
// choice window.
void TcsReport::RunReportList(const std::string& IdList, int Action) {
    RememberActiveForm();
    installEventHandlers();
    ReportVariables().Set("ToDay", ::Variant::date(TDateTime::today(), DatePart::Date));
    std::vector<int> ids;
    // Parts that are no positive number are dropped, and so are reports without rights, without a
    // message: "7,x,12" leaves 7 and 12 if both are allowed.
    for (const std::string& part : splitList(IdList, ','))
        if (const int id = toInt(part); id > 0 && CheckReportRight(id, false)) ids.push_back(id);
    if (ids.empty()) return;
    std::vector<Row> rows;
    for (int id : ids) {
        Row row;
        if (fetchRow(id, row)) rows.push_back(std::move(row));
    }
    if (rows.size() == 1 && !rows.front().Section()) {
        const Row& row = rows.front();
        ReportVariables().Set("IdReport", ::Variant(row.Id));
        ReportVariables().Set("ReportName", ::Variant(row.Name));
        // Apart from design, the requested action is set aside and the kind of the row decides.
        const int action = Action == 1 ? 1 : ActionOfReportType(row.TypeReport);
        // The batch commands run only when a report is asked for by itself.
        if (action == 5) return;
        try {
            runRow(row, action);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        return;
    }
    // Also reached when none of the ids was found in the table; the choice then gets the ids as
    // given.
    ChooseReportOfList(ids, Action);
}

// Compares as text, so "07" does not match 7. It stops at the first match, so an id listed twice
// opens once.
void TcsReport::PreviewReportIfListed(int Id, const std::string& IdList) {
    for (const std::string& part : splitList(IdList, ','))
        if (part == std::to_string(Id)) {
            PreviewReport(Id);
            return;
        }
}

// Keeps the order of IdList: "3,5,9" with "9,3" allowed gives "3,9". Empty parts are dropped,
// since an empty part in both lists would otherwise match.
void TcsReport::PreviewCommonReports(const std::string& IdList, const std::string& AllowedList) {
    const std::vector<std::string> allowed = splitList(AllowedList, ',');
    std::string ids;
    for (const std::string& part : splitList(IdList, ','))
        if (!part.empty() && std::find(allowed.begin(), allowed.end(), part) != allowed.end())
            ids += (ids.empty() ? "" : ",") + part;
    PreviewReports(ids);
}

// Each line is "id=copies": "12=3" adds three copies of report 12. All reports are joined into one
// set of pages that is shown or printed as a whole. A report that fails is told and skipped, and
// the rest go on. The set is combined_, which list mode uses too, so it is emptied before and
// after.
bool TcsReport::PrintReportPackage(const std::vector<std::string>& TaskList, bool Preview) {
    if (TaskList.empty()) return false;
    RememberActiveForm();
    combined_ = {};
    combinedTitle_.clear();
    for (const std::string& line : TaskList) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const int id = toInt(std::string(nv.name));
        const int copies = nv.hasEquals ? toInt(std::string(nv.value)) : 0;
        Row row;
        if (id <= 0 || !fetchRow(id, row) || row.Section()) continue;
        ReportVariables().Set("IdReport", ::Variant(row.Id));
        try {
            loadReport(row, false);
            report_->ShowProgress = false;
            if (!prepare()) continue;
        } catch (const std::exception& e) {
            ShowError(e.what());
            continue;
        }
        // A line without a count, or with 0, still has its report prepared, so whatever its
        // formulas do has happened, but it adds no pages.
        if (copies <= 0) continue;
        combined_.Append(report_->Prepared, copies);
        combinedTitle_ = combinedTitle_.empty() ? row.Name : combinedTitle_ + ", " + row.Name;
    }
    report_.reset();
    // Without any page there is nothing to open or print, and the caller gets false.
    bool done = combined_.PageCount() > 0;
    if (done) {
        if (Preview) {
            qx::report::ShowPreparedReport(combined_, combinedTitle_, ModalPreview);
        } else {
            qx::report::PrintSettings s;
            s.Title = combinedTitle_;
            s.Collate = false;
            try {
                qx::report::PrintReport(combined_, s);
            } catch (const std::exception& e) {
                ShowError(e.what());
                done = false;
            }
        }
    }
    combined_ = {};
    combinedTitle_.clear();
    return done;
}

// Decides by the extension, in any letter case; an empty result means that the format is not
// supported.
std::string TcsReport::SaveFormatOfFileName(std::string_view FileName) {
    const std::string name = UpperCaseRus(Trim(FileName));
    const size_t dot = name.rfind('.');
    // The last dot may belong to a folder: in "/data.new/report" a slash follows it, so the name
    // has no extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return {};
    const std::string ext = name.substr(dot);
    if (ext == ".FRP") return "FRP";
    if (ext == ".TXT") return "TXT";
    if (ext == ".XLS") return "XLS";
    // An .xlsx is written as one: the Excel 97-2003 filter would put its
    // records under a name that promises the zip format.
    if (ext == ".XLSX") return "XLSX";
    if (ext == ".PDF") return "PDF";
    if (ext == ".CSV") return "CSV";
    return {};
}

// Writes one report to a named file without asking for a name. Both arguments are checked before
// the database is read. Unlike RunReport, a missing row or a section is an error here and opens no
// choice.
bool TcsReport::SaveReportToFile(int Id, const std::string& FileName) {
    const std::string format = SaveFormatOfFileName(FileName);
    if (Id <= 0 || format.empty()) return false;
    Row row;
    if (!fetchRow(Id, row) || row.Section()) {
        ShowWarning("Отчет с кодом " + std::to_string(Id) + " не найден в списке отчетов");
        return false;
    }
    ReportVariables().Set("IdReport", ::Variant(row.Id));
    ReportVariables().Set("ReportName", ::Variant(row.Name));
    const std::string file = templateFile(row);
    if (file.empty() || !fs::exists(file)) {
        ShowInfo("Файл " + (file.empty() ? row.FileName : file) + " не найден");
        return false;
    }
    struct EndLog {
        TcsReport& r;
        ~EndLog() {
            // exportFile keeps the name when it fails. Left there, it would make the next export
            // write to this file without asking.
            r.targetFile_.clear();
            r.EndUserOperation();
        }
    } endLog{*this};
    targetFile_ = Trim(FileName);
    try {
        loadReport(row, true);
    } catch (const std::exception& e) {
        report_.reset();
        ShowError(e.what());
        return false;
    }
    // A saved spreadsheet is not announced, as the spreadsheet export of the
    // menu is not; the other files are (not on the command line).
    return exportFile("", LowerCaseAnsi(format), format, format != "XLS" && format != "XLSX");
}

// ------------------------------------------------------------------ outputs

std::string TcsReport::askFile(const std::string& Filter, const std::string& Ext) {
    // A preset name wins and no dialog opens. An empty result means that the user gave no name,
    // which exportFile treats as a cancelled operation.
    if (!Trim(targetFile_).empty()) return Trim(targetFile_);
    TcsSaveDialog d;
    d.Title = "Укажите имя файла";
    d.InitialDir = ReportExportPath;
    d.Filter = Filter;
    d.DefaultExt = Ext;
    return d.Execute() ? Trim(d.FileName) : std::string();
}

// The common path of the file exports: get the name, delete the old file, prepare, write, tell the
// result. Ext and Filter serve only the dialog, FilterName picks the writer, and Closing asks for
// the messages at the end. Once preparing has begun, each return releases report_, so a second
// export needs a new loadReport.
bool TcsReport::exportFile(const std::string& Filter, const std::string& Ext, const std::string& FilterName,
                           bool Closing) {
    const std::string file = askFile(Filter, Ext);
    if (file.empty()) {
        ShowInfo("Операция прервана\n(пустое имя файла)");
        return false;
    }
    // The old file goes first, so that the existence tests at the end speak of the file written
    // now and not of one left from an earlier export.
    if (!removeFile(file)) {
        ShowInfo("Операция прервана\n(не могу удалить файл: " + file);
        return false;
    }
    try {
        if (!prepare()) {
            report_.reset();
            return false;
        }
        // Commands come from the template's own lines, never from the values it prints.
        if (batchText_) KeepTemplateBatchMarks(*report_);
        if (FilterName == "FRP") {
            report_->Prepared.SaveToFile(file);
        } else {
            qx::report::TfrExportFilter* filter = nullptr;
            std::map<std::string, std::string> keep;
            bool restore = false;
            if (FilterName == "XLS") {
                // The program's spreadsheet filter, when it registered one,
                // comes first: no dialog, one sheet, the file not opened, for
                // this export only.
                const auto& all = qx::report::ExportFilters();
                if (!all.empty() && UpperCaseRus(all.front()->Name) == "XLS") {
                    filter = all.front();
                    // Copied before the first change, since the filter object is shared and its
                    // options would stay changed for later exports.
                    keep = filter->Options;
                    restore = true;
                    for (const char* k : {"ShowDialog", "BreakPage", "OpenAfterExport"}) filter->Options[k] = "0";
                } else {
                    filter = qx::report::FindExportFilter("XLSX");
                }
                if (filter) filter->Options["PageBreaks"] = "0";
            } else {
                filter = qx::report::FindExportFilter(FilterName);
                if (filter && FilterName == "TXT") {
                    filter->Options["OEM"] = "0";
                    // The text filter frames every line: the batch commands
                    // and the text they carry go without, as written.
                    filter->Options["Frames"] = batchText_ ? "0" : "1";
                    filter->Options["PageBreaks"] = "0";
                }
            }
            // Ends in the handler below like any other failure; the user sees the message about
            // the file, not this text.
            if (!filter) throw qx::report::ReportError("нет фильтра " + FilterName);
            // A destructor puts the options back even when Export throws. It is on only for the
            // program's own spreadsheet filter, the one case that filled keep.
            struct Restore {
                qx::report::TfrExportFilter* f;
                std::map<std::string, std::string>& keep;
                bool on;
                ~Restore() {
                    if (on) f->Options = keep;
                }
            } restoreOptions{filter, keep, restore};
            filter->Export(report_->Prepared, file);
        }
    } catch (const std::exception&) {
        ShowError("Ошибка при экспорте:\nФайл " + file + " не создан");
        report_.reset();
        return false;
    }
    // A missing file is told in both modes, while the success message is left out on the command
    // line, where it would wait for someone to close it.
    if (Closing) {
        if (!fs::exists(file)) {
            ShowError("Ошибка при экспорте:\nФайл " + file + " не создан");
        } else if (!CommandLine) {
            ShowInfo("Успешное завершение.\nФайл " + file + " создан");
        }
    }
    report_.reset();
    targetFile_.clear();
    return fs::exists(file);
}

bool TcsReport::ExportToText() {
    return exportFile("Текстовый формат (*.txt)|*.txt", "txt", "TXT", true);
}

bool TcsReport::ExportToRTF() { return exportFile("RTF Документ (*.rtf)|*.rtf", "rtf", "RTF", true); }

// Closing is false, so success is not announced; a failure that throws is still shown.
bool TcsReport::ExportToXLS() {
    return exportFile("MS Excel Документ (*.xls)|*.xls", "xls", "XLS", false);
}

// Saves the prepared pages, not the template. The dialog filter is empty because the callers here
// normally set targetFile_ first.
bool TcsReport::SavePreparedReport() { return exportFile("", "frp", "FRP", true); }

// The manager's own folder comes first, then the TempDir variable, then the one of the system.
std::string TcsReport::tempFolder() const {
    if (!TempDir.empty()) return TempDir;
    const ::Variant v = ReportVariables().Get("TempDir");
    if (!v.isNull() && !v.asString().empty()) return v.asString();
    return fs::temp_directory_path().string();
}

// Judges by the content: the prepared-report tag within the first 512 bytes, then the five
// characters that open an RTF file. Everything else, an empty text included, is TXT.
std::string TcsReport::SavedOutputKind(std::string_view Bytes) {
    if (Bytes.substr(0, 512).find("<QuaxelPreparedReport") != std::string_view::npos) return "FRP";
    if (Bytes.substr(0, 5) == "{\\rtf") return "RTF";
    return "TXT";
}

// Shows an output stored earlier. An empty Kind is worked out from the bytes; bytes that are empty
// give false and no window.
bool TcsReport::ShowSavedPreview(const std::string& Bytes, std::string Kind) {
    if (Bytes.empty()) return false;
    if (Kind.empty()) Kind = SavedOutputKind(Bytes);
    // RTF takes this way too and is shown as its plain source lines.
    if (UpperCaseRus(Kind) != "FRP") {
        std::vector<std::string> lines;
        std::istringstream in(Bytes);
        for (std::string line; std::getline(in, line);) {
            // getline cuts at the line feed only, so the carriage return of a Windows line end is
            // still there.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        ShowInfoMemoLines(lines, "Внимание!");
        return true;
    }
    qx::report::TfrPreparedReport prepared;
    try {
        prepared.LoadFromString(Bytes, "ReportPreview");
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    qx::report::ShowPreparedReport(prepared, "", ModalPreview);
    return true;
}

// Lets the user pick several saved reports. A file that fails twice is told by name and the others
// still open.
void TcsReport::OpenSavedReports() {
    qx::ui::FileDialogRequest request;
    request.kind = qx::ui::FileDialogRequest::Kind::Open;
    request.filter = "Файлы отчетов|*.frp|Все файлы|*.*";
    request.multiSelect = true;
    request.mustExist = true;
    if (!qx::ui::runFileDialog(request)) return;
    std::vector<std::string> files = request.fileNames;
    // Covers a dialog answer that has only the single name filled in.
    if (files.empty() && !request.fileName.empty()) files.push_back(request.fileName);
    for (const std::string& file : files) {
        // Each in a preview of its own, all open side by side.
        bool shown = false;
        for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
            try {
                qx::report::TfrPreparedReport prepared;
                prepared.LoadFromFile(file);
                qx::report::ShowPreparedReport(prepared, fs::path(file).filename().string(), false);
                shown = true;
            } catch (const std::exception&) {
            }
        }
        if (!shown) ShowError("Файл " + file + " не является файлом отчета");
    }
}

// Exports the loaded report to a file in the temporary folder and stores its bytes in
// PreviewReportList. Setting targetFile_ first keeps the export from asking for a name. When no
// file came out, the row is still written, with a null body.
void TcsReport::SavePreviewToTable(int ReportId, const std::string& Kind) {
    const std::string file = (fs::path(tempFolder()) / (NowFileStamp() + "." + Kind)).string();
    targetFile_ = file;
    struct Cleanup {
        TcsReport& r;
        ~Cleanup() {
            // The note belongs to one report; without the reset the next saved one would carry it
            // too.
            ReportVariables().Set("PRIMTOBLOB", ::Variant(std::string()));
            r.report_.reset();
        }
    } cleanup{*this};
    const bool wasCommandLine = CommandLine;
    CommandLine = true;  // the file is ours: no closing box
    // The start time comes from the database server, as does the 'NOW' of the end time, so the two
    // can be compared even if this computer's clock is wrong. It has to be read before the export.
    const qx::db::Value begin =
        SelectOneValue(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName,
                       "SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE");
    if (Kind == "TXT") ExportToText();
    else if (Kind == "FRP") SavePreparedReport();
    else ExportToRTF();
    CommandLine = wasCommandLine;
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    const int id = nextId(db, "PREVIEWREPORTLIST");
    // Read after the export, so a note that the report sets while it is prepared is included.
    const std::string prim =
        ReportVariables().Exists("PRIMTOBLOB") ? ReportVariables().Get("PRIMTOBLOB").asString() : std::string();
    TSqlParamValues params{{"Id", qx::db::Value(id)},
                           {"IdReport", qx::db::Value(ReportId)},
                           {"DateBegin", begin},
                           {"IdUser", qx::db::Value(UserId)},
                           {"ComputerName", qx::db::Value(ComputerName)},
                           {"Prim", qx::db::Value(prim)},
                           {"Body", fs::exists(file) ? qx::db::Value(qx::db::Blob{readFile(file)}) : qx::db::Value::null()}};
    if (!CommonQuery(db,
                     "INSERT INTO PreviewReportList (Id, IdReport, NameReport, DateBegin, DateEnd, IdUser, "
                     "ComputerName, Prim, ReportPreview) VALUES (:Id, :IdReport, '', :DateBegin, 'NOW', :IdUser, "
                     ":ComputerName, :Prim, :Body)",
                     params))
        throw qx::report::ReportError("Отчет не сохранен в таблице PreviewReportList");
    removeFile(file);
}

// Cuts the exported text into commands and the text they apply to. The lines A, B, x, C, y, with
// A, B and C as command lines, give two groups: A and B with x, then C with y. Commands at the end
// with no text after them are dropped. An empty line counts as text, so one between A and B would
// part them.
std::vector<TcsReport::BatchGroup> TcsReport::SplitBatchText(const std::string& Text) {
    std::vector<BatchGroup> groups;
    if (UpperCaseRus(Text).find("<BATCH>") == std::string::npos) return groups;
    std::vector<std::string> commands, body;
    std::string text = Text;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (UpperCaseRus(line).find("<BATCH>") == std::string::npos) {
            body.push_back(line);
            continue;
        }
        // The commands collected so far apply to the text after them.
        if (!commands.empty() && !body.empty()) {
            groups.push_back({commands, body});
            commands.clear();
        }
        commands.push_back(Trim(line));
        // Each command line starts a new text, which also drops whatever stands before the first
        // command.
        body.clear();
    }
    if (!commands.empty() && !body.empty()) groups.push_back({commands, body});
    return groups;
}

// Writes the text of the group to a file and then runs its commands in order. The file name comes
// from the FILENAME variable, or is made from the time in the temporary folder. If an old file of
// that name cannot be removed, none of the commands runs, since they would work on the wrong text.
void TcsReport::runBatchGroup(const BatchGroup& group) {
    const ::Variant v = ReportVariables().Get("FILENAME");
    std::string bodyFile = v.isNull() ? std::string() : Trim(v.asString());
    if (bodyFile.empty()) bodyFile = (fs::path(tempFolder()) / (NowFileStamp() + ".TXT")).string();
    if (!removeFile(bodyFile)) {
        ShowInfo("Операция прервана\n(не могу удалить файл: " + bodyFile);
        return;
    }
    {
        std::ofstream out(bodyFile, std::ios::binary);
        // SplitBatchText took the carriage returns out, so the full Windows line end is written
        // back here.
        for (const std::string& line : group.Body) out << line << "\r\n";
    }
    // The line without its marks and with the body file in place of every
    // word "%FileName"; upper-cased as a whole (the commands) or as written
    // (a program's path and arguments, which this system tells apart by case).
    auto commandText = [&bodyFile](const std::string& line, bool upper) {
        std::string c = upper ? UpperCaseRus(line) : line;
        // Positions found in the upper-cased copy are used on c itself, so the copy must have the
        // same length as c. The search starts anew after each erase, as the positions behind it
        // have moved.
        for (const std::string tag : {"</BATCH>", "<BATCH>"})
            for (size_t p; (p = qx::os::upperLatin(c).find(tag)) != std::string::npos;) c.erase(p, tag.size());
        // "%FILENAME" has nine characters and counts only as a whole word, so "%FILENAME2" stays.
        // After a replacement the search goes on behind the inserted name; otherwise a path that
        // contains the word itself would be replaced without end.
        for (size_t p = 0; (p = qx::os::upperLatin(c).find("%FILENAME", p)) != std::string::npos;) {
            const size_t end = p + 9;
            const bool word = end >= c.size() || !(std::isalnum(static_cast<unsigned char>(c[end])) || c[end] == '_');
            if (!word) {
                p = end;
                continue;
            }
            c.replace(p, 9, bodyFile);
            p += bodyFile.size();
        }
        return Trim(c);
    };
    for (const std::string& line : group.Commands) {
        // The line is upper-cased before the file name is put in, so the path of the body file
        // keeps its own letter case.
        const std::string c = commandText(line, true);
        if (c.empty()) continue;
        const size_t blank = c.find(' ');
        const std::string command = c.substr(0, blank);
        const std::string argument = blank == std::string::npos ? std::string() : Trim(c.substr(blank + 1));
        if (command == "IMPORTDOCFROMTXT") {
            std::vector<std::string> args{argument, CommandLine ? "0" : "1", ""};
            // A handler takes the import over completely; the request to the report functions is
            // made only without one.
            if (OnUserFunction) {
                OnUserFunction(command, args);
            } else {
                // The same request a script or a report formula makes.
                std::vector<::Variant> values{::Variant(args[0]), ::Variant(std::int64_t(CommandLine ? 0 : 1)),
                                              ::Variant(std::int64_t(0))};
                qx::report::CallReportFunction(command, values);
            }
        } else if (c.compare(0, 8, "SENDFILE") == 0) {
            // SENDFILE(address, file, flags): the send tells its own failure.
            std::string inner = c.size() > 9 ? c.substr(9) : std::string();
            // Nine characters are the command and its bracket: "SENDFILE(X, F, 1)" leaves "X, F,
            // 1" here, which the two commas split into X, F and 1.
            inner = inner.substr(0, inner.find(')'));
            const size_t first = inner.find(',');
            const size_t second = first == std::string::npos ? std::string::npos : inner.find(',', first + 1);
            const std::string address = Trim(inner.substr(0, first));
            // Without a second comma the length comes out far larger than the text, and substr
            // then takes everything up to the end.
            const std::string file =
                first == std::string::npos ? std::string() : Trim(inner.substr(first + 1, second - first - 1));
            const std::string flags = second == std::string::npos ? std::string() : Trim(inner.substr(second + 1));
            qx::report::SendFileByMail(address, file, flags);
        } else {
            // A program runs only when the administrator listed it: a report
            // could otherwise start anything with the user's rights.
            const std::string raw = commandText(line, false);
            const size_t rawBlank = raw.find(' ');
            const std::optional<std::string> program =
                ListedBatchProgram(raw.substr(0, rawBlank), BatchPrograms());
            // An empty optional means that the program is not on the list. The rest of the line is
            // passed on as one string of arguments.
            if (program)
                RunBatchProgram(*program, rawBlank == std::string::npos ? std::string() : Trim(raw.substr(rawBlank + 1)));
            else
                ShowError("Команда \"" + command + "\" отчета не выполнена: запуск программ из отчетов не разрешен");
        }
    }
}

// Exports the report as text to a temporary file, reads it back and runs the commands found in it.
// batchText_ is on only during the export, where it turns the frames off and keeps the marks to
// those of the template.
bool TcsReport::ExportBatchText() {
    targetFile_ = (fs::path(tempFolder()) / (NowFileStamp() + ".TXT")).string();
    const bool wasCommandLine = CommandLine;
    CommandLine = true;
    // Copied because exportFile clears targetFile_ when it has run through, and the file is still
    // to be read.
    const std::string file = targetFile_;
    batchText_ = true;
    bool done = false;
    try {
        done = exportFile("", "txt", "TXT", false);
    } catch (...) {
        batchText_ = false;
        CommandLine = wasCommandLine;
        throw;
    }
    batchText_ = false;
    // Restored before the commands run: runBatchGroup hands CommandLine on to the import, which
    // has to see the caller's value.
    CommandLine = wasCommandLine;
    if (!done) return false;
    for (const BatchGroup& g : SplitBatchText(readFile(file))) runBatchGroup(g);
    return true;
}

// Prints without a dialog, following the XML text in the PrintSetting variable. The report is
// prepared once and the same pages go to each queue. The cleanup empties the variable, so a
// setting serves one run only.
void TcsReport::PrintBySetting() {
    struct Cleanup {
        TcsReport& r;
        ~Cleanup() {
            ReportVariables().Set("PrintSetting", ::Variant(std::string()));
            r.report_.reset();
        }
    } cleanup{*this};
    if (!prepare()) return;
    auto printOnce = [this](const std::string& printer, int copies, bool collate) {
        qx::report::PrintSettings s;
        s.Title = report_->Title;
        s.Printer = printer;
        s.Copies = copies;
        s.Collate = collate;
        try {
            qx::report::PrintReport(report_->Prepared, s);
        } catch (const std::exception& e) {
            // A queue of the setting that fails is told and the next goes on.
            if (printer.empty()) ShowError(e.what());
            else ShowInfo("При печати на принтер \"" + printer + "\" возникла ошибка\r" + e.what());
            return;
        }
        // Reached only when printing did not throw, so each queue that worked adds its own history
        // record and a failed one adds none.
        afterPrint();
    };
    const ::Variant setting = ReportVariables().Get("PrintSetting");
    const std::string text = setting.isNull() ? std::string() : setting.asString();
    pugi::xml_document doc;
    // No setting, broken XML or another root element all lead to one uncollated copy with no
    // printer named.
    if (Trim(text).empty() || !doc.load_string(text.c_str()) ||
        std::string(doc.document_element().name()) != "PrintSetting") {
        printOnce({}, 1, false);
        return;
    }
    const std::vector<std::string> printers = qx::report::CurrentPrintBackend().Printers();
    for (pugi::xml_node q : doc.document_element().child("Queues").children()) {
        // An empty name is let through and leaves the choice of printer to the print call; a name
        // that is not among the installed printers is told and skipped.
        const std::string name = q.attribute("PrinterName").as_string();
        if (!name.empty() && std::find(printers.begin(), printers.end(), name) == printers.end()) {
            ShowError("Не найден принтер с именем \"" + name + "\"");
            continue;
        }
        const int copies = toInt(q.attribute("NumberCopies").as_string());
        // A missing or unreadable NumberCopies gives 0 as well, so such a queue prints nothing.
        if (copies <= 0) continue;
        printOnce(name, copies, UpperCaseRus(q.attribute("Collate").as_string()) == "TRUE");
    }
}

// ------------------------------------------------------------------ logs and history

void TcsReport::BeginUserOperation(int ReportId) {
    if (!WriteReportUses) return;
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    const int id = nextId(db, "USEROPERATION");
    if (id <= 0) return;
    // The id is kept only after a successful insert, so EndUserOperation never updates a row that
    // was not written.
    if (CommonQuery(db,
                    "INSERT INTO USEROPERATION (ID, USERID, COMPUTERNAME, NAME, IDDOC, DATEBEGIN) VALUES (:Id, "
                    ":UserId, :ComputerName, :Name, :IdDoc, CURRENT_TIMESTAMP)",
                    {{"Id", qx::db::Value(id)},
                     {"UserId", qx::db::Value(UserId)},
                     {"ComputerName", qx::db::Value(ComputerName)},
                     {"Name", qx::db::Value("ПОЛУЧЕНИЕ ОТЧЕТА")},
                     {"IdDoc", qx::db::Value(ReportId)}}))
        userOperationId_ = id;
}

// Sets the end time of the open log row. The id is then zeroed, which makes a second call
// harmless.
void TcsReport::EndUserOperation() {
    if (userOperationId_ <= 0) return;
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    CommonQuery(db, "UPDATE USEROPERATION SET DATEEND = CURRENT_TIMESTAMP WHERE ID = :Id",
                {{"Id", qx::db::Value(userOperationId_)}});
    userOperationId_ = 0;
}

void TcsReport::WriteDocPrintAction(int RecordId, const std::string& Title, std::string Table) {
    // Record 0 means that the print belongs to no document, so there is nothing to note.
    if (RecordId <= 0) return;
    if (Trim(Table).empty()) Table = "MAIN";
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    CommonQuery(db,
                "INSERT INTO DocAction (IdDoc, TableName, DateAction, IdAction, IdUser, ComputerName, Prim) VALUES "
                "(:IdDoc, :TableName, CURRENT_TIMESTAMP, 15, :IdUser, :ComputerName, :Prim)",
                {{"IdDoc", qx::db::Value(RecordId)},
                 {"TableName", qx::db::Value(Table)},
                 {"IdUser", qx::db::Value(UserId)},
                 {"ComputerName", qx::db::Value(ComputerName)},
                 {"Prim", qx::db::Value("Форма: " + Title)}});
    if (Table == "MAIN") return;
    // The table name comes from a report variable: it is used only when the
    // catalogue has that table with a WASPRINTED column.
    const std::string upper = UpperCaseRus(Trim(Table));
    // Firebird stores unquoted names in upper case, hence the comparison with the upper-cased
    // name.
    const qx::db::Value found = SelectOneValue(
        db,
        "SELECT RDB$RELATION_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND "
        "RDB$FIELD_NAME = 'WASPRINTED'",
        {{"T", qx::db::Value(upper)}});
    // The name becomes part of the UPDATE text, so it must also be a plain identifier, not just
    // one the catalogue knows.
    if (found.isNull() || !qx::db::isPlainIdentifier(upper)) return;
    CommonQuery(db, "UPDATE " + qx::db::sqlIdentifier(upper) + " SET WASPRINTED = 1 WHERE ID = :Id",
                {{"Id", qx::db::Value(RecordId)}});
}

// Stores the printed pages themselves. Unlike WriteDocPrintAction it writes for record 0 too. A
// failed insert is shown and not thrown, because the paper has already been printed.
void TcsReport::WriteReportPrintAction(int RecordId, const std::string& Title, const std::string& Body) {
    (void)Title;
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    const int id = nextId(db, "REPORTPRINTACTION");
    if (!CommonQuery(db,
                     "INSERT INTO REPORTPRINTACTION (Id, IdReport, IdDoc, IdUser, ComputerName, DateAction, Status, "
                     "ReportBody) VALUES (:Id, 0, :IdDoc, :IdUser, :ComputerName, 'NOW', 0, :Body)",
                     {{"Id", qx::db::Value(id)},
                      {"IdDoc", qx::db::Value(RecordId)},
                      {"IdUser", qx::db::Value(UserId)},
                      {"ComputerName", qx::db::Value(ComputerName)},
                      {"Body", qx::db::Value(qx::db::Blob{Body})}}))
        ShowError("Распечатанный отчет не сохранен в таблице REPORTPRINTACTION");
}

// Templates and styles go together: with the flag down, the next second-layer report reads the
// style library from disk again.
void TcsReport::ClearTemplateCache() {
    cache_.clear();
    styles_.Clear();
    styleLibraryRead_ = false;
}

// Creates an empty report when none is loaded, for example after a modeless preview took the last
// one. The reference holds only until report_ is replaced or released, so do not keep it across a
// run.
qx::report::TfrReport& TcsReport::EngineReport() {
    if (!report_) report_ = std::make_unique<qx::report::TfrReport>();
    return *report_;
}

TcsReport* MainReport() { return MainShop ? MainShop->csReport : nullptr; }

// Fills Settings from the mail service and the common settings. False means that there is no shop
// or no server name, and Settings is then untouched.
bool ReadMailSettings(qx::report::MailSettings& Settings) {
    if (!MainShop) return false;
    const TSmtpSettings& smtp = MainShop->Service<TSmtpSettings>();
    std::string host = Trim(smtp.SMTSERVER);
    if (host.empty()) return false;
    int port = 25;
    bool tls = false;
    if (MainShop->csCommonSetting) {
        port = MainShop->csCommonSetting->ReadInteger("SMTP", "SMTPPORT", 25, "Порт сервера SMTP");
        tls = MainShop->csCommonSetting->ReadBool("SMTP", "SMTPTLS", false,
                                                   "Шифрованное соединение с сервером SMTP (TLS)");
    }
    // A port written with the host wins over the setting: "mail:2525" gives host "mail" and port
    // 2525. With "mail:abc" the port stays as it was, but the host is still cut at the colon. A
    // host with "]" is left whole, as the colons of a bracketed IPv6 address are part of it.
    if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos) {
        if (const int p = toInt(host.substr(colon + 1)); p > 0) port = p;
        host = Trim(host.substr(0, colon));
    }
    Settings.Host = host;
    // A port outside 1 to 65535 falls back to 25, the standard SMTP port.
    Settings.Port = port > 0 && port < 65536 ? port : 25;
    Settings.Tls = tls;
    Settings.Login = Trim(smtp.SMTPLOGIN);
    // Not trimmed like the other fields, since spaces may belong to a password.
    Settings.Password = smtp.SMTPPass;
    Settings.Sender = Trim(smtp.SMTPSenderEmail);
    // The login stands in for a missing sender only when it is a mail address itself; otherwise
    // the sender stays empty and the call still returns true.
    if (Settings.Sender.empty() && qx::report::ValidMailAddress(Settings.Login)) Settings.Sender = Settings.Login;
    return true;
}
