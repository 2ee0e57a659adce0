/*
 * Shows and edits a tree in columns whose cell texts, comparisons and new values pass through
 * event handlers and are not stored in the nodes. A change of structure marks the flat list of
 * visible rows as stale and then refreshes the scroll bars and the picture, or leaves that to
 * EndUpdate. Painting, hit tests and scrolling share that list together with topIndex_, offsetX_
 * and the column layout. Keys and mouse end in ChangeFocus, which closes an open edit, asks for
 * leave, selects and scrolls. Handlers may free the tree, so several methods hold a Watch on it
 * while they call out.
 */
#include "platform/ui/VirtualTrees.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qx::ui {

namespace {

// The pixels either side of a title's right edge that grab it for resizing.
constexpr int kDividerGrip = 3;
// The pixels the mouse moves with a title held before the title is dragged.
constexpr int kDragThreshold = 5;
// An odd size leaves a middle pixel, with 4 on either side, for the strokes of the plus and minus.
constexpr int kButtonSize = 9;
constexpr int kTextMargin = 2;

std::string withLineBreaks(std::string s) {
    // Titles break their lines at a carriage return, as they are stored.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            // A carriage return and line feed pair makes one break: "A\r\nB" and "A\rB" both
            // become "A" and "B" on two lines.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

// --- nodes ------------------------------------------------------------------

TVirtualNode* TVirtualNode::NextSibling() const {
    // siblingsOf takes the parent here, null for a root. The stored index_ saves a search, so it
    // must be renumbered after a delete or a sort, as reindex does.
    auto& sib = tree_->siblingsOf(parent_);
    return index_ + 1 < int(sib.size()) ? sib[index_ + 1].get() : nullptr;
}

TVirtualNode* TVirtualNode::PrevSibling() const {
    auto& sib = tree_->siblingsOf(parent_);
    return index_ > 0 ? sib[index_ - 1].get() : nullptr;
}

int TVirtualNode::Level() const {
    int level = 0;
    for (const TVirtualNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

// --- columns ----------------------------------------------------------------

TVirtualTreeColumn::TVirtualTreeColumn(TVTHeader& header) : header_(header) {}

// The header does the move, because the positions of the other columns shift with it.
void TVirtualTreeColumn::SetPosition(int position) { header_.moveColumn(*this, position); }

void TVirtualTreeColumn::SetText(std::string text) {
    text_ = std::move(text);
    header_.Tree().invalidate();
}

void TVirtualTreeColumn::SetWidth(int width) {
    // The upper limit is raised to minWidth_ where needed, since std::clamp requires low <= high.
    // With a minimum of 50 and a maximum of 30 the width becomes 50.
    width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
    if (width == width_) return;
    width_ = width;
    header_.Tree().ColumnsChanged();
}

// A width now outside the limit is pulled in through SetWidth, which also refreshes the layout.
void TVirtualTreeColumn::SetMinWidth(int v) {
    minWidth_ = std::max(0, v);
    if (width_ < minWidth_) SetWidth(minWidth_);
}

void TVirtualTreeColumn::SetMaxWidth(int v) {
    maxWidth_ = std::max(0, v);
    if (width_ > maxWidth_) SetWidth(maxWidth_);
}

void TVirtualTreeColumn::SetAlignment(Alignment a) {
    alignment_ = a;
    header_.Tree().invalidate();
}

void TVirtualTreeColumn::SetOptions(unsigned options) {
    if (options == options_) return;
    options_ = options;
    header_.Tree().ColumnsChanged();
}

void TVirtualTreeColumn::SetStyle(TVirtualTreeColumnStyle s) {
    style_ = s;
    header_.Tree().invalidate();
}

// Copies the fields without their setters and leaves the notice to SetOptions at the end. The
// index and the position stay, as they belong to the header the column is in; TVTHeader::Assign
// copies the positions itself.
void TVirtualTreeColumn::Assign(const TVirtualTreeColumn& source) {
    text_ = source.text_;
    hint_ = source.hint_;
    minWidth_ = source.minWidth_;
    maxWidth_ = source.maxWidth_;
    width_ = source.width_;
    alignment_ = source.alignment_;
    tag_ = source.tag_;
    style_ = source.style_;
    SetOptions(source.options_);
}

// --- header -----------------------------------------------------------------

TVirtualTreeColumn* TVTHeader::AddColumn() {
    auto column = tree_.CreateColumn();
    TVirtualTreeColumn* c = column.get();
    // Index is the slot in columns_, position the place on the screen. A new column is last in
    // both, which keeps the positions a gapless run from 0, as PositionOrder needs.
    c->index_ = int(columns_.size());
    c->position_ = int(columns_.size());
    columns_.push_back(std::move(column));
    tree_.ColumnAdded(*c);
    tree_.ColumnsChanged();
    return c;
}

void TVTHeader::ClearColumns() {
    // The tree is told of each column, last to first, while the whole list still exists.
    for (auto it = columns_.rbegin(); it != columns_.rend(); ++it) tree_.ColumnRemoving(**it);
    columns_.clear();
    sortColumn_ = vt::NoColumn;
    tree_.ColumnsChanged();
}

// An index out of range is ignored.
void TVTHeader::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) return;
    tree_.ColumnRemoving(*columns_[index]);
    columns_.erase(columns_.begin() + index);
    // The sort column follows its column: with sort column 3, deleting column 1 makes it 2, and
    // deleting column 3 itself leaves none.
    if (sortColumn_ == index) sortColumn_ = vt::NoColumn;
    else if (sortColumn_ > index) --sortColumn_;
    renumber();
    tree_.ColumnsChanged();
}

void TVTHeader::renumber() {
    std::vector<int> order;
    for (auto& c : columns_) order.push_back(c->position_);
    // Positions stay in their order, closed up.
    std::vector<TVirtualTreeColumn*> byPos;
    for (auto& c : columns_) byPos.push_back(c.get());
    // Sorting by the old positions and counting anew closes the gap. If columns at positions 0, 2,
    // 1 lose the first, the remaining 2, 1 become 1, 0.
    std::stable_sort(byPos.begin(), byPos.end(),
                     [](const TVirtualTreeColumn* a, const TVirtualTreeColumn* b) { return a->position_ < b->position_; });
    for (size_t i = 0; i < byPos.size(); ++i) byPos[i]->position_ = int(i);
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i]->index_ = int(i);
}

// Turns the positions round into a list of indexes from left to right. Columns 0, 1, 2 at
// positions 2, 0, 1 give 1, 2, 0. The positions serve as subscripts, so they must be exactly 0 to
// count - 1, without gaps or duplicates.
std::vector<int> TVTHeader::PositionOrder() const {
    std::vector<int> out(columns_.size());
    for (auto& c : columns_) out[c->position_] = c->index_;
    return out;
}

int TVTHeader::ColumnAtPosition(int position) const {
    for (auto& c : columns_)
        if (c->position_ == position) return c->index_;
    return vt::InvalidColumn;
}

// position is the final place of the column, counted without it. With the order 0, 1, 2, 3, moving
// column 0 to 2 first leaves 1, 2, 3 and then gives 1, 2, 0, 3. Callers that count with the column
// still in place, such as endHeaderDrag, correct for it beforehand.
void TVTHeader::moveColumn(TVirtualTreeColumn& c, int position) {
    position = std::clamp(position, 0, std::max(0, ColumnCount() - 1));
    if (position == c.position_) return;
    std::vector<int> order = PositionOrder();
    order.erase(order.begin() + c.position_);
    order.insert(order.begin() + position, c.index_);
    for (size_t i = 0; i < order.size(); ++i) columns_[order[i]]->position_ = int(i);
    tree_.ColumnsChanged();
}

// Hidden columns add nothing. The horizontal scroll range is built on this sum.
int TVTHeader::TotalWidth() const {
    int w = 0;
    for (auto& c : columns_)
        if (c->Visible()) w += c->width_;
    return w;
}

void TVTHeader::SetHeight(int h) {
    h = std::max(0, h);
    if (h == height_) return;
    height_ = h;
    tree_.ColumnsChanged();
}

void TVTHeader::SetOptions(unsigned o) {
    if (o == options_) return;
    options_ = o;
    tree_.ColumnsChanged();
}

void TVTHeader::SetFont(const Font& f) {
    font_ = f;
    tree_.invalidate();
}

void TVTHeader::SetMainColumn(int c) {
    mainColumn_ = c;
    tree_.invalidate();
}

void TVTHeader::SetSortColumn(int c) {
    sortColumn_ = c;
    tree_.invalidate();
}

void TVTHeader::SetSortDirection(TSortDirection d) {
    sortDirection_ = d;
    tree_.invalidate();
}

// Measures the title and the text of each row under open nodes, also those scrolled out of sight,
// so OnGetText runs once per such row. Rows inside closed nodes don't count.
void TVTHeader::AutoFitColumn(int index) {
    if (index < 0 || index >= ColumnCount()) return;
    TVirtualTreeColumn& c = *columns_[index];
    // The extra 2 * (2 + 2) = 8 pixels match the 4 pixels that paintHeaderCell leaves on either
    // side of a title.
    int widest = measureText(font_, withLineBreaks(c.Text())).width + 2 * (kTextMargin + 2);
    for (TVirtualNode* n : tree_.VisibleRows()) {
        int w = measureText(tree_.font(), tree_.GetText(n, index)).width + 2 * kTextMargin + 2;
        // The main column also carries the indentation, counted as in paintCell: a node at level 2
        // with the root slot shown needs 3 indents.
        if (index == mainColumn_) {
            bool root = tree_.TreeOptions().PaintOptions() & vt::toShowRoot;
            w += (n->Level() + (root ? 1 : 0)) * tree_.Indent();
        }
        widest = std::max(widest, w);
    }
    // SetWidth still applies the limits of the column, so the result may be narrower than the
    // widest text. OnColumnResize fires even if the width stays the same.
    c.SetWidth(widest);
    if (tree_.OnColumnResize) tree_.OnColumnResize(&tree_, index);
}

void TVTHeader::Assign(const TVTHeader& source) {
    ClearColumns();
    for (auto& sc : source.columns_) AddColumn()->Assign(*sc);
    // The positions need a second pass: AddColumn places each new column last, and an order taken
    // over halfway would be mixed with those provisional places.
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i]->position_ = source.columns_[i]->position_;
    height_ = source.height_;
    options_ = source.options_;
    font_ = source.font_;
    mainColumn_ = source.mainColumn_;
    sortColumn_ = source.sortColumn_;
    sortDirection_ = source.sortDirection_;
    tree_.ColumnsChanged();
}

