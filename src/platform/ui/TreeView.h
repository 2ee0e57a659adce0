#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/StdControls.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::ui {

class TreeView;

// One node of a tree: text, a value the program keeps with it (an id as a
// rule), pictures, a check state and its children.
class TreeNode {
public:
    TreeNode(TreeView* tree, TreeNode* parent) : tree_(tree), parent_(parent) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const Variant& data() const { return data_; }
    void setData(Variant d) { data_ = std::move(d); }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i) { selectedIndex_ = i; }
    int stateIndex() const { return stateIndex_; }
    void setStateIndex(int i) { stateIndex_ = i; }
    CheckState checkState() const { return check_; }
    void setCheckState(CheckState s);

    TreeNode* parent() const { return parent_; }
    int count() const { return int(children_.size()); }
    TreeNode* child(int i) const { return children_.at(i).get(); }
    bool hasChildren() const { return !children_.empty() || hasChildrenFlag_; }
    // Shows the expand button before the children are loaded (loading on expand).
    void setHasChildren(bool v) { hasChildrenFlag_ = v; }
    int index() const;
    int level() const;
    bool expanded() const { return expanded_; }
    void expand(bool recursive = false);
    void collapse();
    TreeView* tree() const { return tree_; }

private:
    friend class TreeView;
    TreeView* tree_;
    TreeNode* parent_;
    std::vector<std::unique_ptr<TreeNode>> children_;
    std::string text_;
    Variant data_;
    int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
    CheckState check_ = CheckState::Unchecked;
    bool expanded_ = false, hasChildrenFlag_ = false;
};

class TreeView : public Control {
public:
    explicit TreeView(Component* owner = nullptr);
    ~TreeView() override;
    std::string className() const override { return "TTreeView"; }
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    // parent null adds a root node.
    TreeNode* add(TreeNode* parent, std::string text, Variant data = {});
    void remove(TreeNode* node);
    // Moves a node among its siblings to the place before the sibling now at
    // position (the end for position >= count); the node keeps its children.
    void move(TreeNode* node, int position);
    void clear();
    int rootCount() const { return int(roots_.size()); }
    TreeNode* root(int i) const { return roots_.at(i).get(); }
    // Every node, depth first.
    std::vector<TreeNode*> allNodes() const;
    // The nodes a person sees: roots and the children of expanded nodes.
    std::vector<TreeNode*> visibleNodes() const;
    TreeNode* findByData(const Variant& data) const;

    TreeNode* selected() const { return selected_; }
    void setSelected(TreeNode* node);

    bool checkBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool v) { checkBoxes_ = v; changed(Change::Structure); }
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* l);
    void beginUpdate() { ++updating_; }
    void endUpdate();

    std::function<void(Component* sender, TreeNode* node)> OnSelect, OnCheck, OnExpanded, OnCollapsed;
    std::function<void(Component* sender, TreeNode* node, bool& allow)> OnExpanding;

    // Used by the nodes.
    void nodeChanged();
    bool beforeExpand(TreeNode* node);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;

private:
    friend class TreeNode;
    std::vector<std::unique_ptr<TreeNode>> roots_;
    TreeNode* selected_ = nullptr;
    bool checkBoxes_ = false;
    Watch<ImageList> images_;
    int updating_ = 0;
};

} // namespace qx::ui
