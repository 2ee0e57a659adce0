/*
 * Builds the entries from the grid's columns, then turns them into menu items. A click goes back
 * from the item's caption to a column, so the grid is asked again at that moment and not when the
 * menu is filled.
 */
#include "ui/grids/GridSortMenu.h"

#include <algorithm>

using namespace qx::ui;

std::vector<TGridSortEntry> TGridSortMenu::Entries(const DataGrid& Grid, const ColumnTest& Sortable,
                                                   const FieldTest& Checked) {
    std::vector<TGridSortEntry> out;
    for (int i = 0; i < Grid.columnCount(); ++i) {
        const GridColumn& c = *Grid.column(i);
        if (!Sortable(c)) continue;
        out.push_back({c.title(), c.fieldName(), Checked(c.fieldName())});
    }
    return out;
}

const GridColumn* TGridSortMenu::ColumnOfCaption(const DataGrid& Grid, std::string Caption) {
    Caption.erase(std::remove(Caption.begin(), Caption.end(), '&'), Caption.end());
    for (int i = 0; i < Grid.columnCount(); ++i)
        if (Grid.column(i)->title() == Caption) return Grid.column(i);
    return nullptr;
}

bool TGridSortMenu::Fill(PopupMenu& Menu, const DataGrid& Grid, const std::vector<TGridSortEntry>& Entries, Pick OnPick) {
    // The loop walks a copy of the list, so deleting items cannot disturb it.
    for (MenuItem* item : std::vector<MenuItem*>(Menu.items().items())) delete item;
    for (const TGridSortEntry& e : Entries) {
        // The handler keeps a reference to Grid, which must outlive the menu's items; OnPick is
        // copied.
        MenuItem* item = Menu.add(e.Caption, 0, [&Grid, OnPick](Component* sender) {
            // A caption that no column has any more picks nothing.
            if (const GridColumn* c = ColumnOfCaption(Grid, static_cast<MenuItem*>(sender)->caption()))
                OnPick(c->fieldName());
        });
        item->setChecked(e.Checked);
    }
    return Menu.items().count() > 0;
}
