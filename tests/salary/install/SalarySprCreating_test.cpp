// The salary installer from the reference designer's item: the dialog of the
// section's references, two passes, the report, the section's settings group
// and settings, its index, the rights tree; the process on the command line.

#include "salary/install/SalarySprCreating.h"

#include "core/data/AppHooks.h"
#include "platform/ui/CardPageControl.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/value/Keys.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceSetChecks.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "salary/payroll/ShopSalary.h"
#include "shell/ProcessRunner.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopRightsTree.h"
#include "ui/grids/qxDbGrid.h"
#include "users/UserAdmin.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace {

// Tests share process-wide state: the MainShop pointer, the presenter of the report memo and the
// hook that rebuilds the rights tree. SetUp puts the fixture's own in place and TearDown puts back
// what was there, so a test may change rights, settings and definitions but must not leave its own
// hooks behind.
class SalarySprCreatingTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        // The setter returns the presenter it replaces, which is kept for TearDown. Each report is
        // stored flat, its caption first and its lines after it, so memos[0] is the caption of the
        // first report since the last clear.
        memoPresenter = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            memos.insert(memos.end(), Lines.begin(), Lines.end());
        });
        // The hook rebuilds the tree of the fixture's shop. The tests read the section's nodes
        // from TreeTask afterwards, both for their parent and to build the rights of the user.
        rebuild = SetRightsTreeRebuild([this] { ReTreeTask(*shop); });
        RegisterProcessOpeners();
        // The settings as the running program has them (the owners' reference among them).
        shop->LoadSettingsAndModules();
        // The field rows go before the definitions they point to through IdTypeSpr. With both
        // tables empty, a later count over a whole table speaks of the test's own installation and
        // nothing else.
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
        // The settings must go before their group: the subquery finds the group by its name, so
        // with the group already deleted it would match nothing and the old settings would stay.
        exec("DELETE FROM CommonSetting WHERE IdSettingGroup IN (SELECT Id FROM SettingGroup WHERE Name = :N)",
             {{"N", std::string(kSalarySectionName)}});
        exec("DELETE FROM SettingGroup WHERE Name = :N", {{"N", std::string(kSalarySectionName)}});
        // The rows were deleted by plain SQL, behind the back of the settings object, so its cache
        // has to be dropped or it could still answer with the deleted values.
        settings.FreeCache();
        // Code 394 under 3 is the right the installer asks for; the command line test shows the
        // refusal that names it when the right is absent.
        user.Rights.SetText("3=,394,\r\n");
        // A run changes this shared field while it works and has to put it back. Zero is the value
        // the first test expects afterwards; the failure test sets 55 instead to see that value
        // return.
        settings.IdSettingGroup = 0;
    }
    // Both hooks hold lambdas that capture this fixture, so they are replaced while it is still
    // whole, and MainShop is cleared before the base class takes the shop down.
    void TearDown() override {
        SetRightsTreeRebuild(rebuild);
        SetInfoMemoPresenter(memoPresenter);
        MainShop = nullptr;
        app().reset();
        TradeCoreFixture::TearDown();
    }

    const TReferenceSet& set() { return *FindReferenceSet("SALARYSPR"); }
    // Looks among the installers offered for ANYTABLE in this shop, so a null result means that
    // the designer would not show the item at all.
    const TReferenceSetInstaller* item() {
        for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
            if (i->ItemName == "itemSystemSprInSalary") return i;
        return nullptr;
    }
    // Every offered reference with both marks, or none.
    TReferenceSetRun run(bool Insert, bool Edit) {
        // Builds the rows the dialog would show, without showing it, and gives all of them the
        // same two marks. Nothing is written yet: the caller still has to call Run, and can change
        // the rows or the Check flag before that.
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        for (TReferenceSetRow& row : r.Rows) {
            row.IsInsert = Insert;
            row.IsEdit = Edit;
        }
        return r;
    }
    // Gives the id of the stored definition, or 0 when there is none, so the tests use "> 0" for
    // installed and "== 0" for absent. The name is compared as it is stored, in capitals.
    static int definition(const char* Table) {
        const qx::db::Value v = value("SELECT Id FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(Table)}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // Reads one column of one field's definition. The column name is joined into the text because
    // an SQL parameter can stand for a value but not for an identifier; the table and the field go
    // in as values.
    static std::string field(const char* Table, const char* Field, const char* Column) {
        return value(std::string("SELECT ") + Column + " FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                     {{"I", definition(Table)}, {"F", std::string(Field)}})
            .asString();
    }
    // Gives 0 for a missing group, the same value the salary object reports from GetIdSettingGroup
    // before the section exists.
    static int group() {
        const qx::db::Value v = value("SELECT Id FROM SettingGroup WHERE Name = :N", {{"N", std::string(kSalarySectionName)}});
        return v.isNull() ? 0 : int(v.asInt64());
    }

    // What SetUp found in the two hooks, kept to be put back.
    InfoMemoPresenter memoPresenter;
    RightsTreeRebuild rebuild;
    std::vector<std::string> memos;
};

TEST_F(SalarySprCreatingTest, TheDesignersItemOffersTheSectionsReferencesAndInstallsThemTwiceOver) {
    const TReferenceSetInstaller* i = item();
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->Caption, "Формирование записей по справочникам (Управление персоналом)");
    std::vector<std::string> shown;
    // The answer is prepared before Install, because Install shows the dialog and returns after it
    // is closed. The action looks at the rows while the dialog is open, and Ctrl+Enter then
    // accepts it. The titles gathered in shown are compared after the return.
    app().responder()
        .whenShown("frmShopAnyTableSprCreate")
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            EXPECT_EQ(d.caption(), "Обновление справочников и настроек раздела <Управление персоналом>");
            EXPECT_TRUE(d.CheckBox1->checked());
            for (const TReferenceSetRow& r : d.Rows()) {
                shown.push_back(r.Title);
                EXPECT_TRUE(r.IsInsert && r.IsEdit) << r.Key;
            }
        })
        .key(vk::Return, shift::Ctrl);
    i->Install(*shop);
    // One row per key of the catalogue, by its line "title=key" (so "Образование
    // сотрудников" comes before "Образование").
    std::vector<std::pair<std::string, std::string>> lines;
    for (const TRefSetKey& k : ReferenceSetCatalogue(set()).Keys()) lines.emplace_back(k.Title, k.Key);
    // The comparison takes the title, an equals sign and the key as one string. For "Образование"
    // and "Образование сотрудников" the first difference is "=" against a space, and the space
    // sorts lower, so the longer title comes first. Sorting by the title alone would put them the
    // other way round.
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return CompareTextAnsi(a.first + "=" + a.second, b.first + "=" + b.second) < 0;
    });
    std::vector<std::string> titles;
    for (const auto& l : lines) titles.push_back(l.first);
    EXPECT_EQ(shown, titles);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Должности") - shown.begin(),
              std::find(titles.begin(), titles.end(), "Должности") - titles.begin());

    // The section's group first, every definition and setting in it.
    const int g = group();
    ASSERT_GT(g, 0);
    // The group has to exist before the first definition is written, since each definition carries
    // its id. A count of zero over the whole table is a fair check because SetUp emptied it.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE IdSettingGroup <> :G", {{"G", g}}).asInt64(), 0);
    EXPECT_EQ(definition("SL_KLADRCOUNTRY") > 0 && definition("SL_POSTLIST") > 0 && definition("SL_IDCARDLIST") > 0, true);
    const TSelectedRows tariff = settingRow("ЛИЦЕВОЙ СЧЕТ", "TariffExact");
    // One row exactly: a second one would mean that the two passes had each added the setting. In
    // the row, column 0 is the id, column 1 the value and column 2 the note.
    ASSERT_EQ(tariff.Rows.size(), 1u);
    EXPECT_EQ(tariff.Rows[0][1].asString(), "4");
    EXPECT_EQ(tariff.Rows[0][2].asString(), "Точность тарифной ставки");
    EXPECT_EQ(value("SELECT IdSettingGroup FROM CommonSetting WHERE Id = :I", {{"I", tariff.Rows[0][0]}}).asInt64(), g);
    EXPECT_EQ(settings.IdSettingGroup, 0);
    // The schedules' links found the accruals, written later in the first pass, in the second.
    EXPECT_EQ(field("SL_WTNORMLIST", "IDIONIGHT", "FieldSpr"), "3," + std::to_string(definition("SL_INOUTLIST")));
    EXPECT_EQ(value("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'SL_SOCIALTAXRATESBYFIRM_IDR'").asInt64(), 1);
    // The report under the progress caption, then the structure check found the tables whole.
    ASSERT_FALSE(memos.empty());
    EXPECT_EQ(memos[0], "Обновление справочников раздела <Управление персоналом>");
    EXPECT_NE(std::find(memos.begin(), memos.end(), "Добавлен справочник: Должности"), memos.end());
    EXPECT_NE(std::find(memos.begin(), memos.end(), "Добавлен справочник: Классификатор адресов"), memos.end());
    // The result of the structure check arrives as a message box, while the lines about added
    // references go to the report memo, so the two are looked for in different lists.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Тест закончен. Ошибок не найдено"), boxes.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'SL_KLADRCOUNTRY'").asInt64(), 1);
    // The section's tables shown in the menu hang under its node; the hidden ones have none.
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000",
                    {{"I", definition("SL_POSTLIST")}})
                  .asInt64(),
              4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000",
                    {{"I", definition("SL_KLADRDOMA")}})
                  .asInt64(),
              0);

    // Nothing left to do: the same message whatever the marks.
    for (bool marked : {true, false}) {
        // Both lists still hold the messages of the previous installation, and the checks below
        // compare them whole, so they are emptied for each round.
        memos.clear();
        boxes.clear();
        app().responder()
            .whenShown("frmShopAnyTableSprCreate")
            .action([&](Form& F) {
                auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
                d.CheckBox1->setChecked(false);
                // A click on the title of column 1 or 2 takes that mark off the rows, with the
                // column focused first. In the other round the marks stay on, and the outcome is
                // the same because the stored definitions are those the first installation has
                // just written.
                if (!marked) {
                    d.grd->setFocusedColumn(1);
                    d.grd->titleClick(1, shift::None);
                    d.grd->setFocusedColumn(2);
                    d.grd->titleClick(2, shift::None);
                }
            })
            .key(vk::Return, shift::Ctrl);
        i->Install(*shop);
        EXPECT_TRUE(memos.empty());
        // The whole list is compared, not searched: this one message must be the single box shown,
        // and no report may be opened.
        EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено справочников для обновления"});
    }
}

