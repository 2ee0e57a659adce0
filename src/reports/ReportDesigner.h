#pragma once

// `TfrmReportDesigner` "Дизайнер отчетов": the window in which report
// templates and print forms are drawn. The page of the current tab is shown
// as a picture; the palette places bands and objects, the mouse and the
// arrow keys move and size them (Shift sizes, Ctrl by a pixel), the object
// inspector edits the selected objects' properties in place and the tree
// lists the report's objects. Undo and redo go back over every change; the
// title shows unsaved changes and closing asks about them. Save writes the
// template where it came from, Save as to a file; F4 previews the report
// with the data it was opened with and comes back.
//
//   TfrReport& report = ...;                  // loaded, its datasets bound
//   DesignReportWindow(report, [&](const std::string& text) { ...; return true; });
//
// What the window does lives in qx::report::ReportDesignerModel; the window
// hands it clicks and keys in page pixels and shows its state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"

namespace qx::report {
class TfrReport;
struct Frame;
class ReportDesignerModel;
enum class BandType;
struct PageSettings;
} // namespace qx::report
namespace qx::ui {
class Button;
class MainMenu;
class MenuItem;
class PageControl;
class PropertyGrid;
class PropertyGridRow;
class ScrollBox;
class SpinEdit;
class StatusBar;
class ToolBar;
class ToolButton;
class TreeView;
class ComboBox;
class Memo;
class Panel;
class Label;
} // namespace qx::ui

// The page being designed: a picture that takes the focus and the keys.
class TfrDesignPage : public qx::ui::Image {
public:
    explicit TfrDesignPage(qx::ui::Component* owner = nullptr) : Image(owner) {}
    std::string className() const override { return "TfrDesignPage"; }
    QX_ANCESTRY(TfrDesignPage, Image)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) const override;
};

class TfrmReportDesigner : public qx::ui::Form {
public:
    TfrmReportDesigner(qx::ui::Component* owner, qx::report::TfrReport& report);
    ~TfrmReportDesigner() override;

    qx::report::ReportDesignerModel& Model() { return *model_; }

    // Writes the template text where it came from; false when it could not
    // (the reason was shown). Unset: Save asks for a file as Save as does.
    std::function<bool(const std::string& text)> OnSave;

    // Saving warns of the objects outside every band (they never print) and saves them as they are.
    bool Save();
    // Writes the template to a file (asked for when empty) and designs that file from now on.
    bool SaveAs(std::string fileName = {});
    // Opens a template file in place of the report; a file the program
    // cannot read is refused with the reason and the report stays.
    bool OpenFile(std::string fileName = {});
    // Prepares the report as it would run and shows it; the designer comes back after.
    void Preview();
    // The band dialog: the kind the band tool adds next; false when cancelled.
    bool ChooseBandKind();
    // The page dialog over the current page; false when cancelled.
    bool EditPageSettings();
    // The report's variables window; false when cancelled.
    bool EditVariables();

    // Where a page point lies in the form's client area (what a click at it hits).
    qx::ui::Point FormPointOf(double x, double y) const;
    // The page is shown at this scale (0.25 to 4); clicks are taken back to page pixels.
    double Zoom = 1;
    void SetZoom(double zoom);
    // Written at least once since the window opened.
    bool SavedOnce = false;

    // ---- the script page (the last tab, "Код")
    bool ScriptPageShown() const;
    // Shows the script page on an object's script, the caret on a line (from 1) and column.
    void ShowScript(const std::string& objectName, int line = 1, int column = 1);
    // Back to the report's pages.
    void ShowDesign();
    // Every script compiled; an error is shown and the caret put on its line.
    bool CheckScripts();
    void WarnObjectsOutsideBands();
    // The text being typed into the script page goes into its object (one undo step).
    void TakeScriptText();

    // Shows the model's state: tabs, title, palette, inspector, tree, page, commands.
    void Refresh();
    bool closeQuery() override;

