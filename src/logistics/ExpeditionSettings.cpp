#include "logistics/ExpeditionSettings.h"

#include "trade/core/ShopSettingsPart.h"

const std::vector<TShopSettingDefOf<TExpeditionSettings>>& ExpeditionSettingTable() {
    static const std::vector<TShopSettingDefOf<TExpeditionSettings>> table = {
        {"ЭКСПЕДИЦИЯ", "UseExpedition", TShopSettingKind::Bool, "0", "Использовать экспедиционный отдел в программе", {},
         &TExpeditionSettings::UseExpedition},
    };
    return table;
}

void RegisterExpeditionSettings() {
    RegisterShopSettings<TExpeditionSettings>("expedition", "ЭКСПЕДИЦИЯ", ExpeditionSettingTable);
}
