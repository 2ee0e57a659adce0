// The guest accounts and what hangs on them: the tables, the order lines,
// the payments and balances, the dish write-offs and the reference of
// documents whose cost replaces their sum.

#include "install/RestaurantSetFixture.h"

#include "references/SystemAnyTables.h"

namespace {

using namespace restaurant_set_tests;

const std::initializer_list<const char*> kKeys = {
    "RESTAURANTTABLES",          "RESTAURANTACCOUNTS",         "RESTAURANTORDERS",         "RESTAURANTACCOUNTPAYMENTS",
    "RESTAURANTPAYMENTKINDS",    "RESTAURANTBALANCEPAYMENTS",  "RESTAURANTBALANCEACCOUNTS"};

class RestaurantAccountsTest : public RestaurantSetTest {
protected:
    static int64_t aliasCount(const char* Table, const char* Alias) {
    return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T AND AliasName = :A",
                                    {{"T", std::string(Table)}, {"A", std::string(Alias)}});
}

    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
    const qx::db::Value v = value(std::string("SELECT f.") + Column +
                                      " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                      "WHERE d.AliasName = :A AND f.FieldName = :F",
                                  {{"A", std::string(Alias)}, {"F", std::string(Field)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}

    static std::string definitionOf(const char* Alias, const char* Column) {
    const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE AliasName = :A",
                                  {{"A", std::string(Alias)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}
};

TEST_F(RestaurantAccountsTest, EveryKeyInstallsOnceAndASecondRunChangesNothing) {
    printers(false).Run();  // the settings are made
    TReferenceSetRun first = keys(kKeys);
    first.Run();
    EXPECT_TRUE(first.Errors().empty()) << reference_set_checks::joined(first.Errors());
    for (const char* alias : {"RSTEXLGS", "RSTEXES", "RSTGRTBLS", "RSTTABLES", "RSTACCOUNTS", "RSTDISCORDERS", "RSTDISCARDS",
                              "RSORD", "RSTARSRS", "RSTPAYKINDS", "RSTACNTCHK", "RSTACPYS", "RSTEXPAYS", "RSTBLPAYS", "RSTBLACS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(alias)}}), 1) << alias;
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                    "WHERE d.AliasName = 'RSTACCOUNTS'"),
              32);
    EXPECT_NE(definitionOf("RSTACCOUNTS", "InterfaceValues").find("PAGECOUNT=6"), std::string::npos);
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "AskFiltrInReestr"), "1");
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "FilterText"), "(IdKindDoc = 0 or IdKindDoc is null)");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "FilterText"), "(IdKindDoc = 1)");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "IsStatusAsDocument"), "1");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "Name"), "Ресторан. Списание блюд");
    EXPECT_EQ(aliasField("RSTACCOUNTS", "DELIVERYPRIM", "AdditionTableName"), "RESTAURANT_DELIVERY");
    // Links to a table several definitions share go by the alias.
    EXPECT_EQ(aliasField("RSTACCOUNTS", "ORDERS", "FieldSpr"), "3," + definitionOf("RSORD", "Id"));
    EXPECT_EQ(aliasField("RSTDISCARDS", "ORDERS", "FieldSpr"), "3," + definitionOf("RSTDISCORDERS", "Id"));
    EXPECT_EQ(aliasField("RSTEXLGS", "IDACCOUNT", "FieldSpr"), "3," + definitionOf("RSTACCOUNTS", "Id"));
    EXPECT_EQ(aliasField("RSTEXLGS", "IDORDER", "FieldSpr"), "3," + definitionOf("RSORD", "Id"));
    // The external payments' texts repeat.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                    "WHERE d.AliasName = 'RSTEXPAYS' AND f.IsUnique <> 0"),
              0);
    // The accounts bring the documents whose cost replaces the sum, and the setting of the fiscal registrar.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'DEFINEDOCWITHSUMMASEB'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ПЕЧАТЬ_ЧЕКОВ' AND VarName = 'ISUSEFR' AND "
                    "IdSettingGroup = 10"),
              1);
    const auto accountsLine = std::find_if(first.Result().begin(), first.Result().end(), [](const std::string& l) {
        return l.find("Ресторан. Гостевые счета") != std::string::npos && l.find("Заказы") == std::string::npos &&
               l.find("Платежи") == std::string::npos;
    });
    ASSERT_NE(accountsLine, first.Result().end()) << reference_set_checks::joined(first.Result());

    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys(kKeys);
    again.Run();
    EXPECT_TRUE(again.Errors().empty()) << reference_set_checks::joined(again.Errors());
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
    reference_set_checks::expectScriptsCompile();
}

