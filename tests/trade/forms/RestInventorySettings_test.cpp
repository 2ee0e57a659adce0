/*
 * Checks that loading the shop creates the network stock settings in a fixed order and picks up
 * values stored between two loads.
 */
#include "trade/forms/RestInventorySettings.h"

#include "trade/SettingsPartFixture.h"

namespace {

class RestInventorySettingsTest : public SettingsPartTest {};

TEST_F(RestInventorySettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    int64_t previous = settingId("КАРТОТЕКА", "IdSprIn");
    EXPECT_GT(previous, 0);
    // Each id must be greater than the one before it, so this list has to keep the order in which
    // the settings follow IdSprIn.
    for (const char* key : {"RESTInventoryURL", "RESTInventoryConst", "RESTInventoryHotKey", "UseKol0InKart"}) {
        EXPECT_LT(previous, settingId("КАРТОТЕКА", key)) << key;
        previous = settingId("КАРТОТЕКА", key);
    }
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'RESTINVENTORYHOTKEY'").asString(),
              "REST. Сочетание клавиш");

    ASSERT_TRUE(settings.WriteValue("КАРТОТЕКА", "RESTInventoryURL", "http://stock.local", ""));
    ASSERT_TRUE(settings.WriteValue("КАРТОТЕКА", "RESTInventoryHotKey", "Ctrl+R", ""));
    shop->LoadSettingsAndModules();
    const TRestInventorySettings& s = shop->Service<TRestInventorySettings>();
    EXPECT_EQ(s.RESTInventoryURL, "http://stock.local");
    EXPECT_EQ(s.RESTInventoryHotKey, "Ctrl+R");
    // Nothing was written for this key, so it is still empty after the second load.
    EXPECT_EQ(s.RESTInventoryConst, "");
}

} // namespace
