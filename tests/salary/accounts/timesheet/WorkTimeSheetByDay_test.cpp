// The time sheet by days without its window: the period's day fields and
// columns, letters and quick-entry keys, the schedule's day norms, what a
// quick-entry key writes into a day, and the reading of the period's
// entries into rows.

#include "salary/accounts/timesheet/WorkTimeSheetByDay.h"

#include "PeriodRace.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "platform/db/LocalDatabase.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

TDateTime day(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

class WorkTimeSheetByDayTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_OffWorkDays", "sl_PASheetByDays",
                              "sl_PersonalAccount", "sl_EmpKartBySeason", "sl_ArcPASheetByDays",
                              "sl_ArcPersonalAccount", "sl_ArcEmpKartBySeason", "sl_WTNormContents", "sl_WTNormList",
                              "sl_InOutList", "sl_SheetColumnList", "sl_EmployeeKart", "sl_EmployeeList",
                              "sl_DivisionList", "sl_PostList", "sl_WorkerStatusList", "sl_PayCategoryList"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        setting("WorkDaySheetColumn", skTableValue, "21");
        setting("WorkHourSheetColumn", skTableValue, "22");
        setting("LetterForDism", skString, "У");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март 2024', "
             "'01.03.2024', '31.03.2024', 1)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (9, 'Февраль 2024', "
             "'01.02.2024', '28.02.2024', 2)");
        // Columns: work days, work hours, vacation (by calendar days), sick
        // leave; the vacation and the sick leave accruals.
        for (auto [id, code, name, type, calendar, letter, key, key2] :
             {std::tuple{21, "01", "Рабочие дни", 1, 0, "", "", ""},
              {22, "02", "Рабочие часы", 2, 0, "Я", "Ctrl+Shift+F9", "Ctrl+Foo"},
              {23, "03", "Отпуск", 1, 1, "", "", ""},
              {24, "04", "Больничный", 1, 0, "Б", "", ""}})
            exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, IsCalendar, LetterInSheet, "
                 "KeyInSheet, KeyInSheet2, Status) VALUES (:Id, :C, :N, :N, :T, :K, :L, :K1, :K2, 0)",
                 {{"Id", id}, {"C", std::string(code)}, {"N", std::string(name)}, {"T", type}, {"K", calendar},
                  {"L", std::string(letter)}, {"K1", std::string(key)}, {"K2", std::string(key2)}});
        for (auto [id, name, column, calendar, letter, key] :
             {std::tuple{5, "Отпуск очередной", 23, 1, "ОТ", "F11"}, {6, "Больничный лист", 24, 0, "", "Alt+B"}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, IsCalendar, LetterInSheet, "
                 "KeyInSheet, Status) VALUES (:Id, :Id, :N, '+', :C, :K, :L, :K1, 0)",
                 {{"Id", id}, {"N", std::string(name)}, {"C", column}, {"K", calendar}, {"L", std::string(letter)},
                  {"K1", std::string(key)}});
        exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour, Status) VALUES (3, '3', 'Пятидневка', 8, 0)");
        exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour, Status) VALUES (4, '4', 'Сменный', 12, 0)");
        // Schedule 3 in March: weekdays of 8 hours, weekends off, the 8th a
        // holiday.
        int id = 1;
        for (TDateTime d = day(1); d <= day(31); d = d + 1, ++id) {
            const int weekday = (d.day() + 4) % 7;  // 1 March 2024 is a Friday: 5
            const int type = d.day() == 8 ? 2 : (weekday == 6 || weekday == 0 ? 1 : 0);
            exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, :H, :T, 3, 0)",
                 {{"Id", id}, {"D", d}, {"H", type == 0 ? 8 : 0}, {"T", type}});
        }
        exec("INSERT INTO sl_DivisionList (Id, Name) VALUES (1, 'Цех')");
        exec("INSERT INTO sl_PostList (Id, Name) VALUES (2, 'Токарь')");
        exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (1, 10, 3, 20, "
             "160, 0)");
        kart(1, "Иванов Иван Иванович");
    }
    void TearDown() override {
        sheet.reset();
        local.reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    void setting(const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // A person with a card (id N) in the period (card-season N).
    void kart(int N, const std::string& Fio, const std::string& Dismissal = "", int DismissalState = 0,
              const std::string& Employment = "01.01.2020") {
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (:Id, :F)", {{"Id", N}, {"F", Fio}});
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, IdEmployeeKart0, TNum, IdDivision, IdPost, IdWTNorm, "
             "SummaRate, DateOfEmployment, DateOfDismissal, DismissalState) VALUES (:Id, :Id, :Id, :T, 1, 2, 3, "
             "40000, :E, :D, :S)",
             {{"Id", N},
              {"T", std::to_string(N)},
              {"E", Employment},
              {"D", Dismissal.empty() ? qx::db::Value::null() : qx::db::Value(Dismissal)},
              {"S", DismissalState}});
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:Id, 10, :Id, 1)",
             {{"Id", N}});
    }
    void entry(int Id, int CardSeason, int Column, int IO, const std::string& From, const std::string& To,
               double Time, int Kind, const std::string& Prefix = "") {
        exec("INSERT INTO sl_" + Prefix +
                 "PersonalAccount (Id, IdEmpKartBySeason, IdSheetColumn, IdInOut, DateBegin, DateEnd, SheetTime, "
                 "SheetTypeTime, Status) VALUES (:Id, :K, :C, :I, :B, :E, :T, :TT, 1)",
             {{"Id", Id}, {"K", CardSeason}, {"C", Column}, {"I", IO}, {"B", From}, {"E", To}, {"T", Time},
              {"TT", Kind}});
    }
    TWorkTimeSheetByDay& open(int Season = 10, bool ReadOnly = false, const std::string& Prefix = "") {
        shop->LoadSettingsAndModules();
        if (!local) local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        sheet.reset();
        sheet = std::make_unique<TWorkTimeSheetByDay>(*ShopSalary(*shop), local.get(), Season, ReadOnly, Prefix);
        EXPECT_TRUE(sheet->InitSeasonQuery());
        sheet->CacheLetterKey();
        sheet->OpenSheet();
        return *sheet;
    }
    // The cells of a row from the 1st to the Nth as "a|b|...".
    static std::string cells(const TDaySheetRow& Row, int Last = 31) {
        std::string out;
        for (int d = 1; d <= Last; ++d) out += (d > 1 ? "|" : "") + (Row.Cells.count(TWorkTimeSheetByDay::DayField(day(d))) ? Row.Cells.at(TWorkTimeSheetByDay::DayField(day(d))) : "");
        return out;
    }

    static std::vector<const TDaySheetRow*> rowsOf(const TWorkTimeSheetByDay& S, const std::string& Fio) {
        std::vector<const TDaySheetRow*> out;
        for (const TDaySheetRow& r : S.Rows)
            if (r.FIO == Fio) out.push_back(&r);
        return out;
    }

    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TWorkTimeSheetByDay> sheet;
};

