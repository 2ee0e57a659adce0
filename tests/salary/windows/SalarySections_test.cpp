// The salary section in the rights tree: its node, its groups and sections
// and the salary group's user-defined tables, only where the salary
// installer has made its settings group.

#include "salary/payroll/ShopSalary.h"
#include "trade/core/ShopRightsTree.h"

#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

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

// Each division and each group of accruals and deductions gets its lists
// under "Документы, лицевые счета": a slot kept twice goes to the first
// division, the others take the next free ones, and a rebuild keeps them.
TEST_F(SalarySectionsTest, EachDivisionAndGroupGetsItsListsUnderTheirSlots) {
    exec("INSERT INTO SettingGroup (Id, Name) VALUES (4321, 'Управление персоналом')");
    shop->LoadSettingsAndModules();
    for (const char* t : {"sl_DivisionList", "sl_InOutGroupList"}) exec(std::string("DELETE FROM ") + t);
    for (auto [id, name, slot, status] : {std::tuple{1, "Администрация", 2, 0}, {2, "Цех", 2, 0}, {3, "Склад", 0, 0},
                                          {4, "Закрытое", 0, -1}})
        exec("INSERT INTO sl_DivisionList (Id, Name, IdTreeTask, Status) VALUES (:Id, :N, :S, :St)",
             {{"Id", id}, {"N", std::string(name)}, {"S", slot}, {"St", status}});
    exec("INSERT INTO sl_InOutGroupList (Id, Name, IdTreeTask, Status) VALUES (7, 'Премии', NULL, 0)");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(value("SELECT LIST(IdTreeTask, ',') FROM (SELECT IdTreeTask FROM sl_DivisionList ORDER BY Id)")
                      .asString(),
                  "2,3,4,0");
        EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4204002").asString(), "Картотека сотрудников. Администрация");
        EXPECT_EQ(value("SELECT Id1 FROM TreeTask WHERE Id = 4503003").asInt64(), 2);
        EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4508004").asString(), "Табель рабочего времени по дням. Склад");
        EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 4505004").asInt64(), 4003);
        // Ten lists a division, none for a closed one.
        EXPECT_EQ(count("Id1 = 3 AND Id > 4200000 AND Id < 4600000"), 10);
        EXPECT_EQ(count("Id1 = 4 AND Id > 4200000 AND Id < 4600000"), 0);
        EXPECT_EQ(value("SELECT IdTreeTask FROM sl_InOutGroupList WHERE Id = 7").asInt64(), 1);
        EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4502001").asString(), "Документы на начисления/ удержания. Премии");
        EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 4512001").asString(),
                  "Архив. Документы на начисления/ удержания. Премии");
    }
    // The holiday schedule's operations (printing is none while rights on
    // printing are off); the time sheet has none.
    EXPECT_EQ(value("SELECT LIST(TypeOper, ',') FROM (SELECT TypeOper FROM TreeTask WHERE Id = 999 AND Parent = 4509002 "
                    "ORDER BY TypeOper)")
                  .asString(),
              "1,2,3,4");
    EXPECT_EQ(count("Id = 999 AND Parent = 4501002"), 0);
}

} // namespace
