#include "trade/core/TradeCoreHooks.h"

TTradeCoreHooks& TradeCoreHooks() {
    static TTradeCoreHooks hooks;
    return hooks;
}

TTradeCoreServices& TradeCoreServices() { return TradeCoreHooks().Services; }

void NotifyRegistersChanged(int TypeOperId, int MoveId) {
    // A copy runs: the menus built again may install the hook anew.
    if (auto hook = TradeCoreHooks().RegistersChanged) hook(TypeOperId, MoveId);
}
