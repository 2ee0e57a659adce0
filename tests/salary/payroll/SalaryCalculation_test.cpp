// The payroll of a pay period: rows by the scripts of their kinds, the
// card's totals and balance, changes only, errors marked and collected, the
// whole run in one transaction under the period's claim.

#include "salary/payroll/SalaryCalculation.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "salary/payroll/SalarySeasons.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class GivenAccounts : public TSalaryAccountsService {
public:
    GivenAccounts() { IdIOSumGiven = "3"; }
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
    int GetExperience(int, int, TDateTime) override { return 0; }
    double GetPercentByExperience(int, int) override { return 0; }
    Currency GetSickListPercent(int, int, TDateTime, int) override { return {}; }
    void ClearExperienceCache() override {}
};

class SalaryCalculationTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList", "sl_InOutList",
                              "sl_EmployeeKart", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_WorkerStatusList",
                              "sl_EmployeeTaxData"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM ListScripts WHERE Id >= 9200 AND Id < 9300");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        previous = SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary&) {
            return std::unique_ptr<TSalaryService>(std::make_unique<GivenAccounts>());
        };
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        memo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            memoLines = Lines;
        });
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
        exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7, 'Совместитель', 1, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWorkerStatus, Status) VALUES (10, 1, '0010', 0, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWorkerStatus, Status) VALUES (11, 2, '0011', 7, 0)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (100, 1, 10, 0, 0)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (101, 1, 11, 10, 0)");
        for (const auto& [id, kind, summa, status, endSum] : std::vector<std::tuple<int, int, double, int, double>>{
                 {1000, 1, 100.0001, 0, 0}, {1001, 2, 30, 0, 0}, {1002, 3, 50, 0, 0}, {1003, 4, 5, 0, 0}, {1004, 1, 9, 2, 7}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (:Id, "
                 "100, :K, :S, :St, :E)",
                 {{"Id", id}, {"K", kind}, {"S", summa}, {"St", status}, {"E", endSum}});
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (1100, 101, "
             "1, 1, 0, 0)");
        exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, TaxType, Status) VALUES (1, 10, 1, 1, 0)");
    }
    void TearDown() override {
        SetInfoMemoPresenter(memo);
        SetMessageHandler(handler);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = previous;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    void script(int Id, const std::string& Body) {
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, :N, :N, "
             ":T, 0, 0)",
             {{"Id", Id}, {"N", "CALC" + std::to_string(Id)}, {"T", "begin\n  " + Body + "\nend."}});
    }
    TSalaryCalculation& calc() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        TSalaryCalculation* c = SalaryCalculationOf(*ShopSalary(*shop));
        EXPECT_NE(c, nullptr);
        return *c;
    }
    double money(const std::string& Sql) { return value(Sql).toMoney().toDouble(); }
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
    c.BeforeCard = [&](int Card) {
        if (Card == 2) first = c.IdEmpKartBySeason;
    };
    const int reads = shop->scripter().RowReads;
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // Each script is read once for all its rows of the run.
    EXPECT_EQ(shop->scripter().RowReads - reads, 2);
    // The card whose status restricts privileges goes first.
    EXPECT_EQ(first, 101);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 200.0002);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1003"), 10);
    // The fixed row keeps its sum and counts.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1004"), 7);
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    // The payout counts only as given; the accrual outside the totals nowhere.
    EXPECT_DOUBLE_EQ(money("SELECT SumOut FROM sl_EmpKartBySeason WHERE Id = 100"), 30);
    EXPECT_DOUBLE_EQ(money("SELECT SumGiven FROM sl_EmpKartBySeason WHERE Id = 100"), 50);
    EXPECT_DOUBLE_EQ(money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 100"), 127.0002);
    EXPECT_DOUBLE_EQ(money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 101"), 12);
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
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Status, EndSum) VALUES (1005, 100, 5, "
         "0, 0, 3)");
    TSalaryCalculation& c = calc();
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
    ASSERT_TRUE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(c.Errors.empty());
    EXPECT_TRUE(memos.empty());
}

TEST_F(SalaryCalculationTest, OnlyAnOpenPeriodUnclaimedIsCalculatedAndAFailureLeavesNothing) {
    TSalaryCalculation& c = calc();
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_EQ(shown.back(), "Неподходящий статус !!!");
    exec("UPDATE sl_SeasonList SET SeasonState = 1");

    std::string holder;
    TDateTime since;
    ASSERT_TRUE(shop->ClaimProcess(TSalarySeasons::ProcessIdOf(1), holder, since));
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_TRUE(shown.back().starts_with("Период обрабатывается на рабочей станции ")) << shown.back();
    shop->ReleaseProcess(TSalarySeasons::ProcessIdOf(1));

    c.BeforeCard = [](int Card) {
        if (Card == 2) throw std::runtime_error("сбой на второй карточке");
    };
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_EQ(shown.back(), "сбой на второй карточке");
    EXPECT_DOUBLE_EQ(money("SELECT SUM(EndSum) FROM sl_PersonalAccount"), 7);
    EXPECT_DOUBLE_EQ(money("SELECT SUM(SumIn) FROM sl_EmpKartBySeason"), 0);
    c.BeforeCard = nullptr;
    EXPECT_TRUE(c.CalculateEmpKart(100, 1));
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 101"), 0);
}

// The process SALARYCALC runs the same calculation under the register's
// operation of the payroll.
TEST_F(SalaryCalculationTest, TheProcessCalculatesTheSameRowsWithItsOperation) {
    calc();
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYCALC");
    ASSERT_TRUE(p);
    qx::modules::ProcessValues v;
    v.Set("SEASON", "1");
    qx::modules::ProcessContext c{.Shop = *shop, .Values = v};
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3,\r\n");
    EXPECT_THROW(p->Run(c), qx::modules::ProcessRefused);
    EXPECT_DOUBLE_EQ(money("SELECT SUM(SumIn) FROM sl_EmpKartBySeason"), 0);
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3," + std::to_string(kSalaryCalcOperation) + ",\r\n");
    p->Run(c);
    EXPECT_DOUBLE_EQ(money("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 100"), 207.0002);
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1000"), 200.0002);
}

} // namespace
