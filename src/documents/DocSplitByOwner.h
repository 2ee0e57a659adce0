#pragma once

// The split of a saved cash draft by the owners of its goods, one document
// (and one receipt on its logical device) per owner:
// TShopDoc::SplitDocBySubject (ShopDoc.h). Here the parts of it that the
// receipt printing reads back.

#include <string>
#include <utility>
#include <vector>

// "12=3;40=5" as (document, subject) pairs, in order; a malformed entry is
// left out.
std::vector<std::pair<int, int>> ParseSplitPairs(const std::string& Pairs);
