// The pay periods: the period a salary window is given, the order in which
// periods may be opened, and the opening of a period with its builders,
// scripts, claim and state.

#include "salary/payroll/SalarySeasons.h"

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "platform/db/Firebird.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The builders of the personal accounts, recording their calls; one of them
// may be made to fail.
class RecordingAccounts : public TSalaryAccountsService {
public:
    // Static because the factory builds the service out of the tests' sight: they read the record
    // without holding the object. Static data outlives a test, so SetUp clears it.
    static inline std::vector<std::string> calls;
    // Holds the name of the step that is to fail, one of "kart", "payorders" or "buffer". While it
    // is empty it equals none of them, and each step succeeds.
    static inline std::string failing;
    // Shared body of the three recorded builders. It notes the name first, then marks the period's
    // row, and decides about failing last, so a failing builder also appears in the calls and has
    // also written something that must be undone.
    bool step(const char* Name, std::string& E, int IdSeason) {
        calls.push_back(Name);
        // What a builder writes is taken back with the opening.
        ExecStatement(MainConnectionName, "update sl_SeasonList set Prim = :P where Id = :Id",
                      {{"P", qx::db::Value(std::string(Name))}, {"Id", qx::db::Value(IdSeason)}});
        // E is filled for the failing step alone; OpenSeason puts this text after its own prefix,
        // giving for instance "Ошибка при открытии периода: buffer не выполнено".
        if (failing != Name) return true;
        E = std::string(Name) + " не выполнено";
        return false;
    }
    // Succeeds without recording, as do the other overrides that do not go through step. A call to
    // one of them therefore doesn't disturb the list of names the tests compare.
    bool MakeConstIOListByKart(int, int, int, bool, std::string&) override { return true; }
    bool CreateSeasonKartIndex(int Id, std::string_view, std::string& E, TSeasonKartIndexOptions&, TDateTime,
                               TDateTime) override {
        return step("kart", E, Id);
    }
    bool MakeConstIOFromPayOrders(int Id, std::string& E, TDateTime, TDateTime) override { return step("payorders", E, Id); }
    bool WriteBufferToAccounts(int Id, std::string_view, TDateTime, TDateTime, std::string& E) override {
        return step("buffer", E, Id);
    }
    bool MoveOrderRowsToBuffer(int, std::string&) override { return true; }
    bool DeleteEmployeeKart(int, int, std::string&, bool, std::vector<std::string>, std::string_view) override {
        return true;
    }
    int GetExperience(int, int, TDateTime) override { return 0; }
    double GetPercentByExperience(int, int) override { return 0; }
    Currency GetPercentByScale(int, int, int, TDateTime) override { return {}; }
    void ClearExperienceCache() override {}
};

// Base of both suites in this file. It swaps three process-wide things, MainShop, the factory of
// the personal accounts and the message handler, and TearDown has to put each back or later tests
// would run with them. The helpers write rows straight to the database, while seasons() loads the
// settings and hands out the object under test.
class SalarySeasonsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // Periods, settings and process claims left by an earlier test would change what is found
        // here, so these tables start empty. Scripts are removed by id range instead, which leaves
        // the other rows of ListScripts alone.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList"})
            exec(std::string("DELETE FROM ") + t);
        // The range is half open: the ids 9301 and 9302 used by the tests fall into it, 9400 does
        // not.
        exec("DELETE FROM ListScripts WHERE Id >= 9300 AND Id < 9400");
        // The group row has to exist before setting() files its values under group 7.
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The factory is copied before the next statement overwrites the same slot; swapping the
        // two would save the recording factory and lose the real one.
        previous = SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary&) {
            return std::unique_ptr<TSalaryService>(std::make_unique<RecordingAccounts>());
        };
        RecordingAccounts::calls.clear();
        RecordingAccounts::failing.clear();
        // Every message is stored and then given its default answer, so the operations run without
        // a user and the tests can read the texts. The handler captures this, so it must not stay
        // installed after the fixture is gone.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    // Undoes SetUp before the base class takes the shop down. The handler goes first, since it
    // refers to this fixture, and MainShop is cleared while the shop it points to still exists.
    void TearDown() override {
        SetMessageHandler(handler);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = previous;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Replaces one stored setting. Call it before seasons(), which does the loading: a value
    // written afterwards isn't seen by an object that was loaded earlier.
    void setting(const char* Key, int Kind, const std::string& Value) {
        // Names are kept in upper case in the table, so the key is raised before the old row is
        // looked for; "LetInConsistentSeason" is stored as LETINCONSISTENTSEASON.
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        // The row was deleted by plain SQL, past the settings object, so its cache is dropped
        // before the new value is added.
        settings.FreeCache();
        // The group is set just for this one addition and returned to 0 afterwards, so that later
        // additions don't land in group 7.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("УПРАВЛЕНИЕ ПЕРИОДАМИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // Loads the settings and modules afresh and returns the periods object of the shop's salary.
    // Each call picks up what the test has stored so far, which is why a test that changes a
    // setting midway calls it again. Fields set by hand, such as IdSeason, are set after this
    // call.
    TSalarySeasons& seasons() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        // Scripts held from an earlier load are dropped, because tests write ListScripts rows
        // under the same ids with different bodies.
        shop->scripter().Scripts.Clear();
        TSalarySeasons* s = SalarySeasonsOf(*ShopSalary(*shop));
        // EXPECT and not ASSERT: the fatal form needs a function returning void, and this one
        // returns a reference.
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Inserts a period row. The states used are 0 for created, 1 for open and 2 for closed. Dates
    // are passed as dd.mm.yyyy text, and Divisions is the list of division numbers. The name is
    // built as "Период " plus the id, and the error texts checked below quote it, so the two must
    // stay in step.
    void period(int Id, const std::string& Begin, const std::string& End, int State, const std::string& Divisions) {
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, DivisionList, Status) VALUES (:Id, "
             ":N, :B, :E, :S, :D, 0)",
             {{"Id", Id}, {"N", "Период " + std::to_string(Id)}, {"B", Begin}, {"E", End}, {"S", State}, {"D", Divisions}});
    }
    // Asks the table and not the periods object, so the tests see what an operation really left in
    // the database.
    int state(int Id) {
        return int(SelectOneValue(MainConnectionName, "SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id",
                                  {{"Id", qx::db::Value(Id)}})
                       .asInt64());
    }
    // The newest message, or an empty text if nothing has been shown yet. Tests also stream it
    // into their assertions, where it tells why an operation returned false.
    std::string last() { return shown.empty() ? std::string() : shown.back(); }

    TSalaryServiceFactory previous;
    MessageHandler handler;
    // Grows through the whole test and isn't cleared between steps, so last() is to be read right
    // after the operation it belongs to.
    std::vector<std::string> shown;
};

