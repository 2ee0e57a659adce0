// The personal-accounts service: its settings, the card index of a pay
// period, standing accruals, the buffer of order rows, the deletion of an
// employee card and length of service.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "core/data/Module.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

TDateTime date(int Year, int Month, int Day) { return TDateTime::fromDate(Year, Month, Day); }

// Holds the shared helpers for tests of the service. Besides the settings group, SetUp stores just
// period 10, March 2024; cards, earlier periods and accruals are added by the tests, which then
// call build() and compare the stored rows. Settings are read at the first accounts() call, so
// they have to be written before it.
class SalaryAccountsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // The tests use fixed ids and count whole tables, so the tables start empty. The list also
        // covers tables the service fills itself, such as the day and account splits of entries
        // and of buffered rows.
        for (const char* t :
             {"CommonSetting",        "SettingGroup",          "sl_SeasonList",      "sl_EmployeeKart",
              "sl_EmpKartBySeason",   "sl_PersonalAccount",    "sl_ConstInOutList",  "sl_InOutList",
              "sl_SheetColumnList",   "sl_WTNormContents",     "sl_PayCategoryList", "sl_PABuffer",
              "sl_OffWorkDays",       "sl_PASource",           "sl_POtherOrder",     "sl_POtherOrderList",
              "sl_PersonalOrder",     "sl_EmployeeExperience", "sl_ExperienceScale", "sl_ExpScaleContents",
              "SL_EMPLOYEEPAYORDERS", "SprConstraints",        "DocAction",          "sl_PASheetByDays",
              "sl_PABuhSchets",       "sl_PABufferSheetByDays", "sl_PABufferBuhSchets"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // March 2024, and two earlier periods.
        season(10, date(2024, 3, 1), date(2024, 3, 31));
    }
    // Resets the global before the base teardown, so that it does not point at a shop the base may
    // release.
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Removes the setting by its upper-cased key and stores it anew in group 7, then puts the
    // group back to 0. A value stored after the first accounts() call is seen only once loaded is
    // set back to false or the shop is loaded again directly.
    void setting(const char* Section, const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting(Section, Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // Loads the shop once and then asks the salary object for the service at each call. A test
    // that changes a stored setting half way sets loaded to false, and the next call reads the
    // settings again.
    TSalaryPersonalAccounts& accounts() {
        if (!loaded) {
            shop->LoadSettingsAndModules();
            loaded = true;
        }
        auto* s = ShopSalary(*shop)->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Stores the period as open, SeasonState 1. A test that needs a closed one updates the state
    // to 2 afterwards.
    void season(int Id, TDateTime Begin, TDateTime End) {
        exec("INSERT INTO sl_SeasonList (Id, DateBegin, DateEnd, SeasonState) VALUES (:Id, :B, :E, 1)",
             {{"Id", Id}, {"B", Begin}, {"E", End}});
    }
    // An employee card of employee Id * 100.
    void kart(int Id, int Division, TDateTime Employed, TDateTime Dismissed = {}, int DismissalState = 0,
              int IdWTNorm = 0) {
        // An empty dismissal date is stored as null, which means the card is still in work. In
        // these tests DismissalState 2 stands for a dismissal and 1 for a transfer. The employee's
        // id is Id * 100, so card 1 belongs to employee 100, the number used for obligations and
        // length of service.
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, DateOfDismissal, "
             "DismissalState, IdWTNorm, SummaRate, TariffRate) VALUES (:Id, :E, :T, :D, :B, :X, :S, :W, 1000, 0)",
             {{"Id", Id},
              {"E", Id * 100},
              {"T", std::to_string(Id)},
              {"D", Division},
              {"B", Employed},
              {"X", Dismissed.isEmptyDate() ? qx::db::Value::null() : qx::db::Value(Dismissed)},
              {"S", DismissalState},
              {"W", IdWTNorm}});
    }
    // Builds the card index of March for the divisions given as a comma-separated list; an empty
    // list means no limit by division. Options goes in with the choices and comes back with Count,
    // and the error text is kept in lastError for the assertion messages.
    bool build(const std::string& Divisions, TSeasonKartIndexOptions& Options) {
        std::string error;
        const bool ok =
            accounts().CreateSeasonKartIndex(10, Divisions, error, Options, date(2024, 3, 1), date(2024, 3, 31));
        lastError = error;
        return ok;
    }
    // For tests that need neither special options nor the count of accounts made.
    bool build(const std::string& Divisions = "") {
        TSeasonKartIndexOptions options;
        return build(Divisions, options);
    }
    // Returns a set, so the comparison does not depend on the order of the rows. Two accounts for
    // one card would look like one here; tests that care about that compare Count or the rows.
    std::set<int> kartsOfSeason(int Id) {
        std::set<int> karts;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdEmployeeKart FROM sl_EmpKartBySeason WHERE "
                                        "IdSeason = :S",
                                        {{"S", Id}})
                                 .Rows)
            karts.insert(int(r[0].asInt64()));
        return karts;
    }
    // Reads the first value as a number, so the tests also use it to fetch an id or a status.
    int64_t count(const std::string& Sql, const TSqlParamValues& Params = {}) { return value(Sql, Params).asInt64(); }

    bool loaded = false;
    std::string lastError;
};

// Two settings are stored before the load and the rest are left out, so the test sees both the
// values read and the defaults that the services supply for missing ones.
TEST_F(SalaryAccountsTest, TheServicesReadTheirSettingsIntoTheSalaryGroupAndCache) {
    setting("СЧЕТА И ПРОВОДКИ", "UseBuhSchet", skBool, "Нет");
    setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkHourSheetColumn", skTableValue, "22");
    TSalaryPersonalAccounts& pa = accounts();
    TShopSalary& salary = *ShopSalary(*shop);
    auto* sheet = salary.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(pa.UseBuhSchet);
    // From here on the values are defaults, since the test stored neither these settings nor
    // IsSheetByDays.
    EXPECT_TRUE(pa.IsLastWorkInDism);
    EXPECT_EQ(pa.AutoChangeKartData, 1);
    EXPECT_EQ(pa.TNumLength, 10);
    EXPECT_EQ(pa.WhereConstIOList, 1);
    EXPECT_EQ(sheet->WorkHourSheetColumn, 22);
    EXPECT_FALSE(sheet->IsSheetByDays);
    // With no setting stored the date lies far in the future, at 01.01.3000.
    EXPECT_EQ(sheet->DatSaveSheetByDays, date(3000, 1, 1));
    // Without bookkeeping accounts there are no postings.
    EXPECT_EQ(salary.Service(TSalaryServiceKind::GenOper), nullptr);
    // The cache holds settings as text: a flag becomes "0" or "1", a reference to a table row its
    // id, and an unset reference "0".
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{{"UseBuhSchet", "0"},
                                                                                     {"UseBuhSchetInKart", "1"},
                                                                                     {"IdMainWStatus", "0"},
                                                                                     {"WorkHourSheetColumn", "22"},
                                                                                     {"WorkDaySheetColumn", "0"},
                                                                                     {"AskDivisionList", "1"},
                                                                                     {"LetChangeTimeInCalc", "0"}})
        EXPECT_EQ(salary.SettingsCache.GetString(key), value) << key;
    // The list of accounts is not even asked for while UseBuhSchet is off: it is missing from the
    // cache here and from the stored settings below.
    EXPECT_LT(salary.SettingsCache.IndexOfKey("BuhSchetList"), 0);
    // The settings were made under the salary group.
    EXPECT_EQ(count("SELECT IdSettingGroup FROM CommonSetting WHERE VarName = 'ISLASTWORKINDISM'"), 7);
    EXPECT_EQ(count("SELECT IdSettingGroup FROM CommonSetting WHERE VarName = 'LETCHANGETIMEINCALC'"), 7);
    // Unlike the two settings above, which the load created in group 7, this one gets no row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE VarName = 'BUHSCHETLIST'"), 0);
    // The main place of work is not set.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Не указана настройка <Статус сотрудника \"Основное место работы\">");
}

