// The taxes of the payroll: the amounts of the year from the working and
// the archive tables, the social contributions by fund from their rate
// lines, the income tax with its explanation, and the tax data stored with
// the card's results.

#include "salary/payroll/SalaryCalculation.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Stands in for the personal accounts service. Its operations report success without touching a
// table or the output string, and experience and percentages are zero, so what ends up in
// sl_PersonalAccount comes from the test's own rows and the calculation.
class NoAccounts : public TSalaryAccountsService {
public:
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
    Currency GetPercentByScale(int, int, int, TDateTime) override { return {}; }
    void ClearExperienceCache() override {}
};

// Kinds: 1 the salary (its Summa as the result), 6 the social contribution,
// 7 the income tax; base 1 holds the salary. Social reference: funds 20 and
// 21, incomes 22 (fund 20) and 23 (fund 21). Income-tax reference: income
// 30 of type 1, tax kind 31 of type 1, rates 13 and 30. The card 10 of
// employee 1 in division 1 of firm 5, in the period 1 (March 2024).
class SalaryTaxesTest : public TradeCoreFixture {
protected:
    // The base fixture goes first because it makes the shop that MainShop then points to. The
    // tables are emptied before anything is inserted, as the rows below use fixed Ids and a
    // leftover row would collide with them or enter a sum.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t :
             {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList", "sl_InOutList", "sl_EmployeeKart",
              "sl_EmployeeList", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_ArcEmpKartBySeason",
              "sl_ArcPersonalAccount", "sl_WorkerStatusList", "sl_EmployeeTaxData", "sl_ArcEmployeeTaxData",
              "sl_TaxDataList", "sl_SocialTaxRates", "sl_SocialTaxRatesByFirm", "sl_SurtaxRates", "sl_IOTableInContents",
              "sl_DivisionList", "sl_EmployeePrivilege", "sl_PersonalOrder", "sl_PersonalOrderList"})
            exec(std::string("DELETE FROM ") + t);
        // Only the test's own range of script Ids is removed, so other scripts in the database
        // stay. A new test script needs an Id from 9200 to 9299 to be cleared by this line.
        exec("DELETE FROM ListScripts WHERE Id >= 9200 AND Id < 9300");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The factory slot is global and returned by reference, so the old value is kept here and
        // TearDown puts it back for tests that run later in the same process.
        previous = SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary&) {
            return std::unique_ptr<TSalaryService>(std::make_unique<NoAccounts>());
        };
        // Messages are recorded and then answered by default, so a run never waits for a user. The
        // recorded texts serve as failure output in the assertions, and the last one is the reason
        // a calculation stopped.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        // Each memo replaces the lines of the one before. Tests that expect memoLines to be empty
        // thereby check that the calculation presented no list of remarks.
        memo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string&) {
            memoLines = Lines;
        });
        // Kind 1 simply passes its input Summa on as the result, which lets a test set the salary
        // by writing one column. The two scripts after it call the tax functions under test.
        script(9201, "SalaryCalculation.EndSum := SalaryCalculation.Summa;");
        script(9206, "SalaryCalculation.EndSum := SalaryCalculation.CalculateSocialTaxSum;");
        script(9207, "SalaryCalculation.EndSum := SalaryCalculation.CalculateSurTaxSum;");
        // Period 1 is the one being calculated: state 1 and not archived. The earlier periods that
        // single tests add have state 2.
        season(1, "01.03.2024", "31.03.2024", 1, 0);
        for (const auto& [id, io, position, round, scriptId] : std::vector<std::tuple<int, const char*, int, int, int>>{
                 {1, "+", 1, 2, 9201}, {6, "+", 2, 2, 9206}, {7, "-", 1, 0, 9207}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) "
                 "VALUES (:Id, :C, :N, :IO, :S, :P, :R, :Sc, 0)",
                 {{"Id", id}, {"C", "K" + std::to_string(id)}, {"N", "Вид " + std::to_string(id)},
                  {"IO", std::string(io)}, {"S", id == 6 ? 0 : 1}, {"P", position}, {"R", round}, {"Sc", scriptId}});
        // Only kind 1 belongs to base 1. The contribution and the income tax are left out of it,
        // so neither of them can enter the base it is itself computed from.
        exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (1, 1, 1, 0)");
        // The division ties the card to firm 5, which decides the rate lines that apply, and its
        // nPrioritet of 1 leaves room for a division ranked ahead of it with 0.
        exec("INSERT INTO sl_DivisionList (Id, Code, Name, IdFirm, nPrioritet, Status) VALUES (1, '1', 'Д1', 5, 1, 0)");
        exec("INSERT INTO sl_EmployeeList (Id, FIO, Sex, BirthDay, IsNoResident, Status) VALUES (1, 'Иванов', 'М', "
             "'01.05.1980', 0, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (10, 1, "
             "'0010', 1, '01.01.2020', 0)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (100, 1, 10, 0, 0)");
        // Each reference row fills only the record type of its own tax: TypeRecord1 for TaxType 1,
        // TypeRecord2 for TaxType 2, the other being 0. Incomes 22 and 23 read the same base 1 but
        // point to different funds, so one salary is charged twice, once per fund.
        for (const auto& [id, code, type, record, baseId, fund] : std::vector<std::tuple<int, const char*, int, int, int, int>>{
                 {20, "Ф1", 2, 5, 0, 0}, {21, "Ф2", 2, 5, 0, 0}, {22, "Д1", 2, 1, 1, 20}, {23, "Д2", 2, 1, 1, 21},
                 {30, "1", 1, 1, 1, 0}, {31, "2", 1, 5, 0, 0}})
            exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, TypeRecord2, IdIOTableIn, IncomeType, "
                 "IdSocialFund, Status) VALUES (:Id, :C, :C, :T, :R1, :R2, :B, 1, :F, 0)",
                 {{"Id", id}, {"C", std::string(code)}, {"T", type}, {"R1", type == 1 ? record : 0},
                  {"R2", type == 2 ? record : 0}, {"B", baseId}, {"F", fund}});
        // Two percentages sit in one line, 13 for residents and 30 for non-residents. The employee
        // starts as a resident, so 13 applies until a test sets IsNoResident.
        exec("INSERT INTO sl_SurtaxRates (Id, DateBegin, IncomeType, ResidentTax, NoResidentTax, Status) VALUES (1, "
             "'01.01.2000', 1, 13, 30, 0)");
        // Fund 20 changed its rates this year (two thresholds, three parts);
        // fund 21 long ago, and a later line of it is only for another firm.
        rate(1, "01.01.2024", 20, 0, 0, 10, 0, 0);
        // For a base of 12000 this line gives three parts: 1000 + 2000 × 20 % = 1400, 50 + 2000 ×
        // 1 % = 70, and the fixed 7. The percentages apply to the excess over the threshold of
        // 10000, not to the whole base.
        rate(2, "01.01.2024", 20, 10000, 1000, 20, 50, 1, 7);
        rate(3, "01.01.2020", 21, 0, 0, 5, 0, 0);
        rate(4, "01.01.2023", 21, 0, 0, 50, 0, 0);
        exec("INSERT INTO sl_SocialTaxRatesByFirm (Id, IdSocialTaxRate, idFirm, Status) VALUES (1, 4, 99, 0)");
    }
    // The message handler and the memo presenter capture this fixture, so they must be replaced
    // before it dies. MainShop is cleared before the base TearDown so that it does not outlast the
    // fixture's shop.
    void TearDown() override {
        SetInfoMemoPresenter(memo);
        SetMessageHandler(handler);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = previous;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The body is wrapped into begin and end, so callers pass bare statements. Several are allowed
    // when separated by semicolons, as script 9208 does.
    void script(int Id, const std::string& Body) {
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, :N, :N, "
             ":T, 0, 0)",
             {{"Id", Id}, {"N", "TAX" + std::to_string(Id)}, {"T", "begin\n  " + Body + "\nend."}});
    }
    // Archived decides where a period's rows are read: with 1 a test has to fill
    // sl_ArcEmpKartBySeason and sl_ArcPersonalAccount, with 0 the working tables.
    void season(int Id, const std::string& Begin, const std::string& End, int State, int Archived) {
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) VALUES (:Id, "
             "'П', :B, :E, :S, :A, 0)",
             {{"Id", Id}, {"B", Begin}, {"E", End}, {"S", State}, {"A", Archived}});
    }
    // From is the threshold of the line. The default empty Sex and zero birth years put no limit
    // on the employee, and Percent3 is stored as 0, so part three is just the fixed Summa3.
    void rate(int Id, const std::string& Begin, int Fund, double From, double Summa1, double Percent1, double Summa2,
              double Percent2, double Summa3 = 0, const std::string& Sex = "", int Born1 = 0, int Born2 = 0) {
        exec("INSERT INTO sl_SocialTaxRates (Id, DateBegin, IdSocialFund, SummaIncome, BirthYear1, BirthYear2, Sex, "
             "Summa1, Percent1, Summa2, Percent2, Summa3, Percent3, IsNoResident, Status) VALUES (:Id, :D, :F, :I, :B1, "
             ":B2, :Sx, :S1, :P1, :S2, :P2, :S3, 0, 0, 0)",
             {{"Id", Id}, {"D", Begin}, {"F", Fund}, {"I", From}, {"B1", Born1}, {"B2", Born2}, {"Sx", Sex},
              {"S1", Summa1}, {"P1", Percent1}, {"S2", Summa2}, {"P2", Percent2}, {"S3", Summa3}});
    }
    // A row of the card in the current period.
    void row(int Id, int Kind, double Summa, int Kart = 100) {
        // Kart is an Id of sl_EmpKartBySeason (100), not of the card itself (10). Summa is the
        // input for the salary; for the tax kinds it starts at 0 and the run replaces it with the
        // base. Status 0 leaves the row open to calculation, whereas the fixed rows of other cards
        // are inserted with status 2.
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, Summa, Status, EndSum) VALUES "
             "(:Id, :E, 1, :K, :S, 0, 0)",
             {{"Id", Id}, {"E", Kart}, {"K", Kind}, {"S", Summa}});
    }
    // Call this after the test has written its scripts and reference rows. It reinstalls the
    // script classes, resets the global unit, reloads the settings and drops the loaded scripts,
    // so that a kind given another IdScript runs the new text. Settings on the returned object
    // must be made after the call, since tests that call it again count on the defaults being
    // back.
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
    // The stored social data of the card: "IdTaxData:TypeRecord2:Summa/SummaInTax/Summa1/Summa2:Percent/1/2".
    std::vector<std::string> taxRows(int Type, int Kart = 10) {
        // The two record types can be added because a stored row carries only one of them; the
        // other is 0. IdSeason = 1 keeps earlier periods and previous places of work out of the
        // comparison, and the order by IdTaxData makes the expected lists stable.
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            "SELECT IdTaxData, TypeRecord1 + TypeRecord2, Summa, SummaInTax, Summa1, Summa2, Percent, Percent1, Percent2 "
            "FROM sl_EmployeeTaxData WHERE TaxType = :T AND IdEmployeeKart = :K AND IdSeason = 1 ORDER BY IdTaxData",
            {{"T", Type}, {"K", Kart}});
        std::vector<std::string> rows;
        for (const auto& v : r.Rows) {
            // Columns 2 to 5 are the sums and 6 to 8 the percentages, each group joined by
            // slashes. Fund 20 at a base of 12000 reads 20:5:1400/1400/70/7:20/1/0.
            std::string s = std::to_string(v[0].asInt64()) + ":" + std::to_string(v[1].asInt64()) + ":";
            for (int i = 2; i < 6; ++i) s += v[i].toMoney().toString() + (i < 5 ? "/" : ":");
            for (int i = 6; i < 9; ++i) s += v[i].toMoney().toString() + (i < 8 ? "/" : "");
            rows.push_back(s);
        }
        return rows;
    }
    // RDB$RECORD_VERSION is Firebird's number of the transaction that wrote the current version of
    // a row. It changes even when an update stores equal values, so equal lists before and after a
    // run show that no row was updated, or deleted and inserted anew.
    std::vector<int64_t> taxVersions() {
        std::vector<int64_t> v;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT RDB$RECORD_VERSION FROM sl_EmployeeTaxData ORDER BY Id").Rows)
            v.push_back(r[0].asInt64());
        return v;
    }

    // These three hold what the global slots contained before SetUp, for TearDown to restore.
    TSalaryServiceFactory previous;
    MessageHandler handler;
    InfoMemoPresenter memo;
    // Both are empty at the start of a test, and shown grows over all its runs. That is why the
    // assertions check for emptiness before taking shown.back().
    std::vector<std::string> shown, memoLines;
};

