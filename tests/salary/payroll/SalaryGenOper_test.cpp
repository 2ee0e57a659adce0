// The postings of a pay period: the default rule and the posting scripts,
// equal entries merged, the checks against books, accounts and dates of
// actuality, the earlier generation replaced, all or nothing.

#include "salary/payroll/SalaryGenOper.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "script/library/csScripter.h"
#include "support/CommittedElsewhere.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Fixture with one period, two cards and four rows, which by themselves give two entries: 26/70
// for 42000.00 and 70/68 for 5460.00. Tests add rows, scripts or dates to this base, call gen(),
// run GenOper(true), then compare entries() with the messages caught in shown and memoLines.
class SalaryGenOperTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // Whole tables are emptied because the rows below use fixed ids and count() counts a table
        // without a filter, so a leftover row would change the totals.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList", "sl_InOutList",
                              "sl_EmployeeKart", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_PABuhSchets",
                              "sl_IdBuhOperList", "sl_DivisionList", "BuhOper", "BuhBooks", "BuhPlanSchet",
                              "BuhActualBySchet", "BaseAction"})
            exec(std::string("DELETE FROM ") + t);
        // Here and in ListScripts only the id range the tests use is cleared; the other rows of
        // both tables stay.
        exec("DELETE FROM CommonSpr WHERE Id >= 500 AND Id < 600");
        exec("DELETE FROM ListScripts WHERE Id >= 9300 AND Id < 9400");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The setter returns the handler in force before, which TearDown puts back. Each message
        // is recorded and then answered by DefaultAnswer.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        // Captions pile up in memos, but memoLines is overwritten, so it holds the lines of the
        // last memo only.
        memo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            memoLines = Lines;
        });
        // The chart: 26, 68, 70 open, 44 closed, 60 kept by the analytic
        // reference 9.
        for (const auto& [id, code, open, analitic] : std::vector<std::tuple<int, const char*, int, int>>{
                 {26, "26", 1, 0}, {68, "68", 1, 0}, {70, "70", 1, 0}, {44, "44", 0, 0}, {60, "60", 1, 9}})
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Analitic) VALUES (:Id, 1, :C, :C, :O, "
                 ":A)",
                 {{"Id", id}, {"C", std::string(code)}, {"O", open}, {"A", analitic}});
        // The book is inserted without DateActual. Tests that need a book date set it themselves,
        // and the locking test ends by checking that it is still null.
        exec("INSERT INTO BuhBooks (Id, Name, Status) VALUES (1, 'Книга', 0)");
        // The rows form a chain: card to division 3, division to firm 500, firm to book 1. Break a
        // link and the rows no longer lead to a book.
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdBuhBook, Status) VALUES (500, 1, '01', 'Фирма', 1, 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (501, 9, 'A1', 'Аналитика', 0)");
        exec("INSERT INTO sl_DivisionList (Id, Name, IdFirm, Status) VALUES (3, 'Администрация', 500, 0)");
        // DateEnd is the date entries() expects on every entry, and the dates of actuality in the
        // tests lie one day after it. SeasonState 1 lets the generation run; state 2 is refused.
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'01.03.2024', '31.03.2024', 1, 0)");
        // Kinds: a salary posted to 26 (its name with "=" and ";"), the
        // income tax to 68, one posted by its script.
        for (const auto& [id, io, name, schet, script] : std::vector<std::tuple<int, const char*, const char*, int, int>>{
                 {1, "+", "Оклад=основной; март", 26, 0}, {2, "-", "НДФЛ", 68, 0}, {3, "+", "Премия", 0, 9301}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IdBuhSchet, IdBuhScript, Status) VALUES "
                 "(:Id, :C, :N, :IO, 1, :B, :S, 0)",
                 {{"Id", id}, {"C", "K" + std::to_string(id)}, {"N", std::string(name)}, {"IO", std::string(io)},
                  {"B", schet}, {"S", script}});
        for (int k : {10, 11}) {
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (:K, :K, :K, 3, 0)",
                 {{"K", k}});
            // The card in the period gets the id of the card times ten, so cards 10 and 11 become
            // 100 and 110. These are the values row() takes as Kart.
            exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:Id, 1, :K, 1)",
                 {{"Id", k * 10}, {"K", k}});
        }
        // Kind 1 adds up to 30000 + 12000 = 42000 and kind 2 to 3900 + 1560 = 5460, the two sums
        // most tests expect. No row of kind 3 is added here, since its script 9301 exists only in
        // tests that write it.
        row(1000, 100, 1, 26, 30000);
        row(1001, 110, 1, 26, 12000);
        row(1002, 100, 2, 68, 3900);
        row(1003, 110, 2, 68, 1560);
    }
    void TearDown() override {
        // Both lambdas capture this, so the earlier presenter and handler must be back before the
        // fixture object is gone.
        SetInfoMemoPresenter(memo);
        SetMessageHandler(handler);
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Kart is the id of the card in the period (100 or 110), not of the card itself. Schet is 0
    // for a kind posted by its script.
    void row(int Id, int Kart, int Kind, int Schet, double EndSum) {
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdBuhSchet, EndSum, Status) VALUES (:Id, "
             ":K, :IO, :B, :E, 1)",
             {{"Id", Id}, {"K", Kart}, {"IO", Kind}, {"B", Schet}, {"E", EndSum}});
    }
    // Body is a list of statements; begin and end are put around it here. The name, GENOPER plus
    // the id, is what the error message quotes when the script fails.
    void script(int Id, const std::string& Body) {
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, :N, :N, "
             ":T, 0, 0)",
             {{"Id", Id}, {"N", "GENOPER" + std::to_string(Id)}, {"T", "begin\n  " + Body + "\nend."}});
    }
    // Makes the service ready for one generation. Call it after the rows, scripts and states of
    // the test are in the database, and set switches such as WriteZeroRecord or BeforeWrite on the
    // result, because the settings are loaded again in here.
    TSalaryGenOper& gen() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        TSalaryGenOper* g = SalaryGenOperOf(*ShopSalary(*shop));
        // A throw rather than an ASSERT: the fatal assertions of googletest compile only in
        // functions that return void.
        if (!g) throw std::runtime_error("no postings service");
        // The corresponding account is given by id. In this chart id and code are the same number,
        // so it shows up as 70 in the expected entries.
        g->IdCorrBuhSchet = 70;
        g->SetSeason(1);
        // What the load of the settings says is not the generation's.
        shown.clear();
        return *g;
    }
    // The period's entries: "debit/credit sum remark".
    std::vector<std::string> entries() {
        // Only entries linked to period 1 through sl_IdBuhOperList are read, while
        // count("BuhOper") sees all of them. The accounts are left joined so that an entry with no
        // account on one side still appears, with that side blank, as in "26/ 1.00 Новая".
        std::vector<std::string> r;
        const TSelectedRows rows =
            SelectRows(MainConnectionName,
                       "SELECT d.Schet, k.Schet, o.Summa, o.Name, o.NDoc, o.DateOper FROM BuhOper o "
                       "JOIN sl_IdBuhOperList l ON l.IdBuhOper = o.Id AND l.IdSeason = 1 "
                       "LEFT JOIN BuhPlanSchet d ON d.Id = o.DtSchet LEFT JOIN BuhPlanSchet k ON k.Id = o.KtSchet "
                       "ORDER BY d.Schet, k.Schet, o.Summa");
        for (const auto& x : rows.Rows) {
            // These checks run for every entry read, so each test that calls entries() also proves
            // the document number and the date. They are EXPECTs because the function returns a
            // value.
            EXPECT_EQ(Trim(x[4].asString()), "ЗАРПЛАТА");
            EXPECT_EQ(FormatDateTime("dd.mm.yyyy", x[5].asDateTime()), "31.03.2024");
            r.push_back((x[0].isNull() ? std::string() : Trim(x[0].asString())) + "/" +
                        (x[1].isNull() ? std::string() : Trim(x[1].asString())) + " " + x[2].toMoney().toFixed(2) +
                        " " + Trim(x[3].asString()));
        }
        return r;
    }
    int64_t count(const std::string& Table) { return value("SELECT COUNT(*) FROM " + Table).asInt64(); }

    MessageHandler handler;
    InfoMemoPresenter memo;
    std::vector<std::string> shown, memos, memoLines;
};