// A card belongs to the index when its employment overlaps the period and its division is in the
// list. The cards are laid on the edges of that rule: hired after the end, gone before the start,
// and leaving on the very first day.
TEST_F(SalaryAccountsTest, TheCardIndexTakesTheCardsOfTheDivisionsEmployedInThePeriod) {
    kart(1, 1, date(2024, 1, 1));                       // works
    kart(2, 1, date(2024, 4, 15));                      // hired after the period
    kart(3, 1, date(2023, 1, 1), date(2024, 2, 28), 2); // dismissed before it
    kart(4, 2, date(2023, 6, 1));                       // works in another division
    kart(5, 1, date(2023, 1, 1), date(2024, 3, 1), 1);  // transferred away on its first day
    kart(6, 2, date(2023, 1, 1), date(2024, 3, 1), 2);  // dismissed on its first day
    kart(7, 1, date(2023, 1, 1), date(2024, 3, 20), 2); // dismissed within it
    // Cards 5 and 6 both leave on 01.03.2024. The transferred one is out, because the day already
    // belongs to the new place; the dismissed one is in while the day of dismissal counts as
    // worked. The last case also shows that a trailing comma in the list is accepted.
    const struct {
        const char* divisions;
        std::set<int> karts;
    } cases[] = {{"", {1, 4, 6, 7}}, {"1", {1, 7}}, {"2", {4, 6}}, {"1,2,", {1, 4, 6, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisions);
        // The builder keeps accounts that exist already, so those of the previous case have to go
        // before the next list is tried.
        exec("DELETE FROM sl_EmpKartBySeason");
        TSeasonKartIndexOptions options;
        ASSERT_TRUE(build(c.divisions, options)) << lastError;
        EXPECT_EQ(kartsOfSeason(10), c.karts);
        EXPECT_EQ(options.Count, int(c.karts.size()));
    }
    // The dismissal day not worked: dismissed on the first day, the card
    // has no account either.
    setting("КАРТОТЕКА СОТРУДНИКОВ", "IsLastWorkInDism", skBool, "Нет");
    // Makes the next accounts() call load the settings again; without it the service would go on
    // with the old value.
    loaded = false;
    exec("DELETE FROM sl_EmpKartBySeason");
    ASSERT_TRUE(build()) << lastError;
    // Card 6, dismissed on 01.03.2024, had no worked day in March under this setting and drops
    // out. Card 7 worked until the 20th and stays.
    EXPECT_EQ(kartsOfSeason(10), (std::set<int>{1, 4, 7}));
    // Builds the same index again, so that the chosen cards below are added to a known set of 1, 4
    // and 7.
    exec("DELETE FROM sl_EmpKartBySeason");
    ASSERT_TRUE(build()) << lastError;
    // Chosen cards are taken whatever their dates; the others are left.
    TSeasonKartIndexOptions chosen;
    chosen.OnlyNew = true;
    // Card 1 has an account already and card 2 was hired after the period. The call therefore
    // makes one account, for card 2, and Count is 1.
    chosen.Karts = IdList{2, 1};
    ASSERT_TRUE(build("", chosen)) << lastError;
    EXPECT_EQ(chosen.Count, 1);
    EXPECT_EQ(kartsOfSeason(10), (std::set<int>{1, 2, 4, 7}));
    // A list that is not one of ids is refused.
    EXPECT_FALSE(build("1;drop"));
    // The refusal has to come with a reason, although its wording is left open here.
    EXPECT_FALSE(lastError.empty());
}

TEST_F(SalaryAccountsTest, TheBuildersJoinTheCallersTransactionAndLeaveNothingWhenTheyFail) {
    kart(1, 1, date(2024, 1, 1));
    // Loads the settings before the transaction opens. The load stores missing settings, and those
    // writes would otherwise be undone by the rollback below.
    accounts();
    // The opening of a period rolls back: the card index goes with it.
    conn->StartGlobalTransaction();
    ASSERT_TRUE(build()) << lastError;
    // The builder has to leave the caller's transaction open. Had it committed on its own, the
    // rollback below would find nothing to undo and the account would stay.
    ASSERT_TRUE(conn->IsGlobalTransaction);
    EXPECT_EQ(kartsOfSeason(10), std::set<int>{1});
    conn->RollbackGlobalTransaction();
    EXPECT_TRUE(kartsOfSeason(10).empty());
    // Alone, a builder that fails half way takes back what it wrote: the
    // first obligation's deduction goes with the second's refusal.
    exec("INSERT INTO SL_EMPLOYEEPAYORDERS (Id, IdEmployee, IdInOut, PaySizeType, PaySize) VALUES (1, 100, 8, 2, 10)");
    // Obligation 2 gets two standing rows below, which makes its link ambiguous and stops the run.
    // Obligation 1 is valid and is there to have been written before that point.
    exec("INSERT INTO SL_EMPLOYEEPAYORDERS (Id, IdEmployee, IdInOut, PaySizeType, PaySize) VALUES (2, 100, 8, 2, 20)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdPayOrder) VALUES (90001, 1, 2)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdPayOrder) VALUES (90002, 1, 2)");
    std::string error;
    // No transaction is open here, so the method has to run its own and close it on failure.
    // IsGlobalTransaction must be false afterwards, and the deduction for obligation 1 must be
    // gone.
    EXPECT_FALSE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31)));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdPayOrder = 1"), 0);
}

// Card 1 has closing balances in January and February, 100 and 250, and March has to open with the
// later one and not with their sum. Card 2 has no earlier account.
TEST_F(SalaryAccountsTest, TheOpeningBalanceIsTheClosingBalanceOfTheLatestEarlierPeriod) {
    season(8, date(2024, 1, 1), date(2024, 1, 31));
    season(9, date(2024, 2, 1), date(2024, 2, 29));
    kart(1, 1, date(2023, 1, 1));
    kart(2, 1, date(2023, 1, 1));
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, BalanceEnd) VALUES (90081, 8, 1, 100)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, BalanceEnd) VALUES (90091, 9, 1, 250)");
    ASSERT_TRUE(build()) << lastError;
    // Returns the opening balance, the closing balance and the status as text. The at(0) throws if
    // the card has no account in period 10, so a missing row cannot pass for an empty one.
    auto balances = [&](int Kart) {
        const TSelectedRows r =
            SelectRows(MainConnectionName,
                       "SELECT Balance0, BalanceEnd, Status FROM sl_EmpKartBySeason WHERE IdSeason = "
                       "10 AND IdEmployeeKart = :K",
                       {{"K", Kart}});
        return std::vector<std::string>{r.Rows.at(0)[0].asString(), r.Rows.at(0)[1].asString(),
                                        r.Rows.at(0)[2].asString()};
    };
    // Nothing has been accrued yet, so the closing balance equals the opening one. A card without
    // history starts at 0.
    EXPECT_EQ(balances(1), (std::vector<std::string>{"250", "250", "0"}));
    EXPECT_EQ(balances(2), (std::vector<std::string>{"0", "0", "0"}));
    // Built again after the February balance changed and March was
    // calculated: the card stays, its balances follow.
    exec("UPDATE sl_EmpKartBySeason SET BalanceEnd = 300 WHERE Id = 90091");
    // Imitates a calculated period: amounts are filled in and Status is 1, so that the second
    // build has something to recompute and a mark to take back.
    exec("UPDATE sl_EmpKartBySeason SET SumIn = 80, SumOut = 10, SumGiven = 20, Status = 1 WHERE IdSeason = 10");
    // The id is remembered to show that the second build updates the account in place. A row
    // deleted and made anew would lose the entries that refer to it.
    const int64_t id = count("SELECT Id FROM sl_EmpKartBySeason WHERE IdSeason = 10 AND IdEmployeeKart = 1");
    TSeasonKartIndexOptions again;
    ASSERT_TRUE(build("", again)) << lastError;
    EXPECT_EQ(again.Count, 0);
    EXPECT_EQ(count("SELECT Id FROM sl_EmpKartBySeason WHERE IdSeason = 10 AND IdEmployeeKart = 1"), id);
    // The opening balance follows February's 300, and the closing one is 300 + 80 - 10 - 20 = 350.
    // Status goes back to 0 because the balance changed after the calculation.
    EXPECT_EQ(balances(1), (std::vector<std::string>{"300", "350", "0"}));
}