TEST_F(WorkTimeSheetByDayTest, ThePeriodsOwnDaysMakeTheFieldsAndTheColumns) {
    TWorkTimeSheetByDay& s = open(9, true);
    EXPECT_EQ(s.Caption(), "Просмотр данных табеля за период Февраль 2024");
    EXPECT_EQ(s.DaysCaption(), "01 - 28");
    int days = 0;
    for (const auto& f : local->tableFields(s.LocalTableName)) days += f.name.rfind("D_", 0) == 0;
    EXPECT_EQ(days, 28);
    EXPECT_EQ(s.DrawColumns(true, true).size(), 3u + 28 + 4);
    EXPECT_EQ(s.DrawColumns(true, true)[3].Title, "01");
    EXPECT_EQ(s.DrawColumns(false, true).size(), 3u + 4);
    EXPECT_EQ(s.DrawColumns(true, false).size(), 3u + 28);
    EXPECT_EQ(s.DrawColumns(false, false).back().Field, "FIO");
    // No quick entry in a read-only sheet; the table goes with the sheet.
    EXPECT_TRUE(s.QuickEntryItems.empty());
    const std::string table = s.LocalTableName;
    sheet.reset();
    EXPECT_FALSE(local->tableExists(table));
}

TEST_F(WorkTimeSheetByDayTest, LettersKeysAndDayNorms) {
    setting("IsOffWorkByWTNorm", skBool, "Нет");
    // A holiday kept once for all schedules marks schedule 4 too.
    exec("INSERT INTO sl_OffWorkDays (Id, Dat, TypeOff, IdWTNorm, Status) VALUES (100, '01.05.2024', 2, 0, 0)");
    TWorkTimeSheetByDay& s = open();
    EXPECT_EQ(s.Caption(), "Данные табеля за период Март 2024");
    EXPECT_EQ(s.lGetLetterCode(23, 5), "ОТ");
    EXPECT_EQ(s.lGetLetterCode(24, 6), "Б");   // the column's letter
    EXPECT_EQ(s.lGetLetterCode(23, 0), "О");   // the name's first character
    EXPECT_EQ(s.lGetLetterCode(0, 0), "");
    EXPECT_TRUE(s.Holidays.count("D_20240501_4"));
    EXPECT_TRUE(s.Holidays.count("D_20240501_3"));
    std::string items;
    for (const auto& i : s.QuickEntryItems) items += i.Name + "=" + qx::ui::shortCutToText(i.Key) + ";";
    EXPECT_EQ(items, "IO_5=F11;IO_6=Alt+B;S_22=Shift+Ctrl+F9;S2_22=;");
    EXPECT_EQ(s.GetWTNormHour(3, day(4)).toString(), "8");
    EXPECT_EQ(s.GetWTNormHour(4, day(4)).toString(), "12");  // no calendar: the schedule's hours
}

