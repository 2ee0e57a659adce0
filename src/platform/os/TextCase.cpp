#include "platform/os/TextCase.h"

#include <algorithm>

namespace qx::os {

namespace {

// The letter pairs: a run of Count capitals from Upper and their small
// letters from Lower; Russian marks the pairs of Russian folding.
struct CasePairs {
    char32_t Upper, Lower;
    int Count;
    bool Russian;
};
constexpr CasePairs kPairs[] = {
    {U'A', U'a', 26, true},
    {0x410, 0x430, 32, true},   // А-Я
    {0x401, 0x451, 1, true},    // Ё
    {0x400, 0x450, 1, false},   // Ѐ
    {0x402, 0x452, 14, false},  // Ђ-Џ
    {0x490, 0x491, 1, false},   // Ґ
};

char32_t fold(char32_t c, bool ToUpper, bool Cyrillic) {
    if (c < U'A') return c;
    for (const CasePairs& p : kPairs) {
        if (!p.Russian && !Cyrillic) continue;
        const char32_t from = ToUpper ? p.Lower : p.Upper;
        if (c >= from && c < from + char32_t(p.Count)) return (ToUpper ? p.Upper : p.Lower) + (c - from);
    }
    return c;
}

// Folds the letters of a UTF-8 text in place: every letter of the table
// is one byte (Latin) or two (lead byte D0-D2), and so is its pair.
std::string foldText(std::string_view text, bool ToUpper, bool Cyrillic) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x80) {
            // Latin letters are the only pairs below 0x80: no table walk for
            // them (names and codes are folded by the hundred thousand).
            if (ToUpper ? b >= 'a' && b <= 'z' : b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b ^ 0x20);
        } else if (b >= 0xD0 && b <= 0xD2 && i + 1 < out.size() &&
                   (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
            const auto n = static_cast<unsigned char>(out[i + 1]);
            const char32_t c = (char32_t(b & 0x1F) << 6) | (n & 0x3F);
            const char32_t f = fold(c, ToUpper, Cyrillic);
            out[i] = static_cast<char>(0xC0 | (f >> 6));
            out[i + 1] = static_cast<char>(0x80 | (f & 0x3F));
            ++i;
        } else if (b >= 0xC0) {
            // The continuation bytes of any other character are never taken
            // for a lead byte.
            while (i + 1 < out.size() && (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

} // namespace

char32_t upperRusChar(char32_t c) { return fold(c, true, false); }
char32_t lowerRusChar(char32_t c) { return fold(c, false, false); }
char32_t upperCyrillicChar(char32_t c) { return fold(c, true, true); }
char32_t lowerCyrillicChar(char32_t c) { return fold(c, false, true); }

std::string upperRus(std::string_view text) { return foldText(text, true, false); }
std::string lowerRus(std::string_view text) { return foldText(text, false, false); }
std::string upperCyrillic(std::string_view text) { return foldText(text, true, true); }
std::string lowerCyrillic(std::string_view text) { return foldText(text, false, true); }

bool sameTextRus(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Latin text folds a-z only: compared where it stands.
    auto latin = [](std::string_view t) {
        return std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    if (latin(a) && latin(b)) return sameTextLatin(a, b);
    return upperRus(a) == upperRus(b);
}

void upperLatinInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string upperLatin(std::string_view text) {
    std::string out(text);
    upperLatinInPlace(out);
    return out;
}

std::string lowerLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool sameTextLatin(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace qx::os