// The salary module object made before the section existed sees the new
// group, its services and settings once the set is installed, and the menus'
// conditions with it: a whole load of the settings afterwards finds nothing
// more to make or to see.
TEST_F(SalarySprCreatingTest, TheModuleObjectAndTheMenusSeeTheNewSectionAfterTheInstall) {
    // The pointer is taken before the installation on purpose of the check further down: the same
    // object must be returned afterwards, so the installation has to refresh it in place for the
    // sake of those who already hold it.
    TShopSalary* salary = ShopSalary(*shop);
    ASSERT_NE(salary, nullptr);
    salary->ReadSettings(settings);
    // No group gives 0 and keeps the SalaryGroup condition from holding. These two checks fix the
    // starting point, without which the later ones would prove nothing about the installation.
    ASSERT_EQ(salary->GetIdSettingGroup(), 0);
    EXPECT_EQ(qx::modules::HoldingConditions(*shop).count("SalaryGroup"), 0u);

    TReferenceSetRun r = run(true, true);
    r.Run();
    EXPECT_TRUE(r.Errors().empty()) << (r.Errors().empty() ? "" : r.Errors()[0]);
    const int g = group();
    ASSERT_GT(g, 0);
    EXPECT_EQ(ShopSalary(*shop), salary);
    // From here on the object is asked without another call of ReadSettings, so the new group, the
    // service and the setting value must have reached it through Run itself.
    EXPECT_EQ(salary->GetIdSettingGroup(), g);
    EXPECT_NE(salary->Service(TSalaryServiceKind::PersonalAccounts), nullptr);
    EXPECT_EQ(qx::modules::HoldingConditions(*shop).count("SalaryGroup"), 1u);
    const TSelectedRows season = settingRow("УПРАВЛЕНИЕ ПЕРИОДАМИ", "IsSeasonByDivision");
    ASSERT_EQ(season.Rows.size(), 1u);
    EXPECT_EQ(value("SELECT IdSettingGroup FROM CommonSetting WHERE Id = :I", {{"I", season.Rows[0][0]}}).asInt64(), g);
    EXPECT_EQ(salary->GetSettingValue("IsSeasonByDivision"), "0");

    // Flattens what the object and the menus see into strings: the group id, two setting values,
    // one word per service kind telling whether the service exists, and the conditions that hold.
    // Two such lists can then be compared in one step, before and after a whole load.
    auto state = [&] {
        std::vector<std::string> s{std::to_string(salary->GetIdSettingGroup()), salary->GetSettingValue("IdFirmDefault"),
                                   salary->GetSettingValue("IsSeasonByDivision")};
        for (size_t k = 0; k < kSalaryServiceKinds; ++k)
            s.push_back(salary->Service(TSalaryServiceKind(k)) ? "service" : "none");
        // Conditions whose names do not begin with "Salary" are left out, so the comparison stays
        // with this section. The test rfind(..., 0) == 0 matches at the start of the name and
        // nowhere else.
        for (const std::string& c : qx::modules::HoldingConditions(*shop))
            if (c.rfind("Salary", 0) == 0) s.push_back(c);
        return s;
    };
    const std::vector<std::string> installed = state();
    // Counted before the reload and compared after it: a larger number would mean that loading the
    // modules still had settings to create. The check above zero keeps two empty groups from
    // passing as equal.
    const int64_t groupSettings =
        value("SELECT COUNT(*) FROM CommonSetting WHERE IdSettingGroup = :G", {{"G", g}}).asInt64();
    EXPECT_GT(groupSettings, 0);
    shop->LoadSettingsAndModules();
    EXPECT_EQ(state(), installed);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE IdSettingGroup = :G", {{"G", g}}).asInt64(), groupSettings);
}

