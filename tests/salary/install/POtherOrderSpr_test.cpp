// The other personnel orders from the salary installer: the dictionaries and
// settings through two runs, the schedule's link to its closing rows, the
// working hours of a schedule, the end-date script, and the trip and holiday
// line cards with their buttons.

#include "SalaryInstallFixture.h"

#include "core/data/StrProc.h"
#include "core/report/ReportFunctions.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TDateTime may(int Day) { return TDateTime::fromDate(2026, 5, Day); }

const std::vector<TReferenceSetRow> kOrderRows{
    {"POTHERORDER1", "Приказы. Содержимое приказа на командировку", false, true},
    {"POTHERORDER2", "Приказы. Содержимое приказа на отпуск", false, true},
    {"POTHERORDERTYPE", "Справочник видов прочих приказов", false, true}};

class POtherOrderSprTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        exec("DELETE FROM ListScripts WHERE Upper(Name) IN ('CALCULATEDATEEND', 'CALCULATECOMPENSATEHOLIDAY')");
    }
    // Schedule 5 in May 2026: Monday to Friday 8 hours; the 9th (a Saturday)
    // and the 19th (a Tuesday) are holidays of the schedule.
    void schedule() {
        exec("DELETE FROM sl_OffWorkDays");
        for (int d = 1; d <= 31; ++d) {
            const int weekday = (d + 3) % 7;  // 0 Monday: the 4th of May 2026 is one
            const bool work = weekday < 5;
            exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, :H, :T, 5, 0)",
                 {{"Id", 100 + d}, {"D", may(d)}, {"H", work && d != 19 ? 8 : 0}, {"T", d == 9 || d == 19 ? 2 : (work ? 0 : 1)}});
        }
    }
    std::string settingValue(const char* Key) {
        const TSelectedRows r = settingRow("КАДРОВЫЕ ПРИКАЗЫ", Key);
        return r.Rows.size() == 1 ? r.Rows[0][2].asString() : std::string("<нет>");
    }
};

TEST_F(POtherOrderSprTest, TheSettingsComeWithBothMarksOffAndTheDictionariesStayApart) {
    EXPECT_TRUE(run(kOrderRows).empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable").asInt64(), 0);
    EXPECT_EQ(settingValue("IOLIST_BUSINESSP"), "Перечень начислений для ввода приказов на командировку");
    EXPECT_EQ(settingValue("IOLIST_HOLIDAYS"), "Перечень начислений для ввода приказов на отпуск");
    EXPECT_EQ(settingValue("IDIO_HOLIDAYS"), "Начисление по умолчанию для ввода приказов на отпуск");
    EXPECT_EQ(settingValue("IOLIST_COMPHOLIDAYS"), "Перечень начислений \"Компенсация за неиспользованный отпуск\"");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ListScripts WHERE Upper(Name) IN ('CALCULATEDATEEND', 'CALCULATECOMPENSATEHOLIDAY')").asInt64(), 2);

    run();
    const std::vector<std::string> again = run();
    for (const std::string& line : again)
        EXPECT_EQ(line.find("прочих приказов"), std::string::npos) << line;
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = 'SLPOCL'").asInt64(), 3);
    for (const char* t : {"SL_POTHERCAPTIONLIST", "SL_POTHERREASONLIST", "SL_POTHERAPPOINTMENTLIST"}) {
        SCOPED_TRACE(t);
        const int id = definition(t, "SLPOCL");
        ASSERT_GT(id, 0);
        EXPECT_EQ(field(id, "NAME", "Nomer"), std::string(t) == "SL_POTHERCAPTIONLIST" ? "3" : "2");
        EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", id}}).asInt64(),
                  std::string(t) == "SL_POTHERCAPTIONLIST" ? 2 : 1);
    }
    const int kinds = definition("SL_POTHERTYPELIST", "SLPOTL");
    EXPECT_EQ(field(kinds, "CAPTION", "FieldSpr"), "3," + std::to_string(definition("SL_POTHERCAPTIONLIST")));
    EXPECT_EQ(field(kinds, "INOUTLIST", "FieldSpr"), "3;" + std::to_string(definition("SL_INOUTLIST")));
    EXPECT_EQ(field(kinds, "TYPE_IO", "DefaultValue"), "+");
    // The register, the trip and the holiday lines; the accrual, deduction
    // and change-of-name lines are their own keys.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SL_POTHERORDER'").asInt64(), 5);
    // The register links each kind of line by alias; the trip's destination
    // is not unique and its organization has no pick list to take.
    const int reg = definition("SL_POTHERORDERLIST");
    EXPECT_EQ(field(reg, "POTHERORDER2", "FieldSpr"), "3," + std::to_string(definition("SL_POTHERORDER", "SLPOO2")));
    EXPECT_EQ(field(reg, "POTHERORDER5", "FieldSpr"), "3," + std::to_string(definition("SL_POTHERORDER", "SLPOO5")));
    const int trip = definition("SL_POTHERORDER", "SLPOO1");
    EXPECT_EQ(field(trip, "DESTINATION", "IsUnique"), "0");
    EXPECT_EQ(field(trip, "ORGANIZATION", "FieldSpr"), "2,0");
    EXPECT_EQ(field(trip, "PRIM", "FieldSpr"), "3," + std::to_string(definition("SL_BUSINESSPURPOSELIST")));
    EXPECT_EQ(field(definition("SL_POTHERORDER", "SLPOO2"), "CALENDDAYS", "FieldLength"), "5.2");
}

