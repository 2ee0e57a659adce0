// The time-sheet service: days and hours by the schedules and by the sheet
// kept by days, and the period's totals of the schedules.

#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "core/data/ReportVariables.h"
#include "core/report/ReportFunctions.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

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
    EXPECT_FALSE(sheet().CalcScheduleSummary(10, day(1), day(31), error));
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
    // Every day with hours counts, the closed one too.
    const std::string expected = "3 4 31 01.03.2024 12.03.2024 | 4 1 6 01.03.2024 01.03.2024 | 5 20 160   | 6 0 0   | ";
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.CalcScheduleSummary(10, day(1), day(31), error)) << error;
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

} // namespace
