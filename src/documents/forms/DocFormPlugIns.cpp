/*
 * Gives all callers one shared plug-in set, built on first call.
 */
#include "documents/forms/DocFormPlugIns.h"

TDocFormPlugIns& DocFormPlugIns() {
    static TDocFormPlugIns plugIns;
    return plugIns;
}
