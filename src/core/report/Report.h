#pragma once

// TfrReport: a report template with its pages, datasets and dictionary, and
// the engine that prepares it into pages of positioned objects.
//
//   TfrReport r;
//   r.LoadFromFile("sales.frf");            // our XML template format
//   TfrDBDataSet q("Q", &query);
//   r.AddDataset(&q);
//   if (r.PrepareReport()) render(r.Prepared);
//
// Names in expressions are resolved in this order: the report script's
// variables, "FR." names (the program's report variables), the owner's
// OnGetValue, then the report itself (its dictionary, dataset fields written
// "Dataset.Field" or a plain field of the band's dataset, the engine's global
// variables, the system variables PAGE#, TOTALPAGES, LINE#, DATE, TIME).
// Functions: the registered libraries in order of registration, the engine's
// built-ins (the script engine's functions), the report's OnUserFunction,
// then the program's handler.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/ReportVariables.h"
#include "core/data/Variant.h"
#include "core/report/PreparedReport.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportObjects.h"

namespace qx::report {

// A failure of loading or preparing a report; the message names the file,
// or the object and the expression.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's global variable list (ordered, names with case ignored).
using TfrVariables = TReportVariables;
TfrVariables& frVariables();

// A library of report functions: answers the names in its List.
class TfrFunctionLibrary {
public:
    virtual ~TfrFunctionLibrary() = default;
    std::vector<std::string> List;  // upper-case names
    bool Answers(std::string_view name) const;
    virtual void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) = 0;
    // Its names win in expressions over the script engine's functions of
    // the same name (DELETE, CHR, STRTOINT ...).
    bool BeforeEngineFunctions = false;
    // Whether argument `index` (from 0) of the function names a variable
    // that the function reads or sets: a bare name written there reaches
    // the function as its text, not as its value.
    virtual bool NameArgument(const std::string& upperName, int index) const {
        (void)upperName, (void)index;
        return false;
    }
};
// Libraries are asked in the order they were registered.
void frRegisterFunctionLibrary(TfrFunctionLibrary* library);
void frUnRegisterFunctionLibrary(TfrFunctionLibrary* library);
// Whether a registered library answers the name.
bool frFunctionKnown(std::string_view name);
// Every name the registered libraries answer, the first registered first.
std::vector<std::string> frFunctionNames();
// Whether an expression's call of the name goes to the report: the first
// library answering it takes it before the engine's functions, or a library
// or a request answers a name that only the program's modules give the
// scripts.
bool frFunctionClaimed(std::string_view name);
// Whether argument `index` of the function names a variable (NameArgument).
bool frNameArgument(std::string_view name, int index);
// The expression with every bare name written as a name argument turned
// into a quoted text: DATEDIFF(D1, D2, Res) becomes DATEDIFF(D1, D2, 'Res').
std::string frQuoteNameArguments(std::string_view text);
// The program's handler, asked last; false when it does not know the name.
using ProgramFunctionHandler = std::function<bool(const std::string& name, std::vector<Variant>& args, Variant& value)>;
void frSetProgramFunctionHandler(ProgramFunctionHandler handler);

// How wide a text is and how tall its lines are, in pixels. The default
// measures with fixed font metrics; the page renderer installs its own.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double TextWidth(std::string_view text, const Font& font) const;
    virtual double LineHeight(const Font& font) const;
};
void SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
const TextMeasurer& CurrentTextMeasurer();

struct PrepareState;

// The buttons a report's preview window shows.
enum PreviewButton : unsigned {
    pbZoom = 1, pbLoad = 2, pbSave = 4, pbPrint = 8, pbFind = 16, pbHelp = 32, pbExit = 64, pbPageSetup = 128,
    pbEdit = 256
};
inline constexpr unsigned kDefaultPreviewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbExit;
// "zoom,save,print" and back; unknown names are left out.
unsigned PreviewButtonsFromText(std::string_view text);
std::string PreviewButtonsText(unsigned buttons);

class TfrReport {
public:
    TfrReport();
    ~TfrReport();
    TfrReport(const TfrReport&) = delete;
    TfrReport& operator=(const TfrReport&) = delete;

    std::string FileName;
    std::string Title;
    int ReportType = 0;  // 10 and above: the second object layer's templates
    // Set while a designer holds the report (TfrDesigner).
    // Set while a designer holds the report (TfrDesigner).
    bool DesignMode = false;
    bool ShowProgress = true;
    bool DoublePass = false;  // prepare twice so TOTALPAGES is known (also on by itself when used)
    // The preview window of the report: its buttons (PreviewButton bits)
    // and the zoom it opens with (0: the one chosen last; 1 page width,
    // 2 whole page, 3 two pages).
    unsigned PreviewButtons = kDefaultPreviewButtons;
    int InitialZoom = 0;

