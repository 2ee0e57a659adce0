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

#include <string>
#include <vector>

namespace {

// The builders of the personal accounts, recording their calls; one of them
// may be made to fail.
class RecordingAccounts : public TSalaryAccountsService {
public:
    static inline std::vector<std::string> calls;
    static inline std::string failing;
    bool step(const char* Name, std::string& E, int IdSeason) {
        calls.push_back(Name);
        // What a builder writes is taken back with the opening.
        ExecStatement(MainConnectionName, "update sl_SeasonList set Prim = :P where Id = :Id",
                      {{"P", qx::db::Value(std::string(Name))}, {"Id", qx::db::Value(IdSeason)}});
        if (failing != Name) return true;
        E = std::string(Name) + " не выполнено";
        return false;
    }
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
    Currency GetSickListPercent(int, int, TDateTime, int) override { return {}; }
    void ClearExperienceCache() override {}
};

class SalarySeasonsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM ListScripts WHERE Id >= 9300 AND Id < 9400");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        previous = SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary&) {
            return std::unique_ptr<TSalaryService>(std::make_unique<RecordingAccounts>());
        };
        RecordingAccounts::calls.clear();
        RecordingAccounts::failing.clear();
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(handler);
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = previous;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    void setting(const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.FreeCache();
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("УПРАВЛЕНИЕ ПЕРИОДАМИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    TSalarySeasons& seasons() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        TSalarySeasons* s = SalarySeasonsOf(*ShopSalary(*shop));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    void period(int Id, const std::string& Begin, const std::string& End, int State, const std::string& Divisions) {
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, DivisionList, Status) VALUES (:Id, "
             ":N, :B, :E, :S, :D, 0)",
             {{"Id", Id}, {"N", "Период " + std::to_string(Id)}, {"B", Begin}, {"E", End}, {"S", State}, {"D", Divisions}});
    }
    int state(int Id) {
        return int(SelectOneValue(MainConnectionName, "SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id",
                                  {{"Id", qx::db::Value(Id)}})
                       .asInt64());
    }
    std::string last() { return shown.empty() ? std::string() : shown.back(); }

    TSalaryServiceFactory previous;
    MessageHandler handler;
    std::vector<std::string> shown;
};

TEST_F(SalarySeasonsTest, ThePeriodOfADivisionIsTheOnlyOneFoundOrNone) {
    TSalarySeasons& s = seasons();
    struct Case {
        std::string divisions;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{"5,7", true}, {"3,5,7", true}, {"3,5", true}, {"", false}, {"15,57", false}}) {
        exec("DELETE FROM sl_SeasonList");
        period(11, "01.03.2024", "31.03.2024", 1, c.divisions);
        EXPECT_EQ(s.SelectSeason(5, true), c.found ? 11 : 0) << c.divisions;
    }
    // A created period is not offered; a closed one only when not only the open ones are asked.
    exec("UPDATE sl_SeasonList SET SeasonState = 0, DivisionList = '5'");
    EXPECT_EQ(s.SelectSeason(0, false), 0);
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    EXPECT_EQ(s.FindOpenSeason(0), 0);
    EXPECT_EQ(s.SelectSeason(0, false), 11);
    // Several: the chooser asks, and without a screen the choice is cancelled.
    period(12, "01.04.2024", "30.04.2024", 2, "5");
    EXPECT_EQ(s.SelectSeason(0, false), -1);
}

TEST_F(SalarySeasonsTest, PeriodsAreOpenedInTheirOrderWhereTheSettingsSaySo) {
    setting("LetInConsistentSeason", skBool, "0");
    TSalarySeasons& s = seasons();
    ASSERT_FALSE(s.LetInConsistentSeason);
    period(1, "01.01.2024", "31.01.2024", 1, "1,2");
    s.DateEnd = TDateTime::fromDate(2024, 1, 31);
    struct Case {
        int mode, laterState;
        std::string laterDivisions, list;
        bool allowed;
    };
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
        EXPECT_EQ(s.CheckSeasonOrder(c.mode, c.list, error), c.allowed) << c.mode << " " << c.laterDivisions;
        EXPECT_EQ(error, c.allowed ? "" : "Запрещено непоследовательное закрытие/открытие периодов.\r"
                                          "Найден период в недопустимом статусе <Период 2>");
    }
}