TEST_F(SalaryTaxesTest, EachFundTakesItsLineAndOnlyPartOneIsTheResult) {
    row(1000, 1, 12000);
    row(1001, 6, 0);
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // The streamed front() is evaluated only when the expectation fails, that is, only when there
    // is a line to show.
    EXPECT_TRUE(memoLines.empty()) << memoLines.front();
    // Fund 20: the 10000 line, 1000 + 2000 × 20 %, parts 2 and 3 stored;
    // fund 21: its own latest lines, 5 %, the other firm's line ignored.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 2000);
    // The base is counted once per fund, 12000 + 12000, and the percentage beside it is the sum of
    // both funds' first rates, 20 + 5. The result 2000 is 1400 + 600; the 70 and 7 of parts two
    // and three are not in it.
    EXPECT_DOUBLE_EQ(money("SELECT Summa FROM sl_PersonalAccount WHERE Id = 1001"), 24000);
    EXPECT_DOUBLE_EQ(money("SELECT Percent FROM sl_PersonalAccount WHERE Id = 1001"), 25);
    EXPECT_EQ(taxRows(2), (std::vector<std::string>{"20:5:1400/1400/70/7:20/1/0", "21:5:600/600/0/0:5/0/0",
                                                    "22:1:12000/12000/0/0:0/0/0", "23:1:12000/12000/0/0:0/0/0"}));
    // The same figures again rewrite no row.
    const std::vector<int64_t> before = taxVersions();
    // The second run works on the same object without calc() in between, so it also covers state
    // left over from the first.
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(taxVersions(), before);
    // A lower salary below the threshold; a zero base removes its rows.
    exec("UPDATE sl_PersonalAccount SET Summa = 8000 WHERE Id = 1000");
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // 8000 does not reach the threshold of 10000, so fund 20 falls back to its line from 0: 10 %
    // gives 800. With fund 21's 5 %, or 400, that makes 1200.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 1200);
    exec("UPDATE sl_PersonalAccount SET Summa = 0 WHERE Id = 1000");
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(taxRows(2), std::vector<std::string>{});
}

