// The time-sheet service: days and hours by the schedules and by the sheet
// kept by days, and the period's totals of the schedules.

#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "core/data/SelectRows.h"
#include "salary/accounts/SalaryAccountsScreen.h"

#include "core/data/ReportVariables.h"
#include "core/report/ReportFunctions.h"
#include "salary/payroll/ShopSalary.h"
#include "support/OtherWorkstation.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qx::test::OtherWorkstation;

TDateTime day(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

class SalaryTimeSheetTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_OffWorkDays", "sl_PASheetByDays",
                              "sl_PersonalAccount", "sl_WTNormContents", "sl_WTNormList"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        exec(
            "INSERT INTO sl_SeasonList (Id, DateBegin, DateEnd, SeasonState) VALUES (10, '01.03.2024', '31.03.2024', 1)");
        // Schedule 3 in March: working days the 1st (8 hours), 4th (7 hours)
        // and 12th (8 hours); a day off, a working day without hours, a
        // holiday, a closed day; schedule 4 works the 1st; a holiday of every
        // schedule.
        for (auto [d, hours, type, norm, status] : {std::tuple{1, 8, 0, 3, 0},
                                                    {2, 0, 1, 3, 0},
                                                    {4, 7, 0, 3, 0},
                                                    {5, 0, 0, 3, 0},
                                                    {8, 0, 2, 3, 0},
                                                    {6, 8, 0, 3, -1},
                                                    {12, 8, 0, 3, 0},
                                                    {1, 6, 0, 4, 0},
                                                    {11, 0, 2, 0, 0}})
            exec(
                "INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, :H, :T, :N, :S)",
                {{"Id", d * 10 + norm}, {"D", day(d)}, {"H", hours}, {"T", type}, {"N", norm}, {"S", status}});
        // The sheet by days of rows 50 and 51.
        for (int row : {50, 51}) exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason) VALUES (:Id, 1)", {{"Id", row}});
        for (auto [id, row, d, hours, days] :
             {std::tuple{1, 50, 1, 8.0, 1.0}, {2, 50, 4, 4.0, 0.5}, {3, 51, 1, 8.0, 1.0}, {4, 51, 1, 3.0, 1.0}})
            exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (:Id, :R, :D, :H, :N)",
                 {{"Id", id}, {"R", row}, {"D", day(d, id == 4 ? 4 : 3)}, {"H", hours}, {"N", days}});
    }
    void setting(const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    TSalaryWorkTimeSheet& timeSheet() { return dynamic_cast<TSalaryWorkTimeSheet&>(sheet()); }
    TSalaryTimeSheetService& sheet() {
        shop->LoadSettingsAndModules();
        auto* s = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
        EXPECT_NE(s, nullptr);
        return *s;
    }
};

