// The payroll of a pay period: rows by the scripts of their kinds, the
// card's totals and balance, changes only, errors marked and collected, the
// whole run in one transaction under the period's claim.

#include "salary/payroll/SalaryCalculation.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/SalaryStaffs.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class GivenAccounts : public TSalaryAccountsService {
public:
    // Names kind 3 as the payout. Its 50 therefore lands in SumGiven, and SumOut holds just the 30
    // of kind 2.
    GivenAccounts() { IdIOSumGiven = "3"; }
    // The overrides down to DeleteEmployeeKart report success and write nothing, so the rows the
    // tests insert are the ones the run calculates.
    bool MakeConstIOListByKart(int, int, int, bool, std::string&) override { return true; }
    bool CreateSeasonKartIndex(int, std::string_view, std::string&, TSeasonKartIndexOptions&, TDateTime,
                               TDateTime) override {
        return true;
    }
    bool MakeConstIOFromPayOrders(int, std::string&, TDateTime, TDateTime) override { return true; }
    bool WriteBufferToAccounts(int, std::string_view, TDateTime, TDateTime, std::string&) override { return true; }
    bool MoveOrderRowsToBuffer(int, std::string&) override { return true; }
    bool DeleteEmployeeKart(int, int, std::string&, bool, std::vector<std::string>, std::string_view) override {
        return true;
    }
    // Experience and the percentages are zero here; no expected sum in these tests depends on
    // them.
    int GetExperience(int, int, TDateTime) override { return 0; }
    double GetPercentByExperience(int, int) override { return 0; }
    Currency GetPercentByScale(int, int, int, TDateTime) override { return {}; }
    void ClearExperienceCache() override {}
};

// The progress window as the run moves it.
struct RecordingScreen : TSalaryScreen {
    // Writes each call into the caller's list as plain text, so that a test can compare the whole
    // course of a run at once.
    struct Progress : TSalaryProgress {
        explicit Progress(std::vector<std::string>& Log) : log(Log) {}
        void Line(const std::string& Text) override { log.push_back(Text); }
        // The format is logged as it came, with its %D marks unfilled, next to the two numbers:
        // "1/2 Обработано %D записей из %D ".
        void Step(int Done, int Total, const std::string& Format) override {
            log.push_back(std::to_string(Done) + "/" + std::to_string(Total) + " " + Format);
        }
        // A reference to the test's own vector, shared with the screen that created this object.
        // The vector has to outlive both.
        std::vector<std::string>& log;
    };
    explicit RecordingScreen(std::vector<std::string>& Log) : log(Log) {}
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        log.push_back(Caption);
        return std::make_unique<Progress>(log);
    }
    std::vector<std::string>& log;
};