TEST_F(SalaryTaxesTest, ALineForBirthYearsAndSexAppliesOnlyToItsEmployees) {
    // The fund's two lines from SetUp go, so that only the three lines below compete for the
    // employee.
    exec("DELETE FROM sl_SocialTaxRates WHERE IdSocialFund = 21");
    // Thresholds 200, 100 and 0 order the lines.
    rate(10, "01.01.2024", 21, 200, 0, 7, 0, 0, 0, "Ж", 1955, 1960);
    // Without a sex this line takes men and women of the birth years, but for a woman the line
    // from 200 goes first, as its threshold is higher.
    rate(11, "01.01.2024", 21, 100, 0, 3, 0, 0, 0, "", 1955, 1960);
    rate(12, "01.01.2024", 21, 0, 0, 1, 0, 0);
    row(1000, 1, 1000);
    row(1001, 6, 0);
    TSalaryCalculation& c = calc();
    // The years 1955 and 1960 themselves are inside the range, and 1961 is outside. The man of
    // 1960 skips the line for women and pays 900 × 3 % = 27; the woman of 1955 pays 800 × 7 % =
    // 56. Both others fall to the open line with 1000 × 1 % = 10.
    for (const auto& [born, sex, from, percent] : std::vector<std::tuple<const char*, const char*, double, double>>{
             {"01.05.1980", "М", 0, 1}, {"01.05.1955", "Ж", 200, 7}, {"31.12.1960", "М", 100, 3}, {"01.01.1961", "Ж", 0, 1}}) {
        // No WHERE is needed, as the fixture has one employee. The same calculation object runs
        // for all four, so birthday and sex must be read afresh in each run.
        exec("UPDATE sl_EmployeeList SET BirthDay = :B, Sex = :S", {{"B", std::string(born)}, {"S", std::string(sex)}});
        ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
        // Fund 20 takes 10 % of 1000 besides.
        EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 100 + (1000 - from) * percent / 100)
            << born << " " << sex;
    }
}