TEST_F(SalaryTimeSheetTest, WorkDaysAndHoursComeFromTheScheduleOrFromTheSheetByDays) {
    setting("IsSheetByDays", skBool, "Да");
    setting("DatSaveSheetByDays", skDate, "01.03.2024");
    TSalaryTimeSheetService& s = sheet();
    EXPECT_TRUE(s.KeptByDays(day(1)));
    EXPECT_FALSE(s.KeptByDays(day(1, 2)));
    const struct {
        const char* rows;
        TDateTime from, to;
        const char* days;
        const char* hours;
    } cases[] = {
        {"", day(1), day(31), "3", "23"}, // the schedule: working days with hours
        {"", day(2), day(11), "1", "7"},
        {"50,51", day(1), day(31), "2.5", "20"}, // the sheet by days of the rows
        {"50", day(1), day(3), "1", "8"},
        {"50", day(29, 2), day(31), "3", "23"}, // begins before the sheet is kept by days
        {"", TDateTime(), day(31), "0", "0"},   // no start
        {"", day(1), TDateTime(), "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " " + FormatDateTime("dd.mm.yyyy", c.from));
        EXPECT_EQ(s.GetWorkDays(3, c.rows, c.from, c.to).toString(), c.days);
        EXPECT_EQ(s.GetWorkHours(3, c.rows, c.from, c.to).toString(), c.hours);
    }
    // Holidays of the schedule itself, not those of every schedule.
    EXPECT_EQ(s.GetHolidayCount(3, day(1), day(31)).toString(), "1");
    EXPECT_EQ(s.GetHolidayCount(4, day(1), day(31)).toString(), "0");
}

TEST_F(SalaryTimeSheetTest, ThePeriodTotalsOfTheSchedulesComeFromTheirDays) {
    std::string error;
    // Not kept by days: nothing is written.
    EXPECT_FALSE(sheet().CalcWTNormContents(10, day(1), day(31), error));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_WTNormContents").asInt64(), 0);

    setting("IsSheetByDays", skBool, "Да");
    setting("DatSaveSheetByDays", skDate, "01.01.2024");
    setting("WorkDaySheetColumn", skTableValue, "21");
    setting("WorkHourSheetColumn", skTableValue, "22");
    exec("INSERT INTO sl_WTNormList (Id, Code, IsOnlyItogData) VALUES (5, '5', 1)");
    // A schedule kept as totals only stays as entered; one without days in
    // the period is emptied.
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours) VALUES (90001, 10, 5, 20, 160)");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, DateFirst) VALUES (90002, 10, 6, 9, 9, "
         "'02.03.2024')");
    TSalaryTimeSheetService& s = sheet();
    auto totals = [&] {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdWTNorm, QDays, QHours, DateFirst, DateLast FROM sl_WTNormContents "
                                        "WHERE IdSeason = 10 ORDER BY IdWTNorm")
                                 .Rows) {
            for (const auto& v : r) out += v.asString() + " ";
            out += "| ";
        }
        return out;
    };
    // The working days count, as the worked days do: not the closed one.
    const std::string expected = "3 3 23 01.03.2024 12.03.2024 | 4 1 6 01.03.2024 01.03.2024 | 5 20 160   | 6 0 0   | ";
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.CalcWTNormContents(10, day(1), day(31), error)) << error;
        EXPECT_EQ(totals(), expected);
    }
    EXPECT_EQ(value("SELECT DateFirst FROM sl_SeasonList WHERE Id = 10").asString(), "01.03.2024");
    EXPECT_EQ(value("SELECT DateLast FROM sl_SeasonList WHERE Id = 10").asString(), "12.03.2024");
}

// Report formulas reach the same service: the working days of a schedule,
// and a day written into the time sheet by days that is open on screen.
TEST_F(SalaryTimeSheetTest, ReportsCountWorkDaysAndWriteADayIntoTheOpenSheet) {
    MainShop = shop.get();
    sheet();
    boxes.clear();
    std::vector<Variant> march{Variant(day(1).Value), Variant(day(31).Value), Variant("3")};
    EXPECT_EQ(qx::report::CallReportFunction("GETWORKDAY", march).toString(), "3");
    std::vector<Variant> tenDays{Variant(day(2).Value), Variant(day(11).Value), Variant(3)};
    EXPECT_EQ(qx::report::CallReportFunction("GETWORKDAY", tenDays).toString(), "1");

    TReportVariables& v = ReportVariables();
    v.Set("Letter", Variant("Н"));
    v.Set("NHour", Variant("7,5"));
    v.Set("NDay", Variant(1));
    v.Set("NHourNight", Variant(2.5));
    v.Set("NHourOutWork", Variant(""));
    v.Set("IdSheetColumn", Variant("21"));
    v.Set("IdInOut", Variant(16));
    std::vector<Variant> date{Variant(day(4).Value)};
    // No sheet is open: only a warning, and the caller's value stays.
    Variant kept(15);
    EXPECT_TRUE(qx::report::CallReportFunction("SETTIMEINSHEET", date, kept));
    EXPECT_EQ(kept, Variant(15));
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено активной формы табеля"});

    std::vector<TTimeSheetDay> written;
    OpenTimeSheetByDays() = [&](const TTimeSheetDay& Day) { written.push_back(Day); };
    qx::report::CallReportFunction("SETTIMEINSHEET", date);
    OpenTimeSheetByDays() = nullptr;
    MainShop = nullptr;
    ASSERT_EQ(written.size(), 1u);
    const TTimeSheetDay& d = written[0];
    EXPECT_EQ(d.Date, day(4));
    EXPECT_EQ(d.Letter, "Н");
    EXPECT_EQ(d.NHour, 7.5);
    EXPECT_EQ(d.NDay, 1);
    EXPECT_EQ(d.NHourNight, 2.5);
    EXPECT_EQ(d.NHourOutWork, 0);
    EXPECT_EQ(d.IdSheetColumn, 21);
    EXPECT_EQ(d.IdInOut, 16);
    EXPECT_EQ(boxes.size(), 1u);
}