TEST_F(SalaryGenOperTest, TheDefaultRuleMergesEqualEntriesAndTheNextGenerationReplacesThem) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TSalaryGenOper& g = gen();
        shown.clear();
        ASSERT_TRUE(g.GenOper(true)) << (shown.empty() ? memoLines.empty() ? "" : memoLines[0] : shown[0]);
        // Two salaries of one account and book are one entry of their sum
        // (debit the row's account, credit the corresponding one; the
        // deduction the other way round); the remark keeps no "=" or ";".
        EXPECT_EQ(entries(), (std::vector<std::string>{"26/70 42000.00 Оклад-основной, март", "70/68 5460.00 НДФЛ"}));
        // The message counts entries after merging: four rows were read, two entries written.
        EXPECT_EQ(shown, std::vector<std::string>{"Добавлено проводок: 2"});
    }
    // Written twice, kept once.
    EXPECT_EQ(count("BuhOper"), 2);
    // The links are counted as well, so a replaced generation may not leave links to its deleted
    // entries behind.
    EXPECT_EQ(count("sl_IdBuhOperList"), 2);
}

TEST_F(SalaryGenOperTest, AZeroEntryIsWrittenOnlyWithWriteZeroRecord) {
    // A kind whose row comes to nothing: its entry differs from the others.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IdBuhSchet, IdBuhScript, Status) VALUES (4, "
         "'K4', 'Доплата', '+', 1, 26, 0, 0)");
    // Kind 4 has a name of its own, hence its own remark. Under the name of kind 1 the zero would
    // merge into the 42000.00 entry and the switch would make no difference.
    row(1004, 100, 4, 26, 0);
    for (const bool zero : {false, true}) {
        TSalaryGenOper& g = gen();
        g.WriteZeroRecord = zero;
        ASSERT_TRUE(g.GenOper(true));
        EXPECT_EQ(count("BuhOper"), zero ? 3 : 2) << zero;
    }
}

