#include "platform/os/NameValue.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::os;
using Lines = std::vector<std::string>;

TEST(NameValue, SplitsAtTheFirstEqualsSign) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
        bool hasEquals;
    } cases[] = {
        {"A=1", "A", "1", true},   {"A=1=2", "A", "1=2", true}, {" A = 1 ", " A ", " 1 ", true},
        {"A=", "A", "", true},     {"=1", "", "1", true},       {"A", "A", "", false},
        {"", "", "", false},       {"Имя=Знач", "Имя", "Знач", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const NameValue nv = splitNameValue(c.line);
        EXPECT_EQ(nv.name, c.name);
        EXPECT_EQ(nv.value, c.value);
        EXPECT_EQ(nv.hasEquals, c.hasEquals);
        EXPECT_EQ(nameOf(c.line), c.name);
        EXPECT_EQ(valueOf(c.line), c.value);
    }
}

TEST(NameValue, ReadsLinesOfEveryEnd) {
    EXPECT_EQ(splitLines("A=1\r\nB=2\nC=3\rD"), (Lines{"A=1", "B=2", "C=3", "D"}));
    EXPECT_EQ(splitLines("A\r\n\r\nB\r\n"), (Lines{"A", "", "B"}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(joinLines({"A=1", "B=2"}), "A=1\r\nB=2");
    EXPECT_EQ(joinLines({"A=1", "B=2"}, "\n"), "A=1\nB=2");
}

TEST(NameValue, FindsNamesWithCaseIgnoredAndTheFirstLineCounts) {
    const Lines lines{"Alpha=1", "ИМЯ=Ёж", "alpha=2", "Bare", "Пусто="};
    struct Case {
        const char* name;
        int index;
        std::optional<std::string> value;
    } cases[] = {
        {"ALPHA", 0, "1"}, {"имя", 1, "Ёж"}, {"Bare", -1, std::nullopt}, {"пусто", 4, ""}, {"Alph", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indexOfName(lines, c.name), c.index);
        EXPECT_EQ(findValue(lines, c.name), c.value);
        EXPECT_EQ(valueOfName(lines, c.name), c.value.value_or(""));
    }
    EXPECT_EQ(indexOfName(lines, "BARE", {.requireEquals = false}), 3);
    EXPECT_EQ(valueOfName({" Key =v", "KEY=w"}, "key"), "w");
    EXPECT_EQ(valueOfName({" Key =v", "KEY=w"}, "key", {.trimName = true}), "v");
}

TEST(NameValue, SetKeepsTheOrderOfTheLines) {
    Lines lines{"A=1", "Имя=2", "C=3"};
    setNameValue(lines, "ИМЯ", "20");
    setNameValue(lines, "D", "4");
    setNameValue(lines, "a", "");
    EXPECT_EQ(lines, (Lines{"a=", "ИМЯ=20", "C=3", "D=4"}));
}

TEST(NameValue, MatchOptions) {
    struct Case {
        const char* line;
        const char* name;
        NameMatch match;
        bool matches;
    } cases[] = {
        {"Key=1", "KEY", {}, true},
        {"Key=1", "KEY", {.caseSensitive = true}, false},
        {"Key=1", "Key", {.caseSensitive = true}, true},
        {" Key =1", "Key", {.caseSensitive = true}, false},
        {" Key =1", "Key", {.trimName = true, .caseSensitive = true}, true},
        {"Key", "key", {}, false},
        {" Key ", "key", {.requireEquals = false, .trimName = true}, true},
        {"Имя=1", "ИМЯ", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.name);
        EXPECT_EQ(nameMatches(c.line, c.name, c.match), c.matches);
    }
    EXPECT_EQ(valueOfName({"key=a", "Key=b"}, "Key", {.caseSensitive = true}), "b");
}

TEST(NameValue, SetValueOfLineKeepsItsName) {
    std::string line = " Имя =1";
    setValueOfLine(line, "2=3");
    EXPECT_EQ(line, " Имя =2=3");
    line = "Bare";
    setValueOfLine(line, "v");
    EXPECT_EQ(line, "Bare=v");
}

} // namespace
