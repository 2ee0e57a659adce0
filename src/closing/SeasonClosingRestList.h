#pragma once

// The result lists of the money balances of a closing: one item per object
// of accounting with a balance (its Id, the totals "T,TV" and one line per
// analytic record) or per document that leaves an open rest (its Id and
// the lines of its balance record, "MAIN.<column>=value"). The writing
// steps make the opening-balance documents from them.

#include <string>
#include <vector>

struct TSeasonClosingRest {
    // The object's or the source document's Id.
    std::string Name;
    // Objects: the totals in money and in currency, "T,TV"; documents: empty.
    std::string Value;
    // Name-value lines attached to the item.
    std::vector<std::string> Lines;
};

using TSeasonClosingRestList = std::vector<TSeasonClosingRest>;