TEST_F(SalarySprCreatingTest, TheMarksOfPostDecideWhatIsWritten) {
    // All eight combinations of stored, insert and edit. The rule they spell out is that the
    // reference is present when it was stored or is marked for insertion, and is rewritten when it
    // was stored and is marked for editing. For example, edit alone on an absent reference (false,
    // false, true) creates nothing.
    const struct {
        bool stored, insert, edit, present, rewritten;
    } cases[] = {{false, true, false, true, false}, {false, false, true, false, false},
                 {false, true, true, true, false},  {false, false, false, false, false},
                 {true, true, false, true, false},  {true, false, true, true, true},
                 {true, true, true, true, true},    {true, false, false, true, false}};
    for (const auto& c : cases) {
        // Names the combination in a failure message: "101" stands for stored, not marked for
        // insertion, marked for editing.
        SCOPED_TRACE(std::to_string(c.stored) + std::to_string(c.insert) + std::to_string(c.edit));
        // Each round starts without definitions, or the reference left by one round would count as
        // stored in the next.
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
        if (c.stored) {
            run(true, true).Run();
            // The stored note is made to differ from the one the installer writes, so that a
            // rewrite can be told from a definition left alone.
            exec("UPDATE DefineSprFields SET FieldNote = 'Старое' WHERE FieldName = 'SALARYMIN'");
        }
        TReferenceSetRun r(*shop, set());
        // A single hand-made row with the key, the title and the two marks limits the run to the
        // posts, without going through the list of the dialog.
        r.Rows = {{"POST", "Должности", c.insert, c.edit}};
        r.Run();
        EXPECT_TRUE(r.Errors().empty());
        EXPECT_EQ(definition("SL_POSTLIST") > 0, c.present);
        if (c.stored) {
            // Asked for stored definitions alone, where an old note exists to be kept or replaced.
            EXPECT_EQ(field("SL_POSTLIST", "SALARYMIN", "FieldNote"), c.rewritten ? "Мин.размер оклада" : "Старое");
        }
    }
}

