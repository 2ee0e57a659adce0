#pragma once

// Column definitions that a data grid fills from a user's stored layout or from
// its current columns and then applies.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Control.h"

class TqxColumnDef {
public:
    std::string Caption;
    int ColumnIndex = 0;
    std::string FieldName;
    // -1 once the width was changed, -1 once a font was copied in.
    int WidthMarker = 0;
    int FontMarker = 0;
    // The column's options as the grid stores them.
    bool ReadOnly = false;
    bool CheckBox = false;
    bool Picture = false;
    int PictureKind = 0;

    int Width() const { return width_; }
    // A different width is stored and marks the definition; an equal one changes nothing.
    void SetWidth(int Width);
    const qx::ui::Font& Font() const { return font_; }
    void SetFont(const qx::ui::Font& Font);

private:
    int width_ = 0;
    qx::ui::Font font_;
};

class TqxColumnDefs {
public:
    qx::ui::Font Font;

    // Appends and returns the definition, which the list owns from now on.
    TqxColumnDef& Add(std::unique_ptr<TqxColumnDef> Def);
    void Clear();
    TqxColumnDef& Items(int Index) const; // std::out_of_range outside 0..Count-1
    int Count() const { return static_cast<int>(items_.size()); }
    // Position of the definition of FieldName (case ignored), or -1.
    int IndexOfName(std::string_view FieldName) const;

private:
    std::vector<std::unique_ptr<TqxColumnDef>> items_;
};