// The progress window of the opening and of the recalculation shows its
// steps.
class RecordingProgress : public TSalaryScreen {
public:
    // Keeps just a pointer to the test's vector. The vector has to outlive the screen, which is
    // why the test takes the screen away at its end.
    explicit RecordingProgress(std::vector<std::string>* Lines) : lines(Lines) {}
    std::vector<std::string>* lines;
    // One progress window. It writes into the same vector as the screen, so captions, lines of
    // text and steps stand there in the order in which they came.
    struct Progress : TSalaryProgress {
        std::vector<std::string>* lines;
        void Line(const std::string& Text) override { lines->push_back(Text); }
        // Records a step as done/total, for example "2/3", and leaves out the step's text.
        void Step(int Done, int Total, const std::string&) override {
            lines->push_back(std::to_string(Done) + "/" + std::to_string(Total));
        }
    };
    // The caption goes in with square brackets to tell a new window from a line inside it. The
    // caller owns the returned window.
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        lines->push_back("[" + Caption + "]");
        auto p = std::make_unique<Progress>();
        p->lines = lines;
        return p;
    }
};

// The balances carried again into the open period: an account whose
// balance did not change keeps its mark of calculation; the question
// declined or a period not open changes nothing.
TEST_F(SalaryAccountsTest, TheBalancesAreCarriedAgainIntoTheOpenPeriod) {
    std::vector<std::string> lines;
    // Hands the recorder over for the windows opened from now on, the one of build() included.
    SetSalaryScreen(std::make_unique<RecordingProgress>(&lines));
    season(8, date(2024, 1, 1), date(2024, 1, 31));
    // season() stores an open period, so January is closed by hand. That makes it both an earlier
    // period to carry from and one that RecalcSaldo must refuse.
    exec("UPDATE sl_SeasonList SET SeasonState = 2 WHERE Id = 8");
    season(9, date(2024, 2, 1), date(2024, 2, 29)); // still open: it counts
    kart(1, 1, date(2023, 1, 1));
    kart(2, 1, date(2023, 1, 1));
    // Card 1 has balances in January and in February, card 2 in January alone. That makes three
    // earlier accounts for two cards, the "3/3" and "2/2" of the progress steps below.
    for (auto [id, seasonId, kartId, balance] : {std::tuple{90081, 8, 1, 100}, {90091, 9, 1, 250}, {90082, 8, 2, 40}})
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, BalanceEnd) VALUES (:Id, :S, :K, :B)",
             {{"Id", id}, {"S", seasonId}, {"K", kartId}, {"B", balance}});
    ASSERT_TRUE(build()) << lastError;
    // Each window is sized to its rows and moves a step a row.
    EXPECT_EQ(lines, (std::vector<std::string>{"[Открытие периода]", "Чтение настроек", "0/0",
                                               "Расчет сальдо на начало периода", "1/3", "2/3", "3/3",
                                               "Создание картотеки открываемого периода", "1/2", "2/2",
                                               "Создание базы Н/У исходя из справочника постоянных Н/У",
                                               "Создание табеля рабочего времени за период из графика рабочего "
                                               "времени"}));
    // The list pairs a card with its carried balance. Card 1 has the February value, which
    // replaces that of January; card 2 has nothing later than January, so the search must not stop
    // at the period just before March.
    TSortedList carried;
    accounts().ReadPrevSaldo(carried, {}, date(2024, 3, 1), {}, nullptr);
    EXPECT_EQ(carried.GetTextStr(), "1=250\r\n2=40\r\n");

    // Both accounts get the mark of calculation and the same amounts, while just card 1 has its
    // earlier balance changed. The recalculation can then be seen to touch one and leave the
    // other.
    exec("UPDATE sl_EmpKartBySeason SET SumIn = 80, SumOut = 10, SumGiven = 20, Status = 1 WHERE IdSeason = 10");
    exec("UPDATE sl_EmpKartBySeason SET BalanceEnd = 300 WHERE Id = 90091");
    // One string per period state, with card, opening balance, closing balance and status. The
    // order by card keeps the comparison stable.
    const auto accountsOf = [&] {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdEmployeeKart, Balance0, BalanceEnd, Status FROM sl_EmpKartBySeason "
                                        "WHERE IdSeason = 10 ORDER BY IdEmployeeKart")
                                 .Rows)
            out += r[0].asString() + " " + r[1].asString() + " " + r[2].asString() + " " + r[3].asString() + " | ";
        return out;
    };
    std::string error;
    answer = 2; // "Нет"
    lines.clear();
    EXPECT_FALSE(accounts().RecalcSaldo(10, error));
    // Declined, the method returns false and both accounts keep their old figures and marks.
    EXPECT_EQ(accountsOf(), "1 250 250 1 | 2 40 40 1 | ");
    EXPECT_TRUE(lines.empty()) << lines.front(); // declined: no progress window either
    answer = 1;
    lines.clear();
    ASSERT_TRUE(accounts().RecalcSaldo(10, error)) << error;
    // Card 2 keeps its closing balance of 40 and Status 1. Its opening balance did not change, so
    // its row is not recomputed, although 40 + 80 - 10 - 20 would give 90.
    EXPECT_EQ(accountsOf(), "1 300 350 0 | 2 40 40 1 | "); // 300 + 80 - 10 - 20
    EXPECT_EQ(lines, (std::vector<std::string>{"[Перерачсчет сальдо]", "Расчет сальдо", "0/0",
                                               "Расчет сальдо на начало периода", "1/3", "2/3", "3/3"}));
    // The answer is still "yes" here, so the refusal comes from the state of period 8.
    EXPECT_FALSE(accounts().RecalcSaldo(8, error));
    EXPECT_EQ(error, "Период должен быть со статусом <В работе>");
    // The process tells the reason.
    const qx::modules::Process* process = qx::modules::FindProcess("SALARYRECALCSALDO");
    ASSERT_TRUE(process);
    EXPECT_EQ(process->RightCode, 4503);
    qx::modules::ProcessValues values;
    // The process takes its values as text, and 8 is again the closed period.
    values.Set("SEASON", "8");
    qx::modules::ProcessContext context{.Shop = *shop, .Values = values};
    // Where the service returns false with a text, the process throws, so that whoever runs it
    // learns of the refusal.
    EXPECT_THROW(process->Run(context), qx::modules::ProcessRefused);
    // The recorder writes into a local vector of this test, so it must not stay installed after
    // the test ends.
    SetSalaryScreen(nullptr);
}

