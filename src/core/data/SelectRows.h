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

// The rows of a read taken a packet at a time, the query left open between
// packets while other statements of the connection run: a read of a million
// rows holds one packet, not the rows. It reads where SelectRows does.
//
//   TSelectedRowStream rows(database, "select ... order by ...", params);
//   while (const std::vector<qx::db::Value>* r = rows.Peek()) ... rows.Take() ...
class TSelectedRowStream {
public:
    TSelectedRowStream(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params = {},
                       int Packet = 500);
    ~TSelectedRowStream();
    TSelectedRowStream(const TSelectedRowStream&) = delete;
    TSelectedRowStream& operator=(const TSelectedRowStream&) = delete;

    // The next row without taking it; null after the last.
    const std::vector<qx::db::Value>* Peek();
    // Takes the row Peek gave (which must not be null).
    std::vector<qx::db::Value> Take();
    // The column names, known once a row was read.
    const std::vector<std::string>& Columns() const { return columns_; }

private:
    std::unique_ptr<TReadQuery> query_;
    std::vector<std::vector<qx::db::Value>> packet_;
    size_t at_ = 0;
    bool ended_ = false;
    std::vector<std::string> columns_;
};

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
    // Writes the given columns (each its value under its own name) of the
    // row of Table whose Id is given, by one UPDATE of those columns alone,
    // prepared once a run for each set of them: a row changed in one field
    // writes that field, which costs the engine less than all of them.
    // Nothing is written for no columns.
    void UpdateById(std::string_view Table, const TSqlParamValues& Columns, const qx::db::Value& Id);

private:
    TcsExecSQLQuery& prepared(const std::string& Sql);
    std::string database_;
    std::string updateText_;  // the last UPDATE's text, its room kept for the next
    std::map<std::string, std::unique_ptr<TReadQuery>, std::less<>> reads_;
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>, std::less<>> execs_;
};