// The settings in their order: every key is created with its default once.
TEST_F(SalaryTimeSheetTest, TheElevenSettingsAreReadInTheirOrder) {
    setting("NightSheetColumnList", skTableSet, "21,22");
    TSalaryWorkTimeSheet& s = timeSheet();
    EXPECT_FALSE(s.IsNightHours);
    EXPECT_EQ(s.NightSheetColumnList, ""); // no night hours: no columns
    const TSelectedRows rows = SelectRows(shop->DatabaseName(),
                                          "SELECT VarName FROM CommonSetting WHERE VarName <> 'NIGHTSHEETCOLUMNLIST' "
                                          "AND IdSettingGroup = 7 AND Section = 'ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ' ORDER BY Id");
    std::string names;
    for (size_t i = 0; i < rows.Rows.size(); ++i) names += Trim(rows.Field(i, "VarName").asString()) + " ";
    EXPECT_EQ(names,
              "ASKDIVISIONLIST ISNIGHTHOURS OUTWORKSHEETCOLUMNLIST ISSHEETBYDAYS DATSAVESHEETBYDAYS "
              "ASKSHEETCOLUMNLIST WORKDAYSHEETCOLUMN WORKHOURSHEETCOLUMN LETCHANGETIMEINCALC ISOFFWORKBYWTNORM ");
    setting("IsNightHours", skBool, "Да");
    EXPECT_TRUE(timeSheet().IsNightHours);
    EXPECT_EQ(timeSheet().NightSheetColumnList, "21,22");
}

// The colours are filed under the salary group, whatever group the store
// had; it gets it back.
TEST_F(SalaryTimeSheetTest, TheColoursAreReadUnderTheSalaryGroup) {
    TSalaryWorkTimeSheet& s = timeSheet();
    settings.IdSettingGroup = 3;
    s.ReadColorSettings();
    EXPECT_EQ(settings.IdSettingGroup, 3);
    settings.IdSettingGroup = 0;
    EXPECT_EQ(s.ColorWorkDay, 0xF0CAA6);
    EXPECT_EQ(s.ColorFontEmpty, kColorGrayText);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE VarName STARTING WITH 'COLOR' AND IdSettingGroup = 7")
                  .asInt64(),
              6);
}

// One schedule's days: the working days' own hours, the schedule's hours
// of a day, holidays and days off ("В") sorted; a second call for the same
// schedule keeps what the caller holds.
TEST_F(SalaryTimeSheetTest, TheDayCacheHoldsOneSchedule) {
    exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour) VALUES (3, '1', 'Пятидневка', 8)");
    TSalaryWorkTimeSheet& s = timeSheet();
    TSortedList days;
    std::vector<std::string> off;
    s.LoadWTNormDays(3, days, off);
    EXPECT_EQ(days.GetString("04.03.2024"), "7");
    EXPECT_EQ(days.GetString("3"), "8");
    EXPECT_EQ(days.IndexOfKey("06.03.2024"), -1); // closed
    EXPECT_EQ(off, (std::vector<std::string>{"08.03.2024", "В02.03.2024"}));
    off.push_back("x");
    days.SetString("01.03.2024", "5");
    s.LoadWTNormDays(3, days, off);
    EXPECT_EQ(off.size(), 3u);
    EXPECT_EQ(days.GetString("01.03.2024"), "5");
    EXPECT_EQ(TSalaryWorkTimeSheet::GetNormHoursOfDay(days, 3, day(4)).toString(), "7");
    EXPECT_EQ(TSalaryWorkTimeSheet::GetNormHoursOfDay(days, 3, day(2)).toString(), "8"); // a day off too
    s.LoadWTNormDays(4, days, off);
    EXPECT_TRUE(off.empty());
    EXPECT_EQ(days.GetString("01.03.2024"), "6");
}

