#pragma once

// The row commands of lists of analytic records: a new, copied or edited
// record goes through its card and the list's current row is filled from
// it in place, so the list keeps its rows, order and position.
//
// A list names the record's columns with a prefix ("CommonSpr_Id",
// "CommonSpr_Name"); columns of addition tables are TABLE + "_" + column.
//
//   if (CommonSprInsertRow(kind, 0, qSpr, "CommonSpr_", tables) > 0) grid->setFocus();

#include <string>
#include <vector>

namespace qx::db {
class DataSet;
}

// Fills the current row from the record: each column C of CommonSpr into
// Prefix + C and C, each table T of Tables into T + "_" + C, empty numbers
// 0, then each NAME=value line of CardValues into the column NAME; posted.
// Nothing for a missing record or a dataset that keeps no rows of its own.
void CommonSprRefreshRow(int Id, qx::db::DataSet& DataSet, const std::string& Prefix,
                         const std::vector<std::string>& CardValues, const std::vector<std::string>& Tables);

// A new record of the kind through its card (SourceId 0: empty; another
// record's id: its values), added as a row at the end of the list or before
// the current row. The new record's id, 0 when nothing was written (refused,
// cancelled, or a copy that gave back its source).
int CommonSprInsertRow(int IdTypeSpr, int SourceId, qx::db::DataSet& DataSet, const std::string& Prefix,
                       const std::vector<std::string>& Tables, const std::vector<std::string>& NamesToReturn = {});
inline int CommonSprCopyRow(int IdTypeSpr, int SourceId, qx::db::DataSet& DataSet, const std::string& Prefix,
                            const std::vector<std::string>& Tables, const std::vector<std::string>& NamesToReturn = {}) {
    return SourceId > 0 ? CommonSprInsertRow(IdTypeSpr, SourceId, DataSet, Prefix, Tables, NamesToReturn) : 0;
}

// Edits the record through its card; after OK the current row, when it is
// that record's, is filled again. True after OK.
bool CommonSprEditRow(int IdTypeSpr, int Id, qx::db::DataSet& DataSet, const std::string& Prefix,
                      const std::vector<std::string>& Tables, bool CheckRight = true,
                      const std::vector<std::string>& NamesToReturn = {});
