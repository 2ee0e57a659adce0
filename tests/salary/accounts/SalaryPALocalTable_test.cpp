// The rows of one personal account in the workstation's local table, with
// their days and their splits over bookkeeping accounts.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "core/data/SelectRows.h"
#include "platform/db/LocalDatabase.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include "support/OtherWorkstation.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up one account, 1, with entries 501 to 503 in both the working and the archive tables, and
// a local database in a temporary directory. A test reads the account into a local table, edits
// that table, the days and the splits as the window would, and hands them back to be written to
// the main database.
class SalaryPALocalTableTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmpKartBySeason",
                              "sl_PersonalAccount", "sl_PASheetByDays", "sl_PABuhSchets", "sl_ArcPersonalAccount",
                              "sl_ArcPASheetByDays", "sl_ArcPABuhSchets", "sl_InOutList", "sl_SheetColumnList"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The settings are added while group 7 is the current one, and the group is put back to 0
        // afterwards. They must exist before LoadSettingsAndModules below, which is what brings
        // them into the shop.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsSheetByDays", nullptr, skBool, "Да", "x"));
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsNightHours", nullptr, skBool, "Да", "x"));
        settings.IdSettingGroup = 0;
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (1, 10, 1, 1)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март 2024', "
             "'01.03.2024', '31.03.2024', 1)");
        // The sign decides where an entry's EndSum is shown: '+' puts it in EndSumIn, '-' in
        // EndSumOut.
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary) VALUES (5, '100', 'Оклад', '+', 1)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO) VALUES (6, '200', 'НДФЛ', '-')");
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, LetWithoutIO) VALUES (21, '01', 'Рабочие дни', 1)");
        // These two tables are not emptied as the others are; only the ids used here are removed,
        // so that the inserts do not collide with rows of an earlier test.
        exec("DELETE FROM BuhPlanSchet WHERE Id IN (9701, 9702)");
        exec("DELETE FROM CommonSpr WHERE Id = 9801");
        exec("INSERT INTO BuhPlanSchet (Id, Schet) VALUES (9701, '70')");
        exec("INSERT INTO BuhPlanSchet (Id, Schet) VALUES (9702, '20')");
        exec("INSERT INTO CommonSpr (Id, Code, Name) VALUES (9801, 'A1', 'Цех')");
        // The same three entries go into sl_PersonalAccount and sl_ArcPersonalAccount. Only the
        // splits below differ, which shows which set of tables a read has used.
        for (const char* arc : {"", "Arc"}) {
            const std::string rows = std::string("sl_") + arc + "PersonalAccount";
            // An accrual with two splits, an order's deduction with its own
            // account, a time row closed with its document.
            exec("INSERT INTO " + rows +
                 " (Id, IdEmpKartBySeason, IdInOut, Summa, Percent, EndSum, SheetTypeTime, IdSeason, Status) "
                 "VALUES (501, 1, 5, 1000.1234, 0, 1000, 0, 10, 1)");
            // Status 0 alone would leave the entry open to editing; it is the non-zero
            // IdRecordSource that makes it read-only.
            exec("INSERT INTO " + rows +
                 " (Id, IdEmpKartBySeason, IdInOut, Summa, EndSum, IdRecordSource, IdBuhSchet, Status) VALUES (502, "
                 "1, 6, 130, 130, 1, 9701, 0)");
            exec("INSERT INTO " + rows +
                 " (Id, IdEmpKartBySeason, IdSheetColumn, SheetTime, SheetTypeTime, DateBegin, Status) VALUES (503, "
                 "1, 21, 20.5, 1, '04.03.2024', 3)");
        }
        exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, IdBuhAnalit, Percent, Summa) VALUES "
             "(601, 501, 9702, 9801, 60, 600.1)");
        exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, IdBuhAnalit, Percent, Summa) VALUES "
             "(602, 501, 9701, 0, 40, 400)");
        exec("INSERT INTO sl_ArcPABuhSchets (Id, IdPersonalAccount, IdBuhSchet, Percent, Summa) VALUES (603, 501, "
             "9701, 100, 1000)");
        // A night-only day counts too.
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, "
             "NHourOutWork, NDayOutWork) VALUES (701, 503, '04.03.2024', 7, 1, 0, 0, 0, 0)");
        // Two night hours are stored with 0.25 of a day, that is 2 / 8, and the plain hours are 0.
        // A read that skipped days without plain hours would lose this one.
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, "
             "NHourOutWork, NDayOutWork) VALUES (702, 503, '05.03.2024', 0, 0, 2, 0.25, 0, 0)");
        shop->LoadSettingsAndModules();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
    }
    void TearDown() override {
        // The local database is closed here, before the temporary directory that holds its file is
        // removed.
        local.reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    TSalaryPersonalAccounts& accounts() {
        return *ShopSalary(*shop)->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
    }
    int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // Fields may join several columns with ||. A NULL in any of them makes the whole text NULL and
    // the result "-", so join only columns that are expected to be filled.
    std::string row(const std::string& Table, int Id, const std::string& Fields) {
        qx::db::Params p;
        p.set("Id", qx::db::Value(Id));
        const qx::db::Value v = local->selectValue("SELECT " + Fields + " FROM " + Table + " WHERE Id = :Id", p);
        return v.isNull() ? "-" : v.asString();
    }
    // Declared before the database so that it is destroyed after it: members go in reverse order.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(SalaryPALocalTableTest, TheRowsComeWithTheirDaysAndSplits) {
    TSalaryPersonalAccounts& a = accounts();
    const std::string table = a.CreatePALocalTable(*local);
    EXPECT_EQ(table.rfind("slpa_", 0), 0u);
    EXPECT_NE(a.CreatePALocalTable(*local), table); // another window, another table
    // Days are keyed by the entry's id as a number, splits by the same id as text.
    std::map<int, std::vector<std::string>> days;
    TSortedList splits;
    // The last argument chooses the tables: empty for the working ones, "Arc" for the archive.
    a.ReadPersonalAccount(1, *local, table, &days, &splits, "");
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM " + table).asInt64(), 3);
    // Entry 501 has no account of its own but has splits, which is shown as "..." in place of an
    // account number. Its SheetTypeTime of 0 gives an empty TypeOfTime.
    EXPECT_EQ(row(table, 501, "Type_IO || '|' || CodeInOut || '|' || NameInOut || '|' || IsReadOnly || '|' || "
                              "BuhSchet || '|' || NameSeason || '|' || IsSummary || '|' || TypeOfTime"),
              "+|100|Оклад|0|...|Март 2024|1|");
    // All four decimals must survive the trip through the local table, or an untouched entry would
    // look changed when written back.
    EXPECT_EQ(local->selectValue("SELECT Summa FROM " + table + " WHERE Id = 501").asString(), "1000.1234");
    EXPECT_EQ(row(table, 501, "EndSumIn || '|' || EndSumOut"), "1000|0");
    EXPECT_EQ(row(table, 502, "IsReadOnly || '|' || BuhSchet || '|' || EndSumOut"), "1|70|130");
    EXPECT_EQ(row(table, 503, "IsReadOnly || '|' || TypeOfTime || '|' || NameSheet || '|' || DateBegin"),
              "1|дней|Рабочие дни|2024-03-04");
    EXPECT_EQ(row(table, 503, "DateEnd"), "-");
    // The split texts: none, two.
    EXPECT_EQ(splits.GetString("501"), "9702,9801,60.00,600.10,601,20,A1;9701,0,40.00,400.00,602,70, ;");
    // An entry without splits gets no key at all, not a key with an empty text.
    EXPECT_EQ(splits.IndexOfKey("502"), -1);
    EXPECT_EQ(days.size(), 1u);
    // Each stored day gives three texts: plain hours, then night hours marked N, then the
    // NHourOutWork hours marked O. Zeros are included, and the days come in date order.
    EXPECT_EQ(days[503], (std::vector<std::string>{"04.03.2024=7", "N04.03.2024=0", "O04.03.2024=0", "05.03.2024=0",
                                                   "N05.03.2024=2", "O05.03.2024=0"}));

    // The archive: its rows and splits, the working kinds.
    const std::string arc = a.CreatePALocalTable(*local);
    TSortedList arcSplits;
    // A null days pointer asks for no days; the entries and splits are read as usual.
    a.ReadPersonalAccount(1, *local, arc, nullptr, &arcSplits, "Arc");
    EXPECT_EQ(row(arc, 501, "NameInOut"), "Оклад");
    EXPECT_EQ(arcSplits.GetString("501"), "9701,0,100.00,1000.00,603,70, ;");
}