// Sets up one open period with two cards whose totals can be worked out by hand, and replaces the
// accounts service, the message handler and the memo window for the length of a test. Tests add
// their own rows and scripts first and then call calc().
class SalaryCalculationTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The calculation and its services reach the shop through this global too, so it is set
        // before any of them is asked for and cleared again in TearDown.
        MainShop = shop.get();
        // The rows below use fixed ids, so whatever stands in these tables has to go first.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList", "sl_InOutList",
                              "sl_EmployeeKart", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_WorkerStatusList",
                              "sl_EmployeeTaxData", "sl_ArcEmpKartBySeason", "sl_ArcPersonalAccount", "sl_ConstInOutList",
                              "sl_SheetColumnList", "sl_WTNormContents", "sl_WTNormList", "sl_PersonalOrder",
                              "sl_PersonalOrderList"})
            exec(std::string("DELETE FROM ") + t);
        // Removes just the id range the tests use for their scripts, 9201 to 9205, and leaves the
        // other scripts alone.
        exec("DELETE FROM ListScripts WHERE Id >= 9200 AND Id < 9300");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The factory is kept before it is replaced, as the slot is shared by the whole program
        // and TearDown has to put it back.
        previous = SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary&) {
            return std::unique_ptr<TSalaryService>(std::make_unique<GivenAccounts>());
        };
        // Messages are noted and then answered by default, so a refused run can be checked by its
        // text without waiting for a user.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        // memos collects the captions of all memos shown, while memoLines keeps the lines of the
        // last one.
        memo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            memoLines = Lines;
        });
        // The two basic scripts: 9201 doubles the base and 9202 takes it over. Summa 100.0001 thus
        // becomes 200.0002, which also shows that kind 1 keeps four decimals.
        script(9201, "SalaryCalculation.EndSum := SalaryCalculation.Summa * 2;");
        script(9202, "SalaryCalculation.EndSum := SalaryCalculation.Summa;");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'01.03.2024', '31.03.2024', 1, 0)");
        // Kinds: an accrual at four decimals, a deduction, the payout, an
        // accrual outside the totals and one without a script.
        for (const auto& [id, io, summary, round, scriptId] : std::vector<std::tuple<int, const char*, int, int, int>>{
                 {1, "+", 1, 4, 9201}, {2, "-", 1, 2, 9202}, {3, "-", 1, 2, 9202}, {4, "+", 0, 2, 9201}, {5, "+", 1, 2, 0}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) "
                 "VALUES (:Id, :C, :N, :IO, :S, :Id, :R, :Sc, 0)",
                 {{"Id", id}, {"C", "K" + std::to_string(id)}, {"N", "Вид " + std::to_string(id)}, {"IO", std::string(io)},
                  {"S", summary}, {"R", round}, {"Sc", scriptId}});
        // Card 11 gets this restricting status and card 10 none. That decides their order in the
        // run, against the order of their ids.
        exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7, 'Совместитель', 1, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWorkerStatus, Status) VALUES (10, 1, '0010', 0, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWorkerStatus, Status) VALUES (11, 2, '0011', 7, 0)");
        // Card 100 opens with a balance of 0 and card 101 with 10, so the opening balance shows in
        // the second one's closing figure.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (100, 1, 10, 0, 0)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (101, 1, 11, 10, 0)");
        // Row 1004 has status 2 and an EndSum of 7 that its script would not give: 9 doubled is
        // 18. If it were recalculated by mistake, the total would show it.
        for (const auto& [id, kind, summa, status, endSum] : std::vector<std::tuple<int, int, double, int, double>>{
                 {1000, 1, 100.0001, 0, 0}, {1001, 2, 30, 0, 0}, {1002, 3, 50, 0, 0}, {1003, 4, 5, 0, 0}, {1004, 1, 9, 2, 7}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (:Id, "
                 "100, :K, :S, :St, :E)",
                 {{"Id", id}, {"K", kind}, {"S", summa}, {"St", status}, {"E", endSum}});
        // The one row of card 101: a base of 1 gives 2, and with the opening 10 the balance ends
        // at 12.
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (1100, 101, "
             "1, 1, 0, 0)");
        exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, TaxType, Status) VALUES (1, 10, 1, 1, 0)");
    }
    // The handlers capture this fixture, so they are put back before it goes. MainShop is cleared
    // before the base class takes the shop down, which keeps it from pointing at a destroyed
    // object.
    void TearDown() override {
        SetInfoMemoPresenter(memo);
        SetMessageHandler(handler);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = previous;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Stores a script under the given id, wrapping the body in "begin ... end."; a body of several
    // statements separates them itself.
    void script(int Id, const std::string& Body) {
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, :N, :N, "
             ":T, 0, 0)",
             {{"Id", Id}, {"N", "CALC" + std::to_string(Id)}, {"T", "begin\n  " + Body + "\nend."}});
    }
    // Call it after the settings, kinds and scripts of the test are written: it loads the settings
    // and modules, resets the script unit and empties the list of scripts already read. Without
    // that, a script stored under an id used before could run with its old text.
    TSalaryCalculation& calc() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        TSalaryCalculation* c = SalaryCalculationOf(*ShopSalary(*shop));
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Reads one sum; going through money keeps the four decimals exact before the comparison as a
    // double.
    double money(const std::string& Sql) { return value(Sql).toMoney().toDouble(); }
    // The notes a script left in S_IOPrim, as stored with the row: one line for each Add, with the
    // blanks at the ends cut off.
    std::string prim(int Id) {
        return Trim(value("SELECT IOPrim FROM sl_PersonalAccount WHERE Id = :Id", {{"Id", Id}}).asString());
    }
    // Firebird's RDB$RECORD_VERSION names the transaction that last wrote a row, so it changes
    // even when an update stores the same values. Equal lists before and after a run therefore
    // prove that nothing was written, which comparing the sums could not.
    std::vector<int64_t> versions() {
        std::vector<int64_t> v;
        for (const char* t : {"sl_PersonalAccount", "sl_EmpKartBySeason"}) {
            const TSelectedRows r = SelectRows(MainConnectionName, std::string("SELECT RDB$RECORD_VERSION FROM ") + t +
                                                                       " ORDER BY Id");
            for (const auto& row : r.Rows) v.push_back(row[0].asInt64());
        }
        return v;
    }

    TSalaryServiceFactory previous;
    MessageHandler handler;
    InfoMemoPresenter memo;
    std::vector<std::string> shown, memos, memoLines;
};

