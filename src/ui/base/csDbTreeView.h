#pragma once

// A read-only check tree over a table whose rows point to their parent row:
// users and groups, the task tree of the rights editors, lists to pick
// several items from, the help contents. It reads the table itself and
// hands the checked items out as comma lists of ids or as rights lines
// ("name=,code,code,").
//
//   TcsDbTreeView* t = form->add<TcsDbTreeView>("tvGroups");
//   t->DataBaseName = "RADerovi"; t->TableName = "Users";
//   t->FieldId = "Id"; t->FieldParent = "Parent"; t->FieldName = "Name";
//   t->LoadAndCheckIds(",5,7,");
//   std::string ids = t->GetCheckedIds();   // ",5,7"

#include "platform/ui/Components.h"
#include "platform/ui/TreeView.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An item a caller builds a tree from (parent key "0" for a top item).
struct TDbTreeItem {
    std::string Key, ParentKey, Caption;
    std::string TypeOper;  // the item's kind, empty when it has none
};

// The rights kind of a task-tree item: "1", "2", "3", "1_2" or "" (item 999).
std::string TreeTaskRightsKey(int Id, int Parent);

// The pictures of the check trees: 0 not checked, 1 checked, 2 partly checked.
class TcsImageListFrame {
public:
    TcsImageListFrame();
    qx::ui::ImageList* DbTreeImageList = nullptr;
    qx::ui::ImageList* ImageListButtons = nullptr;

private:
    qx::ui::Component owner_;
};
// The shared lists (made on first use).
qx::ui::ImageList* DbTreeImageList();

class TcsDbTreeView : public qx::ui::TreeView {
public:
    explicit TcsDbTreeView(qx::ui::Component* owner = nullptr);
    ~TcsDbTreeView() override;
    std::string className() const override { return "TcsDbTreeView"; }

    std::string DataBaseName;  // blank: the main connection
    std::string TableName;
    int InitId = 0;
    std::string FieldId = "Id";
    std::string FieldParent = "Parent";
    std::string FieldTypeOper;
    std::string FieldName = "Name";
    // An extra condition of the program's own (never typed by a person).
    std::string FieldFilter;
    // Keys and double clicks leave the check marks alone.
    bool ChecksDisabled = false;

    // The statement of LoadTree (names checked against the catalogue).
    std::string TreeSql(bool TaskTree) const;
    void LoadTree();
    void LoadTaskTree();
    void LoadFunctionTree();
    void LoadAndCheckIds(std::string_view Ids);
    // Rebuilds the tree from the caller's items; an item hangs under the
    // nearest item of its parent key loaded before it.
    void LoadItems(const std::vector<TDbTreeItem>& Items);
    // The item at Index as the caller's item.
    TDbTreeItem Item(int Index) const;
    void CheckAll(bool Checked);
    // ",5,7" (each id after a comma), "" when nothing is checked.
    std::string GetCheckedIds() const;
    int GetItemId(int Index) const;
    bool IsItemChecked(int Index) const;
    void SetItemChecked(int Index, bool Checked);
    // Mode 1 checks, 0 clears, 2 toggles; the new state (0 for no node).
    int SetNodeChecked(qx::ui::TreeNode* Node, int Mode);
    int ItemCount() const { return int(ids_.size()); }
    const std::string& ItemKey(int Index) const { return ids_.at(size_t(Index)); }
    qx::ui::TreeNode* ItemNode(int Index) const { return nodes_.at(size_t(Index)); }

    // Rights lines (name=value) of LoadTree and LoadTaskTree trees.
    void GetRights(std::vector<std::string>& Rights) const;
    void CheckByRights(const std::vector<std::string>& Rights);
    // The same over a rights list's text (lines "name=value", CR LF): the
    // tree shows exactly what the text allows.
    void CheckByRights(std::string_view RightsText);
    std::string StoreRights() const;
    // The same for the function tree.
    void GetFunctionRights(std::vector<std::string>& Rights) const;
    void CheckByFunctionRights(const std::vector<std::string>& Rights);

    void dblClick() override;

protected:
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;

private:
    struct Row {
        std::string id, parent, name, kind;
        bool group = false;
    };
    // The connection's name: the main one when DataBaseName is blank.
    std::string baseName() const;
    void clearItems();
    std::vector<Row> readRows(bool TaskTree) const;
    void linkRows(const std::vector<Row>& rows,
                  const std::function<bool(const Row&, qx::ui::TreeNode*&, std::string&)>& place);
    qx::ui::TreeNode* addItem(qx::ui::TreeNode* parent, const std::string& text, const std::string& key,
                              const std::string& parentId, const std::string& kind, const std::string& funcKey);
    int indexOf(const qx::ui::TreeNode* node) const;
    void setSubtree(qx::ui::TreeNode* node, bool checked);
    void toggleWithChildren(qx::ui::TreeNode* node);

    std::vector<std::string> ids_, parents_, kinds_, keys_, states_;
    std::vector<qx::ui::TreeNode*> nodes_;
};
