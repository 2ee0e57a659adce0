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

} // namespace
