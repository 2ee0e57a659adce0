// The guest accounts and what hangs on them: the tables, the order lines,
// the payments and balances, the dish write-offs and the reference of
// documents whose cost replaces their sum.

#include "install/RestaurantSetFixture.h"

#include "core/data/SelectRows.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/CardPageControl.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableList.h"
#include "references/AnyTablePanelCode.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/SystemAnyTables.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "userfields/csControlsFromBase.h"

namespace {

using namespace restaurant_set_tests;

// The list is used twice: as the keys of the install-once test, and as the start of the wider list
// the window tests install.
const std::initializer_list<const char*> kKeys = {
    "RESTAURANTTABLES",          "RESTAURANTACCOUNTS",         "RESTAURANTORDERS",         "RESTAURANTACCOUNTPAYMENTS",
    "RESTAURANTPAYMENTKINDS",    "RESTAURANTBALANCEPAYMENTS",  "RESTAURANTBALANCEACCOUNTS"};

// Adds readers that look definitions up by alias rather than by table name, because several
// definitions can stand on one table: the guest accounts and the write-offs both sit on
// RESTAURANT_ACCOUNTS.
class RestaurantAccountsTest : public RestaurantSetTest {
protected:
    // Both conditions must hold, so 1 says the alias stands on the expected table. A second
    // definition of that table under another alias doesn't show here; the tests count by table
    // name alone for that.
    static int64_t aliasCount(const char* Table, const char* Alias) {
    return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T AND AliasName = :A",
                                    {{"T", std::string(Table)}, {"A", std::string(Alias)}});
}

