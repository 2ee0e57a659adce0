#include "platform/db/TextFold.h"

#include <gtest/gtest.h>

using namespace qx::db;

TEST(TextFold, FoldsLatinAndCyrillicIncludingYo) {
    EXPECT_EQ(upperText("ёлка Ель abc №5"), "ЁЛКА ЕЛЬ ABC №5");
    EXPECT_EQ(lowerText("ЁЛКА ЪЫЬ"), "ёлка ъыь");
    EXPECT_EQ(upperText(std::string("a\xff\xd0")), std::string("A\xff\xd0"));  // broken bytes pass
    EXPECT_TRUE(equalsNoCase("Ёжик", "ёЖИК"));
    EXPECT_FALSE(equalsNoCase("Ежик", "Ёжик"));
}

TEST(TextFold, CollatesWithoutCaseThenByCodePoint) {
    EXPECT_LT(compareTextNoCase("apple", "Banana"), 0);
    EXPECT_LT(compareTextNoCase("Ель", "Ёлка"), 0);
    EXPECT_LT(compareTextNoCase("Ёлка", "Жук"), 0);
    EXPECT_NE(compareTextNoCase("abc", "ABC"), 0);
    EXPECT_EQ(compareTextFolded("abc", "ABC"), 0);
    EXPECT_TRUE(startsWithNoCase("Молоко", "МОЛ"));
}

TEST(TextFold, LikeMatchesCharactersNotBytes) {
    EXPECT_TRUE(likeMatch("ёлка", "_лка"));
    EXPECT_TRUE(likeMatch("молоко", "%ок%"));
    EXPECT_TRUE(likeMatch("", "%"));
    EXPECT_FALSE(likeMatch("молоко", "мол"));
    EXPECT_TRUE(likeMatch("a%b", "a%b"));
}
