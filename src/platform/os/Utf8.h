#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qx::os {

// The one UTF-8 encoder and strict decoder of the program; the text routines
// of every layer build their own handling of broken bytes around these two.

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF) to `out`.
void appendUtf8(std::string& out, char32_t cp);

// Decodes the sequence that starts at text[i] (i < text.size()) into `cp` and
// its byte count `len`. False, with `len` 1, when the byte does not start a
// well-formed sequence: a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate or a value past U+10FFFF.
bool decodeUtf8(std::string_view text, std::size_t i, char32_t& cp, std::size_t& len);

} // namespace qx::os