    // Reads one column of one field's definition, found by the definition's alias and the field's
    // name. Column is joined into the SQL text, since a column name can't be a bound parameter, so
    // pass only literals here.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
    const qx::db::Value v = value(std::string("SELECT f.") + Column +
                                      " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                      "WHERE d.AliasName = :A AND f.FieldName = :F",
                                  {{"A", std::string(Alias)}, {"F", std::string(Field)}});
    // NULL becomes an empty string, and the tests also read a field that isn't defined as empty.
    // To ask whether a field exists, read its Id, as is done for PRIM1.
    return v.isNull() ? std::string() : Trim(v.asString());
}

    // The dishes with the columns the write-off rows copy, and the other
    // references the accounts' rows link to (the menu and the cash desks'
    // references have keys of their own).
    void defineDishes() {
        // The catalogue is text: a T line opens a table and the B lines after it are that table's
        // columns, numbered again from 1. Build has to come before Tables is walked.
        TReferenceCatalogue dishes;
        dishes.Add("dishes", "T|Restaurant_Price|Меню|NAME||RSTPRICE|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                             "B|2|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||\n"
                             "B|3|EdVolume|0|5|Единица изм. объема/веса|30||||||||\n"
                             "B|4|Price|3|13.2|Цена|70||||||||\n"
                             "T|Restaurant_Services|Сервисы|NAME||RSTSERVICES|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                             "T|Restaurant_Prices|Прейскуранты|NAME||RSTPRICES|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                             "T|Restaurant_Resources|Услуги|NAME||RSTRSRS|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                             "T|Restaurant_Stations|Станции|NAME||RSTSTATIONS|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n"
                             "T|Restaurant_ExtSystems|Внешние системы|NAME||RSTEXTSYS|#10|1|builder|\n"
                             "B|1|NAME|0|50|Наименование|200|req|||||||\n");
        dishes.Build();
        TReferenceSetWork w(*shop, dishes);
        // The assertion needs a void function and, when it fails, leaves only this helper: the
        // calling test goes on with the tables written so far.
        for (const TRefSetTable& t : dishes.Tables()) ASSERT_GT(WriteCatalogueTable(w, t), 0);
    }

    // The counterpart of aliasField for the definition's own row, with the same rule that Column
    // must be a literal and that NULL reads as empty.
    static std::string definitionOf(const char* Alias, const char* Column) {
    const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE AliasName = :A",
                                  {{"A", std::string(Alias)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}
};

TEST_F(RestaurantAccountsTest, EveryKeyInstallsOnceAndASecondRunChangesNothing) {
    printers(false).Run();  // the settings are made
    // The run is kept in a variable, not made through install, because its Errors and Result are
    // read further down.
    TReferenceSetRun first = keys(kKeys);
    first.Run();
    EXPECT_TRUE(first.Errors().empty()) << reference_set_checks::joined(first.Errors());
    // Seven keys bring fifteen definitions, since a key may install the logs, groups or write-off
    // forms that belong to it. A count of 1 rules out both a missing definition and a doubled one.
    for (const char* alias : {"RSTEXLGS", "RSTEXES", "RSTGRTBLS", "RSTTABLES", "RSTACCOUNTS", "RSTDISCORDERS", "RSTDISCARDS",
                              "RSORD", "RSTARSRS", "RSTPAYKINDS", "RSTACNTCHK", "RSTACPYS", "RSTEXPAYS", "RSTBLPAYS", "RSTBLACS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(alias)}}), 1) << alias;
    // The exact number of the accounts' fields: adding a field to the definition or dropping one
    // means changing this number too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                    "WHERE d.AliasName = 'RSTACCOUNTS'"),
              32);
    EXPECT_NE(definitionOf("RSTACCOUNTS", "InterfaceValues").find("PAGECOUNT=6"), std::string::npos);
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "AskFiltrInReestr"), "1");
    // The two forms divide the rows of one table by IdKindDoc. A row without a kind counts as a
    // guest account, so only an explicit 1 makes a write-off.
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "FilterText"), "(IdKindDoc = 0 or IdKindDoc is null)");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "FilterText"), "(IdKindDoc = 1)");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "IsStatusAsDocument"), "1");
    EXPECT_EQ(definitionOf("RSTDISCARDS", "Name"), "Ресторан. Списание блюд");
    // A new record of either form is of its own kind.
    EXPECT_EQ(aliasField("RSTACCOUNTS", "IDKINDDOC", "DefaultValue") + "|" + aliasField("RSTACCOUNTS", "IDKINDDOC", "ParentFieldSpr"), "0|");
    // Default value and parent field are joined with a bar to check both at once: "1|" means the
    // default is 1 and the parent is empty.
    EXPECT_EQ(aliasField("RSTDISCARDS", "IDKINDDOC", "DefaultValue") + "|" + aliasField("RSTDISCARDS", "IDKINDDOC", "ParentFieldSpr"), "1|");
    // The delivery fields are kept in a table of their own, which the card joins to the account;
    // the window tests fill it with a row that has the account's Id.
    EXPECT_EQ(aliasField("RSTACCOUNTS", "DELIVERYPRIM", "AdditionTableName"), "RESTAURANT_DELIVERY");
    // Links to a table several definitions share go by the alias.
    EXPECT_EQ(aliasField("RSTACCOUNTS", "ORDERS", "FieldSpr"), "3," + definitionOf("RSORD", "Id"));
    // The same column ORDERS leads to another definition here than in the guest accounts. A link
    // is stored as "3," and the Id of the target definition, so Id 900001 would give "3,900001".
    EXPECT_EQ(aliasField("RSTDISCARDS", "ORDERS", "FieldSpr"), "3," + definitionOf("RSTDISCORDERS", "Id"));
    EXPECT_EQ(aliasField("RSTEXLGS", "IDACCOUNT", "FieldSpr"), "3," + definitionOf("RSTACCOUNTS", "Id"));
    EXPECT_EQ(aliasField("RSTEXLGS", "IDORDER", "FieldSpr"), "3," + definitionOf("RSORD", "Id"));
    // The external payments' texts repeat.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                    "WHERE d.AliasName = 'RSTEXPAYS' AND f.IsUnique <> 0"),
              0);
    // The accounts bring the documents whose cost replaces the sum, and the setting of the fiscal registrar.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'DEFINEDOCWITHSUMMASEB'"), 1);
    // The section, the name and the group are all part of the condition, so a setting made in
    // another group would give 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ПЕЧАТЬ_ЧЕКОВ' AND VarName = 'ISUSEFR' AND "
                    "IdSettingGroup = 10"),
              1);
    // Other lines of the report can carry the same caption with the orders or the payments added,
    // so those two words are excluded to find the line of the accounts themselves.
    const auto accountsLine = std::find_if(first.Result().begin(), first.Result().end(), [](const std::string& l) {
        return l.find("Ресторан. Гостевые счета") != std::string::npos && l.find("Заказы") == std::string::npos &&
               l.find("Платежи") == std::string::npos;
    });
    ASSERT_NE(accountsLine, first.Result().end()) << reference_set_checks::joined(first.Result());

    // Taken after the first run and compared after the second. An empty Result alone shows that
    // nothing was reported; equal checksums show that the definitions didn't change either.
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys(kKeys);
    again.Run();
    EXPECT_TRUE(again.Errors().empty()) << reference_set_checks::joined(again.Errors());
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
    reference_set_checks::expectScriptsCompile();
}

