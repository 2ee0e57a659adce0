#pragma once

// The program's connection to the enterprise database. One attachment runs
// several server transactions side by side; every query is bound to one of
// them by its transaction level (the transaction's id):
//
//   - the long read-only transaction, started at every connect and kept open,
//     in which read queries run;
//   - the statement transaction, started just before a statement runs and
//     committed (or rolled back) right after it;
//   - the global transaction that code opens explicitly with
//     StartGlobalTransaction; while it is open every query of the connection
//     joins it;
//   - transactions of a query's own, with ids from the same pool.
//
// Ids are kept in OpenTransactionIds as nine-digit texts so that text order is
// number order. Read-write transactions take odd ids, read-only ones even ids.
//
// A connection is used from one thread. A background worker that needs the
// database opens a connection of its own.

#include "platform/db/Firebird.h"
#include "core/data/MainConnectionName.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The transaction record that the connection and its datasets exchange.
struct TTransactionDesc {
    uint32_t TransactionID = 0;
    uint32_t GlobalID = 0;        // always 0
    uint32_t IsolationLevel = 0;  // TransIsolationReadCommitted or TransIsolationCustom
    uint32_t CustomIsolation = 0;
};

constexpr uint32_t TransIsolationReadCommitted = 0;
constexpr uint32_t TransIsolationCustom = 3;

constexpr uint32_t CustomIsolationReadOnly = 1;
constexpr uint32_t CustomIsolationReadWrite = 2;
// Always added to the custom flags; their meaning is the driver's.
constexpr uint32_t CustomIsolationCommon = 16 + 32 + 256;

class TqxSqlConnection;
class TcsViewQuery;

// A column of a table as the catalogue describes it.
struct TCatalogueField {
    std::string Name;       // upper case, as stored
    int CharLength = 0;     // characters of a text column, 0 otherwise
};

// A dataset that runs in a transaction of a connection. The connection closes
// it when that transaction ends or when the connection is closed or reopened.
// Queries register themselves with the connection they are bound to.
class TConnectionDataSet {
public:
    virtual ~TConnectionDataSet() = default;
    // The class name as the classic code reports it ("TcsViewQuery", "TSQLQuery", ...).
    virtual std::string ClassName() const = 0;
    virtual bool IsActive() const = 0;
    virtual void CloseDataSet() = 0;
    // The level of the transaction the dataset reads in.
    virtual uint32_t BoundTransactionLevel() const = 0;
    // Queries of the program close when their transaction ends; any other
    // dataset still open then is only recorded in the error logs. (A
    // client-dataset query reports the level of the query it reads through.)
    virtual bool ClosesWithTransaction() const { return true; }
    // The statement text, written to the log for a dataset left open.
    virtual std::string LoggedSqlText() const { return {}; }
    // The connection is being destroyed: forget it.
    virtual void ConnectionDestroyed() = 0;
};

class TqxSqlConnection {
public:
    explicit TqxSqlConnection(std::string name = {});
    ~TqxSqlConnection();
    TqxSqlConnection(const TqxSqlConnection&) = delete;
    TqxSqlConnection& operator=(const TqxSqlConnection&) = delete;

    // ---- identity ----------------------------------------------------------------
    // The component name ("RADerovi" for the main connection); queries find
    // a connection by it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    std::string GetDatabaseName() const { return name_; }

    // ---- connecting ----------------------------------------------------------------
    qx::db::ConnectParams Params;
    bool Connected() const;
    // Attaches and runs AfterConnect.
    void Open();
    // Closes every dataset, ends every server transaction and detaches.
    void Close();
    // Runs after every successful connect; InitTransactions unless replaced.
    std::function<void(TqxSqlConnection&)> AfterConnect;
    // Raises when not connected.
    qx::db::Attachment& Attachment();
    // Grows by one at every connect: statements prepared on an earlier
    // attachment must be prepared again.
    uint64_t ConnectGeneration() const { return generation_; }
    // Grows by one each time the connection was found lost (and given up):
    // an operation that sees it grow lost its transaction with it.
    uint64_t LostConnections() const { return lost_; }

    // ---- transaction bookkeeping --------------------------------------------------
    std::set<std::string> OpenTransactionIds;
    TTransactionDesc GlobalTransDesc;
    TTransactionDesc StatementTransDesc;
    TTransactionDesc ReadOnlyTransDesc;
    bool IsGlobalTransaction = false;
    // Off until the enterprise configuration says the driver supports them.
    bool IsROSupported = false;
    bool IsCustomSupported = false;
    bool IsBuiltInDriver = false;

