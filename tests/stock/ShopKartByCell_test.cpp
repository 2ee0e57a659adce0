#include "stock/ShopKartByCell.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "stock/StockSchema.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ShopKartByCell, AddsToTheCardOfThePlaceAndMakesAMissingOne) {
    MainConnectionDatabase base({}, {schema::stockSchema()});
    TShopKartByCell cells(base.conn);
    ASSERT_TRUE(cells.AddKolTek(10, 100, 1, 2, 3, 2.5)) << cells.LastError;
    ASSERT_TRUE(cells.AddKolTek(10, 100, 1, 2, 3, -1));
    ASSERT_TRUE(cells.AddKolTek(10, 100, 1, 2, 4, 1));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM KartByCell", {}).asInt64(), 2);
    EXPECT_DOUBLE_EQ(
        SelectOneValue(MainConnectionName, "SELECT KolTek FROM KartByCell WHERE IdCell = 3", {}).asDouble(), 1.5);
}

TEST(ShopKartByCell, TwoWorkstationsAddingToOneNewCardMakeOneCardWithBothQuantities) {
    MainConnectionDatabase base({}, {schema::stockSchema()});
    TqxSqlConnection second{"SecondWorkstation"};
    second.Params = base.db.params();
    second.Open();
    constexpr int kCells = 30;
    std::string error1, error2;
    auto add = [](TqxSqlConnection* conn, double kol, std::string* error) {
        TShopKartByCell cells(*conn);
        for (int cell = 1; cell <= kCells; ++cell)
            if (!cells.AddKolTek(10, 100, 0, 0, cell, kol)) *error += cells.LastError + "\n";
    };
    std::thread a(add, &base.conn, 1.5, &error1);
    std::thread b(add, &second, 2.0, &error2);
    a.join();
    b.join();
    EXPECT_EQ(error1, "");
    EXPECT_EQ(error2, "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM KartByCell", {}).asInt64(), kCells);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM KartByCell WHERE KolTek = 3.5", {}).asInt64(),
              kCells);
}

} // namespace
