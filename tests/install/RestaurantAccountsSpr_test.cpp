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
