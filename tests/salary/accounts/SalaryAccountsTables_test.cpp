// The salary accounting tables as the schema unit makes and upgrades them,
// the names of the period tables, the guard of rows that belong to a
// source, the openers of the accounts windows with their period and the
// section codes that reach them, and the scripts' length of service.

#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryValues.h"

#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "salary/payroll/SalarySchema.h"
#include "salary/payroll/ShopSalary.h"
#include "support/FirebirdDatabase.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the salary accounting layer from its tables up to its scripts. The table tests work on a
// Firebird database of their own: they run the schema unit on it, damage the result to resemble an
// older one, and run it again. The service tests go through TSalaryPersonalAccounts, with a
// recording screen and a replaceable period chooser in place of windows, so an opener's effect is
// read as lines of text in the order the calls came. The chooser, the screen and the order type
// names are global hooks, set for a test and cleared after it.
TDateTime calendarDay(int Year, int Month, int Day) { return TDateTime::fromDate(Year, Month, Day); }

// Reads one value in a read-only transaction that ends with the function, so no lock on the tables
// outlives the call. It serves for plain column values as well as for counts.
int64_t catalogueCount(qx::db::Attachment& Att, const std::string& Sql) {
    qx::db::Transaction tx(Att, {.readOnly = true});
    return qx::db::selectValue(Att, tx, Sql).asInt64();
}

// The Firebird type code of a column (8 integer, 37 varchar).
int64_t columnType(qx::db::Attachment& Att, const std::string& Table, const std::string& Column) {
    // The type is kept with the column's domain in RDB$FIELDS, hence the join. Firebird stores
    // unquoted names in capitals, so callers must pass them that way. The names are pasted into
    // the text, which suits literals only.
    return catalogueCount(Att, "SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                      "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '" +
                          Table + "' AND rf.RDB$FIELD_NAME = '" + Column + "'");
}