TEST_F(SalaryTaxesTest, TheYearCountsArchivedAndWorkingPeriodsAndWhatWasStoredBefore) {
    // January in the working tables, February archived, December of the
    // year before not counted; another card of the employee in the division.
    season(3, "01.01.2024", "31.01.2024", 2, 0);
    // The archive flag sends the calculation to the sl_Arc tables for February. The 8000 stored
    // there must be added to the sums of the working tables.
    season(2, "01.02.2024", "29.02.2024", 2, 1);
    season(4, "01.12.2023", "31.12.2023", 2, 0);
    // Card 12 has status -1 and no row in March, yet its January income of 500 belongs to the
    // employee's year.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (12, 1, '0012', 1, -1)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (300, 3, 10, 1)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (301, 3, 12, 1)");
    // December gets an income of 99999, far above the rest, so that counting it by mistake would
    // show in every figure.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (400, 4, 10, 1)");
    exec("INSERT INTO sl_ArcEmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (200, 2, 10, 1)");
    for (const auto& [id, kart, kind, sum] : std::vector<std::tuple<int, int, int, double>>{
             {3000, 300, 1, 10000}, {3001, 300, 6, 2500}, {3002, 301, 1, 500}, {4000, 400, 1, 99999}})
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (:Id, :E, :K, :S, 1)",
             {{"Id", id}, {"E", kart}, {"K", kind}, {"S", sum}});
    // Only the archive holds this row. A year taken from the working tables alone would come out
    // 8000 short.
    exec("INSERT INTO sl_ArcPersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (2000, 200, 1, 8000, 1)");
    // Stored before: January's data, and from a previous place of work an
    // income of this year, one of the year before and a contribution.
    for (const auto& [id, seasonId, lastWork, year, record, taxData, s, s1, s2] :
         std::vector<std::tuple<int, int, int, int, int, int, double, double, double>>{
             {901, 3, 0, 0, 5, 20, 2000, 100, 7}, {902, 3, 0, 0, 1, 22, 10000, 0, 0}, {903, 0, 1, 2024, 1, 22, 1000, 0, 0},
             {904, 0, 1, 2023, 1, 22, 777, 0, 0}, {905, 0, 1, 2024, 5, 20, 300, 0, 0}})
        exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, IsLastWork, NYear, TaxType, TypeRecord2, "
             "IdTaxData, Summa, SummaInTax, Summa1, Summa2, Status) VALUES (:Id, 10, :S, :L, :Y, 2, :R, :D, :A, :A, :B, :C, "
             "0)",
             {{"Id", id}, {"S", seasonId}, {"L", lastWork}, {"Y", year}, {"R", record}, {"D", taxData}, {"A", s},
              {"B", s1}, {"C", s2}});
    row(1000, 1, 12000);
    row(1001, 6, 0);
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // Base 10000 + 500 + 8000 + 12000 + 1000 = 31500: fund 20 1000 + 21500 ×
    // 20 % = 5300; fund 21 (no previous work) 30500 × 5 % = 1525; less
    // January's 2500 of the kind.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 4325);
    // The stored rows are the year's figures less what sl_EmployeeTaxData already holds for
    // January. Fund 20: 5300 - 2000 = 3300, part two 50 + 215 - 100 = 165, part three 7 - 7 = 0.
    // Income 22 is 30500 - 10000 = 20500. Fund 21 and income 23 have nothing stored, so they
    // appear in full. The 300 from the previous place of work is not deducted.
    EXPECT_EQ(taxRows(2), (std::vector<std::string>{"20:5:3300/3300/165/0:20/1/0", "21:5:1525/1525/0/0:5/0/0",
                                                    "22:1:20500/20500/0/0:0/0/0", "23:1:30500/30500/0/0:0/0/0"}));
    // Its own rows of the period are never earlier data.
    const std::vector<int64_t> before = taxVersions();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(taxVersions(), before);
}

TEST_F(SalaryTaxesTest, TheYearTakesTheEarlierCardOfATransferUnlessTheScriptAsksForThisCardOnly) {
    season(3, "01.01.2024", "31.01.2024", 2, 0);
    // Card 13 names itself in IdEmployeeKart0 and card 10 is then pointed at it, so both share one
    // first card. The order of 1 February records the same move through IdEmployeeKartWas.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, IdEmployeeKart0, TNum, IdDivision, Status) VALUES (13, 1, 13, "
         "'0013', 1, -1)");
    exec("UPDATE sl_EmployeeKart SET IdEmployeeKart0 = 13 WHERE Id = 10");
    exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (1, '1', '01.02.2024', 2, 1)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, IdEmployeeKartWas, Status) VALUES (1, 1, "
         "1, 10, 13, 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (300, 3, 13, 1)");
    // January's income exists only on the earlier card. Whether these 10000 are in the base is the
    // whole difference between the two expected results.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (3000, 300, 1, 10000, 1)");
    // IsIOSumOnlyOne is set before CalculateSocialTaxSum is called, because the flag has to be in
    // place when that function collects the year's sums.
    script(9208, "SalaryCalculation.IsIOSumOnlyOne := 1;\n  SalaryCalculation.EndSum := SalaryCalculation.CalculateSocialTaxSum;");
    row(1000, 1, 12000);
    row(1001, 6, 0);
    for (const auto& [scriptId, expected] : std::vector<std::pair<int, double>>{{9206, 4500}, {9208, 2000}}) {
        // Kind 6 is switched to the other script before calc(), which clears the loaded scripts
        // and hands out the calculation for this pass.
        exec("UPDATE sl_InOutList SET IdScript = :S WHERE Id = 6", {{"S", scriptId}});
        TSalaryCalculation& c = calc();
        c.UsePrioritetDivision = false;
        ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
        // 22000: 1000 + 12000 × 20 % and 1100; this card alone 12000: 1400 and 600.
        EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), expected) << scriptId;
    }
}

TEST_F(SalaryTaxesTest, ADiscountAboveTheIncomeIsCutToIt) {
    exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord2, Summa, Status) VALUES (24, 'С', 'С', 2, 4, "
         "50000, 0)");
    // Only income 22 gets the discount, so fund 21, fed by income 23, serves as the control that
    // stays unaffected.
    exec("UPDATE sl_TaxDataList SET IdIncomeDiscount = 24 WHERE Id = 22");
    row(1000, 1, 12000);
    row(1001, 6, 0);
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // Fund 20 has no base left; fund 21 takes 5 % of 12000.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 600);
    // Income 22 keeps its full 12000 but has 0 in the taxed sum, and the discount is stored as the
    // 12000 used rather than the 50000 granted. Fund 20 has no row at all, since its contribution
    // is zero.
    EXPECT_EQ(taxRows(2), (std::vector<std::string>{"21:5:600/600/0/0:5/0/0", "22:1:12000/0/0/0:0/0/0",
                                                    "23:1:12000/12000/0/0:0/0/0", "24:4:12000/12000/0/0:0/0/0"}));
}

