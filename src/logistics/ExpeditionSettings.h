#pragma once

// The expedition's switch (ЭКСПЕДИЦИЯ): a service of the business object,
// read with the common settings in its turn.
//
//   if (MainShop->Service<TExpeditionSettings>().UseExpedition) ...

#include "trade/core/ShopSettings.h"

#include <vector>

struct TExpeditionSettings {
    bool UseExpedition = false;
};

const std::vector<TShopSettingDefOf<TExpeditionSettings>>& ExpeditionSettingTable();
// Registers the expedition's part of the common settings (the module does).
void RegisterExpeditionSettings();
