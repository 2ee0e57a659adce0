#pragma once

// The statements of the payment links run on the business object's
// connection (in its global transaction when one is open).

#include "core/data/ReadQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Value.h"
#include "platform/value/DateTime.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace payments_sql {

using Params = std::vector<std::pair<std::string, qx::db::Value>>;

// Runs a statement; the number of rows it touched.
int64_t Exec(TqxSqlConnection& Conn, const std::string& Sql, const Params& P);
// Every row of a read.
TSelectedRows Rows(TqxSqlConnection& Conn, const std::string& Sql, const Params& P);
// The same through a query kept prepared (the parameters set anew).
int64_t Exec(TcsViewQuery& Query, const Params& P);
TSelectedRows Rows(TcsViewQuery& Query, const Params& P);
// A date as a parameter: NULL for the empty date.
qx::db::Value DateValue(TDateTime Date);

} // namespace payments_sql
