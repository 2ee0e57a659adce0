// The salary module object: the services and script objects its settings
// ask for, the settings cache, the number of workers of periods, the delete
// check of the order tables, and the salary functions of scripts and reports.

#include "salary/payroll/ShopSalary.h"

#include "core/data/ReportVariables.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "core/script/ScriptObjects.h"
#include "core/data/Module.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreHooks.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Stand-ins for the services of the salary section that are built
// elsewhere: each reads the setting the module object asks it about, as the
// real one does in its constructor.
class FakeService : public TSalaryService {
public:
    explicit FakeService(const char* Class) : class_(Class) {}
    Variant ScriptObject() override { return qx::script::hostObject(this, class_); }

private:
    std::string class_;
};

// Turns its setting into a cache entry while it is being built: the choice goes into SettingsCache
// of the module object as "1" or "0". It has no ScriptObject of its own, and no name for it
// appears among the published objects below.
class FakeAccounts : public TSalaryAccountsService {
public:
    explicit FakeAccounts(TShopSalary& Salary) {
        const bool use = Salary.Shop().csCommonSetting->ReadBool("СЧЕТА И ПРОВОДКИ", "UseBuhSchet", true,
                                                                 "Вводить счета к содержимому лицевых счетов");
        Salary.SettingsCache.SetString("UseBuhSchet", use ? "1" : "0");
    }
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

// Reads UseStaff once, in its constructor, so a later change of the setting reaches only the
// service made by the next load. The choice is a position in the list of three answers counted
// from 0, with 1 used when nothing is stored.
class FakeOrders : public TSalaryOrdersService {
public:
    explicit FakeOrders(TShopSalary& Salary) {
        useStaff_ = Salary.Shop().csCommonSetting->ReadChoice(
            "ШТАТНОЕ РАСПИСАНИЕ", "UseStaff",
            "Не используется;Штатное расписание разрешено к использованию;Только из штатного расписания", 1,
            "Использовать штатное расписание");
    }
    Variant ScriptObject() override { return qx::script::hostObject(this, "TSalaryPersonalOrder", "TComponent"); }
    int UseStaff() const override { return useStaff_; }
    // Logs each question before answering it, so a test sees both what was asked and in which
    // spelling. Id 13 is the one refusal; 14 or any other number is allowed.
    bool CanDeleteRecord(const std::string& TableName, int Id) override {
        asked.push_back(TableName + " " + std::to_string(Id));
        return Id != 13;
    }
    // Static because every load of the settings replaces the service: a log inside the object
    // would go with it. It also lasts from one test to the next, so a test that reads it clears it
    // first.
    static inline std::vector<std::string> asked;

private:
    int useStaff_ = 0;
};

// Fills the factory of each service kind with a fake before a test loads the settings. The
// factories and MainShop are global, so whatever is set here has to be taken back in TearDown.
class ShopSalaryTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
        exec("DELETE FROM SettingGroup");
        // Makes a factory for a service that differs from the others only in its script class
        // name. The lambda keeps just the pointer, which is enough because the names passed in are
        // string literals and live as long as the program.
        auto plain = [](const char* Class) {
            return [Class](TShopSalary&) -> std::unique_ptr<TSalaryService> {
                return std::make_unique<FakeService>(Class);
            };
        };
        // This factory and the one of the orders service take the module object itself, since
        // their constructors read settings through it; the plain ones ignore it.
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary& s) {
            return std::unique_ptr<TSalaryService>(std::make_unique<FakeAccounts>(s));
        };
        SalaryServiceFactory(TSalaryServiceKind::Calculation) = plain("TSalaryCalculation");
        SalaryServiceFactory(TSalaryServiceKind::WorkTimeSheet) = plain("TObject");
        SalaryServiceFactory(TSalaryServiceKind::Seasons) = plain("TSalarySeasons");
        SalaryServiceFactory(TSalaryServiceKind::GenOper) = plain("TSalaryGenOper");
        SalaryServiceFactory(TSalaryServiceKind::PersonalOrders) = [](TShopSalary& s) {
            return std::unique_ptr<TSalaryService>(std::make_unique<FakeOrders>(s));
        };
        SalaryServiceFactory(TSalaryServiceKind::Staffs) = plain("TSalaryStaff");
        MainShop = shop.get();
    }
    // The factories are emptied by counting through the kinds, which relies on TSalaryServiceKind
    // running from 0 to kSalaryServiceKinds - 1 without gaps. Left filled, they would hand these
    // fakes to whichever test comes next.
    void TearDown() override {
        MainShop = nullptr;
        for (size_t k = 0; k < kSalaryServiceKinds; ++k) SalaryServiceFactory(TSalaryServiceKind(k)) = {};
        TradeCoreFixture::TearDown();
    }
    // The row that makes the salary group exist. Tests that leave it out get a module object with
    // group 0 and no services.
    void addGroup() { exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')"); }
    // A setting of the salary group.
    void groupSetting(const char* Section, const char* Key, int Kind, const std::string& Value) {
        // AddSetting takes its group from this field, not from an argument. It goes back to 0
        // afterwards, so that a plain AddSetting in a test lands outside the group.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting(Section, Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // Asks for the module object afresh at each call. A reference kept from before
    // LoadSettingsAndModules belongs to the former object, so tests call this again after a load.
    TShopSalary& salary() { return *ShopSalary(*shop); }
};

// Runs one table of settings through repeated loads of the same shop. Each case is compared in
// full, with what must be absent as well as what must be there, so something left over from the
// case before shows up as a failure.
TEST_F(ShopSalaryTest, TheSettingsDecideWhichServicesAndScriptObjectsThereAre) {
    struct Case {
        bool group;
        int useOrders, useStaff;
        bool useBuhSchet;
        std::vector<TSalaryServiceKind> services;
        std::vector<std::string> published;
    };
    using K = TSalaryServiceKind;
    // With the group in place these four are made whatever the three settings say; the cases add
    // to them.
    const std::vector<K> always = {K::PersonalAccounts, K::Calculation, K::WorkTimeSheet, K::Seasons};
    auto with = [&](std::vector<K> more) {
        std::vector<K> all = always;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // UseOrders 1 or 2 brings the orders service, UseBuhSchet brings GenOper, and Staffs needs
    // both orders and a UseStaff above 0. So the second case, with UseOrders 0 and UseStaff 1,
    // gets no Staffs, while the last, with 2 and 1, gets PersonalOrders and Staffs. The published
    // names are compared in order too.
    const Case cases[] = {
        {false, 2, 1, true, {}, {}},
        {true, 0, 1, false, always, {"SalaryCalculation", "SalarySeasons"}},
        {true, 1, 0, true, with({K::GenOper, K::PersonalOrders}),
         {"SalaryCalculation", "SalaryPersonalOrder", "SalarySeasons", "SalaryGenOper"}},
        {true, 2, 1, false, with({K::PersonalOrders, K::Staffs}),
         {"SalaryCalculation", "SalaryPersonalOrder", "SalaryStaffOrder", "SalarySeasons"}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure by its four settings in a row: the last one reads "1210".
        SCOPED_TRACE(std::to_string(c.group) + std::to_string(c.useOrders) + std::to_string(c.useStaff) +
                     std::to_string(c.useBuhSchet));
        exec("DELETE FROM CommonSetting");
        exec("DELETE FROM SettingGroup");
        if (c.group) addGroup();
        // Written under group 7 even when the group has no row. The first case thus shows that the
        // row decides, not the number stored with the settings.
        groupSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", skChoice, std::to_string(c.useOrders));
        groupSetting("ШТАТНОЕ РАСПИСАНИЕ", "UseStaff", skChoice, std::to_string(c.useStaff));
        groupSetting("СЧЕТА И ПРОВОДКИ", "UseBuhSchet", skBool, c.useBuhSchet ? "Да" : "Нет");
        ASSERT_TRUE(settings.AddSetting("ТОРГОВЛЯ", "TradeOnly", nullptr, skString, "чужое", "x"));
        // Every load of the settings makes the module object anew.
        shop->LoadSettingsAndModules();
        TShopSalary& s = salary();
        EXPECT_EQ(shop->ShopSalary, &s);
        EXPECT_EQ(s.GetIdSettingGroup(), c.group ? 7 : 0);
        // Each kind is checked both ways, so an extra service fails the case just as a lacking one
        // does.
        for (size_t k = 0; k < kSalaryServiceKinds; ++k) {
            const bool expected = std::find(c.services.begin(), c.services.end(), K(k)) != c.services.end();
            EXPECT_EQ(s.Service(K(k)) != nullptr, expected) << "service " << k;
        }
        EXPECT_EQ(s.PublishedObjects(), c.published);
        // Settings outside the group are never the salary's.
        EXPECT_EQ(s.GetSettingValue("TradeOnly"), "");
        if (!c.group) {
            EXPECT_EQ(s.GetWorkerCount("1", ""), 0);
        }
        // Looks past the module object's own list into the global script unit. The third case
        // publishes SalaryGenOper and the fourth must not find it, so a load also has to withdraw
        // the names of the object it replaces.
        for (const char* name :
             {"SalaryCalculation", "SalaryPersonalOrder", "SalaryStaffOrder", "SalarySeasons", "SalaryGenOper"}) {
            const bool expected = std::find(c.published.begin(), c.published.end(), name) != c.published.end();
            EXPECT_EQ(bool(qx::script::globalUnit().findLocal(name)), expected) << name;
        }
        // The module object works under group 7 while it loads. If the number stayed there,
        // settings read afterwards by other parts of the shop would be filed under salary.
        EXPECT_EQ(settings.IdSettingGroup, 0);
        // The module's own settings go under the group; without it none is read.
        const TSelectedRows row = SelectRows(MainConnectionName,
                                             "SELECT IdSettingGroup FROM CommonSetting WHERE VarName = 'IDFIRMDEFAULT'");
        if (c.group) {
            // Nothing in this test adds IDFIRMDEFAULT, so the row is there only because the load
            // wrote it. The assertion stops the test before Rows[0] is read from an empty result.
            ASSERT_FALSE(row.Empty());
            EXPECT_EQ(row.Rows[0][0].asInt64(), 7);
        } else {
            EXPECT_TRUE(row.Empty());
        }
    }
    // The objects go with the module object.
    shop.reset();
    EXPECT_FALSE(qx::script::globalUnit().findLocal("SalaryCalculation"));
}

TEST_F(ShopSalaryTest, SettingValuesAreReadOnceWhateverTheCaseOfTheirName) {
    addGroup();
    // Yes/no settings are stored as words but come out of GetSettingValue as "1" or "0"; text
    // settings come out as they were written.
    groupSetting("УПРАВЛЕНИЕ ПЕРИОДАМИ", "IsSeasonByDivision", skBool, "Да");
    groupSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsNightHours", skBool, "Да");
    groupSetting("НАЛОГИ", "TaxText", skString, "ставка 13");
    // The same key outside the group is not the salary's.
    ASSERT_TRUE(settings.AddSetting("ДРУГОЙ", "Alien", nullptr, skString, "чужое", "x"));
    shop->LoadSettingsAndModules();
    TShopSalary& s = salary();
    EXPECT_EQ(s.GetSettingValue("isseasonbydivision"), "1");
    EXPECT_EQ(s.GetSettingValue("IsNightHours"), "1");
    EXPECT_EQ(s.GetSettingValue("TaxText"), "ставка 13");
    EXPECT_EQ(s.GetSettingValue("Alien"), "");
    // An unknown name gives an empty string and no exception, the same answer as for a setting
    // outside the group.
    EXPECT_EQ(s.GetSettingValue("НетТакой"), "");
    // Read once: a later change is seen only by the next module object.
    exec("UPDATE CommonSetting SET VarValue = 'Нет' WHERE VarName = 'ISNIGHTHOURS'");
    // Written straight to the table, past the settings object. The names are in capitals because
    // that is how AddSetting stored them; the values found after the next load confirm that these
    // updates hit their rows.
    exec("UPDATE CommonSetting SET VarValue = 'ставка 20' WHERE VarName = 'TAXTEXT'");
    // Asked in another spelling than the first time on purpose. A cache that told the spellings
    // apart would miss here, go to the table and answer "0".
    EXPECT_EQ(s.GetSettingValue("ISNIGHTHOURS"), "1");
    EXPECT_EQ(s.GetSettingValue("taxtext"), "ставка 13");
    shop->LoadSettingsAndModules();
    // Goes through salary() again, because s still refers to the object that the load has just
    // replaced.
    EXPECT_EQ(salary().GetSettingValue("IsNightHours"), "0");
    EXPECT_EQ(salary().GetSettingValue("TaxText"), "ставка 20");
    // Report settings are read every time.
    exec("DELETE FROM ReportSetting");
    // Inserted by SQL with the name in capitals and group 7, while the calls below ask for it in
    // other spellings.
    exec("INSERT INTO ReportSetting (Id, Section, VarName, VarValue, IdSettingGroup) "
         "VALUES (1, 'ОТЧЕТЫ', 'HEADER', 'Ведомость', 7)");
    EXPECT_EQ(salary().GetReportSettingValue("header"), "Ведомость");
    exec("UPDATE ReportSetting SET VarValue = 'Свод'");
    EXPECT_EQ(salary().GetReportSettingValue("Header"), "Свод");
}

TEST_F(ShopSalaryTest, TheWorkerCountFollowsItsTwoSettingsAndRefusesAForeignStatement) {
    addGroup();
    // The counts below are exact, so rows left in these tables by other tests would spoil them.
    for (const char* t : {"sl_EmpKartBySeason", "sl_EmployeeKart", "sl_PersonalAccount"}) exec(std::string("DELETE FROM ") + t);
    // Cards of employees 100, 200 and 300 in period 1; 400 only in period 2.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum) VALUES (1, 100, '7')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum) VALUES (2, 200, '8')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum) VALUES (3, 300, '9')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum) VALUES (4, 400, '10')");
    // Ids 11 to 14 tie a card to a period, and the accruals below refer to these ids rather than
    // to the cards. The first element spells out the tuple type; the braced ones after it take the
    // same type.
    for (auto [id, season, kart] : {std::tuple{11, 1, 1}, {12, 1, 2}, {13, 1, 3}, {14, 2, 4}})
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (:Id, :S, :K)",
             {{"Id", id}, {"S", season}, {"K", kart}});
    // 100 accrued kind 5, 200 accrued kind 6 at 0, 300 has time in column 9.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum) VALUES (1, 11, 5, 100)");
    // The zero sum is the point of this row: kind 6 is in the list "5,6", but employee 200 still
    // isn't counted, so that case gives 1 and not 2.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum) VALUES (2, 12, 6, 0)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSheetColumn) VALUES (3, 13, 9)");
    // The flag joined tells whether the statement has to reach sl_PersonalAccount. It does so only
    // when at least one of the two lists has something in it.
    struct Case {
        const char* inOuts;
        const char* sheets;
        int count;
        bool joined;
    } cases[] = {
        {"", "", 3, false},     // every employee with a card in the period
        {"5,6", "", 1, true},   // accrued something of the kinds
        {"", "9", 1, true},     // time in the columns
        {"5,6", "9", 2, true},  // either
    };
    shop->LoadSettingsAndModules();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inOuts) + "/" + c.sheets);
        // Each case starts without the pair left by the one before. The module object stays the
        // same throughout the loop, unlike in the tests where a new value needs a load.
        exec("DELETE FROM CommonSetting WHERE VarName IN ('INOUTLISTWORKCOUNT', 'SHEETLISTWORKCOUNT')");
        groupSetting("ЛИЦЕВОЙ СЧЕТ", "InOutListWorkCount", skTableSet, c.inOuts);
        groupSetting("ЛИЦЕВОЙ СЧЕТ", "SheetListWorkCount", skTableSet, c.sheets);
        // Read at every call.
        EXPECT_EQ(salary().GetWorkerCount("1", ""), c.count);
        // Period 2 holds only employee 400, who has no accruals. Without lists the count rises
        // from 3 to 4; with a list it stays as it was.
        EXPECT_EQ(salary().GetWorkerCount("1,2", ""), c.count + (c.joined ? 0 : 1));
        // WorkerCountSql is given how many values each list has, not the values: "5,6" becomes 2
        // and "9" becomes 1. The values themselves are bound later to the numbered parameters.
        const std::string sql = WorkerCountSql(1, std::string(c.inOuts).empty() ? 0 : 2, std::string(c.sheets).empty() ? 0 : 1, "");
        EXPECT_EQ(sql.find("sl_PersonalAccount pa") != std::string::npos, c.joined) << sql;
    }
    EXPECT_EQ(settings.IdSettingGroup, 0);
    EXPECT_EQ(salary().GetWorkerCount("", ""), 0);
    // The lists of the last case, "5,6" and "9", still apply here. Employees 100 and 300 satisfy
    // both them and the condition, which gives 2.
    EXPECT_EQ(salary().GetWorkerCount("1", "sl_EmployeeKart.TNum = '7' or sl_EmployeeKart.TNum = '9'"), 2);
    // A report's condition reads; it never runs a second statement.
    for (const char* bad : {"1=1; delete from sl_EmployeeKart", "1=1 -- ", "1=1 /* x */"})
        EXPECT_EQ(salary().GetWorkerCount("1", bad), 0) << bad;
    // Counts the cards after the refused conditions: all four are still there, so the delete after
    // the semicolon didn't run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeKart").asInt64(), 4);
    // One entry that isn't a number voids the whole list. Period 1 alone would give 2 with these
    // settings.
    EXPECT_EQ(salary().GetWorkerCount("1,x", ""), 0);
    // Two periods give :S0 and :S1, one kind gives :I0, and zero columns leave their part out. The
    // periods and the condition each stand in brackets, so an OR inside them can't loosen the
    // other conditions.
    EXPECT_EQ(WorkerCountSql(2, 1, 0, "X = 1"),
              "select distinct sl_EmployeeKart.IdEmployee\n"
              "from sl_EmpKartBySeason eks\n"
              "\tleft outer join sl_EmployeeKart on sl_EmployeeKart.Id=eks.IdEmployeeKart\n"
              "\tleft outer join sl_PersonalAccount pa on pa.IdEmpKartBySeason=eks.Id\n"
              "where (eks.IdSeason = :S0 OR eks.IdSeason = :S1)\n"
              "  and (pa.EndSum > 0 and (pa.IdInOut = :I0))\n"
              "  and (X = 1)");
}

