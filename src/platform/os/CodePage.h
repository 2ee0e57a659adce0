#pragma once

#include <string>
#include <string_view>

namespace qx::os {

// Conversion between the program's UTF-8 text and the single-byte code pages
// used by files and devices of the outside world (exchange files, DEF files,
// INI files written for other programs, DOS-era protocols).
//
// A character that has no single-byte form becomes '?'. Invalid UTF-8 input
// never throws: each broken byte becomes '?' as well. Every byte of a
// single-byte text has a UTF-8 form; the one unassigned byte of CP1251, 0x98,
// becomes U+0098 and goes back to 0x98, so CP1251 files keep every byte.
std::string utf8ToCp1251(std::string_view text);
std::string cp1251ToUtf8(std::string_view text);
std::string utf8ToCp866(std::string_view text);
std::string cp866ToUtf8(std::string_view text);

// One character at a time, for writers that decide per character (an escape
// or a byte): looked up in tables made once per process, so that a long text
// costs no converter per character. `cp1251Char` gives the character of a
// CP1251 byte (U+0098 for the unassigned 0x98, U+FFFD where the code page has
// nothing); `cp1251Byte` gives the byte of a character, or -1 when the code
// page has no byte that reads back as that same character. Both agree with
// the whole-text conversions above.
char32_t cp1251Char(unsigned char byte);
int cp1251Byte(char32_t ch);

} // namespace qx::os
