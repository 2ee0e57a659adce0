#pragma once

// `TfrmGridSetting`: the user's column dialog "Параметры реестра". One
// ticked node per shown column in the grid's order; the user ticks columns
// on and off, moves them up and down, sets the number of frozen columns and
// the colouring of alternate rows.

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

class TqxDBGrid;

class TfrmGridSetting : public qx::ui::Form {
public:
    explicit TfrmGridSetting(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmGridSetting"; }

    qx::ui::TreeView* Tree = nullptr;
    qx::ui::SpinEdit* FixedColumns = nullptr;
    qx::ui::CheckBox* AlternationRows = nullptr;
    qx::ui::Color AlternationColor = 0xF3F3F3;
    qx::ui::Button* UpButton = nullptr;
    qx::ui::Button* DownButton = nullptr;

    // The grid's state into the dialog, and the dialog's choice into the grid.
    void LoadFrom(const TqxDBGrid& Grid);
    void ApplyTo(TqxDBGrid& Grid) const;

    // Moves the selected node one place up (-1) or down (+1).
    void MoveSelected(int Step);
};