// --- options ----------------------------------------------------------------

void TCustomStringTreeOptions::changed() {
    // Options without an owner have nothing to repaint.
    if (owner_) owner_->invalidate();
}

void TCustomStringTreeOptions::SetAnimationOptions(unsigned v) { animation_ = v, changed(); }
void TCustomStringTreeOptions::SetAutoOptions(unsigned v) { auto_ = v, changed(); }
void TCustomStringTreeOptions::SetMiscOptions(unsigned v) { misc_ = v, changed(); }
void TCustomStringTreeOptions::SetPaintOptions(unsigned v) { paint_ = v, changed(); }
void TCustomStringTreeOptions::SetSelectionOptions(unsigned v) { selection_ = v, changed(); }
void TCustomStringTreeOptions::SetStringOptions(unsigned v) { string_ = v, changed(); }

// Goes through the setters, so the tree that owns the destination is repainted.
void TCustomStringTreeOptions::AssignTo(TCustomStringTreeOptions& dest) const {
    dest.SetAnimationOptions(animation_);
    dest.SetAutoOptions(auto_);
    dest.SetMiscOptions(misc_);
    dest.SetPaintOptions(paint_);
    dest.SetSelectionOptions(selection_);
    dest.SetStringOptions(string_);
}

// --- the editor -------------------------------------------------------------

TVTEdit::TVTEdit(Component* owner, TCustomVirtualStringTree* tree) : Edit(owner), tree_(tree) {}

// Claims the keys that defaultKeyDown treats itself and leaves the rest to Edit.
bool TVTEdit::wantsKey(KeyCode key, ShiftState shift) const {
    if (key == vk::Return || key == vk::Escape || key == vk::Up || key == vk::Down) return true;
    return Edit::wantsKey(key, shift);
}

void TVTEdit::handleMessage(Message& msg) {
    if (msg.id != KeyDownMessage) {
        Edit::handleMessage(msg);
        return;
    }
    KeyCode key = KeyCode(msg.wParam);
    // The character comes with the message when lParam is set, otherwise it is derived from the
    // key.
    char32_t ch = msg.lParam ? char32_t(msg.lParam) : keyToChar(key, shift::None);
    keyDown(key, shift::None);
    // A key that was set to 0 on the way sends no character after it.
    if (key != 0 && ch != 0) keyPress(ch);
    msg.result = 0;
}

void TVTEdit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    switch (key) {
    case vk::Return:
        // The key is marked as used before the edit ends, and the editor is not touched
        // afterwards, because handlers called by EndEditNode may free the tree.
        key = 0;
        tree_->EndEditNode();
        return;
    case vk::Escape:
        key = 0;
        tree_->CancelEditNode();
        return;
    case vk::Up:
    case vk::Down: {
        // The row above or below: the edit is taken and the tree moves on.
        KeyCode k = key;
        key = 0;
        // OnNewText or OnEdited may destroy the tree; the Watch then turns null and the key is not
        // passed on. k keeps the key, since key is already 0.
        Watch<Control> tree(tree_);
        tree_->EndEditNode();
        if (tree) tree_->keyDown(k, shift);
        return;
    }
    default: Edit::defaultKeyDown(key, shift);
    }
}

void TVTEdit::doExit() {
    Edit::doExit();
    // Losing the focus accepts the edit. EndEditNode and CancelEditNode clear editing_ before they
    // move the focus, so coming back here from them does nothing.
    if (tree_->editing_) tree_->EndEditNode();
}

// --- the tree ---------------------------------------------------------------

TCustomVirtualStringTree::TCustomVirtualStringTree(Component* owner) : PaintBox(owner) {
    Initialize();
    setTabStop(true);
}

// Nodes go without their OnFreeNode: the owner that handles it may be
// gone already (it frees the tree with itself); their data goes with them.
TCustomVirtualStringTree::~TCustomVirtualStringTree() = default;

void TCustomVirtualStringTree::Initialize() {
    header_ = std::make_unique<TVTHeader>(*this);
    options_ = CreateOptions();
}

std::unique_ptr<TVirtualTreeColumn> TCustomVirtualStringTree::CreateColumn() {
    return std::make_unique<TVirtualTreeColumn>(*header_);
}

std::unique_ptr<TCustomStringTreeOptions> TCustomVirtualStringTree::CreateOptions() {
    return std::make_unique<TCustomStringTreeOptions>(this);
}

void TCustomVirtualStringTree::SetTreeOptions(const TCustomStringTreeOptions& options) {
    // The values are copied into the existing object, so references handed out earlier and its
    // link to this tree stay good.
    if (&options != options_.get()) options.AssignTo(*options_);
}

bool TCustomVirtualStringTree::wantsKey(KeyCode key, ShiftState shift) const {
    switch (key) {
    case vk::Up:
    case vk::Down:
    case vk::Left:
    case vk::Right:
    case vk::Home:
    case vk::End:
    case vk::Prior:
    case vk::Next:
    case vk::Return:
    case vk::F2: return true;
    // Ctrl+Tab is not claimed even with WantTabs on.
    case vk::Tab: return wantTabs_ && !(shift & shift::Ctrl);
    default: return false;
    }
}

// The argument is the parent whose children are wanted, not the node itself; null means the roots.
std::vector<std::unique_ptr<TVirtualNode>>& TCustomVirtualStringTree::siblingsOf(TVirtualNode* parent) {
    return parent ? parent->children_ : roots_;
}

void TCustomVirtualStringTree::structureChanged() {
    // The rows are marked stale even inside an update, so VisibleRows answers correctly between
    // BeginUpdate and EndUpdate. Just the scroll bars and the repaint wait.
    rowsDirty_ = true;
    if (updating_ > 0) {
        pendingLayout_ = true;
        return;
    }
    UpdateScrollBars(true);
    invalidate();
}

void TCustomVirtualStringTree::ColumnsChanged() {
    // The focused column is dropped at once when its index no longer exists. The rows are not
    // marked stale, since columns have no effect on them.
    if (focusedColumn_ >= header_->ColumnCount()) focusedColumn_ = vt::NoColumn;
    if (updating_ > 0) {
        pendingLayout_ = true;
        return;
    }
    UpdateScrollBars(true);
    invalidate();
}

void TCustomVirtualStringTree::ColumnAdded(TVirtualTreeColumn&) {}
void TCustomVirtualStringTree::ColumnRemoving(TVirtualTreeColumn&) {}

void TCustomVirtualStringTree::EndUpdate() {
    // Stops at 0, so a surplus call does no harm to the count.
    if (updating_ > 0) --updating_;
    // The flag is cleared before the refresh. However many changes were held back, nodes or
    // columns, they end in one structureChanged.
    if (updating_ == 0 && std::exchange(pendingLayout_, false)) structureChanged();
}

