#include "platform/os/TextCase.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::os;

TEST(TextCase, FoldsRussianAndLatinLettersOnly) {
    struct Case {
        const char* text;
        const char* upperRus;
        const char* lowerRus;
        const char* upperLatin;
    } cases[] = {
        {"abc XYZ 09_", "ABC XYZ 09_", "abc xyz 09_", "ABC XYZ 09_"},
        {"Ёлка ёж", "ЁЛКА ЁЖ", "ёлка ёж", "Ёлка ёж"},
        {"LAST_BASE Ёлка ЯЩИК Ѓ", "LAST_BASE ЁЛКА ЯЩИК Ѓ", "last_base ёлка ящик ѓ", "LAST_BASE Ёлка ЯЩИК Ѓ"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя",
         "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"Straße 中", "STRAßE 中", "straße 中", "STRAßE 中"},
        {"ѓ ї ў", "ѓ ї ў", "ѓ ї ў", "ѓ ї ў"},  // other Cyrillic stays as it is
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

TEST(TextCase, ComparesWithoutCase) {
    EXPECT_TRUE(sameTextRus("РАДерови", "радЕРОВИ"));
    EXPECT_TRUE(sameTextRus("ёж", "ЁЖ"));
    EXPECT_FALSE(sameTextRus("еж", "ёж"));
    EXPECT_TRUE(sameTextLatin("TfrmMain", "TFRMMAIN"));
    EXPECT_FALSE(sameTextLatin("ёж", "ЁЖ"));
    EXPECT_FALSE(sameTextLatin("ab", "abc"));
}

} // namespace
