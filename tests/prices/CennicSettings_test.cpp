/*
 * Loading the settings into a new database must create the price tag choice between its two
 * neighbours, and a stored choice that names no existing price column must be read back as 2.
 */
#include "prices/CennicSettings.h"

#include "trade/SettingsPartFixture.h"

namespace {

class CennicSettingsTest : public SettingsPartTest {
protected:
    void SetUp() override {
        SettingsPartTest::SetUp();
        answer = 2;  // no new price columns
    }
};

TEST_F(CennicSettingsTest, ANewDatabaseGetsItInItsOldPlaceAndAChoiceBeyondThePriceListFallsBack) {
    shop->LoadSettingsAndModules();
    const TSelectedRows row = settingRow("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Rows[0][1].asString(), "0");
    EXPECT_EQ(row.Rows[0][2].asString(), "Показывать цену");
    // Ids give the order of the settings, so the place is checked by comparing with both
    // neighbours instead of fixing a number.
    const int64_t id = row.Rows[0][0].asInt64();
    EXPECT_LT(settingRow("ДОКУМЕНТ", "UseQuickInterface").Rows.at(0)[0].asInt64(), id);
    EXPECT_GT(settingRow("МЕСТА_ХРАНЕНИЯ", "UseKartByCell").Rows.at(0)[0].asInt64(), id);

    // With two price columns: 3 and 4 name them, 5 is past them.
    for (const auto& [stored, read] : {std::pair{"4", 4}, std::pair{"5", 2}}) {
        exec("DELETE FROM CommonSetting");
        // NPrice 2 makes 4 the highest valid choice: "4" is read as 4, while "5" falls back to 2.
        ASSERT_TRUE(settings.AddSetting("ПРАЙС", "NPrice", nullptr, skInteger, "2", "x"));
        ASSERT_TRUE(settings.AddSetting("ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", nullptr, skInteger, "1", "x"));
        ASSERT_TRUE(settings.AddSetting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", nullptr, skChoice, stored, "x"));
        shop->LoadSettingsAndModules();
        EXPECT_EQ(shop->Service<TCennicSettings>().CenaInCennicPrint, read) << stored;
    }
}

} // namespace
