#pragma once

// The column layout of a classic grid as it is stored per user: the columns
// the form designed (the base list) and the columns shown, in order (the
// layout list).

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

private:
    std::vector<std::unique_ptr<TColumnDef>> items_;
};
