/*
 * Rebuilds a grid layout by copying base definitions that match the stored field names, ignoring
 * case.
 */
#include "ui/grids/csColumnDefs.h"

#include "core/data/StrProc.h"

#include <charconv>

TqxColumnDef& TqxColumnDefs::Add(TqxColumnDef Def) {
    // Each definition is allocated separately, so a returned reference survives later additions.
    items_.push_back(std::make_unique<TqxColumnDef>(std::move(Def)));
    return *items_.back();
}

int TqxColumnDefs::IndexOfName(std::string_view FieldName) const {
    const std::string wanted = UpperCaseAnsi(FieldName);
    for (size_t i = 0; i < items_.size(); ++i)
        if (UpperCaseAnsi(items_[i]->FieldName) == wanted) return int(i);
    return -1;
}

void TqxColumnDefs::LoadRows(const std::vector<TGridColumnSettingRow>& Rows, const TqxColumnDefs& Base) {
    Clear();
    for (const TGridColumnSettingRow& r : Rows) {
        const int b = Base.IndexOfName(r.ColumnFieldName);
        if (b < 0) continue;  // the form no longer has that column
        TqxColumnDef d = Base.Items(b);
        d.Index = r.ColumnIndex;
        // A stored width that differs from the base also sets WidthMarker to -1.
        d.SetWidth(r.ColumnWidth);
        Add(std::move(d));
    }
}