TEST_F(POtherOrderSprTest, TheScheduleFindsItsClosingRowsInTheSecondRun) {
    run({{"EMPLOYEEHOLIDAYNORM", "График отпусков", true, true}});
    const int norms = definition("SL_EMPLOYEEHOLIDAYNORMS", "SLEHN");
    ASSERT_GT(norms, 0);
    EXPECT_EQ(field(norms, "HOLIDAYNORM", "FieldSpr"), "3,0");
    EXPECT_EQ(field(norms, "IDEMPLOYEE", "Nomer"), "4");
    run({{"EMPLOYEEHOLIDAYNORM", "График отпусков", true, true}, {"EMPLOYEEHNFACT", "Закрытие графика отпусков", true, true}});
    EXPECT_EQ(field(norms, "HOLIDAYNORM", "FieldSpr"), "3," + std::to_string(definition("SL_EMPLOYEEHNFACT", "SLEHNF")));
    // The schedule's days script has no step on fields the card lacks.
    const std::string script = field(norms, "CALCULATEDAYS", "OnChangeScript");
    EXPECT_EQ(script.find("WorkTime"), std::string::npos);
    EXPECT_NE(script.find("IsOffWorkByWTNorm"), std::string::npos);
}

TEST_F(POtherOrderSprTest, TheWorkingHoursAndTheEndDateFollowTheSchedule) {
    installForCards();
    schedule();
    shop->LoadSettingsAndModules();
    // The week of the 18th to the 24th: four days of 8 hours, the 19th a holiday.
    std::vector<Variant> week{Variant(may(18).Value), Variant(may(24).Value), Variant(5)};
    EXPECT_EQ(qx::report::CallReportFunction("GETWORKHOUR", week).toString(), "32");
    // As a card hands its dates over: as texts.
    std::vector<Variant> texts{Variant("18.05.2026"), Variant("24.05.2026"), Variant(5)};
    EXPECT_EQ(qx::report::CallReportFunction("GETWORKHOUR", texts).toString(), "32");

    const struct {
        int isHour, isCalendar, begin;
        double calendDays, workTime;
        const char* dateEnd;
        const char* calendOut;
        const char* workOut;
    } cases[] = {
        {0, 1, 1, 14, 0, "15.05.2026", "14", "11"},  // the 9th is not counted
        {0, 0, 1, 0, 5, "07.05.2026", "7", "5"},    // from Friday the 1st to Thursday the 7th
        {1, 0, 4, 0, 16, "05.05.2026", "2", "16"},  // 16 hours from Monday the 4th
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateEnd);
        shop->SetConst("IsHour", Variant(c.isHour));
        shop->SetConst("IsCalendar", Variant(c.isCalendar));
        shop->SetConst("DateBegin", Variant(FormatDateTime("dd.mm.yyyy", may(c.begin))));
        shop->SetConst("CalendDays", Variant(c.calendDays));
        shop->SetConst("WorkTime", Variant(c.workTime));
        shop->SetConst("IdWTNorm", Variant(5));
        ASSERT_TRUE(shop->scripter().RunScriptByName("CalculateDateEnd", true)) << shop->scripter().LastError;
        EXPECT_EQ(shop->GetConst("DateEnd").toString(), c.dateEnd);
        EXPECT_EQ(shop->GetConst("CalendDays").toString(), c.calendOut);
        EXPECT_EQ(shop->GetConst("WorkTime").toString(), c.workOut);
    }
}

