#pragma once

// `TcsReport`: the one component through which the reports and print forms
// of the report list (ListReports) run. It checks the user's right to a
// report, finds its template in the report folder (cached on request),
// chooses the action from the row's output method and previews, prints,
// exports or saves the report, logs the run and writes the print history.
//
//   TcsReport rep;
//   rep.DataBaseName = MainConnectionName;
//   rep.SetSysReportPath("/srv/reports");
//   rep.PreviewReport(12);                       // or prints, by the row's kind
//   rep.RunReportWithParam(12, "/tmp/out.txt", 3);  // text export to a file
//
// A design request opens the report designer on the template, which Save
// writes back to its file. Template files must lie inside the report folder
// (absolute paths and steps up are refused).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/PreparedReport.h"
#include "core/report/ReportStyles.h"
#include "platform/db/Value.h"

namespace qx::report {
class TfrReport;
class TfrView;
class TfrPreviewForm;
struct PreviewObjectEvent;
}
class TcsQuery;
class TUser;
class TcsFunctionLibrary;

namespace qx::db {
class DataSet;
}

class TcsReport {
public:
    TcsReport();
    ~TcsReport();
    TcsReport(const TcsReport&) = delete;
    TcsReport& operator=(const TcsReport&) = delete;

    // ---- properties
    bool ModalPreview = false;
    // False: a preview request prints through the print dialog instead.
    bool ShowPreview = true;
    std::string TableName = "ListReports";
    std::string DataBaseName;
    std::string ReportExportPath;
    // Ends with "/" (or is shorter than two characters).
    void SetReportPath(const std::string& Value);
    void SetSysReportPath(const std::string& Value);
    const std::string& ReportPath() const { return reportPath_; }
    const std::string& SysReportPath() const { return sysReportPath_; }

    // ---- public state
    int UserId = 0;
    std::string ComputerName;
    std::string TempDir;
    // The run log (ПРОТОКОЛЫ / csWriteReportUses).
    bool WriteReportUses = false;
    // Command-line runs: the requested action stays and no success box is shown.
    bool CommandLine = false;
    // Datasets of the caller that templates name (a window's data under a
    // name of its own): added to every report loaded while they are set.
    std::vector<std::pair<std::string, qx::db::DataSet*>> DataLinks;
    // The rights rule; unset: the logged-in user's report rights.
    std::function<bool(int Id, bool Verbose)> OnCheckRight;

    // ---- handlers the main window sets
    std::function<void(int IdDialog)> onShowUserDialog;
    std::function<void(int IdScript)> onRunScript;
    std::function<void(int IdScript)> onDesignScript;
    std::function<void(const std::string& ClassName)> onRunPluginClass;
    // Report functions the manager does not answer itself (IMPORTDOCFROMTXT of
    // the batch commands).
    std::function<bool(const std::string& Name, std::vector<std::string>& Args)> OnUserFunction;

    // ---- runs
    bool CheckReportRight(int Id, bool Verbose);
    bool PreviewReport(int Id);
    // Prints without the preview; ShowPreview keeps its value.
    void PrintReportNoPreview(int Id);
    void PreviewReportNoCheck(int Id);
    bool DesignReport(int Id);
    void DesignReportNoCheck(int Id);
    // FileName: the target of exports (empty: the user is asked).
    void RunReportWithParam(int Id, const std::string& FileName, int Action);
    void RunReport(int Id, int Action);
    void RunReportList(const std::string& IdList, int Action);
    void PreviewReports(const std::string& IdList) { RunReportList(IdList, 2); }
    void DesignReports(const std::string& IdList) { RunReportList(IdList, 1); }
    void PreviewReportIfListed(int Id, const std::string& IdList);
    void PreviewCommonReports(const std::string& IdList, const std::string& AllowedList);
    // Lines "IdReport=nCopy": one combined output, previewed or printed;
    // false when nothing was prepared or the print failed.
    bool PrintReportPackage(const std::vector<std::string>& TaskList, bool Preview);
    // Builds a report of the list and saves it to FileName in the format its
    // extension asks for (SaveFormatOfFileName). False when the extension is
    // unknown, the report is not there or cannot be built, or no file was
    // written (the reason was shown).
    bool SaveReportToFile(int Id, const std::string& FileName);
    // The format a saved report's file name asks for by its extension (case
    // ignored): ".FRP" "FRP" (the prepared report), ".TXT" "TXT", ".XLS" and
    // ".XLSX" "XLS" (the spreadsheet), ".PDF" "PDF", ".CSV" "CSV"; empty for
    // any other.
    static std::string SaveFormatOfFileName(std::string_view FileName);