    // Controls.
    qx::ui::MainMenu* mmMain = nullptr;
    qx::ui::MenuItem *miNew = nullptr, *miOpen = nullptr, *miSave = nullptr, *miSaveAs = nullptr, *miPreview = nullptr,
                     *miExit = nullptr, *miNewPage = nullptr, *miNewDialog = nullptr, *miDeletePage = nullptr,
                     *miPageLeft = nullptr, *miPageRight = nullptr, *miPageSetup = nullptr,
                     *miVariables = nullptr;
    qx::ui::MenuItem *miUndo = nullptr, *miRedo = nullptr, *miCut = nullptr, *miCopy = nullptr, *miPaste = nullptr,
                     *miDelete = nullptr, *miSelectAll = nullptr, *miToFront = nullptr, *miToBack = nullptr;
    qx::ui::MenuItem *miAlign = nullptr, *miShowGrid = nullptr, *miSnap = nullptr, *miTools = nullptr;
    qx::ui::ToolBar* tbPalette = nullptr;
    qx::ui::ToolButton* btnPointer = nullptr;
    std::vector<qx::ui::ToolButton*> PaletteButtons;
    qx::ui::SpinEdit* edGridStep = nullptr;
    qx::ui::ComboBox* cmbZoom = nullptr;
    qx::ui::MenuItem* miZoom = nullptr;
    // The rulers beside the page, in millimetres.
    qx::ui::Image *imgRulerTop = nullptr, *imgRulerLeft = nullptr;
    qx::ui::PageControl* pcPages = nullptr;
    qx::ui::ScrollBox* sbPage = nullptr;
    TfrDesignPage* imgPage = nullptr;
    qx::ui::TreeView* tvObjects = nullptr;
    qx::ui::PropertyGrid* pgInspector = nullptr;
    qx::ui::Button* btnEditor = nullptr;
    qx::ui::StatusBar* sbStatus = nullptr;
    // The data tree: fields are dragged from it onto the page.
    qx::ui::Panel* pnlData = nullptr;
    qx::ui::TreeView* tvData = nullptr;
    // The script page.
    qx::ui::Panel* pnlCode = nullptr;
    qx::ui::ComboBox* cmbScriptObject = nullptr;
    qx::ui::ComboBox* cmbScriptEvent = nullptr;
    qx::ui::Memo* memScript = nullptr;
    // "Форматировать текст": the script through the source formatter.
    qx::ui::Button* bntFormatter = nullptr;
    void bntFormatterClick();

private:
    void buildMenus();
    void buildPalette();
    void fillTabs();
    void fillInspector();
    void fillTree();
    void fillDataTree();
    void drawPage();
    void inspectorEdited(qx::ui::PropertyGridRow* row);
    void pageMouseDown(qx::ui::MouseButton button, qx::ui::ShiftState shift, int x, int y);
    void buildDataTree();
    void buildScriptPage();
    void fillScriptObjects();
    void dropField(const std::string& dataset, const std::string& field, int x, int y);
    // The palette kind a drag carries ("" when it comes from elsewhere).
    std::string paletteKindOf(const qx::ui::DragObject& drag) const;
    void dropPaletteKind(const std::string& kind, int x, int y);
    bool writeTo(const std::string& fileName);
    // Before the template's own file is written: held against saves of it
    // on other workstations (Claim keeps the hold until the write is done)
    // and still as this window read or wrote it. False with the refusal
    // shown: another save under way, or one that landed since.
    bool mayWriteOwnFile(std::shared_ptr<void>& Claim);

    std::unique_ptr<qx::report::ReportDesignerModel> model_;
    // The bytes of the template's file as this window last read or wrote
    // them; none while the file is not there.
    std::optional<std::string> fileBytes_;
    qx::report::TfrReport& report_;
    bool refreshing_ = false, typing_ = false;
    std::string paletteFor_;
    std::vector<std::string> inspectorFor_;
    std::string dataTreeFor_;
    std::string rulersFor_;
    // The object whose script the script page shows.
    std::string scriptObject_;
    bool scriptShown_ = false;
};

// Opens the designer modally on a report. Save calls `save` with the
// template text (unset: Save asks for a file). True when the report was
// saved at least once.
bool DesignReportWindow(qx::report::TfrReport& report, std::function<bool(const std::string& text)> save = {});

// The frame dialog "frmFrameEditor" of the inspector's Frame row: the sides,
// the width and the colour; false when cancelled.
bool EditReportFrame(qx::report::Frame& frame, const std::string& caption);
