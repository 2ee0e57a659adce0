#pragma once

// The parts the windows of the personal accounts and their documents build
// alike: the navigation bar, the list grid and the named popup items.
//
//   nav = AddNavigationBar(*this);
//   grd = AddListGrid(*this, dsDocumentIO);
//   AddMenuItem(*ppp, nullptr, "N3", "Сортировка", "F3", [this] { grd->ShowSortMenu(); });

#include <functional>
#include <string_view>

class TqxDBGrid;
namespace qx::db {
class DataSource;
}
namespace qx::ui {
class Form;
class MenuItem;
class PopupMenu;
class ToolBar;
} // namespace qx::ui

// The navigation bar at the top of the window, the buttons with their captions.
qx::ui::ToolBar* AddNavigationBar(qx::ui::Form& Owner, std::string_view Name = "nav");

// The read-only grid "grd" filling the window over Source, its rows known by "ID".
TqxDBGrid* AddListGrid(qx::ui::Form& Owner, qx::db::DataSource& Source);

// A named item of the menu, under Parent where one is given; Key is the
// shortcut's text (none: no shortcut).
qx::ui::MenuItem* AddMenuItem(qx::ui::PopupMenu& Menu, qx::ui::MenuItem* Parent, const char* Name, const char* Caption,
                              const char* Key, std::function<void()> Run);
