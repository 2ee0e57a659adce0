/*
 * Pins down the string helpers through tables of small cases, most of them run by checkAll. Text
 * is UTF-8, but positions, widths and counts are in characters, so many cases use Cyrillic
 * letters, which take two bytes each. Positions start at 1 and 0 means not found. Out-of-range
 * arguments and unusable input mostly give an empty, zero or unchanged result instead of an error.
 * The remaining tests cover number, date and phone texts, conversion to the OEM code page, damaged
 * UTF-8 and SQL type names.
 */
#include "core/data/StrProc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the call as a function, so that it runs inside checkAll, next to the name that is printed
// if it fails.
struct TextCase {
    const char* name;
    std::function<std::string()> call;
    std::string expected;
};

// Uses EXPECT, so one wrong case does not hide the ones after it.
void checkAll(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
}

} // namespace

// Text too wide for its field is cut: PadLeftStr keeps the right end, PadRightStr and PadCenterStr
// the left. PadCenterStr puts the odd character on the right, so "ab" in 7 has 5 to fill, 2 before
// and 3 after. PadLeftStr repeats its pad whole for each missing character, so "7" in 3 with "ab"
// becomes "abab7", wider than asked.
TEST(StrProc, SubStringsAndWidthsCountCharactersNotBytes) {
    checkAll({
        {"SubStr cut at end", [] { return SubStr("abc", 2, 10); }, "bc"},
        {"SubStr past end", [] { return SubStr("abc", 4, 1); }, ""},
        {"SubStr index 0", [] { return SubStr("abc", 0, 2); }, ""},
        {"SubStr count 0", [] { return SubStr("abc", 1, 0); }, ""},
        {"SubStr Cyrillic", [] { return SubStr("Ёлка", 2, 2); }, "лк"},
        {"StrLeft", [] { return StrLeft("Привет", 3); }, "При"},
        {"StrLeft short", [] { return StrLeft("ab", 5); }, "ab"},
        {"StrLeft negative", [] { return StrLeft("ab", -1); }, ""},
        {"StrRight", [] { return StrRight("Привет", 2); }, "ет"},
        {"StrRight zero", [] { return StrRight("ab", 0); }, ""},
        {"PadLeftStr cut", [] { return PadLeftStr("12345", 3, "0"); }, "345"},
        {"PadLeftStr fill", [] { return PadLeftStr("7", 4, "0"); }, "0007"},
        {"PadLeftStr long pad", [] { return PadLeftStr("7", 3, "ab"); }, "abab7"},
        {"PadLeftStr zero width", [] { return PadLeftStr("7", 0, "0"); }, ""},
        {"PadRightStr cut", [] { return PadRightStr("abcdef", 4, " "); }, "abcd"},
        {"PadRightStr Cyrillic width", [] { return PadRightStr("Цена", 6, "."); }, "Цена.."},
        {"PadCenterStr", [] { return PadCenterStr("ab", 7, "*"); }, "**ab***"},
        {"PadCenterStr too long", [] { return PadCenterStr("abcdef", 4, "*"); }, "abcd"},
        {"ReplicateStr", [] { return ReplicateStr("ab", 3); }, "ababab"},
        {"ReplicateStr negative", [] { return ReplicateStr("ab", -2); }, ""},
        {"RepeatStr", [] { return RepeatStr("я", 2); }, "яя"},
        {"RemoveChars", [] { return RemoveChars("a-b c№", "- №"); }, "abc"},
        {"RemoveChars stops at zero", [] { return RemoveChars(std::string("ab\0cd", 5), "x"); }, "ab"},
        {"StripSubStr ampersand", [] { return StripSubStr("&Файл &и", "&"); }, "Файл и"},
        {"StripSubStr longer", [] { return StripSubStr("xaab", "ab"); }, "xb"},
    });
    EXPECT_TRUE(IsEmptyStr(" \t\r\n"));
    EXPECT_TRUE(IsEmptyStr(""));
    EXPECT_FALSE(IsEmptyStr(" я "));
}

