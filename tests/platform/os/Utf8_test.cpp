#include "platform/os/Utf8.h"

#include <gtest/gtest.h>

using namespace qx::os;

namespace {

struct Case {
    char32_t cp;
    std::string bytes;
};

// One code point of each length, at the edges where the length changes.
const Case kCases[] = {
    {U'A', "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {U'Ж', "Ж"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {U'€', "€"},
    {0xFFFD, "\xEF\xBF\xBD"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

} // namespace

TEST(Utf8, EncodesAndDecodesEachLength)
{
    for (const Case& c : kCases) {
        std::string out = "x";
        appendUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << uint32_t(c.cp);
        char32_t cp = 0;
        size_t len = 0;
        ASSERT_TRUE(decodeUtf8(out, 1, cp, len)) << std::hex << uint32_t(c.cp);
        EXPECT_EQ(cp, c.cp);
        EXPECT_EQ(len, c.bytes.size());
    }
}

TEST(Utf8, RefusesBrokenSequencesOneByteAtATime)
{
    const std::string broken[] = {
        "\x80",             // continuation byte alone
        "\xC0\xAF",         // overlong "/"
        "\xE0\x80\xAF",     // overlong "/" in three bytes
        "\xD0",             // cut short
        "\xD0" "A",         // second byte not a continuation
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",
    };
    for (const std::string& s : broken) {
        char32_t cp = 0;
        size_t len = 0;
        EXPECT_FALSE(decodeUtf8(s, 0, cp, len)) << testing::PrintToString(s);
        EXPECT_EQ(len, 1u);
    }
}