// Appends the node as the last child, so no other index changes. The tree owns it, and the
// returned pointer stays good when the list grows, as the owning pointers move and the nodes do
// not. The parent is not opened.
TVirtualNode* TCustomVirtualStringTree::AddChild(TVirtualNode* parent) {
    auto& sib = siblingsOf(parent);
    sib.push_back(std::make_unique<TVirtualNode>(this, parent));
    TVirtualNode* n = sib.back().get();
    n->index_ = int(sib.size()) - 1;
    structureChanged();
    return n;
}

void TCustomVirtualStringTree::reindex(std::vector<std::unique_ptr<TVirtualNode>>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->index_ = int(i);
}

// Works from the bottom up: OnFreeNode sees the children before their parent, and the node itself
// while it is still intact. The borrowed pointers are cleared so that focus and editor don't point
// at a freed node.
void TCustomVirtualStringTree::forgetNode(TVirtualNode* node) {
    for (auto& c : node->children_) forgetNode(c.get());
    if (OnFreeNode) OnFreeNode(this, node);
    if (focusedNode_ == node) focusedNode_ = nullptr;
    if (editNode_ == node) editNode_ = nullptr;
}

void TCustomVirtualStringTree::freeNodes(std::vector<std::unique_ptr<TVirtualNode>>& nodes) {
    // Handlers run for the whole list before its first node is destroyed.
    for (auto& n : nodes) forgetNode(n.get());
    nodes.clear();
}

void TCustomVirtualStringTree::DeleteNode(TVirtualNode* node) {
    if (!node) return;
    // An edit on the node or anywhere below it is cancelled, not ended, so OnNewText is not called
    // for a node that is about to go. The walk up the parents runs when the edited node is not the
    // node itself.
    if (editing_ && editNode_ && (editNode_ == node || [&] {
            for (TVirtualNode* p = editNode_->parent_; p; p = p->parent_)
                if (p == node) return true;
            return false;
        }()))
        CancelEditNode();
    forgetNode(node);
    auto& sib = siblingsOf(node->parent_);
    // Erasing by index_ relies on the numbers being current; the siblings behind it move up by
    // one, so reindex must follow.
    sib.erase(sib.begin() + node->index_);
    reindex(sib);
    structureChanged();
}

void TCustomVirtualStringTree::Clear() {
    // Has to come before the nodes go, for the same reason as in DeleteNode.
    if (editing_) CancelEditNode();
    freeNodes(roots_);
    focusedNode_ = nullptr;
    topIndex_ = 0;
    structureChanged();
}

// Adds or deletes at the end, so the roots that remain keep their place and state. A negative
// count is taken as 0, and the update scope turns the many steps into one refresh.
void TCustomVirtualStringTree::SetRootNodeCount(int count) {
    count = std::max(0, count);
    BeginUpdate();
    while (RootNodeCount() < count) AddChild(nullptr);
    while (RootNodeCount() > count) DeleteNode(roots_.back().get());
    EndUpdate();
}

// Counts by walking the whole tree, closed nodes included, on each call.
int TCustomVirtualStringTree::TotalCount() const {
    int n = 0;
    for (TVirtualNode* p = GetFirst(); p; p = GetNext(p)) ++n;
    return n;
}

TVirtualNode* TCustomVirtualStringTree::GetFirstChild(const TVirtualNode* node) const {
    return node ? node->FirstChild() : GetFirst();
}

// Depth-first order without regard to open or closed nodes: the first child, else the next
// sibling, else the next sibling of the nearest ancestor that has one. With A holding B and C,
// followed by D, the order is A, B, C, D, then null.
TVirtualNode* TCustomVirtualStringTree::GetNext(const TVirtualNode* node) const {
    if (!node) return nullptr;
    if (node->FirstChild()) return node->FirstChild();
    for (const TVirtualNode* p = node; p; p = p->parent_)
        if (TVirtualNode* s = p->NextSibling()) return s;
    return nullptr;
}

TVirtualNode* TCustomVirtualStringTree::GetFirstSelected() const {
    for (TVirtualNode* p = GetFirst(); p; p = GetNext(p))
        if (p->selected_) return p;
    return nullptr;
}

// Rebuilds the flat list when it is stale and otherwise returns it as it is. The caller gets a
// reference to the cache, so its content changes with the first call after a change of structure.
// An explicit stack replaces recursion: stack holds the open lists and at the next place in each.
const std::vector<TVirtualNode*>& TCustomVirtualStringTree::VisibleRows() const {
    if (rowsDirty_) {
        visibleRows_.clear();
        std::vector<const std::vector<std::unique_ptr<TVirtualNode>>*> stack;
        std::vector<size_t> at;
        stack.push_back(&roots_);
        at.push_back(0);
        while (!stack.empty()) {
            // This list is used up; the walk goes on in the parent's list, where at already points
            // past the parent.
            if (at.back() >= stack.back()->size()) {
                stack.pop_back();
                at.pop_back();
                continue;
            }
            // The place moves on before the children are pushed. For an open A with child B,
            // followed by C, the rows become A, B, C.
            TVirtualNode* n = (*stack.back())[at.back()++].get();
            visibleRows_.push_back(n);
            if (n->expanded_ && !n->children_.empty()) {
                stack.push_back(&n->children_);
                at.push_back(0);
            }
        }
        rowsDirty_ = false;
    }
    return visibleRows_;
}