TEST_F(ShopSalaryTest, AFailingServiceLeavesNeitherTheGroupNorTheOwnerMarkBehind) {
    addGroup();
    // Proves that a load works before the factory is spoiled, so what follows is the result of the
    // exception alone.
    ASSERT_NE(salary().Service(TSalaryServiceKind::Seasons), nullptr);
    SalaryServiceFactory(TSalaryServiceKind::Seasons) = [](TShopSalary&) -> std::unique_ptr<TSalaryService> {
        throw std::runtime_error("нет таблицы периодов");
    };
    // The exception has to reach the caller, but only after the group number and the owner mark of
    // the script unit have been put back.
    EXPECT_THROW(shop->LoadSettingsAndModules(), std::runtime_error);
    EXPECT_EQ(settings.IdSettingGroup, 0);
    EXPECT_EQ(qx::script::globalUnit().ownerMark(), nullptr);
    TShopSalary& s = salary();
    // The factory of the accounts service still works, yet its service is absent: after a failure
    // the module object keeps none of a half-made set and publishes nothing.
    EXPECT_EQ(s.Service(TSalaryServiceKind::PersonalAccounts), nullptr);
    EXPECT_TRUE(s.PublishedObjects().empty());
}

TEST_F(ShopSalaryTest, OnlyTheOrdersServiceKeepsOrderRowsBack) {
    addGroup();
    groupSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", skChoice, "0");
    shop->LoadSettingsAndModules();
    salary();
    // The log is static and may hold entries from earlier tests.
    FakeOrders::asked.clear();
    // Without the orders service the rows may go.
    EXPECT_TRUE(CanDeleteRecord(*shop, "sl_PersonalOrder", 13));
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE VarName = 'USEORDERS'");
    // The services are chosen during a load, so the changed UseOrders takes effect only after this
    // one.
    shop->LoadSettingsAndModules();
    EXPECT_FALSE(CanDeleteRecord(*shop, "sl_PersonalOrder", 13));
    EXPECT_TRUE(CanDeleteRecord(*shop, "SL_POTHERORDER", 14));
    // Id 13 would be refused if the service were asked. It passes because sl_EmployeeKart isn't an
    // order table, and the log below has no entry for it.
    EXPECT_TRUE(CanDeleteRecord(*shop, "sl_EmployeeKart", 13));
    // The names arrive in capitals however the caller wrote them, so the service can compare them
    // without regard to case.
    EXPECT_EQ(FakeOrders::asked, (std::vector<std::string>{"SL_PERSONALORDER 13", "SL_POTHERORDER 14"}));
}

