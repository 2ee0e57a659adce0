#pragma once

// A string tree with columns that is bound to no data set: rows are nodes
// that keep a record of their owner's (freed with the node) and ask the
// owner for the text of each cell; columns sit under a header that sorts,
// reorders and resizes them. Drawn by itself on a paint box: the header on
// top, the rows below it, the tree lines and buttons in the main column.
//
// Coordinates: x counts from the left edge of the control; y from its top,
// so the rows start below the header. A column's left edge is in the same
// x, moved by the horizontal pixel offset.

#include "platform/ui/EditControls.h"
#include "platform/ui/PaintBox.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {

class Timer;

namespace vt {
// Column options.
constexpr unsigned coAllowClick = 1u << 0, coDraggable = 1u << 1, coEnabled = 1u << 2, coParentBidiMode = 1u << 3,
                   coParentColor = 1u << 4, coResizable = 1u << 5, coShowDropMark = 1u << 6, coVisible = 1u << 7,
                   coFixed = 1u << 8;
constexpr unsigned DefaultColumnOptions = coAllowClick | coDraggable | coEnabled | coParentBidiMode | coParentColor |
                                          coResizable | coShowDropMark | coVisible;
// Header options.
constexpr unsigned hoAutoResize = 1u << 0, hoColumnResize = 1u << 1, hoDblClickResize = 1u << 2, hoDrag = 1u << 3,
                   hoHotTrack = 1u << 4, hoOwnerDraw = 1u << 5, hoRestrictDrag = 1u << 6, hoShowHint = 1u << 7,
                   hoShowImages = 1u << 8, hoShowSortGlyphs = 1u << 9, hoVisible = 1u << 10;
// Miscellaneous options.
constexpr unsigned toAcceptOLEDrop = 1u << 0, toCheckSupport = 1u << 1, toEditable = 1u << 2,
                   toFullRepaintOnResize = 1u << 3, toGridExtensions = 1u << 4, toInitOnSave = 1u << 5,
                   toReadOnly = 1u << 6, toReportMode = 1u << 7, toToggleOnDblClick = 1u << 8,
                   toWheelPanning = 1u << 9;
// Paint options.
constexpr unsigned toHideFocusRect = 1u << 0, toHideSelection = 1u << 1, toShowButtons = 1u << 2,
                   toShowDropmark = 1u << 3, toShowHorzGridLines = 1u << 4, toShowRoot = 1u << 5,
                   toShowTreeLines = 1u << 6, toShowVertGridLines = 1u << 7, toThemeAware = 1u << 8,
                   toUseBlendedImages = 1u << 9;
// Selection options.
constexpr unsigned toDisableDrawSelection = 1u << 0, toExtendedFocus = 1u << 1, toFullRowSelect = 1u << 2,
                   toMultiSelect = 1u << 3, toRightClickSelect = 1u << 4;
// Auto options.
constexpr unsigned toAutoDropExpand = 1u << 0, toAutoScroll = 1u << 1, toAutoScrollOnExpand = 1u << 2,
                   toAutoSort = 1u << 3, toAutoTristateTracking = 1u << 4, toAutoDeleteMovedNodes = 1u << 5;
// Animation options.
constexpr unsigned toAnimatedToggle = 1u << 0;
// String options.
constexpr unsigned toSaveCaptions = 1u << 0, toShowStaticText = 1u << 1, toAutoAcceptEditChange = 1u << 2;
// The parts of a column's title an owner may draw itself.
constexpr unsigned hpeBackground = 1u << 0, hpeDropMark = 1u << 1, hpeHeaderGlyph = 1u << 2, hpeSortGlyph = 1u << 3,
                   hpeText = 1u << 4;

constexpr unsigned DefaultPaintOptions = toShowButtons | toShowDropmark | toShowRoot | toShowTreeLines | toThemeAware |
                                         toUseBlendedImages;
constexpr unsigned DefaultMiscOptions = toAcceptOLEDrop | toFullRepaintOnResize | toInitOnSave | toToggleOnDblClick |
                                        toWheelPanning | toEditable;
constexpr unsigned DefaultAutoOptions = toAutoDropExpand | toAutoScrollOnExpand | toAutoTristateTracking |
                                        toAutoDeleteMovedNodes;
constexpr unsigned DefaultStringOptions = toSaveCaptions | toAutoAcceptEditChange;
constexpr unsigned DefaultHeaderOptions = hoAutoResize | hoColumnResize | hoDrag | hoShowSortGlyphs;

// Column indexes that name no column.
constexpr int NoColumn = -1, InvalidColumn = -2;
} // namespace vt

