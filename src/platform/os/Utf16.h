#pragma once

// UTF-16 at the edge of file formats that store it (the Excel 97-2003
// workbook, the compound file's directory): the program's UTF-8 goes in and
// comes out; broken UTF-8 bytes and unpaired surrogates become U+FFFD.

#include <string>
#include <string_view>

namespace qx::os {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// The code units of `text` appended to `out` as little-endian byte pairs.
void appendUtf16le(std::string& out, std::string_view text);
// The number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(std::string_view text);

} // namespace qx::os