// Division 5 has to be matched as a whole member of the list. The cases put it first, in the
// middle and last, and "15,57" contains the digit 5 twice without naming division 5.
TEST_F(SalarySeasonsTest, ThePeriodOfADivisionIsTheOnlyOneFoundOrNone) {
    TSalarySeasons& s = seasons();
    struct Case {
        std::string divisions;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{"5,7", true}, {"3,5,7", true}, {"3,5", true}, {"", false}, {"15,57", false}}) {
        // One period at a time: with a second candidate the result would depend on the chooser and
        // not on the division list alone.
        exec("DELETE FROM sl_SeasonList");
        period(11, "01.03.2024", "31.03.2024", 1, c.divisions);
        EXPECT_EQ(s.SelectSeason(5, true), c.found ? 11 : 0) << c.divisions;
    }
    // A created period is not offered; a closed one only when not only the open ones are asked.
    exec("UPDATE sl_SeasonList SET SeasonState = 0, DivisionList = '5'");
    // Division 0 sets no condition on the list: further down the same call finds period 11, whose
    // list is "5". Here the state 0 alone keeps the period from being offered.
    EXPECT_EQ(s.SelectSeason(0, false), 0);
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    // The period is now closed, so the search for an open one answers 0, while SelectSeason with
    // false as its second argument still returns 11.
    EXPECT_EQ(s.FindOpenSeason(0), 0);
    EXPECT_EQ(s.SelectSeason(0, false), 11);
    // Several: the chooser asks, and without a screen the choice is cancelled.
    period(12, "01.04.2024", "30.04.2024", 2, "5");
    // Three answers have to be told apart: an id for a choice made, 0 when there is nothing to
    // choose, and -1 when the choice was cancelled. Periods 11 and 12 both qualify here, so 0
    // would be wrong.
    EXPECT_EQ(s.SelectSeason(0, false), -1);
}

// The values are stored, loaded, and then changed behind the loaded object. Answers that still
// show the old values prove that reading a setting doesn't go to the table.
TEST_F(SalarySeasonsTest, ScriptsReadThePeriodSettingsFromTheCacheWithoutAQuery) {
    setting("LetInConsistentSeason", skBool, "0");
    setting("sIdScriptBeforeClose", skTableValue, "9301");
    seasons();
    TShopSalary& salary = *ShopSalary(*shop);
    // Changed in the store after the load: the cache answers what was read.
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE VarName = 'LETINCONSISTENTSEASON'");
    exec("UPDATE CommonSetting SET VarValue = '9302' WHERE VarName = 'SIDSCRIPTBEFORECLOSE'");
    EXPECT_EQ(salary.GetSettingValue("LetInConsistentSeason"), "0");
    EXPECT_EQ(salary.GetSettingValue("sIdScriptBeforeClose"), "9301");
    // The test stores neither this setting nor the next, and SetUp emptied the table, so "0" and
    // "1" are the defaults that take effect without a stored value.
    EXPECT_EQ(salary.GetSettingValue("sIdScriptAfterClear"), "0");
    EXPECT_EQ(salary.GetSettingValue("FillSheetTimeInOpen"), "1");
    // The two archive flags are the closing's own.
    for (const char* own : {"WriteIOPrimToArchive", "CheckExistFieldInArc"})
        EXPECT_EQ(salary.SettingsCache.GetString(own), "") << own;
}

// Calls CheckSeasonOrder directly, with period 1 as the one worked on and period 2 as the later
// one. A later period stands in the way if it shares a division with the given list and its state
// conflicts with the mode: state 2 in mode 2, states 0 and 1 in mode 1.
TEST_F(SalarySeasonsTest, PeriodsAreOpenedInTheirOrderWhereTheSettingsSaySo) {
    setting("LetInConsistentSeason", skBool, "0");
    TSalarySeasons& s = seasons();
    // If the setting had not been loaded the order wouldn't be checked, and the refusing cases
    // below would fail for a misleading reason.
    ASSERT_FALSE(s.LetInConsistentSeason);
    period(1, "01.01.2024", "31.01.2024", 1, "1,2");
    // Set by hand because the check is called without the opening that reads the dates from the
    // row. Period 2 begins on 1 February, after this date, and so counts as later.
    s.DateEnd = TDateTime::fromDate(2024, 1, 31);
    struct Case {
        int mode, laterState;
        std::string laterDivisions, list;
        bool allowed;
    };
    // Lists are compared by their members: "2" meets "1,2" while "3" doesn't. The fifth case
    // passes "1;2" and is still refused over division 2, so a semicolon separates as well as a
    // comma.
    for (const Case& c : std::vector<Case>{{2, 2, "2", "1,2", false},
                                           {2, 2, "3", "1,2", true},
                                           {2, 2, "", "1,2", false},
                                           {2, 1, "2", "1,2", true},
                                           {1, 1, "2", "1;2", false},
                                           {1, 2, "2", "1,2", true},
                                           {1, 0, "3", "", false}}) {
        exec("DELETE FROM sl_SeasonList WHERE Id = 2");
        period(2, "01.02.2024", "29.02.2024", c.laterState, c.laterDivisions);
        std::string error;
        // An allowed case must also leave the error text untouched; a refused one names the later
        // period that is in the way, not the one being worked on.
        EXPECT_EQ(s.CheckSeasonOrder(c.mode, c.list, error), c.allowed) << c.mode << " " << c.laterDivisions;
        EXPECT_EQ(error, c.allowed ? "" : "Запрещено непоследовательное закрытие/открытие периодов.\r"
                                          "Найден период в недопустимом статусе <Период 2>");
    }
}

// Goes through the states a period can be opened from. States 0 and 1 are accepted and end in 1,
// state 2 is refused, and an id without a row is reported as not found.
TEST_F(SalarySeasonsTest, OpeningRunsTheBuildersAndOpensThePeriodOnce) {
    TSalarySeasons& s = seasons();
    period(3, "01.03.2024", "31.03.2024", 0, "");
    s.IdSeason = 3;
    ASSERT_TRUE(s.OpenSeason()) << last();
    EXPECT_EQ(last(), "Период открыт !!!");
    // The order is part of the expectation: payment orders first, then the card index, then the
    // buffer written to the accounts.
    EXPECT_EQ(RecordingAccounts::calls, (std::vector<std::string>{"payorders", "kart", "buffer"}));
    EXPECT_EQ(state(3), 1);
    // The test set nothing but IdSeason, so this date shows that the opening filled the object's
    // fields from the period's row.
    EXPECT_EQ(s.DateEnd, TDateTime::fromDate(2024, 3, 31));

    // An open period is built again and stays open.
    RecordingAccounts::calls.clear();
    ASSERT_TRUE(s.OpenSeason());
    EXPECT_EQ(RecordingAccounts::calls.size(), 3u);
    EXPECT_EQ(state(3), 1);

    // A closed one is refused before anything runs.
    exec("UPDATE sl_SeasonList SET SeasonState = 2 WHERE Id = 3");
    RecordingAccounts::calls.clear();
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_TRUE(RecordingAccounts::calls.empty());
    EXPECT_EQ(last(), "Ошибка при открытии периода: Указанный период <Период 3> (Id=3) находится в недопустимом статусе");
    // No period has the id 0, so the search for the row fails and the message carries the id
    // instead of a name.
    s.IdSeason = 0;
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_EQ(last(), "Ошибка при открытии периода: Не найден указанный период (Id=0)");
}

