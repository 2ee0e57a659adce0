/*
 * Converts between UTF-8 and UTF-16 by way of single code points. One walker decodes the UTF-8 and
 * hands out code units one at a time, so converting, appending bytes and counting share the same
 * treatment of broken input. The way back joins surrogate pairs before encoding.
 */
#include "platform/os/Utf16.h"

#include "platform/os/Utf8.h"

namespace qx::os {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

template <class Put>
void eachUnit(std::string_view text, Put put) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            put(char16_t(b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = 1;
        if (!decodeUtf8(text, i, cp, len)) cp = kReplacement;
        i += len;
        if (cp < 0x10000) {
            put(char16_t(cp));
        } else {
            // Past U+FFFF a pair carries the 20 bits left: U+1F600 less 0x10000 is 0xF600, giving
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            put(char16_t(0xD800 + (cp >> 10)));
            put(char16_t(0xDC00 + (cp & 0x3FF)));
        }
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    eachUnit(text, [&](char16_t u) { out.push_back(u); });
    return out;
}

void appendUtf16le(std::string& out, std::string_view text) {
    // A text has no more UTF-16 units than UTF-8 bytes.
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* p = out.data() + start;
    eachUnit(text, [&](char16_t u) {
        *p++ = static_cast<char>(u & 0xFF);
        *p++ = static_cast<char>(u >> 8);
    });
    // The room was for the worst case, so it is cut to what was written: one Cyrillic letter of
    // two bytes reserves four and uses two.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

std::size_t utf16Length(std::string_view text) {
    std::size_t n = 0;
    eachUnit(text, [&](char16_t) { ++n; });
    return n;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace qx::os
