/*
 * Keeps an ordered list of column definitions that it owns, and lets each definition record by a
 * marker that its width or font was set. IndexOfName gives a position for Items, or -1, which
 * Items rejects. References stay valid while the list grows and end with Clear.
 */
#include "core/data/csColumnDefs.h"

#include <stdexcept>

#include "core/data/StrProc.h"

void TqxColumnDef::SetWidth(int Width) {
    if (Width == width_) return;
    width_ = Width;
    WidthMarker = -1;
}

void TqxColumnDef::SetFont(const qx::ui::Font& Font) {
    font_ = Font;
    FontMarker = -1;
}

TqxColumnDef& TqxColumnDefs::Add(std::unique_ptr<TqxColumnDef> Def) {
    if (!Def) throw std::invalid_argument("TqxColumnDefs::Add: no definition");
    items_.push_back(std::move(Def));
    return *items_.back();
}

void TqxColumnDefs::Clear() { items_.clear(); }

TqxColumnDef& TqxColumnDefs::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw std::out_of_range("TqxColumnDefs: index " + std::to_string(Index));
    return *items_[static_cast<std::size_t>(Index)];
}

int TqxColumnDefs::IndexOfName(std::string_view FieldName) const {
    // Duplicate names are possible; the earliest one is returned.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (CompareTextAnsi(items_[i]->FieldName, FieldName) == 0) return static_cast<int>(i);
    return -1;
}
