// The personnel orders and the staff-list orders from the salary installer:
// the lines the changeable fields give the line cards, the lengths, the
// settings made once, and the register's card with its pages, lines and
// save check.

#include "SalaryInstallFixture.h"

#include "core/data/StrProc.h"
#include "platform/ui/CardPageControl.h"
#include "references/AnyTableDetail.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace {

// Runs the order part of the installer against a test database and looks at the result from two
// sides: the definitions, scripts and settings it stored, and the cards that open from them.
// Script checks compare the few lines just before a known line, and card checks register an action
// first and then open the card, since the action runs while the card is shown. Error log lines are
// captured for the length of a test.
class PersonalOrderSprTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        // The writer captures this fixture, so the former one is kept to be put back before the
        // fixture is gone.
        previousLog = SetErrorLogWriter([this](const std::string& Line) { log.push_back(Line); });
    }
    void TearDown() override {
        // Restored before the base teardown, so nothing logged from there on reaches this
        // fixture's list.
        SetErrorLogWriter(previousLog);
        SalaryInstallFixture::TearDown();
    }
    // The changeable fields of a section, stored as the salary services keep them.
    void setChangedFields(const char* Section, const std::string& List) {
        std::string ignored;
        settings.ReadString(Section, "ChangedFieldList", ignored, "", "Перечень полей");
        exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = :S AND VarName = 'CHANGEDFIELDLIST'",
             {{"V", List}, {"S", UpperCaseRus(Section)}});
        settings.FreeCache();
    }
    static std::vector<std::string> scriptLines(const qx::db::Value& Text) {
        // A NULL script gives no lines at all, so comparisons with expected lines fail plainly
        // instead of reading a null value.
        return Text.isNull() ? std::vector<std::string>{} : TextToLines(Text.asString());
    }
    std::vector<std::string> fieldScript(const char* Alias, const char* Field) {
        // The alias is needed because several definitions share the table SL_PERSONALORDER; the
        // table name alone would not tell the hire card from the transfer card.
        return scriptLines(value("SELECT OnChangeScript FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                                 {{"I", definition("SL_PERSONALORDER", Alias)}, {"F", std::string(Field)}}));
    }
    std::vector<std::string> activation(const char* Table, const char* Alias) {
        return scriptLines(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = :I",
                                 {{"I", definition(Table, Alias)}}));
    }
    // The lines of a script just before the first line equal to Before.
    static std::vector<std::string> before(const std::vector<std::string>& Lines, const std::string& Before, size_t Count) {
        const auto at = std::find(Lines.begin(), Lines.end(), Before);
        if (at == Lines.end() || size_t(at - Lines.begin()) < Count) return {};
        return std::vector<std::string>(at - Count, at);
    }

    ErrorLogWriter previousLog;
    std::vector<std::string> log;
};