TEST_F(RestaurantAccountsTest, OlderAliasesEndAsTheCurrentOnes) {
    printers(false).Run();
    install({"RESTAURANTORDERS", "RESTAURANTACCOUNTPAYMENTS", "RESTAURANTBALANCEACCOUNTS"});
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTORDERS' WHERE AliasName = 'RSORD'");
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTACNTPAYS' WHERE AliasName = 'RSTACPYS'");
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTBLACCNS' WHERE AliasName = 'RSTBLACS'");
    install({"RESTAURANTORDERS", "RESTAURANTACCOUNTPAYMENTS", "RESTAURANTBALANCEACCOUNTS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ORDERS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ORDERS", "RSORD"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ACCOUNTPAYMENTS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ACCOUNTPAYMENTS", "RSTACPYS"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_BALANCEACCOUNTS", "RSTBLACS"), 1);
    // The middle alias passes on too.
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTORDS' WHERE AliasName = 'RSORD'");
    install({"RESTAURANTORDERS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ORDERS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ORDERS", "RSORD"), 1);
}

TEST_F(RestaurantAccountsTest, TheModuleSettingsChooseStreetsTableGroupsAndOrderNotes) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTS", "RESTAURANTORDERS", "RESTAURANTTABLES"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_STREETS'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'RSTACCOUNTS' AND f.FieldName STARTING WITH 'DELIVERY'"),
              7);
    EXPECT_EQ(aliasField("RSORD", "PRIM1", "Id"), "");
    EXPECT_EQ(aliasField("RSORD", "MAKESTORNODOC", "Nomer"), "21");
    EXPECT_EQ(aliasField("RSORD", "IDPROMO", "Nomer"), "30");
    EXPECT_EQ(aliasField("RSTTABLES", "IDGROUP", "ShowInReestr"), "0");

    setSetting("isUseDelivery", "1");
    setSetting("isUsePrimInOrder", "1");
    setSetting("isUseTableGroups", "1");
    install({"RESTAURANTACCOUNTS", "RESTAURANTORDERS", "RESTAURANTTABLES"});
    EXPECT_EQ(definitionOf("RSTSTREETS", "Name"), "Ресторан. Справочник. Улицы");
    EXPECT_EQ(aliasField("RSORD", "PRIM1", "FieldNote"), "Примечание");
    EXPECT_EQ(aliasField("RSORD", "PRIM2", "FieldNote"), "Комментарий");
    EXPECT_EQ(aliasField("RSORD", "MAKESTORNODOC", "Nomer"), "23");
    EXPECT_EQ(aliasField("RSTTABLES", "IDGROUP", "ShowInReestr"), "1");
    EXPECT_EQ(aliasField("RSTTABLES", "IDGROUP", "FieldSpr"), "3," + definitionOf("RSTGRTBLS", "Id"));
}

