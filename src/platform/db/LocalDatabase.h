#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/QuerySource.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx::db {

// An error of the local table engine (SQLite text and result code).
class LocalDbError : public DataSetError {
public:
    LocalDbError(const std::string& message, int code) : DataSetError(message), code_(code) {}
    int code() const { return code_; }
    // Another connection or an open table holds the file.
    bool isBusy() const;

private:
    int code_;
};

// The workstation's local working tables: one SQLite file per table
// ("<folder>/<Name>.db", holding one table of that name and its indexes), so
// a table can be listed, copied and deleted as a file and a committed write
// survives a crash of the program.
//
// Local SQL runs with named parameters (":Name", bound, never spliced):
// CREATE TABLE / CREATE [UNIQUE] INDEX put the table and its indexes into the
// table's own file; DROP TABLE deletes the file; DROP INDEX takes "Table.Index"
// or a plain index name; SELECT, INSERT, UPDATE, DELETE, aggregates and joins
// may use any tables of the folder (the files they name are attached as
// needed). ALTER TABLE ... RENAME is refused (the file keeps the name).
//
// Column types map to fields by their declared type: INTEGER/INT/SMALLINT/
// BIGINT, VARCHAR(n)/CHAR(n), TEXT/MEMO (memo), BLOB, FLOAT/DOUBLE/REAL,
// NUMERIC(p,s)/DECIMAL(p,s) with s 1..4, MONEY and CURRENCY (exact money),
// BOOLEAN, DATE, TIME, TIMESTAMP/DATETIME. Money is kept as a REAL and read
// back rounded to 4 decimals, which restores the exact value for amounts
// below 10^11; dates as ISO text ("yyyy-mm-dd[ hh:nn:ss[.zzz]]", a midnight
// time stamp as the date alone) so that they sort and compare as text. A
// column without declared type (an expression, a sum) takes the type of
// its first value: a sum of money comes back as a Float, whose asCurrency()
// is exact again.
//
// One object per folder and thread. Statements run in autocommit unless a
// transaction is started; a transaction begins with its first statement and
// can only use the tables it attached by then plus those named in
// startTransaction() (SQLite cannot attach files inside a transaction). A
// transaction over several tables is committed all or nothing, also when the
// program dies half-way.
//
// Table files are the user's own (mode 0600) and are never reached through a
// link. Local SQL is checked by what it compiles to: it cannot attach other
// files, run pragmas other than table_info, call functions that touch files
// or write outside the table files.
class LocalDatabase : public QuerySource {
public:
    explicit LocalDatabase(std::filesystem::path folder);  // creates the folder when missing
    ~LocalDatabase() override;
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // ---- tables as files ---------------------------------------------------
    std::vector<std::string> tableNames() const;  // sorted
    bool tableExists(std::string_view name) const;
    // Path of the table's file (whether or not it exists). Raises
    // LocalDbError for names that are not plain names (letters, digits, _ $).
    std::filesystem::path tableFile(std::string_view name) const;
    void dropTable(std::string_view name);  // refuses while a LocalTable has it open
    // Marks a table (made or to be made) whose file nobody reads after a
    // crash of the program: a working table dropped when its work ends, with
    // a name no later run takes over unseen. Its file is written without
    // syncs and its journal kept in memory, so that committing it costs no
    // wait for the disk; a rollback still undoes what the transaction wrote.
    // A crash may leave the file unreadable.
    void setScratch(std::string_view name);
    void copyTable(std::string_view from, std::string_view to);  // replaces `to`
    // Column definitions and indexes of a table (attaching it).
    std::vector<FieldDef> tableFields(std::string_view name);
    std::vector<IndexDef> tableIndexes(std::string_view name);
    // The primary key fields ("A;B"), or "".
    std::string primaryKey(std::string_view name);
    // Each column's affinity, in field order, by the engine's rules for its
    // declared type: 'I'nteger, 'T'ext, 'B'lob (none), 'R'eal, 'N'umeric.
    std::vector<char> columnAffinities(std::string_view name);
    // What a read of a column of that affinity gives back (before the
    // field's conversion) after Written was stored in it, or nothing where
    // that cannot be told without reading (a text the engine may take for a
    // number, a number into a text column, NaN).
    static std::optional<Value> readBackOf(Value written, char affinity);

    // ---- local SQL -------------------------------------------------------------
    int64_t execSql(std::string_view sql, const Params& params = {});
    // The first column of the first row, null when there is no row.
    Value selectValue(std::string_view sql, const Params& params = {});

    void startTransaction(const std::vector<std::string>& tables = {});
    void commit();
    void rollback();
    bool inTransaction() const { return txState_ != Tx::None; }
    // The rowid of the row this connection inserted last.
    int64_t lastInsertRowId() const;

