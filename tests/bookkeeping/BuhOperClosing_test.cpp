// The check of a book's entries and the closing of its period into
// opening balances, with and without the archive.

#include "bookkeeping/BuhOper.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "platform/db/Firebird.h"
#include "shell/CommandLine.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Chart 1: goods 41, settlement 10, cash 50, suppliers 60 kept by records
// 9001 and 9002, capital 80, the off-balance 001 and the closed 99; chart 2
// holds 77. Book 1 on chart 1 starts on 01.01.2024 with cash 1 000.
class BuhOperClosingTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        user.Rights.SetText("82=,325,\r\n325=,1,\r\n");
        for (const char* sql :
             {"DELETE FROM BuhOper", "DELETE FROM Arc_BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet",
              "DELETE FROM BuhPlan", "DELETE FROM CommonSpr WHERE Id_Type = 901", "DELETE FROM DefineSpr WHERE Id = 901",
              "SET GENERATOR BuhOper TO 1000", "SET GENERATOR Arc_BuhOper TO 5000"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Поставщики')");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 901, 'П2', 'Второй', 0)");
        for (auto [id, plan, schet, balans, open, analitic] :
             {std::tuple{41, 1, "41", 1, 1, 0}, {10, 1, "10", 1, 1, 0}, {50, 1, "50", 1, 1, 0},
              {60, 1, "60", 1, 1, 901}, {80, 1, "80", 1, 1, 0}, {1, 1, "001", 0, 1, 0}, {99, 1, "99", 1, 0, 0},
              {77, 2, "77", 1, 1, 0}})
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic, "
                 "Status) VALUES (:Id, :P, :S, :S, :O, :B, :IsA, :A, 0)",
                 {{"Id", id}, {"P", plan}, {"S", std::string(schet)}, {"O", open}, {"B", balans},
                  {"IsA", analitic > 0 ? 1 : 0}, {"A", analitic}});
        exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, Status) "
             "VALUES (1, 'Основная книга', 1, '01.01.2024', '01.12.2023', 0)");
        entry(1, "31.12.2023", 50, 0, 0, 0, "1000");
        entry(2, "10.01.2024", 41, 0, 60, 9001, "200");
        // A non-analytic account's groups with different records add up.
        entry(3, "12.01.2024", 41, 777, 80, 0, "5");
        entry(4, "15.01.2024", 60, 9001, 50, 0, "150");
        entry(5, "20.01.2024", 50, 0, 80, 0, "1500");
        entry(6, "21.01.2024", 10, 0, 80, 0, "30");
        entry(7, "22.01.2024", 80, 0, 10, 0, "30");
        entry(8, "05.02.2024", 50, 0, 80, 0, "10");
        memo = {};
        memoBefore = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memo.push_back({Caption, Lines});
        });
    }
    void TearDown() override {
        SetInfoMemoPresenter(memoBefore);
        DocumentsFixture::TearDown();
    }
    static void entry(int id, const char* date, int dt, int dtAn, int kt, int ktAn, const char* sum) {
        exec("INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateDoc, DateOper, DtSchet, DtAnalitic, KtSchet, "
             "KtAnalitic, Summa, Name) VALUES (:Id, 1, 0, '', :D, :D, :Dt, :DtA, :Kt, :KtA, :S, 'Проводка')",
             {{"Id", id}, {"D", qx::db::Value(StrToDateSafe(date))}, {"Dt", dt}, {"DtA", dtAn}, {"Kt", kt},
              {"KtA", ktAn}, {"S", *Currency::parse(sum)}});
    }
    TBuhOper& entries() { return shop->Service<TBuhOper>(); }
    bool close(const char* date, bool toArc) {
        std::vector<std::string> errors;
        const bool ok = entries().CloseOperByBook(1, errors, toArc, StrToDateSafe(date));
        EXPECT_TRUE(errors.empty());
        return ok;
    }
    // The rows of a table as "date name dt/an kt/an sum", in Id order.
    static std::vector<std::string> rows(const char* Table, const char* Where = "1 = 1") {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(
            MainConnectionName, std::string("SELECT DateOper, Name, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa "
                                            "FROM ") + Table + " WHERE " + Where + " ORDER BY Id");
        for (const auto& row : r.Rows)
            out.push_back(FormatDateTime("dd.mm.yyyy", row[0].asDateTime()) + " " + Trim(row[1].asString()) + " " +
                          std::to_string(row[2].asInt64()) + "/" + std::to_string(row[3].asInt64()) + " " +
                          std::to_string(row[4].asInt64()) + "/" + std::to_string(row[5].asInt64()) + " " +
                          Currency::fromRaw(row[6].asScaled4()).toFixed(2));
        return out;
    }
    // The net balance by account (and record) of a table's rows of book 1.
    static std::map<std::string, std::string> balances(const char* Table, const char* Where = "1 = 1") {
        std::map<std::string, Currency> sums;
        const TSelectedRows r = SelectRows(MainConnectionName, std::string("SELECT DtSchet, DtAnalitic, KtSchet, "
                                                                           "KtAnalitic, Summa FROM ") +
                                                                   Table + " WHERE IdBook = 1 AND " + Where);
        for (const auto& row : r.Rows) {
            const Currency s = Currency::fromRaw(row[4].asScaled4());
            // Only 60 is kept by records.
            auto key = [](int64_t Schet, int64_t Analitic) {
                return std::to_string(Schet) + "/" + std::to_string(Schet == 60 ? Analitic : 0);
            };
            if (row[0].asInt64() > 0) sums[key(row[0].asInt64(), row[1].asInt64())] += s;
            if (row[2].asInt64() > 0) sums[key(row[2].asInt64(), row[3].asInt64())] -= s;
        }
        std::map<std::string, std::string> out;
        for (const auto& [k, v] : sums)
            if (!v.isZero()) out[k] = v.toFixed(2);
        return out;
    }
    static std::string bookDates() {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT DateBegin, DateActual FROM BuhBooks WHERE Id = 1");
        return FormatDateTime("dd.mm.yyyy", r.Rows[0][0].asDateTime()) + " " +
               FormatDateTime("dd.mm.yyyy", r.Rows[0][1].asDateTime());
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> memo;
    InfoMemoPresenter memoBefore;
};

