/*
 * Checks how the tree of rights in TreeTask is built and pruned. Nodes are added with their own
 * ids, and operations are hung under a node, either with a given name or with one taken from
 * Tasks. Deleting a group removes the whole branch with its operations.
 */
#include "trade/core/ShopMakeRights.h"

#include "TradeCoreFixture.h"

#include <gtest/gtest.h>

namespace {

class ShopMakeRightsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM TreeTask");
        exec("DELETE FROM Tasks");
    }
    int64_t count(const std::string& where) { return value("SELECT COUNT(*) FROM TreeTask WHERE " + where).asInt64(); }
};

TEST_F(ShopMakeRightsTest, NodesCarryTheirCodesAndOperationsTheCommonId) {
    // The reference is kept for the whole test, while UseRightsOnPrint changes on the shop; the
    // later calls must follow the new value.
    TShopMakeRights& rights = *shop->ShopMakeRights();
    EXPECT_FALSE(rights.AddTreeTaskRow(0, 1, "Нет", 0, 0, 1));
    EXPECT_TRUE(rights.AddTreeTaskRow(35107, 35100, std::string(150, 'x'), 7, 0, 1));
    // The name passed has 150 characters and is cut to 100.
    EXPECT_EQ(value("SELECT CHAR_LENGTH(Name) FROM TreeTask WHERE Id = 35107").asInt64(), 100);
    EXPECT_EQ(value("SELECT TypeOper FROM TreeTask WHERE Id = 35107").asInt64(), 35107);
    // An id that is there already is refused and adds nothing.
    EXPECT_FALSE(rights.AddTreeTaskRow(35107, 1, "Снова", 0, 0, 1));
    EXPECT_EQ(count("Id = 35107"), 1);
    EXPECT_EQ(count("Parent = 35100"), 1);

    EXPECT_TRUE(rights.AddTreeTaskItem(35107, 3, "Удаление", 0));
    EXPECT_TRUE(rights.AddTreeTaskItem(35107, 4, "Статус", 0));
    // Operations share the id 999, so Id does not identify them; Parent and TypeOper tell them
    // apart.
    EXPECT_EQ(count("Parent = 35107 AND Id = 999"), 2);

    exec("INSERT INTO Tasks (Id, Name) VALUES (24, 'Печать и экспорт')");
    exec("INSERT INTO Tasks (Id, Name) VALUES (5, 'Закрытие')");
    // With this off, operation 24 is refused whether its name comes from Tasks or from the caller,
    // while operation 5 is still added.
    shop->UseRightsOnPrint = false;
    EXPECT_FALSE(rights.AddTreeTaskFromTask(35107, 24, 0));
    EXPECT_FALSE(rights.AddTreeTaskItem(35107, 24, "Печать", 0));
    EXPECT_TRUE(rights.AddTreeTaskFromTask(35107, 5, 0));
    EXPECT_EQ(count("Name = 'Закрытие' AND TypeOper = 5"), 1);
    shop->UseRightsOnPrint = true;
    EXPECT_TRUE(rights.AddTreeTaskFromTask(35107, 24, 0));
    // A count of exactly 1 also proves that the two refused calls left no row behind.
    EXPECT_EQ(count("TypeOper = 24"), 1);
}

// The branch is four levels deep, 10 to 11 to 12 to 13, so a delete that stops at the direct
// children would leave 12 and 13.
TEST_F(ShopMakeRightsTest, DeletingAGroupLeavesNoOrphans) {
    exec("INSERT INTO TreeTask (Id, Parent, Name) VALUES (10, 0, 'Корень')");
    exec("INSERT INTO TreeTask (Id, Parent, Name) VALUES (11, 10, 'Ветка')");
    exec("INSERT INTO TreeTask (Id, Parent, Name) VALUES (12, 11, 'Лист')");
    exec("INSERT INTO TreeTask (Id, Parent, Name) VALUES (13, 12, 'Под листом')");
    exec("INSERT INTO TreeTask (Id, Parent, Name) VALUES (20, 0, 'Другой')");
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (999, 12, 2, 'Добавление')");
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (999, 20, 2, 'Добавление')");
    // Both roots have Parent 0, so accepting 0 as a group would reach the whole tree; it is
    // refused.
    EXPECT_FALSE(shop->ShopMakeRights()->DeleteTreeTaskGroup(0));
    EXPECT_TRUE(shop->ShopMakeRights()->DeleteTreeTaskGroup(10));
    EXPECT_EQ(count("Id IN (10, 11, 12, 13)"), 0);
    EXPECT_EQ(count("Id = 20"), 1);
    // The group's operations go with it, those of other nodes stay.
    EXPECT_EQ(count("Id = 999 AND Parent = 12"), 0);
    EXPECT_EQ(count("Id = 999 AND Parent = 20"), 1);
}

} // namespace
