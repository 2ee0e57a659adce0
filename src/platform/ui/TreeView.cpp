/*
 * Keeps a tree of nodes in which each parent owns its children through unique_ptr and the control
 * owns the roots; other TreeNode pointers, such as the selection and the drop target, are borrowed
 * and are cleared when their node goes. Changes to text, check state and structure pass through
 * nodeChanged, which holds its notice back while an update is open. Mouse work starts from
 * visibleNodes, a flat list of the rows: nodeAt turns y into a row, hitAt turns x into a part of
 * that row, and the handlers act on the result.
 */
#include "platform/ui/TreeView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"

#include <algorithm>

namespace qx::ui {

void TreeNode::setText(std::string t) {
    text_ = std::move(t);
    tree_->nodeChanged();
}

// An unchanged state returns early, so OnCheck fires for real changes only and reads the new state
// from the node.
void TreeNode::setCheckState(CheckState s) {
    if (s == check_) return;
    check_ = s;
    tree_->nodeChanged();
    if (tree_->OnCheck) tree_->OnCheck(tree_, this);
}

int TreeNode::index() const {
    const auto& list = parent_ ? parent_->children_ : tree_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

int TreeNode::level() const {
    int l = 0;
    for (TreeNode* p = parent_; p; p = p->parent_) ++l;
    return l;
}

// OnExpanding is asked before the flag is set; a refusal returns before the recursion, so the
// nodes below stay as they are. A node with only hasChildrenFlag_ set still gets this far, which
// lets a handler add the children that the recursive loop then walks.
void TreeNode::expand(bool recursive) {
    if (!expanded_ && hasChildren()) {
        if (!tree_->beforeExpand(this)) return;
        expanded_ = true;
        tree_->nodeChanged();
        if (tree_->OnExpanded) tree_->OnExpanded(tree_, this);
    }
    if (recursive)
        for (auto& c : children_) c->expand(true);
}

void TreeNode::collapse() {
    if (!expanded_) return;
    expanded_ = false;
    // A selected node inside goes out of sight: the selection moves up here.
    for (TreeNode* s = tree_->selected(); s; s = s->parent_)
        if (s->parent_ == this) {
            // expanded_ is already false here, and setSelected opens just the ancestors of its
            // node, so this node stays closed.
            tree_->setSelected(this);
            break;
        }
    tree_->nodeChanged();
    if (tree_->OnCollapsed) tree_->OnCollapsed(tree_, this);
}

// The checks come before the node leaves its list, so a UiError leaves the tree as it was.
void TreeNode::moveTo(TreeNode* destination, NodeAttach mode) {
    if (destination && destination->tree_ != tree_) throw UiError("A node moves only inside its own tree");
    TreeNode* newParent = nullptr;
    switch (mode) {
    case NodeAttach::AddChild:
    case NodeAttach::AddChildFirst: newParent = destination; break;
    default: newParent = destination ? destination->parent_ : nullptr; break;
    }
    // Beside itself the node is already in place. The child modes go on to the loop below, which
    // starts at the new parent itself and throws.
    if (destination == this && (mode == NodeAttach::Insert || mode == NodeAttach::Add || mode == NodeAttach::AddFirst))
        return;
    for (TreeNode* p = newParent; p; p = p->parent_)
        if (p == this) throw UiError("A node cannot be moved below itself");
    // Take the node out of its list, then put it into the new one.
    auto& from = tree_->siblingsOf(this);
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // self takes the ownership, so erasing the emptied slot does not destroy the node.
    std::unique_ptr<TreeNode> self = std::move(*it);
    from.erase(it);
    // parent_ may change only now: siblingsOf needed the old value to find the list the node came
    // from.
    parent_ = newParent;
    auto& to = newParent ? newParent->children_ : tree_->roots_;
    // Places are counted after the node was taken out. With A, B, C and A inserted before C, the
    // list is B, C, the place is 1 and the result is B, A, C. Insert with a null destination
    // matches nothing and appends.
    size_t at = to.size();
    switch (mode) {
    case NodeAttach::AddFirst:
    case NodeAttach::AddChildFirst: at = 0; break;
    case NodeAttach::Insert:
        for (size_t i = 0; i < to.size(); ++i)
            if (to[i].get() == destination) at = i;
        break;
    default: break;
    }
    to.insert(to.begin() + at, std::move(self));
    tree_->nodeChanged();
}

// The walk starts at the parent, so a node is not its own ancestor.
bool TreeNode::isAncestorOf(const TreeNode* node) const {
    for (const TreeNode* p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

TreeView::TreeView(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 121, 97);
    defineProperty("RowHeight", [this] { return Variant(rowHeight_); },
                   [this](const Variant& v) { setRowHeight(int(v.asIntOr())); });
    defineProperty("Indent", [this] { return Variant(indent_); },
                   [this](const Variant& v) { setIndent(int(v.asIntOr())); });
    defineProperty("TopIndex", [this] { return Variant(topIndex_); },
                   [this](const Variant& v) { setTopIndex(int(v.asIntOr())); });
    defineProperty("CheckBoxes", [this] { return Variant(checkBoxes_); },
                   [this](const Variant& v) { setCheckBoxes(v.asBoolOr()); });
}

std::vector<std::unique_ptr<TreeNode>>& TreeView::siblingsOf(TreeNode* node) {
    return node->parent_ ? node->parent_->children_ : roots_;
}

// Compares addresses without reading through node, so a pointer held across a drag can be asked
// about after its node was removed.
bool TreeView::contains(const TreeNode* node) const {
    if (!node) return false;
    for (TreeNode* n : allNodes())
        if (n == node) return true;
    return false;
}

// The last row may stand at the top: with 5 visible rows, 9 becomes 4. An empty tree gives 0.
void TreeView::setTopIndex(int i) {
    int n = int(visibleNodes().size());
    i = std::clamp(i, 0, std::max(0, n - 1));
    if (i == topIndex_) return;
    topIndex_ = i;
    changed(Change::State);
}

namespace {
constexpr int kBorder = 2, kCheckWidth = 16;
}

// The x is not used, so the whole width of a row counts. With 18 pixel rows and TopIndex 0, y 2 to
// 19 is row 0 and y 20 is row 1. setRowHeight keeps the divisor at 1 or more.
TreeNode* TreeView::nodeAt(int, int y) const {
    if (y < kBorder) return nullptr;
    auto nodes = visibleNodes();
    int row = topIndex_ + (y - kBorder) / rowHeight_;
    return row < int(nodes.size()) ? nodes[row] : nullptr;
}

// left moves right past one part after another. At level 1 with indent 19 the button slot is x 21
// to 39, and a check box then takes 40 to 55.
TreeHit TreeView::hitAt(int x, int y) const {
    TreeNode* n = nodeAt(x, y);
    if (!n) return TreeHit::Nowhere;
    int left = kBorder + n->level() * indent_;
    if (x < left) return TreeHit::Nowhere;
    if (x < left + indent_) return n->hasChildren() ? TreeHit::Button : TreeHit::Nowhere;
    left += indent_;
    if (checkBoxes_) {
        if (x < left + kCheckWidth) return TreeHit::CheckBox;
        left += kCheckWidth;
    }
    // The state picture takes up room but has no result of its own: a point on it counts as the
    // part that follows.
    if (ImageList* st = stateImages_.get(); st && n->stateIndex() >= 0) left += st->width();
    if (ImageList* im = images_.get(); im && n->imageIndex() >= 0) {
        if (x < left + im->width()) return TreeHit::Icon;
        left += im->width();
    }
    // The width of the text is estimated from its length, not measured: 8 characters at size 10
    // give 60 + 4 = 64 pixels.
    int textWidth = int(utf8Length(n->text()) * displayFont().size * 3 / 4) + 4;
    return x < left + textWidth ? TreeHit::Label : TreeHit::Right;
}

void TreeView::setDropTarget(TreeNode* node) {
    if (node == dropTarget_) return;
    dropTarget_ = node;
    changed(Change::State);
}

void TreeView::setStateImages(ImageList* l) {
    stateImages_ = l;
    changed(Change::Structure);
}

// An object supplied during the base call is kept. The payload must hold exactly a TreeNode*, the
// type draggedNode casts to.
void TreeView::startDrag(std::unique_ptr<DragObject>& dragObject) {
    Control::startDrag(dragObject);
    if (dragObject || !selected_) return;
    dragObject = std::make_unique<DragObject>(this, "TreeNode", selected_->data());
    dragObject->payload = selected_;
}

TreeNode* TreeView::draggedNode(const DragObject& drag) {
    if (drag.kind != "TreeNode") return nullptr;
    auto* tree = dynamic_cast<TreeView*>(drag.source());
    // The pointer form of any_cast gives null for another payload type instead of throwing.
    const auto* node = std::any_cast<TreeNode*>(&drag.payload);
    return tree && node && tree->contains(*node) ? *node : nullptr;
}

// accept is read after the base call, which can change it; a refused drag shows no target.
void TreeView::dragOver(DragObject& drag, int x, int y, DragState state, bool& accept) {
    Control::dragOver(drag, x, y, state, accept);
    setDropTarget(state == DragState::Leave || !accept ? nullptr : nodeAt(x, y));
}

void TreeView::dragDrop(DragObject& drag, int x, int y) {
    setDropTarget(nullptr);
    Control::dragDrop(drag, x, y);
}

void TreeView::endDrag(Control* target, int x, int y) {
    setDropTarget(nullptr);
    Control::endDrag(target, x, y);
}

void TreeView::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control::defaultMouseDown(button, shift, x, y);
    TreeNode* n = nodeAt(x, y);
    if (!n) return;
    switch (hitAt(x, y)) {
    case TreeHit::Button:
        if (button == MouseButton::Left) {
            if (n->expanded()) n->collapse();
            else n->expand();
        }
        return;
    case TreeHit::CheckBox:
        if (button == MouseButton::Left) {
            setSelected(n);
            // Whatever is not Checked becomes Checked, a third state included.
            n->setCheckState(n->checkState() == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
        }
        return;
    case TreeHit::Nowhere: return;
    default: setSelected(n); return;
    }
}

void TreeView::defaultDblClick() {
    if (!selected_) return;
    if (selected_->expanded()) selected_->collapse();
    else selected_->expand();
}

// The presenter hears of the end while the nodes still exist.
TreeView::~TreeView() {
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    selected_ = nullptr;
    dropTarget_ = nullptr;
    roots_.clear();
}

bool TreeView::wantsKey(KeyCode key, ShiftState) const {
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

// The returned pointer stays good until the node is removed: a growing list moves the owning
// pointers, not the nodes.
TreeNode* TreeView::add(TreeNode* parent, std::string text, Variant data) {
    auto node = std::make_unique<TreeNode>(this, parent);
    node->text_ = std::move(text);
    node->data_ = std::move(data);
    TreeNode* raw = node.get();
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    nodeChanged();
    return raw;
}

// The walks up from the selection and the drop target find out whether they lie in the part that
// goes. The selection is cleared without OnSelect.
void TreeView::remove(TreeNode* node) {
    if (!node) return;
    for (TreeNode* s = selected_; s; s = s->parent_)
        if (s == node) {
            selected_ = nullptr;
            break;
        }
    for (TreeNode* d = dropTarget_; d; d = d->parent_)
        if (d == node) {
            dropTarget_ = nullptr;
            break;
        }
    auto& list = node->parent_ ? node->parent_->children_ : roots_;
    list.erase(std::remove_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; }),
               list.end());
    nodeChanged();
}

void TreeView::move(TreeNode* node, int position) {
    if (!node) return;
    auto& list = node->parent_ ? node->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; });
    if (it == list.end()) return;
    int from = int(it - list.begin());
    position = std::clamp(position, 0, int(list.size()));
    // Before itself and before its next sibling are both the place the node already has.
    if (position == from || position == from + 1) return;
    std::unique_ptr<TreeNode> held = std::move(*it);
    list.erase(it);
    // position was counted with the node still in the list. With A, B, C, D, moving A to 3 erases
    // it, lowers 3 to 2 and gives B, C, A, D.
    if (position > from) --position;
    list.insert(list.begin() + position, std::move(held));
    nodeChanged();
}