TEST_F(WorkTimeSheetByDayTest, AQuickEntryKeyWritesTheDay) {
    TWorkTimeSheetByDay& s = open();
    ASSERT_EQ(s.Rows.size(), 1u);
    const int row = s.Rows[0].Id;
    const struct {
        int day;
        const char* item;
        const char* cell;
        const char* value;
    } cases[] = {
        {4, "S_22", "8", "8,22,0,0"},      // work hours on a work day
        {5, "S2_22", "Я", "8,22,0,0"},     // its second key: the schedule's hours
        {9, "IO_5", "ОТ", "8,23,5,0"},     // a calendar accrual on a day off
        {8, "IO_5", "ОТ", ",23,5,0"},      // ... on a holiday: no value
        {10, "IO_6", "Б", ",24,6,0"},      // an ordinary one on a day off
        {11, "IO_6", "Б", "8,24,6,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item + std::to_string(c.day));
        const std::string field = TWorkTimeSheetByDay::DayField(day(c.day));
        EXPECT_TRUE(s.LetterClick(row, field, c.item));
        EXPECT_EQ(s.Rows[0].Cells[field], c.cell);
        EXPECT_EQ(s.RowDayMaps[row][TWorkTimeSheetByDay::DayKey(day(c.day))], c.value);
    }
    EXPECT_FALSE(s.LetterClick(row, "FIO", "S_22"));
    // The local table follows the row.
    EXPECT_EQ(local->selectValue("SELECT D_20240309 FROM \"" + s.LocalTableName + "\"").asString(), "ОТ");
    // 4 hours of an 8-hour day count half a day.
    s.RowDayMaps[row]["20240312"] = "4,22,0,0";
    EXPECT_EQ(s.lGetWorkDay(row, 3, day(12), day(12)).toString(), "0.5");
    EXPECT_EQ(s.lGetWorkHour(row, day(12), day(4)).toString(), "36");
    // Delete clears one day.
    std::string reason;
    EXPECT_TRUE(s.DeleteDay(row, "D_20240304", reason));
    EXPECT_FALSE(s.Rows[0].Cells.count("D_20240304"));
    EXPECT_FALSE(s.DeleteDay(row, "D_20240304", reason));
    EXPECT_EQ(reason, "");
}

TEST_F(WorkTimeSheetByDayTest, KeyTexts) {
    EXPECT_NE(SheetKeyOfText("Ctrl+Shift+F9"), 0);
    EXPECT_EQ(SheetKeyOfText("Ctrl+Foo"), 0);
    EXPECT_EQ(SheetKeyOfText(""), 0);
}

TEST_F(WorkTimeSheetByDayTest, ReadingPlacesTheEntriesOnTheirDays) {
    kart(2, "Петров Петр");
    kart(3, "Сидоров Сидор", "10.03.2024", 2);
    kart(4, "Козлов Кирилл", "", 0, "05.03.2024");
    // Иванов: a vacation 11-24 with a sick leave 13-15 inside it, 10 hours
    // worked on the 4th, work hours of the period that the sheet makes anew.
    entry(101, 1, 23, 5, "11.03.2024", "24.03.2024", 14, 1);
    entry(102, 1, 24, 6, "13.03.2024", "15.03.2024", 3, 1);
    entry(103, 1, 22, 0, "04.03.2024", "04.03.2024", 10, 2);
    entry(104, 1, 21, 0, "01.03.2024", "31.03.2024", 20, 1);
    // An entry of February's period that runs into March.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (50, 9, 1, 1)");
    entry(105, 50, 24, 6, "26.02.2024", "02.03.2024", 5, 1);
    // Петров: an entry with its dates turned round.
    entry(106, 2, 24, 6, "20.03.2024", "18.03.2024", 1, 1);
    TWorkTimeSheetByDay& s = open();
    ASSERT_EQ(s.Rows.size(), 5u);
    const std::vector<const TDaySheetRow*> ivanov = rowsOf(s, "Иванов Иван Иванович");
    ASSERT_EQ(ivanov.size(), 2u);
    EXPECT_EQ(ivanov[0]->NDivision, "Цех");
    EXPECT_EQ(ivanov[0]->NPost, "Токарь");
    EXPECT_EQ(ivanov[0]->NWTNorm, "Пятидневка");
    EXPECT_EQ(ivanov[0]->WTNormHour.toString(), "160");
    EXPECT_EQ(ivanov[0]->Rate.toString(), "40000");
    // February's days first, then the hours and the vacation; the sick
    // leave inside the vacation goes to a second row.
    EXPECT_EQ(cells(*ivanov[0], 24), "Б|Б||10|||||||ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ|ОТ");
    EXPECT_EQ(cells(*ivanov[1], 16), "||||||||||||Б|Б|Б|");
    // The other period's days are read-only.
    std::string reason;
    EXPECT_TRUE(s.IsCellReadOnly(ivanov[0]->Id, day(1), reason));
    EXPECT_EQ(reason, "Данные другого периода.");
    EXPECT_TRUE(s.PARecords.count(105));
    EXPECT_EQ(s.PARecords[105]["RO"], "1");
    EXPECT_FALSE(s.PARecords.count(104));  // made anew when written
    EXPECT_EQ(s.PADayValues[103]["04.03.2024"], "10");
    // Петров: one empty row, the turned entry listed.
    ASSERT_EQ(rowsOf(s, "Петров Петр").size(), 1u);
    EXPECT_EQ(cells(*rowsOf(s, "Петров Петр")[0]), std::string(30, '|'));
    bool listed = false;
    for (const auto& l : s.ReadErrors) listed |= l.find("Петров") != std::string::npos;
    EXPECT_TRUE(listed);
    // Сидоров dismissed on the 10th: the letter from the 11th.
    EXPECT_EQ(cells(*rowsOf(s, "Сидоров Сидор")[0], 12), "||||||||||У|У");
    EXPECT_TRUE(s.NotWorkingCells.count("D_20240311_3"));
    EXPECT_FALSE(s.NotWorkingCells.count("D_20240310_3"));
    // Козлов employed on the 5th.
    EXPECT_TRUE(s.NotWorkingCells.count("D_20240304_4"));
    EXPECT_FALSE(s.NotWorkingCells.count("D_20240305_4"));
}

TEST_F(WorkTimeSheetByDayTest, TimeWithoutDayRowsIsSpreadOverTheSchedule) {
    // 14 calendar days over the holiday of the 8th: 13, listed.
    entry(101, 1, 23, 5, "01.03.2024", "14.03.2024", 14, 1);
    // Work hours of the period without day rows.
    kart(2, "Петров Петр");
    entry(102, 2, 22, 0, "01.03.2024", "31.03.2024", 160, 2);
    TWorkTimeSheetByDay& s = open();
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.PADayValues[101].size(), 13u);
    const TDaySheetRow& petrov = *rowsOf(s, "Петров Петр")[0];
    ASSERT_EQ(s.ReadErrors.size(), 1u);
    EXPECT_NE(s.ReadErrors[0].find("По колонке табеля Отпуск время, указанное в лицевом счете (14) не совпадает со "
                                   "временем, рассчитанным в разрезе дней (13) !!!"),
              std::string::npos);
    EXPECT_EQ(petrov.Cells.at("D_20240304"), "8");
    EXPECT_FALSE(petrov.Cells.count("D_20240302"));
    EXPECT_EQ(s.lGetWorkHour(petrov.Id, day(31), day(1)).toString(), "160");
}

TEST_F(WorkTimeSheetByDayTest, AnArchivedPeriodIsReadFromItsArchiveTables) {
    exec("UPDATE sl_SeasonList SET SeasonState = 3, IsInArchive = 1 WHERE Id = 10");
    exec("DELETE FROM sl_EmpKartBySeason");
    exec("INSERT INTO sl_ArcEmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (1, 10, 1, 1)");
    entry(101, 1, 24, 6, "04.03.2024", "05.03.2024", 2, 1, "Arc");
    TWorkTimeSheetByDay& s = open(10, true, "Arc");
    ASSERT_EQ(s.Rows.size(), 1u);
    EXPECT_EQ(cells(s.Rows[0], 5), "|||Б|Б");
}

// The work days of March in the fixture's schedule (the 8th a holiday).
std::vector<int> workDays() {
    std::vector<int> days;
    for (int d = 1; d <= 31; ++d) {
        const int weekday = (d + 4) % 7;
        if (d != 8 && weekday != 6 && weekday != 0) days.push_back(d);
    }
    return days;
}

