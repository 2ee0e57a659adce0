#pragma once

// The main menu's settings among the common settings (ИНТЕРФЕЙС, between the
// trade core's interface settings): a service of the business object, read
// with the common settings in their turn.
//
//   if (MainShop->Service<TMainMenuSettings>().HideDisableItem) ...

#include "trade/core/ShopSettings.h"

struct TMainMenuSettings {
    // The items the user has no right to are hidden instead of greyed.
    bool HideDisableItem = false;
};

// Registers the main menu's part of the common settings (the module does).
void RegisterMainMenuSettings();
