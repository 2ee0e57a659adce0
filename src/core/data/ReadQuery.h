#pragma once

// A small read query that fetches its whole result at once: the generator
// reads, the settings store and the catalogue look-ups use it. It keeps the
// rules of the program's read queries: it reads in the connection's long
// read-only transaction, inside the global transaction while one is open, in
// a transaction the caller names through JoinTransactionLevel, and in a short
// read-only transaction of its own when the connection cannot run several
// transactions (IsRestrictAutoTransaction). The statement stays prepared
// between reads while Prepare() is on.

#include "core/data/qxSQLQuery.h"
#include "platform/db/Firebird.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The rows of one read.
struct TSelectedRows {
    std::vector<qx::db::ColumnInfo> Columns;
    std::vector<std::vector<qx::db::Value>> Rows;

    bool Empty() const { return Rows.empty(); }
    // Index of a column by its name (case ignored), or -1.
    int IndexOf(std::string_view Name) const;
    // The value of a named column in a row; raises std::out_of_range for a
    // column the result does not have.
    const qx::db::Value& Field(size_t Row, std::string_view Name) const;
};

class TReadQuery : public TSQLQuery {
public:
    TReadQuery();

    bool IsRestrictAutoTransaction = false;
    // Above 0: the read runs in that transaction of the connection (the
    // caller reads inside its own writing transaction).
    uint32_t JoinTransactionLevel = 0;

    // Runs the SELECT and returns all its rows. Opens the connection when it
    // is closed; a lost connection is recovered before the error is raised.
    TSelectedRows OpenRows();
};

// One value of the first row (the first column by default), or null when
// there is no row. Reads on the named connection.
qx::db::Value SelectOneValue(std::string_view DatabaseName, std::string_view Sql,
                             const std::vector<std::pair<std::string, qx::db::Value>>& Params = {});