TEST_F(BuhOperClosingTest, ClosingWithoutArchiveLeavesOneOpeningEntryPerAccountDatedTheDayBefore) {
    ASSERT_TRUE(close("01.02.2024", false)) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(memo.empty());
    // In the keys' text order: 10 at zero goes to the credit side with 0.
    EXPECT_EQ(rows("BuhOper", "DateOper < '01.02.2024'"),
              (std::vector<std::string>{"31.01.2024 Вступительное сальдо 0/0 10/0 0.00",
                                        "31.01.2024 Вступительное сальдо 41/0 0/0 205.00",
                                        "31.01.2024 Вступительное сальдо 50/0 0/0 2350.00",
                                        "31.01.2024 Вступительное сальдо 0/0 60/9001 50.00",
                                        "31.01.2024 Вступительное сальдо 0/0 80/0 1505.00"}));
    EXPECT_EQ(rows("BuhOper", "DateOper >= '01.02.2024'"),
              (std::vector<std::string>{"05.02.2024 Проводка 50/0 80/0 10.00"}));
    EXPECT_TRUE(rows("Arc_BuhOper").empty());
    // The period started and no one may post into the closed one.
    EXPECT_EQ(bookDates(), "01.02.2024 01.02.2024");
    EXPECT_EQ(value("SELECT MIN(Id) FROM BuhOper WHERE DateOper = '31.01.2024'").asInt64(), 1001);
}

TEST_F(BuhOperClosingTest, ClosingWithArchiveCorrectsTheArchiveToHandEditedOpenings) {
    ASSERT_TRUE(close("01.02.2024", true)) << ::testing::PrintToString(boxes);
    // The first closing: the book's opening cash becomes a correction row,
    // every entry of the period is copied with its old id; the balance of
    // the archive is the opening balance of the new period.
    EXPECT_EQ(rows("Arc_BuhOper", "IdBeforeArc = 0"),
              (std::vector<std::string>{"31.12.2023 Корректировка вступительного сальдо 50/0 0/0 1000.00"}));
    EXPECT_EQ(value("SELECT LIST(IdBeforeArc, ',') FROM (SELECT IdBeforeArc FROM Arc_BuhOper WHERE IdBeforeArc > 0 "
                    "ORDER BY Id)")
                  .asString(),
              "2,3,4,5,6,7");
    EXPECT_EQ(balances("Arc_BuhOper"), balances("BuhOper", "DateOper < '01.02.2024'"));

    // The bookkeeper corrects the opening cash by hand and posts February.
    exec("UPDATE BuhBooks SET DateActual = '01.01.2024' WHERE Id = 1");
    exec("UPDATE BuhOper SET Summa = 2400 WHERE DtSchet = 50 AND DateOper = '31.01.2024'");
    entry(9, "10.02.2024", 41, 0, 50, 0, "100");
    ASSERT_TRUE(close("01.03.2024", true)) << ::testing::PrintToString(boxes);
    EXPECT_EQ(rows("Arc_BuhOper", "IdBeforeArc = 0 AND DateOper = '31.01.2024'"),
              (std::vector<std::string>{"31.01.2024 Корректировка вступительного сальдо 50/0 0/0 50.00"}));
    // The opening entries of the old period are not archived.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_BuhOper WHERE Name = 'Вступительное сальдо'").asInt64(), 0);
    const std::map<std::string, std::string> opening = balances("BuhOper", "DateOper < '01.03.2024'");
    EXPECT_EQ(balances("Arc_BuhOper"), opening);
    EXPECT_EQ(opening.at("50/0"), "2310.00");
    EXPECT_EQ(bookDates(), "01.03.2024 01.03.2024");
}

