// The accruals and deductions with their groups, time-sheet columns,
// divisions, standing accruals, inclusion table, pay obligations and
// experience scales: what the installer writes from the running program
// (the time sheet by days, the owners' reference, the print forms, the
// scripts' section) and how the installed cards behave.

#include "salary/install/SalaryInstallTest.h"

#include "platform/ui/CardPageControl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace salary_install_test;

// Runs the salary reference installer on chosen references and reads back what it stored: field
// attributes, activation text, link ids and the list of changes it reports. Most tests prepare
// settings or rows, run the installer by short reference keys, and compare; the later ones also
// open the installed cards and work their controls. The two flags passed to run() stand for
// "Добавлять?" and "Изменять?", and a callback can look at the database between passes. Settings
// come from a cache, so a changed one is followed by a reload or a cleared cache where the code
// under test has to see it.
class AccrualsSprTest : public SalaryInstallTest {};

TEST_F(AccrualsSprTest, TheTimeSheetByDaysShowsTheSheetFieldsAndASwitchChangesTheReferences) {
    const char* sheetFields[] = {"LETTERINSHEET", "KEYINSHEET", "KEYINSHEET2"};
    // The order matters: the first pass leaves the definitions in place with the fields hidden, so
    // the second finds them there and has to report both references as changed.
    for (const bool byDays : {false, true}) {
        SCOPED_TRACE(byDays);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsSheetByDays", byDays ? "1" : "0");
        shop->LoadSettingsAndModules();
        const std::vector<std::string> result = run({"SHEETCOLUMN", "INOUT"});
        for (const char* table : {"SL_SHEETCOLUMNLIST", "SL_INOUTLIST"})
            for (const char* f : sheetFields) {
                EXPECT_EQ(field(table, f, "IsVisible"), byDays ? "1" : "0") << table << f;
                EXPECT_EQ(field(table, f, "ShowInReestr"), byDays ? "1" : "0") << table << f;
            }
        // The width and the page number are checked once, after the loop's fields, because they do
        // not depend on the switch.
        EXPECT_EQ(field("SL_SHEETCOLUMNLIST", "KEYINSHEET", "WidthInReestr"), "80");
        EXPECT_EQ(field("SL_INOUTLIST", "KEYINSHEET2", "PageNumber"), "2");
        if (byDays) {
            EXPECT_NE(std::find(result.begin(), result.end(), "Изменен справочник: Колонки табеля рабочего времени"), result.end());
            EXPECT_NE(std::find(result.begin(), result.end(), "Изменен справочник: Справочник начислений/удержаний"), result.end());
        }
    }
    // Put back and reloaded, so that the switch does not stay on for what runs later.
    setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsSheetByDays", "0");
    shop->LoadSettingsAndModules();
}