TEST_F(RestaurantAccountsTest, TheOldOpeningLineGoesAndTheUsersLinesStay) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTS"});
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE AliasName = 'RSTACCOUNTS'",
         {{"S", std::string("begin\r\n  DATEBEGIN.DATETIME := Date-1;\r\n  GUESTQUANTITY.VALUE := 2;\r\nend;")}});
    install({"RESTAURANTACCOUNTS"});
    const std::string script = definitionOf("RSTACCOUNTS", "OnActivateScript");
    EXPECT_EQ(script.find("Date-1"), std::string::npos) << script;
    EXPECT_NE(script.find("GUESTQUANTITY.VALUE := 2;"), std::string::npos) << script;
    EXPECT_NE(script.find("T := FORM.PAGE2.SETFOCUS;"), std::string::npos) << script;
    const std::string definitions = reference_set_checks::checksums();
    install({"RESTAURANTACCOUNTS"});
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantAccountsTest, TheSalesPointIsANumberUntilItsReferenceIsDefined) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTPAYMENTS"});
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldType"), "3");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "IsVisible"), "0");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldSpr"), "");
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, AliasName, Name, Status) VALUES (900001, 'HOTEL_SALESPOINTS', "
         "'HTLSALESPOINTS', 'Точки продаж', 0)");
    install({"RESTAURANTACCOUNTPAYMENTS"});
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldType"), "2");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "IsVisible"), "1");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldSpr"), "3,900001");
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"RESTAURANTACCOUNTPAYMENTS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantAccountsTest, OnlyAnOpenUnfilteredListCountsAsTheObjectsOfAccounting) {
    exec("DELETE FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER'");
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, FilterText, "
         "Status) VALUES (900001, 'Затратные ОУ', 'TYPE_OPER', 'Id', 'Name', 'Code', 50, 1, 'Code like ''44%''', 0)");
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, FilterText, "
         "Status) VALUES (900002, 'Закрытые ОУ', 'TYPE_OPER', 'Id', 'Name', 'Code', 50, 1, '', -1)");
    printers(false).Run();
    install({"RESTAURANTACCOUNTS"});
    install({"RESTAURANTACCOUNTS"});
    EXPECT_TRUE(QuaxelSystemSprInsert(*shop, "DEFINEDOCWITHSUMMASEB"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Объекты учета' AND TableName = 'TYPE_OPER' AND "
                    "FieldCode = 'Code' AND CodeLength = 50 AND DefaultOrder = 'Code'"),
              1);
    const std::string list = value("SELECT Id FROM DefineAnySpr WHERE Name = 'Объекты учета'").asString();
    EXPECT_EQ(field("DEFINEDOCWITHSUMMASEB", "IDTYPE1"), "2," + list);
    EXPECT_EQ(field("DEFINEDOCWITHSUMMASEB", "IDTYPE2"), "2," + list);
    EXPECT_EQ(value("SELECT g.Name FROM DefineSprInAnyTable d JOIN SettingGroup g ON g.Id = d.IdSettingGroup WHERE "
                    "d.TableName = 'DEFINEDOCWITHSUMMASEB'")
                  .asString(),
              "Администрирование");
}

} // namespace

namespace {

TEST_F(RestaurantAccountsTest, TheAccountsAndTheirWriteOffsShareTheirColumnsWithoutFindings) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTS"}, true, true, true);
    EXPECT_EQ(reference_set_checks::rowsText(
                  "SELECT TRIM(rf.rdb$field_name), f.rdb$field_type, COALESCE(f.rdb$field_precision, 0) FROM "
                  "rdb$relation_fields rf JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source WHERE "
                  "rf.rdb$relation_name = 'RESTAURANT_ACCOUNTS' AND rf.rdb$field_name IN ('DATEBEGIN', 'NDOC') ORDER BY 1"),
              "DATEBEGIN|35|0|\nNDOC|8|0|\n");
    const std::vector<std::string> findings = shop->CheckFieldsSettingLines(false);
    EXPECT_TRUE(findings.empty()) << reference_set_checks::joined(findings);
}

} // namespace

#include "references/AnyTablePanelCode.h"
#include "references/ReferenceCatalogueWriter.h"
#include "userfields/csControlsFromBase.h"

