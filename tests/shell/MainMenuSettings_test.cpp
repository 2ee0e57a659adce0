/*
 * Checks that a new database lists HideDisableItem between its two neighbours, switched off, and
 * that a value stored earlier is picked up by the next load.
 */
#include "shell/MainMenuSettings.h"

#include "trade/SettingsPartFixture.h"

namespace {

class MainMenuSettingsTest : public SettingsPartTest {};

TEST_F(MainMenuSettingsTest, ANewDatabaseGetsItInItsOldPlaceAndAValueStoredBeforeIsRead) {
    shop->LoadSettingsAndModules();
    const int64_t id = settingId("ИНТЕРФЕЙС", "HideDisableItem");
    EXPECT_GT(id, settingId("ИНТЕРФЕЙС", "UseHotKeyOnReports"));
    EXPECT_GT(settingId("ИНТЕРФЕЙС", "UseHotKeyOnReports"), 0);
    EXPECT_LT(id, settingId("ИНТЕРФЕЙС", "UseRecordFont"));
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'HIDEDISABLEITEM'").asString(),
              "Скрывать недоступные пункты меню");
    EXPECT_FALSE(shop->Service<TMainMenuSettings>().HideDisableItem);

    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "HideDisableItem", "Да", ""));
    // The service was filled by the first load, so the stored "Да" is looked for only after a
    // second one.
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TMainMenuSettings>().HideDisableItem);
}

} // namespace