TEST_F(SalaryTimeSheetTest, SheetDaysAreBroughtInLineWithTheValues) {
    exec("DELETE FROM sl_PASheetByDays");
    const auto row = [&](int Id, int Day, double Hours, double Night) {
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, "
             "NHourOutWork, NDayOutWork) VALUES (:Id, 50, :D, :H, 1, :N, 0.25, 1, 0.125)",
             {{"Id", Id}, {"D", day(Day)}, {"H", Hours}, {"N", Night}});
    };
    const auto rows = [&] {
        const TSelectedRows r = SelectRows(shop->DatabaseName(),
                                           "SELECT Dat, NHour, NDay, NHourNight, NDayNight, NHourOutWork, NDayOutWork "
                                           "FROM sl_PASheetByDays ORDER BY Dat");
        std::string out;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            out += FormatDateTime("dd", r.Field(i, "Dat").asDateTime());
            for (const char* f : {"NHour", "NDay", "NHourNight", "NDayNight", "NHourOutWork", "NDayOutWork"})
                out += " " + Currency::fromRaw(r.Field(i, f).asScaled4()).toString();
            out += " | ";
        }
        return out;
    };
    const struct {
        bool night;
        const char* values;
        const char* expected;
    } cases[] = {
        // Two numbers: with night hours the four others go to 0; without,
        // equal hours and days keep the row as it is.
        {true, "50_01.03.2024=8,1", "01 8 1 0 0 0 0 | "},
        {false, "50_01.03.2024=8,1", "01 8 1 2 0.25 1 0.125 | "},
        {false, "50_01.03.2024=7.5,1", "01 7.5 1 0 0 0 0 | "},
        // Six numbers; a day missing from the values goes; zeros keep the
        // row; an all-zero value without a row adds nothing.
        {true, "50_01.03.2024=8,1,3,0.375,0,0", "01 8 1 3 0.375 0 0 | "},
        {false, "50_02.03.2024=4,0.5,1,0.125,0,0", "02 4 0.5 1 0.125 0 0 | "},
        {false, "50_01.03.2024=0,0\n50_03.03.2024=0,0,0,0,0,0", "01 0 0 0 0 0 0 | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        exec("DELETE FROM sl_PASheetByDays");
        row(1, 1, 8, 2);
        setting("IsNightHours", skBool, c.night ? "Да" : "Нет");
        TSalaryWorkTimeSheet& s = timeSheet();
        TSortedList values;
        values.SetTextStr(c.values);
        std::string error;
        std::vector<int> progress;
        ASSERT_TRUE(s.WriteSheetByDays(IdList{50}, day(1), day(31), values, error,
                                       [&](int Done, int Total) { progress.push_back(Done * 10 + Total); }))
            << error;
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(progress, std::vector<int>{11});
        EXPECT_EQ(values.IndexOfKey("50_01.03.2024"), -1); // taken by its row
    }
    // A key that is no entry's day is refused, and nothing is written.
    TSortedList bad;
    bad.SetTextStr("50_01.03.2024=1,1\nx_02.03.2024=1,1");
    std::string error;
    EXPECT_FALSE(timeSheet().WriteSheetByDays(IdList{50}, day(1), day(31), bad, error));
    EXPECT_EQ(error, "Неверный ключ дня табеля: 'x_02.03.2024'");
    EXPECT_EQ(rows(), "01 0 0 0 0 0 0 | ");
}