TEST_F(AccrualsSprTest, TheAccrualsMakeTheirScriptsListAndSectionWhateverTheMarks) {
    exec("DELETE FROM DefineAnySpr WHERE Upper(TableName) = 'LISTSCRIPTS'");
    exec("DELETE FROM ListScripts WHERE Description = 'Алгоритмы расчета зарплаты'");
    exec("DELETE FROM CommonSetting WHERE VarName = 'IOIDSCRIPTSECTION'");
    // The rows were deleted by plain SQL, which the settings cache does not notice; without this
    // the old value could still be found.
    settings.FreeCache();
    // Only "Изменять?" on a database without the accruals: the list and the setting, no definition.
    run({"INOUT"}, false, true);
    // INOUT itself is not added without "Добавлять?", although the same run did create the script
    // list and its setting.
    EXPECT_EQ(definition("SL_INOUTLIST"), 0);
    const TSelectedRows list = SelectRows(MainConnectionName,
                                          "SELECT Id, Name, FieldId, FieldName, FieldCode, CodeLength, DefaultOrder, IsQuery "
                                          "FROM DefineAnySpr WHERE Upper(TableName) = 'LISTSCRIPTS'");
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Rows[0][1].asString(), "Список скриптов");
    // Three columns in one comparison: FieldId "Id", FieldName "Description" and FieldCode "Name"
    // join into "IdDescriptionName".
    EXPECT_EQ(list.Rows[0][2].asString() + list.Rows[0][3].asString() + list.Rows[0][4].asString(), "IdDescriptionName");
    EXPECT_EQ(list.Rows[0][5].asInt64(), 50);
    EXPECT_EQ(list.Rows[0][6].asString(), "Name");
    EXPECT_EQ(list.Rows[0][7].asInt64(), 1);
    // The script group with the known description was deleted above, so there is no section to
    // find and the setting is created as 0.
    EXPECT_EQ(setting("ioIdScriptSection"), "0");

    // Without the section the scripts offered are those of no section.
    run({"INOUT"});
    const std::string before = activation("SL_INOUTLIST");
    EXPECT_NE(before.find("  IdScript.FilterText := 'Name <> \"\" and IdParent=0'; "), std::string::npos) << before;
    // The script field's link ends in the id of the list definition made by the previous run, so
    // the two have to agree.
    EXPECT_EQ(field("SL_INOUTLIST", "IDSCRIPT", "FieldSpr"), "2," + list.Rows[0][0].asString());
    EXPECT_EQ(field("SL_INOUTLIST", "NROUND", "FieldLength"), "-10.0");
    // The second run finds the list by its table name and does not add another.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineAnySpr WHERE Upper(TableName) = 'LISTSCRIPTS'").asInt64(), 1);

    // Another section: the stored value holds, and only the activation line follows it.
    exec("UPDATE CommonSetting SET VarValue = '7' WHERE VarName = 'IOIDSCRIPTSECTION'");
    settings.FreeCache();
    const std::vector<std::string> result = run({"INOUT"});
    // The whole result is compared: a run after a changed section may report this one reference
    // and nothing else.
    EXPECT_EQ(result, std::vector<std::string>{"Изменен справочник: Справочник начислений/удержаний"});
    const std::string after = activation("SL_INOUTLIST");
    const std::vector<std::string> a = TextToLines(before), b = TextToLines(after);
    // Asserted before the loop, because b is indexed by the positions of a. It also shows that the
    // new section replaced a line and added none.
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) changed.push_back(b[i]);
    EXPECT_EQ(changed, std::vector<std::string>{"  IdScript.FilterText := 'Name <> \"\" and IdParent=7'; "});
    EXPECT_EQ(setting("ioIdScriptSection"), "7");

    // A new setting takes the section of the calculation's scripts.
    exec("DELETE FROM CommonSetting WHERE VarName = 'IOIDSCRIPTSECTION'");
    settings.FreeCache();
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Lang, IsMenu) VALUES (9301, 0, '', "
         "'Алгоритмы расчета зарплаты', 0, 0)");
    run({"INOUT"}, false, true);
    // With the setting gone, the run looks for the section again and finds group 9301 by its
    // description. A setting that exists is left alone, as the 7 above was.
    EXPECT_EQ(setting("ioIdScriptSection"), "9301");
}

