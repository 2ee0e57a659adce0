/*
 * Runs TcsBDEQuery against a LocalDatabase made afresh in a temporary directory for each test. The
 * query finds the database by its registered name, keeps edits in a change log, and writes them on
 * ApplyUpdates or, with AutoApplyUpdatesOnPost, on post. Results are checked by reading the table
 * through a second query. Messages go to a recording handler, and the waiting test replaces the
 * wait host, so no window or real delay is needed.
 */
#include "core/data/csBDEQuery.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/csDialog.h"
#include "support/TempDir.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qx::db::Value;
using Lines = std::vector<std::string>;

// Gives each test a D_ROWS table of three rows and a closed query over it. Tests open the query
// themselves, since several settings and the closed state are part of what they check.
class LocalQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        local->execSql("CREATE TABLE D_ROWS (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), QTY FLOAT)");
        local->execSql("INSERT INTO D_ROWS VALUES (1, 'one', 1)");
        local->execSql("INSERT INTO D_ROWS VALUES (2, 'two', 2)");
        local->execSql("INSERT INTO D_ROWS VALUES (3, 'three', 3)");
        // The query knows the database only by this name, so it must be registered before anything
        // is opened.
        RegisterLocalDatabase("DBTEMP", local.get());
        // Every message is recorded and answered with 1, so a test can check both the text and
        // that nothing was shown.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            return 1;
        });
        q = std::make_unique<TcsBDEQuery>();
        q->SetDatabaseName("DBTEMP");
        q->SetSqlText("select ID, NAME, QTY from D_ROWS order by ID");
    }
    void TearDown() override {
        // The query goes first, while its database is still registered; the name is then cleared
        // because the registered pointer would dangle once the fixture is destroyed.
        q.reset();
        SetMessageHandler(previous);
        RegisterLocalDatabase("DBTEMP", nullptr);
    }

    // The rows as the file holds them: "ID/NAME/QTY".
    Lines rows() {
        // A query of its own reads the table, so changes still pending in q do not show up in the
        // result.
        TcsBDEQuery r;
        r.SetDatabaseName("DBTEMP");
        r.SetSqlText("select ID, NAME, QTY from D_ROWS order by ID");
        r.open();
        Lines out;
        for (; !r.eof(); r.next())
            out.push_back(r["ID"].asString() + "/" + r["NAME"].asString() + "/" + r["QTY"].asString());
        return out;
    }

    // Members are destroyed in reverse order, so the directory object outlives the database whose
    // files lie in it.
    qx::test::TempDir dir{"quaxel-bdequery"};
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TcsBDEQuery> q;
    MessageHandler previous;
    std::vector<std::string> messages;
};