// The compensation days: the kind's days a year over the whole months of
// employment, less the days of that kind in closed holiday orders.
TEST_F(POtherOrderSprTest, TheCompensationDaysFollowTheMonthsWorked) {
    installForCards();
    exec("INSERT INTO sl_HolidayKindList (Id, Code, Name, CountDay, Status) VALUES (8501, '02', 'Основной', 28, 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployeeKart0, DateOfEmployment, Status) VALUES (8502, '2', 8502, '15.01.2025', 0)");
    exec("INSERT INTO sl_POtherOrderList (Id, NDoc, OrderType, Status) VALUES (8503, '1', 2, 2)");
    exec("INSERT INTO sl_POtherOrder (Id, IdDoc, IdEmployeeKart, IdHolidayKind, CalendDays, Status) VALUES (8504, 8503, 8502, 8501, 7.5, 0)");
    const struct {
        const char* dateEnd;
        const char* days;
    } cases[] = {{"14.01.2026", "20.5"}, {"13.01.2026", "18.17"}, {"20.02.2025", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateEnd);
        shop->SetConst("RunCalc", Variant(1));
        shop->SetConst("IdHolidayKind", Variant(8501));
        shop->SetConst("IdEmployeeKart0", Variant(8502));
        shop->SetConst("DateEnd", Variant(std::string(c.dateEnd)));
        ASSERT_TRUE(shop->scripter().RunScriptByName("CalculateCompensateHoliday", true)) << shop->scripter().LastError;
        EXPECT_EQ(shop->GetConst("CalendDays").toString(), c.days);
    }
}