TEST_F(SalaryCalculationTest, RowsByTheirScriptsAndTheCardsTotals) {
    TSalaryCalculation& c = calc();
    int first = 0;
    // The hook is called before a card is loaded, so at the second card IdEmpKartBySeason still
    // holds the first one. That is how the test learns which card was calculated first.
    c.BeforeCard = [&](int Card) {
        if (Card == 2) first = c.IdEmpKartBySeason;
    };
    // The counter may already stand above zero after calc(), so the run is measured by the
    // difference. Five rows are calculated with two scripts, 9201 and 9202, hence two reads.
    const int reads = shop->scripter().RowReads;
    std::vector<std::string> progress;
    SetSalaryScreen(std::make_unique<RecordingScreen>(progress));
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // The screen holds a reference to the local list, so it is taken off again as soon as the run
    // is over.
    SetSalaryScreen(nullptr);
    EXPECT_EQ(progress, (std::vector<std::string>{"Расчет лицевых счетов", "Расчет лицевых счетов",
                                                  "1/2 Обработано %D записей из %D ",
                                                  "2/2 Обработано %D записей из %D "}));
    // Each script is read once for all its rows of the run.
    EXPECT_EQ(shop->scripter().RowReads - reads, 2);
    // The card whose status restricts privileges goes first.
    EXPECT_EQ(first, 101);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 200.0002);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1003"), 10);
    // The fixed row keeps its sum and counts.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1004"), 7);
    // 200.0002 of row 1000 plus the fixed 7 of row 1004. The 10 of row 1003 is left out because
    // its kind is outside the totals.
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    // The payout counts only as given; the accrual outside the totals nowhere.
    EXPECT_DOUBLE_EQ(money("SELECT SumOut FROM sl_EmpKartBySeason WHERE Id = 100"), 30);
    EXPECT_DOUBLE_EQ(money("SELECT SumGiven FROM sl_EmpKartBySeason WHERE Id = 100"), 50);
    // The opening 0 plus 207.0002, less 30 deducted and 50 paid out.
    EXPECT_DOUBLE_EQ(money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 100"), 127.0002);
    EXPECT_DOUBLE_EQ(money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 101"), 12);
    // Status 1 marks a card or row as calculated; one with an error stays at 0, as the next test
    // shows.
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100").asInt64(), 1);
    EXPECT_EQ(value("SELECT Status FROM sl_PersonalAccount WHERE Id = 1000").asInt64(), 1);
    // The income tax did not run for the card: its tax data go.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeTaxData").asInt64(), 0);
    EXPECT_TRUE(memos.empty());

    // The same data again: nothing is written.
    const std::vector<int64_t> before = versions();
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_EQ(versions(), before);
}

TEST_F(SalaryCalculationTest, AKindWithoutItsScriptMarksTheCardAndIsListedOnce) {
    // Kind 5 has IdScript 0. The row already carries an EndSum of 3, which makes it visible
    // whether an uncalculated sum is lost.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (1005, 100, 5, "
         "0, 0, 3)");
    TSalaryCalculation& c = calc();
    // An error in a single row does not fail the run: it returns true, the other rows are
    // calculated and the errors are shown together in one memo at the end.
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_EQ(memos, std::vector<std::string>{"Ошибки расчета зарплаты"});
    ASSERT_EQ(c.Errors.size(), 1u);
    EXPECT_EQ(c.Errors[0], "----------------------------------------------------------\rТаб.номер 0010. Начисление "
                           "(удержание) K5 Вид 5.\rТекст ошибки   У начисления (IdInOut=5) не найден скрипт для расчета ЗП");
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100").asInt64(), 0);
    // Its stored sum stays and counts.
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 210.0002);
    // The next run starts with an empty list.
    exec("DELETE FROM sl_PersonalAccount WHERE Id = 1005");
    memos.clear();
    // The same calculation object is used again on purpose, as a new one would start with an empty
    // list anyway.
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(c.Errors.empty());
    EXPECT_TRUE(memos.empty());
}

