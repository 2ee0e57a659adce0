/*
 * Runs data-changing statements through TcsExecSQLQuery and follows them from their short
 * transaction to the commit, the rollback or the wait for a locked row. A second attachment,
 * holder, locks row 1; the waiting statement then calls the fixture's host for each pause, and the
 * onPause callback of a test plays the outside world by committing the holder, pressing a button
 * or running another statement. The clock is the host's own, so waits of many seconds can be
 * checked to the exact second. The tests near the end cover transaction choice, parameters and the
 * SQLExecute helper.
 */
#include "core/data/qxSQLQuery.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"

#include "core/data/AppHooks.h"
#include "platform/db/DbError.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The check on N makes a statement fail for a reason other than a lock, which must not be retried.
class QueryTest : public ConnectionFixture {
protected:
    static void SetUpTestSuite() {
        db = std::make_unique<qx::test::FirebirdDatabase>();
        db->exec({"create table T (Id integer not null primary key, N integer, check (N < 100))"});
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override {
        db->exec({"delete from T", "insert into T (Id, N) values (1, 0)", "insert into T (Id, N) values (2, 0)"});
        Connect(*db);
    }
    void TearDown() override { Disconnect(); }

    // Reads over the database's own attachment, not over conn, so a change that conn has not
    // committed is not counted.
    int64_t committedN(int id) {
        qx::db::Attachment& a = db->attachment();
        qx::db::Transaction tx(a, {.readOnly = true});
        return qx::db::selectValue(a, tx, "select N from T where Id = :Id", {{"Id", id}}).asInt64();
    }

    // Another workstation changes row 1 and keeps its transaction open.
    void holdRow(int n) {
        // The transaction is kept in holderTx after the function returns, which keeps the row
        // locked until a test commits it.
        holderTx = std::make_unique<qx::db::Transaction>(*holder);
        qx::db::Statement st(*holder, "update T set N = :N where Id = 1");
        st.set("N", n);
        st.execute(*holderTx);
    }

    // Adding to the stored value shows what the update was based on: after a holder commits 5 the
    // result must be 6, while a statement working on the old row would give 1.
    std::unique_ptr<TcsExecSQLQuery> increment(int id = 1) {
        auto q = std::make_unique<TcsExecSQLQuery>();
        q->SetDatabaseName(MainConnectionName);
        q->SetSQL("update T set N = N + 1 where Id = :Id");
        q->ParamByName("Id") = id;
        return q;
    }

    static std::unique_ptr<qx::test::FirebirdDatabase> db;
};

std::unique_ptr<qx::test::FirebirdDatabase> QueryTest::db;

TEST_F(QueryTest, StatementRunsInTheStatementTransactionAndIsCommittedAtOnce) {
    auto q = increment();
    EXPECT_EQ(q->ExecSQL(), 1);
    EXPECT_EQ(q->RowsAffected(), 1);
    EXPECT_EQ(q->TransactionLevel, 0u);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    // Between statements the id is reserved but its transaction is not running. Keeping it stops
    // other transactions from taking the number.
    EXPECT_TRUE(conn.IsTransactionIdReserved(conn.StatementTransDesc.TransactionID));
    EXPECT_EQ(committedN(1), 1);
    EXPECT_EQ(host.pauses, 0);
}

TEST_F(QueryTest, FailedStatementRollsBackAndReachesTheCaller) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    // 100 is the lowest value that the check N < 100 refuses.
    q.SetSQL("update T set N = 100 where Id = 1");
    EXPECT_THROW(q.ExecSQL(), qx::db::DbError);
    EXPECT_EQ(q.TransactionLevel, 0u);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    EXPECT_EQ(committedN(1), 0);
    // The connection goes on as before.
    increment()->ExecSQL();
    EXPECT_EQ(committedN(1), 1);
}

