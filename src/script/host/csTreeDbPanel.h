#pragma once

// TcsTreeDbPanel: a frame that shows any table whose rows point to a parent
// row of the same table as a tree, loads its levels when they are opened,
// and adds, copies, renames, moves and deletes rows. It knows nothing of
// what the rows mean: the owner binds it at run time.
//
//   TcsTreeDbPanel* p = form->add<TcsTreeDbPanel>("TreePanel");
//   p->DatabaseName = "RADerovi"; p->TableName = "ListScripts";
//   p->FieldId = "Id"; p->FieldParent = "IdParent"; p->FieldName = "Description";
//   p->Reload();
//
// A row whose parent is 0 or null stands at the top. Each command is one
// statement in one transaction; when it fails the error is shown and the
// tree stays as it was.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TGenId;
class TcsTreeDbPanel;

// The name and the place of an element: "Наименование", "Расположение" and
// the button that picks the place from the same table's tree.
class TfrmcsTreeDbNode : public TFormKart {
public:
    explicit TfrmcsTreeDbNode(TcsTreeDbPanel& Tree);
    std::string className() const override { return "TfrmcsTreeDbNode"; }

    qx::ui::Edit *edtName = nullptr, *edtParent = nullptr;
    qx::ui::Button* btnSelectParent = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    // The chosen parent: its key (0 for the top level) and its node in the
    // calling tree (none for the top level).
    int ParentId = 0;
    qx::ui::TreeNode* ParentNode = nullptr;

    void SetLocation(qx::ui::TreeNode* Node);
    // Picks the place from a tree of the whole table, "Корневой раздел" first.
    void btnSelectParentClick();

private:
    TcsTreeDbPanel& tree_;
};

class TcsTreeDbPanel : public qx::ui::Panel {
public:
    explicit TcsTreeDbPanel(qx::ui::Component* owner = nullptr);
    ~TcsTreeDbPanel() override;
    std::string className() const override { return "TcsTreeDbPanel"; }

    std::string DatabaseName;  // blank: the main connection
    std::string TableName;
    std::string FieldId = "Id";
    std::string FieldName = "Name";
    std::string FieldParent = "Parent";

    // 1 add, 2 copy, 3 edit: the last command.
    int EditKind = 0;
    qx::ui::TreeView* tv = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;
    qx::ui::ToolButton *btnExpandAll = nullptr, *btnCollapseAll = nullptr, *btnAdd = nullptr, *btnCopy = nullptr,
                       *btnEdit = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr;

    // The owner hears of each add, copy, edit and delete through the tree's
    // own click event (tv->OnClick), as of a click: the node now selected is
    // tv->selected(). What the owner's handler raises is not the tree's
    // business.

    // Empties the tree and loads the top level; the first node is selected.
    // Table and field names are checked against the catalogue here
    // (std::invalid_argument for a name the database does not have).
    void Reload();
    // Loads the rows under Node (the top level without one), each with a
    // placeholder child until it is opened.
    void LoadChildren(qx::ui::TreeNode* Node);
    void ExpandAll();
    void CollapseAll();

    // The row's key of a node; 0 for none (the top level).
    static int NodeKey(const qx::ui::TreeNode* Node);
    // The loaded node of a key (after loading every level when it is not
    // loaded yet); null when the tree has none.
    qx::ui::TreeNode* FindNode(int Key, bool ExpandIfMissing);

    // The commands behind the dialog. Parent null: the top level. Each
    // returns the new or changed node, null when nothing changed.
    qx::ui::TreeNode* AddElement(qx::ui::TreeNode* Parent, const std::string& Name);
    // A new row beside Node's copy under Parent: key, parent and caption only.
    qx::ui::TreeNode* CopyElement(qx::ui::TreeNode* Parent, const std::string& Name);
    qx::ui::TreeNode* EditElement(qx::ui::TreeNode* Node, qx::ui::TreeNode* Parent, const std::string& Name);
    // Asks first; refuses a row that has children or that other records
    // still refer to. True when the row was deleted.
    bool DeleteElement(qx::ui::TreeNode* Node);
    // A drop of Dragged at Target: on its label or icon Dragged becomes its
    // last child, on its indent (Button: left of the picture) it goes before
    // it, off the item (Nowhere, Right) to the end of Target's level; a new
    // parent's children are sorted again. A drop on itself or below itself
    // changes nothing.
    bool DropNode(qx::ui::TreeNode* Dragged, qx::ui::TreeNode* Target, qx::ui::TreeHit Hit);

    // The tool bar's commands: the dialog asks, the commands above write.
    void btnAddClick();
    void btnCopyClick();
    void btnEditClick();
    void btnDeleteClick();
    TfrmcsTreeDbNode& NodeDialog();

private:
    struct Names {
        std::string table, id, parent, name;
    };
    const Names& names();
    std::string baseName() const;
    bool isPlaceholder(const qx::ui::TreeNode* Node) const;
    qx::ui::TreeNode* addRowNode(qx::ui::TreeNode* Parent, const std::string& Caption, int Key);
    void sortChildren(qx::ui::TreeNode* Parent);
    // Runs one statement with its values in a transaction of its own; shows
    // the error and answers false when it fails.
    bool runStatement(const std::string& Sql, int Key, int Parent, const std::string* Caption);
    int newKey();
    void clicked();

    std::unique_ptr<Names> names_;
    std::unique_ptr<TGenId> IdGenerator;
    std::unique_ptr<TfrmcsTreeDbNode> nodeDialog_;
    // Shows the dialog with a caption, a name and a place; true on OK.
    bool askNode(const std::string& Caption, const std::string& Name, qx::ui::TreeNode* Location);
};