    static std::string FormatTransactionId(uint32_t id);

    // The lowest free id of the right parity.
    uint32_t FreeTransactionId(bool ReadOnly) const;
    // Takes a free id (not yet reserved: StartTrans reserves it) and sets the isolation.
    void FillTransDesc(bool ReadOnly, TTransactionDesc& Desc) const;
    void AddTransactionId(uint32_t Id);
    void RemoveTransactionId(uint32_t Id);
    bool IsTransactionIdReserved(uint32_t Id) const;

    // Reserves the id and starts the transaction on the server (connecting first when needed).
    void StartTrans(const TTransactionDesc& Desc);
    // Starts the transaction of one statement: the shared statement
    // transaction, or a write transaction of the statement's own while the
    // shared one is busy (another statement of the connection is waiting out
    // a lock conflict in it, and this one must not end that work). Gives the
    // transaction started.
    TTransactionDesc StartStatementTransaction();
    // Commits. An id that is not reserved is left alone. A failure always
    // reaches the caller; when the connection was lost it is reopened first.
    void CommitTrans(const TTransactionDesc& Desc);
    // Rolls back, ignoring errors; the id is released unless it is the
    // statement transaction's.
    void RollbackTrans(const TTransactionDesc& Desc);
    // Whether the transaction with this id is running on the server.
    bool InTransaction(uint32_t Id) const;
    // The running server transaction of an id; raises when there is none.
    qx::db::Transaction& Transaction(uint32_t Id);

    void StartGlobalTransaction();
    void CommitGlobalTransaction();
    void RollbackGlobalTransaction();

    // The after-connect handler: reserves the statement and read-only ids and
    // starts the long read-only transaction.
    void InitTransactions();
    // Forgets every reserved id; called before connecting anew.
    void ResetTransactions();
    // Closes the datasets bound to a transaction that has just ended.
    void CloseTransactionDataSets(uint32_t Id);

    // ---- lost connection ----------------------------------------------------------
    // Whether an error means that the attachment is gone.
    static bool IsLostConnectionError(const std::exception& e);
    // Releases every id but the statement transaction's, reopens the
    // connection (a new long read-only transaction) and closes every dataset.
    // A failure to reopen leaves the connection closed; the next query opens it.
    void RecoverLostConnection();
    // Call from a catch block of work on this connection: when the error
    // means a lost connection, the connection is recovered. Never raises.
    void CheckLostConnection(const std::exception& e) noexcept;

    // ---- catalogue ---------------------------------------------------------------
    // The columns of tables (by upper-case name) as the catalogue gave them
    // to this connection, for CatalogueFields: read once per connect and
    // read again after this program may have changed a schema.
    std::map<std::string, std::vector<TCatalogueField>, std::less<>>& CatalogueFieldsCache();
    // The read of a table's columns behind it, kept with the connection so
    // that its statement is prepared once (made by CatalogueFields).
    std::shared_ptr<TcsViewQuery>& CatalogueFieldsQuery() { return catalogueQuery_; }

    // ---- datasets ----------------------------------------------------------------
    void RegisterDataSet(TConnectionDataSet* ds);
    void UnregisterDataSet(TConnectionDataSet* ds);
    const std::vector<TConnectionDataSet*>& DataSets() const { return dataSets_; }
    void CloseDataSets();

private:
    qx::db::TransactionOptions OptionsFor(const TTransactionDesc& Desc) const;
    void EndServerTransactions();
    void EndGlobalTransaction(bool Commit);

    std::string name_;
    std::unique_ptr<qx::db::Attachment> attachment_;
    std::map<uint32_t, std::unique_ptr<qx::db::Transaction>> transactions_;
    std::vector<TConnectionDataSet*> dataSets_;
    uint64_t generation_ = 0;
    uint64_t lost_ = 0;
    std::map<std::string, std::vector<TCatalogueField>, std::less<>> catalogueFields_;
    uint64_t catalogueConnect_ = 0;
    uint64_t catalogueSchema_ = 0;
    // Last: it is a dataset of this connection and forgets it when the
    // connection goes (ConnectionDestroyed) before it is destroyed itself.
    std::shared_ptr<TcsViewQuery> catalogueQuery_;
};

// The main connection (the main window's RADerovi); nullptr before it is made.
extern TqxSqlConnection* MainConnection;

// The connection a query's DatabaseName names: the main connection when its
// name matches (case ignored), else another living connection of that name,
// else the main connection when the name is its database's file (as scripts
// name it); nullptr when there is none.
TqxSqlConnection* FindConnection(std::string_view name);