TEST(SalaryTablesTest, TheUnitMakesEveryTableOnceAndItsDaysAndSplitsGoWithTheirRow) {
    qx::test::FirebirdDatabase db("salary.fdb");
    qx::db::Attachment& att = db.attachment();
    // The first run has work to do and the second, straight after it, must find none: the unit has
    // to recognise everything it has made itself, or each start of the program would change the
    // schema again.
    EXPECT_FALSE(schema::ensureSchema(att, {schema::salarySchema()}).upToDate());
    EXPECT_TRUE(schema::ensureSchema(att, {schema::salarySchema()}).upToDate());
    for (const char* t : {"SL_PARECORDSOURCE", "SL_EXPERIENCELIST", "SL_EMPLOYEEHOLIDAYNORMS", "SL_EMPLOYEELIST2",
                          "VU_EMPLOYEEMILITARY"})
        EXPECT_EQ(catalogueCount(att, std::string("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + t + "'"), 1)
            << t;
    // These columns are checked for presence only: a type code above zero is enough.
    const std::pair<const char*, const char*> columns[] = {
        {"SL_INOUTLIST", "INPUTSUMMANOTE"},     {"SL_INOUTLIST", "ISINPUTDATECALC"},
        {"SL_INOUTLIST", "KEYINSHEET2"},        {"SL_SHEETCOLUMNLIST", "LETWITHOUTIO"},
        {"SL_SHEETCOLUMNLIST", "SHORTNAME"},    {"SL_INOUTGROUPLIST", "LISTREPORTS1"},
        {"SL_ARCPASHEETBYDAYS", "NDAYOUTWORK"}, {"SL_PABUHSCHETS", "PERCENT"},
        {"SL_IODOCUMENT", "TYPE_IO"},           {"SL_EMPLOYEELIST", "CODE"},
        {"SL_EMPLOYEERELATIVE", "FIO"},         {"SL_TAXDATALIST", "PRIVILEGETYPE1"},
        {"SL_WTNORMLIST", "IDIOOUTWORK"},       {"SL_OFFWORKDAYS", "PRIM"},
        {"SL_OFFWORKDAYS", "NHOURNIGHT"},       {"SL_EMPLOYEEEXPERIENCE", "ORGNAME"},
    };
    for (auto [t, c] : columns) EXPECT_GT(columnType(att, t, c), 0) << t << "." << c;
    EXPECT_EQ(columnType(att, "SL_IODOCUMENT", "IDINOUT"), 8);
    EXPECT_EQ(columnType(att, "SL_ARCIODOCUMENT", "IDINOUTGROUP"), 8);

    // One account row gets a day and a split, and then only the account row is deleted. Both
    // tables must be empty afterwards, so the deletion has to cascade.
    db.exec({"INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason) VALUES (1, 1)",
             "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (1, 1, '01.03.2024', 8)",
             "INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, Percent, Summa) VALUES (1, 1, 100, 5)",
             "DELETE FROM sl_PersonalAccount"});
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM sl_PASheetByDays"), 0);
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM sl_PABuhSchets"), 0);
    // There is no account row 99, so the foreign key has to refuse its day.
    EXPECT_THROW(db.exec({"INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount) VALUES (2, 99)"}), std::exception);
}

TEST(SalaryTablesTest, AnOldDatabaseGetsIntegerKindsAndLosesTheDaysOfDeletedRows) {
    qx::test::FirebirdDatabase db("old.fdb");
    qx::db::Attachment& att = db.attachment();
    schema::ensureSchema(att, {schema::salarySchema()});
    // As the first databases had them: the document's kind and group as
    // texts, no keys, and a day row and a split whose row is gone.
    db.exec({"ALTER TABLE sl_PASheetByDays DROP CONSTRAINT FK_PASheetByDays_PA",
             "ALTER TABLE sl_PABuhSchets DROP CONSTRAINT FK_PABuhSchets_PA"});
    // A column is turned into text by dropping it and adding it again. No document has been
    // inserted yet, so no values are lost.
    for (const char* t : {"sl_IODocument", "sl_ArcIODocument"})
        for (const char* c : {"IdInOut", "IdInOutGroup"}) {
            const std::string table = t, column = c;
            db.exec({"ALTER TABLE " + table + " DROP " + column});
            db.exec({"ALTER TABLE " + table + " ADD " + column + " VARCHAR(1000)"});
        }
    // The texts cover the cases of the conversion: ' 5' with a leading space, a plain '3', 'x'
    // that is no number, and NULL. Day row 2 and the split point at account row 7, which does not
    // exist; they can be inserted only because the constraints were dropped above.
    db.exec({"INSERT INTO sl_IODocument (Id, IdInOut, IdInOutGroup) VALUES (1, ' 5', '3')",
             "INSERT INTO sl_IODocument (Id, IdInOut, IdInOutGroup) VALUES (2, 'x', NULL)",
             "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason) VALUES (1, 1)",
             "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (1, 1, '01.03.2024', 8)",
             "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (2, 7, '01.03.2024', 8)",
             "INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, Percent, Summa) VALUES (1, 7, 100, 5)"});
    // Makes sure the column really is text before the upgrade; otherwise the integer checks below
    // would prove nothing.
    ASSERT_EQ(columnType(att, "SL_IODOCUMENT", "IDINOUT"), 37);

    const schema::Report upgrade = schema::ensureSchema(att, {schema::salarySchema()}, schema::OnFailure::Continue);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(upgrade.failures.empty()) << upgrade.failures.front().object << ": " << upgrade.failures.front().message;
    for (const char* t : {"SL_IODOCUMENT", "SL_ARCIODOCUMENT"})
        for (const char* c : {"IDINOUT", "IDINOUTGROUP"}) EXPECT_EQ(columnType(att, t, c), 8) << t << "." << c;
    // ' 5' becomes 5 in spite of the space.
    EXPECT_EQ(catalogueCount(att, "SELECT IdInOut FROM sl_IODocument WHERE Id = 1"), 5);
    EXPECT_EQ(catalogueCount(att, "SELECT IdInOutGroup FROM sl_IODocument WHERE Id = 1"), 3);
    // A text that is no number becomes NULL, and the document itself stays.
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM sl_IODocument WHERE Id = 2 AND IdInOut IS NULL"), 1);
    // No column named IDINOUT_TEXT may be left behind in any table after the conversion.
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$field_name = 'IDINOUT_TEXT'"), 0);
    // Of the two day rows the one of account row 1 stays and the one of row 7 goes. The only split
    // belonged to row 7, so none is left.
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM sl_PASheetByDays"), 1);
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM sl_PABuhSchets"), 0);
    // Both foreign keys are back, one for each table. They could not have been made while the
    // orphaned rows were there.
    EXPECT_EQ(catalogueCount(att, "SELECT COUNT(*) FROM rdb$relation_constraints WHERE rdb$constraint_type = 'FOREIGN KEY' "
                         "AND rdb$relation_name IN ('SL_PASHEETBYDAYS', 'SL_PABUHSCHETS')"),
              2);
    EXPECT_TRUE(schema::ensureSchema(att, {schema::salarySchema()}).upToDate());
}

TEST(SalaryTablesTest, PeriodTablesAreNamedByTheArchivePrefixAndOldDatesAreNoDates) {
    const struct {
        const char* prefix;
        const char* base;
        const char* name;
    } names[] = {
        {"", "PersonalAccount", "sl_PersonalAccount"},
        {"Arc", "PersonalAccount", "sl_ArcPersonalAccount"},
        {"", "EmpKartBySeason", "sl_EmpKartBySeason"},
        {"Arc", "PASheetByDays", "sl_ArcPASheetByDays"},
        {"Arc", "EmployeeTaxData", "sl_ArcEmployeeTaxData"},
    };
    for (const auto& n : names) EXPECT_EQ(salary::SalaryTableName(n.prefix, n.base), n.name);
    // Refused are a prefix other than the empty one and Arc, a base name with SQL behind it, and
    // SeasonList, which has no archive name.
    EXPECT_THROW(salary::SalaryTableName("Old", "PersonalAccount"), std::invalid_argument);
    EXPECT_THROW(salary::SalaryTableName("", "PersonalAccount; drop table x"), std::invalid_argument);
    EXPECT_THROW(salary::SalaryTableName("Arc", "SeasonList"), std::invalid_argument);

    // Arc needs both numbers: archive 1 and state 2. With either of them different the prefix is
    // empty, as for {1, 1} and {0, 2}.
    const struct {
        int archive, state;
        const char* prefix;
    } prefixes[] = {{1, 2, "Arc"}, {1, 1, ""}, {0, 2, ""}, {1, 0, ""}};
    for (const auto& p : prefixes) EXPECT_EQ(salary::ArcPrefixOf(p.archive, p.state), p.prefix);

    // The limit is inclusive: 1 January 1901 still counts as no date, and 2 January 1901 is the
    // first real one.
    const std::pair<TDateTime, bool> dates[] = {
        {TDateTime(), true}, {calendarDay(1899, 12, 30), true}, {calendarDay(1901, 1, 1), true}, {calendarDay(1901, 1, 2), false}};
    for (auto [d, empty] : dates) EXPECT_EQ(salary::noDate(d), empty) << FormatDateTime("dd.mm.yyyy", d);
}

// The windows asked, one line each.
struct RecordingScreen : TSalaryAccountsScreen {
    // Belongs to the fixture and must outlive the screen.
    std::vector<std::string>* calls;
    // One switch for all windows; Has gives it back whichever window is asked about.
    bool built = false;
    explicit RecordingScreen(std::vector<std::string>* Calls) : calls(Calls) {}
    bool Has(TSalaryAccountsWindow) const override { return built; }
    void ShowIODocumentList(int IdSeason, int IdInOutGroup, int SectionCode) override {
        calls->push_back("documents " + std::to_string(IdSeason) + " " + std::to_string(IdInOutGroup) + " " +
                         std::to_string(SectionCode));
    }
    // The mark is added only for a change in place, so the two ways of opening give different
    // lines.
    void ShowPersonalAccountList(int IdSeason, int SectionCode, bool ChangeInPlace) override {
        calls->push_back("accounts " + std::to_string(IdSeason) + " " + std::to_string(SectionCode) +
                         (ChangeInPlace ? " in place" : ""));
    }
    // Returns success and the fixed id 77, by which a test can tell that the new id came back
    // through the service to its caller.
    bool ShowIODocument(TIODocumentMode Mode, int, int IdDocument, int, int, bool ReadOnly, const std::string& Arc,
                        int& NewId) override {
        calls->push_back("document " + std::to_string(int(Mode)) + " " + std::to_string(IdDocument) +
                         (ReadOnly ? " read-only" : "") + (Arc.empty() ? "" : " " + Arc));
        NewId = 77;
        return true;
    }
    void ShowHolidaySchedule(int IdDivision, int SectionCode) override {
        calls->push_back("holidays " + std::to_string(IdDivision) + " " + std::to_string(SectionCode));
    }
    void ShowEmployeeKarts(int IdDivision, int SectionCode) override {
        calls->push_back("karts " + std::to_string(IdDivision) + " " + std::to_string(SectionCode));
    }
    void ShowEmployeeList(int SectionCode) override { calls->push_back("employees " + std::to_string(SectionCode)); }
};

// Puts the recording screen and a scripted period chooser under the real service. Openers and
// chooser write into the same list, so a test sees that the period was asked for before the window
// was opened.
class SalaryAccountsServiceTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_PASource", "sl_POtherOrder",
                              "sl_POtherOrderList", "sl_PARecordSource", "sl_EmployeeExperience", "sl_ExperienceScale",
                              "sl_ExpScaleContents"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The settings are loaded after the group row is in the table.
        shop->LoadSettingsAndModules();
        // The result is dropped; the call checks that the service can be had before a test leans
        // on it.
        accounts();
        auto screen = std::make_unique<RecordingScreen>(&calls);
        // The plain pointer is taken before ownership passes to the setter, so a test can still
        // turn the built switch. It must not be used once TearDown has replaced the screen.
        recording = screen.get();
        SetSalaryAccountsScreen(std::move(screen));
        SalarySeasonSelector() = [this](TShopSalary&, int IdDivision, bool OnlyOpen) {
            calls.push_back("season " + std::to_string(IdDivision) + (OnlyOpen ? " open" : " any"));
            return chosen;
        };
        boxes.clear();
    }
    // The chooser captures the fixture and the screen writes into its list, so the hooks are
    // cleared before the fixture goes. The order type hook is cleared here too, although only one
    // test sets it.
    void TearDown() override {
        SetSalaryAccountsScreen(nullptr);
        SalarySeasonSelector() = nullptr;
        SalaryOrderTypeName() = nullptr;
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    TSalaryPersonalAccounts& accounts() {
        auto* s = ShopSalary(*shop)->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    std::vector<std::string> calls;
    RecordingScreen* recording = nullptr;
    // What the chooser answers: the id of a period, 0 when none is found, -1 when the choice is
    // cancelled.
    int chosen = 0;
};

// Two kinds of source are laid out. Source 1 leads from account row 100 through sl_PASource to
// order row 4 and its document 3; source 2 is a named entry of sl_PARecordSource.
TEST_F(SalaryAccountsServiceTest, ARowOfASourceIsRefusedWithTheSourceNamed) {
    exec("INSERT INTO sl_POtherOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (3, '7', '01.03.2024', 2, 1)");
    exec("INSERT INTO sl_POtherOrder (Id, IdDoc) VALUES (4, 3)");
    exec("INSERT INTO sl_PASource (Id, IdPA, IdOtherOrder) VALUES (1, 100, 4)");
    exec("INSERT INTO sl_PARecordSource (Id, Name) VALUES (2, 'Расчет отпускных')");
    // The name is given only for type 2 among the other orders, so its appearance in the reason
    // shows that both arguments arrived correctly.
    SalaryOrderTypeName() = [](TShopSalary&, int OrderType, bool OtherOrders) {
        return OtherOrders && OrderType == 2 ? std::string("Приказ на отпуск") : std::string();
    };
    const std::string refused = "Операция запрещена. Все изменения производятся через документ: ";
    // Sources 0 and -1 are accepted and must leave the caller's text alone, which is why it starts
    // as "before" and not empty. A refusal replaces it.
    const struct {
        int source;
        bool accepted;
        std::string reason;
    } cases[] = {
        {0, true, "before"},
        {-1, true, "before"},
        {1, false, refused + "Приказ на отпуск номер 7 от 01.03.2024"},
        {2, false, refused + "Расчет отпускных"},
    };
    for (const auto& c : cases) {
        std::string reason = "before";
        EXPECT_EQ(accounts().CheckRecordSource(100, c.source, reason, false), c.accepted) << c.source;
        EXPECT_EQ(reason, c.reason);
    }
    // The plain check reports only through its argument; the Warn variant below puts the same text
    // in a box.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_FALSE(accounts().CheckRecordSourceWarn(100, 2));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), refused + "Расчет отпускных");
}

TEST_F(SalaryAccountsServiceTest, AListWithoutAPeriodTakesTheOneThePeriodsFind) {
    // None: the message and no window.
    chosen = 0;
    // The 6 is a group, not a division, so the chooser is asked with division 0.
    EXPECT_FALSE(accounts().ShowIODocuments(0, 6, 4502));
    EXPECT_EQ(calls, (std::vector<std::string>{"season 0 open"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Не найден открытый период для обработки");
    // A cancelled choice: silent.
    calls.clear();
    boxes.clear();
    chosen = -1;
    // Here the 9 is a division and is passed on to the chooser.
    EXPECT_FALSE(accounts().ShowPersonalAccounts(0, 9, 4503, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"season 9 open"}));
    EXPECT_TRUE(boxes.empty());
    // One period: its window.
    calls.clear();
    chosen = 12;
    EXPECT_TRUE(accounts().ShowIODocuments(0, 6, 4502));
    // This opener accepts a period in any state, where the others ask for an open one.
    EXPECT_TRUE(accounts().SelectAndShowIODocuments(0, 0, 4512));
    EXPECT_TRUE(accounts().ShowPersonalAccounts(0, 9, 4503, true));
    // With period 14 given the chooser is not asked, so this call adds a single line.
    EXPECT_TRUE(accounts().ShowPersonalAccounts(14, 9, 4503, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"season 0 open", "documents 12 6 4502", "season 0 any",
                                               "documents 12 0 4512", "season 9 open", "accounts 12 4503 in place",
                                               "accounts 14 4503"}));
    EXPECT_TRUE(boxes.empty());
    // A document: nothing without its id.
    calls.clear();
    int id = 0;
    // A new document goes to the screen with id 0, and the screen's 77 comes back in the argument.
    EXPECT_TRUE(accounts().NewIODocument(12, 6, 4502, id));
    EXPECT_EQ(id, 77);
    // Editing or viewing with id 0 opens nothing, so these two calls leave no line in the list
    // below.
    accounts().EditIODocument(12, 0, 6, 4502);
    accounts().ViewIODocument(12, 0, "Arc");
    accounts().EditIODocument(12, 5, 6, 4502);
    accounts().ViewIODocument(12, 5, "Arc");
    EXPECT_EQ(calls, (std::vector<std::string>{"document 3 0", "document 2 5", "document 1 5 read-only Arc"}));
}

TEST_F(SalaryAccountsServiceTest, SectionCodesReachTheirOpenersWithTheGroupOrTheDivision) {
    chosen = 12;
    // A code is a section of four digits, in some cases with three more behind it. With the longer
    // code the id is passed on, so 4502015 with 6 opens group 6; with the bare 4502 it is dropped
    // and 0 goes instead. 4204 and 4204002 differ in the same way for the division.
    const struct {
        int code, id1;
        std::vector<std::string> calls;
    } cases[] = {
        {4502015, 6, {"season 0 open", "documents 12 6 4502015"}},
        {4502, 6, {"season 0 open", "documents 12 0 4502"}},
        {4512003, 2, {"season 0 any", "documents 12 2 4512003"}},
        {4503007, 9, {"season 9 open", "accounts 12 4503007"}},
        {4509001, 3, {"holidays 3 4509001"}},
        {4204, 3, {"karts 0 4204"}},
        {4204002, 3, {"karts 3 4204002"}},
        {4206, 0, {"employees 4206"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_TRUE(accounts().OpenSection(c.code, c.id1)) << c.code;
        EXPECT_EQ(calls, c.calls) << c.code;
    }
    // Besides unknown sections this covers a tail of 000, as in 4503000, and a tail on the
    // employees' list: 4206 opens, 4206001 does not. For a refused code the opener and the section
    // lookup must agree.
    for (int code : {4504, 4503000, 4504000, 4206001, 4501}) {
        EXPECT_FALSE(accounts().OpenSection(code, 1)) << code;
        EXPECT_EQ(SalaryAccountsSection(code), nullptr) << code;
    }
    // A section shows once its window is part of the program.
    EXPECT_FALSE(SalaryAccountsSectionBuilt(4503007));
    // Has now says yes to everything, yet 4504 stays unbuilt because it is no section at all.
    recording->built = true;
    EXPECT_TRUE(SalaryAccountsSectionBuilt(4503007));
    EXPECT_FALSE(SalaryAccountsSectionBuilt(4504));
}

TEST_F(SalaryAccountsServiceTest, ScalePercentsKeepTwoDecimalsAndScriptsCountTheCalculatedEmployeesService) {
    exec("INSERT INTO sl_ExperienceScale (Id, IdExperience) VALUES (1, 1)");
    // The steps begin at 0, 36 and 60 months. The last percent has three decimals on purpose, to
    // show the rounding.
    for (auto [id, months, percent] : {std::tuple{1, 0, 60.0}, {2, 36, 80.0}, {3, 60, 33.335}})
        exec("INSERT INTO sl_ExpScaleContents (Id, IdExpScale, Experience, Percent) VALUES (:Id, 1, :M, :P)",
             {{"Id", id}, {"M", months}, {"P", percent}});
    // The scale was written by SQL past the service, so anything it has cached has to be dropped
    // first.
    accounts().ClearExperienceCache();
    // 61 months fall on the step that begins at 60, and 33.335 is rounded to 33.34.
    EXPECT_EQ(accounts().GetPercentByExperience(1, 61), 33.34);
    // Twelve months are credited at 01.01.2020 and the service grows from there. By 15.03.2024
    // another 50 whole months have passed, which makes 62 and so again the step of 60.
    exec("INSERT INTO sl_EmployeeExperience (Id, IdEmployee, IdExperience, Experience, Increase, DateBegin) VALUES (1, "
         "100, 1, 12, 1, '01.01.2020')");
    EXPECT_EQ(accounts().GetPercentByScale(1, 0, 100, calendarDay(2024, 3, 15)), Currency::fromDouble(33.34));

    // Wraps an expression in a small script and returns what it left in R. R is set before
    // compiling, so that the script knows the name.
    auto run = [](const std::string& Expression) {
        qx::script::Script s;
        s.setText("begin\n  R := " + Expression + ";\nend.");
        s.setVariable("R", Variant());
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        s.execute();
        return s.variable("R");
    };
    // The script functions are installed before the global unit is reset, and the scripts run only
    // after both.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // Exactly 36 months already belong to the step of 36, so the lower limit is inclusive.
    EXPECT_EQ(run("GetPercentByExperience(1, 36)").asDouble(), 80.0);
    // No calculation runs: no employee, no service.
    EXPECT_EQ(run("GetExperience(1, StrToDate('15.03.2024'))").toInt(), 0);
    // The script function takes no employee; it uses the one the service is calculating. 62 is the
    // 12 credited months plus the 50 since then.
    accounts().CalcIdEmployee = 100;
    EXPECT_EQ(run("GetExperience(1, StrToDate('15.03.2024'))").toInt(), 62);
    // Put back, so that the service again stands as when no calculation runs.
    accounts().CalcIdEmployee = 0;
}

} // namespace