TEST_F(BuhOperClosingTest, TheCheckNamesEachFaultyEntryOnce) {
    const struct {
        const char* name;
        int dt, dtAn, kt, ktAn;
        const char* error;
    } cases[] = {
        {"closed account", 99, 0, 80, 0, "Счет <99> закрыт "},
        {"account of another chart", 50, 0, 77, 0, "Счет <77> закрыт "},
        {"analytic account without its record", 41, 0, 60, 0,
         "Счет <60> аналитический, а в проводке не указана (или неверно указана) аналитика (IdSpr=0)"},
        {"debit balance-sheet, credit off-balance", 50, 0, 1, 0, "Дебетовый счет балансовый. Кредитовой - забалансовый"},
        {"credit balance-sheet, debit off-balance", 1, 0, 50, 0, "Кредитовой счет балансовый. Дебетовый - забалансовый"},
        {"one-sided off-balance entry", 1, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM BuhOper WHERE Id = 20");
        entry(20, "11.01.2024", c.dt, c.dtAn, c.kt, c.ktAn, "5.5");
        memo.clear();
        std::vector<std::string> errors;
        entries().CheckOperByBook(1, errors, StrToDateSafe("01.02.2024"));
        if (!c.error) {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(memo.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string("Проводка <Проводка от 11.01.2024 № док-та:  Id док-та: 0 Id проводки: 20 "
                                         "Сумма 5.50> Текст ошибки: ") +
                                 c.error);
        ASSERT_EQ(memo.size(), 1u);
        EXPECT_EQ(memo[0].first, "Ошибки, обнаруженные в проводках");
    }
}

TEST_F(BuhOperClosingTest, AnEntryOnAClosedAccountStopsTheClosingBeforeAnythingIsWritten) {
    entry(20, "11.01.2024", 99, 0, 80, 0, "5");
    const std::vector<std::string> before = rows("BuhOper");
    EXPECT_FALSE(close("01.02.2024", true));
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].first, "Ошибки, обнаруженные в проводках");
    EXPECT_EQ(rows("BuhOper"), before);
    EXPECT_TRUE(rows("Arc_BuhOper").empty());
    EXPECT_EQ(bookDates(), "01.01.2024 01.12.2023");
}

TEST_F(BuhOperClosingTest, AFailureMidwayLeavesTheBookAsBeforeWithItsDateRestored) {
    // The third opening entry is refused by the database.
    exec("CREATE EXCEPTION E_CLOSING_PROBE 'closing probe'");
    exec("CREATE TRIGGER CLOSING_PROBE FOR BuhOper BEFORE INSERT AS BEGIN "
         "IF (NEW.Name = 'Вступительное сальдо' AND (SELECT COUNT(*) FROM BuhOper WHERE Name = "
         "'Вступительное сальдо') >= 2) THEN EXCEPTION E_CLOSING_PROBE; END");
    const std::vector<std::string> before = rows("BuhOper");
    const bool closed = close("01.02.2024", true);
    exec("DROP TRIGGER CLOSING_PROBE");
    exec("DROP EXCEPTION E_CLOSING_PROBE");
    EXPECT_FALSE(closed);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(rows("BuhOper"), before);
    EXPECT_TRUE(rows("Arc_BuhOper").empty());
    EXPECT_EQ(bookDates(), "01.01.2024 01.12.2023");
    // Repaired, the same closing goes through.
    boxes.clear();
    EXPECT_TRUE(close("01.02.2024", true));
}

