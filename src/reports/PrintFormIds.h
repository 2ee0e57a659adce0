#pragma once

// Print forms are named by their ids in comma lists all over the settings:
// the lists of kinds of movement, objects of accounting, references, shops
// and registers, and the users' report rights. When an entry of the report
// list takes another id, every such list follows it.

#include <string>
#include <string_view>
#include <vector>

struct PrintFormListColumn {
    const char* Table;
    const char* Column;
};

// The columns that hold lists of print-form ids (each table keyed by Id).
const std::vector<PrintFormListColumn>& PrintFormListColumns();

// The list with every whole number equal to OldId written as NewId; the
// separators and every other item stay as they were.
std::string ReplaceIdInList(std::string_view List, int OldId, int NewId);

// Rewrites every list of the database that names OldId, inside the main
// connection's global transaction, which must be open: each list is read
// again there with its row locked. Columns missing from the database are
// passed over. Raises on a failed write.
void RewritePrintFormIdLists(int OldId, int NewId);
