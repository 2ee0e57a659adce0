#pragma once

// The lowest level of data access: one attachment to a Firebird database,
// its transactions and prepared statements, over the engine's OO API.
// Objects clean up after themselves: a transaction not committed is rolled
// back, a statement and a cursor release their handles, an attachment
// detaches. Transactions, statements and cursors must not outlive the
// attachment they were made on.

#include "platform/db/DbError.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace qx::db {

struct ConnectParams {
    // A file path opens the database in-process (embedded engine);
    // "host:path" or "host/port:path" reaches a server.
    std::string database;
    std::string user = "SYSDBA";
    std::string password;
    std::string role;
    int dialect = 1;
    std::string charset = "UTF8";
};

// The server and the path of a database given as "host:path" or
// "host/port:path". The host has more than one letter, so that "C:\base"
// stays a file; a path that begins with "/" is a file of this computer.
struct ServerDatabase {
    std::string server;  // "host" or "host/port": what the client reaches
    std::string path;    // the database as the server knows it
};
// Nothing for a database opened by the embedded engine (a file path).
std::optional<ServerDatabase> serverDatabase(std::string_view database);

struct CreateOptions {
    int pageSize = 8192;
    std::string defaultCharset = "WIN1251";
    // Off, a commit does not wait for its pages to reach the disk: only for
    // databases whose loss in a crash costs nothing (scratch and test files).
    bool forcedWrites = true;
};

class Transaction;

// Stops the embedded engine and waits for its threads, when anything of this
// program started it: a program calls it last, with every attachment closed,
// so that no engine thread still runs (a killed attachment's clean-up) while
// the program's exit unloads the engine's code under it.
void ShutdownEngine() noexcept;
// Whether an attachment of this program was taken from under it (killed on
// the server, lost with it): the engine then keeps a thread that takes it
// down and that its shutdown does not stop.
bool AttachmentWasLost() noexcept;
// Whether a service (backup, restore, shutdown) ran in this process: its
// thread in the engine may still be ending after the service said it was
// done, and the engine's shutdown or unload under it crashes. A program
// that ran one ends without unloading the engine.
bool ServiceRanInThisProcess() noexcept;
// How many names of ICU libraries the engine asked for were answered "not
// there" without the loader searching its folders for them (see Firebird.cpp).
std::size_t IcuNamesAnsweredUnsearched() noexcept;

struct TableRowsCounts;

// One table's counts of row changes (Attachment::rowsGeneration), found
// once: a reader that asks them at every write looks nothing up.
class RowsCount {
public:
    explicit RowsCount(std::string_view Table);

private:
    friend class Attachment;
    const TableRowsCounts* counter_;
};

class Attachment {
public:
    static Attachment attach(const ConnectParams& params);
    // Creates a new database in params.dialect with the default character set
    // of the options, and stays attached to it.
    static Attachment create(const ConnectParams& params, const CreateOptions& options = {});
    // Switches a database's forced writes (kept in its header) through an
    // attachment of its own; needs the database's owner or SYSDBA.
    static void setForcedWrites(const ConnectParams& params, bool on);

    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;
    ~Attachment();

    bool isAttached() const;
    // Detaches; a failure to detach cleanly (a lost server) is not an error.
    void detach();
    // Removes the database file; the attachment is gone afterwards.
    void dropDatabase();

    const ConnectParams& params() const;
    int dialect() const { return params().dialect; }

    // "3.0.11" style engine version of the server (or the embedded engine).
    std::string serverVersion();
    // SQL dialect and default character set that the database was created with.
    int databaseDialect();

    // Runs one statement as it stands, without parameters: DDL, procedure and
    // trigger bodies (whose ":var" are their own variables).
    void executeImmediate(Transaction& tx, std::string_view sql);

    // Grows whenever work of this program may have changed a database's
    // schema, through any attachment: a DDL statement, a procedure or block
    // run (its body may run DDL), an immediate statement, and the end of a
    // transaction that ran any of these (other transactions see its changes
    // from then on, or its changes are gone). What the program keeps of a
    // catalogue holds only while this stays; changes made by other programs
    // are seen at the next connect.
    static uint64_t schemaGeneration();
    // Grows whenever a statement of this program may have changed rows of
    // the table (its name upper-cased, as the catalogue has it), through any
    // attachment: an INSERT, UPDATE, DELETE, MERGE or UPDATE OR INSERT that
    // names it; any statement whose text does not tell what it changes (a
    // procedure, a block, DDL, a return to a savepoint); a rollback of a
    // transaction that changed anything. Rows the program keeps of a table
    // hold only while this stays (a select is taken to change nothing).
    static uint64_t rowsGeneration(std::string_view table);
    // The same for a table found once (see RowsCount): no look-up.
    static uint64_t rowsGeneration(const RowsCount& table);
    // Grows as rowsGeneration does, but not by an INSERT: rows the program
    // keeps by their key hold while this stays, though rows may have come.
    static uint64_t rewritesGeneration(const RowsCount& table);

