#pragma once

// Case folding of the program's UTF-8 text, independent of any locale, from
// one table of letter pairs. Russian folding covers a-z and the Russian
// letters а-я with ё; it is the folding of codes, names, setting keys and
// SQL words. Cyrillic folding covers, besides, the other Cyrillic letters of
// code page 1251 (Ѐ-Џ with ѐ-џ, Ґ with ґ), as the database folds them.
// Latin folding touches a-z only, for words that must stay byte for byte
// what they were apart from that (SQL identifiers, generator names, property
// names). Every letter keeps its UTF-8 length, and broken bytes pass through
// unchanged.

#include <string>
#include <string_view>

namespace qx::os {

// One letter.
char32_t upperRusChar(char32_t c);
char32_t lowerRusChar(char32_t c);
char32_t upperCyrillicChar(char32_t c);
char32_t lowerCyrillicChar(char32_t c);

std::string upperRus(std::string_view text);
std::string lowerRus(std::string_view text);
std::string upperCyrillic(std::string_view text);
std::string lowerCyrillic(std::string_view text);
// Equal after upperRus.
bool sameTextRus(std::string_view a, std::string_view b);

std::string upperLatin(std::string_view text);
// The same in place (a buffer that is reused).
void upperLatinInPlace(std::string& text);
std::string lowerLatin(std::string_view text);
// Equal after upperLatin.
bool sameTextLatin(std::string_view a, std::string_view b);

} // namespace qx::os
