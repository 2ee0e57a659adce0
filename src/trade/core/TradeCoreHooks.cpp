#include "trade/core/TradeCoreHooks.h"

TTradeCoreHooks& TradeCoreHooks() {
    static TTradeCoreHooks hooks;
    return hooks;
}

TTradeCoreServices& TradeCoreServices() { return TradeCoreHooks().Services; }
