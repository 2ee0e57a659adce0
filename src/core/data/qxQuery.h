#pragma once

// The program's editable query: a client dataset that reads its rows from a
// connection through an inner statement query and writes its change log back
// with statements keyed on KeyFields only.
//
//   TcsQuery q;
//   q.SetDatabaseName("RADerovi");
//   q.SetSqlText("select Id, Code, Name from Goods where IdGroup = :IdGroup");
//   q.ParamByName("IdGroup")->set(12);
//   q.KeyFields = "Id; Code";          // "Id" when empty
//   q.NoUpdateFields = "Name";         // never written back
//   q.open();
//   q.edit(); q["Code"].setAsString("A-1"); q.post();
//   q.ApplyUpdates();                  // UPDATE Goods SET CODE = :CODE WHERE ID = :Old_ID AND CODE = :Old_CODE
//
// Reads run in the connection's long read-only transaction (or in a
// read-write transaction of the query's own with IsRWTransaction, or in the
// global transaction while one is open); an apply runs in the statement
// transaction and is committed at once. A query whose DataSource shows
// another dataset is its detail: it takes its parameters from the master's
// current record and reads again whenever the master moves.

#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/QuerySource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The base of the program's client datasets.
class TqxClientDataSet : public qx::db::ClientDataSet {
public:
    using qx::db::ClientDataSet::ClientDataSet;
};

// What links a client dataset to the connection: reads through cursors in the
// transaction of the inner query's level, runs an apply's statements in the
// transaction the query chose for it, and checks table and column names
// against the database catalogue.
class TqxDatasetProvider : public qx::db::QuerySource {
public:
    explicit TqxDatasetProvider(TqxSQLQuery& query) : query_(query) {}

    // The table that receives the updates; answered by the query's
    // MainTableName when that is set.
    std::function<std::string()> OnGetTableName;

    // The transaction an apply runs in (0: a short transaction of its own,
    // committed with the apply), and whether the apply's commit also commits
    // that transaction (the statement transaction) or leaves it to its owner.
    uint32_t ApplyTransactionLevel = 0;
    bool CommitApplyTransaction = false;

    std::unique_ptr<qx::db::RowCursor> openCursor(const std::string& sql, const qx::db::Params& params) override;
    int64_t execute(const std::string& sql, const qx::db::Params& params) override;
    std::unique_ptr<qx::db::ApplyScope> beginApply() override;
    std::vector<std::string> tableColumns(const std::string& table) override;
    std::string sqlIdentifier(const std::string& name) const override;
    bool isLockConflict(const std::exception& e) const override;

    // Column definitions of a statement without fetching rows.
    std::vector<qx::db::FieldDef> describe(const std::string& sql);

private:
    TqxSqlConnection& connection() const;

    TqxSQLQuery& query_;
};

// Field kind of a Firebird column in the dataset model.
qx::db::FieldDef FieldDefOfColumn(const qx::db::ColumnInfo& column);

class TqxQuery : public TqxClientDataSet, public TConnectionDataSet {
public:
    TqxQuery();
    ~TqxQuery() override;