// The sick-list percent of an opened account comes from the one scale the
// setting names; a list of scales or a text that is no number gives none
// and the period still opens.
TEST_F(SalaryAccountsTest, TheSickListPercentComesOnlyFromASingleScale) {
    // The two scales give different percents, 80 and 60, from month 0 on, so the result shows
    // which scale was used.
    kart(1, 1, date(2023, 1, 1));
    exec("INSERT INTO sl_ExperienceScale (Id, IdExperience) VALUES (1, 1)");
    exec("INSERT INTO sl_ExperienceScale (Id, IdExperience) VALUES (2, 1)");
    exec("INSERT INTO sl_ExpScaleContents (Id, IdExpScale, Experience, Percent) VALUES (1, 1, 0, 80)");
    exec("INSERT INTO sl_ExpScaleContents (Id, IdExpScale, Experience, Percent) VALUES (2, 2, 0, 60)");
    exec("INSERT INTO sl_EmployeeExperience (Id, IdEmployee, IdExperience, Experience, Increase, DateBegin) VALUES (1, "
         "100, 1, 12, 1, '01.01.2020')");
    // Spaces around the number are accepted. A comma makes the text a list, even in "2," with a
    // single number in it, and then no percent is taken.
    const struct {
        const char* setting;
        int percent;
    } cases[] = {{"1", 80}, {" 2 ", 60}, {"1,2", 0}, {"2,", 0}, {"один", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Set straight on the service, so no reload of settings is needed between the cases.
        accounts().IdExpScaleSickList = c.setting;
        // The account of the first case is kept through the loop. The later builds therefore also
        // show that the percent of an existing account is refreshed, back to 0 where the setting
        // names no single scale.
        ASSERT_TRUE(build()) << lastError;
        EXPECT_EQ(value("SELECT PercentSickList FROM sl_EmpKartBySeason WHERE IdSeason = 10 AND IdEmployeeKart = 1")
                      .toMoney(),
                  Currency(c.percent));
    }
}

// A build turns the standing accruals valid in the period into entries and keeps the link in
// IdConstInOut. By that link a later build recognises its own rows, updates them and adds no
// second one.
TEST_F(SalaryAccountsTest, StandingAccrualsBecomeOneRowEachAndASecondBuildAddsNone) {
    // Both cards have schedule 3, so both also get a row with the schedule's days.
    kart(1, 1, date(2023, 1, 1), {}, 0, 3);
    kart(4, 1, date(2023, 1, 1), {}, 0, 3);
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (5, '5', 'Оклад', '+', 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (6, '6', 'Премия', '+', 0)");
    // Status -1 marks the kind as closed. Card 1 has a standing accrual of it, 9053, which must
    // produce no entry.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (9, '9', 'Закрыто', '+', -1)");
    // Card 1: salary from February, a bonus from the 15th of April (not
    // this period), a closed kind; card 4: salary until the 10th of March.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa, DateBegin) VALUES (9051, 1, 5, 1000, "
         "'01.02.2024')");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa, DateBegin) VALUES (9052, 1, 6, 50, "
         "'15.04.2024')");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa) VALUES (9053, 1, 9, 7)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa, DateEnd) VALUES (9054, 4, 5, 900, "
         "'10.03.2024')");
    // Working days of schedule 3 in March go into the days column.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet) VALUES (21, 'Д', 'Дни', 1)");
    // Names the column that receives the working days. It is stored before the first build, which
    // is what loads the settings.
    setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn", skTableValue, "21");
    // The totals of schedule 3 for period 10. The 21 days become the SheetTime of the time rows;
    // the hours are not used here, as no hours column is set.
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours) VALUES (90001, 10, 3, 21, 168)");

    // A line holds the card, the standing accrual, the kind, the sum, the time sheet column, the
    // time and the type of time. Sorting by the first two and the column gives a fixed order.
    auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT eks.IdEmployeeKart, pa.IdConstInOut, pa.IdInOut, pa.Summa, "
                                        "pa.IdSheetColumn, pa.SheetTime, pa.SheetTypeTime FROM sl_PersonalAccount pa "
                                        "JOIN sl_EmpKartBySeason eks ON eks.Id = pa.IdEmpKartBySeason ORDER BY "
                                        "eks.IdEmployeeKart, pa.IdConstInOut, pa.IdSheetColumn")
                                 .Rows) {
            std::string line;
            for (const auto& v : r) line += v.asString() + " ";
            out.push_back(line);
        }
        return out;
    };
    // In "1 0 0 0 21 21 1" the first 21 is the column and the second the number of days; type 1
    // means days. Such rows have no standing accrual behind them, hence the zero in second place.
    // Accrual 9054 ends on 10.03.2024 and still gets its row, as it overlaps the period.
    const std::vector<std::string> expected = {"1 0 0 0 21 21 1 ", "1 9051 5 1000 0 0 0 ", "4 0 0 0 21 21 1 ",
                                               "4 9054 5 900 0 0 0 "};
    ASSERT_TRUE(build()) << lastError;
    EXPECT_EQ(rows(), expected);
    // Built again: nothing is added, an entered row stays, a changed sum follows.
    exec(
        "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, IdConstInOut, IdSheetColumn, "
        "SheetTime, SheetTypeTime) SELECT 90900, Id, 6, 77, 0, 0, 0, 0 FROM sl_EmpKartBySeason WHERE IdEmployeeKart = 1");
    // The sum of the standing accrual changes after its entry was made, so the next build has to
    // carry 1100 into the existing row.
    exec("UPDATE sl_ConstInOutList SET Summa = 1100 WHERE Id = 9051");
    ASSERT_TRUE(build()) << lastError;
    // The entered row of 77 has IdConstInOut 0 and belongs to no standing accrual, so the build
    // leaves it as it is.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 0 6 77 0 0 0 ", "1 0 0 0 21 21 1 ", "1 9051 5 1100 0 0 0 ",
                                                "4 0 0 0 21 21 1 ", "4 9054 5 900 0 0 0 "}));

    // A days column that is not one of days stops the build before it writes.
    exec("UPDATE sl_SheetColumnList SET TypeOfSheet = 2 WHERE Id = 21");
    // A new card would get an account if the build went on. That it has none afterwards shows that
    // the column is checked before anything is written.
    kart(6, 1, date(2023, 1, 1));
    EXPECT_FALSE(build());
    EXPECT_EQ(lastError, "В колонке табеля (Id =21), указанной в настройке Общих параметров системы (Колонка <Рабочие "
                         "дни>), вид времени должен быть \"ДНИ\"");
    EXPECT_EQ(kartsOfSeason(10), (std::set<int>{1, 4}));
    // With the column missing altogether the build stops with a message of its own, which still
    // names the id from the setting.
    exec("DELETE FROM sl_SheetColumnList");
    EXPECT_FALSE(build());
    EXPECT_EQ(lastError, "Не найдена колонка табеля (Id =21), указанная в настройке Общих параметров системы "
                         "(Колонка <Рабочие дни>)");
}