    // The action of an output method (TypeReport, 10 and above the second layer).
    static int ActionOfReportType(int TypeReport);
    // The action a run takes for a requested one.
    int ChooseAction(int Requested, int TypeReport) const;
    // The id of "Диалоговая форма (Id=7)" or "Скрипт (Id=7)"; 0 when not a number.
    static int IdOfFileName(const std::string& FileName);
    // The options of a row's ReportExpr, lines "NAME=VALUE": names upper-cased,
    // names and values trimmed; a name given twice keeps its last value.
    static std::map<std::string, std::string> ReportExprOptions(std::string_view Expr);

    // ---- outputs of the loaded report (each clears it afterwards)
    bool ExportToText();
    bool ExportToRTF();
    bool ExportToXLS();
    bool SavePreparedReport();
    bool ExportBatchText();
    void PrintBySetting();
    void SavePreviewToTable(int ReportId, const std::string& Kind);

    // ---- saved outputs
    // The kind of stored output bytes: "FRP" for a prepared report of ours,
    // "RTF" for RTF text, else "TXT".
    static std::string SavedOutputKind(std::string_view Bytes);
    // Shows stored output bytes: a prepared report ("FRP") in the preview, a
    // text or RTF text as lines in the text window "Внимание!". An empty Kind
    // is read from the bytes. False when there is nothing to show or the
    // bytes are no prepared report (the reason was shown).
    bool ShowSavedPreview(const std::string& Bytes, std::string Kind = {});
    // "Просмотр готовых отчетов": prepared-report files chosen in the open
    // dialog (several allowed), each in a preview of its own; a file that is
    // no report is named in a box and the next one follows.
    void OpenSavedReports();

    // ---- report variables and report events
    // Loads the common report variables: Date1 and Date2 (today as a day
    // number), Today, the connection's name as a variable of its own and
    // every named row of CommonVariables. Takes the preview windows' click
    // and pointer events. 3 without a connection name, else 4 plus the
    // number of common variables set.
    int InitVariables();
    // The report functions the manager answers itself (QUERYPARAM, the cross
    // query, SUMWORD); false hands the name on to the next handler.
    bool DoUserFunction(const std::string& Name, std::vector<Variant>& Args, Variant& Result);
    // A click on an object of a shown report: its markup sets variables and
    // opens a template, a stored script or another report. Object is the
    // template's own object, never what the page shows of it.
    void DoObjectClick(const qx::report::TfrView& Object);
    // Whether the pointer over that object becomes the hand.
    static bool DoMouseOverObject(const qx::report::TfrView& Object);
    // The second layer's click: a tag "SHOWREPORT(n);Name=Value;..." sets the
    // variables and opens report n.
    void DoFR4ClickObject(const qx::report::TfrView& Object);
    static bool DoFR4MouseOverObject(const qx::report::TfrView& Object);
    // Opens a report of the list from a click, in a window of its own; false
    // when the user may not run it.
    bool OpenReportById(int Id);
    // Remembers the window that is active as a run begins; closing a
    // preview brings it back (ИНТЕРФЕЙС / isReportActivateLastForm).
    static void RememberActiveForm();
    // The cross query of CREATECROSSQUERY (null before the first).
    TcsQuery* CrossQuery() const { return crossQuery_.get(); }

    // ---- logs and history
    void BeginUserOperation(int ReportId);
    void EndUserOperation();
    void WriteDocPrintAction(int RecordId, const std::string& Title, std::string Table);
    void WriteReportPrintAction(int RecordId, const std::string& Title, const std::string& Body);