TEST_F(LocalQueryTest, StatementBuildersFollowTheFieldsOfTheOpenQuery) {
    q->open();
    q->InitUpdateObjects("D_ROWS", "Id", "QTY");
    ASSERT_NE(q->UpdateObject(), nullptr);
    // QTY was passed as the excluded field, so it appears neither in the column list nor among the
    // parameters, and the same holds for the update below.
    EXPECT_EQ(q->UpdateObject()->InsertSQL,
              (Lines{"INSERT INTO D_ROWS", "(ID", ",NAME", ") VALUES ", "(:ID", ",:NAME", ") "}));
    // The key is both assigned and searched for: :ID carries the new value and :Old_ID the one
    // that was read, so a changed key still finds its row.
    EXPECT_EQ(q->UpdateObject()->ModifySQL,
              (Lines{"UPDATE D_ROWS SET ", "ID= :ID", ",", "NAME= :NAME", "WHERE ID= :Old_ID"}));
    // The delete builder keeps the case of the key as the caller wrote it.
    EXPECT_EQ(q->UpdateObject()->DeleteSQL, (Lines{"DELETE FROM D_ROWS", "WHERE Id= :Old_Id"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LocalQueryTest, BuilderOnAClosedQueryBuildsNothing) {
    // On a closed query the builder reports through the message handler instead of throwing, and
    // creates no update object.
    q->InitInsertSQLQuery("D_ROWS");
    EXPECT_EQ(q->UpdateObject(), nullptr);
    EXPECT_EQ(messages, (Lines{"Набор данных должен быть открыт (Active := True)"}));
    q->open();
    // An open query is not enough: an empty key name is refused too, again with a message and no
    // update object.
    q->InitModifySQLQuery("D_ROWS", "");
    EXPECT_EQ(messages.back(), "Определите FieldId");
    EXPECT_EQ(q->UpdateObject(), nullptr);
}

TEST_F(LocalQueryTest, TableNamesThatAreNotPlainNamesAreRefused) {
    q->open();
    // Names go into the statement text, so the table name and the key name are each checked, and
    // anything beyond a plain name throws.
    EXPECT_THROW(q->InitDeleteSQLQuery("D_ROWS; drop table X", "Id"), std::invalid_argument);
    EXPECT_THROW(q->InitDeleteSQLQuery("D_ROWS", "Id = Id or 1"), std::invalid_argument);
}

TEST_F(LocalQueryTest, BuiltStatementsWriteChangesWithOldValuesAndWithoutTheExcludedField) {
    q->open();
    q->InitUpdateObjects("D_ROWS", "Id", "QTY");
    // The key itself changes: the old key finds the row.
    q->edit();
    (*q)["ID"].setAsInteger(10);
    (*q)["NAME"].setAsString("ten");
    (*q)["QTY"].setAsFloat(99);
    q->post();
    q->next();
    // After the post and the step forward the current row is ID 2, so the log now holds an update
    // of row 1 and a deletion of row 2; the append below adds an insert.
    q->deleteRecord();
    q->append();
    (*q)["ID"].setAsInteger(4);
    (*q)["NAME"].setAsString("four");
    (*q)["QTY"].setAsFloat(44);
    q->post();
    q->ApplyUpdates();
    EXPECT_FALSE(q->hasChanges());
    // Row 1 became 10 but kept its quantity 1, not 99, because QTY is excluded. Row 4 was inserted
    // without a quantity, which reads as empty text.
    EXPECT_EQ(rows(), (Lines{"3/three/3", "4/four/", "10/ten/1"}));
}

TEST_F(LocalQueryTest, RefusedChangeWritesNothingAndKeepsTheLog) {
    q->open();
    q->InitUpdateObjects("D_ROWS", "Id");
    q->edit();
    (*q)["NAME"].setAsString("first");
    q->post();
    q->next();
    q->edit();
    (*q)["ID"].setAsInteger(3);  // taken by another row
    q->post();
    std::string error;
    // The first change is valid by itself, but the second moves row 2 onto the existing key 3. The
    // whole apply is undone: row 1 is still "one", and both changes stay in the log.
    EXPECT_FALSE(ApplyBDEQueryUpdates(*q, true, &error));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(q->changeCount(), 2);
    EXPECT_EQ(rows(), (Lines{"1/one/1", "2/two/2", "3/three/3"}));
}

TEST_F(LocalQueryTest, PostWithAutoApplyWritesAtOnceWithoutUpdateObject) {
    // No statement builder is called in this test; the query is told its key field instead.
    q->setKeyFields("ID");
    q->AutoApplyUpdatesOnPost = true;
    q->open();
    q->edit();
    (*q)["QTY"].setAsFloat(7);
    q->csPost();
    EXPECT_EQ(rows().front(), "1/one/7");
}

// A changed memo or blob is written on post as it is, by either way of
// writing: nothing has to be assigned again before the post to be noticed.
TEST_F(LocalQueryTest, ChangedMemoAndBlobReachTheTableOnPost) {
    local->execSql("CREATE TABLE D_NOTE (ID INTEGER PRIMARY KEY, NOTE MEMO, PIC BLOB)");
    local->execSql("INSERT INTO D_NOTE (ID, NOTE) VALUES (1, 'old')");
    // The length is given explicitly because the first byte is zero; without it the string would
    // end up empty.
    const std::string bytes("\0\xFF\x01", 3);
    // The two passes write different values to the same row, so a second pass that wrote nothing
    // could not pass on what the first one left behind.
    for (bool withUpdateObject : {false, true}) {
        TcsBDEQuery n;
        n.SetDatabaseName("DBTEMP");
        n.SetSqlText("select ID, NOTE, PIC from D_NOTE");
        n.setKeyFields("ID");
        n.AutoApplyUpdatesOnPost = true;
        n.open();
        if (withUpdateObject) n.InitUpdateObjects("D_NOTE", "ID");
        n.edit();
        n["NOTE"].setAsString(withUpdateObject ? "второй" : "первый");
        n["PIC"].setValue(Value(qx::db::Blob{bytes + (withUpdateObject ? "2" : "1")}));
        n.Post();
        EXPECT_FALSE(n.hasChanges());
        EXPECT_EQ(local->selectValue("SELECT NOTE FROM D_NOTE").asString(), withUpdateObject ? "второй" : "первый");
        EXPECT_EQ(local->selectValue("SELECT PIC FROM D_NOTE").get<qx::db::Blob>().bytes,
                  bytes + (withUpdateObject ? "2" : "1"));
    }
}

TEST_F(LocalQueryTest, DetailFollowsItsMaster) {
    local->execSql("CREATE TABLE D_SUB (ID INTEGER PRIMARY KEY, IDROW INTEGER, NAME VARCHAR(20))");
    local->execSql("INSERT INTO D_SUB VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c')");
    qx::db::DataSource source(q.get());
    TcsBDEQuery detail;
    detail.SetDatabaseName("DBTEMP");
    // The :ID parameter takes its value from the master's current row: two detail rows for ID 1,
    // then one for ID 2 after the master moves, with no reopening by the caller.
    detail.SetSqlText("select NAME from D_SUB where IDROW = :ID order by ID");
    detail.SetDataSource(&source);
    q->open();
    detail.open();
    EXPECT_EQ(detail.RecordCount(), 2);
    q->next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail["NAME"].asString(), "c");
    detail.SetDataSource(nullptr);
}

TEST_F(LocalQueryTest, RefreshByIdReturnsToTheSameRow) {
    q->open();
    q->next();
    // The row before the current one disappears behind the query's back. Returning by position
    // would land on ID 3; returning by key finds ID 2.
    local->execSql("DELETE FROM D_ROWS WHERE ID = 1");
    RefreshBDEQueryById(*q);
    EXPECT_EQ((*q)["ID"].asInteger(), 2);
}

// Another program holds the table file while it writes; the statement waits
// in the lock-conflict window, retrying every LocalRetryInterval without the
// statements' attempt limit, and goes through once the file is free.
TEST_F(LocalQueryTest, ExecuteWaitsOutATableHeldByAnotherWriter) {
    ScriptedWaitHost host;
    TDeadLockWaitHost* previousHost = SetDeadLockWaitHost(&host);
    const int savedInterval = LocalRetryInterval;
    // The two intervals differ and the attempt limit is 1, so the final time shows which settings
    // were used: 4-second steps and no stop after one attempt.
    LocalRetryInterval = 4000;
    DeadLockRetryInterval = 3000;
    DeadLockRetryCount = 1;

    // A second LocalDatabase on the same directory plays the other program; its open transaction
    // keeps D_ROWS held.
    qx::db::LocalDatabase other(dir.path() / "DBTEMP");
    other.startTransaction({"D_ROWS"});
    other.execSql("UPDATE D_ROWS SET NAME = 'held' WHERE ID = 3");
    host.onPause = [&](int) {
        // The commit comes at a pause once the host's clock has reached 5 seconds, so the attempt
        // at 4 still meets the lock and the one at 8 succeeds.
        if (other.inTransaction() && host.now >= std::chrono::steady_clock::time_point{} + std::chrono::seconds(5))
            other.commit();
    };
    q->SetSqlText("UPDATE D_ROWS SET QTY = 30 WHERE ID = 3");
    EXPECT_NO_THROW(q->csExecSQL());
    SetDeadLockWaitHost(previousHost);
    LocalRetryInterval = savedInterval;
    DeadLockRetryCount = 10;
    // Tried at 0, 4 and 8 seconds.
    EXPECT_EQ(host.now, std::chrono::steady_clock::time_point{} + std::chrono::seconds(8));
    // Both writes survive: the name from the other writer and the quantity from the waiting
    // statement.
    EXPECT_EQ(rows().back(), "3/held/30");
}

} // namespace