TEST_F(AccrualsSprTest, TheOwnersAndPrintFormsLinksFollowTheDatabase) {
    exec("DELETE FROM DefineAnySpr WHERE Upper(TableName) = 'LISTREPORTS'");
    const struct {
        const char* stored;  // nullptr: no setting
        const char* link;
    } cases[] = {{nullptr, "1,"}, {"12", "1,12"}, {"12;drop", "1,"}};
    // Only a plain number gets into the link: "12" gives "1,12". A missing setting and the text
    // "12;drop" both give "1," with nothing after the comma.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        exec("DELETE FROM CommonSetting WHERE VarName = 'IDTYPESPROFOWNERS'");
        if (c.stored)
            exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarNote) VALUES (9302, "
                 "'ОСНОВНАЯ_НАСТРОЙКА', 'IDTYPESPROFOWNERS', 7, :V, 'Справочник субъектов хозяйствования')",
                 {{"V", std::string(c.stored)}});
        run({"DIVISION", "TAXPAYLIST", "INOUTGROUP"});
        EXPECT_EQ(field("SL_DIVISIONLIST", "IDFIRM", "FieldSpr"), c.link);
        EXPECT_EQ(field("SL_TAPAYLIST", "IDFIRM", "FieldSpr"), c.link);
        // No reference for ListReports is defined at this point, so the links to the print forms
        // carry 0 for the definition.
        EXPECT_EQ(field("SL_INOUTGROUPLIST", "LISTREPORTS1", "FieldSpr"), "2,0");
        EXPECT_EQ(field("SL_INOUTGROUPLIST", "LISTREPORTS2", "FieldSpr"), "2,0");
    }
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, Status) VALUES (9303, 'Печатные формы', "
         "'ListReports', 'Id', 'Name', 0)");
    // A second definition of the same table, its name in capitals. The link below still takes
    // 9303, the lower of the two ids.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, Status) VALUES (9304, 'Печатные формы 2', "
         "'LISTREPORTS', 'Id', 'Name', 0)");
    run({"INOUTGROUP"});
    EXPECT_EQ(field("SL_INOUTGROUPLIST", "LISTREPORTS1", "FieldSpr"), "2,9303");
    EXPECT_EQ(field("SL_INOUTGROUPLIST", "LISTREPORTS2", "FieldSpr"), "2,9303");
    // Both rows have fixed ids and are removed again, and the shop is reloaded without them.
    exec("DELETE FROM DefineAnySpr WHERE Id IN (9303, 9304)");
    shop->LoadSettingsAndModules();
}

TEST_F(AccrualsSprTest, LinksToReferencesWrittenLaterAreCompletedByTheSecondPass) {
    std::vector<std::string> afterFirst;
    // The callback is given the number of the pass, and the links are copied out at pass 1, before
    // the second pass overwrites them.
    const std::vector<std::string> result = run({"INOUT", "INOUTGROUP", "SHEETCOLUMN"}, true, true, [&](int Pass) {
        if (Pass == 1)
            afterFirst = {field("SL_INOUTLIST", "IDINOUTGROUP", "FieldSpr"), field("SL_INOUTLIST", "IDSHEETCOLUMN", "FieldSpr")};
    });
    // INOUT is written before its groups and sheet columns have definitions, so its links hold 0
    // for now. The second pass replaces the 0 with the real ids.
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"3;0", "3;0"}));
    EXPECT_EQ(field("SL_INOUTLIST", "IDINOUTGROUP", "FieldSpr"), "3;" + std::to_string(definition("SL_INOUTGROUPLIST")));
    EXPECT_EQ(field("SL_INOUTLIST", "IDSHEETCOLUMN", "FieldSpr"), "3;" + std::to_string(definition("SL_SHEETCOLUMNLIST")));
    EXPECT_NE(std::find(result.begin(), result.end(), "Добавлен справочник: Справочник начислений/удержаний"), result.end());
    // One run reports the same reference twice: added in the first pass, and changed in the
    // second, when its links were completed.
    EXPECT_NE(std::find(result.begin(), result.end(), "Изменен справочник: Справочник начислений/удержаний"), result.end());
    // The standing accruals no longer reset the account filter they built.
    run({"CONSTINOUT"});
    EXPECT_EQ(activation("SL_CONSTINOUTLIST").find("IdBuhSchet.FilterText := 'Status>=0'"), std::string::npos);
}