TEST_F(QueryTest, LockedRowIsWaitedForAndWrittenAfterTheHolderCommits) {
    holdRow(5);
    // Commits at the first pause that reaches 7 s, after the retry at 6 s has failed and before
    // the one at 9 s.
    host.onPause = [&](int) {
        // The other workstation finishes while the third retry is due.
        if (host.now >= std::chrono::steady_clock::time_point{} + 7s && holderTx && holderTx->isActive())
            holderTx->commit();
    };
    auto q = increment();
    // A statement that got through only after waiting returns -1 and not the number of rows, so a
    // caller must not read -1 as failure.
    EXPECT_EQ(q->ExecSQL(), -1);
    EXPECT_EQ(committedN(1), 6);
    EXPECT_EQ(q->Attempts(), 4);  // first run, retries at 3 s and 6 s conflict, 9 s succeeds
    EXPECT_EQ(host.now, std::chrono::steady_clock::time_point{} + 9s);
    EXPECT_EQ(host.attemptTexts.front(), "1 попытка (из 10)");
    EXPECT_FALSE(DeadLockWindow().Visible);
    EXPECT_EQ(DeadLockWindow().AttemptText, "4 попытка (из 10)");
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
}

// Three waits of 3 s bring the clock to 9 s. The counter then stands at 4, one for the first run
// and one for each wait.
TEST_F(QueryTest, LockedRowFailsWithTheFirstErrorAfterTheRetryCount) {
    DeadLockRetryCount = 3;
    holdRow(5);
    auto q = increment();
    try {
        q->ExecSQL();
        FAIL() << "the lock was never released";
    } catch (const qx::db::DbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_TRUE(IsLockConflict(e));
    }
    EXPECT_EQ(q->Attempts(), 4);
    EXPECT_EQ(host.now, std::chrono::steady_clock::time_point{} + 9s);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    // The holder's value can be seen from outside only after its commit; until then row 1 would
    // still read 0.
    holderTx->commit();
    EXPECT_EQ(committedN(1), 5);
}

TEST_F(QueryTest, WithTheDefaultSettingsTheTenthExecutionIsTheLast) {
    // The reader hands back the default it is given for each setting, as if nothing had been
    // configured.
    ReadDeadLockSettings([](std::string_view, std::string_view, int def, std::string_view) { return def; });
    struct Case {
        int conflicts;
        bool succeeds;
    } cases[] = {{9, true}, {10, false}};
    for (const auto& c : cases) {
        db->exec({"update T set N = 0"});
        host.now = {};
        holdRow(5);
        // The holder lets go one second after the last conflicting execution.
        const auto release = std::chrono::steady_clock::time_point{} + std::chrono::seconds(3 * (c.conflicts - 1) + 1);
        host.onPause = [&](int) {
            if (host.now >= release && holderTx->isActive()) holderTx->commit();
        };
        auto q = increment();
        if (c.succeeds) {
            EXPECT_EQ(q->ExecSQL(), -1);
            EXPECT_EQ(committedN(1), 6);
        } else {
            EXPECT_THROW(q->ExecSQL(), qx::db::DbError);
            // The row was free by then, so the untouched 5 shows that no eleventh execution took
            // place.
            EXPECT_EQ(committedN(1), 5);
        }
        // After a failure the counter is one above the executions made: it moves on to 11 before
        // the wait gives up.
        EXPECT_EQ(q->Attempts(), c.conflicts + 1) << c.conflicts;
    }
}

TEST_F(QueryTest, CancelStopsTheWaitWithTheLockConflict) {
    holdRow(5);
    host.onPause = [&](int n) {
        // The second pause comes before the first retry is due at 3 s, so the statement has run
        // only once.
        if (n == 2) DeadLockWindow().CancelClick();
    };
    auto q = increment();
    EXPECT_THROW(q->ExecSQL(), qx::db::DbError);
    EXPECT_TRUE(DeadLockStopWaiting);
    EXPECT_EQ(q->Attempts(), 1);
    holderTx->commit();
    EXPECT_EQ(committedN(1), 5);
}

// With interval 0 and a person at the screen nothing is retried by itself. The statement would
// wait without end for one of the buttons.
TEST_F(QueryTest, WithoutAnIntervalOnlyTheRetryButtonRetries) {
    DeadLockRetryInterval = 0;
    holdRow(5);
    host.onPause = [&](int n) {
        // The window counts a second after the pause, so during pause n it shows n - 1.
        EXPECT_EQ(DeadLockWindow().SecondsCounter, n - 1);
        if (n == 30) {
            holderTx->commit();
            DeadLockWindow().RetryClick();
        }
    };
    auto q = increment();
    EXPECT_EQ(q->ExecSQL(), -1);
    EXPECT_EQ(q->Attempts(), 2);
    EXPECT_EQ(host.pauses, 30);
    EXPECT_EQ(committedN(1), 6);
}

