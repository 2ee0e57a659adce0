#include "references/SystemAnyTables.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

class SystemAnyTablesTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable", "DefineAnySpr", "SettingGroup"})
            exec(std::string("DELETE FROM ") + t);
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.PriceNames = {"Оптовая", "Розничная"};
        TShopAnyTableSprInfo::ResetCounters();
    }

    static std::vector<std::string> snapshot() {
        std::vector<std::string> all;
        for (const char* sql : {"SELECT * FROM DefineSprInAnyTable ORDER BY Id", "SELECT * FROM DefineSprFields ORDER BY Id",
                                "SELECT * FROM DefineAnySpr ORDER BY Id", "SELECT * FROM SettingGroup ORDER BY Id"}) {
            TReadQuery q;
            q.SetSQLConnection(conn);
            q.SetSQL(sql);
            for (const auto& row : q.OpenRows().Rows) {
                std::string line;
                for (const qx::db::Value& v : row) line += (v.isNull() ? "<null>" : v.asString()) + "|";
                all.push_back(line);
            }
        }
        return all;
    }
    static int definition(const char* table) {
        return static_cast<int>(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(table)}}));
    }
    static int64_t fieldValue(const char* table, const char* field, const char* column) {
        return count(std::string("SELECT ") + column +
                         " FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND FieldName = :F AND IdTypeSpr = :I",
                     {{"F", std::string(field)}, {"I", definition(table)}});
    }

    TGenId gen;
    TShop shop;
};