enum class TSortDirection { sdAscending, sdDescending };
enum class TVSTTextType { ttNormal, ttStatic };
enum class TVirtualTreeColumnStyle { vsText, vsOwnerDraw };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomVirtualStringTree;
class TVTHeader;

// One row of the tree. The owner's record of the row lives in Data and goes
// with the node.
class TVirtualNode {
public:
    TVirtualNode(TCustomVirtualStringTree* tree, TVirtualNode* parent) : tree_(tree), parent_(parent) {}
    TVirtualNode(const TVirtualNode&) = delete;
    TVirtualNode& operator=(const TVirtualNode&) = delete;

    // Null for a node at the top level.
    TVirtualNode* Parent() const { return parent_; }
    // The place among its siblings, from 0.
    int Index() const { return index_; }
    int ChildCount() const { return int(children_.size()); }
    TVirtualNode* Child(int i) const { return children_.at(i).get(); }
    TVirtualNode* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TVirtualNode* LastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TVirtualNode* NextSibling() const;
    TVirtualNode* PrevSibling() const;
    // 0 at the top level.
    int Level() const;
    bool Expanded() const { return expanded_; }
    bool Selected() const { return selected_; }

    std::any Data;
    template <class T> T* GetData() { return std::any_cast<T>(&Data); }
    template <class T> const T* GetData() const { return std::any_cast<T>(&Data); }

private:
    friend class TCustomVirtualStringTree;
    TCustomVirtualStringTree* tree_;
    TVirtualNode* parent_;
    std::vector<std::unique_ptr<TVirtualNode>> children_;
    int index_ = 0;
    bool expanded_ = false, selected_ = false;
};

// A column of the header.
class TVirtualTreeColumn {
public:
    explicit TVirtualTreeColumn(TVTHeader& header);
    virtual ~TVirtualTreeColumn() = default;
    TVirtualTreeColumn(const TVirtualTreeColumn&) = delete;
    TVirtualTreeColumn& operator=(const TVirtualTreeColumn&) = delete;

    int Index() const { return index_; }
    // The place among the columns from the left, visible or not.
    int Position() const { return position_; }
    void SetPosition(int position);
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int Width() const { return width_; }
    // Kept between MinWidth and MaxWidth.
    void SetWidth(int width);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v);
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment a);
    unsigned Options() const { return options_; }
    // Stores the options; the tree lays its columns out again.
    virtual void SetOptions(unsigned options);
    bool Visible() const { return options_ & vt::coVisible; }
    int64_t Tag() const { return tag_; }
    void SetTag(int64_t t) { tag_ = t; }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string h) { hint_ = std::move(h); }
    TVirtualTreeColumnStyle Style() const { return style_; }
    void SetStyle(TVirtualTreeColumnStyle s);

    TVTHeader& Owner() const { return header_; }
    // Copies the settings of another column (not its index).
    virtual void Assign(const TVirtualTreeColumn& source);

private:
    friend class TVTHeader;
    TVTHeader& header_;
    int index_ = 0, position_ = 0;
    std::string text_, hint_;
    int width_ = 50, minWidth_ = 10, maxWidth_ = 10000;
    Alignment alignment_ = Alignment::Left;
    unsigned options_ = vt::DefaultColumnOptions;
    int64_t tag_ = 0;
    TVirtualTreeColumnStyle style_ = TVirtualTreeColumnStyle::vsText;
};

// The header: its columns, their order and what the mouse may do with them.
class TVTHeader {
public:
    explicit TVTHeader(TCustomVirtualStringTree& tree) : tree_(tree) {}
    TVTHeader(const TVTHeader&) = delete;
    TVTHeader& operator=(const TVTHeader&) = delete;

