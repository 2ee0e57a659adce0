#pragma once

// Case folding of the program's UTF-8 text, independent of any locale.
// Russian folding covers a-z and the Russian letters а-я with ё; it is the
// folding of codes, names, setting keys and SQL words. Latin folding touches
// a-z only, for words that must stay byte for byte what they were apart from
// that (SQL identifiers, generator names, property names). Every letter keeps
// its UTF-8 length, and broken bytes pass through unchanged.

#include <string>
#include <string_view>

namespace qx::os {

std::string upperRus(std::string_view text);
// A-Z, А-Я and Ѐ-Џ (Ё among them) to lower case.
std::string lowerRus(std::string_view text);
// Equal after upperRus.
bool sameTextRus(std::string_view a, std::string_view b);

std::string upperLatin(std::string_view text);
std::string lowerLatin(std::string_view text);
// Equal after upperLatin.
bool sameTextLatin(std::string_view a, std::string_view b);

} // namespace qx::os