TEST_F(SalarySeasonsTest, OpeningRunsTheBuildersAndOpensThePeriodOnce) {
    TSalarySeasons& s = seasons();
    period(3, "01.03.2024", "31.03.2024", 0, "");
    s.IdSeason = 3;
    ASSERT_TRUE(s.OpenSeason()) << last();
    EXPECT_EQ(last(), "Период открыт !!!");
    EXPECT_EQ(RecordingAccounts::calls, (std::vector<std::string>{"payorders", "kart", "buffer"}));
    EXPECT_EQ(state(3), 1);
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
    s.IdSeason = 0;
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_EQ(last(), "Ошибка при открытии периода: Не найден указанный период (Id=0)");
}

TEST_F(SalarySeasonsTest, AFailingBuilderOrScriptLeavesThePeriodAsItWas) {
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9301, 0, 'SEAS1', "
         "'SEAS1', :T, 0, 0)",
         {{"T", std::string("begin\n  SalarySeasons.ErrorMessage := 'Нельзя';\nend.")}});
    period(4, "01.04.2024", "30.04.2024", 0, "");
    {
        TSalarySeasons& s = seasons();
        s.IdSeason = 4;
        RecordingAccounts::failing = "buffer";
        EXPECT_FALSE(s.OpenSeason());
        EXPECT_EQ(last(), "Ошибка при открытии периода: buffer не выполнено");
        EXPECT_EQ(state(4), 0);
        // What the builders before it wrote is gone too.
        EXPECT_TRUE(SelectOneValue(MainConnectionName, "SELECT Prim FROM sl_SeasonList WHERE Id = 4").isNull());
    }
    setting("sIdScriptBeforeOpen", skTableValue, "9301");
    TSalarySeasons& s = seasons();
    ASSERT_EQ(s.sIdScriptBeforeOpen, 9301);
    RecordingAccounts::calls.clear();
    RecordingAccounts::failing.clear();
    s.IdSeason = 4;
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_TRUE(RecordingAccounts::calls.empty());
    EXPECT_EQ(last(), "Ошибка при открытии периода: Нельзя");
    EXPECT_EQ(state(4), 0);
}

TEST_F(SalarySeasonsTest, APeriodClaimedByAnotherWorkstationIsNotOpened) {
    TSalarySeasons& s = seasons();
    period(5, "01.05.2024", "31.05.2024", 0, "");
    std::string holder;
    TDateTime since;
    // The claim this workstation holds already stands for another run.
    ASSERT_TRUE(shop->ClaimProcess(TSalarySeasons::ProcessIdOf(5), holder, since));
    s.IdSeason = 5;
    EXPECT_FALSE(s.OpenSeason());
    EXPECT_TRUE(last().starts_with("Ошибка при открытии периода: Период обрабатывается на рабочей станции ")) << last();
    EXPECT_TRUE(RecordingAccounts::calls.empty());
    EXPECT_EQ(state(5), 0);
    shop->ReleaseProcess(TSalarySeasons::ProcessIdOf(5));
    EXPECT_TRUE(s.OpenSeason());
}

// The process SALARYSEASONOPEN opens the period only for a holder of
// operation 6 of the register, whichever way it is started.
TEST_F(SalarySeasonsTest, TheOpeningProcessAsksOperationSixOfTheRegister) {
    seasons();
    period(6, "01.06.2024", "30.06.2024", 0, "");
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYSEASONOPEN");
    ASSERT_TRUE(p);
    qx::modules::ProcessValues v;
    v.Set("SEASON", "6");
    qx::modules::ProcessContext c{.Shop = *shop, .Values = v};
    user.Rights.SetText("3=,4203,\r\n4203=,1,2,3,\r\n");
    EXPECT_THROW(p->Run(c), qx::modules::ProcessRefused);
    EXPECT_EQ(state(6), 0);
    user.Rights.SetText("3=,4203,\r\n4203=,6,\r\n");
    p->Run(c);
    EXPECT_EQ(state(6), 1);
}

} // namespace