// The state of an older database is made by installing the current definitions and renaming their
// aliases back, after which the same install has to recognise them.
TEST_F(RestaurantAccountsTest, OlderAliasesEndAsTheCurrentOnes) {
    printers(false).Run();
    install({"RESTAURANTORDERS", "RESTAURANTACCOUNTPAYMENTS", "RESTAURANTBALANCEACCOUNTS"});
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTORDERS' WHERE AliasName = 'RSORD'");
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTACNTPAYS' WHERE AliasName = 'RSTACPYS'");
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTBLACCNS' WHERE AliasName = 'RSTBLACS'");
    install({"RESTAURANTORDERS", "RESTAURANTACCOUNTPAYMENTS", "RESTAURANTBALANCEACCOUNTS"});
    // Counting by table without the alias is what proves the renaming: had the installer missed
    // the older alias and added a new definition, the table would have two.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ORDERS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ORDERS", "RSORD"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ACCOUNTPAYMENTS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ACCOUNTPAYMENTS", "RSTACPYS"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_BALANCEACCOUNTS", "RSTBLACS"), 1);
    // The middle alias passes on too.
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTORDS' WHERE AliasName = 'RSORD'");
    // RSTORDS is tried in a pass of its own, because one definition can carry only one alias at a
    // time.
    install({"RESTAURANTORDERS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ORDERS'"), 1);
    EXPECT_EQ(aliasCount("RESTAURANT_ORDERS", "RSORD"), 1);
}

TEST_F(RestaurantAccountsTest, TheModuleSettingsChooseStreetsTableGroupsAndOrderNotes) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTS", "RESTAURANTORDERS", "RESTAURANTTABLES"});
    // With the delivery setting not yet switched on there is no streets reference, although the
    // accounts already have their delivery fields, counted next.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_STREETS'"), 0);
    // STARTING WITH is Firebird's case-sensitive prefix test, so it counts the fields by the
    // upper-case form in which their names are stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'RSTACCOUNTS' AND f.FieldName STARTING WITH 'DELIVERY'"),
              7);
    EXPECT_EQ(aliasField("RSORD", "PRIM1", "Id"), "");
    // The position depends on the notes setting: it is 21 without the two note fields and 23 once
    // PRIM1 and PRIM2 are there, 21 + 2.
    EXPECT_EQ(aliasField("RSORD", "MAKESTORNODOC", "Nomer"), "21");
    EXPECT_EQ(aliasField("RSORD", "IDPROMO", "Nomer"), "30");
    // The group field is defined in either case; the setting decides only whether the list shows
    // it.
    EXPECT_EQ(aliasField("RSTTABLES", "IDGROUP", "ShowInReestr"), "0");

    // The settings change after the first install, so the second one has to bring existing
    // definitions up to date, not just create missing ones.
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
    // The script holds one line the installer is to remove, Date-1, and one typed by a user,
    // GUESTQUANTITY, so that the two can be told apart after the install.
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE AliasName = 'RSTACCOUNTS'",
         {{"S", std::string("begin\r\n  DATEBEGIN.DATETIME := Date-1;\r\n  GUESTQUANTITY.VALUE := 2;\r\nend;")}});
    install({"RESTAURANTACCOUNTS"});
    const std::string script = definitionOf("RSTACCOUNTS", "OnActivateScript");
    EXPECT_EQ(script.find("Date-1"), std::string::npos) << script;
    EXPECT_NE(script.find("GUESTQUANTITY.VALUE := 2;"), std::string::npos) << script;
    // The installer's own line has to be merged into the user's script, not put in place of it.
    EXPECT_NE(script.find("T := FORM.PAGE2.SETFOCUS;"), std::string::npos) << script;
    const std::string definitions = reference_set_checks::checksums();
    // One more install over the merged script: if the line were added again each time, the
    // checksum would differ.
    install({"RESTAURANTACCOUNTS"});
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantAccountsTest, TheSalesPointIsANumberUntilItsReferenceIsDefined) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTPAYMENTS"});
    // Without a definition of the sales points the field has nothing to link to: it is a hidden
    // field of type 3 with an empty link.
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldType"), "3");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "IsVisible"), "0");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldSpr"), "");
    // Only the definition's row is added, with a fixed Id, so that the expected link can be
    // written out below as "3,900001".
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, AliasName, Name, Status) VALUES (900001, 'HOTEL_SALESPOINTS', "
         "'HTLSALESPOINTS', 'Точки продаж', 0)");
    install({"RESTAURANTACCOUNTPAYMENTS"});
    // The install converts the existing field: its type goes from 3 to 2, it becomes visible and
    // it gets its link.
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldType"), "2");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "IsVisible"), "1");
    EXPECT_EQ(aliasField("RSTEXPAYS", "IDSALESPOINT", "FieldSpr"), "3,900001");
    const std::string definitions = reference_set_checks::checksums();
    // This run is built by hand because its Result must be read: a field already converted must
    // not be reported as changed again.
    TReferenceSetRun again = keys({"RESTAURANTACCOUNTPAYMENTS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantAccountsTest, OnlyAnOpenUnfilteredListCountsAsTheObjectsOfAccounting) {
    // Lists on this table from elsewhere would decide the outcome, so they go first and just the
    // two below are left to choose from.
    exec("DELETE FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER'");
    // Open (Status 0) but filtered: the doubled quotes store Code like '44%', so this list would
    // offer only part of the objects.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, FilterText, "
         "Status) VALUES (900001, 'Затратные ОУ', 'TYPE_OPER', 'Id', 'Name', 'Code', 50, 1, 'Code like ''44%''', 0)");
    // Unfiltered but with Status -1, so it misses the other half of the condition. As neither list
    // fits, the installer has to make its own.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, FilterText, "
         "Status) VALUES (900002, 'Закрытые ОУ', 'TYPE_OPER', 'Id', 'Name', 'Code', 50, 1, '', -1)");
    printers(false).Run();
    install({"RESTAURANTACCOUNTS"});
    // The repeated install, and the direct call after it, must find the list made the first time;
    // a count above 1 would mean another was added.
    install({"RESTAURANTACCOUNTS"});
    EXPECT_TRUE(QuaxelSystemSprInsert(*shop, "DEFINEDOCWITHSUMMASEB"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Объекты учета' AND TableName = 'TYPE_OPER' AND "
                    "FieldCode = 'Code' AND CodeLength = 50 AND DefaultOrder = 'Code'"),
              1);
    const std::string list = value("SELECT Id FROM DefineAnySpr WHERE Name = 'Объекты учета'").asString();
    // Links to a simple list are stored as "2," and the Id from DefineAnySpr, unlike the "3," of
    // links to a definition in DefineSprInAnyTable. Both type fields share the one list.
    EXPECT_EQ(field("DEFINEDOCWITHSUMMASEB", "IDTYPE1"), "2," + list);
    EXPECT_EQ(field("DEFINEDOCWITHSUMMASEB", "IDTYPE2"), "2," + list);
    EXPECT_EQ(value("SELECT g.Name FROM DefineSprInAnyTable d JOIN SettingGroup g ON g.Id = d.IdSettingGroup WHERE "
                    "d.TableName = 'DEFINEDOCWITHSUMMASEB'")
                  .asString(),
              "Администрирование");
}