TEST_F(SalaryGenOperTest, EntriesOfClosedDatesAreLeftOutAndOldOnesOfAClosedBookKeepTheGeneration) {
    // The bonus's accounts closed in the book before the entries' day: its
    // entry is left out once with a line per account; its neighbours stay.
    for (const auto& [id, code] : {std::pair{20, "20"}, std::pair{21, "21"}}) {
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Analitic) VALUES (:Id, 1, :C, :C, 1, 0)",
             {{"Id", id}, {"C", std::string(code)}});
        // The date 01.04.2024 is later than the entries' 31.03.2024, which puts the entry in the
        // closed time of both accounts.
        exec("INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (:Id, 1, :Id, '01.04.2024')",
             {{"Id", id}});
    }
    row(1004, 100, 3, 0, 500);
    script(9301, "SalaryGenOper.BUH_DtSchet := '20';\n  SalaryGenOper.BUH_KtSchet := '21';\n"
                 "  SalaryGenOper.BUH_Summa := SalaryGenOper.EndSum;\n  SalaryGenOper.BUH_Prim := 'Премия';\n"
                 "  SalaryGenOper.AddProvodka;");
    TSalaryGenOper& g = gen();
    ASSERT_TRUE(g.GenOper(true));
    EXPECT_EQ(entries(), (std::vector<std::string>{"26/70 42000.00 Оклад-основной, март", "70/68 5460.00 НДФЛ"}));
    EXPECT_EQ(memoLines, (std::vector<std::string>{
                             "Дата проводки 31.03.2024 не соответствует дате актуальности счета по дебету 01.04.2024 "
                             "(Счет 20) (Проводка Премия на сумму 500.00) Проводка не будет добавлена !!!",
                             "Дата проводки 31.03.2024 не соответствует дате актуальности счета по кредиту 01.04.2024 "
                             "(Счет 21) (Проводка Премия на сумму 500.00) Проводка не будет добавлена !!!"}));

    // The book closed after the entry written: the next generation deletes
    // nothing, writes nothing, and says so in one line.
    exec("DELETE FROM BuhActualBySchet");
    // No WHERE is needed, as book 1 is the only one. The account dates were deleted first so that
    // the refusal can come from the book alone.
    exec("UPDATE BuhBooks SET DateActual = '01.04.2024'");
    TSalaryGenOper& again = gen();
    shown.clear();
    EXPECT_FALSE(again.GenOper(true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Ошибка при удалении проводок, сформированных при предыдущей генерации. Дата проводки 31.03.2024 "
                        "не соответствует дате актуальности бухгалтерской книги 01.04.2024 (IdBook=1)");
    EXPECT_EQ(entries(), (std::vector<std::string>{"26/70 42000.00 Оклад-основной, март", "70/68 5460.00 НДФЛ"}));
}