TEST_F(SalaryCalculationTest, OnlyAnOpenPeriodUnclaimedIsCalculatedAndAFailureLeavesNothing) {
    TSalaryCalculation& c = calc();
    // State 2 is a period that is no longer open; the run must turn it down before it writes
    // anything.
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_EQ(shown.back(), "Неподходящий статус !!!");
    exec("UPDATE sl_SeasonList SET SeasonState = 1");

    std::string holder;
    TDateTime since;
    // The claim is taken by the same shop that then starts the run, and it is refused all the
    // same: holding the period's claim oneself does not open the way.
    ASSERT_TRUE(shop->ClaimProcess(TSalarySeasons::ProcessIdOf(1), holder, since));
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(shown.back().starts_with("Период обрабатывается на рабочей станции ")) << shown.back();
    // The claim has to be released here, or the runs below would be refused for it and would never
    // reach the hook.
    shop->ReleaseProcess(TSalarySeasons::ProcessIdOf(1));

    // Thrown before the second card, when the first one, 101, has already been calculated. There
    // is thus finished work that the failure must take back.
    c.BeforeCard = [](int Card) {
        if (Card == 2) throw std::runtime_error("сбой на второй карточке");
    };
    // The exception does not leave the call: it becomes a false result and a message with its
    // text.
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_EQ(shown.back(), "сбой на второй карточке");
    // Just the fixed 7 of row 1004 is left. Had the first card been kept, its row 1100 would add 2
    // and give 9.
    EXPECT_DOUBLE_EQ(money("SELECT SUM(EndSum) FROM sl_PersonalAccount"), 7);
    EXPECT_DOUBLE_EQ(money("SELECT SUM(SumIn) FROM sl_EmpKartBySeason"), 0);
    c.BeforeCard = nullptr;
    // Calculates card 100 by itself. Card 101 keeps its 0, which shows that the other cards of the
    // period are not touched.
    EXPECT_TRUE(c.CalculateEmpKart(100, 1));
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 101"), 0);
}

// What a script sees of the card so far: sums by code and by accrual base,
// the accrued, deducted and paid-out totals of the rows before it and the
// opening balance; a code that is not there is said and counts nothing.
TEST_F(SalaryCalculationTest, AScriptReadsTheTotalsSoFarByCodeAndByBase) {
    // SetUp does not empty these two tables, and the lookup by code below needs the base to be the
    // one inserted here.
    exec("DELETE FROM sl_IOTableInList");
    exec("DELETE FROM sl_IOTableInContents");
    // Accrual base 30 gathers kinds 2 and 3, so both ways of asking for it must give 30 + 50 = 80.
    exec("INSERT INTO sl_IOTableInList (Id, Code, Name, Type_IO, Status) VALUES (30, 'Б1', 'Удержания', '-', 0)");
    for (const auto& [id, kind] : {std::pair{31, 2}, std::pair{32, 3}})
        exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut) VALUES (:Id, 30, :K)", {{"Id", id}, {"K", kind}});
    // A deduction outside the totals, calculated after all the others.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES (6, "
         "'K6', 'Вид 6', '-', 0, 9, 2, 9205, 0)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (1008, 100, 6, 0, "
         "0, 0)");
    // An opening balance other than 0, so that the script's last line cannot pass by reading an
    // empty value.
    exec("UPDATE sl_EmpKartBySeason SET Balance0 = 5 WHERE Id = 100");
    script(9205, "SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIOCode('k2')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIOCode('нет')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIOColumnCode('б1')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIOColumn(30)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(Round(SalaryCalculation.GetSumIn * 10000)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumOut));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumGiven));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetBalance0));");
    TSalaryCalculation& c = calc();
    // Leaves just the messages of this run, as the list is compared as a whole at the end.
    shown.clear();
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
    // In order: kind 2 by code, the unknown code, the base by code and by id, the accrued total,
    // the deducted, the paid out and the opening balance. The accrued 207.0002 is multiplied by
    // 10000 in the script, so the text does not depend on how a fraction is printed.
    EXPECT_EQ(prim(1008), "30\n0\n80\n80\n2070002\n30\n50\n5");
    // The codes were asked for in lower case and found in upper case; the message shows the
    // missing one in the same upper-cased form.
    EXPECT_EQ(shown, std::vector<std::string>{"Не найдено начисление/удержание с кодом  \"НЕТ\""});
}

