#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/QuerySource.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::db {

// One change that the database refused while applying updates.
struct ReconcileError {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    Bookmark record;             // the record in the dataset (empty for a delete)
    std::string message;         // the server's text, or ours for a miss
    int64_t rowsAffected = -1;   // -1 when the statement failed
    bool lockConflict = false;   // the source classified the error as a lock conflict
    std::exception_ptr cause;    // the original error, when there was one
};

// ApplyUpdates failed: nothing was written (the whole apply is rolled back)
// and every change is still in the log.
class ApplyUpdatesError : public DataSetError {
public:
    explicit ApplyUpdatesError(ReconcileError error);
    const ReconcileError& error() const { return error_; }
    bool lockConflict() const { return error_.lockConflict; }

private:
    ReconcileError error_;
};

// An in-memory dataset filled from a query in packets, with a change log.
//
//   ClientDataSet q(&source);          // FirebirdQuerySource or LocalDatabase
//   q.setSql("select Id, Name, Summa from Doc where IdMain = :IdMain");
//   q.setParam("IdMain", 15);
//   q.open();                          // first packet (50 rows by default)
//   q.edit(); q["Name"].setAsString("x"); q.post();   // logged
//   q.applyUpdates();                  // UPDATE Doc SET Name = :Name WHERE Id = :Old_Id
//
// ApplyUpdates writes the log with generated statements on the main table
// (MainTableName, else the first table after FROM), keyed on KeyFields only
// ("Id" when empty): INSERT of the non-null fields, UPDATE of the changed
// fields, DELETE; fields listed in NoUpdateFields and fields that are not
// columns of the main table are never written. Values always travel as bound
// parameters. All statements run in one scope: any refusal (a server error,
// or an UPDATE/DELETE that hits no row or more than one) rolls everything back,
// keeps the whole log and raises ApplyUpdatesError.
//
// The log is applied in the order deletes, updates, inserts, so that a key
// deleted and inserted again works. A detail query (setMasterSource) reopens
// when its master moves: apply its changes on post, or they go with the rows.
//
// Without a source (or after createDataSet()) it is a plain in-memory table:
// declare fields with addFieldDef(), createDataSet(), then Append/Post.
class ClientDataSet : public DataSet {
public:
    ClientDataSet() = default;
    explicit ClientDataSet(QuerySource* source) : source_(source) {}
    ~ClientDataSet() override;

    QuerySource* source() const { return source_; }
    void setSource(QuerySource* source);  // closes when it changes

    // The statement; a different text closes the dataset. Parameters keep
    // the values of names that the new text still has.
    const std::string& sql() const { return sql_; }
    void setSql(std::string sql);
    Params& params() { return params_; }
    const Params& params() const { return params_; }
    // nullptr when the statement has no such parameter.
    Param* paramByName(std::string_view name) { return params_.find(name); }
    void setParam(std::string_view name, Value value);

    // Opens at the end of the statement's order: the statement runs with its
    // trailing ORDER BY reversed and its rows come in from the last one
    // backwards, a packet at a time (see DataSet::readsFromEnd), so a list
    // that shows its newest rows first reads only those. A statement whose
    // order cannot be reversed (none, or followed by ROWS and the like)
    // opens as usual. Holds for the current statement: a new text clears it.
    void setOpenAtEnd(bool on) { openAtEnd_ = on; }
    bool openAtEnd() const { return openAtEnd_; }

    // Rows per packet; 0 or less fetches everything at open.
    int packetRecords() const { return packetRecords_; }
    void setPacketRecords(int n) { packetRecords_ = n; }
    // Fetches the remaining packets; false when the dataset does not use packets.
    bool fetchAll();
    bool allFetched() const override { return !cursor_; }

    const std::string& keyFields() const { return keyFields_; }
    void setKeyFields(std::string fields) { keyFields_ = std::move(fields); }
    const std::string& noUpdateFields() const { return noUpdateFields_; }
    void setNoUpdateFields(std::string fields) { noUpdateFields_ = std::move(fields); }
    const std::string& mainTableName() const { return mainTableName_; }
    void setMainTableName(std::string name) { mainTableName_ = std::move(name); }

    // Posting logs changes for ApplyUpdates (on by default); off for scratch tables.
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    // Returns the number of statements run; raises ApplyUpdatesError.
    int applyUpdates();
    // Forgets the log: inserted records go, modified ones get their fetched
    // values back, deleted ones return.
    void cancelUpdates();
    // Accepts the log as written without applying it.
    void mergeChangeLog();
    const std::string& lastErrorText() const { return lastErrorText_; }

    // Runs the statement (INSERT/UPDATE/DELETE/DDL/procedure) with the
    // parameters; returns rows affected.
    int64_t execSql();

    // Opens an empty in-memory table from fieldDefs().
    void createDataSet();
    // Drops every record, the rows not fetched yet and the log (the dataset
    // stays open, empty, until it is opened again).
    void emptyDataSet();

    // Totals over the whole result: while rows are still to be fetched the
    // server totals the statement (the answer is kept until the query is
    // opened again or its log applied) and the change log not applied yet is
    // added; otherwise, or when the server cannot, the rows here are counted.
    std::vector<Value> aggregates(const std::vector<AggregateAsk>& asks) override;

    // Sees every generated statement before it runs (diagnostics, tests).
    std::function<void(const std::string& sql, const Params& params)> onStatement;

protected:
    void openData() override;
    bool fetchMore() override;
    void closeData() override;
    bool rereadable() const override { return !inMemory_; }
    void writeRecord(RecordData& rec, std::vector<Value>& newValues, bool inserted) override;
    void removeRecord(RecordData& rec) override;
    void masterChanged() override;

private:
    struct DeletedRecord {
        uint64_t id;
        std::vector<Value> values;
        int64_t sourceKey;
    };
    struct ApplyPlan;

    bool fetchRows(int limit);
    std::string resolveMainTable() const;
    std::vector<Value> serverAggregates(const std::vector<AggregateAsk>& asks);

    QuerySource* source_ = nullptr;
    std::string sql_;
    Params params_;
    int packetRecords_ = 50;
    bool openAtEnd_ = false;
    std::unique_ptr<RowCursor> cursor_;
    bool inMemory_ = false;

    std::string keyFields_;
    std::string noUpdateFields_;
    std::string mainTableName_;
    bool logChanges_ = true;
    std::vector<DeletedRecord> deleted_;
    std::string lastErrorText_;
    std::vector<std::pair<std::string, Value>> serverTotals_;  // "SUM:3" -> the server's answer
};

// The first table name after the top-level FROM of a SELECT, or "".
std::string mainTableOf(std::string_view sql);

} // namespace qx::db