// Covers three ways of counting: hours of working days, calendar days and working days. Each is
// counted over the part of the period in which the accrual is valid, not over the whole month.
TEST_F(SalaryAccountsTest, RowsWithTimeTakeItFromTheCardsScheduleOverTheirOwnDates) {
    kart(1, 1, date(2023, 1, 1), {}, 0, 3);
    exec("DELETE FROM sl_OffWorkDays");
    // Schedule 3: 8 hours on the 1st, 4th and 12th; the 8th a holiday.
    for (auto [id, d, hours, type] : {std::tuple{1, 1, 8, 0}, {2, 4, 8, 0}, {3, 12, 8, 0}, {4, 8, 0, 2}})
        exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, :H, :T, 3, 0)",
             {{"Id", id}, {"D", date(2024, 3, d)}, {"H", hours}, {"T", type}});
    // TypeOfSheet tells what a column counts, 1 for days and 2 for hours, and reappears as
    // SheetTypeTime in the entries.
    exec("INSERT INTO sl_SheetColumnList (Id, Name, TypeOfSheet) VALUES (21, 'Дни', 1)");
    exec("INSERT INTO sl_SheetColumnList (Id, Name, TypeOfSheet) VALUES (22, 'Часы', 2)");
    // Hours; calendar days until the 10th; working days from the 5th.
    exec(
        "INSERT INTO sl_InOutList (Id, Name, Type_IO, IdSheetColumn, IsCalendar, Status) VALUES (5, 'Оклад', '+', 22, 0, 0)");
    exec(
        "INSERT INTO sl_InOutList (Id, Name, Type_IO, IdSheetColumn, IsCalendar, Status) VALUES (6, 'Отпуск', '+', 21, 1, 0)");
    exec(
        "INSERT INTO sl_InOutList (Id, Name, Type_IO, IdSheetColumn, IsCalendar, Status) VALUES (7, 'Доплата', '+', 21, 0, 0)");
    // Without dates of its own the accrual takes those of the period, 01.03 to 31.03. The next two
    // are limited at one end and take the other from the period.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES (9001, 1, 5)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, DateEnd) VALUES (9002, 1, 6, '10.03.2024')");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, DateBegin) VALUES (9003, 1, 7, '05.03.2024')");
    ASSERT_TRUE(build()) << lastError;
    // The condition separates entries made from standing accruals from the one that comes out of
    // the buffer.
    auto rows = [&](const char* Where) {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        std::string("SELECT IdInOut, SheetTime, SheetTypeTime, DateBegin, DateEnd FROM "
                                                    "sl_PersonalAccount WHERE ") +
                                            Where + " ORDER BY IdInOut")
                                 .Rows) {
            std::string line;
            for (const auto& v : r) line += v.asString() + " ";
            out.push_back(line);
        }
        return out;
    };
    // Kind 5 has 8 + 8 + 8 = 24 hours. Kind 6 counts the calendar days 1 to 10 without the holiday
    // on the 8th, which gives 9. Kind 7 counts working days from the 5th, and of the 1st, 4th and
    // 12th just the 12th is left.
    EXPECT_EQ(rows("IdConstInOut > 0"),
              (std::vector<std::string>{"5 24 2 01.03.2024 31.03.2024 ", "6 9 1 01.03.2024 10.03.2024 ",
                                        "7 1 1 05.03.2024 31.03.2024 "}));
    // A buffered row whose time is to be counted again over its dates.
    exec("INSERT INTO sl_PABuffer (Id, IdEmployeeKart, DateSeason, RecalcTime, IdInOut, IdSheetColumn, SheetTime, "
         "SheetTypeTime, DateBegin, DateEnd) VALUES (97001, 1, '02.03.2024', 1, 5, 22, 99, 2, '01.03.2024', "
         "'04.03.2024')");
    std::string error;
    ASSERT_TRUE(accounts().WriteBufferToAccounts(10, "", date(2024, 3, 1), date(2024, 3, 31), error)) << error;
    // The 99 stored with the row is dropped because RecalcTime is set. Between 01.03 and 04.03 lie
    // two working days, so the entry gets 8 + 8 = 16 hours.
    EXPECT_EQ(rows("IdConstInOut = 0"), (std::vector<std::string>{"5 16 2 01.03.2024 04.03.2024 "}));
}

// The working hours of a period's schedule become one row a card; by days
// the row spans only the days the employee works; a schedule without totals
// gives none, and with the setting off the opening makes no time rows.
TEST_F(SalaryAccountsTest, ScheduleTotalsBecomeTimeRowsOverTheDaysTheEmployeeWorks) {
    // The five cards have the same period and differ in when they work or in their schedule, so
    // the differences in the rows come from those alone.
    kart(1, 1, date(2023, 1, 1), {}, 0, 3);
    kart(2, 1, date(2024, 3, 11), {}, 0, 3);                 // hired within the period
    kart(3, 1, date(2023, 1, 1), date(2024, 3, 20), 2, 3);   // dismissed within it
    kart(4, 1, date(2023, 1, 1), date(2024, 3, 20), 1, 3);   // transferred within it
    kart(5, 1, date(2023, 1, 1), {}, 0, 5);                  // a schedule without totals
    exec("INSERT INTO sl_SheetColumnList (Id, Name, TypeOfSheet) VALUES (22, 'Часы', 2)");
    setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkHourSheetColumn", skTableValue, "22");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours) VALUES (90001, 10, 3, 21, 168)");
    accounts();
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_NE(sheet, nullptr);
    // Switched on directly in the loaded service. It makes a row carry the dates the employee
    // works.
    sheet->IsSheetByDays = true;
    auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT eks.IdEmployeeKart, pa.SheetTime, pa.SheetTypeTime, pa.DateBegin, "
                                        "pa.DateEnd FROM sl_PersonalAccount pa JOIN sl_EmpKartBySeason eks ON eks.Id "
                                        "= pa.IdEmpKartBySeason WHERE pa.IdSheetColumn = 22 ORDER BY "
                                        "eks.IdEmployeeKart")
                                 .Rows) {
            std::string line;
            for (const auto& v : r) line += v.asString() + " ";
            out.push_back(line);
        }
        return out;
    };
    // The first build makes the accounts and their time rows together.
    ASSERT_TRUE(build()) << lastError;
    // The hours stay at the schedule's full 168 for the four cards; what differs is the dates.
    // Leaving on 20.03.2024, the dismissed card 3 runs to the 20th, while the transferred card 4
    // ends on the 19th, since the day of transfer is no longer its own.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 168 2 01.03.2024 31.03.2024 ", "2 168 2 11.03.2024 31.03.2024 ",
                                                "3 168 2 01.03.2024 20.03.2024 ",
                                                "4 168 2 01.03.2024 19.03.2024 "}));
    // Card 5 still has its account: a schedule without totals costs it the time row, not its place
    // in the index.
    EXPECT_EQ(kartsOfSeason(10), (std::set<int>{1, 2, 3, 4, 5}));
    // Built again: a card that has its row is left.
    ASSERT_TRUE(build()) << lastError;
    EXPECT_EQ(rows().size(), 4u);
    // The rows are removed first, so that a build which still filled them would be noticed.
    exec("DELETE FROM sl_PersonalAccount");
    // The opening looks this setting up in the cache, so a change there takes effect without a
    // reload.
    ShopSalary(*shop)->SettingsCache.SetString("FillSheetTimeInOpen", "0");
    ASSERT_TRUE(build()) << lastError;
    EXPECT_TRUE(rows().empty());
}

