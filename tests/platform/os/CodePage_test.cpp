#include "platform/os/CodePage.h"
#include "platform/os/Utf8.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace qx::os;

namespace {

const std::string kRussian = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЛКА ёлка №5";

TEST(CodePage, Cp1251RoundTripKeepsCyrillicIncludingYo)
{
    const std::string cp = utf8ToCp1251(kRussian);
    EXPECT_EQ(cp1251ToUtf8(cp), kRussian);
    // Single-byte form: one byte per character.
    EXPECT_EQ(utf8ToCp1251("Ёё"), "\xA8\xB8");
    EXPECT_EQ(utf8ToCp1251("АЯая№"), "\xC0\xDF\xE0\xFF\xB9");
}

TEST(CodePage, Cp866RoundTripKeepsCyrillicIncludingYo)
{
    const std::string cp = utf8ToCp866(kRussian);
    EXPECT_EQ(cp866ToUtf8(cp), kRussian);
    EXPECT_EQ(utf8ToCp866("Ёё"), "\xF0\xF1");
    EXPECT_EQ(utf8ToCp866("АЯапря"), "\x80\x9F\xA0\xAF\xE0\xEF");
}

TEST(CodePage, AllSingleByteValuesSurviveTheTripThroughUtf8)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all); // 0x98, unassigned in CP1251, included
    EXPECT_EQ(cp1251ToUtf8("a\x98" "b"), "a\xC2\x98" "b");

    std::string all866;
    for (int c = 1; c < 256; ++c)
        all866 += static_cast<char>(c);
    EXPECT_EQ(utf8ToCp866(cp866ToUtf8(all866)), all866);
}

TEST(CodePage, CharacterWithoutSingleByteFormBecomesQuestionMark)
{
    EXPECT_EQ(utf8ToCp1251("a€b"), "a\x88" "b"); // the euro sign exists in 1251
    EXPECT_EQ(utf8ToCp866("a€b"), "a?b");
    EXPECT_EQ(utf8ToCp1251("x中y😀z"), "x?y?z");
}

TEST(CodePage, SingleCharacterLookupsAgreeWithWholeTextConversion)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string utf;
        appendUtf8(utf, cp1251Char(static_cast<unsigned char>(b)));
        EXPECT_EQ(utf, cp1251ToUtf8(byte)) << b;
        EXPECT_EQ(cp1251Byte(cp1251Char(static_cast<unsigned char>(b))), b) << b; // 0x98 included
    }
    EXPECT_EQ(cp1251Byte(U'Ё'), 0xA8);
    EXPECT_EQ(cp1251Byte(U'€'), 0x88);
    EXPECT_EQ(cp1251Byte(U'é'), -1);
    EXPECT_EQ(cp1251Byte(U'中'), -1);
    EXPECT_EQ(cp1251Byte(U'\U0001F600'), -1);
    EXPECT_EQ(cp1251Byte(0xFFFD), -1);
}

TEST(CodePage, InvalidUtf8DoesNotCrashAndIsReplaced)
{
    EXPECT_EQ(utf8ToCp1251("a\xFF" "b"), "a?b");
    EXPECT_EQ(utf8ToCp1251("a\xD0"), "a?");            // cut short at the end
    EXPECT_EQ(utf8ToCp1251("\xD0\x41"), "?A");          // lead byte without continuation
    EXPECT_EQ(utf8ToCp866("\x80\x80Я"), "??\x9F");      // stray continuation bytes
    EXPECT_EQ(utf8ToCp1251(""), "");
}

TEST(CodePage, BrokenSequencesAreOneQuestionMarkOverTheBytesTheySeemToSpan)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\xE0\x80\x80" "a", "?a"},      // an overlong form of three bytes
        {"\xED\xA0\x80" "a", "?a"},      // a surrogate
        {"\xF4\x90\x80\x80" "a", "?a"}, // past U+10FFFF
        {"\xC0\x80" "a", "??a"},         // a lead byte no sequence starts with
        {"\xF5\x80" "a", "??a"},
        {"a\xE0\xA0", "a??"},            // cut short at the end
        {"\xE0\xA0" "a", "??a"},          // cut short by an ASCII byte
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(utf8ToCp1251(in), out) << in;
        EXPECT_EQ(utf8ToCp866(in), out) << in;
    }
}

// The tables convert each character as the system's converter does: the
// byte it gives, or '?' where it has none.
TEST(CodePage, EveryCharacterConvertsAsTheSystemConverterDoesIt)
{
    for (const char* page : {"CP1251", "CP866"}) {
        const bool is1251 = std::string_view(page) == "CP1251";
        iconv_t cd = iconv_open(page, "UTF-8");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
        for (char32_t ch = 1; ch < 0x20000; ++ch) {
            if (ch >= 0xD800 && ch <= 0xDFFF)
                continue;
            std::string utf;
            appendUtf8(utf, ch);
            char out[8];
            char* src = utf.data();
            char* dst = out;
            size_t srcLeft = utf.size(), dstLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool converted = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
            std::string expected = converted ? std::string(out, dst) : std::string("?");
            if (is1251 && ch == 0x98)
                expected = "\x98"; // the unassigned byte's stand-in goes back to it
            EXPECT_EQ(is1251 ? utf8ToCp1251(utf) : utf8ToCp866(utf), expected) << page << " U+" << std::hex << uint32_t(ch);
        }
        iconv_close(cd);
    }
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        iconv_t cd = iconv_open("UTF-8", "CP866");
        char out[8];
        char* src = const_cast<char*>(byte.data());
        char* dst = out;
        size_t srcLeft = 1, dstLeft = sizeof out;
        const bool converted = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
        iconv_close(cd);
        EXPECT_EQ(cp866ToUtf8(byte), converted ? std::string(out, dst) : std::string("\xEF\xBF\xBD")) << b;
    }
}

TEST(CodePage, LongTextIsConvertedWhole)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "Ёж";
    EXPECT_EQ(utf8ToCp1251(text).size(), 10000u);
    EXPECT_EQ(cp1251ToUtf8(utf8ToCp1251(text)), text);
}

} // namespace