// Compares the complete list of progress lines, so a missing, extra or misplaced step fails the
// test. The three cases differ solely in how the time sheet is kept.
TEST_F(SalarySeasonsTest, TheOpeningShowsItsStepsAndTheSchedulesSummaryOnlyForASheetKeptByDays) {
    // A screen that writes everything into one list. Captions go in with square brackets, which
    // keeps a window's title apart from its lines. Both structs hold references to the test's log,
    // so the log must outlive them.
    struct Lines : TSalaryScreen {
        struct Window : TSalaryProgress {
            explicit Window(std::vector<std::string>& Log) : log(Log) {}
            void Line(const std::string& Text) override { log.push_back(Text); }
            std::vector<std::string>& log;
        };
        explicit Lines(std::vector<std::string>& Log) : log(Log) {}
        std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
            log.push_back("[" + Caption + "]");
            return std::make_unique<Window>(log);
        }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    std::unique_ptr<TSalaryScreen> previous = SetSalaryScreen(std::make_unique<Lines>(log));
    // Gives the earlier screen back on each way out, including the early return of a failed
    // ASSERT. It is declared after log and previous and is therefore destroyed before them, so the
    // recording screen is gone before the log it writes to.
    struct Restore {
        std::unique_ptr<TSalaryScreen>& previous;
        ~Restore() { SetSalaryScreen(std::move(previous)); }
    } restore{previous};
    // The script's body is empty: its one purpose is to make the two script steps appear in the
    // log. Both settings below name the same row.
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9302, 0, 'SEAS2', "
         "'SEAS2', 'begin end.', 0, 0)");
    setting("sIdScriptBeforeOpen", skTableValue, "9302");
    setting("sIdScriptAfterOpen", skTableValue, "9302");
    TSalarySeasons& s = seasons();
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_TRUE(sheet);
    period(7, "01.07.2024", "31.07.2024", 0, "");
    const std::string summary = "Вычисление сводных данных по графикам";
    struct Case {
        bool byDays;
        TDateTime since;
        bool summed;
    };
    // Period 7 begins on 1 July 2024. A sheet not kept by days gives no summary, one kept by days
    // since 2 July starts a day too late, and one since 1 July just reaches the first day, so the
    // comparison includes equality.
    for (const Case& c : {Case{false, TDateTime::fromDate(2023, 1, 1), false},
                          Case{true, TDateTime::fromDate(2024, 7, 2), false},
                          Case{true, TDateTime::fromDate(2024, 7, 1), true}}) {
        SCOPED_TRACE(c.summed);
        // Set on the loaded service inside the loop. seasons() ran once before it, so no new
        // loading overwrites the two fields between the cases.
        sheet->IsSheetByDays = c.byDays;
        sheet->DatSaveSheetByDays = c.since;
        log.clear();
        // The first round opens a created period, and the next two open it again from state 1. The
        // steps are the same either way, so the period isn't reset.
        s.IdSeason = 7;
        ASSERT_TRUE(s.OpenSeason()) << last();
        std::vector<std::string> expected = {"[Открытие периода]", "Чтение настроек",
                                             "Выполнение скрипта <Перед открытием периода>"};
        // The summary belongs between the script before the opening and the first builder, hence
        // it is added here and not at the end.
        if (c.summed) expected.push_back(summary);
        for (const char* line : {"Формирование постоянных начислений/удержаний из обязательств по платежам",
                                 "Создание картотеки по открываемому периоду", "Запись информации по Н/У из буфера",
                                 "Выполнение скрипта <После открытия периода>", "Обновление статуса периода"})
            expected.push_back(line);
        EXPECT_EQ(log, expected);
    }
}

// Two ways to fail, at different depths: a builder that fails after others have written, and a
// script that stops the opening before a builder has run. In both cases the state must still be 0.
TEST_F(SalarySeasonsTest, AFailingBuilderOrScriptLeavesThePeriodAsItWas) {
    // The script fails by assigning ErrorMessage of the object it sees as SalarySeasons; it raises
    // nothing. The opening has to look at that text once the script has ended.
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9301, 0, 'SEAS1', "
         "'SEAS1', :T, 0, 0)",
         {{"T", std::string("begin\n  SalarySeasons.ErrorMessage := 'Нельзя';\nend.")}});
    period(4, "01.04.2024", "30.04.2024", 0, "");
    {
        TSalarySeasons& s = seasons();
        s.IdSeason = 4;
        // The last of the three builders is chosen on purpose: by then payorders and kart have
        // already updated Prim, so there is something to take back. The period was inserted
        // without a Prim, and NULL afterwards shows that it was.
        RecordingAccounts::failing = "buffer";
        EXPECT_FALSE(s.OpenSeason());
        EXPECT_EQ(last(), "Ошибка при открытии периода: buffer не выполнено");
        EXPECT_EQ(state(4), 0);
        // What the builders before it wrote is gone too.
        EXPECT_TRUE(SelectOneValue(MainConnectionName, "SELECT Prim FROM sl_SeasonList WHERE Id = 4").isNull());
    }
    setting("sIdScriptBeforeOpen", skTableValue, "9301");
    // Loaded a second time because the script setting was stored after the first load; the next
    // line confirms that the id has arrived.
    TSalarySeasons& s = seasons();
    ASSERT_EQ(s.sIdScriptBeforeOpen, 9301);
    RecordingAccounts::calls.clear();
    // No builder may fail in this half, so that the script remains the sole reason for the
    // refusal.
    RecordingAccounts::failing.clear();
    s.IdSeason = 4;
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_TRUE(RecordingAccounts::calls.empty());
    EXPECT_EQ(last(), "Ошибка при открытии периода: Нельзя");
    EXPECT_EQ(state(4), 0);
}