TEST_F(SalarySprCreatingTest, TheCommandLineReachesPostInAnyCaseAndNeedsTheRight) {
    const qx::modules::Process* p = qx::modules::FindProcess("SALARYSPR");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> protocol;
    // A user object as constructed, with no rights text given. The refusal has to come before
    // anything is written, which the check for the missing definition confirms, and it is the last
    // line of the protocol.
    TUser clerk;
    EXPECT_FALSE(RunProcess(*p, ProcessValuesFromWords(*p, {"SALARYSPR", "/ADD=post"}), *shop, clerk, {}, protocol));
    EXPECT_EQ(protocol.back(), "ОШИБКА: SALARYSPR: Проверьте свои права на работу в разделе: 394");
    EXPECT_EQ(definition("SL_POSTLIST"), 0);
    protocol.clear();
    // The same key in two spellings, "post" and "Post", has to reach the reference stored under
    // POST. The schedules' definition stays absent below, since the words on the command line name
    // just the posts.
    EXPECT_TRUE(RunProcess(*p, ProcessValuesFromWords(*p, {"SALARYSPR", "/ADD=post", "/CHANGE=Post"}), *shop, user, {},
                           protocol));
    EXPECT_GT(definition("SL_POSTLIST"), 0);
    EXPECT_EQ(definition("SL_WTNORMLIST"), 0);
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "Добавлен справочник: Должности"), protocol.end());
    // The designer's item without the right.
    user.Rights.SetText("");
    boxes.clear();
    app().responder().whenShown("frmShopAnyTableSprCreate").key(vk::Return, shift::Ctrl);
    item()->Install(*shop);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Проверьте свои права на работу в разделе: 394"), std::string::npos) << boxes[0];
}