// Searches the rows one by one; null and nodes inside a closed node give -1.
int TCustomVirtualStringTree::VisibleIndex(const TVirtualNode* node) const {
    const auto& rows = VisibleRows();
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

void TCustomVirtualStringTree::SetExpanded(TVirtualNode* node, bool expanded) {
    // A node without children can't be opened, and an unchanged state raises no event.
    if (!node || node->expanded_ == expanded || (expanded && node->children_.empty())) return;
    node->expanded_ = expanded;
    if (!expanded && focusedNode_ && focusedNode_ != node) {
        // The focus inside a node that closes goes to that node.
        for (TVirtualNode* p = focusedNode_->parent_; p; p = p->parent_)
            if (p == node) {
                if (editing_) EndEditNode();
                // Done before structureChanged, which is harmless for scrolling: closing a node
                // does not change its own row. OnFocusChanging may refuse the move, and the node
                // closes all the same.
                ChangeFocus(node, focusedColumn_);
                break;
            }
    }
    structureChanged();
    if (expanded && OnExpanded) OnExpanded(this, node);
    if (!expanded && OnCollapsed) OnCollapsed(this, node);
}

void TCustomVirtualStringTree::ToggleNode(TVirtualNode* node) {
    if (node) SetExpanded(node, !node->expanded_);
}

// Null opens the whole tree. GetNext also enters closed nodes, so each node is reached whatever
// its state was.
void TCustomVirtualStringTree::FullExpand(TVirtualNode* node) {
    BeginUpdate();
    for (TVirtualNode* p = node ? node : GetFirst(); p; p = GetNext(p)) {
        if (node && p != node) {
            bool inside = false;
            for (TVirtualNode* a = p->parent_; a; a = a->parent_)
                if (a == node) inside = true;
            // A subtree lies in one unbroken stretch of the depth-first order, so the first node
            // outside it ends the walk.
            if (!inside) break;
        }
        SetExpanded(p, true);
    }
    EndUpdate();
}

// Returns true when the focus stands where it was asked to, false after a refusal or when the tree
// was freed by the handler.
bool TCustomVirtualStringTree::ChangeFocus(TVirtualNode* node, int column) {
    if (column >= header_->ColumnCount()) column = vt::NoColumn;
    if (node == focusedNode_ && column == focusedColumn_) {
        // On the same cell no focus event fires, but a selection that was cleared meanwhile comes
        // back.
        if (node && !node->selected_) SetSelected(node, true);
        return true;
    }
    // The edit ends while the old focus still holds, so its handlers run before those of the focus
    // change.
    if (editing_) EndEditNode();
    bool allowed = true;
    if (OnFocusChanging) {
        Watch<Control> self(this);
        OnFocusChanging(this, focusedNode_, node, focusedColumn_, column, allowed);
        // After the handler has freed the tree no member may be read, allowed being a local.
        if (!self) return false;
    }
    if (!allowed) return false;
    focusedNode_ = node;
    // Must be set before ScrollIntoView, which takes the column to show from focusedColumn_.
    focusedColumn_ = column;
    if (node) {
        SetSelected(node, true);
        ScrollIntoView(node, false, true);
    }
    invalidate();
    // The last use of the tree in this method, so the handler is free to destroy it.
    if (OnFocusChanged) OnFocusChanged(this, node, column);
    return true;
}

void TCustomVirtualStringTree::SetSelected(TVirtualNode* node, bool selected) {
    if (!node || node->selected_ == selected) return;
    // Without multi-selection the other nodes are deselected first; taking a selection away leaves
    // the others alone.
    if (selected && !(options_->SelectionOptions() & vt::toMultiSelect)) ClearSelection();
    node->selected_ = selected;
    invalidate();
}

void TCustomVirtualStringTree::ClearSelection() {
    for (TVirtualNode* p = GetFirst(); p; p = GetNext(p)) p->selected_ = false;
    invalidate();
}

void TCustomVirtualStringTree::SetDefaultNodeHeight(int h) {
    // At least 1, because row computations divide by this height.
    nodeHeight_ = std::max(1, h);
    structureChanged();
}

// Rows and column widths don't depend on the indent, so a repaint is enough.
void TCustomVirtualStringTree::SetIndent(int v) {
    indent_ = std::max(0, v);
    invalidate();
}

int TCustomVirtualStringTree::HeaderHeight() const {
    // A hidden header counts as 0 pixels, which lets the row geometry start at the top without a
    // case of its own.
    return (header_->Options() & vt::hoVisible) ? header_->Height() : 0;
}

int TCustomVirtualStringTree::TreeClientHeight() const { return std::max(0, clientHeight() - HeaderHeight()); }

void TCustomVirtualStringTree::SetTopIndex(int row) {
    int rows = int(VisibleRows().size());
    // Counts whole rows, and at least one even in a tiny window.
    int page = std::max(1, TreeClientHeight() / nodeHeight_);
    // The last page stays full: 100 rows with a page of 10 allow 0 to 90. Fewer rows than a page
    // give 0.
    row = std::clamp(row, 0, std::max(0, rows - page));
    if (row == topIndex_) return;
    topIndex_ = row;
    UpdateVerticalScrollBar(true);
    invalidate();
}

void TCustomVirtualStringTree::SetOffsetX(int x) {
    // Columns 500 pixels wide in a window of 300 allow offsets 0 to 200.
    x = std::clamp(x, 0, std::max(0, header_->TotalWidth() - clientWidth()));
    if (x == offsetX_) return;
    offsetX_ = x;
    UpdateHorizontalScrollBar(true);
    invalidate();
}

// In screen order, left to right, not by index.
std::vector<int> TCustomVirtualStringTree::VisibleColumns() const {
    std::vector<int> out;
    for (int i : header_->PositionOrder())
        if (header_->Column(i).Visible()) out.push_back(i);
    return out;
}

// Scrolled to the right this can be negative. A hidden column gives the place where it would
// begin, an unknown one the right end of the visible columns.
int TCustomVirtualStringTree::ColumnLeft(int column) const {
    int x = -offsetX_;
    for (int i : header_->PositionOrder()) {
        if (i == column) return x;
        if (header_->Column(i).Visible()) x += header_->Column(i).Width();
    }
    return x;
}

// The visible columns lie side by side without gaps, in window coordinates with the scroll offset
// taken off. Painting and hit tests both use these spans, so they agree.
std::vector<TColumnSpan> TCustomVirtualStringTree::ColumnLayout() const {
    std::vector<TColumnSpan> out;
    int x = -offsetX_;
    for (int i : VisibleColumns()) {
        int w = header_->Column(i).Width();
        out.push_back({i, x, w});
        x += w;
    }
    return out;
}

int TCustomVirtualStringTree::ColumnAt(int x) const {
    // The right edge is excluded, so a pixel on the border belongs to the column that begins
    // there.
    for (const TColumnSpan& s : ColumnLayout())
        if (x >= s.Left && x < s.Left + s.Width) return s.Index;
    return vt::NoColumn;
}

TVirtualNode* TCustomVirtualStringTree::GetNodeAt(int x, int y) const {
    (void)x;
    int top = HeaderHeight();
    if (y < top || y >= clientHeight()) return nullptr;
    // With a header of 20, rows of 18 and topIndex_ 5, y 60 gives 5 + 40 / 18 = row 7.
    int row = topIndex_ + (y - top) / nodeHeight_;
    const auto& rows = VisibleRows();
    return row >= 0 && row < int(rows.size()) ? rows[row] : nullptr;
}

// The rectangle may lie outside the window; a row above the top has a smaller y than the header's
// end. A node inside a closed one gives an empty rectangle, and a column that does not exist gives
// the whole row.
Rect TCustomVirtualStringTree::GetDisplayRect(const TVirtualNode* node, int column) const {
    int row = VisibleIndex(node);
    if (row < 0) return {};
    int y = HeaderHeight() + (row - topIndex_) * nodeHeight_;
    if (column < 0 || column >= header_->ColumnCount()) return {-offsetX_, y, std::max(clientWidth(), header_->TotalWidth()), nodeHeight_};
    return {ColumnLeft(column), y, header_->Column(column).Width(), nodeHeight_};
}

bool TCustomVirtualStringTree::ScrollIntoView(TVirtualNode* node, bool center, bool horizontally) {
    int row = VisibleIndex(node);
    if (row < 0) return false;
    bool moved = false;
    int page = std::max(1, TreeClientHeight() / nodeHeight_);
    int top = topIndex_;
    // Moves no further than needed unless centring: with top 10 and a page of 5, row 12 stays, row
    // 8 makes the top 8 and row 17 makes it 13.
    if (center) top = row - page / 2;
    else if (row < top) top = row;
    else if (row >= top + page) top = row - page + 1;
    if (top != topIndex_) {
        int before = topIndex_;
        SetTopIndex(top);
        // SetTopIndex may limit the value, so what counts is whether the top really changed.
        moved = before != topIndex_;
    }
    if (horizontally && focusedColumn_ >= 0 && header_->Column(focusedColumn_).Visible()) {
        int left = ColumnLeft(focusedColumn_), right = ColumnRight(focusedColumn_);
        int x = offsetX_;
        // The right edge is brought in first and the left edge after it, so the left wins for a
        // column wider than the window. From 100 to 500 in a window of 300, x grows by 200, then
        // drops by 100, and the column begins at 0.
        if (right > clientWidth()) x += right - clientWidth();
        if (left - (x - offsetX_) < 0) x += left - (x - offsetX_);
        if (x != offsetX_) {
            SetOffsetX(x);
            moved = true;
        }
    }
    return moved;
}

void TCustomVirtualStringTree::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    UpdateScrollBars(true);
}

void TCustomVirtualStringTree::SetScrollBarsAlwaysVisible(bool v) {
    barsAlwaysVisible_ = v;
    UpdateScrollBars(true);
}

void TCustomVirtualStringTree::UpdateScrollBars(bool repaint) {
    // A bar that shows or hides changes the room of the other.
    UpdateVerticalScrollBar(repaint);
    UpdateHorizontalScrollBar(repaint);
    UpdateVerticalScrollBar(repaint);
}

void TCustomVirtualStringTree::UpdateVerticalScrollBar(bool repaint) {
    int rows = int(VisibleRows().size());
    int page = std::max(1, TreeClientHeight() / nodeHeight_);
    bool wanted = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
    ScrollBarInfo bar;
    bar.visible = wanted && (rows > page || barsAlwaysVisible_);
    // Without a bar, or with room for all rows, the tree stands at its top.
    if (!bar.visible || rows <= page) topIndex_ = 0;
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, rows - page));
    // The range runs to the last row while the position stops a page earlier: 100 rows with a page
    // of 10 give max 99 and positions up to 90.
    bar.max = std::max(0, rows - 1);
    bar.page = page;
    bar.position = topIndex_;
    bar.enabled = rows > page;
    setScrollBar(ScrollBarKind::Vertical, bar, repaint);
}

void TCustomVirtualStringTree::UpdateHorizontalScrollBar(bool repaint) {
    // Without columns the one stretch of rows is as wide as the window, so there is nothing to
    // scroll.
    int total = header_->ColumnCount() > 0 ? header_->TotalWidth() : clientWidth();
    bool wanted = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
    ScrollBarInfo bar;
    bar.visible = wanted && (total > clientWidth() || barsAlwaysVisible_);
    // A tree whose bar is hidden goes back to the left edge, as nothing would show that it is
    // scrolled.
    if (!bar.visible) offsetX_ = 0;
    offsetX_ = std::clamp(offsetX_, 0, std::max(0, total - clientWidth()));
    bar.max = std::max(0, total - 1);
    bar.page = std::max(1, clientWidth());
    bar.position = offsetX_;
    bar.enabled = total > clientWidth();
    setScrollBar(ScrollBarKind::Horizontal, bar, repaint);
}

void TCustomVirtualStringTree::scroll(ScrollBarKind kind, ScrollCode code, int position) {
    if (kind == ScrollBarKind::Horizontal) {
        HandleHScroll(code, position);
        return;
    }
    int page = std::max(1, TreeClientHeight() / nodeHeight_);
    // The steps may run past either end, since SetTopIndex limits them; Bottom passes the row
    // count and lands on the last full page.
    switch (code) {
    case ScrollCode::LineUp: SetTopIndex(topIndex_ - 1); break;
    case ScrollCode::LineDown: SetTopIndex(topIndex_ + 1); break;
    case ScrollCode::PageUp: SetTopIndex(topIndex_ - page); break;
    case ScrollCode::PageDown: SetTopIndex(topIndex_ + page); break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: SetTopIndex(position); break;
    case ScrollCode::Top: SetTopIndex(0); break;
    case ScrollCode::Bottom: SetTopIndex(int(VisibleRows().size())); break;
    case ScrollCode::EndScroll: UpdateVerticalScrollBar(false); break;
    }
}

