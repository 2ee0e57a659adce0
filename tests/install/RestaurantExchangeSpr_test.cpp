// The exchange rules with their pick list of tables, the external systems
// with their transactions, and the moving of dish-list records: the step
// that stores the script and its register entries, the script itself run
// by the script runner over the rows of the dish groups, and its hot key
// pressed in the dish groups' register.

#include "install/RestaurantSetFixture.h"

#include "core/data/ReportVariables.h"
#include "platform/ui/CardPageControl.h"
#include "core/script/Script.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"

namespace {

using namespace restaurant_set_tests;

// Reads definitions back from the database by AliasName. A field belongs to a definition when its
// IdTypeSpr equals the definition's Id, so the same field name can occur under several aliases.
class RestaurantExchangeTest : public RestaurantSetTest {
protected:
    static int64_t aliases(const char* Alias) {
        return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(Alias)}});
    }
    // Column becomes part of the SQL text, because a column name cannot be a bound parameter. Pass
    // literals here; the alias alone is bound. NULL and blank both come back as an empty string.
    static std::string definitionOf(const char* Alias, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE AliasName = :A",
                                      {{"A", std::string(Alias)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // FIRST 1 without an ORDER BY takes whichever row comes first, so this cannot tell one row
    // from two; fieldRows does that. The value is returned untrimmed, which lets the ListValues
    // checks see leading and trailing line breaks.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT FIRST 1 f.") + Column +
                                          " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                          "WHERE d.AliasName = :A AND f.FieldName = :F",
                                      {{"A", std::string(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : v.asString();
    }
    // Counts rows instead of reading a column, so an absent field (0) differs from a field whose
    // column is NULL (1).
    static int64_t fieldRows(const char* Alias, const char* Field) {
        return count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                     "d.AliasName = :A AND f.FieldName = :F",
                     {{"A", std::string(Alias)}, {"F", std::string(Field)}});
    }
};

TEST_F(RestaurantExchangeTest, TheExchangeRulesPickTheirTablesFromOneListMadeOnce) {
    // With the old pick list gone, the count of 1 further down can come only from the runs of this
    // test.
    exec("DELETE FROM DefineAnySpr WHERE Name = 'Произвольные таблицы (для правил обмена)'");
    printers(false).Run();
    // Not to be added or changed: these come all the same.
    install({"RESTAURANTEXPORT"}, false, false);
    // With both flags off the definition itself stays out. The next run adds it with the first
    // flag, and the run after that goes over a definition that already exists, which is where a
    // second pick list would appear.
    EXPECT_EQ(aliases("R_EXCHR"), 0);
    install({"RESTAURANTEXPORT"}, true, false);
    install({"RESTAURANTEXPORT"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Произвольные таблицы (для правил обмена)' AND "
                    "TableName = 'DEFINESPRINANYTABLE' AND FieldName = 'TABLENAME' AND CodeLength = 30 AND IsQuery = 1"),
              1);
    // The list's Id is given at install time, so the links are compared with the stored one: for
    // Id 41 both IDSPR and TABLENAME must read "2,41".
    const std::string list = value("SELECT Id FROM DefineAnySpr WHERE Name = 'Произвольные таблицы (для правил обмена)'").asString();
    EXPECT_EQ(definitionOf("R_EXCHR", "Name"), "Ресторан. Правила обмена");
    EXPECT_EQ(aliasField("R_EXCHR", "IDSPR", "FieldSpr"), "2," + list);
    EXPECT_EQ(aliasField("R_EXCHR", "TABLENAME", "FieldSpr"), "2," + list);
    EXPECT_EQ(aliasField("R_EXCHR", "TABLENAME", "IsUnique"), "1");
    // Line breaks are part of the expected value. IMPORTKEY ends with one, and "IDOWNER,IDINOWNER"
    // is a single line with a comma in it. TYPESPR begins with a line break, so its first choice
    // is empty.
    EXPECT_EQ(aliasField("R_EXCHR", "IMPORTKEY", "ListValues"), "ID\r\nCODE\r\nIDOWNER,IDINOWNER\r\n");
    EXPECT_EQ(aliasField("R_EXCHR", "TYPESPR", "ListValues"), "\r\nНастройки/Справочники\r\nДокументы\r\nСчета");
    // The count is taken after the repeated run, so a field written twice would raise it above 11
    // just as a lost one would lower it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'R_EXCHR'"),
              11);
}

TEST_F(RestaurantExchangeTest, ATransactionNamesItsSalesPointOnceTheHotelsSalesPointsAreDefined) {
    printers(false).Run();
    install({"RESTAURANTINTEGRATION"});
    EXPECT_EQ(definitionOf("REXTRAS", "Name"), "Ресторан. Внешние системы. Параметры");
    // Several columns are joined into one string and compared at once: FieldType "3" and IsVisible
    // "0" give "30". After the sales points exist, "2", "1" and "1" give "211".
    EXPECT_EQ(aliasField("REXTRAS", "IDSALESPOINT", "FieldType") + aliasField("REXTRAS", "IDSALESPOINT", "IsVisible"), "30");
    EXPECT_EQ(aliasField("REXTRAS", "IDDEVISION", "Nomer") + aliasField("REXTRAS", "IDSERVICE", "Nomer"), "22");
    EXPECT_EQ(aliasField("REXTSYS", "EXTTRANS", "FieldSpr"), "3," + definitionOf("REXTRAS", "Id"));
    EXPECT_EQ(aliasField("REXTSYS", "DBPARAMS", "PageNumber"), "3");
    // The field's Id is kept to show later that the second run changed this very row and did not
    // delete it and insert another.
    const std::string fieldId = aliasField("REXTRAS", "IDSALESPOINT", "Id");
    // An older external system with a sales point of its own loses it.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, Nomer, Status) VALUES (900001, "
         "'ANYTABLE', :I, 'IDSALESPOINT', 3, 12, 0)",
         {{"I", std::stoi(definitionOf("REXTSYS", "Id"))}});

    // The sales points' definition is made by hand between the two runs, so it is the one new
    // thing the second run finds. WriteTable returns the definition's Id, which must be positive
    // because the link expected below is built from it.
    TShopAnyTableSprInfo points(MainConnectionName, &gen);
    points.Clear();
    points.Name = "Точки продаж";
    points.SetTableName("HOTEL_SALESPOINTS");
    points.SetAliasName("HTLSALESPOINTS");
    points.SetFieldName("NAME");
    const int salesPoints = points.WriteTable();
    ASSERT_GT(salesPoints, 0);
    install({"RESTAURANTINTEGRATION"});
    EXPECT_EQ(fieldRows("REXTRAS", "IDSALESPOINT"), 1);
    EXPECT_EQ(aliasField("REXTRAS", "IDSALESPOINT", "Id"), fieldId);
    EXPECT_EQ(aliasField("REXTRAS", "IDSALESPOINT", "FieldType") + aliasField("REXTRAS", "IDSALESPOINT", "IsVisible") +
                  aliasField("REXTRAS", "IDSALESPOINT", "Is_Always"),
              "211");
    EXPECT_EQ(aliasField("REXTRAS", "IDSALESPOINT", "FieldSpr"), "3," + std::to_string(salesPoints));
    // The field is gone from the external system while REXTRAS still has its own field of the same
    // name. A removal by field name alone, without the definition's Id, would fail one of the two
    // checks.
    EXPECT_EQ(fieldRows("REXTSYS", "IDSALESPOINT"), 0);
    // Checked last, so the scripts are compiled as the second run left them.
    reference_set_checks::expectScriptsCompile();
}

// An external system's card: the system code, the card prefix and the
// connection parameters' page are there only for the first program, the
// account for the shift's totals only while the totals are passed.
TEST_F(RestaurantExchangeTest, AnExternalSystemsCardShowsWhatItsProgramAndItsTotalsAskFor) {
    printers(false).Run();
    install({"RESTAURANTINTEGRATION"});
    shop->CheckFieldsSetting(true, false);
    exec("DELETE FROM Restaurant_ExtSystems");
    // The task number of the table is asked for at run time and put into the rights text, so the
    // line fits whatever number the table has.
    user.Rights.SetText(std::to_string(GetAnyTableTask("RESTAURANT_EXTSYSTEMS")) + "=,1,2,3,4,\r\n3=,394,\r\n");
    // One look at the card. The defaulted comparison lets the whole list of looks be compared at
    // once. Values are given by position, so the order Property, Prefix, Parameters, Account must
    // match the braces in look and in the expected list.
    struct Shown {
        bool Property, Prefix, Parameters, Account;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    bool opened = false;
    // The action must be registered before the card is opened, since it runs while
    // InsertAnyTableRecord is showing it. It writes to shown and opened by reference, and both
    // outlive that call.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        opened = true;
        // A dynamic_cast gives null for an absent control and for one of another type. The ASSERT
        // below stops before any of them is used, but it leaves only this action; the test goes on
        // and then fails on the empty list of looks.
        auto* program = dynamic_cast<ComboBox*>(kart.Controls->FieldControls.ControlOf("IDPROGRAM"));
        auto* totals = dynamic_cast<CheckBox*>(kart.Controls->FieldControls.ControlOf("ISSENDSHIFTSUMMARIES"));
        Control* code = kart.Controls->FieldControls.ControlOf("PROPERTY");
        Control* prefix = kart.Controls->FieldControls.ControlOf("CARDPREFIX");
        Control* account = kart.Controls->FieldControls.ControlOf("PERMANENTACCOUNT");
        ASSERT_TRUE(program && totals && code && prefix && account && kart.Controls->PageControl);
        ASSERT_GE(kart.Controls->PageControl->pageCount(), 3);
        // The page is taken by index 2, the third one, which is why the page count is checked
        // first.
        auto look = [&] {
            shown.push_back({code->visible(), prefix->visible(), kart.Controls->PageControl->pages()[2]->tabVisible(),
                             account->visible()});
        };
        // Both inputs change between the two looks: item 1 with totals passed, then item 0 without
        // them. Each of the four things watched is shown in one look and hidden in the other, so
        // one that does not react fails.
        program->setItemIndex(1);
        // The change is reported to the card by an explicit call, so the look that follows does
        // not depend on the control raising an event of its own.
        kart.Controls->FieldValueChanged(program);
        totals->setChecked(true);
        kart.Controls->FieldValueChanged(totals);
        look();
        program->setItemIndex(0);
        kart.Controls->FieldValueChanged(program);
        totals->setChecked(false);
        kart.Controls->FieldValueChanged(totals);
        look();
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("RESTAURANT_EXTSYSTEMS", definition("RESTAURANT_EXTSYSTEMS"), id);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, (std::vector<Shown>{{false, false, false, true}, {true, true, true, false}}));
}

// ---------------------------------------------------------------------------

class RestaurantMenuOrderTest : public RestaurantExchangeTest {
protected:
    // The host functions are set and the library is registered before the global unit is reset and
    // built again, so the unit is not one left from an earlier test. The lambdas hold this
    // fixture's pointer, and TearDown has to clear them.
    void SetUp() override {
        RestaurantExchangeTest::SetUp();
        FunctionsHost().MainDatabaseName = [] { return std::string(MainConnectionName); };
        FunctionsHost().SetConst = [this](std::string_view n, const Variant& v) { shop->SetConst(n, v); };
        FunctionsHost().GetConst = [this](std::string_view n) { return shop->GetConst(n); };
        RegisterFunctionLibrary();
        qx::script::resetGlobalUnit();
        qx::script::globalUnit();
        scripter.DatabaseName = MainConnectionName;
    }
    // Undoes SetUp in reverse. The host functions go first, while the fixture they point to still
    // exists, and the base class is torn down last.
    void TearDown() override {
        FunctionsHost() = {};
        qx::script::resetGlobalUnit();
        RestaurantExchangeTest::TearDown();
    }
    // Here count serves to read one whole number from the first column, so the result is the
    // script's Id and not a number of rows.
    static int64_t script() { return count("SELECT Id FROM ListScripts WHERE Name = 'CHANGEORDERGROUPPRICE'"); }
    static std::string entries() {
        return reference_set_checks::rowsText("SELECT Id, Parent, Name, FileName, TypeReport, HotKey FROM ListReports WHERE "
                                              "Name STARTING WITH 'Переместить' ORDER BY Id");
    }
    static std::string reportForms(const char* Table) {
        const qx::db::Value v =
            value("SELECT ReportForms FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(Table)}});
        return v.isNull() ? std::string() : v.asString();
    }
    // The rights are a text of report Ids, each between its own commas, such as ",7,".
    static std::string rights(int Id) {
        const qx::db::Value v = value("SELECT UserReportRight FROM Users WHERE Id = :I", {{"I", Id}});
        return v.isNull() ? std::string() : v.asString();
    }
    // The script pressed on a record of a table; the ids in their order after it.
    std::string move(const std::string& Table, int Record, const char* Entry) {
        // The script takes no arguments and finds its table, record and entry in the report
        // variables. Up and down run the same script; the entry's name is all that differs between
        // them.
        ReportVariables().Set("TableName", ::Variant(Table));
        ReportVariables().Set("IdSpr", ::Variant(Record));
        ReportVariables().Set("ReportName", ::Variant(std::string(Entry)));
        // Set to false before the run, so a true value found afterwards was set by this run.
        shop->SetConst("isRefreshReestr", ::Variant(false));
        std::string error;
        EXPECT_TRUE(scripter.RunScriptByIdEx(int(script()), false, error)) << error;
        // Equal places are read in the order of Id, which keeps the returned text the same from
        // run to run.
        return reference_set_checks::rowsText("SELECT Id FROM RESTAURANT_PRICEGROUPS ORDER BY norder, Id");
    }

    TcsScripter scripter;
};

TEST_F(RestaurantMenuOrderTest, TheStepStoresItsScriptAndEntriesOnceAndGrantsThemToGroups) {
    exec("DELETE FROM ListScripts WHERE Name = 'CHANGEORDERGROUPPRICE'");
    exec("DELETE FROM ListReports WHERE Name STARTING WITH 'Переместить'");
    // Three cases for the rights: a group, a user inside that group, and a user with no group who
    // already has a right of his own. MATCHING (Id) lets rows left from an earlier run be
    // overwritten.
    exec("UPDATE OR INSERT INTO Users (Id, UserCode, UserName, IsGroup, IdUserGroup) VALUES (900001, 'CASHIERS', 'Кассиры', 1, 0) "
         "MATCHING (Id)");
    exec("UPDATE OR INSERT INTO Users (Id, UserCode, UserName, IsGroup, IdUserGroup) VALUES (900002, 'IVANOV', 'Иванов', 0, "
         "900001) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO Users (Id, UserCode, UserName, IsGroup, IdUserGroup) VALUES (900003, 'PETROV', 'Петров', 0, 0) "
         "MATCHING (Id)");
    exec("UPDATE Users SET UserReportRight = ',7,' WHERE Id = 900003");
    printers(false).Run();
    install({"RESTAURANTPRICEGROUPS", "RESTAURANTPRICESUBGROUPS", "RESTAURANTPAYMENTKINDS"});
    ASSERT_GT(script(), 0);
    const std::string id = std::to_string(script());
    EXPECT_EQ(value("SELECT Description FROM ListScripts WHERE Name = 'CHANGEORDERGROUPPRICE'").asString(),
              "Изменение порядка сортировки группы блюд");
    // The entries are listed by Id, so the text expected below also requires the upward entry to
    // have been stored first.
    const std::string up = value("SELECT Id FROM ListReports WHERE Name = 'Переместить вверх'").asString();
    const std::string down = value("SELECT Id FROM ListReports WHERE Name = 'Переместить вниз'").asString();
    // The file name ties an entry to its script. With script 12 and entry 40 the first row reads
    // "40|9255|Переместить вверх|Скрипт (Id=12).frf|5|Ctrl+Up|".
    EXPECT_EQ(entries(), up + "|9255|Переместить вверх|Скрипт (Id=" + id + ").frf|5|Ctrl+Up|\n" + down +
                             "|9255|Переместить вниз|Скрипт (Id=" + id + ").frf|5|Ctrl+Down|\n");
    // Each Id brings both of its commas, hence the doubled one in the middle: 40 and 41 give
    // ",40,,41,". A search for ",40," then cannot hit 140.
    const std::string both = "," + up + ",," + down + ",";
    // The sub-groups' own definition comes after the step: the second pass gives it its entries.
    for (const char* table : {"RESTAURANT_PRICEGROUPS", "RESTAURANT_PRICESUBGROUPS", "RESTAURANT_PAYMENTKINDS"})
        EXPECT_EQ(reportForms(table), both) << table;
    // The group receives the entries and its member has nothing of his own. The user without a
    // group keeps what he had and gets them added: ",7," becomes ",7,,40,,41,".
    EXPECT_EQ(rights(900001), both);
    EXPECT_EQ(rights(900002), "");
    EXPECT_EQ(rights(900003), ",7," + both);

    // A user's change of the text is the installer's again; nothing doubles.
    exec("UPDATE ListScripts SET Script = 'begin end.' WHERE Name = 'CHANGEORDERGROUPPRICE'");
    const std::string listed = entries();
    install({"RESTAURANTPRICESUBGROUPS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM ListScripts WHERE Name = 'CHANGEORDERGROUPPRICE'"), 1);
    // SetPlace does not occur in the text put in by the update above, so finding it shows that the
    // script was written again.
    EXPECT_NE(value("SELECT Script FROM ListScripts WHERE Name = 'CHANGEORDERGROUPPRICE'").asString().find("SetPlace"),
              std::string::npos);
    EXPECT_EQ(entries(), listed);
    EXPECT_EQ(reportForms("RESTAURANT_PRICEGROUPS"), both);
    EXPECT_EQ(rights(900001), both);
    EXPECT_EQ(rights(900003), ",7," + both);
    exec("DELETE FROM Users WHERE Id IN (900001, 900002, 900003)");
}

TEST_F(RestaurantMenuOrderTest, TheScriptPutsTheRowsInPlacesAndExchangesTheRecordWithItsNeighbour) {
    printers(false).Run();
    install({"RESTAURANTPRICEGROUPS", "RESTAURANTPRICESUBGROUPS"}, true, true, true);
    // The places are text because they go into the INSERT as they stand, which allows NULL beside
    // numbers.
    struct Case {
        const char* norders;  // of A (1), B (2), C (3)
        int record;
        const char* entry;
        const char* order;
    };
    // Rows must be numbered before two of them are exchanged. With "2,2,2" an exchange of 2 with 2
    // would move nothing; numbered by Id they are 1, 2, 3, and moving C up gives A, C, B. The last
    // two cases are the ends of the list, where there is no neighbour and the order stays.
    for (const Case& c : {Case{"1,2,3", 2, "Переместить вниз", "1|\n3|\n2|\n"},
                          Case{"1,5,9", 2, "Переместить вниз", "1|\n3|\n2|\n"},
                          Case{"NULL,NULL,3", 3, "Переместить вверх", "1|\n3|\n2|\n"},
                          Case{"2,2,2", 3, "Переместить вверх", "1|\n3|\n2|\n"},
                          Case{"1,2,3", 1, "Переместить вверх", "1|\n2|\n3|\n"},
                          Case{"1,2,3", 3, "Переместить вниз", "1|\n2|\n3|\n"}}) {
        SCOPED_TRACE(std::string(c.norders) + " " + c.entry + " " + std::to_string(c.record));
        // Each case uses the Ids 1 to 3 again, so the rows of the previous one have to go.
        exec("DELETE FROM RESTAURANT_PRICEGROUPS");
        const std::vector<std::string> n = SplitText(c.norders, ',');
        for (int i = 0; i < 3; ++i)
            exec("INSERT INTO RESTAURANT_PRICEGROUPS (Id, Code, Name, NOrder) VALUES (" + std::to_string(i + 1) + ", '" +
                 std::to_string(i + 1) + "', '" + std::string(1, char('A' + i)) + "', " + n[i] + ")");
        EXPECT_EQ(move("RESTAURANT_PRICEGROUPS", c.record, c.entry), c.order);
        // The register reads its rows again.
        EXPECT_TRUE(shop->GetConst("isRefreshReestr").asBoolOr(false));
        // The places come out as 1, 2, 3 in each case, gaps and NULLs included: "1,5,9" is closed
        // up as well as reordered.
        EXPECT_EQ(reference_set_checks::rowsText("SELECT norder FROM RESTAURANT_PRICEGROUPS ORDER BY norder"),
                  "1|\n2|\n3|\n");
    }
    // Only the five lists, and only by their names.
    exec("UPDATE RESTAURANT_PRICEGROUPS SET norder = 7");
    for (const char* table : {"LABEL", "x;drop", "RESTAURANT_PRICEGROUPS\"; delete from Label; --"})
        move(table, 2, "Переместить вниз");
    EXPECT_EQ(reference_set_checks::rowsText("SELECT norder FROM RESTAURANT_PRICEGROUPS"), "7|\n7|\n7|\n");
}

TEST_F(RestaurantMenuOrderTest, CtrlDownInTheDishGroupsRegisterMovesTheRecordDownAndKeepsItCurrent) {
    printers(false).Run();
    install({"RESTAURANTPRICEGROUPS", "RESTAURANTPRICESUBGROUPS"}, true, true, true);
    // The user at work may use the entries at once.
    const std::string down = value("SELECT Id FROM ListReports WHERE Name = 'Переместить вниз'").asString();
    // This is the right held in memory by the current user, not the column in Users.
    EXPECT_NE(user.ReportRights.Text().find("," + down + ","), std::string::npos) << user.ReportRights.Text();
    for (int i = 0; i < 3; ++i)
        exec("INSERT INTO RESTAURANT_PRICEGROUPS (Id, Code, Name, NOrder) VALUES (" + std::to_string(i + 1) + ", '" +
             std::to_string(i + 1) + "', '" + std::string(1, char('A' + i)) + "', " + std::to_string(i + 1) + ")");
    qx::modules::StartContext context;
    // The report manager, and its script rows run by the program's scripter.
    for (const char* module : {"reports", "references"})
        for (const auto& step : qx::modules::FindModule(module)->StartSteps)
            if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    shop->UseHotKeyOnReports = true;
    grantTable("RESTAURANT_PRICEGROUPS");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(definition("RESTAURANT_PRICEGROUPS"));
    ASSERT_TRUE(list) << reference_set_checks::joined(boxes);
    // The register in the lists' own order: a click on the column's title.
    int order = -1;
    // The column is found by its field name, since its position is not fixed. If it is absent,
    // order stays -1 and the ASSERT stops before the click.
    for (int i = 0; i < list->grd->columnCount(); ++i)
        if (list->grd->column(i)->fieldName() == "RSTPGROUPS_NORDER") order = i;
    ASSERT_GE(order, 0);
    list->grd->titleClick(order, shift::None);
    // After the sort, record 2 stands in row 2; rows are counted from 1. This is the starting
    // point for the checks after the key.
    ASSERT_TRUE(list->qSpr.locate("RSTPGROUPS_ID", qx::db::Value(2)));
    EXPECT_EQ(list->qSpr.recNo(), 2);
    // The grid is made active first, so that the key arrives as if pressed in the list of rows.
    list->setActiveControl(list->grd);
    list->pressKey(vk::Down, shift::Ctrl);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id FROM RESTAURANT_PRICEGROUPS ORDER BY norder"), "1|\n3|\n2|\n")
        << reference_set_checks::joined(boxes);
    // The two checks belong together: Id 2 is still current and now stands in row 3. A register
    // that merely kept its row would be in row 2, on record 3.
    EXPECT_EQ(list->CurrentId(), 2);
    EXPECT_EQ(list->qSpr.recNo(), 3);
    list->close();
    shop->csReport = nullptr;
}

} // namespace