TEST_F(PersonalOrderSprTest, TheChangeableFieldsBecomeLinesOfTheLineCards) {
    run();
    // The hire card's IsStaff branches and the card-change card's opened
    // fields; a name that is no field is logged once for each of the two.
    const struct {
        const char* list;
        // The ends of three script blocks: off closes the first IsStaff branch, on closes the else
        // branch, and opened stands just before the line that enables IdEmployee. The length of
        // each list also sets how many lines are compared.
        std::vector<std::string> off, on, opened;
        size_t logLines;
    } cases[] = {
        {"IDPOST,SUMMARATE",
         {"    IdDivision.Enabled := False;", "  IDPOST.Enabled := False;", "  SUMMARATE.Enabled := False;"},
         {"    IdDivision.Enabled := True;", "  IDPOST.Enabled := True;", "  SUMMARATE.Enabled := True;"},
         {"  TariffRate.Enabled := False;", "  IDPOST.Enabled := True;", "  SUMMARATE.Enabled := True;"}, 0},
        {"", {"    IdStaff.Label.Visible := True;", "    IdDivision.Enabled := False;"},
         {"    IdStaff.Label.Visible := False;", "    IdDivision.Enabled := True;"},
         {"  SummaRate.Enabled := False;", "  TariffRate.Enabled := False;"}, 0},
        {"IDPOST,X;ShowInfo('x')", {"    IdDivision.Enabled := False;", "  IDPOST.Enabled := False;"},
         {"    IdDivision.Enabled := True;", "  IDPOST.Enabled := True;"},
         {"  TariffRate.Enabled := False;", "  IDPOST.Enabled := True;"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        setChangedFields("КАДРОВЫЕ ПРИКАЗЫ", c.list);
        // Drops the lines of earlier runs, so the count below belongs to this list alone.
        log.clear();
        const std::vector<std::string> result = run({{"PERSONALORDER1", "Приказы. Содержимое приказа о приеме на работу", true, true},
                                                      {"PERSONALORDER4", "Приказы. Содержимое приказа на изменение картотеки", true, true}});
        // Every case changes the list, so both scripts change.
        EXPECT_NE(std::find(result.begin(), result.end(), "Изменен справочник: Приказы. Содержимое приказа о приеме на работу"),
                  result.end());
        const std::vector<std::string> script = fieldScript("SLPO1", "ISSTAFF");
        EXPECT_EQ(before(script, "  end else begin", c.off.size()), c.off);
        EXPECT_EQ(before(script, "  end;", c.on.size()), c.on);
        const std::vector<std::string> card = activation("SL_PERSONALORDER", "SLPO4");
        EXPECT_EQ(before(card, "  IdEmployee.Enabled := True;", c.opened.size()), c.opened);
        // Only lines naming the setting are counted; other log output does not disturb the check.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("ChangedFieldList") != std::string::npos; }),
                  long(c.logLines));
    }
    // The transfer card is made from the same list.
    EXPECT_TRUE(run({{"PERSONALORDER2", "Приказы. Содержимое приказа о переводе на другое место работы", true, true}}).empty() == false);
    // The list is still that of the last case, so IDPOST alone gets a line here too.
    EXPECT_EQ(before(fieldScript("SLPO2", "ISSTAFF"), "  end else begin", 2),
              (std::vector<std::string>{"    IdDivision.Enabled := False;", "  IDPOST.Enabled := False;"}));

    // The staff list's changeable fields open the staff-unit change card.
    setChangedFields("ШТАТНОЕ РАСПИСАНИЕ", "IDPOST");
    EXPECT_EQ(run({{"STAFFORDER3", "Приказы. Содержимое приказа на изменение штатной единицы", false, true}}),
              std::vector<std::string>{"Изменен справочник: Приказы. Содержимое приказа на изменение штатной единицы"});
    EXPECT_EQ(before(activation("SL_STAFFORDER", "SLSO3"), "  IdStaff.Enabled := True;", 2),
              (std::vector<std::string>{"  TariffRate.Enabled := False;", "  IDPOST.Enabled := True;"}));
}

TEST_F(PersonalOrderSprTest, TheLinesTakeTheirLengthsAndTheStaffLinkFromTheSettings) {
    run();
    // Changed between two full runs, so the second run has to carry the new values into
    // definitions that already exist. TariffExact 2 shows up as the digit after the point in 7.2,
    // and TNumLength 10 as the length of TNUM.
    setSetting("ЛИЦЕВОЙ СЧЕТ", "TariffExact", "2");
    setSetting("КАРТОТЕКА СОТРУДНИКОВ", "TNumLength", "10");
    run();
    auto field = [](int Definition, const char* Field, const char* Column) {
        // The qualified name is needed: inside this lambda, plain field would mean the lambda
        // itself.
        return SalaryInstallFixture::field(Definition, Field, Column);
    };
    EXPECT_EQ(field(definition("SL_PORDER0"), "TARIFFRATE", "FieldLength"), "7.2");
    const int hire = definition("SL_PERSONALORDER", "SLPO1");
    EXPECT_EQ(field(hire, "TNUM", "FieldLength"), "10");
    EXPECT_EQ(field(hire, "TARIFFRATE", "FieldLength"), "7.2");
    EXPECT_EQ(field(hire, "IDSTAFF", "FieldSpr"), "3;" + std::to_string(definition("SL_STAFFLIST")));
    EXPECT_EQ(field(definition("SL_STAFFORDER", "SLSO1"), "TARIFFRATE", "FieldLength"), "7.2");
    // Each kind of order on its page of the register, linked by alias.
    const int reg = definition("SL_PERSONALORDERLIST");
    for (int k = 1; k <= 4; ++k) {
        const std::string f = "PERSONALORDER" + std::to_string(k);
        // Page k must lead to the definition with alias SLPOk, for example PERSONALORDER3 to
        // SLPO3. Since all four share one table, a link made by table name could land on the wrong
        // card.
        EXPECT_EQ(field(reg, f.c_str(), "FieldSpr"), "3," + std::to_string(definition("SL_PERSONALORDER", "SLPO" + std::to_string(k))));
        // IdDoc is the column in which a line keeps the id of its order.
        EXPECT_EQ(field(reg, f.c_str(), "RelationFieldForParent"), "IdDoc");
    }
    // Still one definition per alias after two runs, so a repeated run updates and does not add.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SL_PERSONALORDER'").asInt64(), 4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SL_STAFFORDER'").asInt64(), 3);
}

// The settings come with the keys whatever their marks, and a later run
// leaves what the administrator set.
TEST_F(PersonalOrderSprTest, TheOrderSettingsAreMadeOnceAndKept) {
    run({{"PERSONALORDER", "Приказы. Заголовки кадровых приказов", false, true},
         {"PERSONALORDER3", "Приказы. Содержимое приказа об увольнении", false, true}});
    // The first mark is off and the register did not exist, so it is not added; its settings are
    // made all the same, as the next checks show.
    EXPECT_EQ(definition("SL_PERSONALORDERLIST"), 0);
    const TSelectedRows date = settingRow("КАДРОВЫЕ ПРИКАЗЫ", "POLastDataBefore");
    // Stops the test here if the row is missing, since the lines below index into it. In these
    // rows column 0 is the id, 1 the value and 2 the description.
    ASSERT_EQ(date.Rows.size(), 1u);
    EXPECT_EQ(date.Rows[0][2].asString(), "Данные прошлых периодов разрешено вносить до даты");
    EXPECT_EQ(date.Rows[0][3].asInt64(), 5);
    const TSelectedRows close = settingRow("КАДРОВЫЕ ПРИКАЗЫ", "POCloseTNum3");
    ASSERT_EQ(close.Rows.size(), 1u);
    EXPECT_EQ(close.Rows[0][1].asString(), "Нет");
    EXPECT_EQ(close.Rows[0][3].asInt64(), 0);
    // Both values now differ from what the installer wrote, so a run that wrote its defaults again
    // would be noticed.
    exec("UPDATE CommonSetting SET VarValue = 'Да' WHERE Id = :I", {{"I", close.Rows[0][0]}});
    exec("UPDATE CommonSetting SET VarValue = '01.01.2010' WHERE Id = :I", {{"I", date.Rows[0][0]}});
    settings.FreeCache();
    // Full runs this time, which also install the register that was left out above.
    run();
    run();
    EXPECT_EQ(settingRow("КАДРОВЫЕ ПРИКАЗЫ", "POCloseTNum3").Rows[0][1].asString(), "Да");
    EXPECT_EQ(settingRow("КАДРОВЫЕ ПРИКАЗЫ", "POLastDataBefore").Rows[0][1].asString(), "01.01.2010");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE VarName IN ('POLASTDATABEFORE', 'POCLOSETNUM3')").asInt64(), 2);
    // Three runs have passed by now, and the shared check script must still be there once.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ListScripts WHERE Upper(Name) = 'POCHECKINSAVE'").asInt64(), 1);
}

// The register's card: the page of the order's kind, its lines typed in
// the page's grid, the save check; a copy's lines get new personnel numbers.
TEST_F(PersonalOrderSprTest, TheRegistersCardShowsThePageOfItsKindAndChecksTheLines) {
    installForCards();
    exec("INSERT INTO sl_DivisionList (Id, Code, Name, Status) VALUES (7201, '01', 'Цех', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7202, '1', 'Петров Иван', 0)");
    // Set before any card opens, so the cards find a current division.
    shop->SetConst("IdDivision", Variant(7201));
    std::string rights;
    for (const char* t : {"SL_PERSONALORDERLIST", "SL_PERSONALORDER", "SL_STAFFORDERLIST", "SL_STAFFORDER"})
        rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(user.Rights.Text() + rights);
    const int reg = definition("SL_PERSONALORDERLIST");
    auto pages = [](TfrmAnyTableSprKart& K) {
        std::vector<bool> shown;
        for (TabSheet* p : K.Controls->PageControl->pages()) shown.push_back(p->tabVisible());
        return shown;
    };
    // Gives null when the component is missing or of another type. The failed expectation does not
    // stop the test, so callers have to check the result.
    auto lines = [](TfrmAnyTableSprKart& K, const char* Field) {
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(K.sbFields->findComponent(std::string("P_") + Field));
        EXPECT_NE(panel, nullptr) << Field;
        return panel;
    };
    // Without an employee the line is refused; with one the order is saved.
    for (const int employee : {0, 7202}) {
        SCOPED_TRACE(employee);
        boxes.clear();
        bool saved = false;
        std::vector<bool> shown;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            type(kart, "NDOC", employee ? "2" : "1");
            choose(kart, "ORDERTYPE", 1);
            // Read after the order type is chosen, because that choice decides which pages show.
            shown = pages(kart);
            TShopAnyTableListingPanel* panel = lines(kart, "PERSONALORDER1");
            if (!panel) {
                kart.setModalResult(mr::Cancel);
                return;
            }
            // The line goes straight into the panel's local table, whose columns carry the alias
            // as a prefix. The panel must then reopen the table, or it would not show the new row
            // when the card is saved.
            local->execSql("INSERT INTO " + panel->LocalTableName + " (Id, Status, IsEdit, SLPO1_IDEMPLOYEE, SLPO1_TNUM) VALUES (" +
                           std::to_string(9100 + employee) + ", 0, 2, " + std::to_string(employee) + ", '77')");
            panel->ReopenLocalTable();
            saved = kart.BtnOkClick();
            if (!saved) kart.setModalResult(mr::Cancel);
        });
        int id = 0;
        InsertAnyTableRecord("SL_PERSONALORDERLIST", reg, id);
        // The first page stays, the hire page shows, and the pages of the other three kinds are
        // hidden.
        EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, false}));
        EXPECT_EQ(saved, employee > 0);
        if (!employee) {
            EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                                   [](const std::string& b) { return b.find("В строке 1 не указан сотрудник") != std::string::npos; }),
                      boxes.end());
        }
    }
    // Order 1 was refused, so number 2 identifies the one saved order, which is also the source of
    // the copy below.
    const qx::db::Value order = value("SELECT Id FROM sl_PersonalOrderList WHERE NDoc = '2'");
    ASSERT_FALSE(order.isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrder WHERE IdDoc = :I AND IdEmployee = 7202", {{"I", order}}).asInt64(), 1);

    // A copy of the hire order: its lines get new numbers and no card.
    std::vector<std::string> copied;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        if (TShopAnyTableListingPanel* panel = lines(kart, "PERSONALORDER1"))
            copied.push_back(local->selectValue("SELECT SLPO1_TNUM || '/' || COALESCE(SLPO1_IDEMPLOYEEKART, -1) FROM " +
                                                panel->LocalTableName)
                                 .asString());
    }).result(mr::Cancel);
    // Starting from the id of an existing order opens a copy of it, where 0 above opened an empty
    // one. The card is cancelled, so the copy is only looked at.
    int copy = int(order.asInt64());
    InsertAnyTableRecord("SL_PERSONALORDERLIST", reg, copy);
    EXPECT_EQ(copied, std::vector<std::string>{"AUTO/0"});

    // A dismissal line opened outside the register has no order date to take.
    shop->ClearConst("DateDoc");
    boxes.clear();
    app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
    int line = 0;
    InsertAnyTableRecord("SL_PERSONALORDER", definition("SL_PERSONALORDER", "SLPO3"), line);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
}

