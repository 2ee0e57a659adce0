// The entry card of a personal account, driven headless key by key: bound to
// a row of the account's local table and as a dialog, over the salary
// tables of the enterprise database.

#include "salary/accounts/forms/PersonalAccountKart.h"

#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/install/SalaryInstallFixture.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

TDateTime date2024(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

class PersonalAccountKartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_EmployeeKart", "sl_EmployeeList", "sl_InOutList",
                              "sl_SheetColumnList", "sl_WTNormList", "sl_OffWorkDays", "sl_SeasonList", "BuhPlanSchet"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        shop->LoadSettingsAndModules();
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (100, 'Петров Петр Петрович')");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm, IdDivision) VALUES (1, 100, '17', 3, 5)");
        exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour) VALUES (3, '1', 'Пятидневка', 8)");
        for (int d = 4; d <= 6; ++d)
            exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm) VALUES (:Id, :D, :H, 0, 3)",
                 {{"Id", d}, {"D", date2024(d)}, {"H", d == 4 ? 7 : 8}});
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO, IsCalendar) VALUES "
             "(11, 'Я', 'Явка', 0, 1, 0)");
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO, IsCalendar) VALUES "
             "(13, 'Ч', 'Часы', 2, 2, 0)");
        exec("INSERT INTO BuhPlanSchet (Id, Schet, Name) VALUES (31, '70', 'Расчеты по оплате труда')");
        kind(21, "100", "Оклад", "+", "IdSheetColumn, IsInputSumma, InputSummaDefault, InputSummaNote, IdBuhSchet",
             "11, 1, 500, 'Оклад за месяц', 31");
        kind(22, "200", "Алименты", "-", "IsInputPercent, InputPercentDefault", "1, 25");
        kind(23, "300", "Премия зимняя", "+", "DateEnd", "'2024-02-28'");
        kind(24, "400", "Больничный", "+", "IdSheetColumn, IsCalendar", "11, 1");
        kind(25, "500", "Перерасчет", "+", "ISINPUTDATECALC, INPUTDATECALCNOTE, IsInputPercent1, INPUTPERCENT1DEFAULT",
             "1, 'Месяц расчета', 1, 10");
        auto* salary = ShopSalary(*shop);
        ASSERT_NE(salary, nullptr);
        timeSheet = salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
        accounts = salary->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
        ASSERT_NE(timeSheet, nullptr);
        ASSERT_NE(accounts, nullptr);
        timeSheet->IsSheetByDays = false;
        accounts->UseBuhSchet = true;
        local = std::make_unique<db::LocalDatabase>(dir.path() / "DBTEMP");
        boxes.clear();
    }
    void TearDown() override {
        rows.reset();
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    static void kind(int Id, const char* Code, const char* Name, const char* Type, const std::string& Fields,
                     const std::string& Values) {
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, " + Fields + ") VALUES (:Id, :C, :N, :T, " + Values +
                 ")",
             {{"Id", Id}, {"C", std::string(Code)}, {"N", std::string(Name)}, {"T", std::string(Type)}});
    }
    // The rows of a personal account as its window keeps them.
    TcsBDEQuery& entries() {
        if (!rows) {
            const std::string table = accounts->CreatePALocalTable(*local);
            rows = std::make_unique<TcsBDEQuery>();
            rows->SetDatabase(local.get());
            rows->SetSqlText("select * from " + table);
            rows->open();
        }
        return *rows;
    }
    TfrmPersonalAccountKart* card() {
        auto* k = app().createForm<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        k->pnlTNum->SetIdValue(1);
        return k;
    }
    // Shows the card and runs Visit on it; true when it closed with OK.
    bool show(TfrmPersonalAccountKart* K, const std::function<void(TfrmPersonalAccountKart&)>& Visit) {
        bool visited = false;
        app().responder().whenShown("frmPersonalAccountKart").action([&](Form& f) {
            visited = true;
            Visit(dynamic_cast<TfrmPersonalAccountKart&>(f));
        }).result(mr::Cancel);
        const bool ok = K->showModal() == mr::Ok;
        EXPECT_TRUE(visited);
        return ok;
    }
    static void typeInto(TfrmPersonalAccountKart& K, Control* C, const std::string& Text) {
        K.setActiveControl(C);
        if (auto* e = dynamic_cast<Edit*>(C)) e->selectAll();
        K.typeText(Text);
        K.pressKey(vk::Tab);
    }
    std::string field(const char* Name) { return Trim(entries().fieldByName(Name).asString()); }
    static std::vector<std::string> sorted(std::vector<std::string> Lines) {
        std::sort(Lines.begin(), Lines.end());
        return Lines;
    }

    TSalaryWorkTimeSheet* timeSheet = nullptr;
    TSalaryPersonalAccounts* accounts = nullptr;
    qx::test::TempDir dir;
    std::unique_ptr<db::LocalDatabase> local;
    std::unique_ptr<TcsBDEQuery> rows;
};

