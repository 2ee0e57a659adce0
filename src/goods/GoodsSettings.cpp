/*
 * Ties two goods flags, both "1" by default, to rows of the common settings and registers them as
 * two parts, because each part has one place in the reading order and the flags belong to
 * different sections.
 */
#include "goods/GoodsSettings.h"

#include "trade/core/ShopSettingsPart.h"

#include <vector>

namespace {

using K = TShopSettingKind;
using V = TGoodsSettings;

const std::vector<TShopSettingDefOf<TGoodsSettings>>& goodsPriceSettingTable() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::vector<TShopSettingDefOf<TGoodsSettings>> table = {
        {"ПРАЙС", "LOOK_PRICE_NACENKA", K::Bool, "1",
         "Показывать наценку для первой колонки прайса от цены последнего прихода", {}, &V::LOOK_PRICE_NACENKA},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TGoodsSettings>>& goodsProtocolSettingTable() {
    static const std::vector<TShopSettingDefOf<TGoodsSettings>> table = {
        {"ПРОТОКОЛЫ", "DoProtokolLabelCena", K::Bool, "1", "Вести протокол изменения цены", {},
         &V::DoProtokolLabelCena},
    };
    return table;
}

} // namespace

void RegisterGoodsSettings() {
    RegisterShopSettings<TGoodsSettings>("goods prices", "ПРАЙС", goodsPriceSettingTable);
    RegisterShopSettings<TGoodsSettings>("goods price protocol", "ПРОТОКОЛЫ/DoProtokolPlatByDoc",
                                         goodsProtocolSettingTable);
}
