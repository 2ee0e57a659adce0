#include "platform/os/CodePage.h"

#include "platform/os/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace qx::os {
namespace {

// One conversion descriptor, closed when the object goes away. Used only to
// make the tables below, once per code page: iconv descriptors carry state
// and are not safe to share between threads, and opening one per text cost
// as much as the text's conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; an input sequence that cannot be converted
    // (invalid or without a form in the target) is skipped by
    // `skipLength(rest)` bytes and replaced by `replacement(skipped)`.
    template <class SkipLength, class Replacement>
    std::string run(std::string_view in, Replacement replacement, SkipLength skipLength)
    {
        std::string out;
        out.reserve(in.size() * 2);
        char buffer[4096];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ (no form in the target or broken input) or EINVAL (a
            // sequence cut short at the end): replace and step over it.
            const size_t skip = std::min(srcLeft, std::max<size_t>(1, skipLength(std::string_view(src, srcLeft))));
            out.append(replacement(std::string_view(src, skip)));
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence at the start of `s` when it is well formed,
// else 1 so that a broken byte is replaced on its own.
size_t utf8SequenceLength(std::string_view s)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t len = 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        len = 3;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        len = 4;
    if (len > s.size())
        return 1;
    for (size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    return len;
}

// CP1251 leaves the byte 0x98 without a character. It travels as U+0098 (a
// control character that nothing else produces), so a file holding it reads
// and writes back byte for byte.
constexpr std::string_view kHoleByte = "\x98";
constexpr std::string_view kHoleUtf8 = "\xC2\x98";

std::string iconvFromUtf8(std::string_view text, const char* codePage, bool keepHole)
{
    return Converter(codePage, "UTF-8").run(
        text, [keepHole](std::string_view bad) { return keepHole && bad == kHoleUtf8 ? kHoleByte : "?"; },
        utf8SequenceLength);
}

std::string iconvToUtf8(std::string_view text, const char* codePage, bool keepHole)
{
    return Converter("UTF-8", codePage)
        .run(text,
             [keepHole](std::string_view bad) {
                 return keepHole && bad == kHoleByte ? kHoleUtf8 : std::string_view("\xEF\xBF\xBD");
             },
             [](std::string_view) { return size_t{1}; });
}

// Both directions of a single-byte code page, made by converting all 256
// bytes once and back through iconv: a byte's character counts for the
// reverse table only when the character converts back to that very byte.
// Whole texts are converted through them, byte by byte and character by
// character, as iconv converts them (the code page tests hold the two side by
// side).
struct SingleByteTables {
    std::array<char32_t, 256> chars{};
    // The UTF-8 form of each byte's character, its length in the last byte.
    std::array<std::array<char, 5>, 256> utf8{};
    std::vector<std::pair<char32_t, unsigned char>> bytes; // sorted by character
    // Every byte below 0x80 is the ASCII character of its value, both ways.
    bool asciiSame = true;

    int byteOf(char32_t ch) const
    {
        if (ch < 0x80 && asciiSame)
            return static_cast<int>(ch);
        const auto it = std::lower_bound(bytes.begin(), bytes.end(), std::make_pair(ch, static_cast<unsigned char>(0)));
        return it != bytes.end() && it->first == ch ? it->second : -1;
    }
};

SingleByteTables makeTables(const char* codePage, bool keepHole)
{
    SingleByteTables t;
    std::string all(256, '\0');
    for (size_t b = 0; b < all.size(); ++b)
        all[b] = static_cast<char>(b);
    const std::string utf = iconvToUtf8(all, codePage, keepHole);
    size_t at = 0;
    for (size_t b = 0; b < all.size() && at < utf.size(); ++b) {
        char32_t ch = 0xFFFD;
        size_t len = 1;
        if (!decodeUtf8(utf, at, ch, len))
            ch = 0xFFFD;
        t.chars[b] = ch;
        std::string form;
        appendUtf8(form, ch);
        std::copy(form.begin(), form.end(), t.utf8[b].begin());
        t.utf8[b][4] = static_cast<char>(form.size());
        at += len;
    }
    // Every character above converts to one byte ('?' where it has none),
    // so the way back lines up with the bytes.
    const std::string back = iconvFromUtf8(utf, codePage, keepHole);
    for (size_t b = 0; b < all.size() && b < back.size(); ++b)
        if (static_cast<unsigned char>(back[b]) == b)
            t.bytes.emplace_back(t.chars[b], static_cast<unsigned char>(b));
    std::sort(t.bytes.begin(), t.bytes.end());
    for (size_t b = 0; b < 0x80; ++b)
        if (t.chars[b] != b || static_cast<unsigned char>(back[b]) != b)
            t.asciiSame = false;
    return t;
}

const SingleByteTables& cp1251Tables()
{
    static const SingleByteTables tables = makeTables("CP1251", true);
    return tables;
}

const SingleByteTables& cp866Tables()
{
    static const SingleByteTables tables = makeTables("CP866", false);
    return tables;
}

std::string fromUtf8(std::string_view text, const SingleByteTables& t)
{
    std::string out;
    out.resize(text.size());
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        if (t.asciiSame) {
            // A run of ASCII goes across as it is.
            size_t end = i;
            while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
                ++end;
            if (end > i) {
                std::memcpy(&out[n], text.data() + i, end - i);
                n += end - i;
                i = end;
                continue;
            }
        }
        char32_t ch = 0;
        size_t len = 1;
        if (decodeUtf8(text, i, ch, len)) {
            const int byte = t.byteOf(ch);
            out[n++] = byte < 0 ? '?' : static_cast<char>(byte);
            i += len;
        } else {
            // A broken sequence is one '?' over the bytes it seems to span.
            out[n++] = '?';
            i += std::min(text.size() - i, utf8SequenceLength(text.substr(i)));
        }
    }
    out.resize(n);
    return out;
}

std::string toUtf8(std::string_view text, const SingleByteTables& t)
{
    std::string out;
    out.resize(text.size() * 3);
    size_t n = 0;
    for (const char c : text) {
        const auto& form = t.utf8[static_cast<unsigned char>(c)];
        const size_t len = static_cast<size_t>(form[4]);
        for (size_t k = 0; k < len; ++k)
            out[n++] = form[k];
    }
    out.resize(n);
    return out;
}

} // namespace

char32_t cp1251Char(unsigned char byte) { return cp1251Tables().chars[byte]; }

int cp1251Byte(char32_t ch) { return cp1251Tables().byteOf(ch); }

std::string utf8ToCp1251(std::string_view text) { return fromUtf8(text, cp1251Tables()); }
std::string cp1251ToUtf8(std::string_view text) { return toUtf8(text, cp1251Tables()); }
std::string utf8ToCp866(std::string_view text) { return fromUtf8(text, cp866Tables()); }
std::string cp866ToUtf8(std::string_view text) { return toUtf8(text, cp866Tables()); }

} // namespace qx::os
