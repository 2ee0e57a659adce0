#pragma once

// Small reads and statements on a named connection with bound parameters,
// for code that wants the rows at once and errors as exceptions.

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"

#include <string_view>

// Every row of a read.
TSelectedRows SelectRows(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params = {});
// Runs a statement (inside the connection's global transaction when one is
// open); raises on failure.
void ExecStatement(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params = {});