TEST_F(SalaryTaxesTest, ASocialPrivilegeCountsOnlyInTheMonthsItIsInForce) {
    exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord2, Summa, Status) VALUES (25, 'Л', 'Л', 2, 3, "
         "100, 0)");
    // From February; a cancelled one counts never.
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, DateBegin, Status) VALUES (1, 1, 25, "
         "'01.02.2024', 0)");
    // This row has no DateBegin, so no date limits it and only its status of -1 keeps it out.
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, Status) VALUES (2, 1, 25, -1)");
    row(1000, 1, 12000);
    row(1001, 6, 0);
    ASSERT_TRUE(calc().CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // Stored, and not in the contribution.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1001"), 2000);
    // February and March give 100 each. January lies before the start date; counting it would make
    // 300.
    EXPECT_DOUBLE_EQ(money("SELECT Summa FROM sl_EmployeeTaxData WHERE IdTaxData = 25"), 200);
}

TEST_F(SalaryTaxesTest, AFailureWritingTheSecondCardsTaxDataLeavesNoTaxRowOfTheRun) {
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (11, 1, '0011', 1, 0)");
    // The second card shares period 1 with the first, so one CalculateSeasonAll covers both and
    // they succeed or fail together.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (101, 1, 11, 0)");
    row(1000, 1, 12000);
    row(1001, 6, 0);
    row(1100, 1, 5000, 101);
    row(1101, 6, 0, 101);
    TSalaryCalculation& c = calc();
    // The hook lets card 10 through and throws only while the calculation stands on card 11. It
    // looks at the calculation's current card and not at its own argument.
    c.BeforeWriteTaxData = [&c](int) {
        if (c.IdEmployeeKart == 11) throw std::runtime_error("сбой записи налогов");
    };
    // The exception does not leave CalculateSeasonAll: it comes back as false, with its text shown
    // as a message.
    EXPECT_FALSE(c.CalculateSeasonAll(1));
    EXPECT_EQ(shown.back(), "сбой записи налогов");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeTaxData").asInt64(), 0);
    // The rows were inserted with EndSum 0, so a zero total shows that the salaries and
    // contributions were not kept either, for the first card as well as the failing one.
    EXPECT_DOUBLE_EQ(money("SELECT SUM(EndSum) FROM sl_PersonalAccount"), 0);
}

TEST_F(SalaryTaxesTest, TheIncomeTaxOfTheMonthWithItsExplanation) {
    row(1000, 1, 42000);
    row(1002, 7, 0);
    TSalaryCalculation& c = calc();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(memoLines.empty()) << memoLines.front();
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1002"), 5460);
    // As with the contribution, Summa of the tax row receives the base and EndSum the tax: 42000
    // and 42000 × 13 % = 5460.
    EXPECT_DOUBLE_EQ(money("SELECT Summa FROM sl_PersonalAccount WHERE Id = 1002"), 42000);
    // The text is compared to the character, tabs and the space before the last tabs included. The
    // 1 and 2 are the codes of income 30 and tax kind 31, and a lone dash marks a section with
    // nothing in it.
    EXPECT_EQ(value("SELECT IOPrim FROM sl_PersonalAccount WHERE Id = 1002").asString(),
              "Сумма дохода по видам\n"
              "\t1\t\t\t42000.00\n"
              "Сумма скидок дохода по видам\n"
              "\t-\n"
              "Сумма льгот по видам и месяцам\n"
              "\t-\n"
              "Сумма налога по видам\n"
              "\t2\t\t42000.00*13% = 5460.00\n"
              "Сумма налога удержано ранее\t\t0.00\n"
              "Сумма налога к удержанию \t\t\t5460.00");
    EXPECT_EQ(taxRows(1), (std::vector<std::string>{"30:1:42000/42000/0/0:0/0/0", "31:5:5460/5460/0/0:13/0/0"}));
    // A non-resident at the rate of his income type.
    exec("UPDATE sl_EmployeeList SET IsNoResident = 1");
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    // 42000 × 30 %. The resident flag is read again in this run, although the calculation object
    // is the same.
    EXPECT_DOUBLE_EQ(money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1002"), 12600);
    // The versions are taken after the non-resident run, which had to rewrite the tax row; only
    // the repeat with equal figures must leave the rows alone.
    const std::vector<int64_t> before = taxVersions();
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(taxVersions(), before);
    // No income: the figures of 0 go.
    exec("UPDATE sl_PersonalAccount SET Summa = 0 WHERE Id = 1000");
    ASSERT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(taxRows(1), std::vector<std::string>{});
}

// The income tax of the card's salary of 42000 with the privilege 32 of
// 500 a month (Income2 its upper bound) held since January.
class SalaryIncomeTaxTest : public SalaryTaxesTest {
protected:
    // The base SetUp must come first, because it empties the tables these rows go into.
    void SetUp() override {
        SalaryTaxesTest::SetUp();
        // Income2 of 0 means no upper bound: an income of 42000 does not refuse the privilege.
        // Tests of the bound raise it by an update.
        exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, Summa, Income1, Income2, Status) VALUES "
             "(32, '3', '3', 1, 3, 500, 0, 0, 0)");
        // Held since 1 January and calculated in March, the privilege counts three months, or
        // 1500.
        exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, DateBegin, Status) VALUES (1, 1, 32, "
             "'01.01.2024', 0)");
        row(1000, 1, 42000);
        row(1002, 7, 0);
    }
    struct Result {
        double Tax = 0;
        std::vector<std::string> Lines;
    };
    // Settings runs between calc() and the calculation, the one moment when a change neither gets
    // lost nor comes too late. Each call computes the same period again, so a test can compare two
    // settings on the same data.
    Result run(const std::function<void(TSalaryCalculation&)>& Settings = {}) {
        TSalaryCalculation& c = calc();
        if (Settings) Settings(c);
        EXPECT_TRUE(c.CalculateSeasonAll(1)) << (shown.empty() ? "" : shown.back());
        EXPECT_TRUE(memoLines.empty()) << (memoLines.empty() ? "" : memoLines.front());
        Result r{money("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 1002"), {}};
        std::string text = value("SELECT IOPrim FROM sl_PersonalAccount WHERE Id = 1002").asString(), line;
        // Splitting at line feeds keeps empty lines, which the section on the previous place of
        // work contains, and also the last line, which has no line feed after it.
        for (std::istringstream in(text); std::getline(in, line);) r.Lines.push_back(line);
        return r;
    }
    // The privilege's lines of the explanation.
    static std::vector<std::string> privilegeLines(const Result& R) {
        // The order of the three checks matters. The tax heading ends the search before it could
        // be added, and a line is added before the privilege heading is recognised, so neither
        // heading is in the result. Both forms of the privilege heading start the section; the one
        // that forbids privileges is followed by no lines.
        std::vector<std::string> lines;
        bool in = false;
        for (const std::string& l : R.Lines) {
            if (l == "Сумма налога по видам") break;
            if (in) lines.push_back(l);
            if (l == "Сумма льгот по видам и месяцам" || l == "Льготы запрещены к применению") in = true;
        }
        return lines;
    }
};