class WorkTimeSheetByDayWriteTest : public WorkTimeSheetByDayTest {
protected:
    // "column:time:from-to:status" of a card-season's entries, by id.
    std::string entries(int CardSeason) {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdSheetColumn, SheetTime, DateBegin, DateEnd, Status, IdInOut FROM "
                                        "sl_PersonalAccount WHERE IdEmpKartBySeason = :K ORDER BY IdSheetColumn, "
                                        "DateBegin",
                                        {{"K", CardSeason}})
                                 .Rows)
            out += r[0].asString() + ":" + r[1].toMoney().toString() + ":" + r[2].asString().substr(0, 5) + "-" +
                   r[3].asString().substr(0, 5) + ":" + r[4].asString() + " ";
        return out;
    }
    int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    bool save() {
        std::string error;
        const bool ok = sheet->WriteData(error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    static std::string field(int Day, int Month = 3) { return TWorkTimeSheetByDay::DayField(day(Day, Month)); }
};

TEST_F(WorkTimeSheetByDayWriteTest, TypedDaysBecomeEntriesWithTheirDerivedTotals) {
    kart(2, "Петров Петр");
    TWorkTimeSheetByDay& s = open();
    const int ivanov = rowsOf(s, "Иванов Иван Иванович")[0]->Id, petrov = rowsOf(s, "Петров Петр")[0]->Id;
    for (int d : workDays()) ASSERT_TRUE(s.LetterClick(ivanov, field(d), "S_22"));
    // 4 hours instead of 8 on the 29th.
    s.RowDayMaps[ivanov]["20240329"] = "4,22,0,0";
    s.FindRow(ivanov)->Cells[field(29)] = "4";
    // A sick leave on 3-7 and again on 10-12.
    for (int d : {3, 4, 5, 6, 7, 10, 11, 12}) ASSERT_TRUE(s.LetterClick(petrov, field(d), "IO_6"));
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "21:19.5:01.03-31.03:0 22:156:01.03-31.03:0 ");
    EXPECT_EQ(entries(2), "24:4:03.03-07.03:0 24:2:10.03-12.03:0 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PASheetByDays d JOIN sl_PersonalAccount p ON p.Id = d.IdPersonalAccount "
                    "WHERE p.IdSheetColumn = 22"),
              20);
    EXPECT_EQ(value("SELECT d.NDay FROM sl_PASheetByDays d WHERE d.Dat = '29.03.2024'").toMoney().toString(), "0.5");
    // Opened again, the sheet shows the same cells.
    const std::string before = cells(*rowsOf(s, "Иванов Иван Иванович")[0]);
    TWorkTimeSheetByDay& again = open();
    EXPECT_EQ(cells(*rowsOf(again, "Иванов Иван Иванович")[0]), before);
    EXPECT_EQ(cells(*rowsOf(again, "Петров Петр")[0], 12), "||Б|Б|Б|Б|Б|||Б|Б|Б");
}

TEST_F(WorkTimeSheetByDayWriteTest, DerivedEntriesKeepTheirRowsAndASaveWithoutEditChangesNothing) {
    // A work-days entry the calculation marked, the work hours of the
    // period without day rows, a sick leave with its day rows, February's
    // entry running into March.
    exec("UPDATE sl_EmpKartBySeason SET Status = 1");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSheetColumn, DateBegin, DateEnd, SheetTime, "
         "SheetTypeTime, Status) VALUES (900, 1, 21, '01.03.2024', '31.03.2024', 20, 1, 2)");
    entry(901, 1, 22, 0, "01.03.2024", "31.03.2024", 160, 2);
    entry(101, 1, 24, 6, "13.03.2024", "14.03.2024", 2, 1);
    for (int d : {13, 14})
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (:Id, 101, :D, 8, 1)",
             {{"Id", 90000 + d}, {"D", day(d)}});
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (50, 9, 1, 1)");
    entry(105, 50, 24, 6, "26.02.2024", "02.03.2024", 5, 1);
    const auto versions = [&] {
        std::string out;
        for (const char* t : {"sl_PersonalAccount", "sl_PASheetByDays", "sl_EmpKartBySeason"})
            for (const auto& r : SelectRows(MainConnectionName,
                                            std::string("SELECT Id, RDB$RECORD_VERSION FROM ") + t + " ORDER BY Id")
                                     .Rows)
                out += r[0].asString() + "/" + r[1].asString() + " ";
        return out;
    };
    const std::string before = versions();
    // A save that fails leaves the sheet's lists as they were.
    const auto failOnce = [&] {
        const auto records = sheet->PARecords;
        const auto days = sheet->PADayValues, maps = sheet->RowDayMaps;
        sheet->BeforeDayRows = [] { throw std::runtime_error("нет связи"); };
        std::string error;
        EXPECT_FALSE(sheet->WriteData(error));
        sheet->BeforeDayRows = nullptr;
        EXPECT_EQ(sheet->PARecords, records);
        EXPECT_EQ(sheet->PADayValues, days);
        EXPECT_EQ(sheet->RowDayMaps, maps);
    };
    open();
    ASSERT_TRUE(save());
    EXPECT_EQ(versions(), before);

    // A day of work hours cleared: the hours and the days follow, the
    // work-days entry keeps its id and its status; the card is marked.
    open();
    // February's days take the first row: the hours go to the second.
    ASSERT_EQ(rowsOf(*sheet, "Иванов Иван Иванович").size(), 2u);
    const int row = rowsOf(*sheet, "Иванов Иван Иванович")[1]->Id;
    EXPECT_EQ(cells(*rowsOf(*sheet, "Иванов Иван Иванович")[0], 14), "Б|Б|||||||||||Б|Б");
    std::string reason;
    ASSERT_TRUE(sheet->DeleteDay(row, field(4), reason)) << reason;
    // Someone adds an entry meanwhile.
    entry(777, 1, 24, 6, "27.03.2024", "27.03.2024", 1, 1);
    failOnce();
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "21:19:01.03-31.03:2 22:152:01.03-31.03:0 24:2:13.03-14.03:1 24:1:27.03-27.03:1 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id IN (900, 901)"), 2);
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 1"), 0);
    EXPECT_EQ(entries(50), "24:5:26.02-02.03:1 ");

    // Every cell of the sick leave and of the hours cleared: the entries
    // and their day rows go, the work days too.
    open();
    const int first = rowsOf(*sheet, "Иванов Иван Иванович")[0]->Id;
    for (const TDaySheetRow* r : rowsOf(*sheet, "Иванов Иван Иванович"))
        for (int d = 1; d <= 31; ++d) sheet->DeleteDay(r->Id, field(d), reason);
    ASSERT_TRUE(sheet->IsCellReadOnly(first, day(1), reason));
    failOnce();
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PASheetByDays WHERE IdPersonalAccount = 101"), 0);
    EXPECT_EQ(entries(50), "24:5:26.02-02.03:1 ");
}

