/*
 * Describes the three network-stock settings as a table that ties each stored name to its member,
 * and registers that table with the shop's common settings.
 */
#include "trade/forms/RestInventorySettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using V = TRestInventorySettings;

} // namespace

const std::vector<TShopSettingDefOf<TRestInventorySettings>>& RestInventorySettingTable() {
    // Being static, the table is built once and the returned reference stays valid after the call.
    static const std::vector<TShopSettingDefOf<TRestInventorySettings>> table = {
        {"КАРТОТЕКА", "RESTInventoryURL", K::String, "", "REST. URL сервера для получения остатков", {},
         &V::RESTInventoryURL},
        {"КАРТОТЕКА", "RESTInventoryConst", K::String, "", "REST. Константа для добавления в JSON", {},
         &V::RESTInventoryConst},
        {"КАРТОТЕКА", "RESTInventoryHotKey", K::String, "", "REST. Сочетание клавиш", {}, &V::RESTInventoryHotKey},
    };
    return table;
}

void RegisterRestInventorySettings() {
    RegisterShopSettings<TRestInventorySettings>("network stock", "КАРТОТЕКА/UseKol0InKart",
                                                 RestInventorySettingTable);
}