// UpperCaseRus and UpperCaseAnsi differ in reach: the first leaves letters such as ї alone, the
// second folds them too. CapitalizeWords starts a word after a space but not after a hyphen.
TEST(StrProc, CaseFoldingCoversRussianLettersIncludingYo) {
    checkAll({
        {"UpperCaseRus sample", [] { return UpperCaseRus("ёлка Tree"); }, "ЁЛКА TREE"},
        {"UpperCaseRus whole alphabet", [] { return UpperCaseRus("абвгдежзийклмнопрстуфхцчшщъыьэюя"); },
         "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"UpperCaseRus leaves others", [] { return UpperCaseRus("12-№ ї ü"); }, "12-№ ї ü"},
        {"UpperCaseAnsi folds other Cyrillic", [] { return UpperCaseAnsi("ї ў ґ ё"); }, "Ї Ў Ґ Ё"},
        {"LowerCaseAnsi", [] { return LowerCaseAnsi("ЁЛКА Tree Ї"); }, "ёлка tree ї"},
        {"CapitalizeFirst", [] { return CapitalizeFirst("иВАНОВ"); }, "Иванов"},
        {"CapitalizeFirst one", [] { return CapitalizeFirst("ё"); }, "Ё"},
        {"CapitalizeFirst empty", [] { return CapitalizeFirst(""); }, ""},
        {"CapitalizeWords", [] { return CapitalizeWords("иван ПЕТРОВ-сидоров"); }, "Иван Петров-сидоров"},
    });
    // Only a-z, а-я and ё change, whatever the neighbours are.
    for (char32_t c = 0x20; c < 0x500; ++c) {
        // Worked out separately from the tested code. The letters а to я lie 0x20 above their
        // capitals, so 0x44F becomes 0x42F, but ё is outside that row at 0x451 and its capital is
        // 0x401, so it needs a branch of its own.
        char32_t expected = c;
        if (c >= U'a' && c <= U'z') expected = c - 32;
        else if (c >= 0x430 && c <= 0x44F) expected = c - 0x20;
        else if (c == 0x451) expected = 0x401;
        // The character stands between two letters that must change, so a fault that spills over
        // to a neighbour shows up as well.
        std::u32string text = {U'x', c, U'я'};
        std::u32string upper = {U'X', expected, U'Я'};
        EXPECT_EQ(UpperCaseRus(EncodeUtf8(text)), EncodeUtf8(upper)) << static_cast<unsigned>(c);
    }
    EXPECT_EQ(CompareTextAnsi("ёлка", "ЁЛКА"), 0);
    // Compared by raw codes, the small "а" would come after the capital "А" and the sign would be
    // reversed. With case folded, "в" before "г" decides.
    EXPECT_LT(CompareTextAnsi("абв", "АБГ"), 0);
}

TEST(StrProc, ReplacementFollowsCaseAndWordRules) {
    // Holds the word alone, as the start of a longer name and after a dot. ReplaceWholeWord takes
    // the dot as part of a word and leaves a.PRICE alone, while ReplaceWholeWordCase replaces the
    // part after it.
    const std::string formula = "PRICE*2 + PRICE_OLD + a.PRICE";
    // ReplaceSubStr takes the searched text first, ReplaceAllText the whole text first.
    // ReplaceSubStr does not look again at what it put in, so "aa" with "a" made "aa" ends as
    // "aaaa". ReplaceSubStrLoop goes on until nothing is found, so "aaaa" shrinks to "a"; it
    // returns the text unchanged when the new text contains the searched one, since that would
    // never end.
    checkAll({
        {"ReplaceSubStr ignores case", [] { return ReplaceSubStr("x", "XaxbX", "y"); }, "yayby"},
        {"ReplaceSubStr Cyrillic case", [] { return ReplaceSubStr("ёж", "Ёж и ЁЖ", "кот"); }, "кот и кот"},
        {"ReplaceSubStr no rescan", [] { return ReplaceSubStr("a", "aa", "aa"); }, "aaaa"},
        {"ReplaceSubStr empty find", [] { return ReplaceSubStr("", "abc", "x"); }, "abc"},
        {"ReplaceAllText order", [] { return ReplaceAllText("a-b", "-", "+"); }, "a+b"},
        {"ReplaceSubStrLoop joins", [] { return ReplaceSubStrLoop("aa", "aaaa", "a"); }, "a"},
        {"ReplaceSubStrLoop refuses", [] { return ReplaceSubStrLoop("a", "abc", "xa"); }, "abc"},
        {"ReplaceSubStrLoop spaces", [] { return ReplaceSubStrLoop("  ", "a     b", " "); }, "a b"},
        {"ReplaceWholeWord", [&] { return ReplaceWholeWord("price", formula, "[P]"); },
         "[P]*2 + PRICE_OLD + a.PRICE"},
        {"ReplaceWholeWordCase", [&] { return ReplaceWholeWordCase("PRICE", formula, "[P]"); },
         "[P]*2 + PRICE_OLD + a.[P]"},
        {"ReplaceWholeWordCase wrong case", [&] { return ReplaceWholeWordCase("price", formula, "[P]"); }, formula},
        {"ReplaceWholeWord Cyrillic", [] { return ReplaceWholeWord("цена", "ЦЕНА+ЦЕНА2+цена", "Ц"); }, "Ц+ЦЕНА2+Ц"},
        {"ReplaceWholeWord new text holds word",
         [] { return ReplaceWholeWord("A", "A+A", "(A)"); }, "(A)+(A)"},
        {"ReplaceWholeWord new text word after", [] { return ReplaceWholeWord("A", "A", "B A"); }, "B A"},
    });
}

TEST(StrProc, CountingAndWords) {
    EXPECT_EQ(PosOfNth("ab", "abab", 2), 3);
    EXPECT_EQ(PosOfNth("ab", "abab", 3), 0);
    EXPECT_EQ(PosOfNth("ab", "abab", 0), 0);
    EXPECT_EQ(PosOfNth("б", "абаб", 2), 4);
    // Matches do not overlap: in "aaaaa" they start at 1 and 3, and the last letter is left over.
    EXPECT_EQ(CountSubStr("aa", "aaaaa"), 2);
    EXPECT_EQ(CountSubStr("", "a"), 0);
    // Counting respects case, unlike ReplaceSubStr.
    EXPECT_EQ(CountSubStr("A", "aA"), 1);

    // Empty pieces between separators are not words, so ",,a,,b," holds just two and "b" is the
    // second.
    EXPECT_EQ(ExtractWord(2, ",,a,,b,", U','), "b");
    EXPECT_EQ(WordCount(",,a,,b,", U','), 2);
    EXPECT_EQ(WordPosition(3, "a b", U' '), 0);
    // Counted in characters: ё, ж and the separator take 1 to 3, so the second word starts at 4.
    // In bytes it would be 6.
    EXPECT_EQ(WordPosition(2, "ёж;кот", U';'), 4);
    EXPECT_EQ(ExtractWord(1, "ёж;кот", U';'), "ёж");
    EXPECT_EQ(ExtractWord(3, "a;b", U';'), "");
    EXPECT_EQ(WordCount("", U';'), 0);
}

// A blank part counts as missing. Only the separator at the end is dropped, so the full stop
// inside "Реестр. Фильтр: " stays.
TEST(StrProc, ACaptionWithoutItsPartEndsInNoSeparator) {
    checkAll({
        {"with a part", [] { return CaptionWithPart("Добавление записи. ", "Склады"); }, "Добавление записи. Склады"},
        {"without", [] { return CaptionWithPart("Добавление записи. ", ""); }, "Добавление записи"},
        {"blank part", [] { return CaptionWithPart("Реестр. Фильтр: ", "  "); }, "Реестр. Фильтр"},
        {"no separator", [] { return CaptionWithPart("Реестр", ""); }, "Реестр"},
    });
}

// Either a comma or a point may separate the fraction, once, with digits on both sides. Outer
// spaces are ignored, and a sign alone is accepted.
TEST(StrProc, NumberTextRules) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"-12,5", true}, {"12", true},    {" +3.25 ", true}, {"+", true},  {"-", true},
        {"1.2.3", false}, {".5", false},  {"5.", false},     {"", false},  {"1,2.3", false},
        {"12a", false},  {"--1", false},  {"1 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VarIsNumberText(c.text), c.number) << c.text;
    EXPECT_TRUE(VarIsNumberText(Variant(12)));
    EXPECT_FALSE(VarIsNumberText(Variant::null()));
    EXPECT_TRUE(IsNotNumberText("abc"));
}