// The installed cards, their tables made by the structure check.
TEST_F(AccrualsSprTest, TheInstalledCardsFollowTheirChoices) {
    // A pick list of the chart of accounts kept before the install: the install links it.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, Status) VALUES "
         "(9307, 'План счетов', 'BUHPLANSCHET', 'Id', 'Name', 'Schet', 20, 0)");
    {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        // The structure check creates the tables behind the definitions. Without it the inserts
        // and cards below would have no sl_ tables to work on.
        r.Check = true;
        r.Run();
        ASSERT_TRUE(r.Errors().empty()) << r.Errors()[0];
    }
    startReports();
    // The accounts 3 and 5 come back in the card as the filter "(Id = 3 OR Id = 5)".
    setSetting("СЧЕТА И ПРОВОДКИ", "BuhSchetList", "3,5");
    shop->LoadSettingsAndModules();
    ASSERT_EQ(ShopSalary(*shop)->GetSettingValue("UseBuhSchet"), "1");

    standIn(gen, "sl_EmployeeKart", "Картотека сотрудников", "TNum", "Табельный номер");
    // Installed again after the account setting was changed and the employee reference was added,
    // so that the definition is written with both present.
    run({"CONSTINOUT"});
    // The row decides what the card shows once it is chosen: it asks for a sum under the note
    // "Сумма долга" with default 1500, and it asks for no percent.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsInputSumma, InputSummaNote, InputSummaDefault, IsInputPercent, "
         "RestrictEditBuh, Status) VALUES (9309, '902', 'Долг', '-', 1, 'Сумма долга', 1500, 0, 1, 0)");
    // A standing deduction: the kind names the field and limits the choice; the accounts follow the setting.
    newRecord("SL_CONSTINOUTLIST", [&](TfrmAnyTableSprKart& K) {
        auto* kind = control<ComboBox>(K, "B_TYPE_IO");
        auto* io = control<TcsPanelCode>(K, "P_IDINOUT");
        auto* account = control<TcsPanelCode>(K, "P_IDBUHSCHET");
        auto* label = control<Label>(K, "L_IDINOUT");
        if (!kind || !io || !account || !label) return;
        EXPECT_EQ(account->FilterText(), "IsOpen=1 and (Id = 3 OR Id = 5)");
        kind->setItemIndex(1);
        // Setting the index from code is followed by an explicit FieldValueChanged, which starts
        // the card's reaction as a user's choice would. Item 1 is the deduction, so the label
        // changes and the filter asks for "-".
        K.Controls->FieldValueChanged(kind);
        EXPECT_EQ(label->caption(), "Удержание");
        EXPECT_EQ(io->FilterText(), "Status >= 0 and Type_IO=\"-\"");
        // A deduction that asks for its base sum: the sum shows under its note with its default; the percent hides.
        io->SetIdValue(9309);
        K.Controls->FieldValueChanged(io);
        auto* summa = control<TEditNumber>(K, "N_SUMMA");
        auto* summaLabel = control<Label>(K, "L_SUMMA");
        auto* percent = control(K, "N_PERCENT");
        if (!summa || !summaLabel || !percent) return;
        EXPECT_TRUE(summa->visible());
        EXPECT_EQ(summaLabel->caption(), "Сумма долга");
        EXPECT_EQ(summa->GetValue(), 1500);
        EXPECT_FALSE(percent->visible());
        // Closed without Ok; only what the card shows is tested here, and no standing deduction is
        // stored.
        K.close();
    });

    // An inclusion-table row offers only the kind of its column.
    exec("INSERT INTO sl_IOTableInList (Id, Code, Name, Type_IO, Status) VALUES (9305, '001', 'Удержания', '-', 0)");
    newRecord("SL_IOTABLEINCONTENTS", [&](TfrmAnyTableSprKart& K) {
        auto* column = control<TcsPanelCode>(K, "P_IDIOTABLEIN");
        auto* io = control<TcsPanelCode>(K, "P_IDINOUT");
        if (!column || !io) return;
        column->SetIdValue(9305);
        // Column 9305 has the kind "-", and the card copies that kind into the filter of the
        // accrual field.
        K.Controls->FieldValueChanged(column);
        EXPECT_EQ(io->FilterText(), "Type_IO=\"-\" and Status >= 0");
        K.close();
    });

    // A percentage above 100 is refused on the size.
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (9308, '901', 'Алименты', '-', 0)");
    boxes.clear();
    newRecord("SL_EMPLOYEEPAYORDERS", [&](TfrmAnyTableSprKart& K) {
        auto* type = control<ComboBox>(K, "B_ORDERTYPE");
        auto* sizeType = control<ComboBox>(K, "B_PAYSIZETYPE");
        auto* size = control<TEditNumber>(K, "N_PAYSIZE");
        auto* deduction = control<TcsPanelCode>(K, "P_IDINOUT");
        if (!type || !sizeType || !size || !deduction) return;
        // A new pay order starts with size type 1, the percentage, which is why the limit of 100
        // applies below without choosing it.
        EXPECT_EQ(sizeType->itemIndex(), 1);
        type->setItemIndex(1);
        deduction->SetIdValue(9308);
        // The first whole number over the limit; the order type and the deduction are filled in
        // before it, so the complaint is about the size.
        size->SetValue(101);
        EXPECT_FALSE(K.BtnOkClick());
        K.close();
    });
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Параметр <Ежемесячный размер выплаты>: Процентов не может быть больше 100"),
              boxes.end()) << (boxes.empty() ? "" : boxes.back());
    // The refused Ok must not have left a record behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeePayOrders").asInt64(), 0);

    // A new scale proposes the next code of its generator.
    newRecord("SL_EXPERIENCESCALE", [&](TfrmAnyTableSprKart& K) {
        if (Control* code = control(K, "E_CODE")) {
            // The proposal is made when the code field is left empty, so the exit is triggered by
            // hand; the first code comes out as "001".
            K.Controls->FieldControlExit(code);
            EXPECT_EQ(code->text(), "001");
        }
        K.close();
    });

    // An accrual's script is chosen from the calculation's section and opened by its button.
    const std::string section = setting("ioIdScriptSection");
    // The script is put into the section the installer stored, otherwise the filter checked below
    // would not offer it.
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9306, :P, 'SLCALCTEST', "
         "'Расчет', 'begin end', 0, 0)",
         {{"P", std::stoi(section)}});
    int opened = 0;
    TcsScripterWindows& windows = ScripterWindows();
    // The window hooks are shared by the program. They are copied here and restored after the
    // card, because the new OpenScript refers to the local variable opened.
    const TcsScripterWindows saved = windows;
    windows.ShowDebugger = [](TcsScripter&) {};
    windows.OpenScript = [&](TcsScripter&, const TcsScript& S) { opened = S.Id; };
    scriptEditor = true;
    newRecord("SL_INOUTLIST", [&](TfrmAnyTableSprKart& K) {
        auto* script = control<TcsPanelCode>(K, "P_IDSCRIPT");
        auto* button = control<Button>(K, "btn_SCRIPT");
        if (!script || !button) return;
        EXPECT_EQ(script->FilterText(), "Name <> \"\" and IdParent=" + section);
        script->SetIdValue(9306);
        K.Controls->FieldValueChanged(script);
        // The button shows once a script is chosen. Its click has to reach OpenScript with that
        // script, so opened ends as 9306.
        EXPECT_TRUE(button->visible());
        button->click();
        K.close();
    });
    windows = saved;
    EXPECT_EQ(opened, 9306) << (boxes.empty() ? "" : boxes.back());
    shop->csReport = nullptr;
}

