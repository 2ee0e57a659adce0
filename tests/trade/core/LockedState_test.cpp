// The state that allows a write read again, locked, in the transaction that
// writes: two workstations on one database, one writing into a pay period,
// the other closing it, at once, one after the other and one stopped
// half-way; and a claim that re-reads its state once it holds the claim.

#include "core/data/LockedState.h"

#include "TradeCoreFixture.h"
#include "core/data/ShopTransaction.h"
#include "platform/db/FieldReaders.h"
#include "support/OtherWorkstation.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kPeriod = 41;

TLockedState openPeriod() {
    return {.Table = "sl_SeasonList",
            .KeyColumn = "Id",
            .Key = qx::db::Value(kPeriod),
            .Columns = "SeasonState, Name",
            .Allows = [](const TSelectedRows& R) { return !R.Empty() && qx::db::intOf(R.First("SeasonState")) == 1; },
            .Refusal = "Период закрыт",
            .Busy = "Период обрабатывается"};
}

class LockedStateTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM sl_SeasonList");
        exec("DELETE FROM ProcessesList");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (:Id, 'Март', "
             "'01.03.2024', '31.03.2024', 1, 0)",
             {{"Id", kPeriod}});
    }
    // The other workstation's closing: the state locked and changed in its
    // open transaction, which the caller commits or rolls back.
    static void startClosing(qx::test::OtherWorkstation& Other) {
        RequireLockedState(Other.connection, openPeriod());
        ExecStatement("OtherWorkstation", "UPDATE sl_SeasonList SET SeasonState = 2 WHERE Id = :Id",
                      {{"Id", qx::db::Value(kPeriod)}});
    }
    static std::string refusal(const std::function<void()>& Write) {
        try {
            Write();
        } catch (const TStateRefused& e) {
            return e.what();
        }
        return {};
    }
    // A write into the period on the first workstation, checked in its own transaction.
    static void write() {
        OwnGlobalTransaction tx(*conn);
        const TSelectedRows row = RequireLockedState(*conn, openPeriod());
        EXPECT_EQ(Trim(row.First("Name").asString()), "Март");
        ExecStatement(MainConnectionName, "UPDATE sl_SeasonList SET Prim = 'записано' WHERE Id = :Id",
                      {{"Id", qx::db::Value(kPeriod)}});
        tx.commit();
    }
    static std::string prim() {
        const qx::db::Value v = value("SELECT Prim FROM sl_SeasonList WHERE Id = :Id", {{"Id", kPeriod}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
};

TEST_F(LockedStateTest, AWriteMeetsTheStateAnotherWorkstationLeftOrIsHeldOffWhileItChangesIt) {
    qx::test::OtherWorkstation other(*conn);
    // At once: the other workstation is closing the period; the write waits
    // and is refused as busy, and writes nothing.
    {
        OwnGlobalTransaction closing(other.connection);
        startClosing(other);
        EXPECT_EQ(refusal(write), "Период обрабатывается");
        EXPECT_EQ(prim(), "");
        // Stopped half-way: the closing is taken back and the write goes on.
        closing.rollback();
    }
    EXPECT_EQ(refusal(write), "");
    EXPECT_EQ(prim(), "записано");
    exec("UPDATE sl_SeasonList SET Prim = NULL");
    // One after the other: the write started while the period was open (its
    // first read saw state 1), the closing committed before it wrote.
    EXPECT_EQ(qx::db::intOf(value("SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id", {{"Id", kPeriod}})), 1);
    {
        OwnGlobalTransaction closing(other.connection);
        startClosing(other);
        closing.commit();
    }
    EXPECT_EQ(refusal(write), "Период закрыт");
    EXPECT_EQ(prim(), "");
}

TEST_F(LockedStateTest, AWriterHoldsTheStateUntilItCommitsAndTheClosingComesAfterIt) {
    qx::test::OtherWorkstation other(*conn);
    {
        OwnGlobalTransaction tx(*conn);
        RequireLockedState(*conn, openPeriod());
        // The closing cannot begin while the write is under way.
        OwnGlobalTransaction closing(other.connection);
        EXPECT_EQ(refusal([&] { startClosing(other); }), "Период обрабатывается");
        tx.commit();
        startClosing(other);
        closing.commit();
    }
    EXPECT_EQ(qx::db::intOf(value("SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id", {{"Id", kPeriod}})), 2);
}

TEST_F(LockedStateTest, AClaimReadsItsStateAgainOnceItHoldsTheClaim) {
    qx::test::OtherWorkstation other(*conn);
    // The run looked at the period before it claimed it; meanwhile the
    // other workstation closed it and let its claim go.
    {
        TExclusiveProcess closing(other.shop, 1000000000 + kPeriod);
        ASSERT_TRUE(closing.Claimed());
        RequireLockedState(other.connection, openPeriod());
        ExecStatement("OtherWorkstation", "UPDATE sl_SeasonList SET SeasonState = 2 WHERE Id = :Id",
                      {{"Id", qx::db::Value(kPeriod)}});
        closing.Commit();
    }
    TExclusiveProcess run(*shop, 1000000000 + kPeriod);
    ASSERT_TRUE(run.Claimed());
    EXPECT_EQ(refusal([] { RequireLockedState(*conn, openPeriod()); }), "Период закрыт");
}

// A workstation that died (SIGKILL) while it held the state, after a write
// elsewhere had met it there, keeps its lock until somebody waits for it;
// the next write waits for it a moment once its retries found it held, and
// goes on instead of being refused as busy for as long as nobody waits.
TEST_F(LockedStateTest, AStateHeldByAWorkstationThatDiedIsFreeForTheNextWrite) {
    qx::test::TempDir dir{"quaxel-locked-state-killed"};
    const qx::db::ConnectParams& p = conn->Params;
    {
        qx::test::SelfTestProcess dying(dir.path(), "LockedStateWorkstationProcess.*",
                                        {"QX_LOCKED_DIR=" + dir.path().string(), "QX_LOCKED_DB=" + p.database,
                                         "QX_LOCKED_USER=" + p.user, "QX_LOCKED_PASSWORD=" + p.password});
        ASSERT_TRUE(dying.waitForFile("locked")) << dying.output();
        // Met while it lives, as a write on another workstation meets it.
        {
            qx::db::Transaction tx(conn->Attachment());
            EXPECT_THROW(LockStateRow(tx, openPeriod()), TStateRefused);
        }
        dying.kill();
    }
    EXPECT_EQ(refusal(write), "");
    EXPECT_EQ(prim(), "записано");
}

// The dying workstation's side (see above): skipped unless that test started
// this program as its second workstation.
TEST(LockedStateWorkstationProcess, HoldsTheStateUntilItIsKilled) {
    const char* folder = std::getenv("QX_LOCKED_DIR");
    if (!folder) GTEST_SKIP() << "the test of a dead holder runs it as its second workstation";
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_LOCKED_DB");
    c.Params.user = std::getenv("QX_LOCKED_USER");
    c.Params.password = std::getenv("QX_LOCKED_PASSWORD");
    c.Open();
    qx::db::Transaction tx(c.Attachment());
    ASSERT_FALSE(LockStateRow(tx, openPeriod()).Empty());
    std::ofstream(std::filesystem::path(folder) / "locked") << "1";
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(LockedStateTest, TheStateIsReadOnlyInAWritingTransactionAndOnlyFromTheProgramsOwnNames) {
    // Outside the transaction that writes.
    EXPECT_THROW(RequireLockedState(*conn, openPeriod()), std::logic_error);
    OwnGlobalTransaction tx(*conn);
    // A missing row does not allow the write unless the caller says so.
    TLockedState missing = openPeriod();
    missing.Key = qx::db::Value(kPeriod + 1);
    EXPECT_EQ(refusal([&] { RequireLockedState(*conn, missing); }), "Период закрыт");
    missing.Allows = [](const TSelectedRows& R) { return R.Empty(); };
    EXPECT_TRUE(RequireLockedState(*conn, missing).Empty());
    TLockedState odd = openPeriod();
    odd.Columns = "SeasonState FROM sl_SeasonList; --";
    EXPECT_THROW(RequireLockedState(*conn, odd), std::invalid_argument);
    odd = openPeriod();
    odd.Table = "sl_SeasonList s";
    EXPECT_THROW(RequireLockedState(*conn, odd), std::invalid_argument);
}

} // namespace
