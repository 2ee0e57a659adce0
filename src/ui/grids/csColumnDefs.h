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

class TqxColumnDef {
public:
    std::string Caption;
    int Index = 0;  // the position, stored as ColumnIndex
    std::string FieldName;
    qx::ui::Font Font;
    int Width = 0;
    // -1 once the width was changed after the definition was made; a width
    // set to what it already was is no change.
    int WidthMarker = 0;
    bool FontChanged = false;  // the column has a font of its own
    bool ReadOnly = false;
    bool CheckBox = false;
    bool ImageCombo = false;
    int ImageIndex = -1;  // the first picture of an icon column

    void SetWidth(int Value) {
        if (Value == Width) return;
        Width = Value;
        WidthMarker = -1;
    }
};

class TqxColumnDefs {
public:
    qx::ui::Font Font;  // the grid font of the layout

    TqxColumnDef& Add(TqxColumnDef Def);
    void Clear() { items_.clear(); }
    TqxColumnDef& Items(int Index) { return *items_.at(size_t(Index)); }
    const TqxColumnDef& Items(int Index) const { return *items_.at(size_t(Index)); }
    int Count() const { return int(items_.size()); }
    // The first definition of the field (case ignored), -1 when none.
    int IndexOfName(std::string_view FieldName) const;
    // The stored column rows as a layout over Base, in their order: each a
    // copy of the base definition of its field with the stored position and
    // width; rows whose field the base no longer has are passed over.
    void LoadRows(const std::vector<TGridColumnSettingRow>& Rows, const TqxColumnDefs& Base);

private:
    std::vector<std::unique_ptr<TqxColumnDef>> items_;
};