// A pay category names the kinds of accrual its cards should have. The card gets those of them
// that are open and that it does not have yet, and repeating the call adds nothing.
TEST_F(SalaryAccountsTest, APayCategoryAddsOnlyTheKindsTheCardLacks) {
    kart(1, 1, date(2023, 1, 1));
    exec("UPDATE sl_EmployeeKart SET IdPayCategory = 3 WHERE Id = 1");
    // Of the three kinds the card has 5 already and 8 is closed, so 7 is the one left to add.
    exec("INSERT INTO sl_PayCategoryList (Id, Name, ConstIOList) VALUES (3, 'Повременная', '5,7,8')");
    exec("INSERT INTO sl_PayCategoryList (Id, Name, ConstIOList) VALUES (4, 'Пустая', '')");
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (5, 'Оклад', '+', 0)");
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (7, 'Аванс', '-', 0)");
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (8, 'Закрыт', '+', -1)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO) VALUES (9060, 1, 5, '+')");
    std::string error;
    // Asked first: "no" adds nothing; the question names only the missing kind.
    answer = 2;
    // The -1 makes the method take the category from the card. Declining the question is no error:
    // the result is still true and the table keeps its single row.
    EXPECT_TRUE(accounts().MakeConstIOListByKart(1, -1, 0, true, error)) << error;
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Аванс"), std::string::npos);
    EXPECT_EQ(boxes.back().find("Оклад"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 1);
    answer = 1;
    // The first round adds kind 7 and the second finds it there, so the count stays at 2.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(accounts().MakeConstIOListByKart(1, -1, 0, false, error)) << error;
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 1"), 2);
        // The new row takes its sign from the kind, '-' for a deduction, and starts with a sum of
        // 0.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdInOut = 7 AND Type_IO = '-' AND Summa = 0"), 1);
    }
    // A category of its own, an empty one.
    EXPECT_TRUE(accounts().MakeConstIOListByKart(1, 4, 0, false, error));
    // Category 4 was passed explicitly and lists no kinds, so the call succeeds and adds nothing,
    // although the card's own category has some.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 2);
    // From the staff schedule a card needs its staff unit.
    accounts().WhereConstIOList = 2;
    // With 2 the kinds are taken from the staff unit. The card has none, so the method returns
    // false with a reason.
    EXPECT_FALSE(accounts().MakeConstIOListByKart(1, -1, 0, false, error));
    EXPECT_FALSE(error.empty());
    // Scripts reach the same service.
    exec("DELETE FROM sl_ConstInOutList WHERE IdInOut = 7");
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // The load also reads WhereConstIOList from the settings again. With the 2 set above the
    // script's call would be refused, as the card still has no staff unit.
    shop->LoadSettingsAndModules();
    qx::script::Script script;
    script.setText("begin\n  R := MakeConstIOListByKart(1, -1, 0, False);\nend.");
    // R is given to the script from outside, since the text does not declare it, and so it has to
    // be set before compile().
    script.setVariable("R", Variant());
    ASSERT_TRUE(script.compile()) << script.errorMessage();
    script.execute();
    EXPECT_TRUE(script.variable("R").toBool());
    // Kind 7 was deleted before the script ran, so the second row is the one the script added.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 1"), 2);
}

// A card's write script fills its standing accruals through the report
// request: its own pay category's kinds, once however often it runs.
TEST_F(SalaryAccountsTest, TheReportRequestAddsThePayCategorysStandingAccrualsOnce) {
    kart(1, 1, date(2023, 1, 1));
    exec("UPDATE sl_EmployeeKart SET IdPayCategory = 3 WHERE Id = 1");
    exec("INSERT INTO sl_PayCategoryList (Id, Name, ConstIOList) VALUES (3, 'Повременная', '5,7')");
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (5, 'Оклад', '+', 0)");
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (7, 'Аванс', '-', 0)");
    // Loads the shop before the report function is called by name, and makes the windows opened
    // during the load come before the clear below.
    accounts();
    boxes.clear();
    for (int round = 0; round < 2; ++round) {
        // The arguments come as text here, "1" and "False", and further down as a number and a
        // boolean; the function accepts both.
        std::vector<Variant> args{Variant("1"), Variant(-1), Variant("False")};
        EXPECT_EQ(qx::report::CallReportFunction("SALARYMAKECONSTIOLISTBYKART", args), Variant(true));
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 1"), 2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdInOut = 7 AND Type_IO = '-'"), 1);
    // A successful run opens no window, neither a question nor a message.
    EXPECT_TRUE(boxes.empty());
    // From the staff schedule the card's own staff unit prescribes them.
    accounts().WhereConstIOList = 2;
    exec("INSERT INTO sl_InOutList (Id, Name, Type_IO, Status) VALUES (8, 'Премия', '+', 0)");
    // SetUp does not empty this table, so it is done here before the fixed id 4 is used.
    exec("DELETE FROM sl_StaffList");
    exec("INSERT INTO sl_StaffList (Id, Name, ConstIOList) VALUES (4, 'Кассир', '8')");
    std::vector<Variant> args{Variant(1), Variant(-1), Variant(false)};
    // The card has no staff unit yet. The refusal comes back as false, and its reason is shown in
    // a window.
    EXPECT_EQ(qx::report::CallReportFunction("SALARYMAKECONSTIOLISTBYKART", args), Variant(false));
    EXPECT_EQ(boxes.size(), 1u);
    exec("UPDATE sl_EmployeeKart SET IdStaff = 4 WHERE Id = 1");
    EXPECT_EQ(qx::report::CallReportFunction("SALARYMAKECONSTIOLISTBYKART", args), Variant(true));
    // Kind 8 comes from the list of staff unit 4. The pay category, which the card still has, does
    // not name it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 1 AND IdInOut = 8"), 1);
}

// A deletion first looks for rows in other tables that refer to the card, leaving out the
// exceptions the caller names. Any other reference stops it before something is removed.
TEST_F(SalaryAccountsTest, ACardGoesWithItsStandingAccrualsOnlyWhenNothingElseRefersToIt) {
    kart(1, 1, date(2023, 1, 1));
    kart(2, 1, date(2023, 1, 1));
    // The check knows of a reference only if it is registered. MainTableName sets the table that
    // the following AddConstraint describes, so it has to be assigned before each call.
    TRelationRegistry& relation = shop->Relation();
    for (const char* table : {"SL_PERSONALORDER", "SL_CONSTINOUTLIST", "SL_EMPKARTBYSEASON"}) {
        relation.MainTableName = table;
        relation.AddConstraint("IdEmployeeKart", 0, nullptr, "Карточка", "S", 0, "sl_EmployeeKart");
    }
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart) VALUES (15, 1, 1)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES (9061, 1, 5)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES (9062, 1, 6)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart) VALUES (16, 1, 2)");
    // An exception with an id, such as 15, covers that single row of the table. One without an id
    // covers all the rows that refer to the card, here its standing accruals.
    const std::vector<std::string> exceptions = {"sl_PersonalOrder,IdEmployeeKart,15",
                                                 "sl_ConstInOutList,IdEmployeeKart"};
    std::string error;
    // Card 2 is referred to by another order row.
    EXPECT_FALSE(accounts().DeleteEmployeeKart(2, 4204, error, false, exceptions, "по приказу"));
    // Order row 16 refers to card 2 and is not the row excepted, so the message names its table.
    EXPECT_NE(error.find("SL_PERSONALORDER"), std::string::npos) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart WHERE Id = 2"), 1);
    // Card 1 only by the row named and its standing accruals.
    ASSERT_TRUE(accounts().DeleteEmployeeKart(1, 4204, error, false, exceptions, "по приказу")) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart WHERE Id = 1"), 0);
    // The excepted standing accruals are deleted with the card, so no rows are left pointing at a
    // card that is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 0);
    // The deletion is logged: the number passed second becomes IdReestr, the card's id IdDoc, and
    // the last argument the remark in Prim.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 4204 AND IdDoc = 1 AND IdAction = 3 AND "
                    "TableName = 'SL_EMPLOYEEKART' AND Prim = 'по приказу'"),
              1);
    // A period's card refers to it: refused, nothing is deleted.
    exec("DELETE FROM sl_PersonalOrder");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES (9063, 2, 5)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (90070, 10, 2)");
    EXPECT_FALSE(accounts().DeleteEmployeeKart(2, 4204, error, false, exceptions, ""));
    EXPECT_NE(error.find("SL_EMPKARTBYSEASON"), std::string::npos) << error;
    // The accrual is on the list of exceptions and could go, but as the account stops the
    // deletion, it has to stay too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 2"), 1);
    // Asked and declined.
    exec("DELETE FROM sl_EmpKartBySeason");
    // With the account removed nothing blocks the deletion any more, so it is the answer alone
    // that keeps card 2.
    answer = 2;
    EXPECT_FALSE(accounts().DeleteEmployeeKart(2, 4204, error, true, exceptions, ""));
    EXPECT_EQ(boxes.back(), "Удалить из картотеки запись (Табельный номер 2) ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart WHERE Id = 2"), 1);
}

