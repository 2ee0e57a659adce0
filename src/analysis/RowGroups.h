#pragma once

// The outline of an exported list: for each grouping field (outermost
// first) a header row above every run of records that share its value,
// the value written there and blanked in the records below, the records
// under each header grouped as one outline level, the header cells in the
// group-header look.
//
// The planner works on the records' values alone and says what to do; the
// executor does it on a sheet. Rows count from 1, as the sheet's do.

#include "analysis/Workbook.h"

#include <string>
#include <vector>

namespace qx::analysis {

struct RowGroupPlan {
    struct Header {
        int level = 0;
        int row = 0;  // where the row is inserted (the rows from there move down)
        std::string value;
    };
    struct Group {
        int level = 0;
        int header = 0;  // the header's row
        int last = 0;    // the group's last row (below the header)
    };
    // In the order they are inserted.
    std::vector<Header> headers;
    // Per level in order, each level's groups in order.
    std::vector<Group> groups;
};

// `values[record][level]`: each record's value of each grouping field, as
// text; the records start at sheet row `firstRow`. Values are compared
// exactly ("a" and "A" are two groups). No records: nothing to do.
RowGroupPlan PlanRowGroups(const std::vector<std::vector<std::string>>& values, int firstRow);

// Carries the plan out on a sheet whose records stand from the plan's first
// row on: inserts the header rows (the cells below move down, their looks
// with them), writes the values into the level's column (`columns[level]`,
// from 1), blanks the level's column in the group's rows, gives those rows
// one more outline level and the header cells `headerLook`.
void ApplyRowGroups(Worksheet& sheet, const RowGroupPlan& plan, const std::vector<int>& columns, const CellLook& headerLook);

} // namespace qx::analysis
