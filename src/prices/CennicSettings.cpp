#include "prices/CennicSettings.h"

#include "trade/core/ShopSettingsPart.h"

#include <string>

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using V = TCennicSettings;

// The choices go on with the columns of the main group's price list; a choice
// of a column the list no longer has falls back to none.
void readCennicPrice(TShop& Shop, TCennicSettings& Values) {
    const TShopSettingDefOf<TCennicSettings>& d = CennicSettingTable().front();
    std::string choices(d.Info);
    for (const std::string& name : Shop.PriceNames) choices += ";" + name;
    PutShopSetting<TCennicSettings>(Values, d.Held, ReadShopSetting(Shop, ShopSettingSpec(d), {}, choices));
    if (Values.CenaInCennicPrint >= Shop.NPrice + 3) Values.CenaInCennicPrint = 2;
}

} // namespace

const std::vector<TShopSettingDefOf<TCennicSettings>>& CennicSettingTable() {
    static const std::vector<TShopSettingDefOf<TCennicSettings>> table = {
        {"ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", K::Choice, "0", "Показывать цену",
         "Учетная цена;Цена последнего прихода;Не заполнять", &V::CenaInCennicPrint, "CenaInCennicPrint",
         W::Separately},
    };
    return table;
}

void RegisterCennicSettings() {
    RegisterShopSettings<TCennicSettings>("price tags", "ПЕЧАТЬ_ЦЕННИКОВ", CennicSettingTable, readCennicPrice);
}
