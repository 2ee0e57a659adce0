#pragma once

// What the report designer's window does, without the window: the pages of
// the report as tabs, the palette of object kinds, placing, selecting,
// moving and sizing objects by mouse and keys on a snapping grid, group
// alignment, the clipboard, the z-order, the object inspector's properties,
// undo and redo of every change and the saved state. The window only draws
// the page and hands clicks and keys over; tests drive this class directly.
//
//   TfrReport r;
//   ReportDesignerModel m(r);
//   m.NewReport();
//   m.AddBand(BandType::ReportTitle);
//   m.ChooseTool("TfrMemoView");
//   m.MouseDown(40, 44, shift::None); m.MouseUp(40, 44);
//   m.SetProperty("Memo", Variant("Накладная"));
//   m.Undo();
//
// Positions are the report's pixels on the page (what templates store).
// Every change is one undo step; a drag is one step however far it went.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/PreparedReport.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/value/Keys.h"

namespace qx::report {

// An entry of the palette: the band tool, an object kind of the engine or
// one the program registered (ObjectRegistry::RegisterAddIn).
struct PaletteItem {
    std::string ClassName;  // "TfrBandView" for the band tool
    std::string Hint;
    std::string Picture;
};

enum class GroupAlign {
    Lefts,
    HorizontalCenters,
    Rights,
    Tops,
    VerticalCenters,
    Bottoms,
    SpaceAcross,  // equal gaps from the leftmost to the rightmost
    SpaceDown,    // equal gaps from the topmost to the lowest
    SameWidth,    // the width of the first selected
    SameHeight,
};

// The caption of a band kind as the designer shows it ("Заголовок отчета").
std::string BandCaption(BandType type);
// The band kinds the band dialog offers, in its order.
const std::vector<BandType>& DesignBandTypes();

// The measures of a page the page dialog edits.
struct PageSettings {
    double Width = 0, Height = 0;
    bool Landscape = false;
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int Columns = 1;
    double ColumnGap = 0;
};

class ReportDesignerModel {
public:
    explicit ReportDesignerModel(TfrReport& report);
    ~ReportDesignerModel();
    ReportDesignerModel(const ReportDesignerModel&) = delete;
    ReportDesignerModel& operator=(const ReportDesignerModel&) = delete;

    TfrReport& Report() const { return report_; }
    // The designer object editors and tools are handed (its page is the current one).
    TfrDesigner& Designer() { return *designer_; }
    // After every change, undo, page switch and selection change.
    std::function<void()> OnChanged;

    // ---- pages
    int CurrentPage() const { return currentPage_; }
    TfrPage* Page() const;
    void SetCurrentPage(int index);
    // Replaces the report by one empty report page (one undo step).
    void NewReport();
    TfrPage& AddPage(PageType type = PageType::Report);
    // The last page is never deleted; false then.
    bool DeletePage(int index);
    // Moves a page to another place of the tabs.
    void MovePage(int from, int to);
    PageSettings CurrentPageSettings() const;
    // Turning the page over swaps its width and height.
    void ApplyPageSettings(const PageSettings& settings);

    // ---- palette and placing
    // The band tool and the object kinds of report pages, or the controls of dialog pages.
    std::vector<PaletteItem> Palette() const;
    // The kind the next click on the page places ("" the pointer).
    void ChooseTool(std::string className);
    const std::string& Tool() const { return tool_; }
    // The band kind the band tool adds (the band dialog sets it).
    BandType NextBandType = BandType::MasterData;
    // A band of the kind stacked below the lowest band of the page, named
    // after its kind ("MasterData1"), the width of the page.
    TfrBandView* AddBand(BandType type);
    // An object of a registered kind at the point (snapped), of the kind's
    // usual size unless one is given; nullptr for an unknown kind.
    TfrView* AddObject(std::string_view className, double x, double y, double width = 0, double height = 0);
    // The first name "<base><n>" not taken on any page.
    std::string UniqueName(std::string_view base) const;

    // ---- fields dropped from the data tree
    enum class DropResult { Placed, NeedsBand, Refused };
    // A field dropped at a point: on a band it becomes a memo printing the
    // field ("[Q.\"NAME\"]"), as wide as the field; on the page outside
    // every band it needs a master data band over the dataset first, which
    // `addBand` makes there (all one undo step). Dialog pages take no fields.
    DropResult DropField(const std::string& dataset, const std::string& field, double x, double y,
                         bool addBand = false);
    // The memo the last Placed drop made.
    TfrView* Dropped = nullptr;

    // ---- the script page
    // Choosing an object's event in the inspector: the handler is made and
    // the window shows it (object, line of its body).
    std::function<void(TfrObject& object, int line)> OnEditEvent;
    // Makes the handler of an object's event (one undo step) and tells OnEditEvent.
    void EditEvent(TfrObject& object);

    // ---- mouse, in page pixels
    void MouseDown(double x, double y, qx::ui::ShiftState shift);
    void MouseMove(double x, double y);
    void MouseUp(double x, double y);
    // The rubber band being drawn (width 0 when none).
    struct Area {
        double x = 0, y = 0, w = 0, h = 0;
    };
    Area RubberBand() const;
    // The topmost object at a point: an object before the band it lies on.
    TfrView* ObjectAt(double x, double y) const;
    // The handle of an object at a point, as the sides it moves (0: none):
    // the corners and the middles of the edges.
    enum SizeSide : unsigned { SizeLeft = 1, SizeTop = 2, SizeRight = 4, SizeBottom = 8 };
    static unsigned HandleAt(const TfrView& object, double x, double y);