// The day rows of the entries written are read by ranges of close entry
// ids; an entry inside a range that is not written keeps its days.
TEST_F(SalaryTimeSheetTest, DaysOfAnEntryBetweenTheWrittenOnesStay) {
    exec("DELETE FROM sl_PASheetByDays");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason) VALUES (52, 1)");
    for (const auto& [id, entry] : {std::pair{901, 50}, {902, 51}, {903, 52}})
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, "
             "NHourOutWork, NDayOutWork) VALUES (:Id, :E, :D, 8, 1, 0, 0, 0, 0)",
             {{"Id", id}, {"E", entry}, {"D", day(4)}});
    TSortedList values;
    values.SetTextStr("50_04.03.2024=4,0.5\n52_05.03.2024=8,1");
    std::string error;
    ASSERT_TRUE(timeSheet().WriteSheetByDays(IdList{50, 52}, day(1), day(31), values, error)) << error;
    const TSelectedRows r = SelectRows(shop->DatabaseName(),
                                       "SELECT IdPersonalAccount, Dat, NHour FROM sl_PASheetByDays ORDER BY "
                                       "IdPersonalAccount, Dat");
    std::string out;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        out += r.Field(i, "IdPersonalAccount").asString() + " " + FormatDateTime("dd", r.Field(i, "Dat").asDateTime()) +
               " " + Currency::fromRaw(r.Field(i, "NHour").asScaled4()).toString() + " | ";
    EXPECT_EQ(out, "50 04 4 | 51 04 8 | 52 05 8 | ");
}

class RecordingSheets : public TSalaryAccountsScreen {
public:
    explicit RecordingSheets(std::vector<std::string>* Calls) : calls(Calls) {}
    std::vector<std::string>* calls;
    TDateTime askedFrom, askedTo, answerFrom, answerTo;
    bool ShowWorkTimeSheet(int IdSeason, bool ReadOnly, const std::string& Prefix, bool ReleaseLock) override {
        calls->push_back("sheet " + std::to_string(IdSeason) + (ReadOnly ? " read-only" : "") + Prefix +
                         (ReleaseLock ? " releases" : ""));
        return true;
    }
    bool ShowWorkTimeSheetByDay(int IdSeason, bool ReadOnly, const std::string& Prefix, bool ReleaseLock) override {
        calls->push_back("by days " + std::to_string(IdSeason) + (ReadOnly ? " read-only" : "") + Prefix +
                         (ReleaseLock ? " releases" : ""));
        return true;
    }
    void ShowWTNormContentsByDay(TDateTime From, TDateTime To) override {
        calls->push_back("schedule " + FormatDateTime("dd.mm.yyyy", From) + "-" + FormatDateTime("dd.mm.yyyy", To));
    }
    bool AskPeriod(const std::string& Caption, TDateTime& From, TDateTime& To) override {
        calls->push_back(Caption + " " + FormatDateTime("dd.mm.yyyy", From) + "-" + FormatDateTime("dd.mm.yyyy", To));
        if (answerFrom.isEmptyDate()) return false;
        From = answerFrom;
        To = answerTo;
        return true;
    }
};