// A sheet column of type 1 leaves only days, 2 only hours, 0 both with the
// choice kept; another type changes nothing.
TEST_F(PersonalAccountKartTest, TheSheetColumnTypeRestrictsTheKindOfTime) {
    TfrmPersonalAccountKart* k = card();
    struct Case {
        int type, index;
        bool days, hours, tabStop;
    };
    k->cmbTypeOfSheet->setItemIndex(-1);
    for (const Case& c : std::vector<Case>{{1, 0, true, false, false},
                                          {2, 1, false, true, false},
                                          {0, 1, true, true, true},
                                          {7, 1, true, true, true}}) {
        k->DrawTypeOfSheet(c.type);
        EXPECT_EQ(k->cmbTypeOfSheet->itemIndex(), c.index) << c.type;
        EXPECT_EQ(!k->cmbTypeOfSheet->IsItemDisabled(0), c.days) << c.type;
        EXPECT_EQ(!k->cmbTypeOfSheet->IsItemDisabled(1), c.hours) << c.type;
        EXPECT_EQ(k->cmbTypeOfSheet->tabStop(), c.tabStop) << c.type;
    }
}

// A new accrual typed into the bound card: its kind by code shows its base
// sum with the kind's default and note and its time block; OK by Ctrl+Enter
// writes the record with the kind's sheet column and bookkeeping account.
TEST_F(PersonalAccountKartTest, ANewAccrualIsTypedAndWrittenWithItsAccount) {
    TfrmPersonalAccountKart* k = card();
    k->EntryDataSet = &entries();
    k->ValidityDate = date2024(1);
    entries().append();
    EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
        EXPECT_EQ(K.activeControl(), K.cmbType_IO);
        EXPECT_FALSE(K.pnlTNum->Enabled());
        EXPECT_EQ(K.pnlTNum->hint(), "   F2 - вызов справочника");
        EXPECT_EQ(K.pnlIO->hint(), "Список начислений  F2 - вызов справочника");
        EXPECT_EQ(K.Label2->caption(), "Начисление");
        EXPECT_FALSE(K.edtSumma->visible());
        typeInto(K, K.pnlIO->CodeEdit(), "100");
        EXPECT_EQ(K.pnlIO->IdValue(), 21);
        EXPECT_TRUE(K.edtSumma->visible());
        EXPECT_EQ(K.edtSumma->Exact(), Currency(500));
        EXPECT_EQ(K.Label3->caption(), "Оклад за месяц");
        EXPECT_FALSE(K.edtPercent->visible());
        EXPECT_FALSE(K.edtDateCalc->visible());
        ASSERT_TRUE(K.cmbTypeOfSheet->visible());
        K.cmbTypeOfSheet->setItemIndex(1);
        typeInto(K, K.edtSheetTime, "16.5");
        K.pressKey(vk::Return, shift::Ctrl);
    }));
    EXPECT_EQ(entries().state(), db::DataSetState::Browse);
    EXPECT_GT(entries().fieldByName("Id").asInteger(), 0);
    EXPECT_EQ(field("Type_IO"), "+");
    EXPECT_EQ(field("IdInOut"), "21");
    EXPECT_EQ(field("CodeInOut"), "100");
    EXPECT_EQ(field("NameInOut"), "Оклад");
    EXPECT_EQ(Currency::fromRaw(entries().fieldByName("Summa").asCurrency()), Currency(500));
    EXPECT_EQ(Currency::fromRaw(entries().fieldByName("SheetTime").asCurrency()), *Currency::parse("16.5"));
    EXPECT_EQ(field("TypeOfTime"), "часов");
    EXPECT_EQ(field("IdSheetColumn"), "11");
    EXPECT_EQ(field("CodeSheet"), "Я");
    EXPECT_EQ(field("NameSheet"), "Явка");
    EXPECT_EQ(field("IdBuhSchet"), "31");
    EXPECT_EQ(field("BuhSchet"), "70");
    EXPECT_EQ(field("Status"), "0");
    EXPECT_TRUE(entries().fieldByName("DateBegin").isNull());
}