TEST_F(AccrualsSprTest, TheSocialTaxRatesFindTheirEnterprisesInTheFirstPass) {
    exec("UPDATE CommonSetting SET VarValue = '12' WHERE VarName = 'IDTYPESPROFOWNERS'");
    std::string firms;
    run({"SOCIALTAXRATES", "SURTAXRATES"}, true, true, [&](int Pass) {
        if (Pass == 1) firms = field("SL_SOCIALTAXRATES", "FIRMS", "FieldSpr");
    });
    // The reference by enterprise already has its definition when the rates are written, so the
    // link is complete after pass 1. The accruals' links, in contrast, hold 0 until pass 2.
    EXPECT_EQ(firms, "3," + std::to_string(definition("SL_SOCIALTAXRATESBYFIRM")));
    EXPECT_EQ(field("SL_SOCIALTAXRATESBYFIRM", "IDFIRM", "FieldSpr"), "1,12");
    // Five columns are joined into one string: UsePacketInput 1, PIFieldName IDFIRM, then
    // PIUseSpace, PIUseSecondSpace and HideInMenu, each 1.
    EXPECT_EQ(value("SELECT UsePacketInput || PIFieldName || PIUseSpace || PIUseSecondSpace || HideInMenu FROM "
                    "DefineSprInAnyTable WHERE Id = :I",
                    {{"I", definition("SL_SOCIALTAXRATESBYFIRM")}})
                  .asString(),
              "1IDFIRM111");
    EXPECT_EQ(field("SL_SOCIALTAXRATES", "IDSOCIALFUND", "FieldSpr"), "3,0");
    // The list begins with a line break, so its first choice is empty and "Стандартный" is the
    // second.
    EXPECT_EQ(field("SL_SURTAXRATES", "INCOMETYPE", "ListValues"), "\r\nСтандартный\r\nМатвыгода\r\nДивиденды");
    // Without "Добавлять?" neither definition is added.
    for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
    run({"SOCIALTAXRATES"}, false, true);
    // Ids are not negative here, so a sum of 0 means that neither definition exists.
    EXPECT_EQ(definition("SL_SOCIALTAXRATESBYFIRM") + definition("SL_SOCIALTAXRATES"), 0);
}