TEST_F(SalarySprCreatingTest, TheSocialTaxIndexIsMadeOnceWhateverIsMarked) {
    // Another test may have made it first in this database (or not, run alone).
    if (value("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'SL_SOCIALTAXRATESBYFIRM_IDR'").asInt64() > 0)
        exec("DROP INDEX SL_SOCIALTAXRATESBYFIRM_IDR");
    EXPECT_EQ(value("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'SL_SOCIALTAXRATESBYFIRM_IDR'").asInt64(), 0);
    // No reference is marked in either round, so the index cannot depend on the marks. Round one
    // creates it; round two must find it and add no error, as creating an index under an existing
    // name fails.
    for (int i = 0; i < 2; ++i) {
        TReferenceSetRun r = run(false, false);
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << (r.Errors().empty() ? "" : r.Errors()[0]);
        EXPECT_EQ(value("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'SL_SOCIALTAXRATESBYFIRM_IDR'").asInt64(), 1);
    }
}

TEST_F(SalarySprCreatingTest, AFailureAtPostsFourthFieldTakesPostBackAndTheRestIsInstalled) {
    // The database itself refuses the one field, so the failure comes in the middle of writing a
    // reference. The exception is created before the trigger that names it and, for the same
    // reason, dropped after it.
    exec("CREATE EXCEPTION SL_TEST_REFUSED 'Поле не принято'");
    exec("CREATE TRIGGER SL_TEST_REFUSE FOR DefineSprFields BEFORE INSERT AS BEGIN IF (NEW.FieldName = 'SALARYMIN') "
         "THEN EXCEPTION SL_TEST_REFUSED; END");
    settings.IdSettingGroup = 55;
    TReferenceSetRun r = run(true, true);
    r.Run();
    // The trigger and the exception are part of the database structure, so they are removed before
    // the first check; a failed ASSERT leaves the test at once and would otherwise leave them to
    // the tests that follow.
    exec("DROP TRIGGER SL_TEST_REFUSE");
    exec("DROP EXCEPTION SL_TEST_REFUSED");
    EXPECT_EQ(definition("SL_POSTLIST"), 0);
    // OKINCODE belongs to the posts too. Its absence shows that the field rows go back together
    // with the definition, and that no half-written reference is left.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE FieldName = 'OKINCODE'").asInt64(), 0);
    EXPECT_GT(definition("SL_WTNORMLIST"), 0);
    EXPECT_GT(definition("SL_KLADRSTREET"), 0);
    // One error although the run makes two passes, and it opens with the title of the reference,
    // so the reader of the report knows which one was refused.
    ASSERT_EQ(r.Errors().size(), 1u);
    EXPECT_EQ(r.Errors()[0].rfind("Ошибка: Должности: ", 0), 0u) << r.Errors()[0];
    EXPECT_EQ(settings.IdSettingGroup, 55);
}