TEST_F(RestaurantAccountsTest, TheAccountsAndTheirWriteOffsShareTheirColumnsWithoutFindings) {
    printers(false).Run();
    install({"RESTAURANTACCOUNTS"}, true, true, true);
    // The column types are read from Firebird's system tables, where 35 is a timestamp and 8 an
    // integer. The names are trimmed because system names may be padded with blanks, and ORDER BY
    // 1 fixes the order of the expected text.
    EXPECT_EQ(reference_set_checks::rowsText(
                  "SELECT TRIM(rf.rdb$field_name), f.rdb$field_type, COALESCE(f.rdb$field_precision, 0) FROM "
                  "rdb$relation_fields rf JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source WHERE "
                  "rf.rdb$relation_name = 'RESTAURANT_ACCOUNTS' AND rf.rdb$field_name IN ('DATEBEGIN', 'NDOC') ORDER BY 1"),
              "DATEBEGIN|35|0|\nNDOC|8|0|\n");
    // The accounts and the write-offs describe the same columns, so a difference between their two
    // descriptions would come out here as a finding.
    const std::vector<std::string> findings = shop->CheckFieldsSettingLines(false);
    EXPECT_TRUE(findings.empty()) << reference_set_checks::joined(findings);
}


// A saved write-off row keeps what was typed in it; choosing another dish
// brings that dish's values.
TEST_F(RestaurantAccountsTest, AWriteOffRowKeepsItsTypedValuesUntilItsDishChanges) {
    printers(false).Run();
    defineDishes();
    install({"RESTAURANTACCOUNTS"});
    shop->CheckFieldsSetting(true, false);
    exec("INSERT INTO RESTAURANT_PRICE (Id, Name, DefaultQuantity, EdVolume, Price) VALUES (1, 'Суп', 300, 'г', 120)");
    exec("INSERT INTO RESTAURANT_PRICE (Id, Name, DefaultQuantity, EdVolume, Price) VALUES (2, 'Чай', 200, 'мл', 40)");
    // The row differs on purpose from its dish: volume 250 against 300 and price 99 against 120.
    // If opening the card copied the dish again, 300.00 and 120.00 would show.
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
    // The answer is registered before the card opens, because the action runs while the card is
    // shown. Cancel closes it unsaved, so the second opening below starts from the same stored
    // row.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        quantity = text(kart, "QUANTITY");
        volume = text(kart, "VOLUME");
        price = text(kart, "PRICEBYSPR");
    }).result(mr::Cancel);
    EditAnyTableRecord("RESTAURANT_ORDERS", rows, 10, 0, false);
    // The texts are compared as the card formats them: the stored 2.5 shows with three decimals,
    // the volume and the price with two.
    EXPECT_EQ(quantity, "2.500");
    EXPECT_EQ(volume, "250.00");
    EXPECT_EQ(price, "99.00");

    std::string ed;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        auto* dish = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDPRICE"));
        // A failed assertion leaves only this lambda. The volume then stays 250.00 from the first
        // opening, and the checks after the card fail as well.
        ASSERT_NE(dish, nullptr);
        // Sets the dish as a choice in the panel would; the dependent fields are filled within
        // this call, which is why they can be read on the next lines.
        dish->SetIdValue(2);
        volume = text(kart, "VOLUME");
        price = text(kart, "PRICEBYSPR");
        ed = text(kart, "EDVOLUME");
    }).result(mr::Cancel);
    EditAnyTableRecord("RESTAURANT_ORDERS", rows, 10, 0, false);
    // Dish 2 has quantity 200, price 40 and its own unit: the dish's DefaultQuantity goes to the
    // row's VOLUME and its Price to PRICEBYSPR.
    EXPECT_EQ(volume, "200.00");
    EXPECT_EQ(price, "40.00");
    EXPECT_EQ(ed, "мл");
}