// A deduction loads as one and saves "-"; the kind's default goes only into
// a 0 of a new record; a row of status 2 keeps it; a pure time entry (no
// kind choice) saves no sign.
TEST_F(PersonalAccountKartTest, TheBoundRecordKeepsSignDefaultsAndStatus) {
    struct Case {
        const char* name;
        bool insert;
        const char* type;
        int idInOut, status;
        const char* percent;
        const char* savedType;
        const char* savedPercent;
        int savedStatus;
    };
    for (const Case& c : std::vector<Case>{{"new deduction", true, "-", 22, 0, "0", "-", "25", 0},
                                          {"new deduction with a percent", true, "-", 22, 0, "3", "-", "3", 0},
                                          {"edited deduction of status 2", false, "-", 22, 2, "0", "-", "0", 2}}) {
        TfrmPersonalAccountKart* k = card();
        k->EntryDataSet = &entries();
        entries().append();
        entries().fieldByName("Type_IO").setAsString(c.type);
        entries().fieldByName("IdInOut").setAsInteger(c.idInOut);
        entries().fieldByName("Status").setAsInteger(c.status);
        entries().fieldByName("Percent").setAsCurrency(Currency::parse(c.percent)->raw());
        if (!c.insert) {
            entries().fieldByName("Id").setAsInteger(900);
            entries().post();
            entries().edit();
        }
        EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
            EXPECT_EQ(K.cmbType_IO->itemIndex(), 1) << c.name;
            EXPECT_EQ(K.Label2->caption(), "Удержание") << c.name;
            EXPECT_TRUE(K.edtPercent->visible()) << c.name;
            EXPECT_TRUE(K.Label6->visible()) << c.name;
            K.pressKey(vk::Return, shift::Ctrl);
        })) << c.name;
        EXPECT_EQ(field("Type_IO"), c.savedType) << c.name;
        EXPECT_EQ(Currency::fromRaw(entries().fieldByName("Percent").asCurrency()), *Currency::parse(c.savedPercent))
            << c.name;
        EXPECT_EQ(field("Status"), std::to_string(c.savedStatus)) << c.name;
        k->release();
    }

    // A time entry of a column that takes no kind.
    TfrmPersonalAccountKart* k = card();
    k->EntryDataSet = &entries();
    k->pnlIO->setVisible(false);
    k->FixedSheetColumnId = 13;
    k->AllowWithoutIO = true;
    entries().append();
    entries().fieldByName("IdSheetColumn").setAsInteger(13);
    entries().fieldByName("TypeOfTime").setAsString("часов");
    entries().fieldByName("SheetTime").setAsCurrency(Currency(6).raw());
    EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
        EXPECT_FALSE(K.cmbType_IO->visible());
        EXPECT_FALSE(K.Label1->visible());
        EXPECT_TRUE(K.edtSheetTime->visible());
        EXPECT_EQ(K.cmbTypeOfSheet->itemIndex(), 1);
        EXPECT_TRUE(K.cmbTypeOfSheet->IsItemDisabled(0));
        K.pressKey(vk::Return, shift::Ctrl);
    }));
    EXPECT_EQ(field("Type_IO"), "");
    EXPECT_EQ(field("IdSheetColumn"), "13");
    EXPECT_EQ(field("CodeSheet"), "Ч");
    EXPECT_EQ(Currency::fromRaw(entries().fieldByName("SheetTime").asCurrency()), Currency(6));
}