    // ---- pages and objects
    TfrPage& AddPage();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TfrPage& Page(int index) const { return *pages_.at(index); }
    void RemovePage(int index);
    void Clear();
    // An object by name (case ignored), or nullptr: the objects made at run
    // time first, then those of the pages.
    TfrView* FindObject(std::string_view name) const;

    // ---- objects made at run time (CREATENEW of scripts and formulas)
    // They sit on no page; expressions and scripts find them by name. A
    // name may be there twice (the first one added is found). The report
    // script interpreter frees them before and after each of its runs.
    TfrView* AddRunTimeObject(std::unique_ptr<TfrView> view);
    const std::vector<std::unique_ptr<TfrView>>& RunTimeObjects() const { return runTimeObjects_; }
    // Frees them, the last one added first.
    void ClearRunTimeObjects();

    // ---- data
    // Datasets the bands name; not owned unless given by unique_ptr.
    void AddDataset(TfrDataset* dataset);
    TfrDataset* AddDataset(std::unique_ptr<TfrDataset> dataset);
    TfrDataset* FindDataset(std::string_view name) const;
    const std::vector<TfrDataset*>& Datasets() const { return datasets_; }
    // The dictionary: report variables as name and expression, in order.
    std::vector<std::pair<std::string, std::string>> Dictionary;
    // The report script's variables (read first by expressions).
    TfrVariables ScriptVariables;

    // ---- events
    std::function<void(const std::string& name, Variant& value)> OnGetValue;
    std::function<bool(const std::string& name, std::vector<Variant>& args, Variant& value)> OnUserFunction;
    std::function<void(TfrBandView& band)> OnBeginBand;
    std::function<void(TfrBandView& band)> OnEndBand;
    std::function<void(TfrView& view)> OnBeforePrint;
    std::function<void(TfrView& view)> OnAfterPrint;
    std::function<void(int pageCount)> OnProgress;
    // Dialog pages are shown before the report is built; false cancels it.
    // Unset: each is shown as a modal form (ShowDialogPage).
    std::function<bool(TfrPage& page)> OnDialog;

    // ---- run state (the engine's current page, band and object)
    TfrPage* CurPage = nullptr;
    TfrBandView* CurBand = nullptr;
    TfrView* CurView = nullptr;
    // True while the report runs: its dialogs are shown and its pages
    // built (also a run the designer starts for its preview).
    bool Running() const { return running_; }
    // Runs an object's script as the current object, through the dialog
    // that is shown; nothing happens outside a run or without a dialog.
    void RunObjectScript(TfrView& view);
    // Runs other lines of an object the same way (a control's scripts of
    // its focus events); the key tells them apart from the object's script.
    void RunObjectLines(TfrView& view, const void* key, const std::vector<std::string>& lines);
    // Set by the dialog being shown: how it runs a script of one of its
    // objects (what the user entered goes into the objects first).
    std::function<void(TfrView& view, const void* key, const std::vector<std::string>& lines)> DialogScriptRunner;

    // ---- building
    // Builds Prepared from the pages; false when a dialog page was cancelled.
    // Raises ReportError for a failing expression or script. Every object
    // is back in its designed state afterwards, whatever scripts and
    // dialogs changed during the run.
    bool PrepareReport();
    TfrPreparedReport Prepared;

    // ---- templates
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // Templates stored in the database are the same text.
    void LoadFromString(std::string_view text, std::string_view sourceName = {});
    std::string SaveToString() const;

    // The value of an expression in the report's context (the evaluation the
    // memos use); raises ReportError.
    Variant Calc(const std::string& expression);
    // Outside a preparation Calc keeps its evaluation state from one call to
    // the next: an expression evaluated again is not compiled again (an
    // owner that evaluates the same formulas for thousands of documents).
    bool KeepCalcState = false;
    // Functions by the dispatch chain; false when nobody knows the name.
    bool CallFunction(const std::string& name, std::vector<Variant>& args, Variant& value);
    // Name lookup by the chain above; false when nobody knows the name.
    bool ResolveName(const std::string& name, Variant& value);

private:
    friend struct PrepareState;
    std::vector<std::unique_ptr<TfrPage>> pages_;
    // After the pages: freed before them, as they may name one as parent.
    std::vector<std::unique_ptr<TfrView>> runTimeObjects_;
    std::vector<TfrDataset*> datasets_;
    std::vector<std::unique_ptr<TfrDataset>> ownedDatasets_;
    std::unique_ptr<PrepareState> state_;
    // state_ is the one Calc keeps (KeepCalcState), not a preparation's.
    bool keptCalcState_ = false;
    bool running_ = false;
    // The designed state: the template text the run started from, and
    // putting it back into the same objects.
    std::string designedState() const;
    void restoreDesignedState(const std::string& text);
};

} // namespace qx::report