    TCustomVirtualStringTree& Tree() const { return tree_; }

    // Columns.Add: a new column at the right end, of the tree's column class.
    TVirtualTreeColumn* AddColumn();
    // Columns.Clear.
    void ClearColumns();
    void DeleteColumn(int index);
    int ColumnCount() const { return int(columns_.size()); }
    TVirtualTreeColumn& Column(int index) const { return *columns_.at(index); }
    // Column indexes from the left, visible or not.
    std::vector<int> PositionOrder() const;
    // The index of the column at a position; vt::InvalidColumn when none.
    int ColumnAtPosition(int position) const;
    // The sum of the visible columns' widths.
    int TotalWidth() const;

    int Height() const { return height_; }
    void SetHeight(int h);
    unsigned Options() const { return options_; }
    void SetOptions(unsigned o);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& f);
    int MainColumn() const { return mainColumn_; }
    void SetMainColumn(int c);
    int SortColumn() const { return sortColumn_; }
    void SetSortColumn(int c);
    TSortDirection SortDirection() const { return sortDirection_; }
    void SetSortDirection(TSortDirection d);

    // Gives the column the width of its widest text among the shown rows
    // (and its title).
    void AutoFitColumn(int index);
    // Copies the settings and the columns of another header.
    void Assign(const TVTHeader& source);

private:
    friend class TVirtualTreeColumn;
    void renumber();
    void moveColumn(TVirtualTreeColumn& c, int position);
    TCustomVirtualStringTree& tree_;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> columns_;
    int height_ = 17;
    unsigned options_ = vt::DefaultHeaderOptions;
    Font font_;
    int mainColumn_ = 0;
    int sortColumn_ = vt::NoColumn;
    TSortDirection sortDirection_ = TSortDirection::sdAscending;
};

// The option sets of the tree, in one object that can be copied to another.
class TCustomStringTreeOptions {
public:
    explicit TCustomStringTreeOptions(TCustomVirtualStringTree* owner = nullptr) : owner_(owner) {}
    virtual ~TCustomStringTreeOptions() = default;
    TCustomStringTreeOptions(const TCustomStringTreeOptions&) = delete;
    TCustomStringTreeOptions& operator=(const TCustomStringTreeOptions&) = delete;

    unsigned AnimationOptions() const { return animation_; }
    void SetAnimationOptions(unsigned v);
    unsigned AutoOptions() const { return auto_; }
    void SetAutoOptions(unsigned v);
    unsigned MiscOptions() const { return misc_; }
    void SetMiscOptions(unsigned v);
    unsigned PaintOptions() const { return paint_; }
    void SetPaintOptions(unsigned v);
    unsigned SelectionOptions() const { return selection_; }
    void SetSelectionOptions(unsigned v);
    unsigned StringOptions() const { return string_; }
    void SetStringOptions(unsigned v);

    // Copies these options into another object.
    virtual void AssignTo(TCustomStringTreeOptions& dest) const;

protected:
    void changed();
    TCustomVirtualStringTree* owner_;

private:
    unsigned animation_ = 0, auto_ = vt::DefaultAutoOptions, misc_ = vt::DefaultMiscOptions,
             paint_ = vt::DefaultPaintOptions, selection_ = 0, string_ = vt::DefaultStringOptions;
};

// The in-place editor of a cell: a one-line edit over it, the tree's first
// child control. Enter accepts, Esc cancels, leaving it accepts.
class TVTEdit : public Edit {
public:
    // The message that brings a key as the keyboard would: wParam the key
    // code, lParam the character it types (0: none).
    static constexpr int KeyDownMessage = 0x0100;

    TVTEdit(Component* owner, TCustomVirtualStringTree* tree);
    std::string className() const override { return "TVTEdit"; }
    QX_ANCESTRY(TVTEdit, Edit)
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    void handleMessage(Message& msg) override;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void doExit() override;

private:
    TCustomVirtualStringTree* tree_;
};