// Each check of OK names what is missing, puts the focus on its control and
// keeps the card open; a period then chosen from the list of the division's
// other periods is written.
TEST_F(PersonalAccountKartTest, EachOkCheckFocusesItsControl) {
    for (const char* s : {"(9, 'Февраль', '2024-02-29', '5,7,')", "(8, 'Январь', '2024-01-31', '6')",
                          "(7, 'Декабрь', '2023-12-31', NULL)", "(10, 'Март', '2024-03-31', '5')"})
        exec(std::string("INSERT INTO sl_SeasonList (Id, Name, DateEnd, DivisionList) VALUES ") + s);
    TfrmPersonalAccountKart* k = card();
    k->EntryDataSet = &entries();
    k->AskSeason = true;
    k->CurrentSeasonId = 10;
    k->DivisionId = 5;
    entries().append();
    EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
        ASSERT_TRUE(K.cmbSeason->visible());
        EXPECT_TRUE(K.Label9->visible());
        std::vector<std::string> periods;
        for (K.qSeason.first(); !K.qSeason.eof(); K.qSeason.next())
            periods.push_back(K.qSeason.fieldByName("Name").asString());
        EXPECT_EQ(periods, (std::vector<std::string>{"Февраль", "Декабрь"}));
        K.pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(K.activeControl(), K.pnlIO->CodeEdit());
        typeInto(K, K.pnlIO->CodeEdit(), "100");
        K.pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(K.activeControl(), K.cmbTypeOfSheet);
        K.cmbTypeOfSheet->setItemIndex(0);
        K.pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(K.activeControl(), K.cmbSeason);
        EXPECT_EQ(K.modalResult(), mr::None);
        K.cmbSeason->SetKeyValue(Variant(9));
        K.pressKey(vk::Return, shift::Ctrl);
    }));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Укажите код начисления (удержания)", "Укажите вид времени (дни, часы)",
                                               "Укажите период, к которому относится начисление"}));
    EXPECT_EQ(field("IdSeason"), "9");
    EXPECT_EQ(field("NameSeason"), "Февраль");
    EXPECT_FALSE(k->AskSeason);
}

// In dialog use the kinds offered are those valid on the validity date; the
// calculation date and second percent show for the kind that asks them; the
// values the caller put in come back.
TEST_F(PersonalAccountKartTest, TheDialogOffersTheKindsValidOnItsDate) {
    TfrmPersonalAccountKart* k = card();
    k->ValidityDate = date2024(1);
    k->cmbType_IO->setItemIndex(0);
    k->cmbType_IOChange();
    k->edtSumma->SetExact(*Currency::parse("12.3456"));
    EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
        EXPECT_FALSE(K.cmbType_IO->visible());
        typeInto(K, K.pnlIO->CodeEdit(), "300");
        EXPECT_EQ(K.pnlIO->IdValue(), 0);
        typeInto(K, K.pnlIO->CodeEdit(), "500");
        EXPECT_EQ(K.pnlIO->IdValue(), 25);
        EXPECT_TRUE(K.edtDateCalc->visible());
        EXPECT_EQ(K.lblDateCalc->caption(), "Месяц расчета");
        EXPECT_TRUE(K.edtPercent1->visible());
        EXPECT_EQ(K.edtPercent1->Exact(), Currency(10));
        K.pressKey(vk::Return, shift::Ctrl);
    }));
    EXPECT_EQ(k->edtSumma->Exact(), *Currency::parse("12.3456"));
    k->ValidityDate = date2024(15, 2);
    k->RefreshForm();
    k->pnlIO->SetCodeText("300");
    EXPECT_EQ(k->pnlIO->IdValue(), 23);
}

