/*
 * Hands out one shared hook, made on the first call.
 */
#include "references/CardDesignHook.h"

TCardDesignHook& CardDesignHook() {
    static TCardDesignHook hook;
    return hook;
}
