#pragma once

// The expedition's settings (ЭКСПЕДИЦИЯ): a service of the business object,
// read with the common settings in its turn. The three lists are comma lists
// of record ids chosen in the settings editor from the tables their
// specifications name.
//
//   if (MainShop->Service<TExpeditionSettings>().UseExpedition) ...

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TExpeditionSettings {
    bool UseExpedition = false;
    // Kinds of movement of the shipment documents (expedition to customer).
    std::string InvoiceMovesList;
    // Objects of accounting whose sections may be the expedition department.
    std::string TypeOperRowList;
    // Kinds of movement of the transfers to the expedition department.
    std::string ExpeditionMovesList;
};

const std::vector<TShopSettingDefOf<TExpeditionSettings>>& ExpeditionSettingTable();
// Registers the expedition's part of the common settings (the module does).
void RegisterExpeditionSettings();