// A sheet read while March was open, saved against March's closing on
// another workstation: at once (the closing under way) the save waits and
// is refused, after the closing it is refused with the period's state, and
// a closing stopped half-way lets it in. The sheet keeps what was typed.
TEST_F(WorkTimeSheetByDayWriteTest, ASheetSavedWhileItsPeriodClosesNeverLandsInTheClosedPeriod) {
    using qx::test::Meeting;
    for (const Meeting m : qx::test::kMeetings) {
        SCOPED_TRACE(qx::test::meetingName(m));
        exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 10");
        for (const char* t : {"sl_PersonalAccount", "sl_PASheetByDays", "ProcessesList"}) exec(std::string("DELETE FROM ") + t);
        qx::test::SalaryWorkstation other(*conn);
        qx::test::PeriodRaceProbes probes;
        TWorkTimeSheetByDay& s = open();
        const int row = s.Rows.at(0).Id;
        for (int d : workDays()) ASSERT_TRUE(s.LetterClick(row, field(d), "S_22"));
        std::string error;
        bool saved = false, closed = false;
        if (m == Meeting::AtOnce) {
            probes.at(qx::test::kClosingProbe, [&] { saved = s.WriteData(error); });
            closed = other.close(10, false);
        } else {
            closed = other.close(10, false, m == Meeting::StoppedHalfWay ? &probes : nullptr);
            saved = s.WriteData(error);
        }
        EXPECT_EQ(closed, m != Meeting::StoppedHalfWay);
        EXPECT_EQ(saved, m == Meeting::StoppedHalfWay) << error;
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount"), m == Meeting::StoppedHalfWay ? 2 : 0);
        if (m == Meeting::AtOnce) {
            EXPECT_EQ(error, "Период обрабатывается на другой рабочей станции. Повторите попытку позже");
        }
        if (m == Meeting::OneAfterTheOther) {
            EXPECT_EQ(error, "Для изменения данных статус периода \"Март 2024\" должен быть <В работе>");
        }
        if (!saved) {
            EXPECT_EQ(s.FindRow(row)->Cells.at(field(29)), "8");
        }
        EXPECT_EQ(qx::test::PeriodInvariants(MainConnectionName), (std::map<std::string, int64_t>{}));
    }
}

TEST_F(WorkTimeSheetByDayWriteTest, DayRowsChangedElsewhereSinceTheReadAreBroughtInLineWithTheSheet) {
    // Each change another user makes to the day rows of an entry after the
    // sheet read them, and none: the save still leaves exactly the sheet's
    // days. The check of the rows read sums their ids, which near 2^31
    // overflow an integer sum.
    for (const int64_t ids : {int64_t(90000), int64_t(2147483000)}) {
        const std::string id5 = std::to_string(ids + 5), id4 = std::to_string(ids + 4), id7 = std::to_string(ids + 7);
        for (const std::string& elsewhere :
             {std::string(), "UPDATE sl_PASheetByDays SET NHour = 3, NDay = 0.375 WHERE Id = " + id5,
              "DELETE FROM sl_PASheetByDays WHERE Id = " + id4,
              "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (" + id7 +
                  ", 901, '07.03.2024', 8, 1)"}) {
            SCOPED_TRACE(std::to_string(ids) + ": " + elsewhere);
            exec("DELETE FROM sl_PersonalAccount");
            entry(901, 1, 22, 0, "04.03.2024", "06.03.2024", 24, 2);
            for (int d : {4, 5, 6})
                exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (:Id, 901, :D, 8, 1)",
                     {{"Id", ids + d}, {"D", day(d)}});
            TWorkTimeSheetByDay& s = open();
            if (!elsewhere.empty()) exec(elsewhere);
            std::string& v = s.RowDayMaps[s.Rows[0].Id]["20240306"];
            v = "4" + v.substr(v.find(','));
            ASSERT_TRUE(save());
            std::string days;
            for (const auto& r : SelectRows(MainConnectionName,
                                            "SELECT Dat, NHour, NDay FROM sl_PASheetByDays WHERE IdPersonalAccount = "
                                            "901 ORDER BY Dat")
                                     .Rows)
                days += r[0].asString().substr(0, 5) + ":" + r[1].toMoney().toString() + ":" +
                        r[2].toMoney().toString() + " ";
            EXPECT_EQ(days, "04.03:8:1 05.03:8:1 06.03:4:0.5 ");
            EXPECT_EQ(entries(1), "21:2.5:01.03-31.03:0 22:20:01.03-31.03:0 ");
        }
    }
}

// Three day rows, each written by a transaction of its own, and a fourth
// transaction started between the first two that rewrites those two after
// the sheet read them: its number lies halfway between their versions, so
// their versions still add up as they did, and the newest stays the third
// row's. The save still finds them changed and brings them back in line.
TEST_F(WorkTimeSheetByDayWriteTest, DayRowsRewrittenByAnOlderTransactionAreBroughtInLineWithTheSheet) {
    exec("DELETE FROM sl_PersonalAccount");
    entry(901, 1, 22, 0, "04.03.2024", "06.03.2024", 24, 2);
    qx::db::Attachment& att = conn->Attachment();
    const auto dayRow = [&](int Day) {
        qx::db::Transaction tx(att);
        att.executeImmediate(tx, "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (" +
                                     std::to_string(90000 + Day) + ", 901, '0" + std::to_string(Day) +
                                     ".03.2024', 8, 1)");
        tx.commit();
    };
    dayRow(4);
    qx::db::Transaction older(att);
    dayRow(5);
    dayRow(6);
    open();
    att.executeImmediate(older, "UPDATE sl_PASheetByDays SET NHour = 3, NDay = 0.375 WHERE Id IN (90004, 90005)");
    older.commit();
    ASSERT_TRUE(save());
    std::string days;
    for (const auto& r : SelectRows(MainConnectionName,
                                    "SELECT Dat, NHour, NDay FROM sl_PASheetByDays WHERE IdPersonalAccount = 901 ORDER BY Dat")
                             .Rows)
        days += r[0].asString().substr(0, 5) + ":" + r[1].toMoney().toString() + ":" + r[2].toMoney().toString() + " ";
    EXPECT_EQ(days, "04.03:8:1 05.03:8:1 06.03:8:1 ");
}

TEST_F(WorkTimeSheetByDayWriteTest, AFailureLeavesTheDatabaseAndTheSheetAsTheyWere) {
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    for (int d : {4, 5}) ASSERT_TRUE(s.LetterClick(row, field(d), "S_22"));
    s.BeforeDayRows = [] { throw std::runtime_error("нет связи"); };
    std::string error;
    EXPECT_FALSE(s.WriteData(error));
    EXPECT_EQ(error, "нет связи");
    EXPECT_EQ(entries(1), "");
    EXPECT_EQ(s.RowDayMaps[row]["20240304"], "8,22,0,0");
    s.BeforeDayRows = nullptr;
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "21:2:01.03-31.03:0 22:16:01.03-31.03:0 ");
}