// The claim is kept per period through ProcessIdOf. Opening takes it itself, and so fails if it is
// taken already, even by the same workstation, and succeeds once it has been released.
TEST_F(SalarySeasonsTest, APeriodClaimedByAnotherWorkstationIsNotOpened) {
    TSalarySeasons& s = seasons();
    period(5, "01.05.2024", "31.05.2024", 0, "");
    std::string holder;
    TDateTime since;
    // The claim this workstation holds already stands for another run.
    ASSERT_TRUE(shop->ClaimProcess(TSalarySeasons::ProcessIdOf(5), holder, since));
    s.IdSeason = 5;
    EXPECT_FALSE(s.OpenSeason());
    // The name of the workstation that follows differs between machines, so the fixed beginning
    // alone is compared.
    EXPECT_TRUE(last().starts_with("Ошибка при открытии периода: Период обрабатывается на рабочей станции ")) << last();
    EXPECT_TRUE(RecordingAccounts::calls.empty());
    // Refused before any work: no builder was called and the state is unchanged, which lets the
    // same period be opened after the release below.
    EXPECT_EQ(state(5), 0);
    shop->ReleaseProcess(TSalarySeasons::ProcessIdOf(5));
    EXPECT_TRUE(s.OpenSeason());
}

// The process SALARYSEASONOPEN opens the period only for a holder of
// operation 6 of the register, whichever way it is started.
TEST_F(SalarySeasonsTest, TheOpeningProcessAsksOperationSixOfTheRegister) {
    // Called for its loading alone: the process is looked up and run by name, without touching the
    // periods object here.
    seasons();
    period(6, "01.06.2024", "30.06.2024", 0, "");
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYSEASONOPEN");
    ASSERT_TRUE(p);
    qx::modules::ProcessValues v;
    v.Set("SEASON", "6");
    qx::modules::ProcessContext c{.Shop = *shop, .Values = v};
    // The line for 4203 lists the granted operations between commas. It grants 1, 2 and 3 but not
    // 6, so the run must end in ProcessRefused; the second text grants 6 alone and the same
    // context goes through.
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3,\r\n");
    EXPECT_THROW(p->Run(c), qx::modules::ProcessRefused);
    EXPECT_EQ(state(6), 0);
    user.Rights.SetText("3=,4203,\r\n4203=,6,\r\n");
    p->Run(c);
    EXPECT_EQ(state(6), 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Closing, reopening and clearing

namespace {

// The progress windows of the operations: a window's steps by its caption.
class SeasonStepsScreen : public TSalaryScreen {
public:
    // Ignores the text lines and keeps the pairs of rows done and rows in total, in the order they
    // were reported.
    struct Window : TSalaryProgress {
        explicit Window(std::vector<std::pair<int, int>>& Steps) : steps(Steps) {}
        void Line(const std::string&) override {}
        void Step(int Done, int Total, const std::string&) override { steps.emplace_back(Done, Total); }
        std::vector<std::pair<int, int>>& steps;
    };
    // The window writes into the entry for its caption, which is created at first use. References
    // into a std::map stay valid when more captions are added, so several windows can be alive at
    // once. Windows with the same caption continue the same list.
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        return std::make_unique<Window>(steps[Caption]);
    }
    std::map<std::string, std::vector<std::pair<int, int>>> steps;
};

// Adds the tables that closing, archiving and clearing touch. The checks read raw rows, so ids and
// amounts are chosen to tell the rows apart.
class SalarySeasonsCloseTest : public SalarySeasonsTest {
protected:
    void SetUp() override {
        SalarySeasonsTest::SetUp();
        clean();
    }
    // Also called at the start of loop rounds, where the previous round has left periods, cards or
    // archive rows with the same ids.
    void clean() {
        for (const char* t : {"sl_SeasonList", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_IODocument", "sl_EmployeeTaxData",
                              "sl_PASheetByDays", "sl_PABuhSchets", "sl_ArcEmpKartBySeason", "sl_ArcPersonalAccount",
                              "sl_ArcIODocument", "sl_ArcEmployeeTaxData", "sl_ArcPASheetByDays", "sl_ArcPABuhSchets",
                              "sl_PASource", "sl_EmployeeKart", "sl_OffWorkDays", "sl_WTNormContents"})
            exec(std::string("DELETE FROM ") + t);
    }
    // Inserts an employee's card for one period; Kart is the employee's id and Status is 1 for a
    // calculated card, 0 for one still to be calculated. End is stored as given: nothing here
    // makes it agree with opening balance plus In minus Out minus Given, so a test that needs
    // consistent cards has to supply them.
    void card(int Id, int Season, int Kart, int Balance0, int In, int Out, int Given, int End, int Status) {
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, "
             "BalanceEnd, Status) VALUES (:Id, :S, :K, :B, :I, :O, :G, :E, :St)",
             {{"Id", Id}, {"S", Season}, {"K", Kart}, {"B", Balance0}, {"I", In}, {"O", Out}, {"G", Given}, {"E", End},
              {"St", Status}});
    }
    // The card starts with status 0, open; closing a period sets -1 for those dismissed by its
    // end.
    void employeeCard(int Id, const std::string& Dismissal) {
        exec("INSERT INTO sl_EmployeeKart (Id, Status, DateOfDismissal) VALUES (:Id, 0, :D)", {{"Id", Id}, {"D", Dismissal}});
    }
    qx::db::Value one(const std::string& Sql, const TSqlParamValues& Params = {}) { return value(Sql, Params); }
    // Both texts are pasted into the statement, so Table may hold joins with aliases and Where may
    // use them. The archive tests rely on that to check links.
    int64_t count(const std::string& Table, const std::string& Where = "") {
        return one("SELECT COUNT(*) FROM " + Table + (Where.empty() ? "" : " WHERE " + Where)).asInt64();
    }
    Currency money(const std::string& Sql) { return one(Sql).toMoney(); }
};

// January closed with employee A ending at 1500.00: the later open cards of
// A take the balance that follows from the periods before them, closed ones
// pass it on unwritten, cards of employees January has none of keep theirs;
// the card of an employee dismissed on January's last day is closed, one
// dismissed on the first of February not. Reopened, January gives the cards
// back and carries its balance again.
TEST_F(SalarySeasonsCloseTest, ClosingCarriesTheBalancesForwardAndReopeningCarriesThemAgain) {
    // The two rounds differ in February's state. Open, it takes the new balance itself; closed, it
    // is left as it is and March, the next open period, shows the result.
    for (const int februaryState : {1, 2}) {
        clean();
        period(1, "01.01.2024", "31.01.2024", 1, "");
        period(2, "01.02.2024", "29.02.2024", februaryState, "");
        period(3, "01.03.2024", "31.03.2024", 1, "");
        employeeCard(101, "31.01.2024");
        employeeCard(102, "01.02.2024");
        card(11, 1, 101, 0, 1500, 0, 0, 1500, 1);
        card(12, 1, 102, 0, 0, 0, 0, 0, 1);
        // February's own movements cancel out: 300 in, 100 out and 200 given. With January's 1500
        // in place of 1000 the end is 1500 + 300 - 100 - 200 = 1500, the amount expected for March
        // in both rounds.
        card(21, 2, 101, 1000, 300, 100, 200, 1000, 1);
        // With February open, March already starts from 1500, so there is nothing to write and its
        // status stays 1. With February closed it starts from a wrong 700 and has to be corrected
        // to 1500 and marked for calculation.
        card(31, 3, 101, februaryState == 1 ? 1500 : 700, 0, 0, 0, 0, 1);
        // January has no card for employee 103, so no balance reaches this one and its 50 must
        // survive closing and reopening.
        card(32, 3, 103, 50, 0, 0, 0, 50, 1);
        TSalarySeasons& s = seasons();
        s.IdSeason = 1;
        s.ToArchive = false;
        auto screen = std::make_unique<SeasonStepsScreen>();
        SeasonStepsScreen* recorded = screen.get();
        auto previousScreen = SetSalaryScreen(std::move(screen));
        const bool closed = s.CloseSeason();
        // Takes the recording screen back and keeps it alive until the end of the round; recorded
        // points into it and is read below. It is done before the ASSERT, so a failed closing
        // doesn't leave the screen installed.
        const std::unique_ptr<TSalaryScreen> used = SetSalaryScreen(std::move(previousScreen));
        ASSERT_TRUE(closed) << last();
        EXPECT_EQ(last(), "Период закрыт !!!");
        // The carry-over counts January's two cards, then the three later ones.
        EXPECT_EQ(recorded->steps["Закрытие периода: Пересчет сальдо по более поздним периодам"],
                  (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}}));
        EXPECT_EQ(state(1), 2);
        EXPECT_EQ(one("SELECT IsInArchive FROM sl_SeasonList WHERE Id = 1").asInt64(), 0);
        // Without the archive the closed period's cards stay in the working table.
        EXPECT_EQ(count("sl_EmpKartBySeason", "IdSeason = 1"), 2);
        if (februaryState == 1) {
            EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 21"), Currency(1500));
            EXPECT_EQ(money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 21"), Currency(1500));
            EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 21").asInt64(), 0);
            // March already holds what follows from February: not written.
            EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 31").asInt64(), 1);
        } else {
            EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 21"), Currency(1000));
            EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 21").asInt64(), 1);
            EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 31"), Currency(1500));
            EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 31").asInt64(), 0);
        }
        EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 32"), Currency(50));
        EXPECT_EQ(one("SELECT Status FROM sl_EmployeeKart WHERE Id = 101").asInt64(), -1);
        EXPECT_EQ(one("SELECT Status FROM sl_EmployeeKart WHERE Id = 102").asInt64(), 0);

        // Reopened: the dismissed card is open again, the later open cards
        // take January's balance and are to be calculated again.
        exec("UPDATE sl_EmpKartBySeason SET Status = 1 WHERE IdSeason > 1");
        // The later cards were all marked calculated just before, so a status of 0 found below can
        // come from nothing but the reopening.
        ASSERT_TRUE(s.ReopenSeason()) << last();
        EXPECT_EQ(last(), "Период восстановлен !!!");
        EXPECT_EQ(state(1), 1);
        EXPECT_EQ(one("SELECT Status FROM sl_EmployeeKart WHERE Id = 101").asInt64(), 0);
        // The first later card in an open period: 21 in February, or 31 in March when February is
        // closed. Either way its opening balance equals January's end, since February's movements
        // add up to nothing.
        const int later = februaryState == 1 ? 21 : 31;
        EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = " + std::to_string(later)),
                  money("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 11"));
        EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = " + std::to_string(later)).asInt64(), 0);
        EXPECT_EQ(one("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 32").asInt64(), 1);
    }
}

