#pragma once

// TcsDbTreeView: a read-only check tree over a parent-linked table. Every
// item keeps its key, its parent key, its kind (the TypeOper column of a
// task tree) and its check state; the tree reads and writes the checked
// items as comma lists of ids and as rights lists. Its keys: Ctrl+A ticks
// every item, Ctrl+D clears every item, Space toggles the current one.

#include "platform/ui/TreeView.h"

#include <string>
#include <string_view>
#include <vector>

struct TDbTreeItem {
    std::string Key, ParentKey, Caption;
    std::string TypeOper;  // empty without a kind field
};

class TcsDbTreeView : public qx::ui::TreeView {
public:
    explicit TcsDbTreeView(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsDbTreeView"; }

    std::string DataBaseName;
    std::string TableName;
    int InitId = 0;
    std::string FieldId = "Id", FieldParent = "Parent", FieldTypeOper, FieldName = "Name";

    // Rebuilds the tree from the table: an item whose parent is not loaded
    // yet is a root when its parent is InitId, else skipped.
    void LoadTree();
    // The same over the task tree: an item's rights line is named by the
    // kind (TypeOper) of its parent.
    void LoadTaskTree() { LoadTree(); }
    // Rebuilds the tree from items made by the caller (parent key "0" for a
    // top item).
    void LoadItems(const std::vector<TDbTreeItem>& Items);
    // Appends one item under the nearest loaded item of its parent key (a
    // top item for "0"); its index, or -1 when that parent is not loaded.
    int AddItem(const TDbTreeItem& Item);

    int ItemCount() const { return int(items_.size()); }
    const TDbTreeItem& Item(int Index) const { return items_.at(Index); }
    bool IsItemChecked(int Index) const;
    void SetItemChecked(int Index, bool Checked);
    void CheckAll(bool Checked);
    // The ids of the checked items, each preceded by ","; "" when none.
    std::string GetCheckedIds() const;

    // Ticks what a rights list allows: with a kind field an item whose
    // parent's line holds its kind, without one an item whose key the text
    // holds between commas.
    // The text is the rights list's lines ("name=value", CR LF).
    void CheckByRights(std::string_view RightsText);
    // The rights list of the ticked items in the same forms, as its text.
    std::string StoreRights() const;

protected:
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    // The rights line of an item: its parent's kind.
    std::string lineOf(int Index) const;
    int append(const TDbTreeItem& Item, bool OrphanAsRoot);
    std::vector<TDbTreeItem> items_;
    std::vector<qx::ui::TreeNode*> nodes_;
};