void TreeView::clear() {
    selected_ = nullptr;
    dropTarget_ = nullptr;
    roots_.clear();
    nodeChanged();
}

namespace {
// A closed node is listed itself; just its children are left out.
void walkNode(TreeNode* n, std::vector<TreeNode*>& out, bool onlyVisible) {
    out.push_back(n);
    if (onlyVisible && !n->expanded()) return;
    for (int i = 0; i < n->count(); ++i) walkNode(n->child(i), out, onlyVisible);
}

void walk(const std::vector<std::unique_ptr<TreeNode>>& list, std::vector<TreeNode*>& out, bool onlyVisible) {
    for (const auto& n : list) walkNode(n.get(), out, onlyVisible);
}
} // namespace

std::vector<TreeNode*> TreeView::allNodes() const {
    std::vector<TreeNode*> out;
    walk(roots_, out, false);
    return out;
}

std::vector<TreeNode*> TreeView::visibleNodes() const {
    std::vector<TreeNode*> out;
    walk(roots_, out, true);
    return out;
}

// Of several nodes with equal data the first in depth-first order is returned.
TreeNode* TreeView::findByData(const Variant& data) const {
    for (TreeNode* n : allNodes())
        if (n->data() == data) return n;
    return nullptr;
}

// selected_ is set before the ancestors open, so handlers that run meanwhile see the new
// selection. Null clears it and also reaches OnSelect.
void TreeView::setSelected(TreeNode* node) {
    if (node == selected_) return;
    selected_ = node;
    for (TreeNode* p = node ? node->parent() : nullptr; p; p = p->parent())
        if (!p->expanded()) p->expand();
    changed(Change::ItemIndex);
    if (OnSelect) OnSelect(this, node);
}