// The guest accounts and their write-offs hang under the restaurant's node;
// the accounts' register asks its filter first.
TEST_F(RestaurantAccountsTest, TheAccountsAndTheirWriteOffsHangUnderTheRestaurantsNode) {
    install({"RESTAURANTACCOUNTS"}, true, true, true);
    qx::modules::StartContext context;
    // The step is found by its exact caption. If the caption changes, the loop runs nothing and
    // reports nothing, and the failure appears only later.
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    for (const char* alias : {"RSTACCOUNTS", "RSTDISCARDS"})
        EXPECT_EQ(count("SELECT t.Parent FROM TreeTask t JOIN DefineSprInAnyTable d ON d.Id = t.Id1 WHERE d.AliasName = :A "
                        "AND t.Id > 36500 AND t.Id < 37000",
                        {{"A", std::string(alias)}}),
                  94)
            << alias;
    EXPECT_EQ(definitionOf("RSTACCOUNTS", "AskFiltrInReestr"), "1");
    // The report pointer is emptied before the fixture goes, as the window tests do in their
    // TearDown.
    shop->csReport = nullptr;
}


// The guest accounts and the write-offs as the user reaches them: the menu
// item under the restaurant's node opens the register, a record's card
// opens from it.
class RestaurantAccountsWindowsTest : public RestaurantAccountsTest {
protected:
    // The order matters: the base fixture makes the shop, then come the local database, the
    // definitions, the start step and the rows, and last the rights, which need the Ids of the
    // menu items.
    void SetUp() override {
        RestaurantAccountsTest::SetUp();
        RegisterModuleSectionOpeners();
        // The cards keep their rows in the workstation's local database.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        // The registry gets a bare pointer while the fixture keeps ownership, so TearDown has to
        // take it out again before the database is destroyed.
        RegisterLocalDatabase("DBTEMP", local.get());
        printers(false).Run();
        defineDishes();
        // With the references the cards link to: the shifts, waiters, tables, dishes and the rest.
        std::vector<const char*> wanted(kKeys);
        for (const char* k : {"RESTAURANTDEVISIONS", "RESTAURANTSHIFTS", "RESTAURANTWAITERS", "RESTAURANTWAITERGROUPS",
                              "RESTAURANTVIPCUSTOMERS", "RESTAURANTCARDS", "RESTAURANTBENEFITS", "RESTAURANTDISCARDREASONS",
                              "RESTAURANTACCOUNTLOGS", "RESTAURANTNOTES", "RESTAURANTPRICEGROUPS"})
            wanted.push_back(k);
        // The analytic references' pick list the write-off's cost item is
        // chosen from (the suite's database keeps it from the test before).
        exec("DELETE FROM DefineAnySpr WHERE Id = 900003");
        // The Id is fixed, so without the delete before it a second test on the same database
        // would insert a duplicate.
        exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, FilterText, "
             "Status) VALUES (900003, 'Аналитический справочник', 'COMMONSPR', 'Id', 'Name', 'Code', 20, 1, '', 0)");
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        // Every row is set, ticked or unticked, so whatever the dialog would propose by default
        // has no influence on what gets installed.
        for (TReferenceSetRow& row : r.Rows)
            row.IsInsert = row.IsEdit = std::any_of(wanted.begin(), wanted.end(), [&](const char* k) { return row.Key == k; });
        r.Check = true;
        r.Run();
        // When this fails, GoogleTest skips the test's body but still runs TearDown, so the local
        // database is unregistered in that case too.
        ASSERT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        qx::modules::StartContext context;
        for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
            if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
        // Two guest accounts and a write-off, each with its own dish rows.
        for (const char* t : {"Restaurant_Orders", "Restaurant_Delivery", "Restaurant_Accounts_Add", "Restaurant_Accounts"})
            exec(std::string("DELETE FROM ") + t);
        // 501 and 502 are guest accounts (kind 0), 503 is a write-off (kind 1). The tests rely on
        // these Ids.
        for (const auto& [id, kind, ndoc] : {std::tuple{501, 0, 7}, {502, 0, 8}, {503, 1, 9}})
            exec("INSERT INTO Restaurant_Accounts (Id, IdKindDoc, NDoc, DateBegin, Status) VALUES (:I, :K, :N, '01.03.2026', 0)",
                 {{"I", id}, {"K", kind}, {"N", ndoc}});
        // Only account 501 has an address, linked by the same Id; 502 stays without one to show
        // what a card does when the row is missing.
        exec("INSERT INTO Restaurant_Delivery (Id, DeliveryStreet, DeliveryHouse, DeliveryPhone, DeliveryContact) "
             "VALUES (501, 'Садовая', '12', '555-10-20', 'Анна')");
        // Account 501 gets two rows, 502 one and 503 three with quantities 4, 5 and 6, so the
        // number of rows in a card shows whether they were filtered by account.
        for (const auto& [id, account, quantity] : {std::tuple{601, 501, 1.0}, {602, 501, 2.0}, {603, 502, 3.0},
                                                    {604, 503, 4.0}, {605, 503, 5.0}, {606, 503, 6.0}})
            exec("INSERT INTO Restaurant_Orders (Id, IdAccount, Quantity, Status) VALUES (:I, :A, :Q, 0)",
                 {{"I", id}, {"A", account}, {"Q", quantity}});
        // The lists open with right 365 on their menu items.
        std::string rights = "3=,394,\r\n365=,";
        // The line of 365 lists the menu items; each item then gets a line of its own. For an item
        // 36501 that is "36501," in the first and "36501=,1,2,3,4," as the second.
        for (const char* alias : {"RSTACCOUNTS", "RSTDISCARDS"}) rights += std::to_string(menuItem(alias)) + ",";
        rights += "\r\n";
        for (const char* alias : {"RSTACCOUNTS", "RSTDISCARDS"}) rights += std::to_string(menuItem(alias)) + "=,1,2,3,4,\r\n";
        // The tables' own tasks are separate from the menu items, so the rows inside a card need
        // rights of their own.
        for (const char* t : {"RESTAURANT_ORDERS", "RESTAURANT_ACCOUNTS"}) rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
        user.Rights.SetText(rights);
        // Messages from the preparation are dropped, so that an empty boxes at the end of a test
        // speaks of that test only.
        boxes.clear();
    }
    // The lists are closed first, while the shop and the local database still exist; the database
    // is unregistered before its owner is destroyed, and the base fixture goes last.
    void TearDown() override {
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmAnyTableSprList*>(f)) f->close();
        shop->csReport = nullptr;
        RegisterLocalDatabase("DBTEMP", nullptr);
        RestaurantAccountsTest::TearDown();
    }
    // Declared before local on purpose: members are destroyed in reverse order, so the database
    // goes before the directory that holds its file.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    // The code of the definition's menu item under the restaurant's node.
    static int menuItem(const char* Alias) {
        return int(count("SELECT t.Id FROM TreeTask t JOIN DefineSprInAnyTable d ON d.Id = t.Id1 WHERE d.AliasName = :A "
                         "AND t.Parent = 94 AND t.Id > 36500 AND t.Id < 37000",
                         {{"A", std::string(Alias)}}));
    }
    // The register opened by the menu item, as the main menu runs it.
    TfrmAnyTableSprList* openFromMenu(const char* Alias) {
        // Follows the way of the main menu: the item's code is resolved to a section, the
        // section's opener runs, and the window is then looked for among the open forms.
        const int code = menuItem(Alias);
        // A plain expectation, because the fatal ones can't be used in a function that returns a
        // value.
        EXPECT_GT(code, 0) << Alias;
        TSectionLookups lookups;
        // The resolver gets its database access through this callback. An unknown code gives {0,
        // 0} and an empty Id2 gives 0.
        lookups.TreeTaskIds = [](int Code) -> std::pair<int, int> {
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id1, Id2 FROM TreeTask WHERE TypeOper = :C",
                                               {{"C", qx::db::Value(Code)}});
            if (r.Empty()) return {0, 0};
            return {int(r.Rows[0][0].asInt64()), r.Rows[0][1].isNull() ? 0 : int(r.Rows[0][1].asInt64())};
        };
        const TSectionTarget t = ResolveSection(code, Alias, "", TSectionModules{}, lookups);
        EXPECT_TRUE(RunSectionOpener(t.Request)) << t.Opener;
        // Both registers are windows of the same class, so the right one is told by the
        // definition's Id, and hidden windows are passed over.
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmAnyTableSprList*>(f); w && w->visible() && w->Model.IdTypeSpr == t.Request.Id1) return w;
        return nullptr;
    }
    // Walks the window's own query and leaves it at the end, so call goTo before anything that
    // works on the current record.
    static std::vector<int> ids(TfrmAnyTableSprList& W) {
        std::vector<int> out;
        for (W.qSpr.first(); !W.qSpr.eof(); W.qSpr.next()) out.push_back(int(W.qSpr.fieldByName(W.Model.Def.FieldPrefix + "ID").asInteger()));
        return out;
    }
    // Void because of the fatal assertion, which on failure returns to the test without stopping
    // it.
    static void goTo(TfrmAnyTableSprList& W, int Id) {
        ASSERT_TRUE(W.qSpr.locate(W.Model.Def.FieldPrefix + "ID", qx::db::Value(Id))) << Id;
    }
    static std::string shown(TfrmAnyTableSprKart& K, const char* Field) {
        Control* c = K.Controls->FieldControls.ControlOf(Field);
        return c ? Trim(c->text()) : std::string("<none>");
    }
    static std::string activePage(TfrmAnyTableSprKart& K) {
        TabSheet* p = K.Controls->PageControl ? K.Controls->PageControl->activePage() : nullptr;
        return p ? p->caption() : std::string("<none>");
    }
    // -1 stands for a card without pages, so it can't be confused with the first page, 0.
    static int activePageIndex(TfrmAnyTableSprKart& K) {
        return K.Controls->PageControl ? K.Controls->PageControl->activePageIndex() : -1;
    }
    // Reads the rows from the panel's local query, not from the grid, so the values come without
    // display formatting: "4", not "4.000". The query is left at its end.
    static std::vector<std::string> panelRows(TShopAnyTableListingPanel& P, const std::string& Column) {
        std::vector<std::string> out;
        for (P.LocalQuery.first(); !P.LocalQuery.eof(); P.LocalQuery.next()) out.push_back(P.LocalQuery.fieldByName(Column).asString());
        return out;
    }
};

