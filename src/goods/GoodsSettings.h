#pragma once

// The goods' settings among the common settings, each read in the turn of
// its section (ПРАЙС after the trade core's price settings, ПРОТОКОЛЫ before
// the protocol of payments): a service of the business object.
//
//   if (MainShop->Service<TGoodsSettings>().DoProtokolLabelCena) ...

#include "trade/core/ShopSettings.h"

struct TGoodsSettings {
    // The card index shows the markup of the first price column over the
    // last incoming price.
    bool LOOK_PRICE_NACENKA = true;
    // A change of a goods item's price is logged.
    bool DoProtokolLabelCena = true;
};

// Registers the goods' parts of the common settings (the module does).
void RegisterGoodsSettings();
