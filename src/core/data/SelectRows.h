#pragma once

// Small reads and statements on a named connection with bound parameters,
// for code that wants the rows at once and errors as exceptions.

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class TcsExecSQLQuery;

// Every row of a read.
TSelectedRows SelectRows(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params = {});
// Runs a statement (inside the connection's global transaction when one is
// open); raises on failure.
void ExecStatement(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params = {});

// The reads and statements of one run on a named connection, each prepared
// at its first use and kept for the run's later rows: a loop of inserts pays
// for one preparation. Raises on failure as the functions above do.
class TPreparedStatements {
public:
    explicit TPreparedStatements(std::string_view DatabaseName);
    ~TPreparedStatements();
    TPreparedStatements(const TPreparedStatements&) = delete;
    TPreparedStatements& operator=(const TPreparedStatements&) = delete;

    TSelectedRows Select(const std::string& Sql, const TSqlParamValues& Params = {});
    void Exec(const std::string& Sql, const TSqlParamValues& Params = {});

private:
    std::string database_;
    std::map<std::string, std::unique_ptr<TReadQuery>, std::less<>> reads_;
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>, std::less<>> execs_;
};