TEST_F(SalaryTimeSheetTest, TheSheetsOpenForTheirPeriodAndTheSheetByDaysUnderItsLock) {
    std::vector<std::string> calls;
    auto owned = std::make_unique<RecordingSheets>(&calls);
    RecordingSheets& screen = *owned;
    SetSalaryAccountsScreen(std::move(owned));
    int chosen = 0;
    SalarySeasonSelector() = [&](TShopSalary&, int IdDivision, bool OnlyOpen) {
        calls.push_back("season " + std::to_string(IdDivision) + (OnlyOpen ? " open" : ""));
        return chosen;
    };
    TSalaryWorkTimeSheet& s = timeSheet();
    boxes.clear();
    EXPECT_FALSE(s.ShowWorkTimeSheet(0, 4, false, ""));
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найден открытый период для обработки"});
    chosen = -1;
    EXPECT_FALSE(s.ShowWorkTimeSheetByDay(0, 0, false, ""));
    chosen = 10;
    EXPECT_TRUE(s.ShowWorkTimeSheet(0, 4, true, "Arc"));
    EXPECT_TRUE(s.ShowWorkTimeSheetByDay(0, 0, false, ""));
    EXPECT_TRUE(shop->HoldsLock("WORKTIMESHEETBYDAY_10", 0));
    shop->UnLockDoc("WORKTIMESHEETBYDAY_10", 0);
    {
        // Another user has the sheet: it opens read-only and leaves his lock.
        OtherWorkstation other(*conn);
        ASSERT_TRUE(other.shop.LockDoc("WORKTIMESHEETBYDAY_10", 0, false, 0));
        boxes.clear();
        EXPECT_TRUE(s.ShowWorkTimeSheetByDay(10, 0, false, ""));
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(shop->HoldsLock("WORKTIMESHEETBYDAY_10", 0));
        other.shop.UnLockDoc("WORKTIMESHEETBYDAY_10", 0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"season 4 open", "season 0 open", "season 4 open", "sheet 10 read-onlyArc",
                                               "season 0 open", "by days 10 releases", "by days 10 read-only"}));

    // The schedules by days: a range touching a closed period of any
    // division is refused; the proposed range follows the last closed one.
    calls.clear();
    TDateTime from, to;
    s.ProposedWTNormRange(TDateTime::fromDate(2025, 5, 5), from, to);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", from) + " " + FormatDateTime("dd.mm.yyyy", to), "01.01.2025 31.12.2025");
    exec("INSERT INTO sl_SeasonList (Id, DateBegin, DateEnd, SeasonState) VALUES (8, '01.12.2023', '31.12.2023', 2)");
    s.ProposedWTNormRange(TDateTime::fromDate(2025, 5, 5), from, to);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", from) + " " + FormatDateTime("dd.mm.yyyy", to), "01.01.2024 31.12.2024");
    exec("INSERT INTO sl_SeasonList (Id, DateBegin, DateEnd, SeasonState) VALUES (9, '01.06.2024', '30.06.2024', 3)");
    s.EditWTNormByDaysClick(); // cancelled
    screen.answerFrom = TDateTime::fromDate(2023, 12, 31);
    screen.answerTo = day(1, 1);
    boxes.clear();
    s.EditWTNormByDaysClick(); // 31.12.2023 to 01.01.2024
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "В запрошенном периоде 31.12.2023 - 01.01.2024 есть дни закрытого периода!!!"});
    EXPECT_TRUE(s.ShowWTNormContentsByDay(day(1), day(31))); // an open period never blocks
    EXPECT_EQ(calls, (std::vector<std::string>{"Укажите период 01.07.2024-31.12.2024",
                                               "Укажите период 01.07.2024-31.12.2024",
                                               "schedule 01.03.2024-31.03.2024"}));
    SetSalaryAccountsScreen(nullptr);
    SalarySeasonSelector() = nullptr;
}

} // namespace

// The rows a sheet read are kept in one list, an entry's together; an entry
// whose rows come apart in the read still gets all of them, with its marks.
TEST(SalaryTimeSheetReadRows, AnEntrysRowsReadApartStayTogether) {
    TSalaryWorkTimeSheet::TReadDayRows read;
    const auto row = [](int64_t Id, int Day) {
        return TSalaryWorkTimeSheet::TDayRow{Id, TDateTime::fromDate(2024, 3, Day), {}};
    };
    read.Add(50, row(901, 1), 70000);
    read.Add(51, row(902, 1), 70001);
    read.Add(50, row(903, 2), 70002);
    const auto ids = [&](int64_t Entry) {
        std::string out;
        for (const auto& r : read.RowsOf(read.Entries.at(Entry))) out += std::to_string(r.Id) + " ";
        return out;
    };
    EXPECT_EQ(ids(50), "901 903 ");
    EXPECT_EQ(ids(51), "902 ");
    const auto& e = read.Entries.at(50);
    EXPECT_EQ(e.SumId, 901 + 903);
    EXPECT_EQ(e.SumVersion, 70000 + 70002);
    EXPECT_EQ(e.MaxVersion, 70002);
    EXPECT_EQ(e.SumVersionSquares, (70000 % 65536) * (70000 % 65536) + (70002 % 65536) * (70002 % 65536));
}