// The time sheet by days: with two dates and the day button the time comes
// from the days and its edit is closed; one date opens it, the time
// proposed on entering it (and again by F2) and left goes into that day.
// A date typed without its year gets the current one.
TEST_F(PersonalAccountKartTest, TheTimeOfARangeComesFromItsDays) {
    timeSheet->IsSheetByDays = true;
    TfrmPersonalAccountKart* k = card();
    k->btnDayHour->setVisible(true);
    k->pnlSheetColumn->setVisible(true);
    k->pnlSheetColumn->SetIdValue(11);
    k->FixedSheetColumnId = 11;
    k->SetSheetVisible(true);
    k->DrawTypeOfSheet(0);
    k->cmbTypeOfSheet->setItemIndex(1);
    k->edtDate1->SetDate(Variant(date2024(4)));
    k->edtDate2->SetDate(Variant(date2024(5)));
    k->DayListDateBegin = k->DayListDateEnd = TDateTime();
    k->RefreshForm();
    k->CorrectDayList();
    EXPECT_TRUE(show(k, [&](TfrmPersonalAccountKart& K) {
        EXPECT_EQ(sorted(K.DayList), (std::vector<std::string>{"04.03.2024=7", "05.03.2024=8"}));
        EXPECT_EQ(K.edtSheetTime->Exact(), Currency(15));
        EXPECT_FALSE(K.edtSheetTime->enabled());
        typeInto(K, K.edtDate2, "04032024");
        EXPECT_TRUE(K.edtSheetTime->enabled());
        EXPECT_EQ(K.DayList, std::vector<std::string>{"04.03.2024=7"});
        // No kind: a calendar day of the schedule's 8 hours.
        K.setActiveControl(K.edtSheetTime);
        EXPECT_EQ(K.edtSheetTime->Exact(), Currency(8));
        K.edtSheetTime->selectAll();
        K.typeText("6");
        K.pressKey(vk::Tab);
        EXPECT_EQ(K.DayList, std::vector<std::string>{"04.03.2024=6"});
        K.setActiveControl(K.edtSheetTime);
        K.pressKey(vk::F2);
        EXPECT_EQ(K.edtSheetTime->Exact(), Currency(8));
        K.pressKey(vk::Tab);
        EXPECT_EQ(K.DayList, std::vector<std::string>{"04.03.2024=8"});
        typeInto(K, K.edtDate1, "1203");
        EXPECT_EQ(K.edtDate1->text(), "12.03." + std::to_string(TDateTime::today().year()));
        K.edtDate2->SetDate(Variant(TDateTime()));
        const std::string empty = K.edtDate2->text();
        K.setActiveControl(K.edtDate2);
        K.pressKey(vk::Tab);
        EXPECT_EQ(K.edtDate2->text(), empty);
    }) == false);
}

// The days follow the dates: an earlier first date fills up to the old one,
// a later one drops the days before it, the same at the end; a calendar kind
// takes the schedule's hours of every day; a time of 0 fills the whole range.
TEST_F(PersonalAccountKartTest, TheDayListFollowsTheDates) {
    struct Case {
        const char* name;
        int from, to, kind;
        const char* time;
        std::vector<std::string> before, after;
    };
    const std::vector<std::string> three = {"04.03.2024=1", "05.03.2024=2", "06.03.2024=3"};
    const std::vector<Case> cases = {
        {"start earlier", 2, 6, 0, "6", three,
         {"02.03.2024=8", "03.03.2024=8", "04.03.2024=1", "05.03.2024=2", "06.03.2024=3"}},
        {"start later", 5, 6, 0, "6", three, {"05.03.2024=2", "06.03.2024=3"}},
        {"end later", 4, 9, 0, "6", three,
         {"04.03.2024=1", "05.03.2024=2", "06.03.2024=3", "07.03.2024=8", "08.03.2024=8"}},
        {"end earlier", 4, 5, 0, "6", three, {"04.03.2024=1", "05.03.2024=2"}},
        {"a calendar kind", 4, 9, 24, "6", three,
         {"04.03.2024=1", "05.03.2024=2", "06.03.2024=3", "07.03.2024=8", "08.03.2024=8", "09.03.2024=8"}},
        {"time 0", 4, 6, 0, "0", {"04.03.2024=1"}, {"04.03.2024=1", "05.03.2024=8", "06.03.2024=7"}},
    };
    timeSheet->IsSheetByDays = true;
    for (const Case& c : cases) {
        TfrmPersonalAccountKart* k = card();
        k->btnDayHour->setVisible(true);
        k->pnlIO->SetIdValue(c.kind);
        // The schedule's working days: 7 hours on the 6th, 8 on the others.
        k->NormDayCache.SetString("3", "8");
        for (int d = 1; d <= 8; ++d) k->NormDayCache.SetString(FormatDateTime("dd.mm.yyyy", date2024(d)), d == 6 ? "7" : "8");
        k->DayList = c.before;
        k->DayListDateBegin = date2024(4);
        k->DayListDateEnd = date2024(6);
        k->cmbTypeOfSheet->setItemIndex(1);
        k->edtSheetTime->SetExact(*Currency::parse(c.time));
        k->edtDate1->SetDate(Variant(date2024(c.from)));
        k->edtDate2->SetDate(Variant(date2024(c.to)));
        k->CorrectDayList();
        EXPECT_EQ(sorted(k->DayList), c.after) << c.name;
        EXPECT_EQ(k->DayListDateBegin, date2024(c.from)) << c.name;
        k->release();
    }
}

