#pragma once

// The cash desk in the goods-selection card: the payment hot keys of a
// cash-desk kind and the rights that decide the navigator of the goods list.

#include "platform/value/Keys.h"

#include <functional>
#include <string>
#include <vector>

// One payment kind of Kkm_PayList as the hot keys need it.
struct TLargeKartPayKind {
    int Id = 0;
    std::string ShortName;
    std::string MenuHotKey;
};

// One menu item of the hot keys: kinds sharing a key make one item.
struct TLargeKartPayHotKey {
    std::string HotKey;
    qx::ui::ShortCut ShortCut = 0;
    std::string Caption;
    // The ids joined by ",".
    std::string Ids;
};

// A key text that does not read back unchanged through a short cut gives no
// item.
std::vector<TLargeKartPayHotKey> LargeKartPayHotKeys(const std::vector<TLargeKartPayKind>& Kinds);

// The navigator of the goods list by the stock mode and the user's rights
// (HasRight(kind, code)): which buttons are shown and which locked.
struct TLargeKartNavigator {
    bool InsertShown = true, CopyShown = true, DeleteShown = true, FilterShown = true;
    bool InsertLocked = false, CopyLocked = false, EditLocked = false, DeleteLocked = false, PrintLocked = false;
    int RightsKind = -1;
    bool operator==(const TLargeKartNavigator&) const = default;
};
TLargeKartNavigator LargeKartNavigatorRights(int TypeKart, int GoodsRightsId, bool ByCell, bool UseRightsOnPrint,
                                             const std::function<bool(int Kind, int Code)>& HasRight);