    // Forgets the cached templates and the style library.
    void ClearTemplateCache();
    size_t CachedTemplates() const { return cache_.size(); }
    // The style library read for second-layer templates (empty: none).
    const qx::report::TfrxStyleSheet& StyleLibrary() const { return styles_; }

    // The program's function library, registered with the engine while the
    // manager lives (after the libraries registered before it).
    TcsFunctionLibrary* FunctionLibrary() const { return functionLibrary_.get(); }

    // The report loaded last (for tests and the print hooks); null when none.
    qx::report::TfrReport* LoadedReport() const { return report_.get(); }
    // The report loaded last, an empty one made when none was.
    qx::report::TfrReport& EngineReport();
    // The batch commands of an exported text, in groups with their body lines.
    struct BatchGroup {
        std::vector<std::string> Commands;
        std::vector<std::string> Body;
    };
    static std::vector<BatchGroup> SplitBatchText(const std::string& Text);

private:
    struct Row;
    // Takes the preview windows' events for this manager, and gives them
    // up again.
    void installEventHandlers();
    void releaseEventHandlers();
    void onPreviewClick(qx::report::TfrPreviewForm& Form, const qx::report::PreviewObjectEvent& Event);
    // Opens a template of the report folder from a click (NEWREPORT=).
    void openTemplateFromClick(const std::string& FileName);
    // Runs the template's script name looked up in ListScripts.
    void runScriptByName(const std::string& Name);
    // Hands a loaded report the manager's report functions.
    void installUserFunction(qx::report::TfrReport& Report);
    bool fetchRow(int Id, Row& row);
    std::string reportFolder() const;
    std::string templateFile(const Row& row);
    // The style library of the report folder on a second-layer template.
    void applyStyleLibrary();
    bool loadReport(const Row& row, bool WithLog);
    void runLoaded(const Row& row, int Action);
    // Runs a row in an action once its template file is there (a box says
    // when it is not); the user operation's log is closed afterwards.
    void runRow(const Row& row, int action);
    bool showLoaded(bool last);
    void printLoaded();
    void afterPrint();
    // Writes the print history of the loaded report for pages printed later
    // (from its preview window); empty when the report keeps none.
    std::function<void(const qx::report::TfrPreparedReport&)> printHistoryWriter() const;
    std::string askFile(const std::string& Filter, const std::string& Ext);
    bool exportFile(const std::string& Filter, const std::string& Ext, const std::string& FilterName, bool Closing);
    void runBatchGroup(const BatchGroup& group);
    bool prepare();
    std::string tempFolder() const;
    // Opens the designer on the loaded report; Save writes its file.
    void designLoaded();
    // Writes a missing template from "Empty.frf" of the report folder (an
    // empty report when there is none), one of the second layer as that
    // layer starts a new report; false (told) when it cannot.
    bool createFromEmpty(const std::string& file, bool secondLayer);

    std::unique_ptr<TcsFunctionLibrary> functionLibrary_;
    std::string reportPath_ = "Reports";
    std::string sysReportPath_;
    std::unique_ptr<qx::report::TfrReport> report_;
    std::map<std::string, std::string> cache_;
    qx::report::TfrxStyleSheet styles_;
    bool styleLibraryRead_ = false;
    std::string targetFile_;
    int userOperationId_ = 0;
    bool skipRights_ = false;
    // Print history of the loaded report.
    bool writeDocAction_ = false, writePrintAction_ = false;
    bool showAfterPrepare_ = false;
    bool batchText_ = false;
    bool modal_ = false;
    int recordId_ = 0;
    std::string recordTable_;
    // Combined outputs of a package or of marked reports.
    bool listMode_ = false, moreFollow_ = false;
    qx::report::TfrPreparedReport combined_;
    std::string combinedTitle_;
    std::unique_ptr<TcsQuery> crossQuery_;
    // Reports handed to preview windows may outlive the manager.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The business object's manager (null before start-up made it).
TcsReport* MainReport();

namespace qx::report {
struct MailSettings;
}
// The mail server from the business object's settings: the SMTP server
// ("host" or "host:port"), its port and TLS, the login and its password,
// and the sender's address (the login when that is an address). False when
// no server is set.
bool ReadMailSettings(qx::report::MailSettings& Settings);
