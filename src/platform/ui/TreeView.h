#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/StdControls.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::ui {

class TreeView;

// Where moveTo puts a node relative to its destination.
enum class NodeAttach {
    Add,            // the last sibling of the destination
    AddFirst,       // the first sibling of the destination
    AddChild,       // the last child of the destination
    AddChildFirst,  // the first child of the destination
    Insert          // just before the destination
};

// What lies at a point of a tree's row.
enum class TreeHit { Nowhere, Button, CheckBox, Icon, Label, Right };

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
    // The colour of the node's text (color::Default: the tree's own).
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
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
    // Moves the node with its children; a null destination adds it as a
    // root. Moving a node into itself or below itself raises UiError.
    void moveTo(TreeNode* destination, NodeAttach mode);
    bool isAncestorOf(const TreeNode* node) const;

private:
    friend class TreeView;

    TreeView* tree_;
    TreeNode* parent_;
    std::vector<std::unique_ptr<TreeNode>> children_;
    std::string text_;
    Variant data_;
    int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
    Color textColor_ = color::Default;
    CheckState check_ = CheckState::Unchecked;
    bool expanded_ = false, hasChildrenFlag_ = false;
};

class TreeView : public Control {
public:
    explicit TreeView(Component* owner = nullptr);
    ~TreeView() override;
    std::string className() const override { return "TTreeView"; }
    QX_ANCESTRY(TreeView, Control)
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
    // Whether the node is still in this tree (a node held across a drag).
    bool contains(const TreeNode* node) const;

    // Rows: RowHeight pixels each under a border, the first shown row
    // TopIndex, each level Indent pixels further in; the button, the check
    // box, the state picture, the picture, then the text.
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int h) { rowHeight_ = std::max(1, h); changed(Change::Structure); }
    int indent() const { return indent_; }
    void setIndent(int v) { indent_ = std::max(0, v); changed(Change::Structure); }
    int topIndex() const { return topIndex_; }
    void setTopIndex(int i);
    TreeNode* nodeAt(int x, int y) const;
    TreeHit hitAt(int x, int y) const;
    // The node a drag is over (shown highlighted), null when none.
    TreeNode* dropTarget() const { return dropTarget_; }
    void setDropTarget(TreeNode* node);
    // A drag of nodes starts with the node under the pointer; its object
    // has kind "TreeNode" and the node in payload.
    void startDrag(std::unique_ptr<DragObject>& dragObject) override;
    void dragOver(DragObject& drag, int x, int y, DragState state, bool& accept) override;
    void dragDrop(DragObject& drag, int x, int y) override;
    void endDrag(Control* target, int x, int y) override;
    // The node a drag object carries when it comes from a tree, else null.
    static TreeNode* draggedNode(const DragObject& drag);

    bool checkBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool v) { checkBoxes_ = v; changed(Change::Structure); }
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* l);
    // Pictures shown before the picture of a node by its StateIndex.
    ImageList* stateImages() const { return stateImages_.get(); }
    void setStateImages(ImageList* l);
    void beginUpdate() { ++updating_; }
    void endUpdate();
    // Holds the tree's updates back while it lives (also through an exception).
    class UpdateScope {
    public:
        explicit UpdateScope(TreeView& tree) : tree_(tree) { tree_.beginUpdate(); }
        ~UpdateScope() { tree_.endUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        TreeView& tree_;
    };

    std::function<void(Component* sender, TreeNode* node)> OnSelect, OnCheck, OnExpanded, OnCollapsed;
    std::function<void(Component* sender, TreeNode* node, bool& allow)> OnExpanding;

    // Used by the nodes.
    void nodeChanged();
    bool beforeExpand(TreeNode* node);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    // A press selects the node under the pointer; on its button it expands
    // or collapses, on its check box it ticks.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    // A double click expands or collapses the selected node.
    void defaultDblClick() override;

private:
    friend class TreeNode;
    std::vector<std::unique_ptr<TreeNode>>& siblingsOf(TreeNode* node);
    std::vector<std::unique_ptr<TreeNode>> roots_;
    TreeNode* selected_ = nullptr;
    TreeNode* dropTarget_ = nullptr;
    bool checkBoxes_ = false;
    Watch<ImageList> images_, stateImages_;
    int updating_ = 0;
    int rowHeight_ = 18, indent_ = 19, topIndex_ = 0;
};

} // namespace qx::ui
