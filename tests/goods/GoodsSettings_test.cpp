/*
 * Checks that a new database stores the goods settings in a fixed order among their sections, and
 * that values written to the store are what the settings service shows after a reload.
 */
#include "goods/GoodsSettings.h"

#include "trade/SettingsPartFixture.h"

namespace {

class GoodsSettingsTest : public SettingsPartTest {};

TEST_F(GoodsSettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {"ПРАЙС", "ShowSebInCtrlP"},
        {"ПРАЙС", "LOOK_PRICE_NACENKA", "Да", "Показывать наценку для первой колонки прайса от цены последнего прихода"},
        {"КАРТОТЕКА", "IdSprIn"},
        {"БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET"},
        {"ПРОТОКОЛЫ", "DoProtokolLabelCena", "Да", "Вести протокол изменения цены"},
        {"ПРОТОКОЛЫ", "DoProtokolPlatByDoc"},
    }));

    // Both values differ from the stored default "Да", and the second load is what brings them
    // into the service.
    ASSERT_TRUE(settings.WriteValue("ПРАЙС", "LOOK_PRICE_NACENKA", "Нет", ""));
    ASSERT_TRUE(settings.WriteValue("ПРОТОКОЛЫ", "DoProtokolLabelCena", "Нет", ""));
    shop->LoadSettingsAndModules();
    const TGoodsSettings& s = shop->Service<TGoodsSettings>();
    EXPECT_FALSE(s.LOOK_PRICE_NACENKA);
    EXPECT_FALSE(s.DoProtokolLabelCena);
}

} // namespace
