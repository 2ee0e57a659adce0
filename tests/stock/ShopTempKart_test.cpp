#include "stock/ShopTempKart.h"

#include "trade/core/TradeCoreFixture.h"

namespace {

class ShopTempKartTest : public TradeCoreFixture {};

// Reservations this workstation left for documents that are no longer
// drafts are removed when the person agrees; a draft's, and another
// workstation's, stay.
TEST_F(ShopTempKartTest, TheStartCheckRemovesReservationsLeftForPostedDocuments) {
    shop->ComputerName = user.ComputerName = "PC1";
    exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (1, '05.03.2024', 1)");
    exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (2, '05.03.2024', 0)");
    const char* rows[] = {"(1, 100, 10, 1, 1, 'PC1')", "(2, 100, 10, 1, 2, 'PC1')", "(3, 100, 10, 1, 1, 'PC2')"};
    auto fill = [&] {
        exec("DELETE FROM TempKart");
        for (const char* r : rows)
            exec(std::string("INSERT INTO TempKart (Id, IdLabel, IdSection, Kol, IdDoc, IdMachine) VALUES ") + r);
    };
    auto left = [] { return value("SELECT LIST(Id, ',') FROM (SELECT Id FROM TempKart ORDER BY Id)").asString(); };
    fill();
    answer = 2;
    CheckReservedOnStart(*shop);
    EXPECT_EQ(left(), "1,2,3");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Восстановить зарезервированное количество"), std::string::npos) << boxes[0];
    answer = 1;
    CheckReservedOnStart(*shop);
    EXPECT_EQ(left(), "2,3");
    boxes.clear();
    CheckReservedOnStart(*shop);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
