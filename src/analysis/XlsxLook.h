#pragma once

// The look of a sheet (SheetLayout.h) in an XLSX file: one format per
// distinct cell look, merged ranges, row heights, column widths, grouped
// rows and columns, frozen panes, page breaks, protection, hidden sheets
// and formulas with their last values.

#include "analysis/Workbook.h"

#include <xlsxwriter.h>

#include <map>
#include <string>

namespace qx::analysis {

class XlsxLooks {
public:
    explicit XlsxLooks(lxw_workbook* book) : book_(book) {}

    // The format of a cell: its look, with the number format `dateCode`
    // when its look names none (dates); nullptr for the plain look.
    lxw_format* formatOf(const CellLook& look, const std::string& dateCode = {});
    // What the sheet's cells do not carry: merges, sizes, outline, panes,
    // breaks, protection, visibility, and the cells that have a look and
    // no value.
    lxw_error applySheet(lxw_worksheet* sheet, const Worksheet& source);
    // A cell with a formula: written as the formula with its value.
    bool writeFormula(lxw_worksheet* sheet, const Worksheet& source, int row, int col, lxw_error& result);

private:
    lxw_workbook* book_;
    std::map<std::string, lxw_format*> formats_;
};

} // namespace qx::analysis
