/*
 * Runs TcsQuery against a Firebird database shared by the suite, with a second connection that can
 * hold a lock on a row. Edits are posted into the query's change log and applied either plainly,
 * where a lock conflict is raised at once, or through the waiting calls, which retry while the
 * lock is held. Time comes from the fixture's host, whose pause callback lets a test commit,
 * delete or cancel at a chosen moment. Results are read through a separate attachment, so they
 * show only committed data.
 */
#include "core/data/csDBQuery.h"
#include "core/data/MainConnectionName.h"

#include "ConnectionFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

class CsQueryTest : public ConnectionFixture {
protected:
    // The database is created once for the suite; SetUp puts the same two rows back before every
    // test.
    static void SetUpTestSuite() {
        db = std::make_unique<qx::test::FirebirdDatabase>("csquery.fdb");
        db->exec({"create table T (Id integer not null primary key, N integer, S varchar(20))"});
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override {
        db->exec({"delete from T", "insert into T values (1, 0, 'a')", "insert into T values (2, 0, 'b')"});
        Connect(*db);
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("select Id, N from T order by Id");
    }
    void TearDown() override {
        // The query is closed while the connection it uses is still there.
        q.close();
        Disconnect();
    }

    int64_t committedN(int id) {
        // A separate attachment with its own transaction cannot see uncommitted work, so the
        // returned value proves that the query committed.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other, {.readOnly = true});
        return qx::db::selectValue(other, tx, "select N from T where Id = :Id", {{"Id", id}}).asInt64();
    }

    // Another workstation changes row 1 and keeps its transaction open.
    void holdRow() {
        // The transaction outlives this method, which is what keeps row 1 locked until a test ends
        // it.
        holderTx = std::make_unique<qx::db::Transaction>(*holder);
        qx::db::Statement st(*holder, "update T set S = 'held' where Id = 1");
        st.execute(*holderTx);
    }

    // Row 1 is posted, but row 2 is left in edit state: the caller must post before applying. Only
    // row 1 can be locked by holdRow, so the second change shows whether an apply is all or
    // nothing.
    void editBothRows() {
        q.open();
        q.edit();
        q["N"].setAsInteger(5);
        q.post();
        q.next();
        q.edit();
        q["N"].setAsInteger(7);
    }

    static std::unique_ptr<qx::test::FirebirdDatabase> db;
    TcsQuery q;
};

std::unique_ptr<qx::test::FirebirdDatabase> CsQueryTest::db;

TEST_F(CsQueryTest, PostWithAutoApplyWritesAtOnce) {
    q.AutoApplyUpdatesOnPost = true;
    q.open();
    q.edit();
    q["N"].setAsInteger(4);
    q.Post();
    EXPECT_EQ(committedN(1), 4);
    EXPECT_FALSE(q.hasChanges());
}

TEST_F(CsQueryTest, PlainApplyRaisesTheLockConflict) {
    holdRow();
    editBothRows();
    q.post();
    try {
        q.ApplyUpdates();
        FAIL() << "no error";
    } catch (const qx::db::ApplyUpdatesError& e) {
        EXPECT_TRUE(e.lockConflict());
    }
    // ApplyUpdates never waits: the conflict is raised without a pause and both changes stay in
    // the log.
    EXPECT_EQ(host.pauses, 0);
    EXPECT_EQ(q.changeCount(), 2);
}

TEST_F(CsQueryTest, PostWaitsOutALockConflictAndWritesWhenTheHolderCommits) {
    holdRow();
    q.AutoApplyUpdatesOnPost = true;
    q.open();
    q.edit();
    q["N"].setAsInteger(5);
    host.onPause = [&](int) {
        // The lock is released only once the host's clock shows 4 seconds; until then the attempts
        // keep failing.
        if (host.now >= std::chrono::steady_clock::time_point{} + 4s && holderTx->isActive()) holderTx->commit();
    };
    q.csPost();
    EXPECT_EQ(committedN(1), 5);
    EXPECT_FALSE(q.hasChanges());
    // The waiting window must be hidden again after the write succeeds.
    EXPECT_FALSE(DeadLockWindow().Visible);
    EXPECT_GE(host.pauses, 1);
}

TEST_F(CsQueryTest, PostRetriesEveryQueryRetryIntervalWithoutTheStatementsLimit) {
    const int saved = QueryRetryInterval;
    QueryRetryInterval = 7000;
    // A limit of 2 attempts would end the wait early; the four attempts below show that it does
    // not apply to the query's post.
    DeadLockRetryCount = 2;
    holdRow();
    q.AutoApplyUpdatesOnPost = true;
    q.open();
    q.edit();
    q["N"].setAsInteger(6);
    host.onPause = [&](int) {
        // Twenty seconds falls between the attempts at 14 and 21, so the last one is the first to
        // find the row free.
        if (host.now >= std::chrono::steady_clock::time_point{} + 20s && holderTx->isActive()) holderTx->commit();
    };
    q.csPost();
    QueryRetryInterval = saved;
    EXPECT_EQ(committedN(1), 6);
    // Tried at 0, 7, 14 and 21 seconds: more often than a statement may be.
    EXPECT_EQ(host.now, std::chrono::steady_clock::time_point{} + 21s);
}

TEST_F(CsQueryTest, ApplyWaitEndsWithTheFirstConflictWhenCancelled) {
    holdRow();
    editBothRows();
    q.post();
    host.onPause = [&](int) {
        // Cancelling ends the wait, and the caller gets the lock conflict as an exception.
        if (host.now >= std::chrono::steady_clock::time_point{} + 5s) DeadLockWindow().CancelClick();
    };
    try {
        q.csApplyUpdates();
        FAIL() << "no error";
    } catch (const qx::db::ApplyUpdatesError& e) {
        EXPECT_TRUE(e.lockConflict());
    }
    EXPECT_EQ(q.changeCount(), 2);
    // Row 2 was never locked, yet its change was not written either: the changes are applied
    // together or not at all.
    EXPECT_EQ(committedN(2), 0);
}

TEST_F(CsQueryTest, RetryFailingWithAnotherErrorRaisesItAndCommitsNothing) {
    holdRow();
    editBothRows();
    q.post();
    // The holder deletes the locked row and commits: the retry finds no row
    // to update, which is no lock conflict.
    host.onPause = [&](int) {
        // The callback may run at several pauses, but the holder's transaction can be ended only
        // once.
        if (holderTx && holderTx->isActive()) {
            qx::db::Statement st(*holder, "delete from T where Id = 1");
            st.execute(*holderTx);
            holderTx->commit();
        }
    };
    try {
        q.csApplyUpdates();
        FAIL() << "no error";
    } catch (const qx::db::ApplyUpdatesError& e) {
        EXPECT_FALSE(e.lockConflict());
    }
    EXPECT_EQ(committedN(2), 0);  // the other change of the apply was not committed
    EXPECT_EQ(q.changeCount(), 2);
    // The failed retry must not leave its transaction open on the connection.
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
}

TEST_F(CsQueryTest, StringParameterIsCutKeepingTheWildcard) {
    q.SetSqlText("select Id from T where S like :S");
    q.ParamByName("S")->set("ABCDEFG%");
    // The parameter name is matched with blanks trimmed and case ignored. The closing % counts
    // towards the limit of 5, so four letters remain: "ABCDEFG%" becomes "ABCD%".
    q.CheckLengthOfStringParam(" s ", 5);
    EXPECT_EQ(q.ParamByName("S")->value.asString(), "ABCD%");
    q.ParamByName("S")->set("ABCDEFG");
    q.CheckLengthOfStringParam("S", 5);
    EXPECT_EQ(q.ParamByName("S")->value.asString(), "ABCDE");
    // A length of 0 means no limit, so the value stays as it is.
    q.CheckLengthOfStringParam("S", 0);
    EXPECT_EQ(q.ParamByName("S")->value.asString(), "ABCDE");
    EXPECT_THROW(q.CheckLengthOfStringParam("Nope", 5), std::out_of_range);
}

// A grid's in-place editor writes into the query; leaving the row posts
// through the query's own post, applied at once after waiting out the lock
// that another workstation holds on the row.
TEST_F(CsQueryTest, AGridEditPostsAndAppliesThroughTheQueryWaitingOutALock) {
    using namespace qx::ui;
    app().reset();
    qx::db::DataSource src(&q);
    q.AutoApplyUpdatesOnPost = true;
    q.open();
    Form* form = app().createForm<Form>("frmT");
    auto* grid = form->add<DataGrid>("grdT");
    grid->setDataSource(&src);
    form->show();
    grid->setFocus();
    grid->setFocusedColumn(grid->columnByField("N")->index());
    holdRow();
    host.onPause = [&](int) {
        if (host.now >= std::chrono::steady_clock::time_point{} + 4s && holderTx->isActive()) holderTx->commit();
    };
    // Typing opens the cell editor and puts the query into edit state; nothing is posted until the
    // row is left.
    form->typeText("9");
    EXPECT_TRUE(grid->editorMode());
    EXPECT_EQ(q.state(), qx::db::DataSetState::Edit);
    // Moving down posts row 1, waits for the lock to go, and only then lands on row 2.
    form->pressKey(vk::Down);
    EXPECT_EQ(committedN(1), 9);
    EXPECT_FALSE(q.hasChanges());
    EXPECT_GE(host.pauses, 1);
    EXPECT_EQ(q["Id"].asInteger(), 2);
    EXPECT_EQ(form->activeControl(), grid);
    app().reset();
}

} // namespace
