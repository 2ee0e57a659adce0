#pragma once

// The steps of the data diagnostics: a subsystem registers the checks and
// repairs it owns, each with its place in the window "Диагностика данных"
// (page, check box, caption), its places in the run order and in the
// protocol list, and the options it reads. The window, the command line's
// EXECUTETEST and other callers (the closing, report and script functions)
// run a step through RunDiagnosticStep, which stores the step's protocol
// file in the action log.
//
//   RegisterDiagnosticStep({.Name = "TEMPKART", .Page = TDiagnosticPage::Kart,
//                           .CheckBox = "chbCheckTempKart", .Caption = "...", .RunOrder = 6, .ListOrder = 12,
//                           .UsesExclusive = true, .Run = ...});
//   TDiagnosticProtocol p;
//   RunDiagnosticStep(*MainShop, "TEMPKART", {.AutoCorrect = true}, p);

#include "platform/value/DateTime.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;

// The action code of the diagnostics (section 377) in the action log.
inline constexpr int kDiagnosticsAction = 377;

enum class TDiagnosticPage { Docs, Kart, Invoice, Other };

// The caption of a page's tab.
std::string DiagnosticPageCaption(TDiagnosticPage Page);

struct TDiagnosticOptions {
    // Errors found are corrected without asking.
    bool AutoCorrect = false;
    // Nobody changes documents while the step runs, so it may work on the
    // whole data at once.
    bool Exclusive = false;
    // Run from the command line: nothing is shown or asked.
    bool Unattended = false;
    // The period of the steps that work over one (both null: none given).
    TDateTime DateFrom{}, DateTo{};
    // The step's own second box (lowering the generators, adding the
    // missing fields).
    bool Second = false;
    // The boxes ticked in the window's run (empty outside the window), for
    // a step that does the work of a neighbour's box in the same pass.
    std::vector<std::string> Ticked{};
};

// What a step leaves: lines for the run's protocol (the command line's) and
// the protocol file it wrote (empty when none).
struct TDiagnosticProtocol {
    std::vector<std::string> Lines{};
    std::string File{};
    // Files the step wrote for other boxes of the window (box, file).
    std::vector<std::pair<std::string, std::string>> BoxFiles{};
};

struct TDiagnosticStep {
    // The name EXECUTETEST knows it by (compared as typed).
    std::string Name{};
    // Its check box in the window (no box: the step has no place there).
    TDiagnosticPage Page = TDiagnosticPage::Other;
    std::string CheckBox{};
    std::string Caption{};
    // Places of the box on its page, of the step in the run and of its item
    // in the protocol list (lower first).
    int TabOrder = 0;
    int RunOrder = 0;
    int ListOrder = 0;
    // The options it reads: the window shows the auto-correct box, the
    // exclusive box and the period while a ticked step reads them.
    bool UsesAutoCorrect = false;
    bool UsesExclusive = false;
    bool UsesPeriod = false;
    // A second box of its own, shown under its box while that is ticked.
    std::string SecondBox{};
    std::string SecondCaption{};
    // Its item in the protocol list gets the time span of the run.
    bool ReportsTimeSpan = false;
    // The run stores its protocol file in the action log; off for a step
    // whose work stores the file itself.
    bool StoresProtocol = true;
    // Whether the box is offered in this database (empty: always).
    std::function<bool(TShop& Shop)> Shown{};
    // True when the step did its work; a failure that must end a run of
    // several steps throws.
    std::function<bool(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol)> Run{};
};

// A step of the same name replaces the earlier one.
void RegisterDiagnosticStep(TDiagnosticStep Step);
// Removes a step (a test's recording step).
void UnregisterDiagnosticStep(std::string_view Name);
const TDiagnosticStep* FindDiagnosticStep(std::string_view Name);
// The step of a check box (its name compared without case).
const TDiagnosticStep* FindDiagnosticStepByBox(std::string_view CheckBox);
// In the order they were registered.
std::vector<const TDiagnosticStep*> DiagnosticSteps();
// The steps with a box, ordered by tab order, by run order or by list order.
enum class TDiagnosticOrder { Tab, Run, List };
std::vector<const TDiagnosticStep*> DiagnosticSteps(TDiagnosticOrder Order);

// Runs one step: its work, then its protocol file copied to the action log
// (action 377, the step's caption, the current time as start and end) when
// the step stores it and the setting asks for it. The step's exceptions
// pass on. False when the step reported a failure.
bool RunDiagnosticStep(TShop& Shop, const TDiagnosticStep& Step, const TDiagnosticOptions& Options,
                       TDiagnosticProtocol& Protocol);
// The same by the step's name; false (with a line) when no such step is
// registered.
bool RunDiagnosticStep(TShop& Shop, std::string_view Name, const TDiagnosticOptions& Options,
                       TDiagnosticProtocol& Protocol);

// The window's logic without the window: which boxes are ticked gives what
// shows, the protocol list, and the run.
class TDataDiagnosticsModel {
public:
    explicit TDataDiagnosticsModel(TShop& Shop);

    TShop& Shop() const { return shop_; }
    // The steps whose boxes the window offers, in tab order.
    const std::vector<const TDiagnosticStep*>& Offered() const { return offered_; }

    // Box names compared without case.
    void SetTicked(std::string_view CheckBox, bool Ticked);
    bool Ticked(std::string_view CheckBox) const;
    void SetSecond(std::string_view CheckBox, bool Ticked);
    bool Second(std::string_view CheckBox) const;

    bool AutoCorrectShown() const;
    bool ExclusiveShown() const;
    bool PeriodShown() const;
    bool SecondShown(std::string_view CheckBox) const { return Ticked(CheckBox); }

    struct Item {
        std::string CheckBox{};
        std::string Text;
    };
    // One item per ticked box, in list order; the paid-sums step's item
    // names its period.
    std::vector<Item> ProtocolItems(TDateTime DateFrom, TDateTime DateTo) const;

    // Runs the ticked steps in run order with the options (a hidden
    // auto-correct counts as off). After each step: Done(box, protocol file,
    // start, end). A step's exception ends the run and passes on.
    void Run(TDiagnosticOptions Options,
             const std::function<void(const TDiagnosticStep& Step, const std::string& File, TDateTime Start,
                                      TDateTime End)>& Done);

private:
    TShop& shop_;
    std::vector<const TDiagnosticStep*> offered_;
    std::vector<std::string> ticked_, second_;
};

// The time span an item's text gets: " (hh:nn - hh:nn).".
std::string DiagnosticTimeSpan(TDateTime Start, TDateTime End);

// A step's protocol file in the log folder: the prefix, the workstation (as
// it may stand in a file name), "_" when Separator, the time stamp and ".prt".
std::string DiagnosticProtocolFileName(const TShop& Shop, std::string_view Prefix, bool Separator);

// Registers the steps whose work the trade core holds (the card index's
// stock, the references' saldo, the rights tree, the usage registry, the
// generators, the reference fields); the trade core's module calls it.
void RegisterTradeCoreDiagnosticSteps();
