#pragma once

// The read query of the program: lists, lookups and single values.
//
//   TcsViewQuery q;
//   q.SetDatabaseName("RADerovi");
//   q.SetSQL("select Id, Name from Label where IdCategory = :IdCategory");
//   q.ParamByName("IdCategory") = 12;
//   q.open();
//   for (; !q.eof(); q.next()) ... q["Name"].asString() ...
//
// It reads in the connection's long read-only transaction, or in the global
// transaction while one is open, or in the transaction JoinTransactionLevel
// names (a caller that reads inside its own writing transaction). Rows come
// in packets as the dataset is walked. Closing the query ends no transaction.

#include "core/data/Variant.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Firebird.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TcsViewQuery : public qx::db::DataSet, public TSQLQuery, public TConnectionDataSet {
public:
    TcsViewQuery();
    ~TcsViewQuery() override;

    // When set, the query never starts, joins or ends a transaction of its
    // own choice; it reads in a transaction of its own kept while it is open.
    bool IsRestrictAutoTransaction = false;
    // A transaction id to read in instead (0: none).
    int16_t JoinTransactionLevel = 0;
    // Rows fetched at a time as the dataset is walked.
    int PacketRecords = 50;
    // For a query read whole at every open, no cursor of it left open
    // between reads: its statement stays prepared when a read takes another
    // transaction than the one before (a statement serves any transaction
    // of its attachment).
    bool KeepStatementAcrossTransactions = false;

    void SetSQLConnection(TqxSqlConnection* Connection) override;

    // Moves to the last record (fetches every row).
    void Last() { last(); }

    // Opens, takes every row into Rows straight from the statement (the
    // values as the fields would give them, no records kept) and closes
    // again; returns the column names. For a query of no fields or handlers
    // of its own, which give nothing a record would add.
    std::vector<std::string> ReadAllRows(std::vector<std::vector<qx::db::Value>>& Rows);
    // The same a packet of PacketRecords rows at a time, the query left open
    // between packets (other statements of its transaction may run then):
    // the first call opens, each call puts the next rows into Rows, and
    // false, with Rows empty, means there are no more (the query is closed).
    bool ReadNextRows(std::vector<std::vector<qx::db::Value>>& Rows);

    // Runs a statement that gives one row at most (a generator's draw from a
    // one-row table) in the transaction an open would read in, with one call
    // of the server; the row's values as the server gives them. False when
    // there is none. The query must not be open.
    bool SelectSingleton(std::vector<qx::db::Value>& Row);

    // A read query: its rows are never edited, inserted or deleted.
    bool canModify() const override { return false; }
    bool allFetched() const override { return !cursor_; }

    // Runs the text as a statement (no lock-conflict wait) in the statement
    // transaction, committed at once; inside a global transaction it runs
    // there and commits nothing.
    int64_t ExecSQL() override;

    // The number of rows the statement gives, counted by the server with
    // the same parameters.
    int RecordCount();

    // The statement that RecordCount runs for a statement of that many columns.
    static std::string CountStatement(std::string_view SQLText, size_t ColumnCount);

    // ---- TConnectionDataSet --------------------------------------------------------
    std::string ClassName() const override { return "TcsViewQuery"; }
    bool IsActive() const override { return active(); }
    void CloseDataSet() override { close(); }
    uint32_t BoundTransactionLevel() const override { return TransactionLevel; }
    std::string LoggedSqlText() const override { return SQLText(); }
    void ConnectionDestroyed() override;

protected:
    void openData() override;
    bool fetchMore() override;
    void closeData() override;
    void StatementChanging() override;

private:
    // Picks the transaction to read in (the before-open rule); opens the
    // connection when needed. Returns the transaction, or nullptr when the
    // query is left to the driver.
    // KeepStatement: a statement prepared for another transaction is kept
    // (one run by a single call, which no open cursor ties to its level).
    void ChooseReadTransaction(bool KeepStatement = false);
    qx::db::Transaction& ReadTransaction();

    std::unique_ptr<qx::db::Cursor> cursor_;
    std::unique_ptr<qx::db::Transaction> ownTransaction_;
    std::vector<qx::db::FieldType> columnTypes_;
    // Where ReadAllRows takes the rows read (else they become records).
    std::vector<std::vector<qx::db::Value>>* rowsOut_ = nullptr;
};

// The first field of the first row of a read on the main connection:
// numbers as floats, dates as dates, texts right-trimmed. A blank text gives
// Unassigned. On an error the memo window "Ошибка!" shows the message and the
// statement, and the result is Unassigned.
Variant SQLSelect(std::string_view SQLText);
// The same for scripts, which keep amounts and ids exact: money and scaled
// numbers as money, integers as 64-bit integers; without a row the value a
// NULL of the column's type gives (0, the empty date, "").
Variant SQLSelectExact(std::string_view SQLText);

// The dataset field type for a column of a query.
qx::db::FieldType FieldTypeOfColumn(const qx::db::ColumnInfo& Column);
