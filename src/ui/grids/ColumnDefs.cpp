/*
 * Keeps an ordered list of column definitions and rebuilds a user's layout by matching stored rows
 * to the base list by field name, so captions, fonts and flags come from the base.
 */
#include "ui/grids/ColumnDefs.h"

#include "core/data/StrProc.h"

#include <charconv>

// Each definition has its own allocation, so the returned reference survives later additions until
// Clear.
TColumnDef& TColumnDefs::Add(TColumnDef Def) {
    items_.push_back(std::make_unique<TColumnDef>(std::move(Def)));
    return *items_.back();
}

int TColumnDefs::IndexOfField(std::string_view FieldName) const {
    const std::string wanted = UpperCaseAnsi(FieldName);
    for (size_t i = 0; i < items_.size(); ++i)
        if (UpperCaseAnsi(items_[i]->FieldName) == wanted) return int(i);
    return -1;
}

void TColumnDefs::LoadRows(const std::vector<TGridColumnSettingRow>& Rows, const TColumnDefs& Base) {
    Clear();
    for (const TGridColumnSettingRow& r : Rows) {
        const int b = Base.IndexOfField(r.ColumnFieldName);
        if (b < 0) continue;  // the form no longer has that column
        TColumnDef d = Base.Items(b);
        d.Index = r.ColumnIndex;
        d.Width = r.ColumnWidth;
        Add(std::move(d));
    }
}