// The save brings an entry's days in line with its row in place: a day
// changed, one gone and one added. A failure puts each of them back.
TEST_F(WorkTimeSheetByDayWriteTest, AFailedSaveGivesBackTheDaysItChangedInAnEntrysList) {
    entry(901, 1, 22, 0, "04.03.2024", "06.03.2024", 24, 2);
    for (int d : {4, 5, 6})
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (:Id, 901, :D, 8, 1)",
             {{"Id", 90000 + d}, {"D", day(d)}});
    TWorkTimeSheetByDay& s = open();
    TNameValues& map = s.RowDayMaps[s.Rows[0].Id];
    ASSERT_EQ(map["20240306"], "8,22,0,901");
    map["20240306"] = "4,22,0,901";
    map.erase("20240305");
    map["20240307"] = "8,22,0,901";
    const auto records = s.PARecords;
    const auto days = s.PADayValues, maps = s.RowDayMaps;
    s.BeforeDayRows = [] { throw std::runtime_error("нет связи"); };
    std::string error;
    EXPECT_FALSE(s.WriteData(error));
    s.BeforeDayRows = nullptr;
    EXPECT_EQ(s.PADayValues, days);
    EXPECT_EQ(s.PARecords, records);
    EXPECT_EQ(s.RowDayMaps, maps);
    ASSERT_TRUE(save());
    std::string written;
    for (const auto& r : SelectRows(MainConnectionName,
                                    "SELECT Dat, NHour FROM sl_PASheetByDays WHERE IdPersonalAccount = 901 ORDER BY Dat")
                             .Rows)
        written += r[0].asString().substr(0, 5) + ":" + r[1].toMoney().toString() + " ";
    EXPECT_EQ(written, "04.03:8 06.03:4 07.03:8 ");
}

TEST_F(WorkTimeSheetByDayWriteTest, ARunAcrossTheEndOfAMonthGivesTwoEntries) {
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (11, 'Март-апрель', "
         "'01.03.2024', '30.04.2024', 1)");
    exec("UPDATE sl_EmpKartBySeason SET IdSeason = 11");
    TWorkTimeSheetByDay& s = open(11);
    const int row = s.Rows[0].Id;
    ASSERT_TRUE(s.LetterClick(row, field(29), "IO_6"));
    ASSERT_TRUE(s.LetterClick(row, field(31), "IO_6"));
    ASSERT_TRUE(s.LetterClick(row, field(1, 4), "IO_6"));
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "24:1:29.03-29.03:0 24:0:31.03-31.03:0 24:0:01.04-01.04:0 ");
}

// The row commands: the entry card's OK, hours, Backspace, Ctrl+8.
using WorkTimeSheetByDayEditTest = WorkTimeSheetByDayWriteTest;

TEST_F(WorkTimeSheetByDayEditTest, ClearingTheMiddleSplitsAnEntryAndBackspaceTakesTheWholeRun) {
    entry(50, 1, 24, 6, "11.03.2024", "15.03.2024", 5, 1);
    entry(51, 1, 24, 6, "18.03.2024", "22.03.2024", 5, 1);
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    std::string reason;
    ASSERT_TRUE(s.DeleteDay(row, field(13), reason));
    const int fresh = StrToIntSafe(SplitText(s.RowDayMaps[row]["20240314"], ',')[3]);
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, 50);
    EXPECT_EQ(s.RowDayMaps[row]["20240312"], "8,24,6,50");
    EXPECT_EQ(s.RowDayMaps[row]["20240315"], "8,24,6," + std::to_string(fresh));
    EXPECT_EQ(s.PARecords[50]["D2"], "12.03.2024");
    EXPECT_EQ(s.PARecords[50]["T"], "2");
    EXPECT_EQ(s.PARecords[fresh]["D1"], "14.03.2024");
    EXPECT_EQ(s.PARecords[fresh]["T"], "2");
    EXPECT_EQ(s.PADayValues[fresh].size(), 2u);
    // Backspace inside the five days of the other entry removes all five,
    // and its neighbour keeps its id.
    ASSERT_TRUE(s.BackSpace(row, field(20), reason));
    EXPECT_EQ(cells(s.Rows[0], 22), "||||||||||Б|Б||Б|Б|||||||");
    EXPECT_FALSE(s.PARecords.count(51));
    EXPECT_EQ(s.RowDayMaps[row]["20240315"], "8,24,6," + std::to_string(fresh));
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "24:2:11.03-12.03:0 24:2:14.03-15.03:0 ");
}

TEST_F(WorkTimeSheetByDayEditTest, TheEntryCardWritesRunsAsEntries) {
    entry(50, 1, 24, 6, "11.03.2024", "15.03.2024", 5, 1);
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (60, 9, 1, 1)");
    entry(105, 60, 24, 6, "26.02.2024", "01.03.2024", 5, 1);
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    TDayEntry e;
    std::string text;
    // An empty day: the card for that one day, its time of no hours.
    ASSERT_EQ(s.EntryOfCell(row, field(26), e, text), TCellRefusal::None);
    EXPECT_TRUE(e.IsNew);
    EXPECT_EQ(e.DateBegin, day(26));
    EXPECT_EQ(e.DateEnd, day(26));
    EXPECT_TRUE(e.Time.isZero());
    // The other period's day and a work-hours day refuse.
    EXPECT_EQ(s.EntryOfCell(row, field(1), e, text), TCellRefusal::Warning);
    EXPECT_EQ(text, "Запрещено редактировать: Данные другого периода.");
    ASSERT_TRUE(s.LetterClick(row, field(4), "S_22"));
    EXPECT_EQ(s.EntryOfCell(row, field(4), e, text), TCellRefusal::Information);
    EXPECT_EQ(text, "Режим не предназначен для ввода данных по колонке <Рабочие часы>");
    // A run of letters typed by keys: one entry with a new id on OK.
    for (int d : {18, 19}) ASSERT_TRUE(s.LetterClick(row, field(d), "IO_6"));
    ASSERT_EQ(s.EntryOfCell(row, field(19), e, text), TCellRefusal::None);
    EXPECT_EQ(e.DateBegin, day(18));
    EXPECT_EQ(e.DateEnd, day(19));
    EXPECT_EQ(e.Time.toString(), "2");
    EXPECT_EQ(e.DayList.size(), 2u);
    ASSERT_EQ(s.ApplyEntry(row, e, e), row);
    const int id = StrToIntSafe(SplitText(s.RowDayMaps[row]["20240318"], ',')[3]);
    EXPECT_GT(id, 0);
    EXPECT_EQ(s.RowDayMaps[row]["20240319"], "8,24,6," + std::to_string(id));
    EXPECT_EQ(s.PARecords[id]["T"], "2");
    // An entry moved to days that do not overlap its old ones leaves no
    // old cell.
    ASSERT_EQ(s.EntryOfCell(row, field(12), e, text), TCellRefusal::None);
    EXPECT_FALSE(e.IsNew);
    EXPECT_EQ(e.DateBegin, day(11));
    TDayEntry moved = e;
    moved.DateBegin = day(25);
    moved.DateEnd = day(27);
    moved.DayList = {{"25.03.2024", "8"}, {"26.03.2024", "8"}, {"27.03.2024", "8"}};
    moved.Time = Currency(3);
    ASSERT_EQ(s.ApplyEntry(row, e, moved), row);
    EXPECT_EQ(cells(s.Rows[0], 27), "Б|||8||||||||||||||Б|Б||||||Б|Б|Б");
    EXPECT_EQ(s.PADayValues[50].size(), 3u);
    // Moved onto the other period's day: a further row, that day untouched.
    ASSERT_EQ(s.EntryOfCell(row, field(26), e, text), TCellRefusal::None);
    moved = e;
    moved.DateBegin = day(1);
    moved.DateEnd = day(1);
    moved.DayList = {};
    moved.Time = Currency(1);
    const int further = s.ApplyEntry(row, e, moved);
    ASSERT_GT(further, row);
    EXPECT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(cells(s.Rows[0], 27), "Б|||8||||||||||||||Б|Б||||||||");
    EXPECT_EQ(cells(*s.FindRow(further), 2), "Б|");
    EXPECT_TRUE(s.OtherPeriodCells.count("D_20240301_" + std::to_string(row)));
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "21:1:01.03-31.03:0 22:8:01.03-31.03:0 24:1:01.03-01.03:0 24:2:18.03-19.03:0 ");
}

