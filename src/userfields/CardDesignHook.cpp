/*
 * Holds one process-wide hook, built empty on the first call.
 */
#include "userfields/CardDesignHook.h"

TCardDesignHook& CardDesignHook() {
    static TCardDesignHook hook;
    return hook;
}