TEST_F(SalaryIncomeTaxTest, APrivilegeOfEveryMonthOfTheYearLowersTheBase) {
    const Result r = run();
    // January and February had no income but still give 500 each, and the 1500 comes off March's
    // income: 42000 - 1500 = 40500, of which 13 % is 5265. The month names are padded with spaces
    // to ten characters.
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"Сумма дохода по видам",
                                                 "\t1\t\t\t42000.00",
                                                 "Сумма скидок дохода по видам",
                                                 "\t-",
                                                 "Сумма льгот по видам и месяцам",
                                                 "\tВид льготы: 3",
                                                 "\t\tЯнварь    \t\t500.00 (Доход 0.00)",
                                                 "\t\tФевраль   \t\t500.00 (Доход 0.00)",
                                                 "\t\tМарт      \t\t500.00 (Доход 42000.00)",
                                                 "Сумма льгот итого 1500.00",
                                                 "Сумма налога по видам",
                                                 "\t2\t\t40500.00*13% = 5265.00",
                                                 "Сумма налога удержано ранее\t\t0.00",
                                                 "Сумма налога к удержанию \t\t\t5265.00"}));
    EXPECT_DOUBLE_EQ(r.Tax, 5265);
    // The privilege is spread over the income for storage.
    EXPECT_EQ(taxRows(1), (std::vector<std::string>{"30:1:42000/40500/0/0:0/0/0", "31:5:5265/5265/0/0:13/0/0",
                                                    "32:3:1500/1500/0/0:0/0/0"}));
}

TEST_F(SalaryIncomeTaxTest, APrivilegeIsRefusedInAMonthWhoseIncomePassedItsBound) {
    exec("UPDATE sl_TaxDataList SET Income2 = 20000 WHERE Id = 32");
    const Result r = run();
    // A refused month stays in the text with 0.00. Only March is above the bound of 20000, so 1000
    // remains and the tax is 41000 × 13 % = 5330.
    EXPECT_EQ(privilegeLines(r), (std::vector<std::string>{"\tВид льготы: 3", "\t\tЯнварь    \t\t500.00 (Доход 0.00)",
                                                           "\t\tФевраль   \t\t500.00 (Доход 0.00)",
                                                           "\t\tМарт      \t\t0.00 (Доход 42000.00)",
                                                           "Сумма льгот итого 1000.00"}));
    EXPECT_DOUBLE_EQ(r.Tax, 5330);
}

TEST_F(SalaryIncomeTaxTest, AHireOnTheSecondGivesNoPrivilegeForItsMonthByFullMonths) {
    exec("UPDATE sl_EmployeeKart SET DateOfEmployment = '02.03.2024'");
    const Result r = run();
    // The months before the hire are not listed at all, while March is listed with 0.00 because
    // work began on the second and the month is not full.
    EXPECT_EQ(privilegeLines(r), (std::vector<std::string>{"\tВид льготы: 3", "\t\tМарт      \t\t0.00 (Доход 42000.00)",
                                                           "Сумма льгот итого 0.00"}));
    EXPECT_DOUBLE_EQ(r.Tax, 5460);
    // Not by full months it counts.
    EXPECT_DOUBLE_EQ(run([](TSalaryCalculation& c) { c.IsPrivilegeByFullMonth = false; }).Tax, 5395);
}

TEST_F(SalaryIncomeTaxTest, ByTheTimeSheetOnlyAMonthWithTimeInItsColumnsCounts) {
    // The time is put on the salary row of March only. January and February have no sheet time, so
    // they drop out of the list instead of showing zero.
    exec("UPDATE sl_PersonalAccount SET IdSheetColumn = 5, SheetTime = 21, SheetTypeTime = 1 WHERE Id = 1000");
    const Result r = run([](TSalaryCalculation& c) { c.SheetListForPrivilege = "5"; });
    EXPECT_EQ(privilegeLines(r), (std::vector<std::string>{"\tВид льготы: 3", "\t\tМарт      \t\t500.00 (Доход 42000.00)",
                                                           "Сумма льгот итого 500.00"}));
    EXPECT_DOUBLE_EQ(r.Tax, 5395);
}