    // ---- QuerySource -------------------------------------------------------------
    std::unique_ptr<RowCursor> openCursor(const std::string& sql, const Params& params) override;
    int64_t execute(const std::string& sql, const Params& params) override;
    std::unique_ptr<ApplyScope> beginApply() override;
    std::vector<std::string> tableColumns(const std::string& table) override;
    std::string sqlIdentifier(const std::string& name) const override;
    bool isLockConflict(const std::exception& e) const override;

    // ---- for LocalTable ----------------------------------------------------------
    // Holds a table file shared or exclusively (an advisory lock that other
    // LocalTables, in this process or another, respect); raises LocalDbError
    // when the table is held the other way.
    class TableLock;
    std::unique_ptr<TableLock> lockTable(std::string_view name, bool exclusive);
    // Name of the table as its file has it (the case it was created with).
    std::string canonicalName(std::string_view name) const;

    sqlite3* handle() const { return db_; }

    // Counts what this object ran that may have changed a table (statements
    // other than reads, rollbacks, drops, copies): an unchanged count means
    // this connection wrote nothing meanwhile.
    uint64_t writeCount() const { return writes_; }
    // Changes when another connection commits to the table's file, and when
    // the file is attached anew (the version of a detached file is unknown).
    struct FileVersion {
        uint64_t attached = 0;
        int64_t data = -1;
        bool operator==(const FileVersion&) const = default;
    };
    FileVersion fileVersion(std::string_view name);

    struct Prepared;
    // One statement prepared once and run again and again (a large batch of
    // INSERTs): run() binds its values to the :Name parameters in the order
    // they first appear in the text. Only for DML on existing tables.
    class Repeated;
    std::unique_ptr<Repeated> prepareRepeated(std::string_view sql);
    // Prepares local SQL (attaching what it names) and binds the parameters.
    std::unique_ptr<Prepared> prepare(std::string_view sql, const Params& params);

private:
    enum class Tx { None, Pending, Active };
    struct Rewritten;

    // Statements of the connection's own run unchecked while one lives.
    struct Trusted {
        explicit Trusted(LocalDatabase& db) : db_(db) { ++db_.trusted_; }
        ~Trusted() { --db_.trusted_; }
        LocalDatabase& db_;
    };
    static int authorize(void* self, int action, const char* a1, const char* a2, const char* database,
                         const char* trigger);
    static int judge(int action, const char* a1, const char* a2, const char* database);
    void copyPrivately(const std::filesystem::path& from, const std::filesystem::path& to);

    Rewritten rewrite(std::string_view sql);
    void attach(const std::string& name, bool create);
    void ensureAttached(const std::vector<std::string>& names, bool createFirst);
    void detach(const std::string& name);
    void detachAll();
    void applyScratch(const std::string& name);
    void beginIfPending();
    int64_t run(std::string_view sql, const Params& params);
    std::unique_ptr<Prepared> prepareUnbound(std::string_view sql, std::vector<std::string>* tables);
    void bindValue(sqlite3_stmt* stmt, int pos, const Value& value, const std::string& name);
    static std::string parameterName(sqlite3_stmt* stmt, int pos, std::string_view sql);
    [[noreturn]] void fail(const std::string& what, int code) const;
    std::string findTable(std::string_view name) const;  // "" when no file

    std::filesystem::path folder_;
    sqlite3* db_ = nullptr;
    std::list<std::string> attached_;  // most recently used first
    std::map<std::string, uint64_t> attachedAs_;  // each attached file's attaching, numbered
    std::vector<std::string> scratch_;  // see setScratch()
    uint64_t attachings_ = 0;
    uint64_t writes_ = 0;
    std::vector<std::string> txTables_;
    Tx txState_ = Tx::None;
    int attachLimit_ = 10;
    int trusted_ = 0;
    bool refused_ = false;  // the authorizer turned down part of the statement being prepared
};

// A table file is held by an open descriptor with flock(2).
class LocalDatabase::TableLock {
public:
    TableLock(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    const std::string& name() const { return name_; }

private:
    int fd_;
    std::string name_;
};

class LocalDatabase::Repeated {
public:
    ~Repeated();
    Repeated(const Repeated&) = delete;
    Repeated& operator=(const Repeated&) = delete;
    int64_t run(const std::vector<Value>& values);  // rows changed

private:
    friend class LocalDatabase;
    Repeated(LocalDatabase& db, std::string_view sql);
    LocalDatabase& db_;
    std::string sql_;
    std::unique_ptr<Prepared> p_;
    std::vector<std::string> tables_;
    std::vector<std::string> names_;
};

} // namespace qx::db
