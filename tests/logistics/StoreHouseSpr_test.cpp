// The warehouse logistics' reference set: written once, offered only where
// and when it applies.

#include "logistics/StoreHouseSpr.h"

#include "core/data/SelectRows.h"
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

} // namespace
