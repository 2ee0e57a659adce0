#pragma once

// A subsystem's part of the common settings: the subsystem keeps its
// settings in an object of its own (a service of the business object,
// MainShop->Service<TImportSettings>()), describes them in a table of its
// own (section, key, kind, default, caption) and registers the table from its
// module. The trade core's load reads the part in its turn, so a database
// made before reads the same values and a setting that does not exist yet is
// created with its default and caption, in the same order as before.
//
//   const std::vector<TShopSettingDefOf<TImportSettings>>& ImportSettingTable();
//   RegisterShopSettings<TImportSettings>("import", "ИМПОРТ", ImportSettingTable);
//
// A part whose settings lie between two of the trade core's names the one it
// comes before: "ДОКУМЕНТ/UseQuickInterface". One object may be filled by
// several parts, each in its own turn.

#include "trade/core/Shop.h"
#include "trade/core/ShopSettings.h"

#include <string>
#include <utility>
#include <vector>

// Reads the settings of Table that are due into Values, in the table's order
// (Always: read; WhenDue: when Due says so; any other: left to the caller).
template <class S>
void ReadShopSettings(TShop& Shop, S& Values, const std::vector<TShopSettingDefOf<S>>& Table) {
    for (const TShopSettingDefOf<S>& d : Table) {
        if (d.When == TShopSettingWhen::WhenDue) {
            if (!d.Due || !d.Due(Shop, Values)) continue;
        } else if (d.When != TShopSettingWhen::Always) {
            continue;
        }
        PutShopSetting<S>(Values, d.Held, ReadShopSetting(Shop, ShopSettingSpec(d)));
    }
}

// Registers the part Name: in the load's turn Turn the business object's
// service S gets the settings of Table, then After (when given) checks or
// completes them.
template <class S>
void RegisterShopSettings(std::string Name, std::string Turn, const std::vector<TShopSettingDefOf<S>>& (*Table)(),
                          void (*After)(TShop&, S&) = nullptr) {
    TShopSettingsPart part;
    part.Name = std::move(Name);
    part.Turn = std::move(Turn);
    part.Read = [Table, After](TShop& Shop) {
        S& values = Shop.Service<S>();
        ReadShopSettings<S>(Shop, values, Table());
        if (After) After(Shop, values);
    };
    RegisterShopSettingsPart(std::move(part));
}
