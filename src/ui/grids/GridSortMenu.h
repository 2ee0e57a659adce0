#pragma once

// The sort menu of the data grids: one entry per column that may be sorted,
// in column order, the current sort ticked; picking an entry sorts by the
// field of the first column with that caption. Each grid decides which
// columns may be sorted and what is ticked; the menu itself is this one.

#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <string>
#include <vector>

struct TGridSortEntry {
    std::string Caption, FieldName;
    bool Checked = false;
};

class TGridSortMenu {
public:
    using ColumnTest = std::function<bool(const qx::ui::GridColumn& Column)>;
    using FieldTest = std::function<bool(const std::string& FieldName)>;
    using Pick = std::function<void(const std::string& FieldName)>;

    // The entries of the grid's columns that pass Sortable.
    static std::vector<TGridSortEntry> Entries(const qx::ui::DataGrid& Grid, const ColumnTest& Sortable,
                                               const FieldTest& Checked);
    // The column a picked caption stands for ("&" marks taken out): the
    // first one with that caption; null when none has it.
    static const qx::ui::GridColumn* ColumnOfCaption(const qx::ui::DataGrid& Grid, std::string Caption);
    // Fills Menu with the entries (its old items go); a picked item hands the
    // field of its caption's column to OnPick. False when there is no entry.
    static bool Fill(qx::ui::PopupMenu& Menu, const qx::ui::DataGrid& Grid, const std::vector<TGridSortEntry>& Entries,
                     Pick OnPick);
};