// The register of the accounts asks its filter first and lists the guest
// accounts only; an account's card shows its delivery address on its first
// page and, viewed, starts on the page of its orders.
TEST_F(RestaurantAccountsWindowsTest, AGuestAccountShowsItsDeliveryAndItsOrders) {
    bool filterAsked = false;
    // The filter is asked in a window of the same class as the card, so FilterMode is what tells
    // them apart. Ok accepts it unchanged and lets the list open.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& filter = dynamic_cast<TfrmAnyTableSprKart&>(F);
        filterAsked = filter.FilterMode;
    }).result(mr::Ok);
    TfrmAnyTableSprList* list = openFromMenu("RSTACCOUNTS");
    // The first message box, if there was one, is printed as the reason; the check for empty is
    // needed because the list can be missing without any message.
    ASSERT_NE(list, nullptr) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_TRUE(filterAsked);
    // The write-off 503 is in the same table and is kept out by the definition's filter on the
    // kind.
    EXPECT_EQ(ids(*list), (std::vector<int>{501, 502}));
    // Adding and editing are restricted: the card opens for viewing.
    EXPECT_FALSE(list->btnEdit->enabled());
    for (const int account : {501, 502}) {
        SCOPED_TRACE(account);
        goTo(*list, account);
        // The variables are made anew for each account, so values of 501 can't pass for those of
        // 502 if the second card fails to open.
        std::map<std::string, std::string> delivery;
        std::string page;
        std::vector<std::string> orders;
        bool viewOnly = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            // A hidden OK button is taken as the sign that the card was opened for viewing.
            viewOnly = !kart.BtnOk1->visible();
            for (const char* f : {"DELIVERYSTREET", "DELIVERYHOUSE", "DELIVERYPHONE", "DELIVERYCONTACT", "DELIVERYPRIM"})
                delivery[f] = shown(kart, f);
            page = activePage(kart);
            // The panel of a list field is named P_ plus the field. If it isn't found, orders
            // stays empty and the size check below fails.
            if (auto* p = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_ORDERS")))
                orders = panelRows(*p, p->AliasPrefix + "QUANTITY");
        }).result(mr::Cancel);
        // The key goes to the focused control, so the grid must have the focus for Return to open
        // the current record.
        list->grd->setFocus();
        list->pressKey(vk::Return);
        EXPECT_TRUE(viewOnly);
        EXPECT_EQ(page, "Заказы");
        if (account == 501) {
            EXPECT_EQ(delivery, (std::map<std::string, std::string>{{"DELIVERYSTREET", "Садовая"}, {"DELIVERYHOUSE", "12"},
                                                                     {"DELIVERYPHONE", "555-10-20"}, {"DELIVERYCONTACT", "Анна"},
                                                                     {"DELIVERYPRIM", ""}}));
            EXPECT_EQ(orders.size(), 2u);
        } else {
            EXPECT_EQ(delivery["DELIVERYSTREET"], "");
            EXPECT_EQ(orders.size(), 1u);
        }
    }
    // boxes[0] is evaluated only when the check fails, that is, when there is at least one box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A dish row of an account opens, read-only, the guest account it belongs to.