TEST_F(SalarySeasonsCloseTest, UncalculatedCardsStopTheClosingWhereTheSettingsSaySo) {
    setting("LetNoCalcAccInClose", skBool, "0");
    period(1, "01.01.2024", "31.01.2024", 1, "");
    // Both cards have status 0, not calculated, which gives the number 2 in the expected message.
    card(11, 1, 101, 0, 0, 0, 0, 0, 0);
    card(12, 1, 102, 0, 0, 0, 0, 0, 0);
    TSalarySeasons& s = seasons();
    s.IdSeason = 1;
    TSeasonRow row;
    // The preparation, asked directly with mode 2 for closing, already refuses. CloseSeason then
    // has to refuse as well and show the reason, with the period still open.
    EXPECT_FALSE(s.PrepareOperation(2, row));
    EXPECT_FALSE(s.CloseSeason());
    EXPECT_EQ(last(), "Ошибка при закрытии периода: Не рассчитано 2 лицевых счетов. Запрещено закрывать период при "
                      "наличии нерассчитанных лицевых счетах");
    EXPECT_EQ(state(1), 1);
}

// A small period to the archive and back: every row gets a new id, the
// links follow the rows, the source of the order-made row follows it.
TEST_F(SalarySeasonsCloseTest, ArchivedAndRestoredAPeriodKeepsItsLinks) {
    period(1, "01.01.2024", "31.01.2024", 1, "");
    employeeCard(101, "15.01.2024");
    card(11, 1, 101, 0, 100, 0, 0, 100, 1);
    card(12, 1, 102, 0, 200, 0, 0, 200, 1);
    exec("INSERT INTO sl_IODocument (Id, IdSeason, NDoc) VALUES (41, 1, '7')");
    // The three account rows differ in what they hang on: 51 has a document and source 0, 52 has
    // no document and source 1, and 53 has NULL as its source. Their sums 100, 150 and 50 serve as
    // names later, when the ids have changed.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc, IdRecordSource, Summa) VALUES "
         "(51, 11, 1, 41, 0, 100)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc, IdRecordSource, Summa) VALUES "
         "(52, 12, 1, 0, 1, 150)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdRecordSource, Summa) VALUES "
         "(53, 12, 1, NULL, 50)");
    exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (61, 51, '02.01.2024', 8)");
    exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, Summa) VALUES (71, 52, 150)");
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdSeason, IdEmployeeKart, Summa) VALUES (81, 1, 101, 13)");
    // The source row for account row 52. It isn't moved to an archive table; its IdPA is pointed
    // at the new row and IsInArchive tells which of the two tables that id belongs to.
    exec("INSERT INTO sl_PASource (Id, IdPA, IsInArchive) VALUES (91, 52, 0)");
    TSalarySeasons& s = seasons();
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_TRUE(sheet);
    sheet->IsSheetByDays = true;
    // January 2024 lies after this date, so the period counts as one whose sheet is kept by days.
    sheet->DatSaveSheetByDays = TDateTime::fromDate(2023, 1, 1);
    s.IdSeason = 1;
    s.ToArchive = true;
    ASSERT_TRUE(s.CloseSeason()) << last();
    EXPECT_EQ(one("SELECT IsInArchive FROM sl_SeasonList WHERE Id = 1").asInt64(), 1);
    EXPECT_EQ(one("SELECT Status FROM sl_EmployeeKart WHERE Id = 101").asInt64(), -1);
    for (const char* t : {"sl_EmpKartBySeason", "sl_PersonalAccount", "sl_IODocument", "sl_EmployeeTaxData",
                          "sl_PASheetByDays", "sl_PABuhSchets"})
        EXPECT_EQ(count(t), 0) << t;
    // Archive rows get ids of their own and remember the former one in IdBeforeArc, which the
    // following checks use to find their way back to rows 11, 12, 41 and 51 to 53.
    EXPECT_EQ(count("sl_ArcEmpKartBySeason", "IdSeason = 1 AND Id NOT IN (11, 12) AND IdBeforeArc IN (11, 12)"), 2);
    EXPECT_EQ(count("sl_ArcPersonalAccount"), 3);
    // Links point to the archive's own rows.
    EXPECT_EQ(count("sl_ArcPersonalAccount pa JOIN sl_ArcEmpKartBySeason e ON e.Id = pa.IdEmpKartBySeason",
                    "(pa.IdBeforeArc = 51 AND e.IdBeforeArc = 11) OR (pa.IdBeforeArc IN (52, 53) AND e.IdBeforeArc = 12)"),
              3);
    EXPECT_EQ(count("sl_ArcPersonalAccount pa JOIN sl_ArcIODocument d ON d.Id = pa.IdDoc",
                    "pa.IdBeforeArc = 51 AND d.IdBeforeArc = 41"),
              1);
    // A NULL source arrives in the archive as 0.
    EXPECT_EQ(one("SELECT IdRecordSource FROM sl_ArcPersonalAccount WHERE IdBeforeArc = 53").asInt64(), 0);
    EXPECT_EQ(count("sl_ArcPASheetByDays s JOIN sl_ArcPersonalAccount pa ON pa.Id = s.IdPersonalAccount",
                    "pa.IdBeforeArc = 51"),
              1);
    EXPECT_EQ(count("sl_ArcPABuhSchets b JOIN sl_ArcPersonalAccount pa ON pa.Id = b.IdPersonalAccount",
                    "pa.IdBeforeArc = 52"),
              1);
    // Two things must change together here: the id now names an archive row, and the flag says so.
    // One without the other would make the id point into the wrong table.
    EXPECT_EQ(count("sl_PASource ps JOIN sl_ArcPersonalAccount pa ON pa.Id = ps.IdPA",
                    "pa.IdBeforeArc = 52 AND ps.IsInArchive = 1"),
              1);

    ASSERT_TRUE(s.ReopenSeason()) << last();
    EXPECT_EQ(one("SELECT IsInArchive FROM sl_SeasonList WHERE Id = 1").asInt64(), 0);
    // The dismissed employee's card is open again, found among the cards back from the archive.
    EXPECT_EQ(one("SELECT Status FROM sl_EmployeeKart WHERE Id = 101").asInt64(), 0);
    for (const char* t : {"sl_ArcEmpKartBySeason", "sl_ArcPersonalAccount", "sl_ArcIODocument", "sl_ArcEmployeeTaxData",
                          "sl_ArcPASheetByDays", "sl_ArcPABuhSchets"})
        EXPECT_EQ(count(t), 0) << t;
    // Coming back doesn't restore the former ids: the rows are numbered anew a second time, so
    // whatever referred to them has to be moved along again.
    EXPECT_EQ(count("sl_EmpKartBySeason", "IdSeason = 1 AND Id NOT IN (11, 12)"), 2);
    EXPECT_EQ(count("sl_PersonalAccount", "Id NOT IN (51, 52, 53)"), 3);
    EXPECT_EQ(count("sl_IODocument", "Id <> 41"), 1);
    // No row points past the rows it belongs to.
    EXPECT_EQ(count("sl_PersonalAccount pa", "NOT EXISTS (SELECT 1 FROM sl_EmpKartBySeason e WHERE e.Id = "
                                             "pa.IdEmpKartBySeason)"),
              0);
    // From here rows are recognised by their sums, as the ids are new and IdBeforeArc belonged to
    // the archive: 100 is the former row 51 and 150 the former row 52.
    EXPECT_EQ(count("sl_PersonalAccount pa JOIN sl_IODocument d ON d.Id = pa.IdDoc", "pa.Summa = 100"), 1);
    EXPECT_EQ(count("sl_PASheetByDays s JOIN sl_PersonalAccount pa ON pa.Id = s.IdPersonalAccount", "pa.Summa = 100"), 1);
    EXPECT_EQ(count("sl_PABuhSchets b JOIN sl_PersonalAccount pa ON pa.Id = b.IdPersonalAccount", "pa.Summa = 150"), 1);
    EXPECT_EQ(count("sl_PASource ps JOIN sl_PersonalAccount pa ON pa.Id = ps.IdPA",
                    "pa.Summa = 150 AND pa.IdRecordSource = 1 AND ps.IsInArchive = 0"),
              1);
    // The cards' end balances came through both copies unchanged: 100 + 200 = 300.
    EXPECT_EQ(money("SELECT SUM(BalanceEnd) FROM sl_EmpKartBySeason WHERE IdSeason = 1"), Currency(300));
}