// The installed post card, opened under the section's node: the numbering
// and the case forms of its button.
TEST_F(SalarySprCreatingTest, ThePostsCardNumbersItsCodeAndFormsTheCases) {
    TReferenceSetRun r = run(true, true);
    r.Check = true;
    r.Run();
    ASSERT_TRUE(r.Errors().empty());
    // The cards' scripts call the report functions (StrRight among them), as at the program's start.
    qx::modules::StartContext context;
    // The step is picked by its caption, so the text here has to match the module's step exactly;
    // with another caption the loop would run nothing.
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    // Gives the user the rights to the node of one reference. For a node 36510 the text becomes
    // "36510=,1,2,3,4,", "365=,36510," and "3=,394,": the actions on the node, the node under its
    // section, and the installer's right as before. The ASSERT inside leaves the lambda, not the
    // test.
    auto grantList = [&](const char* Table) {
        const int code = int(value("SELECT Id FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000 AND Parent = 4",
                                   {{"I", definition(Table)}})
                                 .asInt64());
        ASSERT_GT(code, 0) << Table;
        user.Rights.SetText(std::to_string(code) + "=,1,2,3,4,\r\n365=," + std::to_string(code) + ",\r\n3=,394,\r\n");
    };
    grantList("SL_POSTLIST");
    // Finds a control of the card by its component name. A missing one is recorded as a failure
    // and given back as null, so each caller has to check before using it.
    auto control = [](TfrmAnyTableSprKart& K, const char* Name) {
        auto* c = dynamic_cast<Control*>(K.sbFields->findComponent(Name));
        EXPECT_NE(c, nullptr) << Name;
        return c;
    };
    // The forms are listed in the order of E_NAME2, E_NAME3 and E_NAME4: accusative, dative,
    // genitive. The masculine noun has the same accusative and genitive, so the feminine one is
    // needed to tell the two fields apart: "Уборщицу" against "Уборщицы".
    for (const auto& [name, cases] : {std::pair<std::string, std::vector<std::string>>{"Бухгалтер", {"Бухгалтера", "Бухгалтеру", "Бухгалтера"}},
                                      {"Уборщица", {"Уборщицу", "Уборщице", "Уборщицы"}}}) {
        std::vector<std::string> got;
        std::string code;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            Control* c = control(kart, "E_CODE");
            Control* n = control(kart, "E_NAME");
            if (!c || !n) return;
            // Leaving the empty code proposes the next one.
            kart.Controls->FieldControlExit(c);
            code = c->text();
            // The name must be in place, and the field left, before the button is pressed, since
            // the button forms the cases from it.
            n->setText(name);
            kart.Controls->FieldControlExit(n);
            if (auto* b = dynamic_cast<Button*>(kart.sbFields->findComponent("btn_KOGOKOMU"))) b->click();
            for (const char* f : {"E_NAME2", "E_NAME3", "E_NAME4"})
                if (Control* x = control(kart, f)) got.push_back(x->text());
            kart.BtnOkClick();
        });
        int id = 0;
        // This call shows the card, and the prepared action fills it, reads it and accepts it
        // before the call returns. So code and got are complete on the next line.
        InsertAnyTableRecord("SL_POSTLIST", definition("SL_POSTLIST"), id);
        EXPECT_EQ(code.size(), 6u) << code;
        EXPECT_EQ(got, cases) << name;
    }
    // The second card proposed its number after the first was saved, hence two consecutive codes,
    // each filled with zeros to six characters.
    EXPECT_EQ(value("SELECT LIST(Code, ',') FROM (SELECT Code FROM sl_PostList ORDER BY Code)").asString(), "000001,000002");

    shop->csReport = nullptr;
}

