#pragma once

// Print and preview of a data grid through a report built in code, so that
// every grid of the program prints one way: the title with the filter text
// under it, the column titles on every page, one line per row with the
// texts the grid shows (group rows and footers included), and a summary
// line with the grid's footer or, for columns of fractional numbers and
// money, the sum of the column. The columns keep their widths; the paper is
// A4 portrait, A4 landscape or as wide as the columns.
//
//   PreviewGrid(*grdKart, caption());          // the preview window; printed from there
//   auto r = MakeGridReport(grid, "Остатки", "Склад: Основной");

#include <memory>
#include <string>

#include "core/report/Report.h"
#include "platform/ui/DataGrid.h"

namespace qx::report {

// The report of the grid as it is shown now; the rows are read at once.
// Objects: "Title" (title and filter text), "H<n>" column titles, "D<n>"
// cells, "F<n>" the summary line.
std::unique_ptr<TfrReport> MakeGridReport(qx::ui::DataGrid& grid, const std::string& title,
                                          const std::string& filterText = {});

// The grid's print and preview commands: the report shown in the preview
// window (printed, saved or exported from there). The grid's current row
// stays where it was.
void PreviewGrid(qx::ui::DataGrid& grid, const std::string& title, const std::string& filterText = {},
                 bool modal = false);
// The grid's print command without the preview: the same report, the print
// dialog, then the pages. False when cancelled or failed (the reason shown).
bool PrintGrid(qx::ui::DataGrid& grid, const std::string& title, const std::string& filterText = {});

} // namespace qx::report