// A point of the header under the mouse.
struct TVTHeaderHitInfo {
    int Column = vt::NoColumn;
    MouseButton Button = MouseButton::Left;
    ShiftState Shift = shift::None;
    int X = 0, Y = 0;
};

// What an owner-drawn title is drawn with.
struct THeaderPaintInfo {
    Canvas* TargetCanvas = nullptr;
    int Column = vt::NoColumn;
    Rect PaintRectangle;
    Rect TextRectangle;
    bool IsHoverIndex = false, IsDownIndex = false, ShowSortGlyph = false;
};

// Where a visible column is drawn: its index, left edge and width.
struct TColumnSpan {
    int Index = 0;
    int Left = 0;
    int Width = 0;
};

class TCustomVirtualStringTree : public PaintBox {
public:
    explicit TCustomVirtualStringTree(Component* owner = nullptr);
    ~TCustomVirtualStringTree() override;
    std::string className() const override { return "TCustomVirtualStringTree"; }
    QX_ANCESTRY(TCustomVirtualStringTree, PaintBox)
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    // Subclasses make their own kinds of columns and options here; called
    // once by Initialize, which the constructor of the most derived class runs.
    virtual std::unique_ptr<TVirtualTreeColumn> CreateColumn();
    virtual std::unique_ptr<TCustomStringTreeOptions> CreateOptions();

    TVTHeader& Header() { return *header_; }
    const TVTHeader& Header() const { return *header_; }
    TCustomStringTreeOptions& TreeOptions() { return *options_; }
    const TCustomStringTreeOptions& TreeOptions() const { return *options_; }
    // Copies the given options into the tree's own.
    void SetTreeOptions(const TCustomStringTreeOptions& options);

    // Nodes.
    TVirtualNode* AddChild(TVirtualNode* parent);
    void DeleteNode(TVirtualNode* node);
    void Clear();
    int RootNodeCount() const { return int(roots_.size()); }
    void SetRootNodeCount(int count);
    int TotalCount() const;
    TVirtualNode* GetFirst() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    TVirtualNode* GetFirstChild(const TVirtualNode* node) const;
    // Depth first, every node.
    TVirtualNode* GetNext(const TVirtualNode* node) const;
    TVirtualNode* GetNextSibling(const TVirtualNode* node) const { return node ? node->NextSibling() : nullptr; }
    TVirtualNode* GetFirstSelected() const;
    bool HasChildren(const TVirtualNode* node) const { return node && node->ChildCount() > 0; }
    // The rows shown: the top level and the children of expanded nodes.
    const std::vector<TVirtualNode*>& VisibleRows() const;
    // The row number of a shown node, -1 when it is inside a collapsed one.
    int VisibleIndex(const TVirtualNode* node) const;
    bool Expanded(const TVirtualNode* node) const { return node && node->expanded_; }
    void SetExpanded(TVirtualNode* node, bool expanded);
    void ToggleNode(TVirtualNode* node);
    void FullExpand(TVirtualNode* node = nullptr);
    // Holds the relayout back while many nodes are added.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    // Focus and selection: the focused cell is one node in one column.
    TVirtualNode* FocusedNode() const { return focusedNode_; }
    int FocusedColumn() const { return focusedColumn_; }
    void SetFocusedNode(TVirtualNode* node) { ChangeFocus(node, focusedColumn_); }
    void SetFocusedColumn(int column) { ChangeFocus(focusedNode_, column); }
    // Moves the focus (OnFocusChanging may refuse it, OnFocusChanged
    // follows), selects the node and scrolls the cell into view. False when
    // refused.
    bool ChangeFocus(TVirtualNode* node, int column);
    bool Selected(const TVirtualNode* node) const { return node && node->selected_; }
    void SetSelected(TVirtualNode* node, bool selected);
    void ClearSelection();

