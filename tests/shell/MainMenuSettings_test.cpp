#include "shell/MainMenuSettings.h"

#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

namespace {

class MainMenuSettingsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
    }
    static int64_t rowId(std::string_view key) {
        const qx::db::Value v =
            value("SELECT Id FROM CommonSetting WHERE Section = :S AND VarName = :N",
                  {{"S", qx::db::Value(UpperCaseRus("ИНТЕРФЕЙС"))}, {"N", qx::db::Value(UpperCaseRus(key))}});
        return v.isNull() ? -1 : v.asInt64();
    }
};

TEST_F(MainMenuSettingsTest, ANewDatabaseGetsItInItsOldPlaceAndAValueStoredBeforeIsRead) {
    shop->LoadSettingsAndModules();
    const int64_t id = rowId("HideDisableItem");
    EXPECT_GT(id, rowId("UseHotKeyOnReports"));
    EXPECT_GT(rowId("UseHotKeyOnReports"), 0);
    EXPECT_LT(id, rowId("UseRecordFont"));
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'HIDEDISABLEITEM'").asString(),
              "Скрывать недоступные пункты меню");
    EXPECT_FALSE(shop->Service<TMainMenuSettings>().HideDisableItem);

    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "HideDisableItem", "Да", ""));
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TMainMenuSettings>().HideDisableItem);
}

} // namespace