// A working card index that holds rows of an archived period keeps the
// period from coming back: it stays closed with its data in the archive.
TEST_F(SalarySeasonsCloseTest, AnArchivedPeriodIsNotRestoredOverRowsOfItInTheWorkingTables) {
    period(1, "01.01.2024", "31.01.2024", 1, "");
    card(11, 1, 101, 0, 100, 0, 0, 100, 1);
    TSalarySeasons& s = seasons();
    s.IdSeason = 1;
    s.ToArchive = true;
    ASSERT_TRUE(s.CloseSeason()) << last();
    ASSERT_EQ(count("sl_ArcEmpKartBySeason", "IdSeason = 1"), 1);
    // A card of the archived period is put into the working table after the closing, so bringing
    // the archive back would mix two sets of rows for one period.
    card(12, 1, 102, 0, 0, 0, 0, 0, 1);
    EXPECT_FALSE(s.ReopenSeason());
    EXPECT_EQ(last(), "Ошибка при открытием закрытого периода: Нарушена целостность данных !!! В sl_EmpKartBySeason "
                      "найдены записи по закрываемому периоду. Обратитесь к администратору системы");
    EXPECT_EQ(state(1), 2);
    EXPECT_EQ(one("SELECT IsInArchive FROM sl_SeasonList WHERE Id = 1").asInt64(), 1);
    EXPECT_EQ(count("sl_ArcEmpKartBySeason", "IdSeason = 1"), 1);
    // The one row counted is card 12 from this test; the archived card has not been added to it.
    EXPECT_EQ(count("sl_EmpKartBySeason", "IdSeason = 1"), 1);
}

