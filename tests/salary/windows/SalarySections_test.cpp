// The salary section in the rights tree: its node, its groups and sections
// and the salary group's user-defined tables, only where the salary
// installer has made its settings group.

#include "salary/payroll/ShopSalary.h"
#include "trade/core/ShopRightsTree.h"

#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SalarySectionsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"TreeTask", "Type_oper", "Shops", "Moves", "AdditionReestrDoc", "ProcessesList", "BuhBooks",
                              "DefineSprInAnyTable", "DefineSpr", "SettingGroup", "Tasks"})
            exec(std::string("DELETE FROM ") + t);
        for (int op : {1, 2, 3, 4, 5, 6, 17, 18, 24})
            exec("INSERT INTO Tasks (Id, Name) VALUES (:Id, :Name)",
                 {{"Id", qx::db::Value(op)}, {"Name", qx::db::Value("Операция " + std::to_string(op))}});
        shop->UseRightsOnPrint = false;
        MainShop = shop.get();
    }
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    int64_t count(const std::string& where) { return value("SELECT COUNT(*) FROM TreeTask WHERE " + where).asInt64(); }
};

TEST_F(SalarySectionsTest, TheSalaryNodeAndItsTablesStandOnlyWithTheSettingsGroup) {
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name, IdSettingGroup, Status, IsSystem) "
         "VALUES (5, 'SL_POSTLIST', 'Должности', 4321, 0, 0)");
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(count("Id = 4 OR Id BETWEEN 4000 AND 4999"), 0);
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id1 = 5 AND Id > 36500 AND Id < 37000").asInt64(), 86);

    exec("INSERT INTO SettingGroup (Id, Name) VALUES (4321, 'Управление персоналом')");
    shop->LoadSettingsAndModules();
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4").asString(), "Управление персоналом");
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 4003").asInt64(), 4);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4203").asString(), "Список периодов расчета зарплаты");
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 4203").asInt64(), 4003);
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 4206").asInt64(), 4001);
    // The orders and the staff schedule stand with the group while their
    // settings keep them off: their items say which setting switches them on.
    EXPECT_EQ(count("Id IN (4504, 4505, 4510, 4506, 4207)"), 5);
    // The group's tables hang under the salary node.
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id1 = 5 AND Id > 36500 AND Id < 37000").asInt64(), 4);
}

// Each open division and each group of accruals and deductions gets its
// lists in the tree: the section's code times 1000 plus the row's slot,
// kept from one rebuild to the next; a slot that repeats an earlier one is
// given anew, and past 999 a row is said and goes without.
TEST_F(SalarySectionsTest, DivisionsAndGroupsGetTheirListsUnderTheirSlots) {
    exec("INSERT INTO SettingGroup (Id, Name) VALUES (4321, 'Управление персоналом')");
    shop->LoadSettingsAndModules();
    for (const char* sql : {"DELETE FROM sl_DivisionList", "DELETE FROM SL_INOUTGROUPLIST",
                            "INSERT INTO sl_DivisionList (Id, Name, IdTreeTask, Status) VALUES (1, 'Администрация', 5, 0)",
                            "INSERT INTO sl_DivisionList (Id, Name, IdTreeTask, Status) VALUES (2, 'Склад', 5, 0)",
                            "INSERT INTO sl_DivisionList (Id, Name, IdTreeTask, Status) VALUES (3, 'Закрыто', 0, -1)",
                            "INSERT INTO SL_INOUTGROUPLIST (Id, Name, IdTreeTask, Status) VALUES (1, 'Премии', 0, 0)"})
        exec(sql);
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT IdTreeTask FROM sl_DivisionList WHERE Id = 2").asInt64(), 6);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4204005 AND Id1 = 1 AND Parent = 4003").asString(),
              "Картотека сотрудников. Администрация");
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4508006 AND Id1 = 2").asString(),
              "Табель рабочего времени по дням. Склад");
    EXPECT_EQ(count("Id > 4204000 AND Id < 4205000"), 2);
    EXPECT_EQ(count("Id1 = 3 AND Id > 4000000 AND Id < 4600000"), 0);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4502001").asString(), "Документы на начисления/ удержания. Премии");
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4512001").asString(),
              "Архив. Документы на начисления/ удержания. Премии");
    // Printing is no right of its own here: the documents keep the other five.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TreeTask WHERE Id = 999 AND Parent = 4502001").asInt64(), 5);
    // The slots stay; a division past the last slot is said and left out.
    exec("UPDATE sl_DivisionList SET IdTreeTask = 999 WHERE Id = 2");
    exec("INSERT INTO sl_DivisionList (Id, Name, IdTreeTask, Status) VALUES (4, 'Цех', 0, 0)");
    boxes.clear();
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(count("Id = 4204005 AND Id1 = 1"), 1);
    EXPECT_EQ(count("Id = 4204999 AND Id1 = 2"), 1);
    EXPECT_EQ(count("Id1 = 4 AND Id > 4000000 AND Id < 4600000"), 0);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Перечень используемых подразделений превысил 1000"), boxes.end());
}

} // namespace