    // Geometry.
    int DefaultNodeHeight() const { return nodeHeight_; }
    void SetDefaultNodeHeight(int h);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    int HeaderHeight() const;
    // The rows' area: the width and height left by the header and the bars.
    int TreeClientWidth() const { return clientWidth(); }
    int TreeClientHeight() const;
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int row);
    int OffsetX() const { return offsetX_; }
    void SetOffsetX(int x);
    // The visible columns in position order.
    std::vector<int> VisibleColumns() const;
    // The left edge of a visible column (the offset applied); its right edge.
    int ColumnLeft(int column) const;
    int ColumnRight(int column) const { return ColumnLeft(column) + Header().Column(column).Width(); }
    // The visible column at an x; vt::NoColumn outside every column.
    int ColumnAt(int x) const;
    TVirtualNode* GetNodeAt(int x, int y) const;
    Rect GetDisplayRect(const TVirtualNode* node, int column) const;
    // Scrolls until the node's row (and, when asked, the focused column) shows.
    virtual bool ScrollIntoView(TVirtualNode* node, bool center, bool horizontally = false);

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool ScrollBarsAlwaysVisible() const { return barsAlwaysVisible_; }
    void SetScrollBarsAlwaysVisible(bool v);
    void UpdateScrollBars(bool repaint);
    virtual void UpdateHorizontalScrollBar(bool repaint);
    void UpdateVerticalScrollBar(bool repaint);
    void scroll(ScrollBarKind kind, ScrollCode code, int position) override;
    // While the thumb of a bar is dragged.
    bool ThumbTracking() const { return thumbTracking_; }

    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }

    // Texts and order.
    std::string GetText(TVirtualNode* node, int column, TVSTTextType type = TVSTTextType::ttNormal);
    void SortTree(int column, TSortDirection direction);

    // Editing.
    bool CanEdit(TVirtualNode* node, int column);
    bool EditNode(TVirtualNode* node, int column);
    bool IsEditing() const { return editing_; }
    bool EndEditNode();
    bool CancelEditNode();
    // The editor, made the first time a cell is edited.
    TVTEdit* Editor() const { return editor_.get(); }

    void paint(Canvas& canvas) override;
    std::string hintAt(int x, int y) const override;

    // The platform's events.
    std::function<void(Component* sender, TVirtualNode* node, int column, TVSTTextType type, std::string& text)>
        OnGetText;
    std::function<void(Component* sender, Canvas& canvas, TVirtualNode* node, int column, const Rect& cellRect)>
        OnBeforeCellPaint, OnAfterCellPaint;
    std::function<void(Component* sender, Canvas& canvas)> OnAfterPaint;
    std::function<void(Component* sender, TVirtualNode* oldNode, TVirtualNode* newNode, int oldColumn, int newColumn,
                       bool& allowed)>
        OnFocusChanging;
    std::function<void(Component* sender, TVirtualNode* node, int column)> OnFocusChanged;
    std::function<void(Component* sender, TVirtualNode* node, int column, bool& allowed)> OnEditing;
    std::function<void(Component* sender, TVirtualNode* node, int column, std::string newText)> OnNewText;
    std::function<void(Component* sender, TVirtualNode* node, int column)> OnEdited;
    std::function<void(Component* sender, int column)> OnEditCancelled;
    std::function<void(Component* sender, TVirtualNode* node1, TVirtualNode* node2, int column, int& result)>
        OnCompareNodes;
    std::function<void(Component* sender, const TVTHeaderHitInfo& hitInfo)> OnHeaderClick;
    std::function<void(Component* sender, MouseButton button, ShiftState shift, int x, int y)> OnHeaderMouseUp;
    std::function<void(Component* sender, int column, int oldPosition)> OnHeaderDragged;
    std::function<void(Component* sender, int column)> OnColumnResize;
    std::function<void(Component* sender, THeaderPaintInfo& paintInfo, unsigned& elements)> OnHeaderDrawQueryElements;
    std::function<void(Component* sender, THeaderPaintInfo& paintInfo, unsigned elements)> OnAdvancedHeaderDraw;
    std::function<void(Component* sender, TVirtualNode* node)> OnFreeNode, OnExpanded, OnCollapsed;
    std::function<void(Component* sender, TVirtualNode* node, int column, std::string& hint)> OnGetHint;

    // Used by the header and the columns.
    virtual void ColumnAdded(TVirtualTreeColumn& column);
    virtual void ColumnRemoving(TVirtualTreeColumn& column);
    void ColumnsChanged();