// The worker status card: a status that forbids privileges hides the
// privileges' page and the two fields of the children's privilege.
TEST_F(SalarySprCreatingTest, AStatusThatForbidsPrivilegesHidesTheirPageAndFields) {
    TReferenceSetRun r = run(true, true);
    r.Run();
    ASSERT_TRUE(r.Errors().empty());
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    const int code = int(value("SELECT Id FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000 AND Parent = 4",
                               {{"I", definition("SL_WORKERSTATUSLIST")}})
                             .asInt64());
    ASSERT_GT(code, 0);
    user.Rights.SetText(std::to_string(code) + "=,1,2,3,4,\r\n365=," + std::to_string(code) + ",\r\n3=,394,\r\n");
    struct Seen {
        bool page2 = true, end = true, child = true;
    };
    std::vector<Seen> seen;
    // The names given to ControlOf are those of the fields, without the "E_" of the component
    // names. A failed ASSERT inside the action leaves the action alone, and the size check on seen
    // after the call then stops the test.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        const TFieldList& fields = kart.Controls->FieldControls;
        Control* name = fields.ControlOf("NAME");
        auto* restrict = dynamic_cast<CheckBox*>(fields.ControlOf("ISRESTRICTPRIVILEGE"));
        Control* end = fields.ControlOf("ISENDPRIVILEGE");
        Control* child = fields.ControlOf("IDCHILDPRIVILEGE");
        ASSERT_TRUE(name && restrict && end && child) << !!name << !!restrict << !!end << !!child;
        ASSERT_TRUE(kart.Controls->PageControl);
        auto look = [&] {
            // Pages are counted from zero, so index 1 is the second page; it is hidden through its
            // tab, while the two fields are hidden as controls.
            seen.push_back({kart.Controls->PageControl->pages()[1]->tabVisible(), end->visible(), child->visible()});
        };
        name->setText("Совместитель");
        // The mark is set and then cleared, as hiding has to be undone too. Setting the box is
        // followed by an explicit exit from the field, which is where the card's script reacts.
        for (bool on : {true, false}) {
            restrict->setChecked(on);
            kart.Controls->FieldControlExit(restrict);
            look();
        }
        kart.BtnOkClick();
    });
    int id = 0;
    InsertAnyTableRecord("SL_WORKERSTATUSLIST", definition("SL_WORKERSTATUSLIST"), id);
    // Two looks are expected, the first with privileges forbidden and the second with them allowed
    // again.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].page2);
    EXPECT_FALSE(seen[0].end);
    EXPECT_FALSE(seen[0].child);
    EXPECT_TRUE(seen[1].page2);
    EXPECT_TRUE(seen[1].end);
    EXPECT_TRUE(seen[1].child);
    shop->csReport = nullptr;
}

TEST_F(SalarySprCreatingTest, TheSetInstallsOnceAsEveryReferenceSetDoes) {
    reference_set_checks::expectInstallsOnce(*shop, set());
}

} // namespace