TEST(StrProc, DatesAndPhones) {
    auto leapDay = TDateTime::fromDate(2024, 2, 29);
    EXPECT_EQ(DateToYmdStr(leapDay), "20240229");
    EXPECT_EQ(YmdStrToDate("20240229"), leapDay);
    // Text that is no date gives the zero date and does not throw, whether it is too short, empty
    // or names a day that year lacks, such as 29 February 2023.
    EXPECT_EQ(YmdStrToDate("2024").Value, 0);
    EXPECT_EQ(YmdStrToDate("20230229").Value, 0);
    EXPECT_EQ(YmdStrToDate("").Value, 0);
    // The text depends on the clock, so only its least length can be checked.
    EXPECT_EQ(NowToStr().size() >= 17u, true);

    // Digits are grouped from the right as two, two and three, with the rest in front: 11 digits
    // give "1234-567-89-01" and three give "1-23". An area code needs both brackets. Without any,
    // the local number keeps the digits and the plus sign.
    checkAll({
        {"phone 7", [] { return FormatPhoneNumber("1234567"); }, "123-45-67"},
        {"phone 11", [] { return FormatPhoneNumber("12345678901"); }, "1234-567-89-01"},
        {"phone 2", [] { return FormatPhoneNumber("12"); }, "12"},
        {"phone 3", [] { return FormatPhoneNumber("123"); }, "1-23"},
        {"area", [] { return PhoneAreaCode("8 (495) 123-45-67"); }, "495"},
        {"area missing", [] { return PhoneAreaCode("8 495) 1"); }, ""},
        {"local", [] { return PhoneLocalNumber("8 (495) 123-45-67"); }, "123-45-67"},
        {"local no bracket", [] { return PhoneLocalNumber(" +7 12.3 "); }, "+7123"},
    });
}