// Without a person nobody could press the button, so interval 0 is taken as one second and the
// retry count still ends the wait: three retries, 3 s.
TEST_F(QueryTest, WithoutAPersonAndInterval0TheWaitRetriesEverySecond) {
    DeadLockRetryInterval = 0;
    DeadLockRetryCount = 3;
    host.interactive = false;
    holdRow(5);
    auto q = increment();
    EXPECT_THROW(q->ExecSQL(), qx::db::DbError);
    EXPECT_EQ(host.now, std::chrono::steady_clock::time_point{} + 3s);
}

TEST_F(QueryTest, AnotherErrorInARetryIsRaisedAndNothingIsCommitted) {
    holdRow(99);
    host.onPause = [&](int) {
        // Commits 99 at the first pause, so the first retry no longer meets a lock but tries to
        // store 100 and breaks the check. That new error reaches the caller, not the lock conflict
        // that began the wait.
        if (holderTx->isActive()) holderTx->commit();
    };
    auto q = increment();
    try {
        q->ExecSQL();
        FAIL() << "N + 1 breaks the check after the holder's commit";
    } catch (const qx::db::DbError& e) {
        EXPECT_FALSE(e.isLockConflict()) << e.what();
    }
    EXPECT_EQ(q->Attempts(), 2);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    EXPECT_FALSE(DeadLockWindow().Visible);
    EXPECT_EQ(committedN(1), 99);
}

TEST_F(QueryTest, StatementRunWhileAnotherWaitsUsesATransactionOfItsOwn) {
    holdRow(5);
    // The waiting statement keeps its transaction open between retries, so its id is taken while
    // the inner statement runs.
    const uint32_t statementId = conn.StatementTransDesc.TransactionID;
    bool ranInside = false;
    host.onPause = [&](int n) {
        if (n == 1) {
            // The program stays usable during the wait: another statement of
            // the same connection runs and commits without touching the
            // waiting statement's transaction.
            auto inner = increment(2);
            // Row 2 is not locked, so the inner statement finishes in its first run and never
            // enters a wait.
            EXPECT_EQ(inner->ExecSQL(), 1);
            EXPECT_EQ(committedN(2), 1);
            EXPECT_TRUE(conn.InTransaction(statementId));
            ranInside = true;
        }
        if (n == 2) holderTx->commit();
    };
    auto q = increment();
    EXPECT_EQ(q->ExecSQL(), -1);
    EXPECT_TRUE(ranInside);
    EXPECT_EQ(committedN(1), 6);
    EXPECT_EQ(conn.OpenTransactionIds.size(), 2u);  // only the statement and long read ids
}

// Both waits share one window and one stop flag. When the inner one gives up it must leave them as
// the outer one needs them.
TEST_F(QueryTest, NestedWaitHandsTheWindowBackToTheOuterWait) {
    holdRow(5);
    // Row 2 is held too, by a third workstation.
    qx::db::Attachment third = db->attachAnother();
    qx::db::Transaction thirdTx(third);
    qx::db::Statement lock2(third, "update T set N = 50 where Id = 2");
    lock2.execute(thirdTx);
    bool nested = false;
    host.onPause = [&](int) {
        if (!nested) {
            // Set before the inner statement runs, because its pauses come through this same
            // callback. Those calls skip this block and commit the holder of row 1, which does not
            // help the inner statement: row 2 stays locked by the third attachment.
            nested = true;
            auto inner = increment(2);
            const int before = host.pauses;
            // The nested wait gives up after its attempts; the outer one
            // must still be waiting afterwards.
            int saved = DeadLockRetryCount;
            DeadLockRetryCount = 2;
            EXPECT_THROW(inner->ExecSQL(), qx::db::DbError);
            DeadLockRetryCount = saved;
            EXPECT_GT(host.pauses, before);
            // A stop flag left over from the inner wait would end the outer one as if it had been
            // cancelled.
            EXPECT_FALSE(DeadLockStopWaiting);
            EXPECT_TRUE(DeadLockWindow().Visible);
            return;
        }
        if (holderTx->isActive()) holderTx->commit();
    };
    auto q = increment();
    EXPECT_EQ(q->ExecSQL(), -1);
    EXPECT_EQ(committedN(1), 6);
    thirdTx.rollback();
}

