#include "platform/ui/TreeView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"

#include <algorithm>

namespace qx::ui {

void TreeNode::setText(std::string t) {
    text_ = std::move(t);
    tree_->nodeChanged();
}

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
            tree_->setSelected(this);
            break;
        }
    tree_->nodeChanged();
    if (tree_->OnCollapsed) tree_->OnCollapsed(tree_, this);
}

TreeView::TreeView(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 121, 97);
}

TreeView::~TreeView() {
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    selected_ = nullptr;
    roots_.clear();
}

bool TreeView::wantsKey(KeyCode key, ShiftState) const {
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

TreeNode* TreeView::add(TreeNode* parent, std::string text, Variant data) {
    auto node = std::make_unique<TreeNode>(this, parent);
    node->text_ = std::move(text);
    node->data_ = std::move(data);
    TreeNode* raw = node.get();
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    nodeChanged();
    return raw;
}

void TreeView::remove(TreeNode* node) {
    if (!node) return;
    for (TreeNode* s = selected_; s; s = s->parent_)
        if (s == node) {
            selected_ = nullptr;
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
    if (position == from || position == from + 1) return;
    std::unique_ptr<TreeNode> held = std::move(*it);
    list.erase(it);
    if (position > from) --position;
    list.insert(list.begin() + position, std::move(held));
    nodeChanged();
}

void TreeView::clear() {
    selected_ = nullptr;
    roots_.clear();
    nodeChanged();
}

namespace {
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

TreeNode* TreeView::findByData(const Variant& data) const {
    for (TreeNode* n : allNodes())
        if (n->data() == data) return n;
    return nullptr;
}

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
    int i = it == nodes.end() ? -1 : int(it - nodes.begin());
    switch (key) {
    case vk::Down: setSelected(nodes[std::min(i + 1, int(nodes.size()) - 1)]); break;
    case vk::Up: setSelected(nodes[std::max(i - 1, 0)]); break;
    case vk::Home: setSelected(nodes.front()); break;
    case vk::End: setSelected(nodes.back()); break;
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