    Firebird::IAttachment* handle() const;

private:
    struct Impl;
    explicit Attachment(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot };
    bool readOnly = false;
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;
    // NO WAIT is the default: a lock conflict comes back at once and the
    // program decides itself how long to wait it out.
    bool wait = false;
    int lockTimeoutSeconds = 0;  // with wait: 0 waits forever
};

class Transaction {
public:
    explicit Transaction(Attachment& attachment, const TransactionOptions& options = {});
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    bool isActive() const;
    void commit();
    void commitRetaining();
    void rollback();
    // Starts again after commit or rollback, with the same options.
    void restart();

    Attachment& attachment() const { return *attachment_; }
    const TransactionOptions& options() const { return options_; }
    Firebird::ITransaction* handle() const { return tra_; }

private:
    friend class Attachment;
    friend class Statement;
    // Work in it may have changed the schema: its end counts as a change.
    void changedSchema();
    void ended();
    // A rollback takes back what it changed: every table counts as changed.
    void rolledBack();

    Attachment* attachment_;
    TransactionOptions options_;
    Firebird::ITransaction* tra_ = nullptr;
    bool changedSchema_ = false;
    bool changedRows_ = false;
};

enum class ColumnType {
    SmallInt, Integer, BigInt, Float, Double, Numeric, Date, Time, TimeStamp,
    Char, VarChar, TextBlob, Blob, Boolean, Null, Unknown
};

struct ColumnInfo {
    std::string name;      // the alias, as the select list names it
    std::string field;     // the underlying column, when there is one
    std::string relation;  // the underlying table, when there is one
    ColumnType type = ColumnType::Unknown;
    int scale = 0;         // decimals of a numeric (positive)
    unsigned size = 0;     // characters of a text column, bytes otherwise
    bool nullable = true;
};

class Cursor;

class Statement {
public:
    // Parameters are written ":Name"; the same name may stand several times.
    Statement(Attachment& attachment, std::string_view sql);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    const std::string& sql() const { return sql_; }

    // Parameter names in order of first appearance (as written).
    std::vector<std::string> paramNames() const;
    bool hasParam(std::string_view name) const;
    // The parameters by position (each name once, in the order of first use),
    // for binding many rows without looking names up.
    size_t paramCount() const;
    const std::string& paramName(size_t index) const;
    void setAt(size_t index, Value value);
    // Throws std::out_of_range for a name the statement does not have.
    void set(std::string_view name, Value value);
    const Value& param(std::string_view name) const;
    void clearParams();

    // Runs the statement; returns the rows it inserted, updated or deleted.
    // A statement that returns one row (EXECUTE PROCEDURE, ... RETURNING)
    // leaves it in outputRow().
    int64_t execute(Transaction& tx);
    const std::vector<Value>& outputRow() const { return output_; }
    // Runs a SELECT that gives one row at most, its row left in outputRow();
    // false when it gives none. More rows than one are an error.
    bool selectSingleton(Transaction& tx);

    // Opens a forward-only cursor over the rows of a SELECT.
    Cursor open(Transaction& tx);

    // Column descriptions of the result (prepares the statement if needed).
    const std::vector<ColumnInfo>& columns(Transaction& tx);

private:
    // Runs the prepared statement with its bound input, its output row (if
    // it has one) into output_.
    void runWithOutput(Transaction& tx, bool hasOutput);
    // Prepares the statement if it is not, counts the rows it may change and
    // puts the bound values into its input message.
    void bindInput(Transaction& tx);
    friend class Cursor;
    struct Impl;
    void prepare(Transaction& tx);

    Attachment* attachment_;
    std::string sql_;
    std::unique_ptr<Impl> impl_;
    std::vector<Value> output_;
};

class Cursor {
public:
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) = delete;
    ~Cursor();

    // Moves to the next row; false at the end (the cursor is closed then).
    bool next();
    const std::vector<Value>& row() const { return row_; }
    const Value& operator[](size_t i) const { return row_.at(i); }
    const std::vector<ColumnInfo>& columns() const;
    // Index of a column by name (case ignored), or -1.
    int indexOf(std::string_view name) const;
    void close();

private:
    friend class Statement;
    struct Impl;
    explicit Cursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::vector<Value> row_;
};

// Convenience for one-off work in a transaction of its own.
int64_t executeSql(Attachment& att, std::string_view sql,
                   std::initializer_list<std::pair<std::string_view, Value>> params = {});
// The first column of the first row, or a null Value when there is no row.
Value selectValue(Attachment& att, Transaction& tx, std::string_view sql,
                  std::initializer_list<std::pair<std::string_view, Value>> params = {});

} // namespace qx::db