// Follows one entry on a round trip: out of the account into the buffer when a period is taken
// back, and into a new entry when it is opened again. Its days, its account split, the link to the
// order and the order's counter have to move with it.
TEST_F(SalaryAccountsTest, OrderRowsGoToTheBufferAndBackIntoTheirPeriod) {
    kart(1, 1, date(2023, 1, 1));
    kart(4, 2, date(2023, 1, 1));
    // Limited to division 1, so card 4 of division 2 has no account yet when its buffered row
    // comes to be written.
    ASSERT_TRUE(build("1")) << lastError;
    const int64_t account = count("SELECT Id FROM sl_EmpKartBySeason WHERE IdEmployeeKart = 1");
    // A row of a posted order, one of an order still a draft, one entered.
    exec("INSERT INTO sl_POtherOrderList (Id, Status) VALUES (30, 1)");
    // Status 1 is the posted order and 0 the draft; the rows of the two are otherwise built alike.
    exec("INSERT INTO sl_POtherOrderList (Id, Status) VALUES (32, 0)");
    exec("INSERT INTO sl_POtherOrder (Id, IdDoc) VALUES (31, 30)");
    exec("INSERT INTO sl_POtherOrder (Id, IdDoc) VALUES (33, 32)");
    // Three entries of the same account, told apart by their sums: 500 of the posted order, 600 of
    // the draft and 700 entered by hand, with record source 0.
    for (auto [id, source, summa] : {std::tuple{90040, 1, 500}, {90041, 1, 600}, {90042, 0, 700}})
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdRecordSource, Summa, DateBegin) "
             "VALUES (:Id, :A, 5, :S, :Summa, '05.03.2024')",
             {{"Id", id}, {"A", account}, {"S", source}, {"Summa", summa}});
    // This table links an entry to the order row it came from. The test reads IdPA of link 1 after
    // both moves to see where it points.
    exec("INSERT INTO sl_PASource (Id, IdPA, IdOtherOrder) VALUES (1, 90040, 31)");
    // The posted order's row has a day and an account split.
    exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (95001, 90040, '05.03.2024', "
         "7.5, 1)");
    exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, Percent, Summa) VALUES (95002, 90040, 12, "
         "100, 500)");
    exec("INSERT INTO sl_PASource (Id, IdPA, IdOtherOrder) VALUES (2, 90041, 33)");
    // Card 4 has a row waiting for March, and one for April.
    exec("INSERT INTO sl_PABuffer (Id, IdEmployeeKart, DateSeason, IdInOut, IdRecordSource, Summa) VALUES (97001, 4, "
         "'01.03.2024', 6, 1, 40)");
    exec(
        "INSERT INTO sl_PABuffer (Id, IdEmployeeKart, DateSeason, IdInOut, Summa) VALUES (97002, 4, '01.04.2024', 6, 45)");

    std::string error;
    ASSERT_TRUE(accounts().MoveOrderRowsToBuffer(10, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 90040"), 0);
    // The entry of the draft order and the one entered by hand are not moved.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id IN (90041, 90042)"), 2);
    // The buffer row gets the first day of the period as DateSeason and keeps the sum, the source
    // and the entry's own start date. Its id is needed for the checks that follow.
    const int64_t buffer =
        count("SELECT Id FROM sl_PABuffer WHERE IdEmployeeKart = 1 AND DateSeason = '01.03.2024' AND Summa = 500 AND "
              "IdRecordSource = 1 AND DateBegin = '05.03.2024'");
    EXPECT_GT(buffer, 0);
    // The link now holds the id of the buffer row with a minus sign, which tells it from the id of
    // an entry in the same field.
    EXPECT_EQ(count("SELECT IdPA FROM sl_PASource WHERE Id = 1"), -buffer);
    // The order keeps the number of its rows that wait in the buffer.
    EXPECT_EQ(count("SELECT CountInPABuffer FROM sl_POtherOrderList WHERE Id = 30"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABufferSheetByDays WHERE IdPABuffer = :B AND Dat = '05.03.2024' AND "
                    "NHour = 7.5 AND NDay = 1",
                    {{"B", buffer}}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABufferBuhSchets WHERE IdPABuffer = :B AND IdBuhSchet = 12 AND "
                    "Percent = 100 AND Summa = 500",
                    {{"B", buffer}}),
              1);
    // The days and the split of the moved entry were copied to the buffer's tables above, so the
    // originals must be gone. The two counts are added, and a sum of 0 means both tables are
    // empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PASheetByDays") + count("SELECT COUNT(*) FROM sl_PABuhSchets"), 0);

    // Opening March again brings the rows back; card 4 gets its account.
    ASSERT_TRUE(accounts().WriteBufferToAccounts(10, "", date(2024, 3, 1), date(2024, 3, 31), error)) << error;
    // The entry comes back under a new id, so it is looked up through the link, which must be
    // positive again to match an entry.
    const int64_t back = count("SELECT IdPA FROM sl_PASource WHERE Id = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = :Id AND IdEmpKartBySeason = :A AND Summa = 500 "
                    "AND IdRecordSource = 1",
                    {{"Id", back}, {"A", account}}),
              1);
    EXPECT_EQ(count("SELECT CountInPABuffer FROM sl_POtherOrderList WHERE Id = 30"), 0);
    // The day row is written anew under its own id and refers to the new entry, not to 90040.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PASheetByDays WHERE IdPersonalAccount = :R AND NHour = 7.5 AND Id <> "
                    "95001",
                    {{"R", back}}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuhSchets WHERE IdPersonalAccount = :R AND Summa = 500", {{"R", back}}),
              1);
    // Once the entry is back, its days and split must not stay in the buffer as well, or a further
    // opening could bring them in twice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABufferSheetByDays") + count("SELECT COUNT(*) FROM sl_PABufferBuhSchets"),
              0);
    // Card 4 had no account in March. Writing its waiting row of 40 created one, so the row had
    // somewhere to go.
    EXPECT_EQ(kartsOfSeason(10), (std::set<int>{1, 4}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount pa JOIN sl_EmpKartBySeason eks ON eks.Id = "
                    "pa.IdEmpKartBySeason WHERE eks.IdEmployeeKart = 4 AND pa.Summa = 40"),
              1);
    // Only April's row waits.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuffer"), 1);
    // Row 97002 is for 01.04.2024, outside the dates passed, and stays for its own period.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuffer WHERE Id = 97002"), 1);
}

