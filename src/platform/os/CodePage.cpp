#include "platform/os/CodePage.h"

#include "platform/os/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace qx::os {
namespace {

// One conversion descriptor, closed when the object goes away. Opened per
// call: iconv descriptors carry state and are not safe to share between
// threads, and the opening cost is small against the file work around it.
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

std::string fromUtf8(std::string_view text, const char* codePage, bool keepHole)
{
    return Converter(codePage, "UTF-8").run(
        text, [keepHole](std::string_view bad) { return keepHole && bad == kHoleUtf8 ? kHoleByte : "?"; },
        utf8SequenceLength);
}

std::string toUtf8(std::string_view text, const char* codePage, bool keepHole)
{
    return Converter("UTF-8", codePage)
        .run(text,
             [keepHole](std::string_view bad) {
                 return keepHole && bad == kHoleByte ? kHoleUtf8 : std::string_view("\xEF\xBF\xBD");
             },
             [](std::string_view) { return size_t{1}; });
}

// Both directions of CP1251 for single characters, made by converting all 256
// bytes once and back: a byte's character counts for the reverse table only
// when the character converts back to that very byte.
struct Cp1251Tables {
    std::array<char32_t, 256> chars{};
    std::vector<std::pair<char32_t, unsigned char>> bytes; // sorted by character
};

const Cp1251Tables& cp1251Tables()
{
    static const Cp1251Tables tables = [] {
        Cp1251Tables t;
        std::string all(256, '\0');
        for (size_t b = 0; b < all.size(); ++b)
            all[b] = static_cast<char>(b);
        const std::string utf = toUtf8(all, "CP1251", true);
        size_t at = 0;
        for (size_t b = 0; b < all.size() && at < utf.size(); ++b) {
            char32_t ch = 0xFFFD;
            size_t len = 1;
            if (!decodeUtf8(utf, at, ch, len))
                ch = 0xFFFD;
            t.chars[b] = ch;
            at += len;
        }
        // Every character above converts to one byte ('?' where it has none),
        // so the way back lines up with the bytes.
        const std::string back = fromUtf8(utf, "CP1251", true);
        for (size_t b = 0x80; b < all.size() && b < back.size(); ++b)
            if (static_cast<unsigned char>(back[b]) == b)
                t.bytes.emplace_back(t.chars[b], static_cast<unsigned char>(b));
        std::sort(t.bytes.begin(), t.bytes.end());
        return t;
    }();
    return tables;
}

} // namespace

char32_t cp1251Char(unsigned char byte) { return cp1251Tables().chars[byte]; }

int cp1251Byte(char32_t ch)
{
    if (ch < 0x80)
        return static_cast<int>(ch);
    const auto& bytes = cp1251Tables().bytes;
    const auto it = std::lower_bound(bytes.begin(), bytes.end(), std::make_pair(ch, static_cast<unsigned char>(0)));
    return it != bytes.end() && it->first == ch ? it->second : -1;
}

std::string utf8ToCp1251(std::string_view text) { return fromUtf8(text, "CP1251", true); }
std::string cp1251ToUtf8(std::string_view text) { return toUtf8(text, "CP1251", true); }
std::string utf8ToCp866(std::string_view text) { return fromUtf8(text, "CP866", false); }
std::string cp866ToUtf8(std::string_view text) { return toUtf8(text, "CP866", false); }

} // namespace qx::os