// An archive that holds rows of the period already, and an account row
// whose document is missing (found when the third group is copied): the
// closing stops with its text and both sides stay as they were.
TEST_F(SalarySeasonsCloseTest, AnArchiveCopyThatCannotBeMadeLeavesBothSidesAsBefore) {
    struct Case {
        std::string setup, message;
    };
    // The first setup blocks the copy at its start, with a foreign row in the archive. The second
    // gives account row 52 the document 777, which doesn't exist, while row 51 has its document,
    // so the fault shows when other rows have already been copied.
    for (const Case& c : std::vector<Case>{
             {"INSERT INTO sl_ArcEmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdBeforeArc) VALUES (99, 1, 101, 5)",
              "Нарушена целостность данных !!! В архиве (sl_ArcEmpKartBySeason) найдены записи по закрываемому периоду. "
              "Обратитесь к администратору системы"},
             {"INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc) VALUES (52, 11, 1, 777)",
              "Нарушена целостность данных !!! \rНайдены строки документов на начисления/удержания с отсутствующим "
              "заголовком. \rОбратитесь к администратору системы !!!"}}) {
        clean();
        period(1, "01.01.2024", "31.01.2024", 1, "");
        period(2, "01.02.2024", "29.02.2024", 1, "");
        card(11, 1, 101, 0, 100, 0, 0, 100, 1);
        // February's card starts at 0 although January ends at 100. If any part of the carry-over
        // survived the failed closing, this balance would show it.
        card(21, 2, 101, 0, 0, 0, 0, 0, 1);
        exec("INSERT INTO sl_IODocument (Id, IdSeason) VALUES (41, 1)");
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc) VALUES (51, 11, 1, 41)");
        exec(c.setup);
        // Counted after the setup because the cases differ: the first has put one row into the
        // archive itself, the second none.
        const int64_t archived = count("sl_ArcEmpKartBySeason");
        TSalarySeasons& s = seasons();
        s.IdSeason = 1;
        s.ToArchive = true;
        EXPECT_FALSE(s.CloseSeason());
        EXPECT_EQ(last(), "Ошибка при закрытии периода: " + c.message);
        EXPECT_EQ(state(1), 1);
        EXPECT_EQ(count("sl_ArcEmpKartBySeason"), archived);
        EXPECT_EQ(count("sl_ArcIODocument"), 0);
        EXPECT_EQ(count("sl_EmpKartBySeason", "IdSeason = 1"), 1);
        EXPECT_EQ(count("sl_IODocument"), 1);
        EXPECT_EQ(money("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 21"), Currency(0));
    }
}

TEST_F(SalarySeasonsCloseTest, ManyRowsGoInPacketsOfAThousand) {
    // Ids close together are copied as a block, scattered ones row by row.
    for (const int lastId : {2500, 100000}) {
        clean();
        period(1, "01.01.2024", "31.01.2024", 1, "");
        {
            qx::db::Attachment& att = shop->Connection().Attachment();
            qx::db::Transaction tx(att);
            // One prepared statement in one transaction for all the rows. The parameter :Id is
            // used twice, so each card's employee number equals its id and serves below as a copy
            // of the id it had before archiving.
            qx::db::Statement insert(
                att, "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:Id, 1, :Id, 1)");
            for (int i = 1; i <= 2500; ++i) {
                insert.set("Id", qx::db::Value(i == 2500 ? lastId : i));
                insert.execute(tx);
            }
            // The copy has to find the rows, so they are committed before it starts.
            tx.commit();
        }
        TSalarySeasons& s = seasons();
        auto screen = std::make_unique<SeasonStepsScreen>();
        SeasonStepsScreen* recorded = screen.get();
        auto previousScreen = SetSalaryScreen(std::move(screen));
        // CopySeasonData is called on its own here, without the closing that would read the
        // period's row, so the id and the first date are supplied by hand.
        s.IdSeason = 1;
        s.DateBegin = TDateTime::fromDate(2024, 1, 1);
        std::string error;
        // "Arc" is the part that makes the target's name: rows of sl_EmpKartBySeason go to
        // sl_ArcEmpKartBySeason.
        EXPECT_TRUE(s.CopySeasonData("", "Arc", error)) << error;
        // Progress is reported after each packet with the running total: 1000, 2000, and then 2500
        // for the last packet of 500. Both ways of copying must report the same.
        EXPECT_EQ(recorded->steps["Закрытие периода: Перенос данных в архив"],
                  (std::vector<std::pair<int, int>>{{1000, 2500}, {2000, 2500}, {2500, 2500}}))
            << lastId;
        // The returned recording screen is dropped at once, so recorded may not be used after this
        // line.
        SetSalaryScreen(std::move(previousScreen));
        EXPECT_EQ(count("sl_ArcEmpKartBySeason", "IdSeason = 1"), 2500);
        // Each row must carry its own former id and not a neighbour's, whichever way it was
        // copied.
        EXPECT_EQ(count("sl_ArcEmpKartBySeason", "IdBeforeArc = IdEmployeeKart"), 2500);
    }

    TSalarySeasons& s = seasons();
    std::string error;
    EXPECT_TRUE(s.CheckArchiveFields("sl_PersonalAccount", "sl_ArcPersonalAccount", error, ""));
    // The two tables don't belong together, so the check has to find a field without a
    // counterpart. The error gives the target table and the field name in upper case.
    EXPECT_FALSE(s.CheckArchiveFields("sl_PersonalAccount", "sl_ArcPABuhSchets", error, "IdEmpKartBySeason"));
    EXPECT_EQ(error, "Не найдено поле <sl_ArcPABuhSchets.IDINOUT>");
}

