#pragma once

// The print and preview a list window's navigator falls back on when the
// window gives it no print or preview command of its own: the grid bound to
// the navigator's data source, under the window's caption. The report layer
// installs them at start-up (every grid then prints through one report);
// without it the buttons do nothing.

#include <functional>
#include <string>

namespace qx::ui {
class DataGrid;
}

struct TGridPrintHooks {
    std::function<void(qx::ui::DataGrid& Grid, const std::string& Title)> Print, Preview;
};
TGridPrintHooks& GridPrintHooks();
