#pragma once

// The settings of payment orders (ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ) read only where the
// objects of accounting of the bank are named (the trade core's IDOPERS): a
// service of the business object, read with the common settings in their
// turn.
//
//   const TPayOrderSettings& s = MainShop->Service<TPayOrderSettings>();

#include "trade/core/ShopSettings.h"

#include <vector>

struct TPayOrderSettings {
    bool isCommonNumber = false;
    bool isOnly2LinePrimInPlatBank = false;
    bool isUseSprAccount = false;
    int idDefaultPol = 0;
};

// The payment orders' settings, in the order they are read.
const std::vector<TShopSettingDefOf<TPayOrderSettings>>& PayOrderSettingTable();
// Registers the payment orders' part of the common settings (the module does).
void RegisterPayOrderSettings();