TEST_F(BuhOperClosingTest, TheClosingIsRefusedWithoutItsRightAndAtTheBooksOwnStart) {
    const std::vector<std::string> before = rows("BuhOper");
    user.Rights.SetText("82=,325,\r\n325=,\r\n");
    EXPECT_FALSE(close("01.02.2024", false));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нет прав на закрытие периода бухгалтерии"}));
    user.Rights.SetText("82=,325,\r\n325=,1,\r\n");
    boxes.clear();
    EXPECT_FALSE(close("01.01.2024", false));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Дата начала периода бухгалтерской книги <Основная книга>: 01.01.2024"}));
    EXPECT_EQ(rows("BuhOper"), before);
    EXPECT_EQ(bookDates(), "01.01.2024 01.12.2023");
}

TEST_F(BuhOperClosingTest, TheUnattendedCommandClosesTheNamedBooksWithTheArchive) {
    MainShop = shop.get();
    std::vector<std::string> protocol;
    user.Rights.SetText("3=,325,\r\n82=,325,\r\n325=,1,\r\n");
    EXPECT_TRUE(ExecuteFromCommandLine({"BUHCLOSEPERIOD", "01.02.2024", "/BOOKS=1"}, protocol, user))
        << ::testing::PrintToString(protocol);
    EXPECT_EQ(bookDates(), "01.02.2024 01.02.2024");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_BuhOper WHERE IdBeforeArc > 0").asInt64(), 6);
    bool logged = false;
    for (const std::string& line : protocol)
        logged = logged || line.find("Книга <Основная книга>: период закрыт") != std::string::npos;
    EXPECT_TRUE(logged) << ::testing::PrintToString(protocol);
    // The same date again is refused and the command fails.
    protocol.clear();
    EXPECT_FALSE(ExecuteFromCommandLine({"BUHCLOSEPERIOD", "01.02.2024", "/BOOKS=1"}, protocol, user));
    MainShop = nullptr;
}

// A generation of entries that died while it held the book's row (it reads
// the book's date locked in its writing transaction) holds the row until
// somebody waits for it: the closing waits for it once and closes, instead
// of trying its move of the book's date again without end.
TEST_F(BuhOperClosingTest, ABookHeldByAWorkstationThatDiedIsClosedAfterAWaitForIt) {
    qx::test::TempDir dir{"quaxel-book-killed"};
    const qx::db::ConnectParams& p = conn->Params;
    {
        qx::test::SelfTestProcess dying(dir.path(), "BuhOperClosingWorkstationProcess.*",
                                        {"QX_BOOK_DIR=" + dir.path().string(), "QX_BOOK_DB=" + p.database,
                                         "QX_BOOK_USER=" + p.user, "QX_BOOK_PASSWORD=" + p.password});
        ASSERT_TRUE(dying.waitForFile("locked")) << dying.output();
        // Met while it lives, as the closing beside it meets the book: the
        // engine hands the book's page over then, and what the workstation
        // holds at its death is the book's row alone.
        {
            qx::db::Transaction tx(conn->Attachment());
            qx::db::Statement touch(conn->Attachment(), "UPDATE BuhBooks SET DateActual = DateActual WHERE Id = 1");
            EXPECT_THROW(touch.execute(tx), std::exception);
        }
        dying.kill();
    }
    EXPECT_TRUE(close("01.02.2024", false));
    EXPECT_EQ(bookDates(), "01.02.2024 01.02.2024");
}

// The dying workstation's side (see above): skipped unless that test started
// this program as its second workstation.
TEST(BuhOperClosingWorkstationProcess, HoldsTheBookUntilItIsKilled) {
    const char* folder = std::getenv("QX_BOOK_DIR");
    if (!folder) GTEST_SKIP() << "the test of a dead holder runs it as its second workstation";
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_BOOK_DB");
    c.Params.user = std::getenv("QX_BOOK_USER");
    c.Params.password = std::getenv("QX_BOOK_PASSWORD");
    c.Open();
    qx::db::Transaction tx(c.Attachment());
    qx::db::Statement(c.Attachment(), "SELECT DateActual FROM BuhBooks WHERE Id = 1 WITH LOCK").selectSingleton(tx);
    std::ofstream(std::filesystem::path(folder) / "locked") << "1";
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace
