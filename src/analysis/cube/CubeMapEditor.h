#pragma once

// `TfrmCubeMapEditor`: "Dimension Map Editor", where the fields of a cube's
// source are placed as row, column and page dimensions, totals and key
// fields, each with its caption, subtotal, member order, lookup table and
// ranges; its result is a dimension schema text. And `TframeCheckList`, the
// check list it picks a lookup table's attribute fields with.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::db {
class DataSet;
}

// One field of the tree, with the attributes of a schema item.
struct TcsDescrNode {
    int TypeNode = 0;  // 0 rows, 1 columns, 2 page filter, 3 totals, 4 key fields, 5 a free field
    std::string FieldName;
    std::string FieldDisplayName;
    std::string FieldType;
    int TotalAppearance = 0;
    int DefaultSorting = 0;
    std::string DimensionTable;
    std::string IdField;
    std::string ParentIdField;
    std::string Attributes;
    std::string DefaultAttribute;
    bool EnableRangeTransformation = false;
    int MemberCount = 0;
    int TypeRangeTransformation = 0;
    std::string FormatString;
};

// A node's caption: display name, then {Field:"name"; type}.
std::string DescrNodeCaption(const TcsDescrNode& Node);
// The names of an attribute text, each one a comma closes ("a,b" gives a).
std::vector<std::string> FillDefaultAttributes(const std::string& Attributes);

class TframeCheckList : public qx::ui::Panel {
public:
    explicit TframeCheckList(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TframeCheckList"; }
    qx::ui::ToolBar* ToolBar = nullptr;
    qx::ui::ToolButton* SelectAllBtn = nullptr;
    qx::ui::ToolButton* DeselectAllBtn = nullptr;
    qx::ui::ToolButton* OkBtn = nullptr;
    qx::ui::ToolButton* CancelBtn = nullptr;
    // The check list: one root node per entry.
    qx::ui::TreeView* chkL = nullptr;
    void Clear();
    void Add(const std::string& Text, bool Checked);
};

class TfrmCubeMapEditor : public qx::ui::Form {
public:
    explicit TfrmCubeMapEditor(qx::ui::Component* owner = nullptr);
    ~TfrmCubeMapEditor() override;
    std::string className() const override { return "TfrmCubeMapEditor"; }

    // ---- what the cube sets before showing ----------------------------------
    qx::db::DataSet* DataSet = nullptr;
    std::vector<std::pair<std::string, qx::db::DataSet*>> LookupTables;
    void FillFreeFields();
    // Raises the schema parser's error for a text it refuses (the groups are empty then).
    void LoadMapText(const std::string& Text);
    void SaveMapText(std::string& Text);

    // ---- controls ----------------------------------------------------------------
    qx::ui::TreeView* Tree = nullptr;
    qx::ui::TreeNode* RowsNode = nullptr;
    qx::ui::TreeNode* ColsNode = nullptr;
    qx::ui::TreeNode* PagesNode = nullptr;
    qx::ui::TreeNode* TotalsNode = nullptr;
    qx::ui::TreeNode* KeysNode = nullptr;
    qx::ui::TreeNode* FreeNode = nullptr;
    qx::ui::PopupMenu* popTree = nullptr;
    qx::ui::MenuItem* miChangeDisplayname = nullptr;
    qx::ui::MenuItem* miDeleteItem = nullptr;
    qx::ui::MenuItem* miCreateComposite = nullptr;
    qx::ui::ToolBar* ToolBar = nullptr;
    qx::ui::ToolButton* tbLoadMap = nullptr;
    qx::ui::ToolButton* btnSaveMap = nullptr;
    qx::ui::ToolButton* tbNewComposite = nullptr;
    qx::ui::Panel* pnItemProp = nullptr;
    qx::ui::Panel* DimensionPanel = nullptr;
    qx::ui::ComboBox* TACombo = nullptr;
    qx::ui::ComboBox* DataSetCombo = nullptr;
    qx::ui::Button* DeleteDatasetBTN = nullptr;
    qx::ui::ComboBox* IDCombo = nullptr;
    qx::ui::Button* DeleteIDBTN = nullptr;
    qx::ui::ComboBox* ParentIDCombo = nullptr;
    qx::ui::Button* DeleteParentIDBTN = nullptr;
    qx::ui::Edit* AttrEdit = nullptr;
    qx::ui::Button* AttrSelectBTN = nullptr;
    qx::ui::ComboBox* DefaultAttrCombo = nullptr;
    qx::ui::ComboBox* SortCombo = nullptr;
    qx::ui::GroupBox* TransformGroupBox = nullptr;
    qx::ui::CheckBox* EnableTransformationCB = nullptr;
    qx::ui::SpinEdit* scMemberCountEdit = nullptr;
    qx::ui::CheckBox* EqualDensityRB = nullptr;
    qx::ui::CheckBox* EqualRangeRB = nullptr;
    qx::ui::Panel* DimComponentPanel = nullptr;
    qx::ui::ComboBox* dcDataSetCombo = nullptr;
    qx::ui::Button* dcDeleteDataSetBTN = nullptr;
    qx::ui::ComboBox* dcIDCombo = nullptr;
    qx::ui::Button* dcDeleteIDBTN = nullptr;
    qx::ui::ComboBox* dcNameCombo = nullptr;
    qx::ui::Button* dcDeleteNameBTN = nullptr;
    qx::ui::Edit* dcFormatStringEdit = nullptr;
    qx::ui::Panel* NoPropPanel = nullptr;
    qx::ui::StatusBar* StatusBar = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;
    // The label editor over a node (F4).
    qx::ui::Edit* LabelEdit = nullptr;
    TframeCheckList* AttrPicker = nullptr;

    // ---- what the user does ---------------------------------------------------------
    TcsDescrNode* Descr(const qx::ui::TreeNode* Node) const;
    qx::ui::TreeNode* CurrentNode() const { return current_; }
    // The group of a node (its root), or the node itself for a root.
    qx::ui::TreeNode* GroupOf(qx::ui::TreeNode* Node) const;
    void TreeClick();
    // Drops the dragged node on the target, as a drag with the mouse does.
    void DropNode(qx::ui::TreeNode* Dragged, qx::ui::TreeNode* Target);
    void ChangeDisplayName();
    void DeleteItem();
    void ShowAttrPicker();
    void AttrPickerOk();
    void AttrPickerCancel();
    void DataSetComboChange();
    void dcDataSetComboChange();
    void LoadMapFile();
    void SaveMapFile();

protected:
    void doShow() override;

private:
    qx::ui::TreeNode* addNode(qx::ui::TreeNode* parent, TcsDescrNode descr, qx::ui::TreeNode* before = nullptr);
    void removeNode(qx::ui::TreeNode* node);
    void clearChildren(qx::ui::TreeNode* group);
    void showNodeProperties(qx::ui::TreeNode* node);
    void storeNodeProperties();
    void fillFieldCombos(qx::ui::ComboBox* tables, qx::ui::ComboBox* a, qx::ui::ComboBox* b);
    qx::db::DataSet* tableAt(int index) const;
    void finishLabelEdit(bool accept);
    void setPanel(qx::ui::Panel* panel, const std::string& caption);

    std::map<int, std::unique_ptr<TcsDescrNode>> descr_;
    int nextId_ = 1;
    qx::ui::TreeNode* current_ = nullptr;
    qx::ui::TreeNode* editing_ = nullptr;
};
