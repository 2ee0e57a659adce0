#pragma once

// The cash desk's settings among the common settings (РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ,
// each part between the trade core's settings it was read between before):
// a service of the business object, read with the common settings in their
// turns.
//
//   const TCashDeskSettings& s = MainShop->Service<TCashDeskSettings>();

#include "trade/core/ShopSettings.h"

#include <string>

struct TCashDeskSettings {
    // A return does not ask for the payment in a dialog.
    bool IsHideAskChangeinReturn = false;
    // A difference of the register's sum up to this much is written off as
    // a discount.
    Currency KPM_MaxRoundError;
    // What the customer display shows while the desk is free.
    std::string KPM_FreeDisplayText1 = "Свободная касса";
    std::string KPM_FreeDisplayText2;
};

// Registers the cash desk's parts of the common settings (the module does).
void RegisterCashDeskSettings();
