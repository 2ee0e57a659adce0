/*
 * Checks how TShopKartByCell keeps a stock card for each storage place in KartByCell and plans
 * moves of goods onto rack cells. The first two tests call AddKolTek alone, once on a single
 * connection and once from two threads with a connection each. The others share a fixture: they
 * mostly seed racks and cards by SQL, call the class, and read the tables back. The class works
 * through the connection it was constructed with, while the checks query by MainConnectionName.
 */
#include "stock/ShopKartByCell.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "stock/StockSchema.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ShopKartByCell, AddsToTheCardOfThePlaceAndMakesAMissingOne) {
    MainConnectionDatabase base({}, {schema::stockSchema()});
    TShopKartByCell cells(base.conn);
    // The last argument is a signed change, not a new total: cell 3 ends at 2.5 - 1 = 1.5 on one
    // card, and cell 4 gets the second card.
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
    // Each thread has its own TShopKartByCell and its own error string, so the strings need no
    // lock. Both walk the cells in the same order and can therefore meet at a card that neither
    // has made yet.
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
    // 3.5 is 1.5 + 2.0, so this counts the cells where neither addition was lost; the count before
    // it rules out doubled cards.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM KartByCell WHERE KolTek = 3.5", {}).asInt64(),
              kCells);
}



class PackCellsTest : public ::testing::Test {
protected:
    PackCellsTest() : base({}, {schema::stockSchema()}), cells(base.conn) {}
    // ASSERT_TRUE returns from this helper only: a failed statement marks the test as failed and
    // prints its SQL, but the test body goes on.
    void exec(const std::string& sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, sql, {})) << sql; }
    int64_t count(const std::string& sql) { return SelectOneValue(MainConnectionName, sql, {}).asInt64(); }

    // Keep base declared before cells: members are built in this order and destroyed in reverse,
    // and cells is constructed from base.conn.
    MainConnectionDatabase base;
    TShopKartByCell cells;
};

TEST_F(PackCellsTest, GoodsWithoutARackFillTheCellsRackByRackUntilTheyRunOut) {
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Малый', 3)");
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 2, 1, 1)");
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 2, 4, 1)");
    // Seven goods lying in part 2 without a rack; one more above the
    // minimum and one in another part stay where they are.
    for (int label = 1; label <= 7; ++label)
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) VALUES (" +
             std::to_string(label) + ", 10, " + std::to_string(100 + label) + ", 2, 0, 0, " + std::to_string(label) +
             ")");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (8, 10, 108, 2, 0, 0, 50)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (9, 10, 109, 3, 0, 0, 1)");
    const TPackCellsResult r = cells.PackCells(10, 2, 10);
    // Two racks of three cells give six places for seven goods. Running out does not undo the
    // plan: six are written, and the message reports the shortage.
    EXPECT_EQ(r.Message, "Не найдено свободных мест хранения в отсеке № 2");
    EXPECT_EQ(r.Rows, 6);
    ASSERT_GT(r.IdMove, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell WHERE Status = 0 AND IdSection = 10 AND "
                    "Prim = 'Требование на перемещение по отсеку № 2'"),
              1);
    // Cells 1-3 of rack 1, then of rack 4, in the order of the goods.
    const TSelectedRows plus = SelectRows(MainConnectionName,
                                          "SELECT IdLabel, IdStellage, IdCell, Kol FROM DocByCell WHERE TypeMove = '+' "
                                          "ORDER BY IdRowDocMove");
    ASSERT_EQ(plus.Rows.size(), 6u);
    const int expected[6][2] = {{1, 1}, {1, 2}, {1, 3}, {4, 1}, {4, 2}, {4, 3}};
    // For example, i = 3 is label 104 with quantity 4, which opens rack 4 at cell 1 because rack 1
    // is full. The whole quantity goes to one cell.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(plus.Field(i, "IDLABEL").asInt64(), int64_t(101 + i));
        EXPECT_EQ(plus.Field(i, "IDSTELLAGE").asInt64(), expected[i][0]);
        EXPECT_EQ(plus.Field(i, "IDCELL").asInt64(), expected[i][1]);
        EXPECT_DOUBLE_EQ(plus.Field(i, "KOL").asDouble(), double(i + 1));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE TypeMove = '-' AND IdStellage = 0 AND IdCell = 0 AND "
                    "IdDocMove = " + std::to_string(r.IdMove)),
              6);
}

// A cell where another goods item lies is not free.
TEST_F(PackCellsTest, ACellHoldingAnotherItemIsSkipped) {
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Малый', 3)");
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 2, 1, 1)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (1, 10, 101, 2, 0, 0, 1)");
    // Item 150 already stands in a rack, so it is not moved itself, although its 4 is under the
    // limit of 10.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (2, 10, 150, 2, 1, 1, 4)");
    const TPackCellsResult r = cells.PackCells(10, 2, 10);
    EXPECT_EQ(r.Rows, 1);
    EXPECT_EQ(count("SELECT IdCell FROM DocByCell WHERE TypeMove = '+'"), 2);
}

TEST_F(PackCellsTest, NothingToMoveOrNoMinimumWritesNothing) {
    EXPECT_EQ(cells.PackCells(10, 2, 0).Message,
              "Укажите количество товара для перемещения на ячейки (Раздел 'Картотека')");
    EXPECT_EQ(cells.PackCells(10, 2, 5).Message, "Не найдено товаров для перемещения");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MoveByCell"), 0);
}

TEST_F(PackCellsTest, ARangeOfRacksAddsOnlyTheMissingOnesAndKeepsTheirKinds) {
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 1, 4, 7)");
    // The range includes both ends. Rack 4 exists, so only 3 and 5 are added, and the result
    // counts the new racks rather than the length of the range.
    EXPECT_EQ(cells.AddStellageRange(10, 1, 3, 5, 2), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StellageList WHERE IdStellageKind = 2"), 2);
    EXPECT_EQ(count("SELECT IdStellageKind FROM StellageList WHERE IdStellage = 4"), 7);
    EXPECT_EQ(cells.AddStellageRange(10, 1, 5, 3, 2), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StellageList"), 3);
}

TEST_F(PackCellsTest, ANewCellCardStartsWithItsQuantityAsOpeningAndCurrent) {
    // The 100 comes fifth here but second in the AddKolTek calls, so argument lists cannot be
    // copied between them. Unlike AddKolTek, InsertCard does not add to a card that is already
    // there.
    ASSERT_TRUE(cells.InsertCard(10, 1, 2, 3, 100, 4.5)) << cells.LastError;
    EXPECT_EQ(count("SELECT COUNT(*) FROM KartByCell WHERE Kol0 = 4.5 AND KolTek = 4.5"), 1);
    // The place has its card: a second one is refused with the reason.
    EXPECT_FALSE(cells.InsertCard(10, 1, 2, 3, 100, 1));
    EXPECT_FALSE(cells.LastError.empty());
}

}  // namespace