TEST_F(WorkTimeSheetByDayEditTest, HoursAndTheScheduleFillTheWorkHoursColumn) {
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    Currency h, n, o;
    std::string text;
    // Two work-hours days of different entries become one entry.
    s.RowDayMaps[row]["20240304"] = "8,22,0,70";
    s.RowDayMaps[row]["20240305"] = "8,22,0,71";
    s.PARecords[70] = {{"C", "22"}};
    s.PARecords[71] = {{"C", "22"}};
    ASSERT_EQ(s.WorkHoursOfCell(row, field(5), h, n, o, text), TCellRefusal::None);
    EXPECT_EQ(h.toString(), "8");
    ASSERT_TRUE(s.SetWorkHours(row, field(5), Currency::parse("7.125").value(), {}, {}));
    EXPECT_EQ(s.RowDayMaps[row]["20240305"], "7.125,22,0,70");
    EXPECT_FALSE(s.PARecords.count(71));
    EXPECT_EQ(s.PADayValues[70].size(), 2u);
    // 0 changes nothing; a letter's day refuses hours.
    EXPECT_FALSE(s.SetWorkHours(row, field(6), {}, {}, {}));
    ASSERT_TRUE(s.LetterClick(row, field(7), "IO_6"));
    EXPECT_EQ(s.WorkHoursOfCell(row, field(7), h, n, o, text), TCellRefusal::Information);
    EXPECT_EQ(text, "Режим предназначен для ввода данных по колонке <Рабочие часы>");
    // Ctrl+8: a 3-hour accrual on an 8-hour day gives 5 work hours and moves,
    // with its other day, to a further row; a full day and a day off stay.
    s.RowDayMaps[row]["20240307"] = "3,24,6,0";
    ASSERT_TRUE(s.LetterClick(row, field(11), "IO_6"));
    s.RowDayMaps[row]["20240311"] = "3,24,6,0";
    s.FindRow(row)->Cells[field(4)] = s.FindRow(row)->Cells[field(5)] = "8";
    s.RowDayMaps[row]["20240305"] = "8,22,0,70";
    s.FillWorkDaysOfRow(row);
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(cells(s.Rows[0], 12), "8|||8|8|8|5||||5|8");
    EXPECT_EQ(cells(s.Rows[1], 12), "||||||Б||||Б|");
    EXPECT_EQ(s.RowDayMaps[s.Rows[1].Id]["20240307"], "3,24,6,0");
    ASSERT_TRUE(save());
    EXPECT_EQ(entries(1), "21:19.25:01.03-31.03:0 22:154:01.03-31.03:0 24:0.375:07.03-07.03:0 24:0.375:11.03-11.03:0 ");
}

TEST_F(WorkTimeSheetByDayEditTest, EveryRowTotalsItsColumnsAndCtrlDelClearsIt) {
    entry(50, 1, 24, 6, "11.03.2024", "13.03.2024", 3, 1);
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (60, 9, 1, 1)");
    entry(105, 60, 23, 5, "26.02.2024", "01.03.2024", 5, 1);
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    const auto total = [&](const char* Column) {
        const TDaySheetRow* r = s.FindRow(row);
        return r->Cells.count(Column) ? r->Cells.at(Column) : std::string();
    };
    // A day-kind absence on 3 work days read from its entry.
    EXPECT_EQ(total("S_24"), "3 дн.");
    // The other work days of 8 hours, then one of them 4 hours.
    for (int d : workDays()) {
        if (d > 1 && (d < 11 || d > 13)) {
            ASSERT_TRUE(s.LetterClick(row, field(d), "S_22"));
        }
    }
    EXPECT_EQ(total("S_22"), "128 ч.");
    EXPECT_EQ(total("S_21"), "16 дн.");
    ASSERT_TRUE(s.SetWorkHours(row, field(29), Currency(4), {}, {}));
    EXPECT_EQ(total("S_22"), "124 ч.");
    EXPECT_EQ(total("S_21"), "15.5 дн.");
    // The same letter on a day off adds nothing; hours of a days column
    // typed on an 8-hour day count a day.
    ASSERT_TRUE(s.LetterClick(row, field(9), "IO_6"));
    ASSERT_TRUE(s.LetterClick(row, field(14), "IO_6"));
    EXPECT_EQ(total("S_24"), "4 дн.");
    // A column with both kinds.
    s.PARecords[50]["TT"] = "2";
    s.StoreRow(*s.FindRow(row));
    EXPECT_EQ(total("S_24"), "1 дн. 24 ч.");
    s.RowDayMaps[row]["20240313"] = "8,24,6,0";
    s.StoreRow(*s.FindRow(row));
    EXPECT_EQ(total("S_24"), "2 дн. 16 ч.");
    // The local table has the totals.
    EXPECT_EQ(Trim(local->selectValue("SELECT S_24 FROM \"" + s.LocalTableName + "\"").asString()), "2 дн. 16 ч.");
    // Ctrl+Del: all but the other period's day.
    s.ClearRow(row);
    EXPECT_EQ(cells(s.Rows[0], 3), "ОТ||");
    EXPECT_EQ(total("S_22"), "");
    EXPECT_EQ(total("S_24"), "");
}

