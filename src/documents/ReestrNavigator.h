#pragma once

// `TShopNavigator`: the navigator tool bar of list windows whose print and
// preview buttons show the grid it serves in the report preview, through a
// report built from what the grid shows. A form that binds its own handler
// replaces the default.
//
//   auto* nav = form->add<TShopNavigator>("nav");
//   nav->Grid = grd;          // the print button now prints grd
//   nav->OnBtnPrint = ...;    // or the form's own printing

#include "core/report/Report.h"
#include "platform/ui/DataGrid.h"
#include "ui/grids/DBToolBar.h"

#include <functional>
#include <memory>
#include <string>

class TShopNavigator : public TDBNavigator1 {
public:
    explicit TShopNavigator(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopNavigator"; }

    // The grid the navigator serves; nothing is printed without one.
    qx::ui::Control* Grid = nullptr;

    // The default print: the grid's report shown in the preview window.
    void DefaultPrint();

    // Where the report of a grid goes; by default to the preview window.
    // Tests put their own.
    static inline std::function<void(qx::report::TfrReport& Report)> PrintReportHook;
};

// The report of a grid (qx::report::MakeGridReport): its title, the column
// titles on every page, one line per row with the texts the grid shows, and
// the footer. The second text stands under the title.
std::unique_ptr<qx::report::TfrReport> MakeGridReport(qx::ui::DataGrid& Grid, const std::string& Title,
                                                      const std::string& Text2);
