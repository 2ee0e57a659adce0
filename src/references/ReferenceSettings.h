#pragma once

// The settings of the reference windows among the common settings
// (СПРАВОЧНИКИ, after the two of the trade core's exchange files, and
// АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ, before the trade core's saldo references): a
// service of the business object, read with the common settings in their
// turns.
//
//   if (MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4) ...

#include "trade/core/ShopSettings.h"

#include <vector>

struct TReferenceSettings {
    // The attribute reference opens its list on the first character typed.
    bool SPR_AUTO_SHOW = false;
    // The attribute list keeps its last search.
    bool SprAttrSaveLastSearch = true;
    // A card opens for viewing, editing starts by F4 (else it opens editable).
    bool EDITBYPRESSKEYF4 = true;
    bool SPRATTRPANELSHOWCLOSED = true;
    // An analytic reference called by F2 is filtered by what was typed; closed
    // records are offered in documents and in reports.
    bool AutoFiltrAnalit = true;
    bool ShowClosedAnalitInDoc = true;
    bool ShowClosedAnalitInReport = true;
};

// The reference windows' settings, in the order they are read (СПРАВОЧНИКИ,
// then АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ).
const std::vector<TShopSettingDefOf<TReferenceSettings>>& ReferenceSettingTable();
const std::vector<TShopSettingDefOf<TReferenceSettings>>& AnalitSettingTable();
// Registers the reference windows' part of the common settings (the module does).
void RegisterReferenceSettings();