void TCustomVirtualStringTree::HandleHScroll(ScrollCode code, int position) {
    // A horizontal line step in pixels. Pages move by the window's width, and SetOffsetX limits
    // the result.
    constexpr int line = 20;
    switch (code) {
    case ScrollCode::LineUp: SetOffsetX(offsetX_ - line); break;
    case ScrollCode::LineDown: SetOffsetX(offsetX_ + line); break;
    case ScrollCode::PageUp: SetOffsetX(offsetX_ - clientWidth()); break;
    case ScrollCode::PageDown: SetOffsetX(offsetX_ + clientWidth()); break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: SetOffsetX(position); break;
    case ScrollCode::Top: SetOffsetX(0); break;
    case ScrollCode::Bottom: SetOffsetX(header_->TotalWidth()); break;
    case ScrollCode::EndScroll: UpdateHorizontalScrollBar(false); break;
    }
}

// Without a handler, or for a null node, the text is empty.
std::string TCustomVirtualStringTree::GetText(TVirtualNode* node, int column, TVSTTextType type) {
    std::string text;
    if (OnGetText && node) OnGetText(this, node, column, type, text);
    return text;
}

void TCustomVirtualStringTree::sortChildren(std::vector<std::unique_ptr<TVirtualNode>>& nodes, int column,
                                            TSortDirection direction) {
    // A stable sort keeps equal nodes in their order, and without OnCompareNodes nothing moves.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const auto& a, const auto& b) {
        int r = 0;
        if (OnCompareNodes) OnCompareNodes(this, a.get(), b.get(), column, r);
        // Descending tests r > 0 and does not negate the ascending test: equal nodes must count as
        // not less in both directions, or the comparison would break the rules of the sort.
        return direction == TSortDirection::sdAscending ? r < 0 : r > 0;
    });
    // The nodes keep their addresses, so focus and selection survive; their index_ values don't
    // and must be renumbered.
    reindex(nodes);
    for (auto& n : nodes) sortChildren(n->children_, column, direction);
}

// Sorts the children at each level among themselves. The header's sort column and direction are
// not touched here; the caller sets them for the glyph.
void TCustomVirtualStringTree::SortTree(int column, TSortDirection direction) {
    // The editor stays at fixed coordinates while the rows under it would change places.
    if (editing_) EndEditNode();
    sortChildren(roots_, column, direction);
    structureChanged();
}

bool TCustomVirtualStringTree::CanEdit(TVirtualNode* node, int column) {
    unsigned misc = options_->MiscOptions();
    // Read-only wins over editable. OnEditing is asked last and can refuse what the options allow.
    if (!node || !(misc & vt::toEditable) || (misc & vt::toReadOnly)) return false;
    bool allowed = true;
    if (OnEditing) OnEditing(this, node, column, allowed);
    return allowed;
}

bool TCustomVirtualStringTree::EditNode(TVirtualNode* node, int column) {
    // The running edit is accepted first, even if the new one is then refused.
    if (editing_) EndEditNode();
    if (!CanEdit(node, column)) return false;
    // Has to come before GetDisplayRect, whose result depends on the scroll position.
    ScrollIntoView(node, false, false);
    // One editor is made at the first edit and hidden between edits.
    if (!editor_) {
        auto* e = make<TVTEdit>({}, this);
        e->setParent(this);
        editor_ = e;
    }
    Rect r = GetDisplayRect(node, column);
    if (column == header_->MainColumn()) {
        bool root = options_->PaintOptions() & vt::toShowRoot;
        // The editor covers the text and not the tree lines: level 1 with the root slot and an
        // indent of 20 moves it 40 pixels to the right.
        int shift = (node->Level() + (root ? 1 : 0)) * indent_;
        r.left += shift;
        r.width = std::max(0, r.width - shift);
    }
    // The edit state is complete before the editor gets its text and the focus, so code that runs
    // on those calls finds a valid edit.
    editing_ = true;
    editNode_ = node;
    editColumn_ = column;
    TVTEdit* e = editor_.get();
    e->setFont(font());
    e->setBounds(r);
    e->setText(GetText(node, column));
    e->setVisible(true);
    e->selectAll();
    e->setFocus();
    return true;
}

// Returns false when no edit is open. Otherwise the text goes to OnNewText, changed or not, and
// OnEdited follows.
bool TCustomVirtualStringTree::EndEditNode() {
    if (!editing_) return false;
    // Cleared first: moving the focus below makes the editor call this method again through
    // doExit, and the second call must return at once.
    editing_ = false;
    TVTEdit* e = editor_.get();
    std::string text = e ? e->text() : std::string();
    // Node and column are kept in locals, because the handlers may start another edit and
    // overwrite the members.
    TVirtualNode* node = editNode_;
    int column = editColumn_;
    editNode_ = nullptr;
    Watch<Control> self(this);
    // The tree takes the focus back just when the editor has it, so a control the user has moved
    // to keeps it.
    if (e && e->focused()) setFocus();
    if (!self) return true;
    if (e) e->setVisible(false);
    if (node && OnNewText) OnNewText(this, node, column, text);
    // self is tested again after each call out, since OnNewText too may free the tree.
    if (self && node && OnEdited) OnEdited(this, node, column);
    if (self) invalidate();
    return true;
}

bool TCustomVirtualStringTree::CancelEditNode() {
    if (!editing_) return false;
    // The same order as in EndEditNode, so that doExit doesn't accept the text on the way out. The
    // text is dropped and OnNewText is not called.
    editing_ = false;
    int column = editColumn_;
    editNode_ = nullptr;
    TVTEdit* e = editor_.get();
    if (e && e->focused()) setFocus();
    if (e) e->setVisible(false);
    if (OnEditCancelled) OnEditCancelled(this, column);
    invalidate();
    return true;
}

// --- keys and mouse ---------------------------------------------------------

void TCustomVirtualStringTree::moveFocusBy(int rows) {
    const auto& visible = VisibleRows();
    if (visible.empty()) return;
    // Without a focus, or with one hidden in a closed node, the move goes to the first row
    // whatever the distance.
    int at = focusedNode_ ? VisibleIndex(focusedNode_) : -1;
    // Stops at the ends: from row 7 of 10 a page of 5 leads to row 9. Home and End rely on this by
    // passing the full row count.
    int to = at < 0 ? 0 : std::clamp(at + rows, 0, int(visible.size()) - 1);
    int column = focusedColumn_;
    if (column < 0 && header_->ColumnCount() > 0) column = header_->MainColumn();
    ChangeFocus(visible[to], column);
}

void TCustomVirtualStringTree::moveFocusColumn(bool forward) {
    std::vector<int> cols = VisibleColumns();
    if (cols.empty()) return;
    auto it = std::find(cols.begin(), cols.end(), focusedColumn_);
    int to;
    if (it == cols.end()) {
        // From a column that is not shown (scrolled out): by position.
        int pos = focusedColumn_ >= 0 ? header_->Column(focusedColumn_).Position() : -1;
        to = vt::NoColumn;
        // The columns come in position order. Forward stops at the first one beyond pos; backward
        // runs on and keeps the last one before it. With no focused column pos is -1, so forward
        // finds the first visible column and backward none.
        for (int c : cols) {
            int p = header_->Column(c).Position();
            if (forward && p > pos) {
                to = c;
                break;
            }
            if (!forward && p < pos) to = c;
        }
        if (to == vt::NoColumn) return;
    } else if (forward) {
        if (it + 1 == cols.end()) return;
        to = *(it + 1);
    } else {
        if (it == cols.begin()) return;
        to = *(it - 1);
    }
    ChangeFocus(focusedNode_, to);
}

