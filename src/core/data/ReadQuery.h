#pragma once

// Whole results of small reads: the generator reads, the settings store and
// the catalogue look-ups take every row of a read query at once.

#include "core/data/csViewQuery.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rows of one read.
struct TSelectedRows {
    std::vector<std::string> Columns;
    std::vector<std::vector<qx::db::Value>> Rows;

    bool Empty() const { return Rows.empty(); }
    // Index of a column by its name (case ignored), or -1.
    int IndexOf(std::string_view Name) const;
    // The value of a named column in a row; raises std::out_of_range for a
    // column the result does not have.
    const qx::db::Value& Field(size_t Row, std::string_view Name) const;
    // The value of a named column in the first row; NULL when there is no
    // row or no such column.
    const qx::db::Value& First(std::string_view Name) const;
};

// Opens the query, takes all its rows and closes it again.
TSelectedRows OpenRows(TcsViewQuery& Query);

// OpenRows for a query kept to read again and again with its statement
// prepared once (Prepare is called when it is not), whichever transaction a
// read takes. It reads where a new query would: in the transaction
// JoinLevel names (0: none), else in the connection's read transaction, the
// global one, or one of its own.
TSelectedRows OpenKeptRows(TcsViewQuery& Query, uint32_t JoinLevel = 0);

// A read query whose whole result is taken at once. It has no fields of its
// own (calculated or looked up), so its rows are taken as they are read,
// without becoming the records of a dataset first.
class TReadQuery : public TcsViewQuery {
public:
    TSelectedRows OpenRows() {
        TSelectedRows result;
        result.Columns = ReadAllRows(result.Rows);
        return result;
    }
};

// One value of the first row (its first column), or null when there is no
// row. Reads on the named connection.
qx::db::Value SelectOneValue(std::string_view DatabaseName, std::string_view Sql,
                             const std::vector<std::pair<std::string, qx::db::Value>>& Params = {});
