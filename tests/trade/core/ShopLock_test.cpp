/*
 * Checks the locks that keep two workstations from editing one record, using real attachments to
 * the test database. LockDoc() leaves a row in EditedRecord, and UnLockDoc() removes it. The row
 * alone does not make a lock: it counts while its holder's attachment lives, and a row left by a
 * closed one can be taken over or cleared. The fixture's shop plays one workstation and
 * Workstation objects play the others, with the messages of both collected in boxes.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Another workstation: its own attachment, user and business object.
struct Workstation {
    // The connection's name is also given to the generator, the user and the shop, so that they
    // work through this attachment and not through the fixture's. The shop gets plain pointers to
    // its neighbours in this struct.
    explicit Workstation(const std::string& name, int userId) : conn(name) {
        conn.Params = TradeCoreFixtureDb();
        conn.Open();
        gen.DataBaseName = name;
        user.DataBaseName = name;
        user.UserId = userId;
        user.ComputerName = name + "-PC";
        shop.SetDatabaseName(name);
        shop.MainDatabase = &conn;
        shop.GenId = &gen;
        shop.User = &user;
        shop.ComputerName = user.ComputerName;
    }
    static qx::db::ConnectParams TradeCoreFixtureDb();
    // Members are destroyed in reverse order, so the shop goes before the connection, generator
    // and user it points to. Keep conn first and shop last.
    TqxSqlConnection conn;
    TGenId gen;
    TUser user;
    TShop shop;
};

qx::test::FirebirdDatabase* gDb = nullptr;
qx::db::ConnectParams Workstation::TradeCoreFixtureDb() { return gDb->params(); }

class ShopLockTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The Workstation constructor takes its connection parameters from gDb, so this must be
        // set before a test builds one.
        gDb = db;
        user.ComputerName = "KASSA1";
        exec("DELETE FROM EditedRecord");
        exec("DELETE FROM DocAction");
    }
    // The table name must be passed in upper case, as LockDoc() stores it: a lock asked for as
    // "main" is counted under "MAIN".
    int64_t rows(const std::string& table, int id) {
        return value("SELECT COUNT(*) FROM EditedRecord WHERE TableName = :T AND IdRecord = :I",
                     {{"T", qx::db::Value(table)}, {"I", qx::db::Value(id)}})
            .asInt64();
    }
};

TEST_F(ShopLockTest, TheSecondLockOfTheSameWorkstationIsRefusedNamingItself) {
    ASSERT_TRUE(shop->LockDoc("main", 12, true, 1));
    EXPECT_EQ(rows("MAIN", 12), 1);
    EXPECT_EQ(value("SELECT IsStatus FROM EditedRecord WHERE IdRecord = 12").asInt64(), 1);
    EXPECT_TRUE(boxes.empty());

    // A different spelling of the table still meets the same lock, and being the same user on the
    // same computer gives no right to a second one.
    EXPECT_FALSE(shop->LockDoc("Main", 12, true, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Документ открыт пользователем 'Администратор' на компьютере 'KASSA1' "))
        << boxes[0];

    shop->UnLockDoc("Main", 12);
    EXPECT_EQ(rows("MAIN", 12), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(shop->LockDoc("MAIN", 12, true, 0));
    shop->UnLockDoc("MAIN", 12);
}

TEST_F(ShopLockTest, RefusalsWithoutMessageAndRemovalOfNothingAreSilent) {
    // No name can be found for this id, so the refusal below shows empty quotes instead of
    // failing.
    user.UserId = 777;  // an account that is gone
    ASSERT_TRUE(shop->LockDoc("Pretensions", 3, false, 0));
    EXPECT_FALSE(shop->LockDoc("PRETENSIONS", 3, false, 0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(shop->LockDoc("PRETENSIONS", 3, true, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Запись заблокирована пользователем '' на компьютере 'KASSA1' ")) << boxes[0];
    shop->UnLockDoc("PRETENSIONS", 3);
    // Record 4 was never locked; removing nothing adds no message.
    shop->UnLockDoc("PRETENSIONS", 4);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShopLockTest, AnotherWorkstationCanNeitherLockNorUnlockALivingLock) {
    Workstation other("WS2", 1);
    ASSERT_TRUE(shop->LockDoc("DocPrice", 40, true, 0));
    EXPECT_FALSE(other.shop.LockDoc("DocPrice", 40, true, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("на компьютере 'KASSA1'"), std::string::npos);

    // The holder is still connected, so the unlock is refused with a message and the row stays.
    // The attempt after it shows that the lock still works, too.
    other.shop.UnLockDoc("DocPrice", 40);
    EXPECT_EQ(rows("DOCPRICE", 40), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Не удается разблокировать документ");
    EXPECT_FALSE(other.shop.LockDoc("DocPrice", 40, false, 0));

    shop->UnLockDoc("DocPrice", 40);
    EXPECT_TRUE(other.shop.LockDoc("DocPrice", 40, false, 0));
    other.shop.UnLockDoc("DocPrice", 40);
}

TEST_F(ShopLockTest, ALockWhoseHolderIsGoneIsTakenOver) {
    {
        Workstation gone("WS3", 1);
        ASSERT_TRUE(gone.shop.LockDoc("Main", 77, false, 1));
        gone.conn.Close();  // the workstation stops: its transactions end with it
    }
    // The row outlives its holder, so its presence alone must not refuse the next lock. Taking
    // over rewrites the row with the new computer's name.
    EXPECT_EQ(rows("MAIN", 77), 1);
    EXPECT_TRUE(shop->LockDoc("Main", 77, true, 0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("SELECT IdMachine FROM EditedRecord WHERE IdRecord = 77").asString(), "KASSA1");
    shop->UnLockDoc("Main", 77);
}

TEST_F(ShopLockTest, ALeftOverLockIsClearedByAnyoneAndTheClearingIsLogged) {
    {
        Workstation gone("WS4", 1);
        ASSERT_TRUE(gone.shop.LockDoc("Main", 78, false, 1));
        gone.conn.Close();
    }
    shop->UnLockDoc("Main", 78);
    EXPECT_EQ(rows("MAIN", 78), 0);
    EXPECT_TRUE(boxes.empty());
    // Clearing another's dead lock leaves one row in DocAction, under IdAction 0 and the
    // upper-case table name.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdAction = 0 AND IdDoc = 78 AND TableName = 'MAIN'")
                  .asInt64(),
              1);
}

TEST_F(ShopLockTest, TwoWorkstationsRacingForTheSameRecordsGetOneLockEach) {
    constexpr int kRecords = 25;
    Workstation a("RACE_A", 1), b("RACE_B", 1);
    std::atomic<int> won[kRecords] = {};
    // Both attachments are open before the threads start, and the flag releases them together, so
    // that they really meet on the same records.
    std::atomic<bool> go{false};
    auto race = [&](Workstation& w) {
        while (!go) std::this_thread::yield();
        // Locks are asked for without messages, and none is released, so the loser of a record
        // cannot win it later in the loop.
        for (int i = 0; i < kRecords; ++i)
            if (w.shop.LockDoc("Main", 1000 + i, false, 0)) ++won[i];
    };
    std::thread ta(race, std::ref(a)), tb(race, std::ref(b));
    go = true;
    ta.join();
    tb.join();
    for (int i = 0; i < kRecords; ++i) {
        // A count of 0 would mean that both were refused, 2 that both got in. The threads have
        // been joined, so the counts are final.
        EXPECT_EQ(won[i].load(), 1) << "record " << 1000 + i;
        EXPECT_EQ(rows("MAIN", 1000 + i), 1);
    }
}

} // namespace