// Counted in days, a day is its hours over the schedule's hours of it (to
// four decimals), a day the schedule has no hours for counts whole and a day
// of 0 nothing; in hours the hours add up.
TEST_F(PersonalAccountKartTest, TheDaysAreCountedByTheSchedule) {
    TfrmPersonalAccountKart* k = card();
    k->btnDayHour->setVisible(true);
    k->NormDayCache.SetString("3", "0");
    k->NormDayCache.SetString("04.03.2024", "4");
    k->NormDayCache.SetString("07.03.2024", "7");
    k->DayList = {"04.03.2024=2", "05.03.2024=8", "06.03.2024=0", "07.03.2024=2"};
    k->cmbTypeOfSheet->setItemIndex(0);
    k->CalculateDayHourCount();
    // Four decimals kept, two shown.
    EXPECT_EQ(k->edtSheetTime->Exact(), *Currency::parse("1.7857"));
    EXPECT_EQ(k->edtSheetTime->text(), "1.79");
    k->cmbTypeOfSheet->setItemIndex(1);
    k->CalculateDayHourCount();
    EXPECT_EQ(k->edtSheetTime->Exact(), Currency(12));
}

// Ctrl+Ч opens the days of the range from anywhere on the card, also while
// the day button is hidden, and takes the days entered there.
TEST_F(PersonalAccountKartTest, CtrlChOpensTheDays) {
    timeSheet->IsSheetByDays = true;
    TfrmPersonalAccountKart* k = card();
    k->edtDate1->SetDate(Variant(date2024(4)));
    k->edtDate2->SetDate(Variant(date2024(5)));
    k->DayList = {"04.03.2024=8"};
    app().responder().whenShown("frmPASheetByDays").action([](Form& f) {
        auto& w = dynamic_cast<TfrmPASheetByDays&>(f);
        EXPECT_EQ(w.qDays.recordCount(), 2);
        w.qDays.last();
        w.qDays.edit();
        w.qDays.fieldByName("NHour").setAsCurrency(Currency(5).raw());
        w.qDays.post();
        w.BtnOk->click();
    }).result(mr::Cancel);
    show(k, [](TfrmPersonalAccountKart& K) {
        EXPECT_FALSE(K.btnDayHour->visible());
        K.pressKey('X', shift::Ctrl);
    });
    EXPECT_EQ(k->DayList, (std::vector<std::string>{"04.03.2024=8", "05.03.2024=5"}));
}

// With the salary set installed: its kinds are offered by their sign, its
// hours column allows hours only and its five-day schedule proposes the
// hours of a range.
class PersonalAccountKartInstalledTest : public SalaryInstallFixture {};

