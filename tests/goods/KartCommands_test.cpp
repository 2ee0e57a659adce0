/*
 * Tests the commands on card-index rows against the database: deleting a card, placing a packet of
 * items in a cell and requesting a move for a part of a section. The delete tests set up a card,
 * choose the reply to the question box through answer, and check the result code and the rows
 * left. The cell tests work through the functions held in KartHooks, which InstallKartByCellHooks
 * fills. That table is global, so it is emptied before and after each test, and a test that needs
 * it installs it itself.
 */
#include "goods/KartCommands.h"

#include "GoodsFixture.h"
#include "goods/KartHooks.h"
#include "stock/KartByCellHooks.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class KartCommandsTest : public GoodsFixture {
protected:
    // Item 1 is ordinary goods and item 2 belongs to a category marked IsService, which gives it
    // other rules for deletion.
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Услуги', 1)",
                 "INSERT INTO Label (Id, Code, FullName, IdCategory) VALUES (1, '1', 'Гвозди', 0)",
                 "INSERT INTO Label (Id, Code, FullName, IdCategory) VALUES (2, '2', 'Доставка', 2)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        KartHooks() = {};
        exec("DELETE FROM Kart");
        exec("DELETE FROM KartByCell");
    }
    void TearDown() override {
        KartHooks() = {};
        GoodsFixture::TearDown();
    }
    int cards(int IdLabel) {
        return static_cast<int>(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = :L", {{"L", qx::db::Value(IdLabel)}})
                                    .asInt64());
    }
};

TEST_F(KartCommandsTest, OnlyAnEmptyCardIsDeletedAndTheStatementChecksItAgain) {
    // Two limits meet here. A stock of 0.0004 passes the first check, but the DELETE statement
    // wants less than 0.0001, so the result is Failed; 0.0006 is already Refused by the first
    // check. A stock of 0.00004 passes both.
    const struct {
        int label;
        double kol0, kolTek;
        TKartDeleteResult result;
        const char* box;  // the last box shown
    } cases[] = {
        {1, 0, 0.00004, TKartDeleteResult::Deleted, "Удалить карточку <Гвозди>"},
        {1, 0, 0.0004, TKartDeleteResult::Failed, "Ошибка при удалении записи из картотеки"},
        {1, 0, 0.0006, TKartDeleteResult::Refused, "Удалять можно только запись с нулевыми остатками"},
        {1, 2, 0, TKartDeleteResult::Refused, "Удалять можно только запись с нулевыми остатками"},
        {2, 1, 0, TKartDeleteResult::Refused,
         "Внимание!!! Ошибка: Услуга не должна иметь начального остатка. Проверьте настройку категорий. "
         "(\"Настройка\" > \"Категории ТМЦ\" > \"Услуги\" > \"Тип категории\")"},
        // A service passes the check with no opening quantity; the statement
        // still wants its stock below 0.0001.
        {2, 0, 5, TKartDeleteResult::Failed, "Ошибка при удалении записи из картотеки"},
        {2, 0, 0, TKartDeleteResult::Deleted, "Удалить карточку <Доставка>"},
    };
    int id = 0;
    for (const auto& c : cases) {
        exec("DELETE FROM Kart");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, :L, 201, :K0, :K)",
             {{"Id", qx::db::Value(++id)},
              {"L", qx::db::Value(c.label)},
              {"K0", qx::db::Value(c.kol0)},
              {"K", qx::db::Value(c.kolTek)}});
        boxes.clear();
        answer = 1;  // "Да"
        const std::string name = c.label == 1 ? "Гвозди" : "Доставка";
        EXPECT_EQ(DeleteKartCard(*shop, c.label, 201, name), c.result) << c.kolTek;
        ASSERT_FALSE(boxes.empty()) << c.kolTek;
        // Only the beginning is compared, so a box may say more after it. On success the last box
        // is still the question; on failure the error comes after it.
        EXPECT_EQ(boxes.back().substr(0, std::string(c.box).size()), c.box) << c.kolTek;
        EXPECT_EQ(cards(c.label), c.result == TKartDeleteResult::Deleted ? 0 : 1) << c.kolTek;
    }
    // "Нет" keeps the card.
    exec("DELETE FROM Kart");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection) VALUES (99, 1, 201)");
    answer = 2;
    EXPECT_EQ(DeleteKartCard(*shop, 1, 201, "Гвозди"), TKartDeleteResult::Cancelled);
    EXPECT_EQ(cards(1), 1);
}

