#pragma once

// The lower part of the account lists of the bookkeeping windows: the status
// bar at the foot, the search box above it (account numbers are written in
// capitals, so it types capitals) and the read grid of accounts filling the
// rest of the form.

#include <functional>
#include <initializer_list>

class TcsStatusBar;
class TqxDBGrid;
namespace qx::db {
class DataSource;
}
namespace qx::ui {
class Control;
class Edit;
}  // namespace qx::ui

struct AccountListColumn {
    const char* field;
    const char* title;
    int width;
    bool readOnly = false;
    bool checkBox = false;
};

struct AccountListControls {
    TcsStatusBar* statusBar = nullptr;
    qx::ui::Edit* search = nullptr;
    TqxDBGrid* grid = nullptr;
};

// Adds the three in the order that lays them out: status bar, search box,
// then the grid keyed by "ID" over `source`.
AccountListControls AddAccountListControls(qx::ui::Control& parent, std::function<void()> onSearch,
                                           std::initializer_list<AccountListColumn> columns,
                                           qx::db::DataSource* source);
