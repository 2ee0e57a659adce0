#include "platform/os/Pattern.h"

#include <gtest/gtest.h>

#include <string>

using qx::os::Pattern;
using qx::os::PatternError;

TEST(Pattern, MatchesFindsAndReplacesUtf8TextIgnoringCaseWhenAsked) {
    const Pattern word("\\bNROW\\b", {.IgnoreCase = true});
    EXPECT_EQ(word.ReplaceAll("order by nrow, NRows, Nrow", "DOC.ID"), "order by DOC.ID, NRows, DOC.ID");
    EXPECT_TRUE(Pattern("сумма [0-9]+", {.IgnoreCase = true}).MatchesWhole("СУММА 12"));
    EXPECT_FALSE(Pattern("сумма [0-9]+").MatchesWhole("сумма 12 руб"));
    EXPECT_EQ(Pattern("б").Find("абаб", 4), std::make_pair(std::size_t{6}, std::size_t{8}));
    EXPECT_EQ(Pattern("x*").ReplaceAll("ая", "-"), "-а-я-");
    const std::string literal = "1+1 (x) [y] $\\";
    EXPECT_TRUE(Pattern(Pattern::Quote(literal)).MatchesWhole(literal));
    EXPECT_TRUE(Pattern("a.c", {.Literal = true}).MatchesWhole("a.c"));
    EXPECT_FALSE(Pattern("a.c", {.Literal = true}).MatchesWhole("abc"));
    // Broken UTF-8 in a text is searched, not refused.
    EXPECT_EQ(Pattern("b").Find("a\xff" "b"), std::make_pair(std::size_t{2}, std::size_t{3}));
    EXPECT_THROW(Pattern("(unclosed"), PatternError);
}

// A pattern that backtracks without end on a long text stops at its bound
// with an error instead of running for minutes or through the stack.
TEST(Pattern, AMatchThatWouldBacktrackWithoutEndStopsAtItsBound) {
    const Pattern nested("(\\w+\\s?)*");
    EXPECT_THROW(nested.MatchesWhole(std::string(40, 'a') + "!"), PatternError);
    const Pattern perCharacter("((?:(?!<B>)[\\s\\S])*)");
    EXPECT_THROW(perCharacter.MatchesWhole(std::string(2'000'000, 'x')), PatternError);
}