void TreeView::setImages(ImageList* l) {
    images_ = l;
    changed(Change::Structure);
}

// Calls nest, and the outermost one sends a single notice. A call without a matching beginUpdate
// does nothing.
void TreeView::endUpdate() {
    if (updating_ > 0 && --updating_ == 0) changed(Change::Items);
}

void TreeView::nodeChanged() {
    if (updating_ == 0) changed(Change::Items);
}

bool TreeView::beforeExpand(TreeNode* node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, node, allow);
    return allow;
}

void TreeView::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) != shift::None) return;
    auto nodes = visibleNodes();
    if (nodes.empty()) return;
    auto it = std::find(nodes.begin(), nodes.end(), selected_);
    // With no visible selection i is -1, so both Down and Up land on the first row.
    int i = it == nodes.end() ? -1 : int(it - nodes.begin());
    switch (key) {
    case vk::Down: setSelected(nodes[std::min(i + 1, int(nodes.size()) - 1)]); break;
    case vk::Up: setSelected(nodes[std::max(i - 1, 0)]); break;
    case vk::Home: setSelected(nodes.front()); break;
    case vk::End: setSelected(nodes.back()); break;
    // The first press opens the node, the next steps to its first child; Left closes first and
    // then goes to the parent.
    case vk::Right:
        if (selected_) {
            if (!selected_->expanded()) selected_->expand();
            else if (selected_->count() > 0) setSelected(selected_->child(0));
        }
        break;
    case vk::Left:
        if (selected_) {
            if (selected_->expanded()) selected_->collapse();
            else if (selected_->parent()) setSelected(selected_->parent());
        }
        break;
    default: break;
    }
}

void TreeView::defaultKeyPress(char32_t& ch) {
    if (ch == ' ' && checkBoxes_ && selected_)
        selected_->setCheckState(selected_->checkState() == CheckState::Checked ? CheckState::Unchecked
                                                                                 : CheckState::Checked);
}

} // namespace qx::ui