TEST_F(ShopSalaryTest, ScriptsAndReportsReadSalarySettingsAndAskWhetherARecordMayGo) {
    addGroup();
    groupSetting("УПРАВЛЕНИЕ ПЕРИОДАМИ", "IsSeasonByDivision", skBool, "Да");
    shop->LoadSettingsAndModules();
    exec("DELETE FROM SprConstraints");
    exec("DELETE FROM sl_EmpKartBySeason");
    TRelationRegistry& relation = shop->Relation();
    // AddConstraint names only the field and the table it refers to; the table that owns the field
    // is taken from MainTableName, which therefore comes first.
    relation.MainTableName = "SL_EMPKARTBYSEASON";
    relation.AddConstraint("IdSeason", 0, nullptr, "Период", "S", 0, "sl_SeasonList");
    // Makes period 5 a used one. Period 6 has no row and serves below as the one that may go.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (1, 5, 1)");

    // Each run answers R; the reason of a refusal is the report variable.
    auto run = [](const std::string& Expression) {
        // R gets an empty value before compiling, so that the script can assign to it and the
        // caller can read it afterwards. Compilation is checked with EXPECT because the ASSERT
        // macros can't be used in a function that returns a value.
        qx::script::Script s;
        s.setText("begin\n  R := " + Expression + ";\nend.");
        s.setVariable("R", Variant());
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        s.execute();
        return s.variable("R");
    };
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // Loaded once more after the reset, since it is a load that publishes the salary objects in
    // the global unit.
    shop->LoadSettingsAndModules();
    EXPECT_EQ(run("GetSalarySettingValue('IsSeasonByDivision')").toString(), "1");
    EXPECT_EQ(run("GetSalaryIdSettingGroup").toInt(), 7);
    EXPECT_FALSE(run("DataCanDelete('sl_SeasonList', 5, 0, '')").toBool());
    EXPECT_NE(ReportVariables().Get("ErrorMessage").toString(), "");
    // The last argument lists table and field pairs to leave out of the check, separated by
    // semicolons. The only reference to period 5 is among them, so deletion is allowed; the
    // unknown pair SL_X,IdY does no harm.
    EXPECT_TRUE(run("DataCanDelete('sl_SeasonList', 5, 0, 'SL_EMPKARTBYSEASON,IdSeason;SL_X,IdY')").toBool());
    // A permitted deletion clears the reason left by the refusal before it, so a report doesn't
    // show an old message.
    EXPECT_EQ(ReportVariables().Get("ErrorMessage").toString(), "");
    EXPECT_TRUE(run("DataCanDelete('sl_SeasonList', 6, 0, '')").toBool());

    // The same values through the report functions.
    std::vector<Variant> args{Variant("isSeasonByDivision")};
    EXPECT_EQ(qx::report::CallReportFunction("GETSALARYSETTINGVALUE", args).toString(), "1");
    std::vector<Variant> none;
    EXPECT_EQ(qx::report::CallReportFunction("GETSALARYIDSETTINGGROUP", none).toInt(), 7);
    // Takes the periods and the extra condition as text. Period 5 has one row and no lists are
    // set, so the count is 1.
    std::vector<Variant> count{Variant("5"), Variant("")};
    EXPECT_EQ(qx::report::CallReportFunction("GETWORKCOUNT", count).toInt(), 1);
}

} // namespace