TEST_F(POtherOrderSprTest, TheLineCardsCountDaysAndTheEndDate) {
    installForCards();
    schedule();
    // A day off of every schedule on the 4th.
    exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (200, :D, 0, 2, 0, 0)", {{"D", may(4)}});
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (8401, '01', 'Дни', 1, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, IsCalendar, Status) VALUES (8402, '401', 'Отпуск', '+', 8401, 1, 0)");
    exec("INSERT INTO sl_HolidayKindList (Id, Code, Name, IdInOut, InOutList, Status) VALUES (8403, '01', 'Основной', 8402, '', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (8404, '1', 'Петров Иван', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, IdEmployeeKart0, IdWTNorm, Status) VALUES (8405, '1', 8404, 8405, 5, 0)");
    std::string rights = user.Rights.Text();
    for (const char* t : {"SL_POTHERORDER", "SL_EMPLOYEEKART", "SL_INOUTLIST", "SL_HOLIDAYKINDLIST"})
        rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(rights);
    shop->LoadSettingsAndModules();
    // The card's schedule has no holiday in the first half of May here.
    exec("UPDATE sl_OffWorkDays SET TypeOff = 1 WHERE Id = 109");
    boxes.clear();

    auto pick = [](TfrmAnyTableSprKart& K, const char* Field, int Id) {
        auto* p = dynamic_cast<TcsPanelCode*>(control(K, Field));
        ASSERT_NE(p, nullptr) << Field;
        p->SetIdValue(Id);
        K.Controls->FieldValueChanged(p);
    };
    auto date = [](TfrmAnyTableSprKart& K, const char* Field, TDateTime D) {
        auto* d = dynamic_cast<TcsDateTimeEdit*>(control(K, Field));
        ASSERT_NE(d, nullptr) << Field;
        d->SetTextDate(Variant(D));
        K.Controls->FieldControlExit(d);
    };
    auto number = [](TfrmAnyTableSprKart& K, const char* Field) {
        auto* n = dynamic_cast<TEditNumber*>(control(K, Field));
        return n ? n->GetValue() : -1.0;
    };

    // The holiday line: the kind gives its accrual, the accrual kept in days
    // picks "дней" and disables "часов"; days off of every schedule count.
    struct Shown {
        int io = 0, kind = -1;
        bool hoursOff = false;
        double days = 0, work = 0, endDays = 0;
        std::string end;
    } h;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        pick(kart, "IDEMPLOYEE", 8404);
        pick(kart, "IDEMPLOYEEKART", 8405);
        pick(kart, "IDHOLIDAYKIND", 8403);
        auto* io = dynamic_cast<TcsPanelCode*>(control(kart, "IDINOUT"));
        ASSERT_NE(io, nullptr);
        h.io = io->IdValue();
        kart.Controls->FieldValueChanged(io);
        auto* kind = dynamic_cast<ComboBox*>(control(kart, "SHEETTYPETIME"));
        ASSERT_NE(kind, nullptr);
        h.kind = kind->itemIndex();
        h.hoursOff = !kind->itemEnabled(2);
        date(kart, "DATEBEGIN", may(1));
        date(kart, "DATEEND", may(14));
        press(kart, "CALCULATEDAYS");
        h.days = number(kart, "CALENDDAYS");
        h.work = number(kart, "WORKTIME");
        // Fourteen calendar days without the day off of the 4th end on the 15th.
        if (auto* n = dynamic_cast<TEditNumber*>(control(kart, "CALENDDAYS"))) n->SetValue(14);
        press(kart, "CALCULATEDAT");
        h.end = control(kart, "DATEEND")->text();
        h.endDays = number(kart, "CALENDDAYS");
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("SL_POTHERORDER", definition("SL_POTHERORDER", "SLPOO2"), id);
    EXPECT_EQ(h.io, 8402);
    EXPECT_EQ(h.kind, 1);
    EXPECT_TRUE(h.hoursOff);
    EXPECT_EQ(h.days, 13);  // 14 days less the day off of every schedule
    EXPECT_EQ(h.work, 10);
    EXPECT_EQ(h.end, "15.05.2026");
    EXPECT_EQ(h.endDays, 14);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);

    // The trip: an accrual kept in days picks "дней" and disables "часов";
    // 1 to 10 March are 10 calendar days.
    double tripDays = 0;
    int tripKind = -1;
    bool tripHoursOff = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        pick(kart, "IDINOUT", 8402);
        if (auto* kind = dynamic_cast<ComboBox*>(control(kart, "SHEETTYPETIME"))) {
            tripKind = kind->itemIndex();
            tripHoursOff = !kind->itemEnabled(2);
        }
        pick(kart, "IDEMPLOYEE", 8404);
        pick(kart, "IDEMPLOYEEKART", 8405);
        date(kart, "DATEBEGIN", TDateTime::fromDate(2026, 3, 1));
        date(kart, "DATEEND", TDateTime::fromDate(2026, 3, 10));
        press(kart, "CALCULATEDAYS");
        tripDays = number(kart, "CALENDDAYS");
    }).result(mr::Cancel);
    id = 0;
    InsertAnyTableRecord("SL_POTHERORDER", definition("SL_POTHERORDER", "SLPOO1"), id);
    EXPECT_EQ(tripDays, 10);
    EXPECT_EQ(tripKind, 1);
    EXPECT_TRUE(tripHoursOff);
}

} // namespace
