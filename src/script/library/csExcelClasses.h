#pragma once

// The members of the workbook control TcsExcel as scripts see them: its
// constructor, the eighteen methods that open, read, fill and save a
// workbook, and its eight properties (the data array and its bounds, the
// name lists, alignment and the two flags).

namespace qx::script {
class Unit;
}

void RegisterExcelMembers(qx::script::Unit& U);