TEST_F(WorkTimeSheetByDayEditTest, TheDaysOfAnEntryAreEditedDayByDay) {
    entry(50, 1, 24, 6, "11.03.2024", "13.03.2024", 3, 1);
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (60, 9, 1, 1)");
    entry(105, 60, 23, 5, "26.02.2024", "01.03.2024", 5, 1);
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    ASSERT_TRUE(s.LetterClick(row, field(4), "S_22"));
    s.RowDayMaps[row]["20240305"] = "8,0,0,0";
    TDaysOfEntry days;
    std::string text;
    for (const auto& [d, expected] : {std::pair{20, "Не найдено информации для редактирования"},
                                     {1, "Информация по другому периоду не редактируется"},
                                     {5, "Не указана колонка табеля"},
                                     {4, "Режим не предназначен для ввода данных по колонке <Рабочие часы>"}}) {
        EXPECT_EQ(s.DaysOfCell(row, field(d), days, text), TCellRefusal::Information);
        EXPECT_EQ(text, expected);
    }
    // 4 hours on the 12th: the entry counts 2.5 days.
    ASSERT_EQ(s.DaysOfCell(row, field(12), days, text), TCellRefusal::None);
    EXPECT_EQ(days.DateBegin, day(11));
    EXPECT_EQ(days.DayList.size(), 3u);
    EXPECT_FALSE(days.Fixed);
    TNameValues list = days.DayList;
    list["12.03.2024"] = "4";
    s.ApplyDays(row, days, list);
    EXPECT_EQ(s.PARecords[50]["T"], "2.5");
    EXPECT_EQ(s.RowDayMaps[row]["20240312"], "4,24,6,50");
    EXPECT_EQ(s.FindRow(row)->Cells["S_24"], "2.5 дн.");
    // Made from an order: its time is required and kept.
    s.PASources[50] = 7;
    ASSERT_EQ(s.DaysOfCell(row, field(12), days, text), TCellRefusal::None);
    EXPECT_TRUE(days.Fixed);
    EXPECT_EQ(days.RequiredDays.toString(), "2.5");
    list["12.03.2024"] = "8";
    s.ApplyDays(row, days, list);
    EXPECT_EQ(s.PARecords[50]["T"], "2.5");
}

TEST_F(WorkTimeSheetByDayEditTest, CellsTakeTheirColoursFromTheSettings) {
    setting("ColorFontReadOnly", skColor, "255");
    setting("ColorFontEmpty", skColor, "8421504");
    setting("ColorWorkDay", skColor, "65280");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (60, 9, 1, 1)");
    entry(105, 60, 23, 5, "26.02.2024", "01.03.2024", 5, 1);
    TWorkTimeSheetByDay& s = open();
    s.ReadColorSetting();
    const int row = s.Rows[0].Id;
    EXPECT_EQ(s.ReadOnlyInfo(row, field(1)), "Данные другого периода: Февраль 2024");
    EXPECT_EQ(s.ReadOnlyInfo(row, field(2)), "");
    // The other period's day: italic in the read-only colour.
    TDayCellLook look = s.CellLook(row, field(1), false);
    EXPECT_TRUE(look.Italic);
    EXPECT_EQ(look.FontColor, 255);
    EXPECT_EQ(look.Background, 65280);
    // A letter without hours on a holiday: the empty colour, the day off's
    // background; a highlighted cell keeps its own.
    ASSERT_TRUE(s.LetterClick(row, field(8), "IO_5"));
    s.PrepareRow(row);
    look = s.CellLook(row, field(8), false);
    EXPECT_EQ(look.FontColor, 8421504);
    EXPECT_EQ(look.Background, 255);
    EXPECT_TRUE(look.Bold);
    EXPECT_EQ(s.CellLook(row, field(8), true).Background, -1);
}

TEST_F(WorkTimeSheetByDayEditTest, AReportPutsDaysIntoTheSheet) {
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    std::string warning;
    TTimeSheetDay accrual{day(11), "", 8, 1, 0, 0, 24, 6};
    ASSERT_TRUE(s.SetTimeInSheet(row, accrual, warning));
    EXPECT_EQ(s.FindRow(row)->Cells[field(11)], "Б");
    EXPECT_EQ(s.RowDayMaps[row]["20240311"], "8,24,6,0");
    TTimeSheetDay hours{day(12), "", 7.5, 0, 0, 0, 22, 0};
    ASSERT_TRUE(s.SetTimeInSheet(row, hours, warning));
    EXPECT_EQ(s.FindRow(row)->Cells[field(12)], "7.5");
    EXPECT_EQ(s.FindRow(row)->Cells["S_21"], "0.94 дн.");
    EXPECT_EQ(s.FindRow(row)->Cells["S_22"], "7.5 ч.");
    TTimeSheetDay outside{day(1, 4), "", 8, 1, 0, 0, 22, 0};
    EXPECT_FALSE(s.SetTimeInSheet(row, outside, warning));
    EXPECT_EQ(warning, "Не найдена дата 01.04.2024");
}

TEST_F(WorkTimeSheetByDayEditTest, TheCellPanelTellsTheDaysEntry) {
    entry(50, 1, 24, 6, "11.03.2024", "13.03.2024", 3, 1);
    TWorkTimeSheetByDay& s = open();
    const int row = s.Rows[0].Id;
    TDayCellInfo info = s.CellInfo(row, field(12));
    EXPECT_EQ(info.Schedule, "По графику 8 ч.");
    EXPECT_EQ(info.Period, "Период: 11.03.2024 - 13.03.2024");
    EXPECT_EQ(info.Time, "3дн. (12.03.2024  8ч. )");
    EXPECT_EQ(info.KindCaption, "Код Н/У");
    EXPECT_EQ(info.KindName, "Больничный лист");
    EXPECT_FALSE(info.ReadOnlyInfo);
    // Hours typed on a day of the work-hours column.
    ASSERT_TRUE(s.SetWorkHours(row, field(4), Currency(7), {}, {}));
    s.PARecords.erase(StrToIntSafe(SplitText(s.RowDayMaps[row]["20240304"], ',')[3]));
    info = s.CellInfo(row, field(4));
    EXPECT_EQ(info.Time, "04.03.2024  7ч. ");
    EXPECT_EQ(info.KindCaption, "Колонка табеля");
    EXPECT_EQ(info.KindName, "Рабочие часы");
    EXPECT_EQ(s.CellInfo(row, field(9)).Schedule, "");
}

} // namespace
