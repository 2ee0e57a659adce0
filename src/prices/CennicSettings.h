#pragma once

// The settings of the price tags among the common settings (ПЕЧАТЬ_ЦЕННИКОВ):
// a service of the business object, read with the common settings in their
// turn.
//
//   const TCennicSettings& s = MainShop->Service<TCennicSettings>();

#include "trade/core/ShopSettings.h"

#include <vector>

struct TCennicSettings {
    // The price the tags show: the accounting price, the last incoming one,
    // none, or a column of the price list (3 onwards); see CennicPriceField.
    int CenaInCennicPrint = 0;
};

// The price tags' settings, in the order they are read.
const std::vector<TShopSettingDefOf<TCennicSettings>>& CennicSettingTable();
// Registers the price tags' part of the common settings (the module does).
void RegisterCennicSettings();