    // ---- connection ----------------------------------------------------------------
    // Stores the name and binds to the connection it names; the binding stays
    // as it was when no connection has that name.
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string Name);
    // Closes the query when the connection changes.
    void BindConnection(TqxSqlConnection* Connection);
    TqxSqlConnection* GetConnection() const { return SQLQuery.SQLConnection(); }

    // ---- statement ---------------------------------------------------------------
    const std::string& SqlText() const { return sql(); }
    // A different text closes the query. Parameters of the new text are "not
    // set" until code sets them; at the next open each of them that is still
    // not set takes the value it had at the last open (CopyParams).
    void SetSqlText(std::string Text);
    std::vector<std::string> SQL() const;
    void SetSQL(const std::vector<std::string>& Lines);
    void AddSQL(std::string_view Line);

    // The parameter of that name, or nullptr when the statement has none.
    qx::db::Param* ParamByName(std::string_view Name);
    int ParamCount() const { return params().count(); }
    int64_t RowsAffected() const { return rowsAffected_; }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return prepared_; }

    // Runs the statement as a statement query would: in the statement
    // transaction (the global one while it is open), waiting out lock
    // conflicts, committed at once.
    int64_t ExecSQL();

    // ---- writing back ----------------------------------------------------------------
    // Key fields for applying updates, separated by "," or ";" (blanks
    // ignored); empty means "Id". A field that is also named in NoUpdateFields
    // is neither a key nor written.
    std::string KeyFields;
    std::string NoUpdateFields;
    // The table that receives the updates; empty: the first table after FROM.
    std::string MainTableName;

    bool IsRestrictAutoTransaction = false;
    // Read (and apply) in a read-write transaction of the query's own, which
    // is committed when the query closes, reopens or is destroyed.
    bool IsRWTransaction = false;
    // Accepted from form definitions; no behaviour of their own.
    bool UniDirectional = false;
    bool CachedUpdates = false;

    // Writes the change log. Nothing is written when any change is refused:
    // the apply is rolled back, the log kept, and qx::db::ApplyUpdatesError
    // raised with the server's message (kept in LastErrorText()).
    void ApplyUpdates();
    // Kept so that callers can write apply-then-commit as for local tables.
    void CommitUpdates() {}
    const std::string& LastErrorText() const { return lastError_; }

    // Checks the columns of the statement and notes that the fields are built;
    // a column of a kind the program does not handle shows the error box
    // "qxQuery.ReadFields: Тип поля '<name>' не найден !!!!" and stops.
    void ReadFields();
    bool FieldsBuilt() const { return fieldsBuilt_; }
    void ClearRequiredFlags();
    // Fetches every packet; false when the query does not use packets.
    bool FetchAll();
    bool FetchedAll() const { return fetchedAll_; }
    // Set by the incremental search when it empties the query under a too
    // short LIKE filter (the dataset's emptied flag); cleared at close.
    bool EmptiedMark() const { return emptied(); }
    void SetEmptiedMark(bool On) { setEmptied(On); }

    // ---- master-detail ---------------------------------------------------------------
    qx::db::DataSource* DataSource() const { return masterSource(); }
    void SetDataSource(qx::db::DataSource* Source);

    // The inner query: connection, statement and transaction level.
    TqxSQLQuery SQLQuery;
    TqxDatasetProvider& Provider() { return provider_; }
    // Id of the query's own read-write transaction; 0 when it has none.
    uint32_t OwnTransactionId() const { return ownDesc_.TransactionID; }

    // ---- TConnectionDataSet --------------------------------------------------------
    std::string ClassName() const override { return "TqxQuery"; }
    bool IsActive() const override { return active(); }
    void CloseDataSet() override { close(); }
    uint32_t BoundTransactionLevel() const override { return SQLQuery.TransactionLevel; }
    std::string LoggedSqlText() const override { return sql(); }
    void ConnectionDestroyed() override;

protected:
    void openData() override;
    void closeData() override;

    // The connection, raising when there is none.
    TqxSqlConnection& Connection() const;
    // Commits the query's own transaction (rolls it back when that fails or
    // the connection is closed); a commit error reaches the caller.
    void EndOwnTransaction();
    void CopyParams();
    // Effective key and no-update lists for an apply.
    std::vector<std::string> EffectiveKeyFields() const;

private:
    TqxDatasetProvider provider_;
    std::string databaseName_;
    qx::db::Params savedParams_;
    TTransactionDesc ownDesc_;
    bool fieldsBuilt_ = false;
    bool fetchedAll_ = false;
    bool prepared_ = false;
    std::string lastError_;
    int64_t rowsAffected_ = 0;
    bool destroying_ = false;
};

// Splits "Id; Code" or "A,B" into upper-cased names, blanks removed.
std::vector<std::string> SplitKeyFieldList(std::string_view Names);

// Whether the program has fields for columns of this kind (numbers, texts,
// dates, money, Booleans, memos and binary data).
bool IsHandledFieldType(qx::db::FieldType Type);