// A script may not change the time of a row bound to a time-sheet column
// unless the time sheet lets it: the row keeps its time and is marked not
// calculated, and the card with it. A period that is not there is refused.
TEST_F(SalaryCalculationTest, AScriptChangingTheSheetTimeIsRefusedUnlessTheSheetLetsIt) {
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (20, 'Д1', 'Дни', 1, 0)");
    // Ties row 1003 to the column with a time of 5, which the script below tries to replace with
    // 7.
    exec("UPDATE sl_PersonalAccount SET IdSheetColumn = 20, SheetTime = 5, SheetTypeTime = 1 WHERE Id = 1003");
    script(9204, "SalaryCalculation.DayCount := 7;\n  SalaryCalculation.EndSum := 1;");
    exec("UPDATE sl_InOutList SET IdScript = 9204 WHERE Id = 4");
    // The refusal has to come first: it expects the 5 still in place, while the allowed run stores
    // 7 in the same row.
    for (const bool let : {false, true}) {
        SCOPED_TRACE(let);
        TSalaryCalculation& c = calc();
        auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
        ASSERT_TRUE(sheet);
        sheet->LetChangeTimeInCalc = let;
        // The refused change is an error of the row, not of the run, so both passes return true.
        ASSERT_TRUE(c.CalculateSeasonAll(1));
        EXPECT_EQ(value("SELECT SheetTime FROM sl_PersonalAccount WHERE Id = 1003").toMoney().toDouble(), let ? 7 : 5);
        EXPECT_EQ(value("SELECT Status FROM sl_PersonalAccount WHERE Id = 1003").asInt64(), let ? 1 : 0);
        EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100").asInt64(), let ? 1 : 0);
        if (!let) {
            ASSERT_EQ(c.Errors.size(), 1u);
            EXPECT_NE(c.Errors[0].find("Текст ошибки   Запрещено изменять время в алгоритме расчета по Н/У, привязанному "
                                       "к колонке табеля"),
                      std::string::npos)
                << c.Errors[0];
        } else {
            EXPECT_TRUE(c.Errors.empty());
        }
    }
    shown.clear();
    // There is no period 99; the call answers with false and a message that names the id.
    EXPECT_FALSE(calc().CalculateSeasonAll(99));
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().starts_with("Не найден период (IdSeason=99")) << shown.back();
}

// The process SALARYCALC runs the same calculation under the register's
// operation of the payroll.
TEST_F(SalaryCalculationTest, TheProcessCalculatesTheSameRowsWithItsOperation) {
    // Called for its setup alone: the settings, modules and script classes must be loaded before
    // the process can run.
    calc();
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYCALC");
    ASSERT_TRUE(p);
    qx::modules::ProcessValues v;
    // A process takes its values as text under their names, so the period id goes in as "1".
    v.Set("SEASON", "1");
    qx::modules::ProcessContext c{.Shop = *shop, .Values = v};
    // The task is granted with operations 1, 2 and 3 but without the payroll one. The process must
    // refuse before it calculates, which the sum of 0 after it confirms.
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3,\r\n");
    EXPECT_THROW(p->Run(c), qx::modules::ProcessRefused);
    EXPECT_DOUBLE_EQ(money("SELECT SUM(SumIn) FROM sl_EmpKartBySeason"), 0);
    // The same rights with the payroll operation added, so that this alone makes the difference
    // between the two runs.
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3," + std::to_string(kSalaryCalcOperation) + ",\r\n");
    p->Run(c);
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 200.0002);
}