// The staff-list order keeps only the lines of its kind.
TEST_F(PersonalOrderSprTest, TheStaffOrderDropsTheLinesOfTheHiddenPages) {
    installForCards();
    exec("INSERT INTO sl_DivisionList (Id, Code, Name, Status) VALUES (7301, '01', 'Цех', 0)");
    shop->SetConst("IdDivision", Variant(7301));
    std::string rights;
    for (const char* t : {"SL_STAFFORDERLIST", "SL_STAFFORDER"}) rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(user.Rights.Text() + rights);
    bool saved = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        type(kart, "NDOC", "5");
        choose(kart, "ORDERTYPE", 1);
        // The order is of kind 1, but the line is put into the panel of page 2, which that kind
        // hides. This is the line the save has to drop.
        auto* closing = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_STAFFORDER2"));
        ASSERT_NE(closing, nullptr);
        local->execSql("INSERT INTO " + closing->LocalTableName + " (Id, Status, IsEdit, SLSO2_STAFFCOUNT) VALUES (9301, 0, 2, 1)");
        // Makes the panel see the row inserted by SQL; without it the check could pass just
        // because the panel held no line.
        closing->ReopenLocalTable();
        saved = kart.BtnOkClick();
        if (!saved) kart.setModalResult(mr::Cancel);
    });
    int id = 0;
    InsertAnyTableRecord("SL_STAFFORDERLIST", definition("SL_STAFFORDERLIST"), id);
    // The save must succeed: a line on a hidden page is left out quietly and is no reason to
    // refuse the order.
    EXPECT_TRUE(saved) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList WHERE NDoc = '5'").asInt64(), 1);
    // The header is written and no line with it, so the row did not slip in under the wrong kind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder").asInt64(), 0);
}

} // namespace