void TCustomVirtualStringTree::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (editing_) return;
    // With extended focus Left and Right walk through the cells; without it they open, close and
    // move between parent and child.
    const bool extended = options_->SelectionOptions() & vt::toExtendedFocus;
    const int page = std::max(1, TreeClientHeight() / nodeHeight_);
    TVirtualNode* node = focusedNode_;
    const bool inTreeColumn = focusedColumn_ < 0 || focusedColumn_ == header_->MainColumn();
    switch (key) {
    case vk::Up: moveFocusBy(-1); break;
    case vk::Down: moveFocusBy(1); break;
    case vk::Prior: moveFocusBy(-page); break;
    case vk::Next: moveFocusBy(page); break;
    case vk::Home: moveFocusBy(-int(VisibleRows().size())); break;
    case vk::End: moveFocusBy(int(VisibleRows().size())); break;
    case vk::Left:
        // In the tree column an open node closes, a closed one passes the focus to its parent, and
        // a root moves on to the column on the left if extended focus is on. In other columns
        // extended focus goes straight to the neighbouring cell.
        if (node && (inTreeColumn || !extended)) {
            if (node->expanded_ && HasChildren(node)) SetExpanded(node, false);
            else if (node->parent_) ChangeFocus(node->parent_, focusedColumn_);
            else if (extended) moveFocusColumn(false);
        } else if (extended) {
            moveFocusColumn(false);
        }
        break;
    case vk::Right:
        // The first press opens a closed node. The next goes one column to the right with extended
        // focus, or to the first child without it.
        if (node && (inTreeColumn || !extended) && HasChildren(node) && !node->expanded_) SetExpanded(node, true);
        else if (extended) moveFocusColumn(true);
        else if (node && HasChildren(node)) ChangeFocus(node->FirstChild(), focusedColumn_);
        break;
    case vk::F2:
    case vk::Return:
        if (shift::keys(shift) == shift::None && node) EditNode(node, focusedColumn_);
        break;
    // Keys not treated here return before key is cleared, so they remain available to others; a
    // treated key is cleared even if nothing moved.
    default: return;
    }
    key = 0;
}

void TCustomVirtualStringTree::defaultKeyPress(char32_t& ch) {
    if (editing_ || !focusedNode_) return;
    switch (ch) {
    case U'+': SetExpanded(focusedNode_, true); break;
    case U'-': SetExpanded(focusedNode_, false); break;
    case U'*': FullExpand(focusedNode_); break;
    default: return;
    }
    ch = 0;
}

int TCustomVirtualStringTree::dividerAt(int x) const {
    for (const TColumnSpan& s : ColumnLayout()) {
        int edge = s.Left + s.Width;
        // An edge at x 100 is caught from 97 to 103. Where the grips of narrow columns overlap,
        // the one further left wins.
        if (x >= edge - kDividerGrip && x <= edge + kDividerGrip) return s.Index;
    }
    return vt::NoColumn;
}

Rect TCustomVirtualStringTree::buttonRect(const TVirtualNode* node, const Rect& cell) const {
    bool root = options_->PaintOptions() & vt::toShowRoot;
    // The slot directly before the content. Roots have none when the root slot is off, and the
    // rectangle is then empty. With that slot shown, an indent of 20 and a cell starting at 0,
    // level 1 gives slot 1, a centre at 30 and a left edge at 26.
    int slot = node->Level() + (root ? 1 : 0) - 1;
    if (slot < 0) return {};
    int cx = cell.left + slot * indent_ + indent_ / 2;
    int cy = cell.top + cell.height / 2;
    return {cx - kButtonSize / 2, cy - kButtonSize / 2, kButtonSize, kButtonSize};
}

void TCustomVirtualStringTree::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    // The header has its own handling, which records what a press may become; the move and the
    // release then act on headerAction_.
    if (y < HeaderHeight()) {
        if (editing_) EndEditNode();
        if (button != MouseButton::Left) return;
        const unsigned ho = header_->Options();
        int divider = dividerAt(x);
        if (divider >= 0 && (shift & shift::Double) && (ho & vt::hoDblClickResize) &&
            (header_->Column(divider).Options() & vt::coResizable)) {
            // The release that follows a double click must not count as a click on the title.
            headerAction_ = HeaderAction::None;
            header_->AutoFitColumn(divider);
            return;
        }
        if (divider >= 0 && (ho & vt::hoColumnResize) && (header_->Column(divider).Options() & vt::coResizable)) {
            headerAction_ = HeaderAction::Resize;
            headerColumn_ = divider;
            // The starting point and width are kept so that each move is computed from them.
            headerStartX_ = x;
            headerStartWidth_ = header_->Column(divider).Width();
            return;
        }
        headerColumn_ = ColumnAt(x);
        // Not yet a click: the press becomes a drag if the mouse moves far enough, or a click on
        // release.
        headerAction_ = headerColumn_ >= 0 ? HeaderAction::Press : HeaderAction::None;
        headerStartX_ = x;
        invalidate();
        return;
    }
    PaintBox::defaultMouseDown(button, shift, x, y);
    if (button != MouseButton::Left && !(button == MouseButton::Right &&
                                         (options_->SelectionOptions() & vt::toRightClickSelect)))
        return;
    TVirtualNode* node = GetNodeAt(x, y);
    if (!node) return;
    int column = ColumnAt(x);
    // To the right of the last column the focus keeps its column and just the row changes.
    if (column < 0) column = focusedColumn_;
    Watch<Control> self(this);
    // The button exists in the main column and is tested with the rectangle it was painted in.
    if (column == header_->MainColumn() && HasChildren(node) &&
        (options_->PaintOptions() & vt::toShowButtons) && buttonRect(node, GetDisplayRect(node, column)).contains(x, y)) {
        ToggleNode(node);
    } else if ((shift & shift::Double) && (options_->MiscOptions() & vt::toToggleOnDblClick) && HasChildren(node)) {
        ToggleNode(node);
    }
    // Toggling calls OnExpanded or OnCollapsed, which may free the tree; if it is still there, the
    // click also moves the focus.
    if (self) ChangeFocus(node, column);
}

void TCustomVirtualStringTree::defaultMouseMove(ShiftState, int x, int) {
    switch (headerAction_) {
    case HeaderAction::Resize: {
        TVirtualTreeColumn& c = header_->Column(headerColumn_);
        int before = c.Width();
        // Measured from the press, not from the last move, so a limit causes no drift. From width
        // 100 at x 200 with a minimum of 50, x 120 gives 50 and going back to x 190 gives 90.
        c.SetWidth(headerStartWidth_ + (x - headerStartX_));
        if (c.Width() != before && OnColumnResize) OnColumnResize(this, headerColumn_);
        break;
    }
    case HeaderAction::Press:
        // Small movements of the hand stay a click; a column that can't be dragged stays in the
        // Press state however far the mouse goes.
        if (std::abs(x - headerStartX_) >= kDragThreshold && (header_->Options() & vt::hoDrag) &&
            (header_->Column(headerColumn_).Options() & vt::coDraggable))
            headerAction_ = HeaderAction::Drag;
        else
            break;
        // The move that starts the drag sets the drop mark at once.
        [[fallthrough]];
    case HeaderAction::Drag: {
        dropTarget_ = ColumnAt(x);
        if (dropTarget_ >= 0) {
            int mid = ColumnLeft(dropTarget_) + header_->Column(dropTarget_).Width() / 2;
            // The left half of a title means before it, the right half after it. endHeaderDrag
            // uses the same middle, so the drop goes where the mark stood.
            dropBefore_ = x < mid;
        }
        invalidate();
        break;
    }
    case HeaderAction::None: break;
    }
}

void TCustomVirtualStringTree::endHeaderDrag(int x) {
    TVirtualTreeColumn& c = header_->Column(headerColumn_);
    int target = ColumnAt(x);
    int insertAt;  // before the column now at this position
    if (target >= 0) {
        int mid = ColumnLeft(target) + header_->Column(target).Width() / 2;
        insertAt = header_->Column(target).Position() + (x < mid ? 0 : 1);
    } else {
        std::vector<int> cols = VisibleColumns();
        if (cols.empty()) return;
        // Off the columns the drop goes to the front when left of the first visible column, else
        // to the end.
        insertAt = x < ColumnLeft(cols.front()) ? 0 : header_->ColumnCount();
    }
    int oldPosition = c.Position();
    // insertAt was counted with the dragged column still in its place, so a move to the right
    // loses one. With A, B, C, D, dropping A on the right half of C gives 3, then 2, and the order
    // B, C, A, D. Dropping a column on either half of itself gives its old position and no event.
    int newPosition = insertAt > oldPosition ? insertAt - 1 : insertAt;
    if (newPosition == oldPosition) return;
    c.SetPosition(newPosition);
    DoHeaderDragged(headerColumn_, oldPosition);
}

void TCustomVirtualStringTree::defaultMouseUp(MouseButton button, ShiftState shift, int x, int y) {
    // The action is taken and reset before the handlers run, so code they call finds the header at
    // rest.
    HeaderAction was = std::exchange(headerAction_, HeaderAction::None);
    int column = headerColumn_;
    dropTarget_ = vt::NoColumn;
    Watch<Control> self(this);
    if (was == HeaderAction::Drag) {
        endHeaderDrag(x);
    } else if (was == HeaderAction::Press && y < HeaderHeight() && ColumnAt(x) == column && column >= 0) {
        unsigned o = header_->Column(column).Options();
        if ((o & vt::coAllowClick) && (o & vt::coEnabled) && OnHeaderClick)
            OnHeaderClick(this, TVTHeaderHitInfo{column, button, shift, x, y});
    }
    if (!self) return;
    // An action begun in the header reports its release even if the mouse has left the header by
    // then.
    if (was != HeaderAction::None || y < HeaderHeight()) {
        invalidate();
        if (OnHeaderMouseUp) OnHeaderMouseUp(this, button, shift, x, y);
    }
}

