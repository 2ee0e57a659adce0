#pragma once

// The network stock service the report menus offer (КАРТОТЕКА, between the
// trade core's reference for initial stock and its use of initial stock): a
// service of the business object, read with the common settings in their
// turn.
//
//   const TRestInventorySettings& s = MainShop->Service<TRestInventorySettings>();

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TRestInventorySettings {
    // The address of the service; none: no item for the network stock.
    std::string RESTInventoryURL;
    // A constant the request carries in its JSON.
    std::string RESTInventoryConst;
    std::string RESTInventoryHotKey;
};

// The network stock's settings, in the order they are read.
const std::vector<TShopSettingDefOf<TRestInventorySettings>>& RestInventorySettingTable();
// Registers the network stock's part of the common settings (the module does).
void RegisterRestInventorySettings();