namespace {

// A saved write-off row keeps what was typed in it; choosing another dish
// brings that dish's values.
TEST_F(RestaurantAccountsTest, AWriteOffRowKeepsItsTypedValuesUntilItsDishChanges) {
    printers(false).Run();
    // The dishes with the columns the row copies (the menu has keys of its own).
    TReferenceCatalogue dishes;
    dishes.Add("dishes", "T|Restaurant_Price|Меню|NAME||RSTPRICE|#10|1|builder|\n"
                         "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                         "B|2|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||\n"
                         "B|3|EdVolume|0|5|Единица изм. объема/веса|30||||||||\n"
                         "B|4|Price|3|13.2|Цена|70||||||||\n"
                         "T|Restaurant_Services|Сервисы|NAME||RSTSERVICES|#10|1|builder|\n"
                         "B|1|NAME|0|50|Наименование|200|req|||||||\n");
    dishes.Build();
    {
        TReferenceSetWork w(*shop, dishes);
        for (const TRefSetTable& t : dishes.Tables()) ASSERT_GT(WriteCatalogueTable(w, t), 0);
    }
    install({"RESTAURANTACCOUNTS"});
    shop->CheckFieldsSetting(true, false);
    exec("INSERT INTO RESTAURANT_PRICE (Id, Name, DefaultQuantity, EdVolume, Price) VALUES (1, 'Суп', 300, 'г', 120)");
    exec("INSERT INTO RESTAURANT_PRICE (Id, Name, DefaultQuantity, EdVolume, Price) VALUES (2, 'Чай', 200, 'мл', 40)");
    exec("INSERT INTO RESTAURANT_ORDERS (Id, IdAccount, IdPrice, DefaultQuantity, Quantity, Volume, EdVolume, PriceBySpr, "
         "Status) VALUES (10, 5, 1, 300, 2.5, 250, 'г', 99, 0)");
    // The rows are hidden from the menu: their rights are those of their table.
    user.Rights.SetText(std::to_string(GetAnyTableTask("RESTAURANT_ORDERS")) + "=,1,2,3,4,\r\n3=,394,\r\n");
    const int rows = definition("RESTAURANT_ORDERS");
    auto text = [](TfrmAnyTableSprKart& K, const char* Field) {
        Control* c = K.Controls->FieldControls.ControlOf(Field);
        if (!c) c = dynamic_cast<Control*>(K.sbFields->findComponent(std::string("E_") + Field));
        return c ? Trim(c->text()) : std::string("<none>");
    };
    std::string quantity, volume, price;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        quantity = text(kart, "QUANTITY");
        volume = text(kart, "VOLUME");
        price = text(kart, "PRICEBYSPR");
    }).result(mr::Cancel);
    EditAnyTableRecord("RESTAURANT_ORDERS", rows, 10, 0, false);
    EXPECT_EQ(quantity, "2.500");
    EXPECT_EQ(volume, "250.00");
    EXPECT_EQ(price, "99.00");

    std::string ed;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        auto* dish = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDPRICE"));
        ASSERT_NE(dish, nullptr);
        dish->SetIdValue(2);
        volume = text(kart, "VOLUME");
        price = text(kart, "PRICEBYSPR");
        ed = text(kart, "EDVOLUME");
    }).result(mr::Cancel);
    EditAnyTableRecord("RESTAURANT_ORDERS", rows, 10, 0, false);
    EXPECT_EQ(volume, "200.00");
    EXPECT_EQ(price, "40.00");
    EXPECT_EQ(ed, "мл");
}

} // namespace

namespace {

// The guest accounts and their write-offs hang under the restaurant's node;
// the accounts' register asks its filter first.
TEST_F(RestaurantAccountsTest, TheAccountsAndTheirWriteOffsHangUnderTheRestaurantsNode) {
    install({"RESTAURANTACCOUNTS"}, true, true, true);
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    for (const char* alias : {"RSTACCOUNTS", "RSTDISCARDS"})
        EXPECT_EQ(count("SELECT t.Parent FROM TreeTask t JOIN DefineSprInAnyTable d ON d.Id = t.Id1 WHERE d.AliasName = :A "
                        "AND t.Id > 36500 AND t.Id < 37000",
                        {{"A", std::string(alias)}}),
                  94)
            << alias;
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "AskFiltrInReestr"), "1");
    shop->csReport = nullptr;
}

} // namespace
