/*
 * Checks case folding of UTF-8 text for Latin, Russian and wider Cyrillic letters, by examples and
 * then over the whole Unicode range. The functions on texts are held against those on single
 * characters, so the two cannot drift apart. Comparisons that ignore case are checked last.
 */
#include "platform/os/TextCase.h"

#include "platform/os/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::os;

TEST(TextCase, FoldsRussianAndLatinLettersOnly) {
    // Each row gives one text and its three foldings. Letters outside a function's alphabet must
    // come back unchanged, such as "ß" in each column and "Ё" under upperLatin.
    struct Case {
        const char* text;
        const char* upperRus;
        const char* lowerRus;
        const char* upperLatin;
    } cases[] = {
        {"abc XYZ 09_", "ABC XYZ 09_", "abc xyz 09_", "ABC XYZ 09_"},
        {"Ёлка ёж", "ЁЛКА ЁЖ", "ёлка ёж", "Ёлка ёж"},
        {"LAST_BASE Ёлка ЯЩИК Ѓ", "LAST_BASE ЁЛКА ЯЩИК Ѓ", "last_base ёлка ящик Ѓ", "LAST_BASE Ёлка ЯЩИК Ѓ"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя",
         "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"Straße 中", "STRAßE 中", "straße 中", "STRAßE 中"},
        {"ѓ ї ў Ў", "ѓ ї ў Ў", "ѓ ї ў Ў", "ѓ ї ў Ў"},  // other Cyrillic stays as it is
        {"a\xD1", "A\xD1", "a\xD1", "A\xD1"},   // a broken byte passes through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upperRus(c.text), c.upperRus);
        EXPECT_EQ(lowerRus(c.text), c.lowerRus);
        EXPECT_EQ(upperLatin(c.text), c.upperLatin);
    }
    EXPECT_EQ(lowerLatin("ABC Ёлка"), "abc Ёлка");
}

// Every code point: the texts fold as their letters do, keep their length,
// and the letters that fold are exactly the pairs of the table (Russian
// folding within Cyrillic folding, both ways).
TEST(TextCase, OneTableFoldsEveryCodePointTheSameWay) {
    int russian = 0, cyrillic = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        appendUtf8(text, c);
        auto one = [](char32_t x) {
            std::string s;
            appendUtf8(s, x);
            return s;
        };
        // ASSERT ends the test at the first mismatch, as a broken table could otherwise print a
        // failure for a great many code points.
        ASSERT_EQ(upperRus(text), one(upperRusChar(c))) << unsigned(c);
        ASSERT_EQ(lowerRus(text), one(lowerRusChar(c))) << unsigned(c);
        ASSERT_EQ(upperCyrillic(text), one(upperCyrillicChar(c))) << unsigned(c);
        ASSERT_EQ(lowerCyrillic(text), one(lowerCyrillicChar(c))) << unsigned(c);
        const char32_t u = upperCyrillicChar(c);
        // A changed result means c is a lower-case letter with a pair. Lowering the pair must lead
        // back to c, and raising it again must change nothing.
        if (u != c) {
            ++cyrillic;
            ASSERT_EQ(lowerCyrillicChar(u), c) << unsigned(c);
            ASSERT_EQ(upperCyrillicChar(u), u) << unsigned(c);
        }
        if (upperRusChar(c) != c) {
            ++russian;
            // Where Russian folding acts, it must pick the same capital as the Cyrillic one, so it
            // stays a subset of it.
            ASSERT_EQ(upperRusChar(c), u) << unsigned(c);
            ASSERT_EQ(lowerRusChar(u), c) << unsigned(c);
        }
    }
    EXPECT_EQ(russian, 26 + 32 + 1);          // a-z, а-я, ё
    // The sum is 75. The letter ё is not added separately here, since it lies within the sixteen
    // of ѐ-џ.
    EXPECT_EQ(cyrillic, 26 + 32 + 16 + 1);    // and ѐ-џ, ґ
    EXPECT_EQ(upperCyrillic("ѐђѓєѕіїјљњћќѝўџ ґ"), "ЀЂЃЄЅІЇЈЉЊЋЌЍЎЏ Ґ");
    EXPECT_EQ(lowerCyrillic("ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ Ґ"), "ѐёђѓєѕіїјљњћќѝўџ ґ");
    EXPECT_EQ(upperRus("ѐёђ"), "ѐЁђ");
}

TEST(TextCase, ComparesWithoutCase) {
    EXPECT_TRUE(sameTextRus("РАДерови", "радЕРОВИ"));
    EXPECT_TRUE(sameTextRus("ёж", "ЁЖ"));
    // Only case is ignored: е and ё remain different letters.
    EXPECT_FALSE(sameTextRus("еж", "ёж"));
    EXPECT_TRUE(sameTextLatin("TfrmMain", "TFRMMAIN"));
    // Latin comparison takes Cyrillic letters as they are, so two cases of one letter differ.
    EXPECT_FALSE(sameTextLatin("ёж", "ЁЖ"));
    EXPECT_FALSE(sameTextLatin("ab", "abc"));
}

} // namespace