void TCustomVirtualStringTree::resized() {
    // The page sizes depend on the window's size, so top row and offset are brought back into
    // range before the base class reacts.
    UpdateScrollBars(true);
    PaintBox::resized();
}

void TCustomVirtualStringTree::publishCommonProperties() {
    PaintBox::publishCommonProperties();
    defineProperty("RootNodeCount", [this] { return Variant(RootNodeCount()); },
                   [this](const Variant& v) { SetRootNodeCount(int(v.asIntOr())); });
    // Published without a setter: the number follows from the nodes.
    defineProperty("TotalCount", [this] { return Variant(TotalCount()); });
    defineProperty("DefaultNodeHeight", [this] { return Variant(nodeHeight_); },
                   [this](const Variant& v) { SetDefaultNodeHeight(int(v.asIntOr())); });
    defineProperty("Indent", [this] { return Variant(indent_); }, [this](const Variant& v) { SetIndent(int(v.asIntOr())); });
    defineProperty("FocusedColumn", [this] { return Variant(focusedColumn_); },
                   [this](const Variant& v) { SetFocusedColumn(int(v.asIntOr())); });
    defineProperty("WantTabs", [this] { return Variant(wantTabs_); }, [this](const Variant& v) { wantTabs_ = v.asBoolOr(); });
}

// --- painting ---------------------------------------------------------------

void TCustomVirtualStringTree::DoAfterCellPaint(Canvas& canvas, TVirtualNode* node, int column, const Rect& cellRect) {
    if (OnAfterCellPaint) OnAfterCellPaint(this, canvas, node, column, cellRect);
}

void TCustomVirtualStringTree::DoAfterPaint(Canvas& canvas) {
    if (OnAfterPaint) OnAfterPaint(this, canvas);
}

void TCustomVirtualStringTree::DoHeaderDragged(int column, int oldPosition) {
    if (OnHeaderDragged) OnHeaderDragged(this, column, oldPosition);
}

// Lays the background first, then header and rows, and lets OnAfterPaint draw over the finished
// picture.
void TCustomVirtualStringTree::paint(Canvas& canvas) {
    canvas.brushColor = color();
    canvas.fillRect({0, 0, clientWidth(), clientHeight()});
    PaintColumns(canvas, ColumnLayout());
    DoAfterPaint(canvas);
}

void TCustomVirtualStringTree::PaintColumns(Canvas& canvas, const std::vector<TColumnSpan>& layout) {
    std::vector<TColumnSpan> spans = layout;
    // A tree without columns shows its rows in one column of the whole width.
    if (header_->ColumnCount() == 0) spans = {{vt::NoColumn, -offsetX_, std::max(clientWidth(), 1)}};
    const int cw = clientWidth(), ch = clientHeight();
    if (int hh = HeaderHeight(); hh > 0) {
        canvas.brushColor = color::BtnFace;
        // Fills the strip of the header to the right of the last column, which no title covers.
        canvas.fillRect({spans.empty() ? 0 : std::max(0, spans.back().Left + spans.back().Width), 0, cw, hh});
        for (const TColumnSpan& s : spans)
            if (s.Index >= 0 && s.Left < cw && s.Left + s.Width > 0) paintHeaderCell(canvas, s);
    }
    const auto& rows = VisibleRows();
    int y = HeaderHeight();
    // Starts at the top row and stops at the lower edge, so a row that fits in part is still
    // painted. Columns outside the window are skipped, and OnGetText is not asked for cells nobody
    // sees.
    for (int r = topIndex_; r < int(rows.size()) && y < ch; ++r, y += nodeHeight_)
        for (const TColumnSpan& s : spans)
            if (s.Left < cw && s.Left + s.Width > 0 && s.Width > 0)
                paintCell(canvas, rows[r], s, {s.Left, y, s.Width, nodeHeight_});
}

void TCustomVirtualStringTree::paintHeaderCell(Canvas& canvas, const TColumnSpan& span) {
    const TVirtualTreeColumn& c = header_->Column(span.Index);
    const unsigned ho = header_->Options();
    Rect r{span.Left, 0, span.Width, HeaderHeight()};
    THeaderPaintInfo info;
    info.TargetCanvas = &canvas;
    info.Column = span.Index;
    info.PaintRectangle = r;
    info.ShowSortGlyph = (ho & vt::hoShowSortGlyphs) && header_->SortColumn() == span.Index;
    info.IsDownIndex = headerAction_ == HeaderAction::Press && headerColumn_ == span.Index;
    // The title keeps 4 pixels on either side and gives 12 more to the sort glyph: a width of 100
    // leaves 92, or 80 with the glyph.
    info.TextRectangle = {r.left + 4, r.top + 2, std::max(0, r.width - 8 - (info.ShowSortGlyph ? 12 : 0)),
                          std::max(0, r.height - 4)};
    // Each set bit names a part the handler draws itself. It stays 0 unless both the header and
    // the column are set to owner drawing, and the parts without a bit are painted here.
    unsigned owner = 0;
    if ((ho & vt::hoOwnerDraw) && c.Style() == TVirtualTreeColumnStyle::vsOwnerDraw && OnHeaderDrawQueryElements)
        OnHeaderDrawQueryElements(this, info, owner);
    if (!(owner & vt::hpeBackground)) {
        canvas.brushColor = color::BtnFace;
        canvas.fillRect(r);
        canvas.penColor = color::Gray;
        canvas.line(r.right() - 1, r.top, r.right() - 1, r.bottom());
        canvas.line(r.left, r.bottom() - 1, r.right(), r.bottom() - 1);
        canvas.penColor = color::White;
        canvas.line(r.left, r.top, r.right() - 1, r.top);
        canvas.line(r.left, r.top, r.left, r.bottom() - 1);
    }
    if (!(owner & vt::hpeText)) {
        canvas.font = header_->GetFont();
        std::string text = withLineBreaks(c.Text());
        TextFormat f;
        f.alignment = c.GetAlignment();
        f.verticalCenter = true;
        // An ellipsis fits a title of one line; with line breaks it is left out.
        f.endEllipsis = text.find('\n') == std::string::npos;
        canvas.textRect(info.TextRectangle, text, f);
    }
    if (info.ShowSortGlyph && !(owner & vt::hpeSortGlyph)) {
        // A small triangle: up for ascending, down for descending.
        int cx = r.right() - 10, cy = r.top + r.height / 2;
        bool up = header_->SortDirection() == TSortDirection::sdAscending;
        canvas.penColor = color::Gray;
        // Four lines, each 2 pixels shorter than the one before: 7, 5, 3, 1. For ascending they go
        // up from the widest at cy + 2.
        for (int i = 0; i < 4; ++i) {
            int yy = up ? cy + 2 - i : cy - 2 + i;
            canvas.line(cx - 3 + i, yy, cx + 4 - i, yy);
        }
    }
    if (headerAction_ == HeaderAction::Drag && dropTarget_ == span.Index && !(owner & vt::hpeDropMark)) {
        int x = dropBefore_ ? r.left : r.right() - 2;
        canvas.brushColor = color::Highlight;
        canvas.fillRect({x, r.top, 2, r.height});
    }
    // Comes last, so what the handler draws lies over the parts painted here.
    if (owner != 0 && OnAdvancedHeaderDraw) OnAdvancedHeaderDraw(this, info, owner);
}