// What the scripts ask of the run: sums of kinds over the run and over
// earlier periods (working and archive tables), a column of the row, the
// rest of a standing accrual's limit.
TEST_F(SalaryCalculationTest, ScriptsReadTheSumsOfTheRunAndOfEarlierPeriods) {
    // February stays in the working tables, while January below is flagged as archived and has its
    // rows in the archive ones. Their sums differ, so each figure read back tells where it came
    // from.
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (2, 'Февраль', "
         "'01.02.2024', '29.02.2024', 2, 0)");
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) VALUES (3, "
         "'Январь', '01.01.2024', '31.01.2024', 2, 1, 0)");
    // The code contains an apostrophe, so a lookup by code has to carry it through to the database
    // unharmed.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES (6, "
         "'K''Q', 'Вид 6', '+', 0, 6, 2, 0, 0)");
    // A standing deduction with a limit of 100. January uses 20 of it and February 30 through the
    // rows that refer to id 50.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, LimitSumma, Status) VALUES (50, 10, 2, 100, 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (200, 2, 10, 0, 1)");
    for (const auto& [id, kind, constIO, endSum] :
         std::vector<std::tuple<int, int, int, int>>{{2000, 1, 0, 11}, {2001, 2, 50, 30}, {2002, 6, 0, 5}})
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdConstInOut, EndSum, Status) VALUES "
             "(:Id, 200, :K, :C, :E, 1)",
             {{"Id", id}, {"K", kind}, {"C", constIO}, {"E", endSum}});
    exec("INSERT INTO sl_ArcEmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (300, 3, 10, 0, 1)");
    exec("INSERT INTO sl_ArcPersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdConstInOut, EndSum, Status) VALUES "
         "(3000, 300, 1, 0, 13, 1)");
    exec("INSERT INTO sl_ArcPersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdConstInOut, EndSum, Status) VALUES "
         "(3001, 300, 2, 50, 20, 1)");
    // The current period's own row refers to it too, to show that it does not reduce the rest of
    // the limit.
    exec("UPDATE sl_PersonalAccount SET IdConstInOut = 50 WHERE Id = 1001");
    // The kind after the first accrual, before the deductions.
    script(9203, "SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIO(1)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIO(2)));\n"
                 "  SalaryCalculation.SetSeasonCalculationByPrevMonth(1);\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIO(1)));\n"
                 "  SalaryCalculation.SetSeasonCalculationByPrevMonth(2);\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSumByIOList('1,4')));\n"
                 "  SalaryCalculation.SetSeasonCalculationCurrent;\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetPAValue('Summa')));\n"
                 "  if VarIsEmpty(SalaryCalculation.GetPAValue('NoSuchColumn')) then SalaryCalculation.S_IOPrim.Add('-');\n"
                 "  SalaryCalculation.EndSum := 1;");
    // Kind 4 stands at position 4, after kind 2, yet the script reads 0 for kind 2: accruals are
    // calculated before deductions whatever their positions. Kind 1 reads 207.0002, the 200.0002
    // just calculated plus the fixed 7.
    exec("UPDATE sl_InOutList SET IdScript = 9203 WHERE Id = 4");
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
    // This run's first accrual (a later kind reads 0), February's stored
    // row, January's archived one; then the row's own base.
    EXPECT_EQ(prim(1003), "207.0002\n0\n11\n13\n5\n-");
    // An unknown column gives the script an empty value and leaves its text here; it does not mark
    // the row as failed, as the empty Errors above shows.
    EXPECT_EQ(c.LastError, "TSalaryCalculation.GetPAValue: Поле <sl_PersonalAccount.NoSuchColumn> не найдено");

    // The card's context as the run left it, asked directly.
    c.IdEmployeeKart = 10;
    // From here on the test calls the script methods itself, so it fills in the card and the row
    // context that a run would have set.
    c.IsIOSumOnlyOne = 0;
    c.SetSeasonCalculationByPrevMonth(1);
    // Moves the range to February, where row 2002 of that kind holds 5. The code is given in lower
    // case and with its apostrophe.
    EXPECT_EQ(c.GetSumByIOCode("k'q"), Currency(5));
    // An entry that is not a number is refused for the whole list; the valid 1 before it is not
    // summed.
    EXPECT_THROW(c.GetSumByIOList("1,x"), std::invalid_argument);
    // The rest of the limit: only the periods ended before the range.
    c.IdConstInOut = 50;
    c.SetSeasonCalculationByPrevMonth(0);
    c.DateBegin = TDateTime::fromDate(2024, 3, 1);
    // January's 20 and February's 30 are used up before March, so 100 - 50 = 50 is left.
    EXPECT_EQ(c.GetRestOfLimitSumma(), Currency(50));
    c.DateBegin = TDateTime::fromDate(2024, 2, 1);
    // With the range starting in February, February itself no longer counts: 100 - 20 = 80.
    EXPECT_EQ(c.GetRestOfLimitSumma(), Currency(80));
    // From April one month back is 01.03-30.03: March does not lie inside.
    c.IdSeason = 99;
    // A made-up April with an id that has no period behind it, so that March is looked up as an
    // earlier period and not as the current one.
    c.DateBeginSeason = TDateTime::fromDate(2024, 4, 1);
    c.DateEndSeason = TDateTime::fromDate(2024, 4, 30);
    c.SetSeasonCalculationByPrevMonth(1);
    // Both ends move back by a month and keep their day, so 30.04 becomes 30.03. March ends on the
    // 31st and falls outside, hence the zero sum below.
    EXPECT_EQ(c.DateEnd, TDateTime::fromDate(2024, 3, 30));
    EXPECT_EQ(c.GetSumByIOList("1"), Currency());
    c.SetSeasonCalculationByPrevMonth(2);
    // Two months back from 30.04 there is no 30 February, so the end is cut to the 29th. That is
    // the last day of the period, February lies inside, and its 11 is found.
    EXPECT_EQ(c.DateEnd, TDateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(c.GetSumByIOList("1"), Currency(11));
}