TEST_F(RestaurantAccountsWindowsTest, ADishRowOpensItsGuestAccountForViewing) {
    const std::string orders = std::to_string(GetAnyTableTask("RESTAURANT_ORDERS"));
    const std::string accounts = std::to_string(GetAnyTableTask("RESTAURANT_ACCOUNTS"));
    // Replaces the rights of SetUp with the single right 1 on both tables, so the account opens
    // here for a user who has nothing more on it.
    user.Rights.SetText("365=," + orders + "," + accounts + ",\r\n" + orders + "=,1,\r\n" + accounts + "=,1,\r\n");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(0, "RESTAURANT_ORDERS");
    ASSERT_NE(list, nullptr) << (boxes.empty() ? "" : boxes[0]);
    ASSERT_TRUE(list->btnRstAccount->visible());
    EXPECT_EQ(list->btnRstAccount->caption(), "Гостевой счет");
    // Row 603 belongs to account 502, so the Id expected below differs both from the row's own and
    // from the first account's.
    goTo(*list, 603);
    // The starting values match neither expected result, so the checks fail if the card never
    // appears.
    int shownId = 0, mode = 99;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        shownId = kart.RecordId;
        mode = kart.Mode();
    }).result(mr::Cancel);
    list->btnRstAccount->click();
    EXPECT_EQ(shownId, 502);
    EXPECT_EQ(mode, -1);
    // Viewing must leave no mark of a record being edited, neither for the row nor for the
    // account.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A write-off's card lists its own dish rows; a new write-off starts on its