TEST_F(SystemAnyTablesTest, AnEmptyDatabaseGetsEveryDefinitionAndTableAndASecondRunChangesNothing) {
    exec("DELETE FROM Type_oper");
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    std::vector<std::string> names = SystemAnyTableNames();
    // The history of merged references only while its protocol is kept.
    names.erase(std::find(names.begin(), names.end(), "SPR_HISTORY"));
    EXPECT_EQ(definition("SPR_HISTORY"), 0);
    // The receipt printers' references come with their own reference set.
    for (const char* t : {"RESTAURANT_PRINTERMODELS", "RESTAURANT_STATIONS", "RESTAURANT_PRINTERS"}) {
        names.erase(std::find(names.begin(), names.end(), t));
        EXPECT_EQ(definition(t), 0) << t;
    }
    // A link to a table the run did not define (the cash kinds by
    // station, before the printers' set) stays empty: a card takes an id
    // of 0 for a broken link and says so.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE FieldSpr IN ('2,0', '3,0', '2;0', '3;0')"), 0);
    for (const std::string& t : names) {
        EXPECT_GT(definition(t.c_str()), 0) << t;
        // A virtual table (a form of its own) has no physical one.
        if (t != "MAINADDDOC") {
            EXPECT_FALSE(CatalogueFields(*conn, t).empty()) << t;
        }
    }
    EXPECT_TRUE(CatalogueFields(*conn, "MAINADDDOC").empty());
    EXPECT_EQ(count("SELECT IsStatusAsDocument FROM DefineSprInAnyTable WHERE TableName = 'EXPENSESDOCS'"), 1);
    // Aliases are stored without blanks around them.
    EXPECT_EQ(value("SELECT AliasName FROM DefineSprInAnyTable WHERE TableName = 'ALCOHOLCLASSIFIER'").asString(),
              "ALCLASR");
    // Ids of another database are not written into scripts: without an object of code 710 its line is left out.
    const std::string activate =
        value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE TableName = 'EXPENSESDOCS'").asString();
    EXPECT_EQ(activate.find("IDTYPE2.ID :="), std::string::npos) << activate;
    EXPECT_EQ(activate.find("100"), std::string::npos) << activate;
    EXPECT_NE(activate.find("IDTYPE2.Enabled := False;"), std::string::npos) << activate;
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'ROWS' AND IdTypeSpr = :I",
                    {{"I", definition("PRETENSIONS")}})
                  .asString(),
              "3," + std::to_string(definition("PRETENSIONROWS")));
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'IDLABEL' AND IdTypeSpr = :I",
                    {{"I", definition("KARTRESERVES")}})
                  .asString(),
              "4,0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable"), static_cast<int64_t>(names.size()));
    // The business-analysis table did not exist when its data was due: only its generators were made.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name IN ('BA_ENTITIES', 'BA_TYPEOPERS')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BA_ENTITIES"), 0);
    // A reference to a table defined later in the same family is found on the first run.
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'USERROLES'").asString(),
              "3," + std::to_string(definition("EXTRANET_USERBYGROUPS")));
    EXPECT_EQ(fieldValue("EXTRANET_USERS", "USERPASSWORD", "IsVisible"), 0);
    EXPECT_EQ(fieldValue("EXTRANET_USERBYGROUPS", "IDGROUP", "IsUnique"), 0);
    EXPECT_EQ(count("SELECT HideInMenu + UsePacketInput + PIUseSpace + PIUseSecondSpace FROM DefineSprInAnyTable "
                    "WHERE TableName = 'EXTRANET_USERBYGROUPS'"),
              4);
    // Columns of the definitions exist, also in tables the program had before.
    for (const auto& [table, column] : {std::pair{"CURRENCYLIST", "FORMULAV"}, {"TYPE_OPER", "DATEACTUAL"},
                                        {"KKM_SHIFTS", "SUMMAEND"}, {"EDLIST", "ISWEIGHT"}, {"SHOPS", "KINDCENA"}}) {
        bool found = false;
        for (const TCatalogueField& f : CatalogueFields(*conn, table)) found = found || f.Name == column;
        EXPECT_TRUE(found) << table << "." << column;
    }
    // References point at the definitions and views they name.
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'CODETAX'").asString(),
              "3," + std::to_string(definition("TAXSLIST")));
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'IDSHIFT'").asString(),
              "3," + std::to_string(definition("KKM_SHIFTS")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE TableName IN ('LISTSCRIPTS', 'USERSSHEETSETTING')"), 2);
    EXPECT_EQ(value("SELECT ListValues FROM DefineSprFields WHERE FieldName = 'NPRICE' AND FieldType = 10").asString(),
              "\r\nОптовая\r\nРозничная");
    EXPECT_EQ(value("SELECT Name FROM SettingGroup WHERE Id = (SELECT IdSettingGroup FROM DefineSprInAnyTable WHERE "
                    "TableName = 'KKM_SHIFTS')")
                  .asString(),
              "ККМ");
    // The cashiers of the registers: a user each, the register password typed
    // behind asterisks and kept enciphered (its column holds the longer text).
    EXPECT_EQ(value("SELECT Name FROM SettingGroup WHERE Id = (SELECT IdSettingGroup FROM DefineSprInAnyTable WHERE "
                    "TableName = 'KKM_CASHER')")
                  .asString(),
              "ККМ");
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'IDUSER' AND IdTypeSpr = :I",
                    {{"I", definition("KKM_CASHER")}})
                  .asString(),
              "2;" + std::to_string(count("SELECT Id FROM DefineAnySpr WHERE Name = 'Все пользователи системы'")));
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprFields WHERE FieldName = 'KKMPASS' AND IdTypeSpr = :I",
                    {{"I", definition("KKM_CASHER")}})
                  .asString(),
              "SECRET=10");
    EXPECT_EQ(fieldValue("KKM_CASHER", "KKMPASS", "ShowInReestr"), 0);
    // Without the restaurant tables the printer is a hidden number.
    EXPECT_EQ(fieldValue("KKM_SHIFTS", "IDPRINTER", "FieldType"), 3);
    EXPECT_EQ(fieldValue("KKM_SHIFTS", "IDPRINTER", "ShowInReestr"), 0);
    // Per-period rates and shared price columns are no unique values.
    EXPECT_EQ(fieldValue("LABELTAXS", "CODETAX", "IsUnique"), 0);
    EXPECT_EQ(fieldValue("SHOPS", "FIELDCENA", "IsUnique"), 0);
    EXPECT_EQ(fieldValue("CURRENCYLIST", "ISMAINCURRENCY", "IsUnique"), 1);
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE TableName = 'SHOPS'").asString(),
              "begin\r\nPrintForms.FilterText:='Parent=7';\r\nend");

    const std::vector<std::string> first = snapshot();
    TShopAnyTableSprInfo::ResetCounters();
    for (const auto& [id, code, hasRow] : {std::tuple{1, "6601", 0}, {2, "7601", 0}, {3, "41", 1}, {4, "99", 0}})
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status) VALUES (:Id, :C, 'ОУ', :H, 7, 0)",
             {{"Id", id}, {"C", std::string(code)}, {"H", hasRow}});
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables + TShopAnyTableSprInfo::UpdatedTables +
                  TShopAnyTableSprInfo::InsertedFields + TShopAnyTableSprInfo::UpdatedFields,
              0);
    // The indexes of tables that exist now.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name IN ('SMSQUEUE_DATESEND', "
                    "'KARTRESERVES_IDLABEL')"),
              2);
    // Now the table exists: the sections and a row per object of accounting.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BA_ENTITIES"), 13);
    EXPECT_EQ(value("SELECT LIST(IDTYPEOPER || ':' || IDENTITY || ':' || IDSHOP, ' ') FROM (SELECT * FROM BA_TYPEOPERS "
                    "ORDER BY IDTYPEOPER)")
                  .asString(),
              "1:8:0 2:9:0 3:5:7 4:0:0");
    exec("DELETE FROM BA_ENTITIES WHERE Id = 3");
    exec("UPDATE BA_ENTITIES SET Name = 'Мои' WHERE Id = 4");
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BA_ENTITIES"), 13);
    EXPECT_EQ(value("SELECT Name FROM BA_ENTITIES WHERE Id = 4").asString(), "Мои");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BA_TYPEOPERS"), 4);
}