TEST_F(SalaryIncomeTaxTest, PrivilegesNotTakenEarlierLowerThoseOfThisMonth) {
    // The period has to exist for the stored row below to count as January of this year.
    season(3, "01.01.2024", "31.01.2024", 2, 0);
    // Summa is what was granted in January and SummaInTax what was really used, so 500 - 200 = 300
    // was not taken.
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, IsLastWork, TaxType, TypeRecord1, IdTaxData, "
         "Summa, SummaInTax, Status) VALUES (901, 10, 3, 0, 1, 3, 32, 500, 200, 0)");
    // 1500 granted less the 300 not taken in January.
    EXPECT_DOUBLE_EQ(run([](TSalaryCalculation& c) { c.UsePrivilegeOtherMonth = false; }).Tax, 5304);
    // With the setting at its default the unused 300 is not deducted and the full 1500 lowers the
    // base again. Without it the base is 42000 - 1200 = 40800 and the tax 5304.
    EXPECT_DOUBLE_EQ(run().Tax, 5265);
}

TEST_F(SalaryIncomeTaxTest, AWorkerStatusRestrictingPrivilegesGivesNone) {
    // The ban hangs on the worker status and not on the privilege, whose own row stays valid.
    exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7, 'Совместитель', 1, 0)");
    exec("UPDATE sl_EmployeeKart SET IdWorkerStatus = 7");
    const Result r = run();
    EXPECT_EQ(privilegeLines(r), std::vector<std::string>{});
    EXPECT_TRUE(std::find(r.Lines.begin(), r.Lines.end(), "Льготы запрещены к применению") != r.Lines.end());
    EXPECT_DOUBLE_EQ(r.Tax, 5460);
    // A forbidden privilege leaves no row for 32, and the income is taxed in full.
    EXPECT_EQ(taxRows(1), (std::vector<std::string>{"30:1:42000/42000/0/0:0/0/0", "31:5:5460/5460/0/0:13/0/0"}));
}

TEST_F(SalaryIncomeTaxTest, AClosedWorkerStatusNoLongerRestrictsPrivileges) {
    // Only the status of -1 differs from the test before. The card still points to the row, but
    // its restriction has no effect.
    exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7, 'Совместитель', 1, -1)");
    exec("UPDATE sl_EmployeeKart SET IdWorkerStatus = 7");
    const Result r = run();
    EXPECT_TRUE(std::find(r.Lines.begin(), r.Lines.end(), "Льготы запрещены к применению") == r.Lines.end());
    EXPECT_EQ(privilegeLines(r).back(), "Сумма льгот итого 1500.00");
    EXPECT_DOUBLE_EQ(r.Tax, 5265);
}

TEST_F(SalaryIncomeTaxTest, PreviousWorkIncomeCountsOnlyForThePrivilegeBounds) {
    exec("UPDATE sl_TaxDataList SET Income2 = 20000 WHERE Id = 32");
    // A previous place of work is marked by IsLastWork with IdSeason 0, so NYear is what assigns
    // the row to a year.
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, IsLastWork, NYear, TaxType, TypeRecord1, "
         "IdTaxData, Summa, SummaInTax, Status) VALUES (901, 10, 0, 1, 2024, 1, 1, 30, 30000, 30000, 0)");
    const Result r = run();
    // The data from the previous place of work stand in a section of their own before the income,
    // closed by a rule and an empty line.
    EXPECT_EQ(std::vector<std::string>(r.Lines.begin(), r.Lines.begin() + 5),
              (std::vector<std::string>{"Данные с предыдущего места работы", "\t1\t\t\t30000.00",
                                        "---------------------------------", "", "Сумма дохода по видам"}));
    // Index 0 is the line naming the privilege, so 1 is January. The earlier 30000 is already
    // above the bound of 20000 there. The tax of 5460 shows that all three months were refused and
    // that the 30000 itself was not taxed.
    EXPECT_EQ(privilegeLines(r)[1], "\t\tЯнварь    \t\t0.00 (Доход 30000.00)");
    EXPECT_DOUBLE_EQ(r.Tax, 5460);
    // Counted in full, the previous income is taxed too.
    EXPECT_DOUBLE_EQ(run([](TSalaryCalculation& c) { c.IsOnlyDoxodLastWork = false; }).Tax, 9360);
}

TEST_F(SalaryIncomeTaxTest, PreviousWorkOfAnotherYearOrNotIncomeIsLeftOut) {
    const Result before = run();
    // Income of last year, and a privilege's row of this year.
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, IsLastWork, NYear, TaxType, TypeRecord1, "
         "IdTaxData, Summa, SummaInTax, Status) VALUES (902, 10, 0, 1, 2023, 1, 1, 30, 30000, 30000, 0)");
    // The year is right this time, but TypeRecord1 is 3, a privilege and not an income, so the
    // 30000 must not reach the base or the bounds.
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, IdSeason, IsLastWork, NYear, TaxType, TypeRecord1, "
         "IdTaxData, Summa, SummaInTax, Status) VALUES (903, 10, 0, 1, 2024, 1, 3, 32, 30000, 30000, 0)");
    const Result r = run();
    EXPECT_DOUBLE_EQ(r.Tax, before.Tax);
    // Equal lines also show that no heading for the previous place of work appeared.
    EXPECT_EQ(r.Lines, before.Lines);
}