TEST(StrProc, OemConversionRoundTripsRussianText) {
    const std::string text = "Привет, Ёж! 123";
    std::string oem = AnsiToOemStr(text);
    // CP866 uses one byte per character, so the size equals the character count and not the UTF-8
    // size. That is also why Ё, the ninth character, is found at index 8.
    EXPECT_EQ(oem.size(), static_cast<std::size_t>(Utf8Length(text)));
    EXPECT_EQ(static_cast<unsigned char>(oem[0]), 0x8F); // П in CP866
    EXPECT_EQ(static_cast<unsigned char>(oem[8]), 0xF0); // Ё in CP866
    EXPECT_EQ(OemToAnsiStr(oem), text);
}

TEST(StrProc, BrokenUtf8BytesSurviveUnchanged) {
    // 0xFF never occurs in UTF-8, and 0xD0 opens a two-byte letter that "z" cannot complete. Each
    // counts as one character, which makes 4, and must come back as the same byte after decoding
    // and encoding.
    const std::string broken = "a\xFF\xD0z";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(broken)), broken);
    EXPECT_EQ(Utf8Length(broken), 4);
    EXPECT_EQ(UpperCaseRus(broken), "A\xFF\xD0Z");
}

TEST(StrProc, FieldSqlTypeNamesFollowTheFieldKind) {
    using qx::db::FieldType;
    // The size shows up in the name only for the String case. A kind without an SQL name here,
    // such as Boolean, gives "Unknown".
    struct Case {
        FieldType type;
        int size;
        const char* name;
    } cases[] = {
        {FieldType::SmallInt, 0, "Smallint"},  {FieldType::Integer, 0, "Integer"},
        {FieldType::LargeInt, 0, "Numeric"},   {FieldType::Currency, 0, "Numeric"},
        {FieldType::Float, 0, "Real"},         {FieldType::String, 40, "Char(40)"},
        {FieldType::Date, 0, "Date"},          {FieldType::Time, 0, "DateTime"},
        {FieldType::DateTime, 0, "SQLTimeStamp"}, {FieldType::Memo, 0, "Blob"},
        {FieldType::Blob, 0, "Blob"},          {FieldType::Boolean, 0, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldSqlTypeName(c.type, c.size), c.name) << c.name;
}