// The schedules' card shows its night and holiday page, with the accruals
// of the sheet's columns, only where the time sheet takes such hours; the pay
// category's card its standing accruals only where the accounts take them
// from the category.
TEST_F(AccrualsSprTest, TheSchedulesAndPayCategoriesShowTheirSecondPageAsTheSettingsSay) {
    {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        r.Run();
        ASSERT_TRUE(r.Errors().empty()) << r.Errors()[0];
    }
    startReports();
    // The common start of both filters. The condition on the chosen columns follows it and is not
    // compared.
    const std::string accruals = "Status>=0 and Type_IO=\"+\" and IdSheetColumn>0 and ";
    const struct {
        const char *night, *nightColumns, *outColumns, *where;
        bool schedulePage, categoryPage;
        bool nightFiltered, outFiltered;
    } cases[] = {
        {"Нет", "21,22", "23", "0", false, false, false, false},
        {"Да", "21,22", "", "1", true, true, true, false},
        {"Да", "", "23", "2", true, false, false, true},
    };
    // The first case has night hours off, and its column lists must then have no effect. The
    // second gives only night columns, so only the night accrual is filtered; the third gives only
    // holiday columns and filters the other. The category page appears for "1" alone, not for "0"
    // or "2".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.night) + c.nightColumns + "/" + c.outColumns + "/" + c.where);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsNightHours", c.night);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "NightSheetColumnList", c.nightColumns);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "OutWorkSheetColumnList", c.outColumns);
        setSetting("КАРТОТЕКА СОТРУДНИКОВ", "WhereConstIOList", c.where);
        shop->LoadSettingsAndModules();
        // Asserted before the cards open, so that a setting which was not taken over is not
        // mistaken for a fault of the card.
        ASSERT_EQ(ShopSalary(*shop)->GetSettingValue("IsNightHours"), c.schedulePage ? "1" : "0");
        ASSERT_EQ(ShopSalary(*shop)->GetSettingValue("WhereConstIOList"), c.where);
        newRecord("SL_WTNORMLIST", [&](TfrmAnyTableSprKart& K) {
            auto* night = control<TcsPanelCode>(K, "P_IDIONIGHT");
            auto* out = control<TcsPanelCode>(K, "P_IDIOOUTWORK");
            ASSERT_TRUE(night && out && K.Controls->PageControl);
            EXPECT_EQ(K.Controls->PageControl->pages()[1]->caption(), "Ночные/Праздничные");
            EXPECT_EQ(K.Controls->PageControl->pages()[1]->tabVisible(), c.schedulePage);
            // rfind with position 0 matches only at the beginning, so this compares "starts with
            // the common part" with what the case expects.
            EXPECT_EQ(night->FilterText().rfind(accruals, 0) == 0, c.nightFiltered) << night->FilterText();
            EXPECT_EQ(out->FilterText().rfind(accruals, 0) == 0, c.outFiltered) << out->FilterText();
            K.close();
        });
        newRecord("SL_PAYCATEGORYLIST", [&](TfrmAnyTableSprKart& K) {
            ASSERT_TRUE(K.Controls->PageControl);
            EXPECT_EQ(K.Controls->PageControl->pages()[0]->caption(), "Общие");
            EXPECT_EQ(K.Controls->PageControl->pages()[1]->tabVisible(), c.categoryPage);
            K.close();
        });
    }
}