// The statement runs inside the open global transaction, so its change becomes visible only with
// the global commit.
TEST_F(QueryTest, InsideAGlobalTransactionTheStatementJoinsItAndCommitsNothing) {
    conn.StartGlobalTransaction();
    auto q = increment();
    q->ExecSQL();
    EXPECT_EQ(q->TransactionLevel, 0u);
    EXPECT_EQ(committedN(1), 0);
    conn.CommitGlobalTransaction();
    EXPECT_EQ(committedN(1), 1);
}

// A restricted query starts no numbered transaction of the connection, yet its change is committed
// when ExecSQL returns.
TEST_F(QueryTest, RestrictedQueryLeavesTheTransactionToTheDriver) {
    auto q = increment();
    q->IsRestrictAutoTransaction = true;
    EXPECT_EQ(q->ExecSQL(), 1);
    EXPECT_EQ(committedN(1), 1);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
}

// The flag is set when the query is constructed, from the main connection of that moment, so each
// check needs a new object. Without a main connection there is no restriction.
TEST_F(QueryTest, RestrictionFollowsReadOnlySupportOfTheMainConnection) {
    EXPECT_FALSE(TcsExecSQLQuery().IsRestrictAutoTransaction);
    conn.IsROSupported = false;
    EXPECT_TRUE(TcsExecSQLQuery().IsRestrictAutoTransaction);
    MainConnection = nullptr;
    EXPECT_FALSE(TcsExecSQLQuery().IsRestrictAutoTransaction);
}

// Values are carried to the new text by name, without regard to case: N starts at 0 and the
// carried 7 is added to it. An unknown name throws here, so a result never needs a null test.
TEST_F(QueryTest, ParametersKeepTheirValuesAcrossANewTextThatStillHasThem) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("update T set N = :N where Id = :Id");
    q.ParamByName("Id") = 2;
    q.ParamByName("n") = 7;
    q.SetSQL("update T set N = N + :N where Id = :Id");
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(committedN(2), 7);
    EXPECT_THROW(q.ParamByName("Missing"), std::out_of_range);
    // Indexes start at 0 in the order of the text, so N is 0 and Id is 1.
    EXPECT_EQ(q.ParamIndex("id"), 1u);
    EXPECT_THROW(q.ParamIndex("Missing"), std::out_of_range);
}

TEST_F(QueryTest, DatabaseNameOfNoConnectionKeepsTheBinding) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(LowerCaseAnsi(MainConnectionName));  // case ignored
    EXPECT_EQ(q.SQLConnection(), &conn);
    // The unknown name is stored, but the query stays on the connection it had.
    q.SetDatabaseName("Nowhere");
    EXPECT_EQ(q.SQLConnection(), &conn);
    EXPECT_EQ(q.DatabaseName(), "Nowhere");
}

TEST_F(QueryTest, SQLExecuteReturnsRowsAndShowsErrorsInTheMemoWindow) {
    std::vector<std::string> shown;
    std::string caption;
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>& lines, const std::string& c) {
        shown = lines;
        caption = c;
        return 1;
    });
    // Blank text runs nothing and gives an unassigned result, the same as a failure. Only the memo
    // window tells the two apart.
    EXPECT_TRUE(SQLExecute("  ").isUnassigned());
    EXPECT_EQ(SQLExecute("update T set N = 3").toInt(), 2);
    EXPECT_EQ(committedN(2), 3);
    EXPECT_TRUE(shown.empty());

    const Variant failed = SQLExecute("update T\nset Missing = 1");
    EXPECT_TRUE(failed.isUnassigned());
    EXPECT_EQ(caption, "Ошибка!");
    // The message comes first, then the failed SQL split at its line breaks: one line plus two.
    ASSERT_EQ(shown.size(), 3u);
    // A search that may match only at position 0, which makes it a test for the beginning of the
    // text.
    EXPECT_EQ(shown[0].rfind("Возникла ошибка при выполнении запроса: \r<", 0), 0u);
    EXPECT_EQ(shown[0].back(), '>');
    EXPECT_EQ(shown[1], "update T");
    EXPECT_EQ(shown[2], "set Missing = 1");
    // The presenter writes to locals of this test, so it must be taken out before they are gone.
    SetInfoMemoPresenter(previous);
}

} // namespace
