#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ShopRightsIdTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"Moves", "Type_oper", "AdditionReestrDoc", "RightsIdClaim"})
            exec(std::string("DELETE FROM ") + t);
    }
    static void rows(const char* table, std::initializer_list<int> ids, int from = 1) {
        int id = from;
        for (int r : ids)
            exec(std::string("INSERT INTO ") + table + " (Id, IdRights) VALUES (:Id, :R)",
                 {{"Id", qx::db::Value(id++)}, {"R", qx::db::Value(r)}});
    }
    static void range(const char* table, int first, int last, int from) {
        for (int r = first; r <= last; ++r)
            exec(std::string("INSERT INTO ") + table + " (Id, IdRights) VALUES (:Id, :R)",
                 {{"Id", qx::db::Value(from++)}, {"R", qx::db::Value(r)}});
    }
};

TEST_F(ShopRightsIdTest, KindsOfMovement) {
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 101);  // claimed from now on
    rows("Moves", {102, 104});
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 103);
    exec("DELETE FROM Moves");
    exec("DELETE FROM RightsIdClaim");
    range("Moves", 101, 199, 1);
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 1001);
    range("Moves", 1002, 1999, 200);
    rows("Moves", {10003, 10005}, 5000);
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 10007);
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 10009);
    EXPECT_EQ(shop->GetFreeMovesRightsId(), 10013);
}

TEST_F(ShopRightsIdTest, AdditionalRegisters) {
    rows("AdditionReestrDoc", {3005});
    EXPECT_EQ(shop->GetFreeAdditionReestrRightsId(), 3001);
    exec("DELETE FROM RightsIdClaim");
    exec("DELETE FROM AdditionReestrDoc");
    rows("AdditionReestrDoc", {3001, 3002});
    EXPECT_EQ(shop->GetFreeAdditionReestrRightsId(), 3003);
}

TEST_F(ShopRightsIdTest, ObjectsOfAccounting) {
    EXPECT_EQ(shop->GetFreeTypeOperRightsId(), 201);
    exec("DELETE FROM RightsIdClaim");
    rows("Type_oper", {201, 202, 205});
    EXPECT_EQ(shop->GetFreeTypeOperRightsId(), 206);
    exec("DELETE FROM RightsIdClaim");
    exec("DELETE FROM Type_oper");
    range("Type_oper", 201, 299, 1);
    EXPECT_EQ(shop->GetFreeTypeOperRightsId(), 2001);
    // 2001 taken: no shortcut to it.
    EXPECT_EQ(shop->GetFreeTypeOperRightsId(), 2002);
}

TEST_F(ShopRightsIdTest, TwoWorkstationsAllocatingAtOnceGetDifferentNumbers) {
    rows("Moves", {101, 102, 104});
    TqxSqlConnection other("WS2");
    other.Params = db->params();
    other.Open();
    TShop second;
    second.SetDatabaseName("WS2");
    second.MainDatabase = &other;
    int a = 0, b = 0;
    std::thread t([&] { b = second.GetFreeMovesRightsId(); });
    a = shop->GetFreeMovesRightsId();
    t.join();
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == 103 && b == 105) || (a == 105 && b == 103)) << a << " " << b;
}

} // namespace
