/*
 * Checks the shop's dealings with the database and log files outside its documents: the action log
 * with its protocol text, the work log file, exclusive claims on numbered processes, and the
 * recovery of a lost connection. Claims are tried between stations that each have their own
 * connection to one database, because a claim has to hold across connections. The connection tests
 * compare the attachment number and the user id kept in the session, which shows whether a check
 * reconnected and whether it restored the user.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/ReadQuery.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace {

TDateTime day0() { return TDateTime::fromDate(2026, 6, 1); }

// A workstation of its own: attachment, user and business object.
struct ClaimStation {
    // The one name serves as connection name and as computer name, so the holder reported to
    // another station can be compared with it directly. The connection is opened before the shop
    // is given it.
    ClaimStation(const qx::db::ConnectParams& params, const std::string& name) : conn(name) {
        conn.Params = params;
        conn.Open();
        user.DataBaseName = name;
        user.UserId = 7;
        user.ComputerName = name;
        shop.SetDatabaseName(name);
        shop.MainDatabase = &conn;
        shop.User = &user;
        shop.ComputerName = name;
    }
    // A refused claim fills holder and since with the data of the station that has the process; a
    // successful one fills them with its own.
    bool claim(int id) { return shop.ClaimProcess(id, holder, since); }
    // Members are destroyed in reverse order, so the shop goes before the user and the connection
    // it points to. Keep the shop declared after both.
    TqxSqlConnection conn;
    TUser user;
    TShop shop;
    std::string holder;
    TDateTime since;
};

class ShopActionLogTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM BaseAction");
        // These two values are expected back in the written rows.
        user.UserId = 3;
        user.ComputerName = "KASSA1";
        // With this switch off none of the log calls below writes a row.
        shop->DoWriteTextProtokolToBase = true;
    }
    // What the tests compare of a log row. Of the record id it keeps just whether there was one.
    struct Row {
        int idAction, idUser;
        bool hasRecord;
        std::string computer, prim, protocol;
    };
    // Returns the log in the order it was written, sorted by Id. It also checks that every row has
    // a date, so each test that reads the log gets that check too.
    std::vector<Row> rows() {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT IdAction, IdRecord, IdUser, ComputerName, Prim, Protokol, DateAction FROM BaseAction ORDER BY Id");
        const TSelectedRows r = OpenRows(q);
        std::vector<Row> out;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            // An ASSERT would not compile here, because it returns without a value and this
            // function returns a vector.
            EXPECT_FALSE(r.Field(i, "DateAction").isNull());
            out.push_back({static_cast<int>(r.Field(i, "IdAction").asInt64()), static_cast<int>(r.Field(i, "IdUser").asInt64()),
                           !r.Field(i, "IdRecord").isNull(), r.Field(i, "ComputerName").asString(),
                           r.Field(i, "Prim").asString(), r.Field(i, "Protokol").asString()});
        }
        return out;
    }
};

TEST_F(ShopActionLogTest, EveryActionWritesOneRow) {
    // The lines cover the three cases of indenting: a plain line gets one leading space, a line
    // that starts with a space stays as it is, and an empty line stays empty.
    std::vector<std::string> lines = {"Начало", " уже с пробелом", "", "Конец"};
    shop->InsertBaseAction(377, 12, "Проверка", day0(), day0(), &lines, 0);
    // The caller's list holds the changed lines.
    EXPECT_EQ(lines, (std::vector<std::string>{" Начало", " уже с пробелом", "", " Конец"}));
    // The list is passed on as the first call left it; its lines already start with a space.
    // Record ids of 0 and below are stored as null, which this call and the next one check.
    shop->InsertBaseAction(312, 0, "Объединение", day0(), day0(), &lines, 0);
    shop->InsertBaseAction(312, -5, "Объединение", day0(), day0(), &lines, 0);
    shop->WriteBaseAction(393, std::string(300, 'z'), day0(), day0(), &lines, 2);

    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].idAction, 377);
    EXPECT_TRUE(r[0].hasRecord);
    EXPECT_EQ(r[0].idUser, 3);
    EXPECT_EQ(r[0].computer, "KASSA1");
    EXPECT_EQ(r[0].prim, "Проверка");
    // CR LF stands between the lines and not after the last; the empty line shows as two in a row.
    EXPECT_EQ(r[0].protocol, " Начало\r\n уже с пробелом\r\n\r\n Конец");
    EXPECT_FALSE(r[1].hasRecord);
    EXPECT_FALSE(r[2].hasRecord);
    // A caption longer than the column is cut to one character less.
    int length = 0;
    // The width is asked from the database, so the expected cut follows the column if it is ever
    // resized.
    ASSERT_TRUE(shop->GetFieldLength("BaseAction", "Prim", length));
    EXPECT_EQ(r[3].prim, std::string(length - 1, 'z'));
}

TEST_F(ShopActionLogTest, CostPriceKeepsOnlyThirtyLinesWhenAskedAndNothingIsWrittenWhenOff) {
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("Строка " + std::to_string(i));
    shop->WriteShortProtocol = true;
    // The calls indent the list they are given, so each one gets a fresh copy of the hundred
    // lines.
    auto copy = hundred;
    shop->WriteBaseAction(308, "Себестоимость", day0(), day0(), &copy, 0);
    copy = hundred;
    // The short protocol is on here as well, yet this action keeps all its lines; the limit
    // depends on the action number.
    shop->WriteBaseAction(377, "Проверка", day0(), day0(), &copy, 0);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // Thirty lines have 29 breaks between them, as the last one has none; likewise 99 for the
    // hundred below.
    EXPECT_EQ(std::count(r[0].protocol.begin(), r[0].protocol.end(), '\n'), 29);
    EXPECT_TRUE(r[0].protocol.ends_with(" Строка 30"));
    EXPECT_EQ(std::count(r[1].protocol.begin(), r[1].protocol.end(), '\n'), 99);

    shop->DoWriteTextProtokolToBase = false;
    copy = hundred;
    shop->WriteBaseAction(377, "Проверка", day0(), day0(), &copy, 0);
    // With the log off, neither a missing list nor, in the next call, a path that does not exist
    // may cause trouble, and the row count stays at 2.
    shop->InsertBaseAction(377, 5, "Проверка", day0(), day0(), nullptr, 0);
    shop->WriteProtocolFileToBase(377, "Файл", day0(), day0(), "/nowhere/p.prt", 0);
    EXPECT_EQ(rows().size(), 2u);
    // The list is not even indented when nothing is written.
    EXPECT_EQ(copy, hundred);
}

TEST_F(ShopActionLogTest, AProtocolFileIsStoredAndAMissingOneNamed) {
    qx::test::TempDir dir;
    const std::string file = dir.path().string() + "/check.prt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // shop reads it. It mixes CR LF and LF ends on purpose.
    std::ofstream(file) << "Строка 1\r\nСтрока 2\n";
    shop->WriteProtocolFileToBase(377, "Файл", day0(), day0(), file, 0);
    shop->WriteProtocolFileToBase(377, "Файл", day0(), day0(), dir.path().string() + "/missing.prt", 0);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // Both kinds of line end are recognised, each line is indented, and the final LF adds no empty
    // line.
    EXPECT_EQ(r[0].protocol, " Строка 1\r\n Строка 2");
    // A missing file still gives a row; the message naming it takes the place of the protocol.
    EXPECT_EQ(r[1].protocol, " Указанный файл \"" + dir.path().string() + "/missing.prt\" не найден");
}

TEST_F(ShopActionLogTest, TheWorkLogGetsStampedLinesOnlyWhenOn) {
    qx::test::TempDir dir;
    shop->KPMLogFileName = dir.path().string() + "/KPM_PROTOCOLS_3_01062026_120000.txt";
    // The switch is still off here. If this line were written, the count below would be 2.
    shop->WriteKPMLog("не записано");
    shop->KPM_WriteLogs = true;
    shop->WriteKPMLog("Оплата");
    std::ifstream in(shop->KPMLogFileName);
    std::string line, all;
    int count = 0;
    while (std::getline(in, line)) {
        all = line;
        ++count;
    }
    EXPECT_EQ(count, 1);
    // "dd.mm.yyyy hh:nn:ss:zzz Оплата"
    ASSERT_GE(all.size(), 24u) << all;
    // The stamp has 10 characters of date, a space and 12 of time, so 23, and the space before the
    // text makes 24. Dots stand at 2 and 5 and colons at 13 and 19. The length check before this
    // keeps substr from throwing on a short line.
    EXPECT_EQ(all.substr(2, 1) + all.substr(5, 1) + all.substr(13, 1) + all.substr(19, 1), "..::") << all;
    EXPECT_TRUE(all.ends_with(" Оплата")) << all;
}

class ProcessClaimTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM ProcessesList");
        // The retry settings are global, so they are saved here and put back in TearDown;
        // otherwise one test's values would carry over to the next.
        savedCount = DeadLockRetryCount;
        savedInterval = DeadLockRetryInterval;
    }
    void TearDown() override {
        DeadLockRetryCount = savedCount;
        DeadLockRetryInterval = savedInterval;
        TradeCoreFixture::TearDown();
    }
    int savedCount = 0, savedInterval = 0;
};

TEST_F(ProcessClaimTest, OneHolderAtATimeWithOrWithoutTheRetry) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry on" : "retry off");
        DeadLockRetryCount = retry ? 5 : 0;
        DeadLockRetryInterval = retry ? 20 : 0;
        // The stations are made anew in each pass, after the retry settings, and their connections
        // end with it.
        ClaimStation a(db->params(), "SKLAD1"), b(db->params(), "SKLAD2"), c(db->params(), "SKLAD3");
        ASSERT_TRUE(a.claim(2));
        EXPECT_EQ(a.holder, "SKLAD1");
        // The second and a third are told who runs it and since when, at once.
        EXPECT_FALSE(b.claim(2));
        EXPECT_EQ(b.holder, "SKLAD1");
        // The refused station must see the start time the holder was given, compared here to the
        // second.
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", b.since), FormatDateTime("dd.mm.yyyy hh:nn:ss", a.since));
        EXPECT_FALSE(c.claim(2));
        EXPECT_EQ(c.holder, "SKLAD1");
        // Nor may the holder start it twice.
        EXPECT_FALSE(a.claim(2));
        // Another process is free meanwhile.
        EXPECT_TRUE(b.claim(1));
        b.shop.ReleaseProcess(1);
        // When the first ends, the next claim takes it, and the third still waits for that one.
        a.shop.ReleaseProcess(2);
        // Releasing deletes the row, which the fixture's own connection can see.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ProcessesList WHERE Id = 2").asInt64(), 0);
        EXPECT_TRUE(b.claim(2));
        EXPECT_FALSE(c.claim(2));
        EXPECT_EQ(c.holder, "SKLAD2");
        EXPECT_FALSE(a.claim(2));
        // Without this release the first claim of the next pass would not start from a free
        // process.
        b.shop.ReleaseProcess(2);
    }
}

TEST_F(ProcessClaimTest, AHolderThatGoesAwayFreesTheProcess) {
    ClaimStation b(db->params(), "SKLAD2");
    {
        ClaimStation a(db->params(), "SKLAD1");
        ASSERT_TRUE(a.claim(1));
        // The connection closes without a release, as when a program ends abruptly. The claim must
        // end with it, or the process would stay blocked.
        a.conn.Close();
    }
    EXPECT_TRUE(b.claim(1));
}

TEST_F(ProcessClaimTest, TwoWorkstationsClaimingAtOnceGetOneWinner) {
    DeadLockRetryCount = 5;
    DeadLockRetryInterval = 20;
    ClaimStation a(db->params(), "RACE1"), b(db->params(), "RACE2");
    for (int round = 0; round < 15; ++round) {
        // Both threads spin on this flag, so their claims start as close together as possible and
        // not in the order the threads were created.
        std::atomic<bool> go{false};
        // Plain bools are enough: each is written by one thread and read after the joins.
        bool wonA = false, wonB = false;
        std::thread ta([&] {
            while (!go) std::this_thread::yield();
            // Rounds alternate between the two processes: round 0 claims 1, round 1 claims 2,
            // round 2 claims 1 again.
            wonA = a.claim(round % 2 + 1);
        });
        std::thread tb([&] {
            while (!go) std::this_thread::yield();
            wonB = b.claim(round % 2 + 1);
        });
        go = true;
        ta.join();
        tb.join();
        // A sum of 2 would mean both got in, a sum of 0 that they blocked each other; both are
        // failures.
        EXPECT_EQ(int(wonA) + int(wonB), 1) << "round " << round;
        // Both stations release without asking who won, so a release by the loser has to be
        // harmless too.
        a.shop.ReleaseProcess(round % 2 + 1);
        b.shop.ReleaseProcess(round % 2 + 1);
    }
}

TEST_F(ProcessClaimTest, AnExclusiveProcessHoldsItsClaimUntilItsWorkEnds) {
    ClaimStation other(db->params(), "SKLAD2");
    {
        // The constructor makes the claim, and Claimed() tells whether it succeeded.
        TExclusiveProcess p(*shop, 1);
        ASSERT_TRUE(p.Claimed());
        EXPECT_FALSE(other.claim(1));
        p.Commit();
        // The process is free right after Commit, while p still exists.
        EXPECT_TRUE(other.claim(1));
        // The next block claims the same process and would be refused if this station kept it.
        other.shop.ReleaseProcess(1);
    }
    {
        // There is no Commit in this block, so the end of the scope has to give the claim back.
        TExclusiveProcess p(*shop, 1);
        ASSERT_TRUE(p.Claimed());
    }
    // Rolled back: free again.
    EXPECT_TRUE(other.claim(1));
    // The other station still holds the process from the check just above, so this object starts
    // without a claim and names the holder.
    TExclusiveProcess refused(*shop, 1);
    EXPECT_FALSE(refused.Claimed());
    EXPECT_EQ(refused.HolderComputer(), "SKLAD2");
}

class ConnectionCheckTest : public TradeCoreFixture {};

TEST_F(ConnectionCheckTest, AHealthyConnectionIsLeftAloneAndALostOneReconnectsWithTheUser) {
    ClaimStation w(db->params(), "CHECKED");
    w.user.UserId = 42;
    // Reads the session's user id and the attachment number in one query. A variable that was not
    // set comes back as null and is shown as "<null>", so it cannot be mistaken for an id.
    auto context = [&] {
        TcsViewQuery q;
        q.SetSQLConnection(&w.conn);
        q.SetSQL("SELECT rdb$get_context('USER_SESSION', 'USER_ID') AS U, CURRENT_CONNECTION AS C FROM RDB$DATABASE");
        const TSelectedRows r = OpenRows(q);
        return std::make_pair(r.Field(0, "U").isNull() ? std::string("<null>") : r.Field(0, "U").asString(),
                              r.Field(0, "C").asInt64());
    };
    w.shop.SetSessionContext();
    EXPECT_EQ(context().first, "42");
    // The user changes (a new login); a healthy check touches nothing.
    w.user.UserId = 43;
    // The session still says 42 although the user is now 43, which shows that a healthy check does
    // not rewrite it.
    EXPECT_TRUE(w.shop.CheckConnection());
    EXPECT_EQ(context().first, "42");
    // The attachment is cut from outside, as a server restart does.
    const int64_t attachment = context().second;
    // Deleting its row from MON$ATTACHMENTS makes Firebird end that attachment. The statement goes
    // through the fixture's connection, not the one being cut.
    exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :Id", {{"Id", qx::db::Value(attachment)}});
    EXPECT_TRUE(w.shop.CheckConnection());
    EXPECT_TRUE(boxes.empty());
    const auto after = context();
    // Another number means a new attachment. Its session starts without variables, so the 43
    // checked next was set during the check, from the user as he is now.
    EXPECT_NE(after.second, attachment);
    EXPECT_EQ(after.first, "43");
    // A reconnect made elsewhere (a statement that recovered the connection)
    // loses the context too: the next check sets it again.
    w.user.UserId = 44;
    w.conn.Close();
    w.conn.Open();
    EXPECT_EQ(context().first, "<null>");
    // The connection works at this point, so testing it alone would not be enough; the check also
    // has to notice that the session lacks the user.
    EXPECT_TRUE(w.shop.CheckConnection());
    EXPECT_EQ(context().first, "44");
    EXPECT_TRUE(w.shop.CheckConnection());
    EXPECT_EQ(context().first, "44");
}

TEST_F(ConnectionCheckTest, AFailedCheckAsksWhetherToEnd) {
    TqxSqlConnection broken("BROKEN");
    broken.Params = db->params();
    // The other parameters stay valid; the path leads to no database, so connecting must fail.
    broken.Params.database = "/nonexistent/folder/none.fdb";
    TShop s;
    s.MainDatabase = &broken;
    bool terminated = false;
    // Stands in for ending the program, so the test can see the request and go on.
    s.Terminate = [&] { terminated = true; };
    answer = 2;
    // The answer is no: the check still reports failure, but the program is not ended.
    EXPECT_FALSE(s.CheckConnection());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Потеряна связь с сервером БД.\rЗавершить выполнение программы?");
    EXPECT_FALSE(terminated);
    answer = 1;
    // With yes the result is false as well; the one difference is that Terminate is called.
    EXPECT_FALSE(s.CheckConnection());
    EXPECT_TRUE(terminated);
}

} // namespace
