/*
 * Checks case folding, collation, sort keys and LIKE matching on UTF-8 text that mixes ASCII and
 * Cyrillic. The folding tests fix which letters count as equal, and the later ones build on that.
 * The sort-key test runs two functions against each other, so a change to the comparison has to be
 * made in the key builder as well. The LIKE tests cover whole characters, backtracking and running
 * time.
 */
#include "platform/db/TextFold.h"

#include <gtest/gtest.h>

using namespace qx::db;

TEST(TextFold, FoldsLatinAndCyrillicIncludingYo) {
    EXPECT_EQ(upperText("ёлка Ель abc №5"), "ЁЛКА ЕЛЬ ABC №5");
    EXPECT_EQ(lowerText("ЁЛКА ЪЫЬ"), "ёлка ъыь");
    // 0xD0 opens a two-byte Cyrillic letter whose second byte is absent here, so folding must not
    // read past the end of the string.
    EXPECT_EQ(upperText(std::string("a\xff\xd0")), std::string("A\xff\xd0"));  // broken bytes pass
    EXPECT_TRUE(equalsNoCase("Ёжик", "ёЖИК"));
    EXPECT_FALSE(equalsNoCase("Ежик", "Ёжик"));
    // Names: ASCII letters fold, other ASCII bytes one bit apart do not,
    // and a Cyrillic tail after an ASCII head still folds.
    EXPECT_TRUE(equalsNoCase("IdLabel_z", "IDLABEL_Z"));
    // '@' and '`' are 0x40 and 0x60, '[' and '{' are 0x5B and 0x7B. Each pair differs by 0x20, the
    // same bit that parts 'A' from 'a', so folding by masking that bit would wrongly match them.
    EXPECT_FALSE(equalsNoCase("a@[", "a`{"));
    EXPECT_TRUE(equalsNoCase("Kol_Ёж", "KOL_ёЖ"));
    EXPECT_FALSE(equalsNoCase("Kol_Еж", "KOL_ёЖ"));
}

TEST(TextFold, CollatesWithoutCaseThenByCodePoint) {
    EXPECT_LT(compareTextNoCase("apple", "Banana"), 0);
    // Ё is U+0401, ahead of Е at U+0415, so plain code point order would put Ёлка first. The
    // collation has to place Ё between Е and Ж.
    EXPECT_LT(compareTextNoCase("Ель", "Ёлка"), 0);
    EXPECT_LT(compareTextNoCase("Ёлка", "Жук"), 0);
    // Texts equal but for case still get an order, which keeps sorting stable between runs;
    // compareTextFolded is the one that reports them as equal.
    EXPECT_NE(compareTextNoCase("abc", "ABC"), 0);
    EXPECT_EQ(compareTextFolded("abc", "ABC"), 0);
    EXPECT_TRUE(startsWithNoCase("Молоко", "МОЛ"));
}

TEST(TextFold, SortKeysOrderAsTheTextsCompare) {
    // The length 3 is needed for "a\0b": without it the string would end at the zero byte.
    const std::string texts[] = {"", "a", "A", "ab", "aB", "Ab", "abc", "b", "Ель", "ель", "Ёлка", "ёлка", "Елка",
                                 "Жук", "я", "Я", "z", "1", "10", "9", "a b", std::string("a\0b", 3),
                                 std::string("\xff"), std::string("a\xd0"), "\xF0\x9F\x98\x80", "№5", "ЪЫЬ",
                                 // More than eight letters (case bits in several bytes), DEL, ASCII beside Cyrillic.
                                 "abcdefgh", "abcdefgH", "abcdefghij", "ABCDEFGHIJ", "abcdefghiJ", "\x7f", "a\x7f~",
                                 "Товар 12 шт. в упаковке", "ТОВАР 12 шт. в упаковке", "товар 12 шт. в упаковкЕ"};
    // Both comparisons promise a sign and no particular size, so the signs are what can be
    // compared.
    auto sign = [](int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; };
    // Each text also meets itself, which must give zero, and each pair is tried in both orders.
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            std::string ka, kb;
            // The function appends to its output, so both keys start empty on every pass.
            appendNoCaseSortKey(a, ka);
            appendNoCaseSortKey(b, kb);
            EXPECT_EQ(sign(ka.compare(kb)), sign(compareTextNoCase(a, b))) << a << " / " << b;
        }
}

TEST(TextFold, LikeMatchesCharactersNotBytes) {
    EXPECT_TRUE(likeMatch("ёлка", "_лка"));
    EXPECT_TRUE(likeMatch("молоко", "%ок%"));
    EXPECT_TRUE(likeMatch("", "%"));
    // Without a percent sign the pattern must cover the whole text, not just its beginning.
    EXPECT_FALSE(likeMatch("молоко", "мол"));
    EXPECT_TRUE(likeMatch("a%b", "a%b"));
}

TEST(TextFold, LikeFindsMatchesThatNeedAnEarlierPercentToGiveBack) {
    struct Case { const char* text; const char* pattern; bool match; };
    // For "abcabd" LIKE "%abd" the percent first takes nothing, "ab" matches and 'd' fails on 'c';
    // it must then grow to "abc" for the rest to fit.
    const Case cases[] = {
        {"abcabd", "%abd", true},   {"abcabd", "a%bd", true},   {"aab", "%ab", true},
        {"abab", "%ab%ab", true},   {"abab", "%ab%ab%ab", false}, {"mississippi", "m%iss%pi", true},
        {"mississippi", "m%iss%ppix", false}, {"xyz", "%_%_%_", true}, {"xy", "%_%_%_", false},
        {"", "_", false},           {"abc", "%%c", true},        {"ёёж", "%ё_", true},
    };
    for (const auto& c : cases) EXPECT_EQ(likeMatch(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
}

TEST(TextFold, LikeWithManyPercentsOnALongValueFinishes) {
    // Trying every split of the text among the "%" runs takes longer than any
    // test run; the match must not depend on that.
    const std::string text(300, 'a');
    // With no 'b' in the text the match can only fail at the very end, the worst case for a
    // matcher that retries earlier percents.
    EXPECT_FALSE(likeMatch(text, "%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b"));
    EXPECT_TRUE(likeMatch(text + "b", "%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b"));
}
