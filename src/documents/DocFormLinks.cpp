#include "documents/DocFormLinks.h"

TDocFormLinks& DocFormLinks() {
    static TDocFormLinks links;
    return links;
}