// What the window read goes back as it was: nothing is written and the
// account keeps its mark of calculation; the changes of the window are
// written, and a failure leaves everything as it was.
TEST_F(SalaryPALocalTableTest, TheWindowsRowsAreWrittenBack) {
    TSalaryPersonalAccounts& a = accounts();
    // Flattens entries, splits ("s"), days ("d") and the account's status into one text, so that a
    // single comparison covers everything a write may touch. The rows are ordered to make two
    // snapshots comparable.
    const auto stored = [&] {
        std::string out;
        for (const auto& r :
             SelectRows(MainConnectionName, "SELECT Id, Summa, IdBuhSchet, SheetTypeTime, EndSum FROM sl_PersonalAccount "
                                            "WHERE IdEmpKartBySeason = 1 ORDER BY Id")
                 .Rows)
            out += r[0].asString() + " " + r[1].asString() + " " + r[2].asString() + " " + r[3].asString() + " " +
                   r[4].asString() + " | ";
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdPersonalAccount, IdBuhSchet, Percent FROM sl_PABuhSchets ORDER BY Id")
                                 .Rows)
            out += "s" + r[0].asString() + " " + r[1].asString() + " " + r[2].asString() + " | ";
        for (const auto& r : SelectRows(MainConnectionName, "SELECT IdPersonalAccount, Dat, NHour, NDay, NHourNight, "
                                                            "NDayNight FROM sl_PASheetByDays ORDER BY Dat")
                                 .Rows)
            out += "d" + r[0].asString() + " " + FormatDateTime("dd", r[1].asDateTime()) + " " + r[2].asString() +
                   " " + r[3].asString() + " " + r[4].asString() + " " + r[5].asString() + " | ";
        return out + "status " + value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 1").asString();
    };
    // A 7-hour short day on the 4th, 8 hours a day otherwise.
    TSortedList norms;
    // A norm under a full date goes before the general one. Seven hours on the 4th therefore make
    // 7 / 7 = 1 day, and two night hours on the 5th make 2 / 8 = 0.25.
    norms.SetString("04.03.2024", "7");
    norms.SetString("3", "8");
    const std::string table = a.CreatePALocalTable(*local);
    std::map<int, std::vector<std::string>> days;
    TSortedList splits;
    // The result describes the account as it was read and has to be passed to the write, which
    // judges the window's changes against it.
    TSalaryPersonalAccounts::TEntriesRead read = a.ReadPersonalAccount(1, *local, table, &days, &splits, "");
    // The window reads the account again after a save it stays open for.
    const auto reread = [&] {
        // The table is emptied first because a read adds rows with the same ids again. The days
        // and splits read here are dropped; the tests supply their own.
        local->execSql("DELETE FROM " + table);
        std::map<int, std::vector<std::string>> d;
        TSortedList t;
        return a.ReadPersonalAccount(1, *local, table, &d, &t, "");
    };
    std::string error;
    const std::string before = stored();
    ASSERT_TRUE(a.WritePersonalAccount(1, 3, *local, table, read, splits, days, norms, error))
        << error;
    EXPECT_EQ(stored(), before);
    // The last eight characters are the text "status 1", so the snapshot really began with a
    // calculated account and the equality above is not about a status already reset.
    EXPECT_EQ(before.substr(before.size() - 8), "status 1");

    // The deduction dropped, the accrual's sum changed and its split to
    // one account, a new row; the time row's days: 7 hours of the short
    // day, a night of 2 hours on the 5th.
    local->execSql("DELETE FROM " + table + " WHERE Id = 502");
    // Only Summa is changed. EndSum is not worked out again by the write: it is still 1000 in the
    // expected text below.
    local->execSql("UPDATE " + table + " SET Summa = 1200 WHERE Id = 501");
    // The write turns the window's columns back into stored ones: 'часов' becomes SheetTypeTime 2,
    // and EndSumIn of a '+' entry becomes EndSum 50.
    local->execSql("INSERT INTO " + table + " (Id, IdInOut, Type_IO, Summa, EndSumIn, IdBuhSchet, TypeOfTime, Status) "
                   "VALUES (504, 5, '+', 50, 50, 9701, 'часов', 0)");
    TSortedList edited;
    // The text is the full new set of splits for 501. The row id of 0 marks a split not stored
    // yet, and the stored 601 and 602 disappear because they are not named.
    edited.SetString("501", "9702,0,100,1200,0,20, ;");
    // Zero hours may be left out: a day needs only the texts that carry hours, and the missing
    // kinds are stored as 0.
    const std::map<int, std::vector<std::string>> week = {{503, {"04.03.2024=7", "N05.03.2024=2"}}};
    // A day of an entry the account has not: nothing is written.
    std::map<int, std::vector<std::string>> wrong = week;
    wrong[999] = {"06.03.2024=8"};
    const std::string unchanged = stored();
    // The same call also carries a valid deletion, a changed sum and a new entry. None of them may
    // be stored when the days of entry 999 are refused.
    EXPECT_FALSE(a.WritePersonalAccount(1, 3, *local, table, read, edited, wrong, norms, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(stored(), unchanged);
    ASSERT_TRUE(a.WritePersonalAccount(1, 3, *local, table, read, edited, week, norms, error)) << error;
    // Entry 502 is gone, 501 has its new sum and one split, 504 is added, and the days have their
    // shares worked out from the norms. Entry 503 has no sum, hence the two spaces. The status
    // falls from 1 to 0 since the account must be calculated again.
    EXPECT_EQ(stored(), "501 1200 0 0 1000 | 503 0  1 0 | 504 50 9701 2 50 | s501 9702 100 | "
                        "d503 04 7 1 0 0 | d503 05 0 0 2 0.25 | status 0");
    // Calculated again, then only the night hours moved a day: the entries
    // stay as they are, the account is to be calculated again.
    exec("UPDATE sl_EmpKartBySeason SET Status = 1 WHERE Id = 1");
    // The earlier result still describes 502 and the old splits. A new read is needed so that the
    // next write compares with what is now stored.
    read = reread();
    const std::map<int, std::vector<std::string>> moved = {{503, {"04.03.2024=7", "N06.03.2024=2"}}};
    ASSERT_TRUE(a.WritePersonalAccount(1, 3, *local, table, read, edited, moved, norms, error)) << error;
    // The only difference from the previous text is the night on the 6th instead of the 5th. That
    // alone is enough to bring the status back to 0.
    EXPECT_EQ(stored(), "501 1200 0 0 1000 | 503 0  1 0 | 504 50 9701 2 50 | s501 9702 100 | "
                        "d503 04 7 1 0 0 | d503 06 0 0 2 0.25 | status 0");
    // An entry given its own account drops its splits; an empty text
    // leaves none.
    read = reread();
    local->execSql("UPDATE " + table + " SET IdBuhSchet = 9701 WHERE Id = 501");
    ASSERT_TRUE(a.WritePersonalAccount(1, 3, *local, table, read, {}, week, norms, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuhSchets"), 0);
    read = reread();
    // Taking the entry's own account away does not bring earlier splits back; with no text for 501
    // in the list, it ends up with neither.
    local->execSql("UPDATE " + table + " SET IdBuhSchet = 0 WHERE Id = 501");
    ASSERT_TRUE(a.WritePersonalAccount(1, 3, *local, table, read, {}, week, norms, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuhSchets"), 0);
}

// The days of an entry the window left alone keep what a time sheet on
// another workstation wrote to them after the window read the account; an
// entry whose days the window changed gets the window's.
TEST_F(SalaryPALocalTableTest, DaysWrittenElsewhereStayUnlessTheWindowChangedThem) {
    TSalaryPersonalAccounts& a = accounts();
    TSortedList norms;
    norms.SetString("3", "8");
    const std::string table = a.CreatePALocalTable(*local);
    std::map<int, std::vector<std::string>> days;
    TSortedList splits;
    const TSalaryPersonalAccounts::TEntriesRead read = a.ReadPersonalAccount(1, *local, table, &days, &splits, "");
    // A second connection with its own transaction, so the change below reaches the database
    // without passing through the service or the window's data.
    qx::test::OtherWorkstation other(shop->Connection());
    {
        // Committed and closed before the window writes; otherwise the write would not see the new
        // hours, or would meet an open change of the same row.
        qx::db::Transaction tx(other.connection.Attachment());
        qx::db::Statement up(other.connection.Attachment(),
                             "UPDATE sl_PASheetByDays SET NHour = 6, NDay = 0.75 WHERE Id = 701");
        up.execute(tx);
        tx.commit();
    }
    const auto hours = [&] { return value("SELECT NHour FROM sl_PASheetByDays WHERE Id = 701").asString(); };
    local->execSql("UPDATE " + table + " SET Summa = 1200 WHERE Id = 501");
    std::string error;
    // The days passed in still say 7 for the 4th, equal to what was read, so they count as
    // untouched and the stored 6 stays. The new sum of 501 is written by the same call.
    ASSERT_TRUE(a.WritePersonalAccount(1, 8, *local, table, read, splits, days, norms, error)) << error;
    EXPECT_EQ(hours(), "6");
    EXPECT_EQ(value("SELECT Summa FROM sl_PersonalAccount WHERE Id = 501").asString(), "1200");
    // The first of the entry's texts is the plain hours of the 4th. It goes from 7 to 5, which
    // differs from what any read has returned.
    days[503][0] = "04.03.2024=5";
    // Reads the stored 6 into throwaway lists, leaving the edited days alone. Reading into the
    // window's own map would overwrite the 5 and leave nothing to write.
    const TSalaryPersonalAccounts::TEntriesRead again = [&] {
        local->execSql("DELETE FROM " + table);
        std::map<int, std::vector<std::string>> d;
        TSortedList t;
        return a.ReadPersonalAccount(1, *local, table, &d, &t, "");
    }();
    ASSERT_TRUE(a.WritePersonalAccount(1, 8, *local, table, again, splits, days, norms, error)) << error;
    EXPECT_EQ(hours(), "5");
}

} // namespace
