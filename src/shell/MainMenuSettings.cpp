#include "shell/MainMenuSettings.h"

#include "trade/core/ShopSettingsPart.h"

#include <vector>

namespace {

const std::vector<TShopSettingDefOf<TMainMenuSettings>>& mainMenuSettingTable() {
    static const std::vector<TShopSettingDefOf<TMainMenuSettings>> table = {
        {"ИНТЕРФЕЙС", "HideDisableItem", TShopSettingKind::Bool, "0", "Скрывать недоступные пункты меню", {},
         &TMainMenuSettings::HideDisableItem},
    };
    return table;
}

} // namespace

void RegisterMainMenuSettings() {
    RegisterShopSettings<TMainMenuSettings>("main menu", "ИНТЕРФЕЙС/UseRecordFont", mainMenuSettingTable);
}