protected:
    // Makes the header and the options with the subclass's classes.
    void Initialize();

    // The steps a subclass may take over.
    virtual void DoAfterCellPaint(Canvas& canvas, TVirtualNode* node, int column, const Rect& cellRect);
    virtual void DoAfterPaint(Canvas& canvas);
    virtual void DoHeaderDragged(int column, int oldPosition);
    // A person's request to the horizontal bar.
    virtual void HandleHScroll(ScrollCode code, int position);
    // Where the visible columns are drawn (the header and every row follow it).
    std::vector<TColumnSpan> ColumnLayout() const;
    // Draws the titles and the rows of the given columns.
    void PaintColumns(Canvas& canvas, const std::vector<TColumnSpan>& layout);
    void SetThumbTracking(bool v) { thumbTracking_ = v; }

    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void defaultMouseMove(ShiftState shift, int x, int y) override;
    void defaultMouseUp(MouseButton button, ShiftState shift, int x, int y) override;
    void defaultDblClick() override {}
    void resized() override;
    void publishCommonProperties() override;

    // Copies the settings every string tree has from another one: options,
    // header, the published properties but the node data size and the
    // visibility, and the event handlers.
    void AssignTreeSettings(const TCustomVirtualStringTree& source);

private:
    friend class TVirtualNode;
    friend class TVTEdit;
    std::vector<std::unique_ptr<TVirtualNode>>& siblingsOf(TVirtualNode* parent);
    void structureChanged();
    void freeNodes(std::vector<std::unique_ptr<TVirtualNode>>& nodes);
    void forgetNode(TVirtualNode* node);
    void reindex(std::vector<std::unique_ptr<TVirtualNode>>& nodes);
    void sortChildren(std::vector<std::unique_ptr<TVirtualNode>>& nodes, int column, TSortDirection direction);
    void paintHeaderCell(Canvas& canvas, const TColumnSpan& span);
    void paintCell(Canvas& canvas, TVirtualNode* node, const TColumnSpan& span, const Rect& cell);
    void paintTreeLines(Canvas& canvas, TVirtualNode* node, const Rect& cell);
    // Where the tree column's button of a node is.
    Rect buttonRect(const TVirtualNode* node, const Rect& cell) const;
    // The column whose right edge lies at x (a title being resized), else NoColumn.
    int dividerAt(int x) const;
    void moveFocusBy(int rows);
    void moveFocusColumn(bool forward);
    void endHeaderDrag(int x);

    std::unique_ptr<TVTHeader> header_;
    std::unique_ptr<TCustomStringTreeOptions> options_;
    std::vector<std::unique_ptr<TVirtualNode>> roots_;
    mutable std::vector<TVirtualNode*> visibleRows_;
    mutable bool rowsDirty_ = true;
    int updating_ = 0;
    bool pendingLayout_ = false;
    TVirtualNode* focusedNode_ = nullptr;
    int focusedColumn_ = vt::NoColumn;
    int nodeHeight_ = 18, indent_ = 18;
    int topIndex_ = 0, offsetX_ = 0;
    TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
    bool barsAlwaysVisible_ = false;
    bool thumbTracking_ = false;
    bool wantTabs_ = false;
    // Editing.
    Watch<TVTEdit> editor_;
    bool editing_ = false;
    TVirtualNode* editNode_ = nullptr;
    int editColumn_ = vt::NoColumn;
    // The header under the mouse.
    enum class HeaderAction { None, Press, Drag, Resize };
    HeaderAction headerAction_ = HeaderAction::None;
    int headerColumn_ = vt::NoColumn;
    int headerStartX_ = 0, headerStartWidth_ = 0;
    int dropTarget_ = vt::NoColumn;
    bool dropBefore_ = false;
};

// The platform's published string tree.
class TVirtualStringTree : public TCustomVirtualStringTree {
public:
    explicit TVirtualStringTree(Component* owner = nullptr);
    std::string className() const override { return "TVirtualStringTree"; }
    QX_ANCESTRY(TVirtualStringTree, TCustomVirtualStringTree)
};

} // namespace qx::ui