// The sheet's days and hours of the card and the schedule's norms.
TEST_F(SalaryCalculationTest, ScriptsReadTheSheetTimesAndTheNorms) {
    // The apostrophe in the column's code is there for the lookup by code, as with the kind K'Q in
    // the test above.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (20, 'Д''1', 'Дни', 1, 0)");
    exec("INSERT INTO sl_WTNormList (Id, Code, Name, Status) VALUES (5, 'П5', 'Пятидневка', 0)");
    // The norm of the month: 21 days and 168 hours. The script divides by the days and notes the
    // hours.
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, DateFirst, DateLast, Status) VALUES (1, "
         "1, 5, 21, 168, '01.03.2024', '29.03.2024', 0)");
    exec("UPDATE sl_EmployeeKart SET IdWTNorm = 5, SummaRate = 42000, PercentSickList = 80 WHERE Id = 10");
    // SheetTypeTime 1 holds days and 2 holds hours, as the script's results show: 20 days here and
    // 160 hours in the next row, both under column 20.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
         "EndSum, Status) VALUES (1006, 100, 0, 20, 20, 1, 0, 0)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
         "EndSum, Status) VALUES (1007, 100, 0, 20, 160, 2, 0, 0)");
    script(9203, "SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSheetColumnDays(20)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSheetColumnHoursByCode('д''1')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSheetColumnDaysByList('0,20')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetSheetColumnDaysByCode('нет')));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.GetWTNormHours(SalaryCalculation.IdWTNorm)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(SalaryCalculation.GetWTNormCode(5));\n"
                 "  SalaryCalculation.S_IOPrim.Add(DateToStr(SalaryCalculation.GetWTNormDateLast(5)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(DateToStr(SalaryCalculation.GetWTNormDateLast(7)));\n"
                 "  SalaryCalculation.S_IOPrim.Add(FloatToStr(SalaryCalculation.PercentSickList));\n"
                 "  SalaryCalculation.EndSum := SalaryCalculation.SummaRate * SalaryCalculation.GetSheetColumnDays(20) /\n"
                 "    SalaryCalculation.GetWTNormDays(SalaryCalculation.IdWTNorm);");
    exec("UPDATE sl_InOutList SET IdScript = 9203 WHERE Id = 4");
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
    // The 0 in the list '0,20' adds nothing, and an unknown column code gives 0 without an error.
    // Norm 7 does not exist, and its last day reads as 31.12.1899.
    EXPECT_EQ(prim(1003), "20\n160\n20\n0\n168\nП5\n29.03.2024\n31.12.1899\n80");
    // The rate of 42000 for 20 of the norm's 21 days: 42000 * 20 / 21 = 40000.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1003"), 40000);
}

// A kind recalculated on each change runs once per rate period of the
// orders, its sums and times added; the card keeps the last period's rates.
TEST_F(SalaryCalculationTest, AKindRecalculatedOnEachChangeRunsPerRatePeriod) {
    // The card already holds the new rate; the one before the change is known just from
    // SummaRateOld of the order.
    exec("UPDATE sl_EmployeeKart SET SummaRate = 62000 WHERE Id = 10");
    exec("INSERT INTO sl_PersonalOrderList (Id, OrderType, NDoc, DateDoc, Status) VALUES (1, 4, '7', '10.03.2024', 1)");
    // The order is dated 10.03 but acts from 15.03. The month is cut at the second date, giving
    // 01.03-14.03 and 15.03-31.03.
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart, ActionDate, SummaRate, SummaRateOld, TariffRate, "
         "IdWTNorm, Status) VALUES (1, 1, 10, '15.03.2024', 62000, 31000, 0, 0, 0)");
    script(9203, "SalaryCalculation.EndSum := SalaryCalculation.SummaRate;\n"
                 "  SalaryCalculation.DayCount := 1;\n"
                 "  SalaryCalculation.S_IOPrim.Add(SalaryCalculation.PrimOrder);");
    // Switches the kind to recalculation on each change. This flag alone is not enough, as the
    // first run below shows.
    exec("UPDATE sl_InOutList SET IdScript = 9203, IsRecalcInChange = 1 WHERE Id = 1");
    TSalaryCalculation& c = calc();
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_TRUE(sheet);
    // Without the sheet by days the kind runs once, on the card's rates.
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    // The month is not cut, so the script sees the card's current 62000 for all of it, and
    // PrimOrder is empty.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 62000);
    EXPECT_EQ(prim(1000), "");
    sheet->IsSheetByDays = true;
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    // Put back as soon as the run is over, before the results are compared.
    sheet->IsSheetByDays = false;
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
    // 31000 for the first part plus 62000 for the second. The script sets one day each time, so
    // the row's time comes to 2.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 93000);
    EXPECT_DOUBLE_EQ(money("SELECT SheetTime FROM sl_PersonalAccount WHERE Id = 1000"), 2);
    // The values before the change have no order of the period to name.
    EXPECT_EQ(prim(1000), "(01.03.2024-14.03.2024) Оклад=31000.00. Тарифная ставка=0. График=(0).\n"
                          "(15.03.2024-31.03.2024) Приказ на изменение № 7 от 10.03.2024. "
                          "Оклад=62000.00. Тарифная ставка=0. График=(0).");
    // The rates of the card are not added up like the row's sums: the last part's 62000 replaces
    // the 31000.
    EXPECT_DOUBLE_EQ(money("SELECT SummaRate FROM sl_EmpKartBySeason WHERE Id = 100"), 62000);
}

