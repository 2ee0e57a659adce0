/*
 * Checks the id list type on plain values, without a database: reading text in its lenient and
 * strict forms, writing it back, and adding, removing and looking up ids. Most tests walk a table
 * of cases and print the input when one fails. The last test covers a separate function that looks
 * for an id in the raw text without parsing it.
 */
#include "core/data/IdList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Ids = std::vector<int64_t>;

TEST(IdList, ReadsEveryTextFormAndWritesTheThreeForms) {
    struct Case {
        // Commas, semicolons and line breaks separate elements, blanks around an element are
        // trimmed and empty elements are skipped. An element that is not a whole number is dropped
        // entirely: "5a, 7 7,8" leaves only 8.
        const char* text;
        Ids ids;
        // The edged form has a comma at both ends, the joined form only between ids. An empty list
        // gives an empty text in both.
        const char* edged;
        const char* joined;
    } cases[] = {
        {"", {}, "", ""},
        {",", {}, "", ""},
        {",,", {}, "", ""},
        {",5,7,", {5, 7}, ",5,7,", "5,7"},
        {"5,7", {5, 7}, ",5,7,", "5,7"},
        {"5\r\n7\r\n", {5, 7}, ",5,7,", "5,7"},
        {"5\n7\r9", {5, 7, 9}, ",5,7,9,", "5,7,9"},
        {" ,12,,40, ", {12, 40}, ",12,40,", "12,40"},
        {" 1; 2,,3 , ", {1, 2, 3}, ",1,2,3,", "1,2,3"},
        {",,5,,", {5}, ",5,", "5"},
        {"3, 7 ,9", {3, 7, 9}, ",3,7,9,", "3,7,9"},
        {"+4,-2,0", {4, -2, 0}, ",4,-2,0,", "4,-2,0"},
        {"x,7", {7}, ",7,", "7"},            // junk skipped
        {"1_104,2", {2}, ",2,", "2"},        // a tree key is no id
        {"5a, 7 7,8", {8}, ",8,", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IdList l = IdList::Parse(c.text);
        EXPECT_EQ(l.Ids(), c.ids);
        EXPECT_EQ(l.Edged(), c.edged);
        EXPECT_EQ(l.Joined(), c.joined);
        EXPECT_EQ(l.Empty(), c.ids.empty());
        // The line form must read back to an equal list, including when it is empty.
        EXPECT_EQ(IdList::Parse(l.Lines()), l);
    }
    EXPECT_EQ((IdList{5, 7}).Lines(), "5\r\n7");
}

TEST(IdList, StrictReadingRefusesJunk) {
    // Parse would skip these elements silently. "1 2" is one bad element and not two ids, since a
    // blank does not separate.
    for (const char* bad : {"1,x", "1 2", "1 or 1=1", "5a", "1_104"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(IdList::ParseStrict(bad), std::invalid_argument);
    }
    // Strict reading still accepts blanks, mixed separators and empty elements at the end.
    EXPECT_EQ(IdList::ParseStrict(" ,5;\r\n7, ").Joined(), "5,7");
}

TEST(IdList, AddsMissingIdsAndRemovesEveryOccurrence) {
    struct Case {
        const char* list;
        Ids add, remove;
        const char* edged;
    } cases[] = {
        {"", {5, 7}, {}, ",5,7,"},
        {" ,5,7, ", {5}, {}, ",5,7,"},
        {"5,7", {17, 7}, {}, ",5,7,17,"},
        {",5,", {}, {5}, ""},
        {",5,57,5,", {}, {5}, ",57,"},
        {"15,7", {}, {5}, ",15,7,"},
        {"12,15,40", {}, {15}, ",12,40,"},
        {",12,150,", {}, {15}, ",12,150,"},
        {",3,", {4}, {3}, ",4,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        IdList l = IdList::Parse(c.list);
        // Adding keeps the order and skips ids already there: "5,7" plus 17 and 7 gives
        // ",5,7,17,". Removing then takes out each 5 of ",5,57,5," and leaves 57.
        l.Add(IdList(c.add));
        l.Remove(IdList(c.remove));
        EXPECT_EQ(l.Edged(), c.edged);
    }
    IdList l{5};
    // The result tells whether the list changed.
    EXPECT_FALSE(l.Add(5));
    EXPECT_TRUE(l.Add(6));
    EXPECT_TRUE(l.Remove(5));
    EXPECT_FALSE(l.Remove(5));
}

TEST(IdList, ContainsWholeIdsOnly) {
    struct Case {
        int64_t id;
        const char* list;
        bool in;
    } cases[] = {
        {2, ",12,2,", true}, {2, "12,22", false}, {12, "12,22", true}, {7, "17,70", false}, {5, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IdList::Parse(c.list).Contains(c.id), c.in) << c.id << " in " << c.list;
}

TEST(IdList, KeepPositiveDropsTheNoneAndAllMarks) {
    // Zero and negative ids go, and the others keep their order.
    EXPECT_EQ(IdList::Parse("0,12,-3,5").KeepPositive().Joined(), "12,5");
    EXPECT_TRUE(IdList::Parse("0,-3").KeepPositive().Empty());
    EXPECT_TRUE(IdList::Parse("5,12,").ContainsAny(IdList::Parse("0,12")));
    EXPECT_FALSE(IdList::Parse("17,70").ContainsAny(IdList::Parse("7")));
}

TEST(IdList, CommaListMembershipComparesElementsAsWritten) {
    struct Case {
        int64_t id;
        const char* list;
        bool found;
    } cases[] = {
        {2, ",12,2,", true}, {2, "12,22", false}, {3, "3", true},    {3, ",3,", true},
        {5, "1, 5, 9", false}, {7, "07", false},  {7, "", false},    {12, "1,12", true},
    };
    // The comparison is textual: in "1, 5, 9" the element is " 5" with its blank, so 5 is not
    // found, and "07" does not match 7.
    for (const Case& c : cases) EXPECT_EQ(IdInCommaList(c.id, c.list), c.found) << c.id << " in " << c.list;
}

} // namespace
