#pragma once

#include <string>
#include <string_view>

namespace qx::db {

// Case folding of UTF-8 text for the data layer (filters, Locate, sorting):
// Latin and Cyrillic letters, Ё/ё included. Everything else passes through
// unchanged, broken UTF-8 bytes as well.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

// Collation used for sorting and range checks: letters compare without case
// first (Ё sorts together with Е), then by code point, so the order is stable.
int compareTextNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);
// The same order without the code-point tie-break: 0 when the texts differ
// only in case (key searches).
int compareTextFolded(std::string_view a, std::string_view b);
// Appends the key of text under compareTextNoCase: two keys compare byte by
// byte (memcmp, a shorter key first when it is a prefix) exactly as the texts
// compare, so a sort takes each key once instead of decoding both texts at
// every comparison.
void appendNoCaseSortKey(std::string_view text, std::string& out);
// Whether text starts with prefix, case ignored.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The SQL LIKE test: '%' any run, '_' one character (UTF-8 aware).
bool likeMatch(std::string_view text, std::string_view pattern);

} // namespace qx::db