TEST_F(SalaryGenOperTest, AnEntryOfAClosedAccountIsWrittenAndOneWithoutABookIsLeftOut) {
    row(1004, 100, 3, 0, 500);
    // The second AddProvodka sets a new credit account, book and sum but no remark. The expected
    // line for book 77 has an empty remark, so the one set for the first entry does not carry
    // over.
    script(9301,
           "SalaryGenOper.BUH_DtSchet := '44';\n  SalaryGenOper.BUH_KtSchet := '60';\n"
           "  SalaryGenOper.BUH_Summa := SalaryGenOper.EndSum;\n  SalaryGenOper.BUH_Prim := 'Премия';\n"
           "  SalaryGenOper.AddProvodka;\n"
           "  SalaryGenOper.BUH_KtSchet := '70';\n  SalaryGenOper.BUH_IdBook := 77;\n"
           "  SalaryGenOper.BUH_Summa := 1;\n  SalaryGenOper.AddProvodka;");
    TSalaryGenOper& g = gen();
    ASSERT_TRUE(g.GenOper(true));
    EXPECT_EQ(entries(), (std::vector<std::string>{"26/70 42000.00 Оклад-основной, март", "44/60 500.00 Премия",
                                                   "70/68 5460.00 НДФЛ"}));
    // The entry for book 77 is left out, while the closed account 44 and the missing analytic of
    // 60 only give a line each and their entry is written. The book's line comes first although
    // its entry was added last.
    EXPECT_EQ(memoLines, (std::vector<std::string>{
                             "Не найдена бухгалтерская книга 77 (Проводка  на сумму 1.00)",
                             "Дебетовый счет 44 закрыт (Проводка Премия на сумму 500.00)",
                             "Не указана аналитика у кредитового счета 60 (Проводка Премия на сумму 500.00)"}));
}

TEST_F(SalaryGenOperTest, AFailingScriptKeepsNoneOfItsRowsEntriesAndAFailedWriteKeepsTheOldEntries) {
    row(1004, 100, 3, 0, 500);
    row(1005, 110, 3, 0, 700);
    // The first card's row adds to the salary's entry, then fails; the
    // second's is posted by code.
    script(9301,
           "SalaryGenOper.BUH_DtSchet := '26';\n  SalaryGenOper.BUH_KtSchet := '70';\n"
           "  SalaryGenOper.BUH_Summa := SalaryGenOper.EndSum;\n  SalaryGenOper.BUH_Prim := 'Оклад=основной; март';\n"
           "  SalaryGenOper.AddProvodka;\n"
           "  SalaryGenOper.BUH_IdDtSchet := 26;\n  SalaryGenOper.BUH_KtSchet := '99';\n"
           "  SalaryGenOper.BUH_Summa := 1;\n  SalaryGenOper.BUH_Prim := 'Новая';\n  SalaryGenOper.AddProvodka;\n"
           "  if SalaryGenOper.IdEmpKartBySeason = 100 then raise Exception.Create('сбой');");
    TSalaryGenOper& g = gen();
    ASSERT_TRUE(g.GenOper(true));
    // The code not in the chart gives no account.
    EXPECT_EQ(entries(), (std::vector<std::string>{"26/ 1.00 Новая", "26/70 42700.00 Оклад-основной, март",
                                                   "70/68 5460.00 НДФЛ"}));
    ASSERT_EQ(shown.size(), 2u);
    // Only the start of the message is compared; the text after the script's name is left open.
    // The failing script does not make GenOper return false.
    EXPECT_EQ(shown[1].find("Ошибка при выполнении скрипта <GENOPER9301> "), 0u) << shown[1];

    // A failure at the writing: the earlier entries stay, nothing new.
    const std::vector<std::string> before = entries();
    TSalaryGenOper& again = gen();
    // The exception thrown by the hook does not leave GenOper, which reports it by returning
    // false.
    again.BeforeWrite = [] { throw std::runtime_error("запись не удалась"); };
    EXPECT_FALSE(again.GenOper(true));
    again.BeforeWrite = nullptr;
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(count("BuhOper"), 3);
}