    // ---- selection
    std::vector<TfrView*> Selection() const;
    // The names of the objects of the report pages that lie outside every
    // band (their top in no band's height): they never print.
    std::vector<std::string> ObjectsOutsideBands() const;
    void Select(TfrView* object, bool add = false);
    void SelectAll();
    void ClearSelection();

    // ---- keys: arrows move (Ctrl: by a pixel, else by the grid step),
    // Shift+arrows size; Del deletes; Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V,
    // Ctrl+Z, Ctrl+Y (and Ctrl+Shift+Z); Esc takes the pointer back. True
    // when the key was used.
    bool KeyDown(qx::ui::KeyCode key, qx::ui::ShiftState shift);
    void Nudge(double dx, double dy, bool resize);

    // ---- grid
    double GridStep = 4;
    bool ShowGrid = true;
    bool SnapToGrid = true;
    double Snap(double v) const;

    // ---- group work
    void AlignSelection(GroupAlign how);
    void BringToFront();
    void SendToBack();
    void DeleteSelection();
    // The clipboard is shared by every designer of the program, so objects
    // go from one report to another.
    void Copy();
    void Cut();
    bool Paste();
    static bool ClipboardHasObjects();

    // ---- the object inspector
    // The properties of the selection (those all selected objects have;
    // one-object properties only for one), or of the page when nothing is selected.
    std::vector<TfrPropertyInfo> Properties() const;
    // The value as the inspector shows it (empty when the selected objects differ).
    std::string PropertyText(std::string_view name) const;
    // Sets the property on every selected object (or the page): one undo
    // step; false when no object took it.
    // Typing (Typing on) into the same property of the same objects again
    // and again stays one step.
    bool SetProperty(std::string_view name, const Variant& value, bool Typing = false);
    // Runs the editor of a property on the first selected object (one undo step).
    bool RunPropertyEditor(std::string_view name);
    // Runs the kind's in-place editor of the object (a double click).
    bool EditObject(TfrView& object);
    // The report's objects for the tree: pages, their bands and their objects.
    struct TreeEntry {
        int Level = 0;
        std::string Caption;
        int Page = 0;
        TfrView* Object = nullptr;  // nullptr for a page
    };
    std::vector<TreeEntry> ObjectTree() const;

    // ---- what the window draws
    // The current page as the designer shows it: the grid, the margins,
    // the bands with their captions, the objects with their unexpanded
    // texts, the handles of the selection and the rubber band.
    TfrPreparedReport DesignView() const;
    // A ruler of the current page at a zoom, in screen pixels: across (the
    // top ruler, 20 high) or down (the left one, 20 wide). A tick each
    // millimetre while they are 3 pixels apart, longer ones each 5 mm and
    // each centimetre with its number; the margins are shaded.
    static constexpr double RulerSize = 20;
    TfrPreparedReport RulerView(bool across, double zoom) const;

    // ---- preview
    // A copy of the report to run for the designer's preview: the datasets
    // and handlers the program gave the report, and for every dataset a
    // band names that nobody gave, an empty one (named in `unbound`), so
    // a print form opened without its document still shows its layout.
    std::unique_ptr<TfrReport> PreviewCopy(std::vector<std::string>* unbound = nullptr) const;

    // ---- tools of the tools menu, each one undo step on the current page
    void RunTool(const TfrTool& tool);

    // ---- undo and redo
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();
    size_t UndoLimit = 200;
    // Wraps a change made from outside (an editor, a dialog) as one step.
    void Change(const std::function<void()>& what);

    // ---- state and files
    bool Modified() const { return modified_; }
    // After the template was written where it came from.
    void MarkSaved();
    // "Дизайнер отчетов - <name>", with "*" while changes are not saved.
    std::string Title() const;
    // The template text as it is saved.
    std::string Text() const { return report_.SaveToString(); }
    // Replaces the report by a template text (one undo step). A text the
    // model cannot read raises ReportError and leaves the report as it was.
    void Load(std::string_view text, std::string_view sourceName);

private:
    void beginChange();
    void endChange();
    void restore(const std::string& text);
    void notify();
    void syncDesigner();
    std::vector<std::string> selectedNames() const;
    void reselect(const std::vector<std::string>& names);
    // Objects of a band: those whose top lies inside it.
    std::vector<TfrView*> objectsOfBand(const TfrBandView& band) const;
    void moveBy(const std::vector<TfrView*>& objects, double dx, double dy);
    TfrView* ObjectAtNoBand(double x, double y) const;

    TfrReport& report_;
    std::unique_ptr<TfrDesigner> designer_;
    int currentPage_ = 0;
    std::string tool_;
    std::vector<std::string> undo_, redo_;
    int changeDepth_ = 0;
    bool externalChange_ = false;
    // The property being typed into and the undo depth its step left.
    std::string typingKey_;
    size_t typingDepth_ = 0;
    std::string changeStart_;
    bool modified_ = false;

    // The mouse gesture under way.
    enum class Drag { None, Move, Size, BandEdge, Rubber };
    Drag drag_ = Drag::None;
    double downX_ = 0, downY_ = 0, curX_ = 0, curY_ = 0;
    bool dragged_ = false;
    std::string dragStart_;
    struct Kept {
        TfrView* object;
        double x, y, dx, dy;
    };
    std::vector<Kept> kept_;
    TfrBandView* edgeBand_ = nullptr;
    unsigned sizing_ = 0;  // the sides a Size drag moves
};

} // namespace qx::report