TEST_F(SystemAnyTablesTest, ADamagedDefinitionIsRepairedAndTheAdministratorsChangesStay) {
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    const std::vector<std::string> first = snapshot();
    exec("UPDATE DefineSprInAnyTable SET Name = 'Испорчено' WHERE TableName = 'CURRENCYLIST'");
    exec("DELETE FROM DefineSprFields WHERE FieldName = 'FORMULAV'");
    exec("UPDATE DefineSprFields SET FieldNote = 'Испорчено' WHERE FieldName = 'SUMMAEND'");
    // The administrator's own doings.
    exec("UPDATE DefineSprFields SET WidthInReestr = 999 WHERE FieldName = 'ISMAINCURRENCY'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldLength, Status, IsVisible) "
         "VALUES (9000, 'ANYTABLE', :I, 'MYNOTE', 0, '40', 0, 1)",
         {{"I", definition("KKM_LIST")}});
    exec("UPDATE DefineSprFields SET Status = -1 WHERE FieldName = 'NOMERKKM'");

    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE TableName = 'CURRENCYLIST'").asString(),
              "Справочник. Валюты");
    EXPECT_EQ(fieldValue("CURRENCYLIST", "FORMULAV", "COUNT(*)"), 1);
    EXPECT_EQ(value("SELECT FieldNote FROM DefineSprFields WHERE FieldName = 'SUMMAEND'").asString(), "Сумма на конец");
    EXPECT_EQ(fieldValue("CURRENCYLIST", "ISMAINCURRENCY", "WidthInReestr"), 999);
    EXPECT_EQ(fieldValue("KKM_LIST", "MYNOTE", "Status"), 0);
    EXPECT_EQ(fieldValue("KKM_LIST", "MYNOTE", "IsVisible"), 1);
    EXPECT_EQ(fieldValue("KKM_LIST", "NOMERKKM", "Status"), 0);
}

TEST_F(SystemAnyTablesTest, OneCreatorAtATime) {
    EXPECT_FALSE(QuaxelSystemSprInsert(shop, "NO_SUCH_TABLE"));
    // BUHBOOKS refers to BUHPLAN, whose definition comes first.
    ASSERT_TRUE(QuaxelSystemSprInsert(shop, "buhbooks"));
    EXPECT_EQ(value("SELECT FieldSpr FROM DefineSprFields WHERE FieldName = 'IDBUHPLAN'").asString(),
              "3;" + std::to_string(definition("BUHPLAN")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable"), 2);
    // A registered definition whose caption and section differ is corrected, nothing else.
    exec("UPDATE DefineSprInAnyTable SET Name = 'X', FieldName = 'MINE' WHERE TableName = 'BUHPLAN'");
    EXPECT_EQ(InsertTableInfo(shop, "Справочник. Планы бухгалтерских счетов", "BuhPlan", "", "NAME", 0, 0),
              definition("BUHPLAN"));
    EXPECT_EQ(value("SELECT Name || '/' || FieldName FROM DefineSprInAnyTable WHERE TableName = 'BUHPLAN'").asString(),
              "Справочник. Планы бухгалтерских счетов/MINE");
}

} // namespace