// The sheet columns are written whatever the marks: "Изменять?" alone adds
// them. Their card offers the calendar choice only for a column that may take
// time without an accrual and is none of the time sheet's own columns, and
// saves a hidden choice as "Нет".
TEST_F(AccrualsSprTest, TheSheetColumnsCardOffersTheCalendarChoiceOnlyWhereItCounts) {
    run({"SHEETCOLUMN"}, false, true);
    // "Добавлять?" was off in the run above, and the definition must be there all the same.
    ASSERT_GT(definition("SL_SHEETCOLUMNLIST"), 0);
    startReports();
    // The column starts with IsCalendar 2, so a save that keeps the choice can be told from one
    // that resets it to 0.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO, IsCalendar, Status) "
         "VALUES (9321, '901', 'Явка', 'Я', 1, 1, 2, 0)");
    const struct {
        const char* workDay;  // the work-day column of the time sheet
        int id;               // 0: a new column
        int letWithoutIO;     // chosen on the card
        bool calendar;        // the choice shown
    } cases[] = {{"9321", 0, 0, false}, {"9321", 0, 1, true}, {"0", 9321, 1, true}, {"9321", 9321, 1, false}, {"0", 9321, 0, false}};
    // The order of the cases counts. The third saves 9321 with the choice shown and expects the
    // stored 2; the fourth makes 9321 the work-day column, hides the choice and saves 0. Run the
    // other way round, the 2 would already be lost.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workDay) + "/" + std::to_string(c.id) + "/" + std::to_string(c.letWithoutIO));
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn", c.workDay);
        shop->LoadSettingsAndModules();
        // Kept outside the callback, because the card and its controls are gone when the value is
        // compared.
        bool shown = false;
        EXPECT_TRUE(card("SL_SHEETCOLUMNLIST", c.id, [&](TfrmAnyTableSprKart& K) {
            const TFieldList& fields = K.Controls->FieldControls;
            auto* let = dynamic_cast<ComboBox*>(fields.ControlOf("LETWITHOUTIO"));
            Control* calendar = fields.ControlOf("ISCALENDAR");
            ASSERT_TRUE(let && calendar);
            let->setItemIndex(c.letWithoutIO);
            K.Controls->FieldValueChanged(let);
            shown = calendar->visible();
            // The existing column is saved, since the stored value is checked afterwards; a new
            // one is only looked at and closed.
            if (c.id > 0) K.BtnOkClick();
            else K.close();
        }));
        EXPECT_EQ(shown, c.calendar);
        if (c.id > 0) {
            // A shown choice keeps its 2, and a hidden one is stored as 0 whatever it held before.
            EXPECT_EQ(value("SELECT IsCalendar FROM sl_SheetColumnList WHERE Id = 9321").asInt64(), c.calendar ? 2 : 0);
        }
    }
    setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn", "0");
    shop->LoadSettingsAndModules();
}