TEST_F(KartCommandsTest, ABatchCardIsDeletedOnlyEmpty) {
    // Two batches of the same item in the same section; the batch number passed to the command, 7
    // or 8, tells them apart.
    exec("INSERT INTO KartByBatch (Id, IdLabelByBatch, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 7, 1, 201, 0, 1)");
    exec("INSERT INTO KartByBatch (Id, IdLabelByBatch, IdLabel, IdSection, Kol0, KolTek) VALUES (2, 8, 1, 201, 0, 0)");
    answer = 1;
    EXPECT_EQ(DeleteKartByBatchCard(MainConnectionName, 7, 201), TKartDeleteResult::Refused);
    EXPECT_EQ(DeleteKartByBatchCard(MainConnectionName, 8, 201), TKartDeleteResult::Deleted);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KartByBatch").asInt64(), 1);
    // SetUp does not empty KartByBatch, so the test does.
    exec("DELETE FROM KartByBatch");
}

TEST_F(KartCommandsTest, PacketCellDistributionLeavesMarkedExactlyWhatItCouldNotPlace) {
    InstallKartByCellHooks();
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (3, '3', 'Шурупы')");
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (4, '4', 'Болты')");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 201, 5)");    // placed
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 2, 201, 0)");    // no stock
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 3, 201, 2)");    // had a cell card
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (4, 4, 201, 3)");    // insert fails
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (GEN_ID(KartByCell, 1), 201, 3, 1, 1, 1, 2)");
    // The installed function is copied before the hook is replaced, and the new one holds that
    // copy; calling KartHooks().AddCellCard from inside it would call itself.
    auto add = KartHooks().AddCellCard;
    KartHooks().AddCellCard = [add](int s, int p, int r, int c, int l, double k, std::string& e) {
        if (l == 4) {
            e = "отказ";
            return false;
        }
        return add(s, p, r, c, l, k, e);
    };
    std::set<int> marked = {1, 2, 3, 4};
    std::vector<int> progress;
    // The three numbers after the list are IdPartSection, IdStellage and IdCell, as the query
    // below reads them. An item is unmarked when it is placed or has nothing to place, so items 1
    // and 2 leave the set; item 3 already had a cell card and item 4 was refused, so both stay.
    KartByCellPacket(MainConnectionName, 201, {1, 2, 3, 4}, 2, 5, 9, [&](int id) { marked.erase(id); },
                     [&](int i) { progress.push_back(i); });
    EXPECT_EQ(marked, (std::set<int>{3, 4}));
    // Progress is reported by position from 0, for the failed item as well.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM KartByCell WHERE IdLabel = 1 AND IdPartSection = 2 AND IdStellage = 5 "
                           "AND IdCell = 9")
                         .asDouble(),
                     5);
    // The new card opens with the stock it was given.
    EXPECT_DOUBLE_EQ(value("SELECT Kol0 FROM KartByCell WHERE IdLabel = 1").asDouble(), 5);
    exec("DELETE FROM Label WHERE Id IN (3, 4)");
}

TEST_F(KartCommandsTest, AMoveRequestOfAPartIsLoggedAsTheUsersInsertion) {
    InstallKartByCellHooks();
    MainShop = shop.get();
    setting("МЕСТА_ХРАНЕНИЯ", "MIN_KOL_LABEL", skInteger, "10");
    exec("DELETE FROM DocAction");
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Малый', 3)");
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (201, 2, 1, 1)");
    // Part 2 holds 4 of item 1 at stellage 0, cell 0, below the setting of 10, and has one
    // stellage with three cells.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (GEN_ID(KartByCell, 1), 201, 1, 2, 0, 0, 4)");
    answer = 1;  // the information on what was made
    KartHooks().MakePartMoveRequest(201, 2);
    const int64_t idMove = value("SELECT MAX(Id) FROM MoveByCell").asInt64();
    ASSERT_GT(idMove, 0);
    EXPECT_EQ(value("SELECT IdAction || ';' || TableName || ';' || Prim || ';' || IdUser FROM DocAction WHERE IdDoc = :Id",
                    {{"Id", qx::db::Value(idMove)}})
                  .asString(),
              "2;MOVEBYCELL;Авто-формирование требования на перемещение;1");
    // Nothing to move makes no requirement and logs nothing.
    KartHooks().MakePartMoveRequest(201, 7);
    // Part 7 has no cell cards, so the count stays at the one row logged above.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 1);
    MainShop = nullptr;
    for (const char* sql : {"DELETE FROM DocByCell", "DELETE FROM MoveByCell", "DELETE FROM StellageList",
                            "DELETE FROM StellageKind", "DELETE FROM DocAction"})
        exec(sql);
}

} // namespace
