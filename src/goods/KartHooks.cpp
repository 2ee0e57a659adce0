/*
 * Holds the program's one hook set, created on first use.
 */
#include "goods/KartHooks.h"

TKartHooks& KartHooks() {
    static TKartHooks hooks;
    return hooks;
}