// first page with the next number.
TEST_F(RestaurantAccountsWindowsTest, AWriteOffListsItsDishRows) {
    TfrmAnyTableSprList* list = openFromMenu("RSTDISCARDS");
    ASSERT_NE(list, nullptr) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(ids(*list), std::vector<int>{503});
    goTo(*list, 503);
    std::vector<std::string> quantities;
    int page = -1;
    // No filter is answered before this: unlike the accounts' register, this one is opened without
    // a prepared reply, and the first reply is for the card.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        page = activePageIndex(kart);
        auto* rows = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_ORDERS"));
        // If the panel is missing, only the lambda ends; quantities stays empty and the comparison
        // after the card fails too.
        ASSERT_NE(rows, nullptr);
        quantities = panelRows(*rows, rows->AliasPrefix + "QUANTITY");
    }).result(mr::Cancel);
    list->grd->setFocus();
    list->pressKey(vk::Return);
    // Viewed, it starts on the page of its rows.
    EXPECT_EQ(page, 1);
    // The comparison covers the order as well as the values: the rows 604 to 606 of write-off 503,
    // and none of the accounts' rows.
    EXPECT_EQ(quantities, (std::vector<std::string>{"4", "5", "6"}));

    std::string ndoc;
    // Reset, so that the page of the viewed card can't be taken for that of the new one.
    page = -1;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        page = activePageIndex(kart);
        ndoc = shown(kart, "NDOC");
    }).result(mr::Cancel);
    // The new card is cancelled by the prepared answer, so the number is read from a record that
    // is never saved.
    list->navBtnInsert();
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(ndoc.empty());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

} // namespace