// The generation holds each book it posts into from its check of the book's
// date until its commit, as the closing of the books does: a closing on
// another workstation cannot move the date past the entries meanwhile and
// leave them in a closed period, out of its opening balances.
TEST_F(SalaryGenOperTest, WhileTheEntriesAreWrittenNoOtherWorkstationMovesTheBooksDate) {
    TSalaryGenOper& g = gen();
    int tries = 0, refused = 0;
    g.BeforeWrite = [&] {
        ++tries;
        // A false result means the other connection could not commit its change of the book's
        // date.
        if (!qx::test::CommittedElsewhere(db->attachment(),
                                          {"UPDATE BuhBooks SET DateActual = '01.04.2024' WHERE Id = 1"}))
            ++refused;
    };
    ASSERT_TRUE(g.GenOper(true));
    // The hook holds references to tries and refused, which are locals of this test, so it is
    // removed before they go.
    g.BeforeWrite = nullptr;
    // Without this check a hook that never ran would look like an update that was not refused.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(entries().empty());
    EXPECT_TRUE(value("SELECT DateActual FROM BuhBooks WHERE Id = 1").isNull());
}

TEST_F(SalaryGenOperTest, APeriodNotAtWorkIsRefusedWithoutTheClosedItem) {
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    TSalaryGenOper& g = gen();
    EXPECT_FALSE(g.GenOper(true));
    EXPECT_EQ(shown, std::vector<std::string>{"Генерация проводок только по периоду в статусе <В работе>"});
    EXPECT_EQ(count("BuhOper"), 0);
}

TEST_F(SalaryGenOperTest, TheProgressAdvancesByStepAndEveryGenerationLeavesItsProtocol) {
    struct Recording : TSalaryScreen {
        struct Progress : TSalaryProgress {
            explicit Progress(std::vector<std::string>& Log) : log(Log) {}
            void Line(const std::string& Text) override { log.push_back(Text); }
            void Step(int Done, int Total, const std::string&) override {
                log.push_back(std::to_string(Done) + "/" + std::to_string(Total));
            }
            std::vector<std::string>& log;
        };
        explicit Recording(std::vector<std::string>& Log) : log(Log) {}
        std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
            log.push_back(Caption);
            return std::make_unique<Progress>(log);
        }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    std::unique_ptr<TSalaryScreen> previous = SetSalaryScreen(std::make_unique<Recording>(log));
    // Puts the earlier screen back even when an ASSERT leaves the test early. It is declared after
    // log, so it is destroyed first and the recording screen never outlives the vector it writes
    // to.
    struct Restore {
        std::unique_ptr<TSalaryScreen>& previous;
        ~Restore() { SetSalaryScreen(std::move(previous)); }
    } restore{previous};
    // The action log is written where the common settings say so.
    auto logged = [this]() -> TSalaryGenOper& {
        // The switch is set after gen(), since gen() loads the settings.
        TSalaryGenOper& g = gen();
        shop->DoWriteTextProtokolToBase = true;
        return g;
    };
    ASSERT_TRUE(logged().GenOper(true));
    // The second generation first removes the two entries of the first.
    log.clear();
    ASSERT_TRUE(logged().GenOper(true));
    // The steps follow three different totals: 2 old entries deleted, 4 rows of the personal
    // accounts calculated, 2 merged entries written.
    EXPECT_EQ(log, (std::vector<std::string>{"Генерация проводок за период 01.03.2024 - 31.03.2024",
                                             "Генерация проводок", "Удаленние ранее сформированных проводок",
                                             "Удаление \"старых\" проводок", "1/2", "2/2", "Чтение проводок за период",
                                             "Расчет сумм проводок", "1/4", "2/4", "3/4", "4/4",
                                             "Проверка правильности проводок", "Запись проводок", "1/2", "2/2"}));
    // A refused period shows no progress and still leaves its protocol.
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    log.clear();
    EXPECT_FALSE(logged().GenOper(true));
    EXPECT_TRUE(log.empty());
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT IdAction, IdRecord, Prim FROM BaseAction ORDER BY Id");
    // Two finished generations and the refused one leave one record each, all with period 1 as
    // IdRecord.
    ASSERT_EQ(rows.Rows.size(), 3u);
    for (const auto& r : rows.Rows) {
        EXPECT_EQ(r[0].asInt64(), 4203);
        EXPECT_EQ(r[1].asInt64(), 1);
        EXPECT_EQ(Trim(r[2].asString()), "Генерация проводок за период Март");
    }
}

} // namespace
