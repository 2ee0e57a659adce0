#pragma once

// The query of the workstation's local working tables (the user's private
// folder "DBTEMP" and the like, see LocalDatabase). It has the conveniences
// of the server query: apply on post, lock-conflict waiting on execute and
// post, detail queries that follow their master, and INSERT, UPDATE and
// DELETE statements generated for its cached changes, the old values
// reaching them as ":Old_<field>" parameters.
//
//   TcsBDEQuery q;
//   q.SetDatabaseName("DBTEMP");
//   q.SetSqlText("select * from D_ROWS");
//   q.open();
//   q.InitUpdateObjects("D_ROWS", "Id", "QTY");   // QTY is never written
//   q.edit(); q["NAME"].setAsString("x"); q.Post();
//   q.ApplyUpdates();                             // UPDATE D_ROWS SET ... WHERE ID= :Old_ID

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalDatabase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Pause between retries of a local query's csExecSQL and csPost, in
// milliseconds; the first local query sets it to 5000 when it is still 0.
extern int LocalRetryInterval;

// Local databases by their alias ("DBTEMP"); the main window registers its own.
void RegisterLocalDatabase(std::string_view Alias, qx::db::LocalDatabase* Database);
qx::db::LocalDatabase* FindLocalDatabase(std::string_view Alias);
// The registered aliases, in capitals, sorted.
std::vector<std::string> LocalDatabaseAliases();
// The local database of a folder (the temporary folder of work tables): the
// registered "DBTEMP" when it is that folder, else one of its own kept in Own.
qx::db::LocalDatabase& LocalDatabaseOfFolder(const std::string& Folder, std::unique_ptr<qx::db::LocalDatabase>& Own);
// Makes room for a new work table of that name: the table is dropped, or its
// file removed when the table cannot be; false when the file is still there.
bool ClearLocalTableFile(qx::db::LocalDatabase& Database, const std::string& TableName);

// The statements that write a local query's cached changes, one line each.
struct TUpdateSQL {
    std::vector<std::string> InsertSQL;
    std::vector<std::string> ModifySQL;
    std::vector<std::string> DeleteSQL;
};

class TcsBDEQuery : public qx::db::ClientDataSet {
public:
    TcsBDEQuery();
    ~TcsBDEQuery() override;

    // ---- database and statement ---------------------------------------------------
    const std::string& DatabaseName() const { return databaseName_; }
    // Binds to the local database of that alias; left as it was when none.
    void SetDatabaseName(std::string Name);
    void SetDatabase(qx::db::LocalDatabase* Database);
    qx::db::LocalDatabase* Database() const { return database_; }

    const std::string& SqlText() const { return sql(); }
    void SetSqlText(std::string Text) { setSql(std::move(Text)); }
    qx::db::Param* ParamByName(std::string_view Name) { return paramByName(Name); }
    int RecordCount() const { return recordCount(); }

    bool AutoApplyUpdatesOnPost = false;
    bool AutoCommitUpdatesOnPost = false;
    bool csAutoEnableControls = false;

    // ---- statement builders -----------------------------------------------------------
    // Each needs the query open (else the information box "Набор данных должен
    // быть открыт (Active := True)" and nothing is built) and creates the
    // update object when there is none. Fields are the query's field
    // definitions upper-cased, less the excluded ones (";" or "," separated).
    // Table, key and field names must be plain identifiers.
    virtual void InitInsertSQLQuery(std::string_view TableName);
    virtual void InitModifySQLQuery(std::string_view TableName, std::string_view FieldId);
    virtual void InitInsertSQLQuery(std::string_view TableName, std::string_view NoInsertFields);
    virtual void InitModifySQLQuery(std::string_view TableName, std::string_view FieldId,
                                    std::string_view NoUpdateFields);
    virtual void InitDeleteSQLQuery(std::string_view TableName, std::string_view FieldId);
    virtual void InitUpdateObjects(std::string_view TableName, std::string_view FieldId);
    virtual void InitUpdateObjects(std::string_view TableName, std::string_view FieldId,
                                   std::string_view NoUpdateFields);
    TUpdateSQL* UpdateObject() const { return updateObject_.get(); }
    // The update object, made when there is none (statements given by hand).
    TUpdateSQL& EnsureUpdateObject();

    // ---- writing ---------------------------------------------------------------------
    // Posts a pending edit; with AutoApplyUpdatesOnPost applies the changes.
    void Post();
    // Writes the cached changes in one local transaction: with the update
    // object's statements when it has them (each parameter named after a
    // field takes the new value, ":Old_<field>" the value as read), else with
    // statements keyed on KeyFields. All or nothing: a refusal keeps every
    // change and raises.
    void ApplyUpdates();
    // The changes are written by ApplyUpdates already; kept for callers that
    // write apply-then-commit.
    void CommitUpdates() {}
    void CancelUpdates() { cancelUpdates(); }

    int64_t ExecSQL() { return execSql(); }
    // Execute and post that wait out a locked table file.
    int64_t csExecSQL();
    void csPost();

    void csOpen();
    void csClose();
    void csGotoBookmark(const qx::db::Bookmark& Bookmark);
    void CheckLengthOfStringParam(std::string_view ParName, int L);

    // ---- master-detail ----------------------------------------------------------------
    qx::db::DataSource* DataSource() const { return masterSource(); }
    void SetDataSource(qx::db::DataSource* Source) { setMasterSource(Source); }

protected:
    void closeData() override;
    void removeRecord(qx::db::RecordData& rec) override;

private:
    struct Deleted {
        uint64_t id;
        std::vector<qx::db::Value> values;
    };
    // The field list of a builder; empty (with the box shown) when the query is closed.
    bool BuilderFields(std::string_view Excluded, std::vector<std::string>& Fields);
    void ApplyWithUpdateObject();
    void WaitOutLockConflict(const std::function<void()>& Operation);

    std::string databaseName_;
    qx::db::LocalDatabase* database_ = nullptr;
    std::unique_ptr<TUpdateSQL> updateObject_;
    std::vector<Deleted> deleted_;
};
