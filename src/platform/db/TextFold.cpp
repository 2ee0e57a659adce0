#include "platform/db/TextFold.h"

#include "platform/os/TextCase.h"
#include "platform/os/Utf8.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qx::db {
namespace {

// Decodes one code point at i; a broken byte comes back as itself (marked by
// a value above 0x10FFFF so it never matches a letter) and advances by one.
char32_t decode(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; return c; }
    int len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) { ++i; return 0x110000u + c; }
    char32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) { ++i; return 0x110000u + c; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

void encode(char32_t cp, std::string& out) {
    if (cp >= 0x110000u) { out.push_back(static_cast<char>(cp - 0x110000u)); return; }
    qx::os::appendUtf8(out, cp);
}

char32_t toUpper(char32_t c) { return qx::os::upperCyrillicChar(c); }
char32_t toLower(char32_t c) { return qx::os::lowerCyrillicChar(c); }

// Weight of a letter for the no-case comparison: Ё goes right after Е.
uint64_t weight(char32_t c) {
    c = toUpper(c);
    if (c == 0x401) return (uint64_t{0x415} << 1) | 1;
    return uint64_t{c} << 1;
}

template <class F> std::string mapText(std::string_view text, F f) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) encode(f(decode(text, i)), out);
    return out;
}

// Matches with one pointer into each text and, on a mismatch, goes back only
// to the latest "%": a later "%" can take over everything an earlier one
// could, so the work stays within length(text) x length(pattern).
bool likeCodePoints(const std::vector<char32_t>& t, const std::vector<char32_t>& p) {
    size_t ti = 0, pi = 0;
    size_t starP = std::string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::string::npos) {
            pi = starP;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    return pi == p.size();
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(decode(s, i));
    return out;
}

} // namespace

std::string upperText(std::string_view text) { return mapText(text, toUpper); }
std::string lowerText(std::string_view text) { return mapText(text, toLower); }

int compareTextNoCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int tie = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = decode(a, i), cb = decode(b, j);
        uint64_t wa = weight(ca), wb = weight(cb);
        if (wa != wb) return wa < wb ? -1 : 1;
        if (tie == 0 && ca != cb) tie = ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return tie;
}

int compareTextFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        uint64_t wa = weight(decode(a, i)), wb = weight(decode(b, j));
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

// Writes w at out in a form whose bytes order as the numbers do: one byte
// below 0x80, then a lead byte that tells the length followed by whole bytes,
// so that the letters of Latin and Cyrillic texts take one or two bytes.
// Returns the end of what was written (at most four bytes).
char* putOrdered(uint64_t w, char* out) {
    if (w < 0x80) {
        *out++ = static_cast<char>(w);
        return out;
    }
    if (w < 0x4080) {
        w -= 0x80;
        *out++ = static_cast<char>(0x80 | (w >> 8));
        *out++ = static_cast<char>(w & 0xFF);
        return out;
    }
    if (w < 0x204080) {
        w -= 0x4080;
        *out++ = static_cast<char>(0xC0 | (w >> 16));
        *out++ = static_cast<char>((w >> 8) & 0xFF);
        *out++ = static_cast<char>(w & 0xFF);
        return out;
    }
    w -= 0x204080;  // broken bytes, which weigh above every code point
    *out++ = static_cast<char>(0xE0 | (w >> 24));
    *out++ = static_cast<char>((w >> 16) & 0xFF);
    *out++ = static_cast<char>((w >> 8) & 0xFF);
    *out++ = static_cast<char>(w & 0xFF);
    return out;
}

} // namespace

// The letters' weights in the order of weight() (Ё between Е and Ж, every
// other upper-case letter one up from Е on; plus one, so that none is zero),
// a zero byte, then one bit per letter, set for a lower-case one. Texts of
// equal weights differ only in case, and the first letter where they do
// decides: the upper-case one (the lower code point) comes first.
void appendNoCaseSortKey(std::string_view text, std::string& out) {
    // Every letter takes at most four bytes of weight and one bit of case;
    // room for the most is made once and the rest given back at the end.
    // The case bytes wait at the end of that room, past any weight, and
    // move down behind the weights when these are done.
    const size_t start = out.size();
    const size_t letters = text.size();  // no more letters than bytes
    out.resize(start + 4 * letters + 1 + letters / 8 + 1);
    char* const base = out.data() + start;
    char* const casesAt = base + 4 * letters + 1;
    char* w = base;
    char* cases = casesAt;
    unsigned bits = 0, count = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        bool lower;
        if (b < 0x7F) {
            // Plain ASCII: the upper-case letter's code plus one, one byte.
            lower = b >= 'a' && b <= 'z';
            *w++ = static_cast<char>((lower ? b - 32 : b) + 1);
            ++i;
        } else {
            const char32_t c = decode(text, i);
            const char32_t u = toUpper(c);
            const uint64_t weight = u == 0x401 ? 0x416 : u > 0x415 ? uint64_t{u} + 1 : uint64_t{u};
            w = putOrdered(weight + 1, w);
            lower = u != c;
        }
        bits = (bits << 1) | (lower ? 1u : 0u);
        if (++count % 8 == 0) {
            *cases++ = static_cast<char>(bits);
            bits = 0;
        }
    }
    *w++ = '\0';
    const size_t whole = size_t(cases - casesAt);
    std::memmove(w, casesAt, whole);
    w += whole;
    if (count % 8) *w++ = static_cast<char>(bits << (8 - count % 8));
    out.resize(start + size_t(w - base));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size()) return false;
        if (toUpper(decode(text, i)) != toUpper(decode(prefix, j))) return false;
    }
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Folding never changes the byte length of a letter.
    if (a.size() != b.size()) return false;
    // Field and parameter names are nearly always ASCII, and every row of a
    // long run looks them up: compare those bytes as they are and decode
    // only from the first byte that is not ASCII.
    size_t i = 0;
    for (; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) break;
        if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
    }
    size_t j = i;
    while (i < a.size() && j < b.size())
        if (toUpper(decode(a, i)) != toUpper(decode(b, j))) return false;
    return i == a.size() && j == b.size();
}

bool likeMatch(std::string_view text, std::string_view pattern) {
    return likeCodePoints(codePoints(text), codePoints(pattern));
}

} // namespace qx::db