// The accrual's card: the rounding chosen from its list is stored as decimal
// places and shown again; the groups follow the kind; the inputs' notes, the
// sheet's choices and, without accounts, their page follow their switches.
TEST_F(AccrualsSprTest, TheAccrualsCardKeepsItsRoundingAndShowsWhatItsSwitchesAsk) {
    run({"INOUTGROUP", "SHEETCOLUMN", "INOUT"});
    startReports();
    // With the accounts switched off, the card's third page has to disappear, which is checked at
    // index 2 below.
    setSetting("СЧЕТА И ПРОВОДКИ", "UseBuhSchet", "Нет");
    shop->LoadSettingsAndModules();
    ASSERT_EQ(ShopSalary(*shop)->GetSettingValue("UseBuhSchet"), "0");
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, Status) VALUES (9331, '931', 'Явка', 'Я', 1, 0)");
    newRecord("SL_INOUTLIST", [&](TfrmAnyTableSprKart& K) {
        const TFieldList& fields = K.Controls->FieldControls;
        auto* rounding = dynamic_cast<ComboBox*>(fields.ControlOf("NROUNDLIST"));
        auto* kind = dynamic_cast<ComboBox*>(fields.ControlOf("TYPE_IO"));
        auto* group = dynamic_cast<TcsPanelCode*>(fields.ControlOf("IDINOUTGROUP"));
        auto* summa = dynamic_cast<CheckBox*>(fields.ControlOf("ISINPUTSUMMA"));
        auto* column = dynamic_cast<TcsPanelCode*>(fields.ControlOf("IDSHEETCOLUMN"));
        Control* note = fields.ControlOf("INPUTSUMMANOTE");
        Control* calendar = fields.ControlOf("ISCALENDAR");
        Control* code = fields.ControlOf("CODE");
        Control* name = fields.ControlOf("NAME");
        ASSERT_TRUE(rounding && kind && group && summa && column && note && calendar && code && name && K.Controls->PageControl);
        // A new record's rounding is none yet: shown as whole roubles.
        EXPECT_EQ(rounding->itemIndex(), 3);
        EXPECT_FALSE(K.Controls->PageControl->pages()[2]->tabVisible());
        kind->setItemIndex(1);
        K.Controls->FieldValueChanged(kind);
        EXPECT_EQ(group->FilterText(), "Type_IO=\"-\" and Status>=0");
        // Switched on and then off, so that the note is seen both to appear and to hide again.
        for (bool on : {true, false}) {
            summa->setChecked(on);
            K.Controls->FieldValueChanged(summa);
            EXPECT_EQ(note->visible(), on);
        }
        column->SetIdValue(9331);
        // The calendar choice depends on a sheet column being chosen, so 9331 is set and its
        // change announced before the check.
        K.Controls->FieldValueChanged(column);
        EXPECT_TRUE(calendar->visible());
        // The code is also the key by which the saved record is found again after the card closes.
        code->setText("931");
        name->setText("Премия");
        rounding->setItemIndex(5);  // "До копеек"
        EXPECT_TRUE(K.BtnOkClick());
    });
    const int id = int(value("SELECT Id FROM sl_InOutList WHERE Code = '931'").asInt64());
    ASSERT_GT(id, 0);
    // The card's list and the table count differently: item 5 of the list is stored as 2 decimal
    // places. Reopening the record has to turn the 2 back into item 5.
    EXPECT_EQ(value("SELECT nRound FROM sl_InOutList WHERE Id = :I", {{"I", id}}).asInt64(), 2);
    EXPECT_TRUE(card("SL_INOUTLIST", id, [&](TfrmAnyTableSprKart& K) {
        auto* rounding = dynamic_cast<ComboBox*>(K.Controls->FieldControls.ControlOf("NROUNDLIST"));
        ASSERT_TRUE(rounding);
        EXPECT_EQ(rounding->itemIndex(), 5);
        K.close();
    }));
    // Accounts are switched on again and the settings reloaded, since this test had turned them
    // off for the shop.
    setSetting("СЧЕТА И ПРОВОДКИ", "UseBuhSchet", "Да");
    shop->LoadSettingsAndModules();
    shop->csReport = nullptr;
}

// The inclusion table's columns and contents are written whatever the
// marks: "Изменять?" alone adds them; the standing accruals follow theirs.
TEST_F(AccrualsSprTest, TheInclusionTableIsAddedByEitherMark) {
    const std::vector<std::string> result = run({"INOUT", "IOTABLEIN", "IOTABLEINCONTENTS", "CONSTINOUT"}, false, true);
    EXPECT_GT(definition("SL_IOTABLEINLIST"), 0);
    EXPECT_GT(definition("SL_IOTABLEINCONTENTS"), 0);
    // The accruals and the standing accruals were asked for in the same run, but with "Добавлять?"
    // off neither is added.
    EXPECT_EQ(definition("SL_CONSTINOUTLIST"), 0);
    EXPECT_EQ(definition("SL_INOUTLIST"), 0);
    EXPECT_NE(std::find(result.begin(), result.end(), "Добавлен справочник: Таблица входимости начислений/удержаний"),
              result.end());
    // Their links to the accruals wait for the accruals.
    EXPECT_EQ(field("SL_IOTABLEINCONTENTS", "IDINOUT", "FieldSpr"), "3;0");
    // Both links are written by one run: the link to the table's columns gets a real id because
    // that definition was added, while the one to the missing accruals stays at 0.
    EXPECT_EQ(field("SL_IOTABLEINCONTENTS", "IDIOTABLEIN", "FieldSpr"), "3;" + std::to_string(definition("SL_IOTABLEINLIST")));
}

} // namespace