// Clearing keeps the rows made by orders with their cards and documents:
// the period is not cleared fully and keeps its state; with only entered
// rows it is "Создан" again.
TEST_F(SalarySeasonsCloseTest, ClearingKeepsTheOrderRowsAndSaysSo) {
    period(1, "01.01.2024", "31.01.2024", 1, "");
    card(11, 1, 101, 0, 0, 0, 0, 0, 1);
    card(12, 1, 102, 0, 0, 0, 0, 0, 1);
    exec("INSERT INTO sl_IODocument (Id, IdSeason) VALUES (41, 1)");
    exec("INSERT INTO sl_IODocument (Id, IdSeason) VALUES (42, 1)");
    // Row 51 has source 1, made by an order, and holds card 11 and document 41. Row 52 has source
    // 0 and is the sole user of card 12 and document 42, which therefore go with it.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc, IdRecordSource) VALUES (51, 11, 1, 41, 1)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdDoc, IdRecordSource) VALUES (52, 12, 1, 42, 0)");
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdSeason) VALUES (81, 1)");
    // The days and the account splits go with their rows only.
    for (const int pa : {51, 52}) {
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (:Id, :Id, '02.01.2024', 8)",
             {{"Id", pa}});
        exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, Summa) VALUES (:Id, :Id, 70, 50)",
             {{"Id", pa}});
    }
    TSalarySeasons& s = seasons();
    s.IdSeason = 1;
    // A partial clearing still returns true; that rows were kept is told by the message and by the
    // unchanged state.
    ASSERT_TRUE(s.ClearSeason()) << last();
    EXPECT_EQ(last(), "Данные по периоду удалены НЕ ПОЛНОСТЬЮ!!!");
    // LIST joins the values with commas, so the result "51" proves both that row 51's details are
    // there and that those of 52 are gone.
    EXPECT_EQ(one("SELECT LIST(IdPersonalAccount) FROM sl_PASheetByDays").asString(), "51");
    EXPECT_EQ(one("SELECT LIST(IdPersonalAccount) FROM sl_PABuhSchets").asString(), "51");
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(count("sl_PersonalAccount"), 1);
    EXPECT_EQ(count("sl_EmpKartBySeason"), 1);
    EXPECT_EQ(count("sl_IODocument"), 1);
    EXPECT_EQ(one("SELECT Id FROM sl_IODocument").asInt64(), 41);
    EXPECT_EQ(count("sl_EmployeeTaxData"), 0);

    // Turns the kept row into an entered one, so nothing holds the period's data any more and the
    // second clearing is complete.
    exec("UPDATE sl_PersonalAccount SET IdRecordSource = 0");
    ASSERT_TRUE(s.ClearSeason()) << last();
    EXPECT_EQ(last(), "Данные по периоду удалены !!!");
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(count("sl_EmpKartBySeason"), 0);
    // Counts can't be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(count("sl_PASheetByDays") + count("sl_PABuhSchets"), 0);
}

// Clearing up to a date takes every period ending by then, its data from
// whichever tables they lie in, and the days off up to the date.
TEST_F(SalarySeasonsCloseTest, ClearingBeforeADateTakesThePeriodsWhereverTheirDataLie) {
    // Period 1 has its card in the archive table and period 2 in the working one; period 3 ends
    // after the date used and has to remain with its card.
    period(1, "01.01.2024", "31.01.2024", 2, "");
    exec("UPDATE sl_SeasonList SET IsInArchive = 1 WHERE Id = 1");
    period(2, "01.02.2024", "29.02.2024", 1, "");
    period(3, "01.03.2024", "31.03.2024", 1, "");
    exec("INSERT INTO sl_ArcEmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdBeforeArc) VALUES (1, 1, 101, 11)");
    card(21, 2, 101, 0, 0, 0, 0, 0, 1);
    card(31, 3, 101, 0, 0, 0, 0, 0, 1);
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason) VALUES (1, 2)");
    for (const auto& [id, day] : {std::pair{1, "10.02.2024"}, std::pair{2, "29.02.2024"}, std::pair{3, "08.03.2024"}})
        exec("INSERT INTO sl_OffWorkDays (Id, Dat) VALUES (:Id, :D)", {{"Id", id}, {"D", std::string(day)}});
    TSalarySeasons& s = seasons();
    // No period ends by 31 December 2023, so the call returns false and deletes nothing.
    EXPECT_FALSE(s.ClearDataBeforeDate(TDateTime::fromDate(2023, 12, 31)));
    EXPECT_EQ(last(), "Ошибка при очистке базы: Не найдено периодов для удаления");
    EXPECT_EQ(count("sl_SeasonList"), 3);

    // The date is period 2's last day and takes that period in, so the limit is inclusive. Of the
    // days off, 10 and 29 February go and 8 March stays.
    ASSERT_TRUE(s.ClearDataBeforeDate(TDateTime::fromDate(2024, 2, 29))) << last();
    EXPECT_EQ(last(), "Данные удалены");
    EXPECT_EQ(one("SELECT LIST(Id) FROM sl_SeasonList").asString(), "3");
    EXPECT_EQ(count("sl_ArcEmpKartBySeason"), 0);
    EXPECT_EQ(count("sl_EmpKartBySeason"), 1);
    EXPECT_EQ(count("sl_WTNormContents"), 0);
    EXPECT_EQ(count("sl_OffWorkDays"), 1);
}

// The operations are processes asking their operation of the register.
TEST_F(SalarySeasonsCloseTest, TheProcessesAskTheirOperationsOfTheRegister) {
    seasons();
    period(1, "01.01.2024", "31.01.2024", 1, "");
    struct Case {
        const char* process;
        int right, stateAfter;
    };
    for (const Case& c : std::vector<Case>{{"SALARYSEASONCLOSE", 5, 2}, {"SALARYSEASONREOPEN", 4, 1},
                                           {"SALARYSEASONCLEAR", 3, 0}}) {
        const qx::modules::Process* p = qx::modules::FindProcess(c.process);
        ASSERT_TRUE(p) << c.process;
        qx::modules::ProcessValues v;
        v.Set("SEASON", "1");
        qx::modules::ProcessContext context{.Shop = *shop, .Values = v};
        // None of the operations 3, 4 and 5 is granted here, so each process must refuse.
        // Afterwards exactly the one it asks for is granted.
        user.Rights.SetText("3=,4203,\r\n4203=,1,2,6,\r\n");
        EXPECT_THROW(p->Run(context), qx::modules::ProcessRefused) << c.process;
        user.Rights.SetText("3=,4203,\r\n4203=," + std::to_string(c.right) + ",\r\n");
        p->Run(context);
        EXPECT_EQ(state(1), c.stateAfter) << c.process;
    }
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYCLEARBEFORE");
    // No rights are set for this run: the register still grants operation 3 from the last round.
    ASSERT_TRUE(p);
    qx::modules::ProcessValues v;
    v.Set("DATE", "31.01.2024");
    qx::modules::ProcessContext context{.Shop = *shop, .Values = v};
    p->Run(context);
    // The period ends on the very date passed, so it is removed and no period is left.
    EXPECT_EQ(count("sl_SeasonList"), 0);
}

} // namespace
