// The section of the days off and holidays: the list of their user-defined
// table under the section's rights, without closing records.

#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::ui;

namespace {

// Seeds a shop database with one user-defined table description and one holiday row, then opens
// section 4507 through the module registry and checks the list window that appears. SetUp runs
// before the test body and leaves the settings loaded. Opening the section publishes its window in
// the global AnyTableSprListWindow, which the test reads and TearDown frees.
class OffWorkDaysListTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        // The inserts below use fixed Ids, so rows left in these tables could collide with them or
        // change the count of one record.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_OffWorkDays", "DefineSprFields",
                              "DefineSprInAnyTable"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = "Список выходных и праздничных дней";
        info.SetTableName("sl_OffWorkDays");
        info.SetFieldName("Prim");
        info.SetFieldCode("Prim");
        // The Id has to be kept before Clear, because it ties the field descriptions written below
        // to this table.
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, "SL_OFFWORKDAYS");
        for (const char* f : {"Dat", "NHour", "Prim"}) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
        exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status, Prim) "
             "VALUES (1, '08.03.2024', 0, 2, 0, 0, 'Праздник')");
        user.ProfilePath = dir.path().string();
        user.Rights.SetText("4507=,2,1,3,24,\r\n");
        qx::modules::InstallModuleWindowHooks(true);
        // The accounts service misses the main worker status.
        app().responder().answerBox(1);
        // Loading comes last, after the seeded rows, the rights, the hooks and the queued box
        // answer are in place.
        shop->LoadSettingsAndModules();
    }
    void TearDown() override {
        // The window goes first, while the shop and its database still exist; the null pointer
        // keeps the next test from freeing it again.
        if (AnyTableSprListWindow) AnyTableSprListWindow->free();
        AnyTableSprListWindow = nullptr;
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    qx::test::TempDir dir;
};

TEST_F(OffWorkDaysListTest, TheSectionOpensTheListOfTheDays) {
    const qx::modules::Section* days = nullptr;
    // Without a match days stays null, and the assertion below stops the test before Open is
    // reached.
    for (const auto& [module, section] : qx::modules::ModuleSections())
        if (section->Code == 4507) days = section;
    ASSERT_TRUE(days && days->Open);
    // The salary page offers it.
    bool offered = false;
    // Both bounds are exclusive, so a family starting or ending at 4507 itself does not count.
    for (const qx::modules::DataSectionFamily* f : qx::modules::ModuleDataSections())
        if (f->Page == "Управление персоналом" && f->CodeFrom < 4507 && 4507 < f->CodeTo && f->Offered)
            offered = offered || f->Offered(4507);
    EXPECT_TRUE(offered);
    // Cleared so that a non-null pointer afterwards can only come from this Open.
    AnyTableSprListWindow = nullptr;
    TSectionRequest request;
    request.Code = 4507;
    days->Open(request);
    TfrmAnyTableSprList* list = AnyTableSprListWindow;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->visible());
    EXPECT_EQ(list->Model.TaskId, 4507);
    EXPECT_TRUE(list->Model.HideStatus);
    // The single record is the holiday of 08.03.2024 inserted in SetUp.
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    // Without the module of the schedule windows: no command.
    for (MenuItem* i : list->ppp->items().items()) EXPECT_NE(i->caption(), "Редактирование развернутых графиков по дням");
}

} // namespace
