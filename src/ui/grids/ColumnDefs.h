#pragma once

// The column layout of a data grid as it is stored per user, for both data
// grids: the columns the form designed (the base list) and the columns
// shown, in order (the layout list, read back from the stored column rows).

#include "platform/ui/Control.h"
#include "ui/grids/GridSettingStore.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TColumnDef {
public:
    std::string Caption;
    int Index = 0;  // the position, stored as ColumnIndex
    std::string FieldName;
    qx::ui::Font Font;
    int Width = 0;
    bool FontChanged = false;  // the column has a font of its own
    bool ReadOnly = false;
    bool CheckBox = false;
    bool ImageCombo = false;
    int ImageIndex = -1;  // the first picture of an icon column
};

class TColumnDefs {
public:
    qx::ui::Font Font;  // the grid font of the layout

    TColumnDef& Add(TColumnDef Def);
    void Clear() { items_.clear(); }
    TColumnDef& Items(int Index) { return *items_.at(size_t(Index)); }
    const TColumnDef& Items(int Index) const { return *items_.at(size_t(Index)); }
    int Count() const { return int(items_.size()); }
    // The first definition of the field (case ignored), -1 when none.
    int IndexOfField(std::string_view FieldName) const;
    // The stored column rows as a layout over Base, in their order: each a
    // copy of the base definition of its field with the stored position and
    // width; rows whose field the base no longer has are passed over.
    void LoadRows(const std::vector<TGridColumnSettingRow>& Rows, const TColumnDefs& Base);

private:
    std::vector<std::unique_ptr<TColumnDef>> items_;
};