void TCustomVirtualStringTree::paintTreeLines(Canvas& canvas, TVirtualNode* node, const Rect& cell) {
    const unsigned po = options_->PaintOptions();
    const bool root = po & vt::toShowRoot;
    const int level = node->Level();
    const int cy = cell.top + cell.height / 2;
    canvas.penColor = color::Gray;
    if (po & vt::toShowTreeLines) {
        // The node's own slot: from above to its middle (on through when a sibling follows), then to the right.
        int slot = level + (root ? 1 : 0) - 1;
        if (slot >= 0) {
            int cx = cell.left + slot * indent_ + indent_ / 2;
            // The first root has nothing above it to join, so its line begins at its middle.
            bool first = !node->PrevSibling() && !node->parent_;
            canvas.line(cx, first ? cy : cell.top, cx, node->NextSibling() ? cell.bottom() : cy);
            canvas.line(cx, cy, cell.left + (slot + 1) * indent_, cy);
        }
        // The ancestors' slots where a sibling of theirs follows further down.
        int s = slot - 1;
        // Each step up the parents is one slot to the left. The test on s ends the walk at a root
        // that has no slot.
        for (TVirtualNode* a = node->parent_; a && s >= 0; a = a->parent_, --s)
            if (a->NextSibling()) {
                int cx = cell.left + s * indent_ + indent_ / 2;
                canvas.line(cx, cell.top, cx, cell.bottom());
            }
    }
    if ((po & vt::toShowButtons) && HasChildren(node)) {
        Rect b = buttonRect(node, cell);
        // An empty rectangle means there is no slot for the button.
        if (b.width > 0) {
            canvas.brushColor = color::Window;
            canvas.fillRect(b);
            canvas.frameRect(b);
            canvas.penColor = color::WindowText;
            int mx = b.left + b.width / 2, my = b.top + b.height / 2;
            canvas.line(b.left + 2, my, b.right() - 2, my);
            // The horizontal stroke alone is a minus; a closed node gets the upright one too and
            // shows a plus.
            if (!node->expanded_) canvas.line(mx, b.top + 2, mx, b.bottom() - 2);
        }
    }
}

// The order of the layers matters: background, OnBeforeCellPaint, tree lines, highlight, text,
// grid lines and OnAfterCellPaint. What a handler draws beforehand can be covered by the
// highlight, what it draws afterwards lies on top.
void TCustomVirtualStringTree::paintCell(Canvas& canvas, TVirtualNode* node, const TColumnSpan& span, const Rect& cell) {
    const int column = span.Index;
    const unsigned po = options_->PaintOptions(), so = options_->SelectionOptions();
    canvas.brushColor = color();
    canvas.fillRect(cell);
    if (OnBeforeCellPaint) OnBeforeCellPaint(this, canvas, node, column, cell);

    Rect content = cell;
    // A tree without columns paints with a negative column, which then carries the tree lines.
    const bool main = column == header_->MainColumn() || column < 0;
    if (main) {
        int shift = (node->Level() + ((po & vt::toShowRoot) ? 1 : 0)) * indent_;
        paintTreeLines(canvas, node, cell);
        // The lines were drawn in the full cell; from here on the content begins behind them, so
        // the highlight leaves them free.
        content.left += shift;
        content.width = std::max(0, content.width - shift);
    }
    // With full row selection each cell of a selected row lights up, with extended focus just the
    // one in the focused column, else just the main column.
    bool highlighted = node->selected_ && !(so & vt::toDisableDrawSelection) &&
                       ((so & vt::toFullRowSelect) || ((so & vt::toExtendedFocus) ? column == focusedColumn_ : main));
    if (highlighted && content.width > 0) {
        // On the screen a tree without the focus shows its selection in the paler colour; in other
        // modes the focus plays no part.
        canvas.brushColor = focused() || app().mode() != InteractionMode::Screen ? color::Highlight : color::BtnFace;
        canvas.fillRect(content);
    }
    std::string text = GetText(node, column);
    // Narrower than both margins there is no room for text.
    if (!text.empty() && content.width > 2 * kTextMargin) {
        canvas.font = font();
        if (highlighted) canvas.font.color = color::HighlightText;
        TextFormat f;
        f.alignment = column >= 0 ? header_->Column(column).GetAlignment() : Alignment::Left;
        f.verticalCenter = true;
        f.endEllipsis = true;
        canvas.textRect({content.left + kTextMargin, content.top, content.width - 2 * kTextMargin, content.height},
                        text, f);
    }
    canvas.penColor = color::BtnFace;
    // The grid lines use the last pixel row and column of the cell, so neighbouring cells don't
    // draw them twice.
    if (po & vt::toShowHorzGridLines) canvas.line(cell.left, cell.bottom() - 1, cell.right(), cell.bottom() - 1);
    if (po & vt::toShowVertGridLines) canvas.line(cell.right() - 1, cell.top, cell.right() - 1, cell.bottom());
    DoAfterCellPaint(canvas, node, column, cell);
}

// Looks for the most specific hint: the title's in the header, the node's from OnGetHint in the
// rows. Where that is missing or empty the hint of the control is used.
std::string TCustomVirtualStringTree::hintAt(int x, int y) const {
    if (y < HeaderHeight()) {
        int column = ColumnAt(x);
        if ((header_->Options() & vt::hoShowHint) && column >= 0 && !header_->Column(column).Hint().empty())
            return header_->Column(column).Hint();
        return hint();
    }
    if (TVirtualNode* node = GetNodeAt(x, y); node && OnGetHint) {
        std::string h;
        // The event expects a sender that is not const, hence the cast.
        OnGetHint(const_cast<TCustomVirtualStringTree*>(this), node, ColumnAt(x), h);
        if (!h.empty()) return h;
    }
    return hint();
}

// --- copying settings --------------------------------------------------------

void TCustomVirtualStringTree::AssignTreeSettings(const TCustomVirtualStringTree& source) {
    // Needed because Header().Assign clears the columns before it copies, which would empty the
    // source as well.
    if (&source == this) return;
    BeginUpdate();
    source.TreeOptions().AssignTo(TreeOptions());
    Header().Assign(source.Header());
    setBounds(source.bounds());
    setAlign(source.align());
    // A tab order has meaning among the children of one parent only.
    if (parent() && parent() == source.parent()) setTabOrder(source.tabOrder());
    setTabStop(source.tabStop());
    setColor(source.color());
    // A font the source merely inherits is not copied, so this tree goes on using what it has.
    if (source.fontAssigned()) setFont(source.font());
    setHint(source.hint());
    setShowHint(source.showHint());
    setEnabled(source.enabled());
    setCursor(source.cursor());
    setPopupMenu(source.popupMenu());
    // These fields are written without their setters, so nothing is recomputed until the end of
    // the method.
    nodeHeight_ = source.nodeHeight_;
    indent_ = source.indent_;
    scrollBars_ = source.scrollBars_;
    barsAlwaysVisible_ = source.barsAlwaysVisible_;
    wantTabs_ = source.wantTabs_;
    // Takes over the number of roots, not their children or state. It runs before OnFreeNode is
    // replaced, so nodes dropped here are still reported to this tree's previous handler.
    SetRootNodeCount(source.RootNodeCount());
    // The handlers: the tree's own and every control's.
    OnGetText = source.OnGetText;
    OnBeforeCellPaint = source.OnBeforeCellPaint;
    OnAfterCellPaint = source.OnAfterCellPaint;
    OnAfterPaint = source.OnAfterPaint;
    OnFocusChanging = source.OnFocusChanging;
    OnFocusChanged = source.OnFocusChanged;
    OnEditing = source.OnEditing;
    OnNewText = source.OnNewText;
    OnEdited = source.OnEdited;
    OnEditCancelled = source.OnEditCancelled;
    OnCompareNodes = source.OnCompareNodes;
    OnHeaderClick = source.OnHeaderClick;
    OnHeaderMouseUp = source.OnHeaderMouseUp;
    OnHeaderDragged = source.OnHeaderDragged;
    OnColumnResize = source.OnColumnResize;
    OnHeaderDrawQueryElements = source.OnHeaderDrawQueryElements;
    OnAdvancedHeaderDraw = source.OnAdvancedHeaderDraw;
    OnFreeNode = source.OnFreeNode;
    OnExpanded = source.OnExpanded;
    OnCollapsed = source.OnCollapsed;
    OnGetHint = source.OnGetHint;
    OnPaint = source.OnPaint;
    OnScroll = source.OnScroll;
    OnClick = source.OnClick;
    OnDblClick = source.OnDblClick;
    OnEnter = source.OnEnter;
    OnExit = source.OnExit;
    OnChange = source.OnChange;
    OnResize = source.OnResize;
    OnKeyDown = source.OnKeyDown;
    OnKeyUp = source.OnKeyUp;
    OnKeyPress = source.OnKeyPress;
    OnMouseDown = source.OnMouseDown;
    OnMouseUp = source.OnMouseUp;
    OnMouseMove = source.OnMouseMove;
    OnMouseWheel = source.OnMouseWheel;
    OnMouseEnter = source.OnMouseEnter;
    OnMouseLeave = source.OnMouseLeave;
    OnStartDrag = source.OnStartDrag;
    OnDragOver = source.OnDragOver;
    OnDragDrop = source.OnDragDrop;
    OnEndDrag = source.OnEndDrag;
    OnMessage = source.OnMessage;
    // The direct writes above raised no notice, so both flags are set by hand to make EndUpdate do
    // the full refresh. If a caller still holds an outer update, the refresh waits for that one.
    rowsDirty_ = true;
    pendingLayout_ = true;
    EndUpdate();
}

TVirtualStringTree::TVirtualStringTree(Component* owner) : TCustomVirtualStringTree(owner) {}

} // namespace qx::ui