TEST_F(PersonalAccountKartInstalledTest, TheInstalledKindsColumnsAndScheduleDriveTheCard) {
    for (const char* t : {"sl_InOutList", "sl_SheetColumnList", "sl_WTNormList", "sl_EmployeeKart", "sl_EmployeeList",
                          "sl_OffWorkDays"})
        exec(std::string("DELETE FROM ") + t);
    run();
    shop->LoadSettingsAndModules();
    TShopSalary* salary = ShopSalary(*shop);
    ASSERT_NE(salary, nullptr);
    auto* sheet = salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_NE(sheet, nullptr);
    sheet->IsSheetByDays = true;
    const int schedule = int(value("SELECT Id FROM sl_WTNormList WHERE Name = 'Пятидневка'").asInt64());
    const int hours = int(value("SELECT Id FROM sl_SheetColumnList WHERE Name = 'Рабочие часы'").asInt64());
    exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (100, 'Петров Петр Петрович')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm) VALUES (1, 100, '17', :W)", {{"W", schedule}});
    boxes.clear();

    auto* k = qx::ui::app().createForm<TfrmPersonalAccountKart>("frmPersonalAccountKart");
    k->pnlTNum->SetIdValue(1);
    k->ValidityDate = date2024(1);
    k->cmbType_IO->setItemIndex(1);
    k->cmbType_IOChange();
    bool visited = false;
    qx::ui::app().responder().whenShown("frmPersonalAccountKart").action([&](qx::ui::Form& f) {
        visited = true;
        auto& K = dynamic_cast<TfrmPersonalAccountKart&>(f);
        EXPECT_EQ(K.pnlIO->Caption(), "Список удержаний");
        K.setActiveControl(K.pnlIO->CodeEdit());
        K.typeText("1");
        K.pressKey(qx::ui::vk::Tab);
        EXPECT_EQ(K.pnlIO->IdValue(), 0);
        K.setActiveControl(K.pnlIO->CodeEdit());
        K.pnlIO->CodeEdit()->selectAll();
        K.typeText("2");
        K.pressKey(qx::ui::vk::Tab);
        EXPECT_EQ(K.pnlIO->NameEdit()->text(), "Налог на доходы физических лиц");
        K.pressKey(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    }).result(qx::ui::mr::Cancel);
    EXPECT_EQ(k->showModal(), qx::ui::mr::Ok);
    EXPECT_TRUE(visited);
    k->release();

    // The time sheet's dialog of the hours column, no kind chosen, where the
    // column asks for one.
    exec("UPDATE sl_SheetColumnList SET LetWithoutIO = 0 WHERE Id = :Id", {{"Id", hours}});
    k = qx::ui::app().createForm<TfrmPersonalAccountKart>("frmPersonalAccountKart");
    k->pnlTNum->SetIdValue(1);
    k->pnlSheetColumn->setVisible(true);
    k->pnlSheetColumn->SetIdValue(hours);
    k->FixedSheetColumnId = hours;
    visited = false;
    qx::ui::app().responder().whenShown("frmPersonalAccountKart").action([&](qx::ui::Form& f) {
        visited = true;
        auto& K = dynamic_cast<TfrmPersonalAccountKart&>(f);
        EXPECT_EQ(K.cmbTypeOfSheet->itemIndex(), 1);
        EXPECT_TRUE(K.cmbTypeOfSheet->IsItemDisabled(0));
        ASSERT_TRUE(K.edtDate1->visible());
        for (auto [edit, text] : {std::pair{K.edtDate1, "04032024"}, std::pair{K.edtDate2, "05032024"}}) {
            K.setActiveControl(edit);
            K.typeText(text);
        }
        K.setActiveControl(K.edtSheetTime);
        EXPECT_EQ(K.edtSheetTime->Exact(), Currency(16));
        K.pressKey(qx::ui::vk::Return, qx::ui::shift::Ctrl);
        EXPECT_EQ(K.activeControl(), K.pnlIO->CodeEdit());
    }).result(qx::ui::mr::Cancel);
    EXPECT_EQ(k->showModal(), qx::ui::mr::Cancel);
    EXPECT_TRUE(visited);
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите код начисления (удержания)"});
}

} // namespace
