#include "references/SystemAnyTables.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    for (const std::string& t : SystemAnyTableNames()) {
        EXPECT_GT(definition(t.c_str()), 0) << t;
        EXPECT_FALSE(CatalogueFields(*conn, t).empty()) << t;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable"), static_cast<int64_t>(SystemAnyTableNames().size()));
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
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables + TShopAnyTableSprInfo::UpdatedTables +
                  TShopAnyTableSprInfo::InsertedFields + TShopAnyTableSprInfo::UpdatedFields,
              0);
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