TEST_F(SalaryIncomeTaxTest, ADeductionLowersOnlyTheIncomeOfTypeOne) {
    // Without the privilege, the deduction is the only thing that can lower the base.
    exec("DELETE FROM sl_EmployeePrivilege");
    // A deduction of 2000 from base 2, and an income of type 2 of 1000 from
    // base 3 taxed at 10 %.
    for (const auto& [id, kind] : std::vector<std::pair<int, int>>{{8, 2}, {9, 3}}) {
        // Both kinds reuse script 9201 and pass their Summa on. Their position 3 is after the
        // tax's 1, yet the tax has to see their results; it is of type '-' while they are '+'.
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
             "(:Id, :C, :C, '+', 0, 3, 2, 9201, 0)",
             {{"Id", id}, {"C", "K" + std::to_string(id)}});
        // Here the second value of the pair is the base: kind 8 goes into base 2 and kind 9 into
        // base 3. Neither is in base 1, so the salary's income stays 42000.
        exec("INSERT INTO sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) VALUES (:Id, :B, :Id, 0)",
             {{"Id", id}, {"B", kind}});
    }
    row(1003, 8, 2000);
    row(1004, 9, 1000);
    for (const auto& [id, record, base, type] : std::vector<std::tuple<int, int, int, int>>{
             {33, 2, 2, 0}, {34, 1, 3, 2}, {35, 5, 0, 2}})
        exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, IdIOTableIn, IncomeType, Status) VALUES "
             "(:Id, :C, :C, 1, :R, :B, :T, 0)",
             {{"Id", id}, {"C", std::to_string(id - 29)}, {"R", record}, {"B", base}, {"T", type}});
    // Tax kind 35 finds its percentage by income type 2; the line from SetUp covers only type 1.
    exec("INSERT INTO sl_SurtaxRates (Id, DateBegin, IncomeType, ResidentTax, NoResidentTax, Status) VALUES (2, "
         "'01.01.2000', 2, 10, 10, 0)");
    const Result r = run();
    // 40000 × 13 % + 1000 × 10 %.
    EXPECT_DOUBLE_EQ(r.Tax, 5300);
    // The 4 is the code of deduction 33, made from its Id less 29. The 2000 comes off the type 1
    // income only; the 1000 of type 2 is taxed whole.
    EXPECT_TRUE(std::find(r.Lines.begin(), r.Lines.end(), "\t4\t\t\t2000.00") != r.Lines.end());
    // The total line belongs to a text with more than one tax kind; the tests with a single kind
    // have no such line.
    EXPECT_TRUE(std::find(r.Lines.begin(), r.Lines.end(), "Сумма налога итого\t\t5300.00") != r.Lines.end());
}

// With the privileges judged on the pay of all the employee's cards in the
// firm, another card's income counts against the bound, and the text names
// the personnel numbers the tax was computed over.
TEST_F(SalaryIncomeTaxTest, ThePrivilegeBoundCountsEveryCardOfTheFirmAndTheTextNamesTheirNumbers) {
    // The bound lies between the card's own 42000 and the 50000 of both cards, so the privilege of
    // March is refused only if the other card is counted.
    exec("UPDATE sl_TaxDataList SET Income2 = 45000 WHERE Id = 32");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (14, 1, '0014', 1, 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (102, 1, 14, 0)");
    // The row is inserted finished, with its result in EndSum and status 2, so the run uses the
    // 8000 as it stands.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, EndSum, Status) VALUES (1200, 102, 1, "
         "1, 8000, 2)");
    const Result r = run([](TSalaryCalculation& c) {
        c.UsePrioritetDivision = false;
        c.IsCommonPrivilegeFOT = true;
    });
    const std::vector<std::string> privileges = privilegeLines(r);
    EXPECT_NE(std::find(privileges.begin(), privileges.end(), "\t\tМарт      \t\t0.00 (Доход 50000.00)"), privileges.end());
    // This must be an ASSERT, because the next line indexes from the end and would read outside a
    // shorter list.
    ASSERT_GE(r.Lines.size(), 2u);
    EXPECT_EQ(r.Lines[r.Lines.size() - 2], "----------------------------------------------");
    const std::string& numbers = r.Lines.back();
    EXPECT_TRUE(numbers.starts_with("Подоходный налог рассчитан по табельным номерам: ")) << numbers;
    // The two numbers are looked for one by one, so their order is left open. The last check makes
    // sure the separator after the final number was cut off.
    EXPECT_NE(numbers.find("0010"), std::string::npos) << numbers;
    EXPECT_NE(numbers.find("0014"), std::string::npos) << numbers;
    EXPECT_FALSE(numbers.ends_with(",")) << numbers;
}

TEST_F(SalaryIncomeTaxTest, IncomeAndTaxOfADivisionOfHigherPriorityCountHere) {
    exec("DELETE FROM sl_EmployeePrivilege");
    // A smaller nPrioritet ranks higher: this division has 0 and the card's own has 1. Both belong
    // to firm 5.
    exec("INSERT INTO sl_DivisionList (Id, Code, Name, IdFirm, nPrioritet, Status) VALUES (2, '2', 'Д2', 5, 0, 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (14, 1, '0014', 2, 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (102, 1, 14, 0)");
    // Its rows are fixed: 8000 and the tax of 1040 withheld there.
    for (const auto& [id, kind, sum] : std::vector<std::tuple<int, int, double>>{{1200, 1, 8000}, {1201, 7, 1040}})
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, EndSum, Status) VALUES (:Id, 102, "
             "1, :K, :S, 2)",
             {{"Id", id}, {"K", kind}, {"S", sum}});
    const Result r = run();
    // Income from the other division has a line of its own with a remark, and two lines bring a
    // total. With a single income line, as in the other tests, no total is written.
    EXPECT_EQ(std::vector<std::string>(r.Lines.begin(), r.Lines.begin() + 4),
              (std::vector<std::string>{"Сумма дохода по видам", "\t1\t\t\t42000.00",
                                        "\t1\t\t\t8000.00  (другие подразделения)", "Сумма дохода итого 50000.00"}));
    EXPECT_EQ(r.Lines.back(), "Сумма налога к удержанию \t\t\t5460.00");
    EXPECT_EQ(r.Lines[r.Lines.size() - 2], "Сумма налога удержано в других подразделениях\t\t1040.00");
    // The tax is taken on both incomes and reduced by what was withheld there: 50000 × 13 % =
    // 6500, less 1040, leaves 5460.
    EXPECT_DOUBLE_EQ(r.Tax, 5460);
}

} // namespace
