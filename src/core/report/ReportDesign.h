#pragma once

// What object editors and designer tools need of the report designer: the
// report, the page being designed, the selection, the Modified state and
// the notifications around a change (each change is one undo step for the
// designer's window). While a designer exists its report is in design mode:
// dialog controls run no scripts then, and a script's LEFT or TOP moves the
// object alone.
//
//   TfrDesigner d(report);
//   d.Page = &report.Page(0);
//   for (const TfrTool& tool : frTools()) ... tool.Run(d);

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::report {

class TfrDesigner {
public:
    explicit TfrDesigner(TfrReport& report);
    ~TfrDesigner();
    TfrDesigner(const TfrDesigner&) = delete;
    TfrDesigner& operator=(const TfrDesigner&) = delete;

    TfrReport& Report;
    // The page being designed.
    TfrPage* Page = nullptr;
    bool Modified = false;
    // Told before and after an editor or a tool changes objects.
    std::function<void()> OnBeforeChange;
    std::function<void()> OnAfterChange;
    // The designer's own commands, for tools that offer them (unset where
    // no designer runs): a new report, a new page, the band dialog (true
    // with the chosen kind) and a redraw of the page.
    std::function<void()> NewReport;
    std::function<void()> NewPage;
    std::function<bool(BandType& chosen)> ChooseBandKind;
    std::function<void()> Redraw;

    void BeforeChange();
    // Ends a change; the report counts as modified.
    void AfterChange();
    // The selected objects of the current page, in the page's order.
    std::vector<TfrView*> Selection() const;
};

// The editor of an object's memo and script, which the designer installs
// (an object's default editor; a control's OnClick opens it).
std::function<void(TfrDesigner& designer, TfrView& object)>& ObjectScriptEditor();

// The expression editor the designer installs: edits an expression (or,
// with memoText, a memo's text with "[expression]" parts) of the report;
// false when cancelled.
using ExpressionEditorFn = std::function<bool(TfrReport& report, std::string& text, bool memoText, const std::string& caption)>;
ExpressionEditorFn& ExpressionEditor();

// The frame dialog the designer installs (sides, width, colour); false when cancelled.
using FrameEditorFn = std::function<bool(Frame& frame, const std::string& caption)>;
FrameEditorFn& FrameEditor();

// The highlight window the designer installs (the condition, checked, and
// the look it gives); false when cancelled.
using HighlightEditorFn = std::function<bool(TfrReport& report, TfrHighlight& highlight, const std::string& caption)>;
HighlightEditorFn& HighlightEditor();

// The inspector's rows that open a dialog: a colour (the colour dialog),
// the font of a kind with FontName, FontSize ... (the font dialog) and the
// frame of a kind with FrameTyp, FrameWidth and FrameColor (FrameEditor).
// What is chosen goes to every selected object that has the property.
TfrPropertyInfo ColorPropertyRow(std::string name);
// Report colours are 0xRRGGBB, the screen's dialogs speak 0xBBGGRR (no fill is shown white).
std::uint32_t ScreenColorOf(Color c);
Color ReportColorOf(std::uint32_t screen);
TfrPropertyInfo FontPropertyRow();
TfrPropertyInfo FramePropertyRow();

} // namespace qx::report
