// The warehouse logistics' reference set: written once, offered only where
// and when it applies.

#include "logistics/StoreHouseSpr.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "references/ReferenceSets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class StoreHouseSprTest : public DocumentsFixture {};

TEST_F(StoreHouseSprTest, TheKindsOfWarehouseOrdersBecomeUserDefinedTablesOnceAndOnlyWhereOffered) {
    auto offered = [&](const char* Kind) {
        const auto sets = ReferenceSetInstallersFor(Kind, *shop);
        return std::any_of(sets.begin(), sets.end(),
                           [](const TReferenceSetInstaller* i) { return i->ItemName == "itemSprStoreHouseCreate"; });
    };
    shop->UseStoreHouse = false;
    EXPECT_FALSE(offered("ANYTABLE"));
    shop->UseStoreHouse = true;
    EXPECT_TRUE(offered("ANYTABLE"));
    EXPECT_FALSE(offered("COMMONSPR"));

    auto counts = [] {
        return std::pair{
            SelectOneValue(MainConnectionName,
                           "SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName IN ('STOREHOUSE_ORDERTYPES', "
                           "'STOREHOUSE_INCOMINGTYPES')")
                .asInt64(),
            SelectOneValue(MainConnectionName,
                           "SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                           "WHERE f.TableName = 'ANYTABLE' AND d.TableName STARTING WITH 'STOREHOUSE_'")
                .asInt64()};
    };
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    const auto first = counts();
    EXPECT_EQ(first.first, 2);
    EXPECT_EQ(first.second, 7);
    const TSelectedRows order = SelectRows(
        MainConnectionName, "SELECT Name, FieldName FROM DefineSprInAnyTable WHERE TableName = 'STOREHOUSE_ORDERTYPES'");
    ASSERT_FALSE(order.Empty());
    EXPECT_EQ(order.Field(0, "NAME").asString(), "Складская логистика. Виды распоряжений на сборку");
    // A second run writes nothing new.
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    EXPECT_EQ(counts(), first);
}

// The tables of the data-collection terminals: offered with warehouse
// logistics, written once with every reference pointing at a real
// definition of the right table, and a second run changes nothing.
TEST_F(StoreHouseSprTest, TheTerminalsTablesBecomeUserDefinedTablesWithRealReferences) {
    shop->UseStoreHouse = true;
    const auto sets = ReferenceSetInstallersFor("ANYTABLE", *shop);
    const auto item = std::find_if(sets.begin(), sets.end(),
                                   [](const TReferenceSetInstaller* i) { return i->ItemName == "miMakeSprTerminal"; });
    ASSERT_NE(item, sets.end());
    EXPECT_EQ((*item)->Caption, "Формирование справочников для терминалов сбора данных");
    shop->UseStoreHouse = false;
    const auto off = ReferenceSetInstallersFor("ANYTABLE", *shop);
    EXPECT_TRUE(std::none_of(off.begin(), off.end(),
                             [](const TReferenceSetInstaller* i) { return i->ItemName == "miMakeSprTerminal"; }));

    const char* definitions = "FROM DefineSprInAnyTable WHERE Upper(TableName) STARTING WITH 'STOREHOUSE_' AND "
                              "Upper(TableName) NOT IN ('STOREHOUSE_ORDERTYPES', 'STOREHOUSE_INCOMINGTYPES')";
    auto count = [&](const std::string& sql) { return SelectOneValue(MainConnectionName, sql).asInt64(); };
    const std::string fields = std::string("SELECT COUNT(*) FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND "
                                           "IdTypeSpr IN (SELECT Id ") + definitions + ")";
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    EXPECT_EQ(count(std::string("SELECT COUNT(*) ") + definitions), 10);
    EXPECT_EQ(count(fields), 53);
    // Each reference names the definition of the table it means.
    const struct {
        const char* table;
        const char* field;
        const char* target;
    } refs[] = {
        {"STOREHOUSE_USERTASKS", "IDMODULE", "STOREHOUSE_MODULES"},
        {"STOREHOUSE_USERTASKFUNCTIONS", "IDTASK", "STOREHOUSE_USERTASKS"},
        {"STOREHOUSE_USERGROUPS", "FUNCTIONS", "STOREHOUSE_USERALLOWTASKS"},
        {"STOREHOUSE_USERS", "USERROLES", "STOREHOUSE_USERBYGROUPS"},
        {"STOREHOUSE_TERMINALDOCS", "IDUSER", "STOREHOUSE_USERS"},
    };
    for (const auto& r : refs) {
        const TSelectedRows f = SelectRows(MainConnectionName,
                                           "SELECT f.FieldSpr, f.ParentFieldSpr, f.RelationFieldForParent, f.FieldNote "
                                           "FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                           "WHERE f.TableName = 'ANYTABLE' AND Upper(d.TableName) = :T AND "
                                           "Upper(f.FieldName) = :F",
                                           {{"T", qx::db::Value(std::string(r.table))},
                                            {"F", qx::db::Value(std::string(r.field))}});
        ASSERT_EQ(f.Rows.size(), 1u) << r.table << "." << r.field;
        const std::string spr = f.Field(0, "FIELDSPR").asString();
        ASSERT_EQ(spr.rfind("3,", 0), 0u) << spr;
        EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT Upper(TableName) FROM DefineSprInAnyTable WHERE Id = :Id",
                                      {{"Id", qx::db::Value(std::stoi(spr.substr(2)))}})
                           .asString()),
                  r.target);
    }
    const TSelectedRows roles = SelectRows(
        MainConnectionName,
        "SELECT f.ParentFieldSpr, f.RelationFieldForParent, f.PageNumber FROM DefineSprFields f JOIN DefineSprInAnyTable d "
        "ON d.Id = f.IdTypeSpr WHERE f.TableName = 'ANYTABLE' AND Upper(d.TableName) = 'STOREHOUSE_USERS' AND "
        "Upper(f.FieldName) = 'USERROLES'");
    ASSERT_EQ(roles.Rows.size(), 1u);
    EXPECT_EQ(Trim(roles.Field(0, "PARENTFIELDSPR").asString()), "Id");
    EXPECT_EQ(Trim(roles.Field(0, "RELATIONFIELDFORPARENT").asString()), "IDUSER");
    EXPECT_EQ(roles.Field(0, "PAGENUMBER").asInt64(), 2);
    // The module's caption keeps its Latin "o".
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND FieldNote = 'М' || 'o' || "
                    "'дуль'"),
              3);
    // The physical tables are the schema's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_USERTASKFUNCTIONS"), 0);
    // A second run writes nothing new.
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    EXPECT_EQ(count(std::string("SELECT COUNT(*) ") + definitions), 10);
    EXPECT_EQ(count(fields), 53);
}

} // namespace
