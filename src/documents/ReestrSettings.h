#pragma once

// The settings of the registers of documents among the common settings
// (РЕЕСТРЫ_ДОКУМЕНТОВ): a service of the business object, read with the
// common settings in their turn.
//
//   if (MainShop->Service<TReestrSettings>().RememberFiltrOnReestr) ...

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TReestrSettings {
    // A register opens with the filter it was closed with.
    bool RememberFiltrOnReestr = false;
    bool isShowNDSColumnInReestr = true;
    // The kinds of movement the load from an invoice offers (a list of ids).
    std::string ReestrDocShow_Moves;
};

// The registers' settings, in the order they are read.
const std::vector<TShopSettingDefOf<TReestrSettings>>& ReestrSettingTable();
// Registers the registers' part of the common settings (the module does).
void RegisterReestrSettings();