// A staff order changing the salary of the card's staff unit mid-month cuts
// the month as a personnel order does, once the staff schedule is kept
// through orders that change the cards' salaries.
TEST_F(SalaryCalculationTest, AStaffOrderChangingTheRateMidMonthSplitsTheRatePeriod) {
    for (const auto& [section, key] :
         {std::pair{"КАДРОВЫЕ ПРИКАЗЫ", "UseOrders"}, std::pair{"ШТАТНОЕ РАСПИСАНИЕ", "UseStaff"}}) {
        // The settings are added under group 7, the one SetUp inserted, and the current group is
        // set back afterwards. This has to happen before calc(), which loads the settings.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, skChoice, "1", "x"));
        settings.IdSettingGroup = 0;
    }
    // SetUp does not clear the staff order tables, and an order left there could cut the month at
    // another day.
    for (const char* t : {"sl_StaffOrderList", "sl_StaffOrder"}) exec(std::string("DELETE FROM ") + t);
    // Staff unit 4 is the link between the card and the order below, which names the unit and no
    // card.
    exec("UPDATE sl_EmployeeKart SET SummaRate = 62000, IdStaff = 4 WHERE Id = 10");
    // The staff order row has no date of action of its own, so the month is cut at the document's
    // date, 15.03.
    exec("INSERT INTO sl_StaffOrderList (Id, OrderType, NDoc, DateDoc, Status) VALUES (1, 3, 'Ш2', '15.03.2024', 1)");
    exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, SummaRate, SummaRateOld, TariffRate, IdWTNorm) "
         "VALUES (1, 1, 4, 62000, 31000, 0, 0)");
    script(9203, "SalaryCalculation.EndSum := SalaryCalculation.SummaRate;\n"
                 "  SalaryCalculation.DayCount := 1;\n"
                 "  SalaryCalculation.S_IOPrim.Add(SalaryCalculation.PrimOrder);");
    exec("UPDATE sl_InOutList SET IdScript = 9203, IsRecalcInChange = 1 WHERE Id = 1");
    TSalaryCalculation& c = calc();
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    auto* staffs = ShopSalary(*shop)->Service<TSalaryStaffs>(TSalaryServiceKind::Staffs);
    ASSERT_TRUE(sheet && staffs);
    // Needed for the cut in the third case, as in the test before. It is on for all three, so the
    // first two differ from it just in the staff settings.
    sheet->IsSheetByDays = true;
    // The two staff settings to try, then the sum and the note expected for row 1000.
    struct Case {
        int useStaffOrders;
        const char* changedInKart;
        double endSum;
        const char* prim;
    };
    const Case cases[] = {
        // Orders kept but not changing the salary, or no orders at all: the card's rate.
        {1, "IDPOST,", 62000, "Данные из картотеки Оклад=62000.00. Тарифная ставка=0. График=0."},
        {0, "SUMMARATE,", 62000, "Данные из картотеки Оклад=62000.00. Тарифная ставка=0. График=0."},
        {1, "SUMMARATE,", 93000,
         "(01.03.2024-14.03.2024) Оклад=31000.00. Тарифная ставка=0. График=(0).\n"
         "(15.03.2024-31.03.2024) Приказ на изменение штатного расписания № Ш2 от 15.03.2024. "
         "Оклад=62000.00. Тарифная ставка=0. График=(0)."},
    };
    // The cases run on one calculation and overwrite the same row. The uncut ones note that the
    // rates come from the card, while the last names both parts and gives 31000 + 62000 = 93000.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.changedInKart + std::to_string(k.useStaffOrders));
        staffs->UseStaffOrders = k.useStaffOrders;
        // The list of card fields that staff orders change. The order cuts the month just when
        // SUMMARATE is in it and the orders are in use; either condition alone leaves the card's
        // rate.
        staffs->ChangedInKartFieldList = k.changedInKart;
        ASSERT_TRUE(c.CalculateSeasonAll(1));
        EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
        EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), k.endSum);
        EXPECT_EQ(prim(1000), k.prim);
    }
    sheet->IsSheetByDays = false;
}

} // namespace
