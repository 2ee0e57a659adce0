#pragma once

// The settings window of a grid, "Параметры реестра": which columns are
// shown and in which order (a check tree), the grid font, the frozen left
// columns, the colouring of alternate rows, and the program's control style
// and skin. The caller fills the working font, the frozen-column count and
// the tree (LoadFrom does it for a program grid), shows the window and, on
// OK, reads them back (ApplyTo for a program grid). And the small window that picks the MEMO field a
// classic grid shows.

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"

class TqxDBGrid;
class TcsStatusBar;

class TfrmGridSetting : public TFormKart {
public:
    explicit TfrmGridSetting(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmGridSetting"; }

    qx::ui::Font WorkFont;
    int FixedColumnCount = 0;
    qx::ui::Color AlternationColor = 0xF3F3F3;

    qx::ui::Edit* edtFont = nullptr;
    qx::ui::Button* btnFont = nullptr;
    qx::ui::Button* btnUp = nullptr;
    qx::ui::Button* btnDown = nullptr;
    qx::ui::SpinEdit* edtnFixedColumn = nullptr;
    qx::ui::TreeView* csTreeView = nullptr;
    qx::ui::Panel* pnlSkin = nullptr;
    qx::ui::ComboBox* cmbSkin = nullptr;
    qx::ui::Panel* pnlStyle = nullptr;
    qx::ui::ComboBox* cxcbStyle = nullptr;
    qx::ui::CheckBox* cbHighlightAlternate = nullptr;
    qx::ui::ComboBox* cbAlternateColor = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    qx::ui::PopupMenu* PopupMenu1 = nullptr;
    TcsStatusBar* csStatusBar1 = nullptr;

    // A program grid's state into the window, and the window's choice into
    // the grid: one ticked node per column in the grid's order.
    void LoadFrom(const TqxDBGrid& Grid);
    void ApplyTo(TqxDBGrid& Grid) const;

    // The column moves of the buttons and of Ctrl+Up, Ctrl+Down.
    void MoveUp();
    void MoveDown();
    // One place up (Step < 0) or down (Step > 0).
    void MoveSelected(int Step);
    // Moves the selected column before the item (a drop on it).
    void DropOn(qx::ui::TreeNode* Target);
    // "Назначить шрифт": the size is kept at 16 or less.
    void ChooseFont();
    // Checks or clears every column.
    void CheckAll(bool On);

    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    void styleChanged();
    void skinChanged();
    bool fillingSkins_ = false;
};

class TfrmbdbGridMemoSelect : public qx::ui::Form {
public:
    explicit TfrmbdbGridMemoSelect(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmbdbGridMemoSelect"; }
    qx::ui::ListBox* lbFields = nullptr;
};
