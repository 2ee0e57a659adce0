#pragma once

// "Настройки итогов": which aggregate functions and derived values every
// total of a cube shows, with their number formats, and the totals
// calculated by formula; its result is a summary schema text. With it the
// formula editor "Редактор формул" and the prompt "Введите текст".

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TreeView.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TcsCube;
namespace qx::olap {
class TDimSums;
}

// The item of a node of the tree.
struct TcsCubeSummaryInfo {
    bool IsCalculated = false;
    int TypeNode = 0;  // 0 total, 1 function, 2 derived value
    int index = 0;     // the function's or the derived value's position
    std::string FieldName;
    std::string FieldDisplayName;
    std::string Formula;
    std::string FormatString;
    bool IsVisible = false;
};

// The default format of a derived value's position.
std::string DefaultSubFunctionFormat(int Position);
// The masks the format list offers, in order.
std::vector<std::string> SummaryFormatMasks();
// The example the format panel shows for a mask: 123456789.12345 formatted.
std::string SummaryFormatExample(const std::string& Mask);

// The text typed into "Введите текст" on OK, else "". A caption that is not
// empty replaces the window's.
std::string AskNewName(const std::string& Caption, const std::string& Text);

class TfrmCubeSummarySetting : public qx::ui::Form {
public:
    // The function list's display names come from the cube's layout (11 and any custom ones).
    explicit TfrmCubeSummarySetting(qx::ui::Component* owner = nullptr, std::vector<std::string> Functions = {});
    ~TfrmCubeSummarySetting() override;
    std::string className() const override { return "TfrmCubeSummarySetting"; }

    // Builds the tree from a dimension schema's totals, or from the map's totals when the text is empty.
    void LoadFromMap(const std::string& MapText, const qx::olap::TDimSums* Map = nullptr);
    void AddSummaryNode(const std::string& FieldName, const std::string& DisplayName);
    std::string GetSummaryXML();
    // A saved summary file: applied to the tree when its root is
    // "csCubeSymmarySetting" with "SummaryItems"; false otherwise.
    bool LoadSummaryFile(const std::string& Text);

    qx::ui::PageControl* Pages = nullptr;
    qx::ui::TreeView* tv = nullptr;
    qx::ui::ToolBar* ToolBar = nullptr;
    qx::ui::ToolButton* btnAddSummary = nullptr;
    qx::ui::ToolButton* btnRemoveSummary = nullptr;
    qx::ui::ToolButton* btnLoad = nullptr;
    qx::ui::ToolButton* btnSave = nullptr;
    qx::ui::Panel* FormulaPanel = nullptr;
    qx::ui::Edit* edFormula = nullptr;
    qx::ui::Button* btnFormula = nullptr;
    qx::ui::Panel* FormatPanel = nullptr;
    qx::ui::ComboBox* cmbFormat = nullptr;
    qx::ui::Label* lbExample = nullptr;
    qx::ui::Panel* NoPropPanel = nullptr;
    qx::ui::TreeView* FunctionList = nullptr;
    qx::ui::Label* lbDisplayName = nullptr;
    qx::ui::Label* lbTypeValue = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;
    // The index of the first of the eleven summary pictures in the tree's list.
    int ImageBase = 0;

    TcsCubeSummaryInfo* Item(const qx::ui::TreeNode* Node) const;
    qx::ui::TreeNode* CurrentNode() const { return current_; }
    // What the user does.
    void tvClick();
    void CheckNode(qx::ui::TreeNode* Node);
    void AddCalculatedSummary();
    void RemoveSummary();
    void EditFormula();
    void cmbFormatChange();
    void LoadFile();
    void SaveFile();
    void OkClick();

private:
    qx::ui::TreeNode* addItem(qx::ui::TreeNode* parent, TcsCubeSummaryInfo item, bool checked);
    void addFunctionNodes(qx::ui::TreeNode* total, int function, const std::string& caption, bool checked);
    void storeNodeProperties();
    void showPanel(qx::ui::Panel* panel);

    std::vector<std::string> functions_;
    std::map<int, std::unique_ptr<TcsCubeSummaryInfo>> items_;
    int nextId_ = 1;
    qx::ui::TreeNode* current_ = nullptr;
    bool checking_ = false;
};

// "Редактор формул": the formula of a calculated total with the totals and
// their functions to insert.
class TfrmCubeFormulaEditor : public qx::ui::Form {
public:
    explicit TfrmCubeFormulaEditor(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCubeFormulaEditor"; }
    qx::ui::TreeView* tv = nullptr;
    qx::ui::Memo* mmFormula = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;
    // Inserts the node's reference at the caret: "total" or "total"."function".
    void tvDblClick();
};
