#include "goods/GoodsSettings.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/SettingsPartFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

namespace {

class GoodsSettingsTest : public SettingsPartTest {};

TEST_F(GoodsSettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    struct Row {
        const char* section;
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"ПРАЙС", "ShowSebInCtrlP", nullptr, nullptr},
        {"ПРАЙС", "LOOK_PRICE_NACENKA", "Да", "Показывать наценку для первой колонки прайса от цены последнего прихода"},
        {"КАРТОТЕКА", "IdSprIn", nullptr, nullptr},
        {"БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", nullptr, nullptr},
        {"ПРОТОКОЛЫ", "DoProtokolLabelCena", "Да", "Вести протокол изменения цены"},
        {"ПРОТОКОЛЫ", "DoProtokolPlatByDoc", nullptr, nullptr},
    };
    int64_t previous = 0;
    for (const Row& r : rows) {
        const TSelectedRows found = settingRow(r.section, r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        if (r.stored) {
            EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        }
        if (r.note) {
            EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        }
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;
        previous = found.Rows[0][0].asInt64();
    }

    ASSERT_TRUE(settings.WriteValue("ПРАЙС", "LOOK_PRICE_NACENKA", "Нет", ""));
    ASSERT_TRUE(settings.WriteValue("ПРОТОКОЛЫ", "DoProtokolLabelCena", "Нет", ""));
    shop->LoadSettingsAndModules();
    const TGoodsSettings& s = shop->Service<TGoodsSettings>();
    EXPECT_FALSE(s.LOOK_PRICE_NACENKA);
    EXPECT_FALSE(s.DoProtokolLabelCena);
}

} // namespace
