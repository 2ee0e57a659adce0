/*
 * Turns one code point into one to four UTF-8 bytes and back. The decoder sets the length before
 * it looks further, so a caller can step past a bad byte, while the code point is written only on
 * success.
 */
#include "platform/os/Utf8.h"

namespace qx::os {

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool decodeUtf8(std::string_view text, std::size_t i, char32_t& cp, std::size_t& len)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    len = 1;
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    // 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5 upward would pass U+10FFFF.
    if (b0 < 0xC2 || b0 > 0xF4)
        return false;
    const std::size_t need = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (i + need > text.size())
        return false;
    // The mask keeps the payload bits of the lead byte: for 0xD0 it is 0x1F, leaving 0x10, and a
    // following 0x90 makes 0x410.
    char32_t v = b0 & (0xFF >> (need + 1));
    for (std::size_t k = 1; k < need; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        v = (v << 6) | (b & 0x3F);
    }
    const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
    if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return false;
    cp = v;
    len = need;
    return true;
}

} // namespace qx::os