// A standing deduction is tied to its obligation by IdPayOrder. A run makes the missing ones and
// brings the existing ones in line with their obligation, and it refuses to go on when the link is
// not clear.
TEST_F(SalaryAccountsTest, StandingDeductionsFollowThePaymentObligations) {
    kart(1, 1, date(2023, 1, 1));
    kart(2, 1, date(2023, 1, 1), date(2024, 2, 1), 2);
    // Employee 100: a percent for ever, a sum from the middle of March;
    // employee 200 is dismissed.
    exec("INSERT INTO SL_EMPLOYEEPAYORDERS (Id, IdEmployee, IdInOut, PaySizeType, PaySize, LimitPaySize) VALUES (1, "
         "100, 8, 1, 25, 1000)");
    // This one begins on 15.03.2024, after the start of the period, and the count of 1 below shows
    // that it gives no deduction in March.
    exec("INSERT INTO SL_EMPLOYEEPAYORDERS (Id, IdEmployee, IdInOut, PaySizeType, PaySize, DateBegin) VALUES (2, 100, "
         "8, 2, 300, '15.03.2024')");
    exec("INSERT INTO SL_EMPLOYEEPAYORDERS (Id, IdEmployee, IdInOut, PaySizeType, PaySize) VALUES (3, 200, 8, 2, 10)");
    std::string error;
    // The second round finds the row of the first by its obligation, so the count stays at 1.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31))) << error;
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 1);
        // PaySizeType decides which field takes PaySize: with 1 the 25 goes to Percent and Summa
        // is 0, with 2 it goes to Summa and Percent is 0. The limit is carried over unchanged.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 1 AND IdPayOrder = 1 AND "
                        "Type_IO = '-' AND IdInOut = 8 AND Percent = 25 AND Summa = 0 AND LimitSumma = 1000"),
                  1);
    }
    // The obligation turned into a sum changes the same row.
    exec("UPDATE SL_EMPLOYEEPAYORDERS SET PaySizeType = 2, PaySize = 400 WHERE Id = 1");
    ASSERT_TRUE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31))) << error;
    // Percent has to be cleared when the size turns into a sum, or the deduction would be taken
    // twice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdPayOrder = 1 AND Percent = 0 AND Summa = 400"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 1);
    // An obligation linked to two standing rows is refused.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdPayOrder) VALUES (9099, 1, 1)");
    EXPECT_FALSE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31)));
    EXPECT_NE(error.find("Найден неуникальный SL_CONSTINOUTLIST.IdPayOrder ("), std::string::npos) << error;
    // A standing row of the obligation on another employee's card.
    exec("UPDATE sl_ConstInOutList SET IdEmployeeKart = 2 WHERE Id = 9099");
    // Row 9099 now lies on card 2, which belongs to employee 200, while obligation 1 is that of
    // employee 100.
    EXPECT_FALSE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31)));
    EXPECT_EQ(error, "Формирование постоянных Н/У из обязательств по платежам. \rНесоответствие значений поля "
                     "IdEmployeeKart в базе <Обязательств по платежам> и \r<Постоянных начислений/удержаний>. "
                     "(SL_EMPLOYEEPAYORDERS.Id=1)");
    exec("DELETE FROM sl_ConstInOutList WHERE Id = 9099");
    // The deduction follows its obligation: ending inside the period dates
    // it, a closed obligation closes it; a kind of size neither percent nor
    // sum deducts nothing.
    const auto row = [&] {
        // Gives percent, sum, end date and status in one line, with "-" for an end date that is
        // null.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Percent, Summa, DateEnd, Status FROM sl_ConstInOutList WHERE "
                                           "IdPayOrder = 1");
        return r.Rows.at(0)[0].asString() + " " + r.Rows.at(0)[1].asString() + " " +
               (r.Rows.at(0)[2].isNull() ? std::string("-") : r.Rows.at(0)[2].asString()) + " " +
               r.Rows.at(0)[3].asString();
    };
    // The changes pile up on one obligation, so a later expectation keeps what the earlier ones
    // set: the last line still shows the end date of 20.03.2024 beside the status -1.
    for (const auto& [change, expected] :
         {std::pair{"UPDATE SL_EMPLOYEEPAYORDERS SET PaySizeType = 3 WHERE Id = 1", "0 0 - 0"},
          std::pair{"UPDATE SL_EMPLOYEEPAYORDERS SET DateEnd = '20.03.2024' WHERE Id = 1", "0 0 20.03.2024 0"},
          std::pair{"UPDATE SL_EMPLOYEEPAYORDERS SET Status = -1 WHERE Id = 1", "0 0 20.03.2024 -1"}}) {
        exec(change);
        ASSERT_TRUE(accounts().MakeConstIOFromPayOrders(10, error, date(2024, 3, 1), date(2024, 3, 31))) << error;
        EXPECT_EQ(row(), expected) << change;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 1);
}

// The result is the months counted before plus the growth since the start date, times Increase.
// The growth ends at the record's end or at the date asked for, whichever comes first, and the
// total is cut to whole months.
TEST_F(SalaryAccountsTest, ExperienceCountsMonthsOfEachRecordUpToTheDate) {
    const TDateTime at = date(2024, 3, 15);
    // Worked on the rows: the first gives 12 + 50 = 62, the 14 days being dropped. The third grows
    // from 01.01.2024 to 15.03.2024 by 2 full months, so 5 + 2 = 7. The fifth has 1.5 months, and
    // 1.5 * 2 = 3 shows that the fraction is cut after the multiplication and not before.
    const struct {
        int experience, increase;
        const char *begin, *end;
        int months;
    } cases[] = {
        {12, 1, "01.01.2020", nullptr, 62},     // open end: 4 years 2 months 14 days
        {0, 2, "01.01.2010", "01.07.2010", 12}, // twice six months
        {5, 1, "01.01.2024", "01.01.2030", 7},  // an end after the date counts to the date
        {3, 1, nullptr, nullptr, 3},            // no start: the months counted before
        {0, 2, "01.01.2024", "16.02.2024", 3},  // 1 month 15 days, twice
        {0, 0, "01.01.2000", nullptr, 0},       // not growing
    };
    int all = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.experience) + " " + std::to_string(c.increase));
        // The record is replaced in each round, so a result belongs to one case alone.
        exec("DELETE FROM sl_EmployeeExperience");
        exec(
            "INSERT INTO sl_EmployeeExperience (Id, IdEmployee, IdExperience, Experience, Increase, DateBegin, DateEnd) "
            "VALUES (1, 100, 1, :E, :I, :B, :D)",
            {{"E", c.experience},
             {"I", c.increase},
             {"B", c.begin ? qx::db::Value(c.begin) : qx::db::Value::null()},
             {"D", c.end ? qx::db::Value(c.end) : qx::db::Value::null()}});
        EXPECT_EQ(accounts().GetExperience(100, 1, at), c.months);
        // The employee has no record of kind 2, which gives 0 and no error.
        EXPECT_EQ(accounts().GetExperience(100, 2, at), 0);
        all += c.months;
    }
    // From 31.01 one month leads to 29.02, the last day of a shorter month, and one day more to
    // 01.03. A day counts as 1/30 of a month, so the result is 1 + 0.0333.
    EXPECT_EQ(TSalaryPersonalAccounts::CalcExperiencePeriod(0, 1, date(2024, 1, 31), date(2024, 3, 1)).toString(), "1.0333");
    // A scale of 60, 80 and 100 percent from 0, 36 and 60 months.
    exec("INSERT INTO sl_ExperienceScale (Id, IdExperience) VALUES (1, 1)");
    for (auto [id, months, percent] : {std::tuple{1, 0, 60}, {2, 36, 80}, {3, 60, 100}})
        exec("INSERT INTO sl_ExpScaleContents (Id, IdExpScale, Experience, Percent) VALUES (:Id, 1, :M, :P)",
             {{"Id", id}, {"M", months}, {"P", percent}});
    // The step that applies is the highest one not above the months: 35 is still in the step from
    // 0, 36 is already in the next, and 200 stays in the last.
    for (auto [months, percent] : {std::pair{35, 60.0}, {36, 80.0}, {200, 100.0}})
        EXPECT_EQ(accounts().GetPercentByExperience(1, months), percent) << months;
    // Scale 2 has no rows, so there is no step to find.
    EXPECT_EQ(accounts().GetPercentByExperience(2, 100), 0);
    // A negative length lies below the first step, which starts at 0.
    EXPECT_EQ(accounts().GetPercentByExperience(1, -1), 0);
    // The sick-list percent reads the kind from the scale: 62 months.
    exec("DELETE FROM sl_EmployeeExperience");
    exec("INSERT INTO sl_EmployeeExperience (Id, IdEmployee, IdExperience, Experience, Increase, DateBegin) VALUES (1, "
         "100, 1, 12, 1, '01.01.2020')");
    // The scale names kind 1, for which employee 100 has 62 months at this date. That is past the
    // step of 60, hence 100 percent.
    EXPECT_EQ(accounts().GetPercentByScale(1, 0, 100, at), Currency(100));
    // Without a scale the result is zero, even though a kind is passed.
    EXPECT_EQ(accounts().GetPercentByScale(0, 1, 100, at), Currency());
    (void)all;
}

} // namespace
