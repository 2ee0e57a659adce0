/*
 * Exercises TSortedList, a list of names kept in order without regard to case, where a name may
 * carry a value in a holder of its own. A name without a holder and a name with an empty value
 * both read as "", and only DataAt tells them apart. The tests follow that difference through
 * adding, deleting, saving and copying. Positions shift as names are added, so they are looked up
 * again by name.
 */
#include "core/data/SortedList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempDir.h"

TEST(SortedList, AddSplitsAtTheFirstEqualsSign) {
    TSortedList list;
    list.Add("KEY=A=B");
    list.Add("plain");
    EXPECT_EQ(list.GetString("KEY"), "A=B");
    EXPECT_EQ(list.GetString("key"), "A=B");
    EXPECT_EQ(list.GetString("plain"), "");
    EXPECT_EQ(list.GetString("missing"), "");
    EXPECT_EQ(list.IndexOfKey("missing"), -1);
    // The name is in the list but has no holder, unlike a name whose value is an empty string.
    EXPECT_EQ(list.DataAt(list.IndexOfKey("plain")), nullptr);
}

TEST(SortedList, NamesStaySortedAndFoldCyrillicCase) {
    TSortedList list;
    for (const char* name : {"Яблоко", "банан", "Ёж", "apple", "Банан"}) list.SetString(name, "1");
    ASSERT_EQ(list.Count(), 4); // "Банан" and "банан" are one name
    EXPECT_EQ(list.NameAt(0), "apple");
    EXPECT_EQ(list.IndexOfKey("БАНАН"), list.IndexOfKey("банан"));
    EXPECT_GE(list.IndexOfKey("ёж"), 0);
    int index = -1;
    // On a miss, Find still sets index to the place where the name would go: 1, after "apple" and
    // before the Cyrillic names.
    EXPECT_FALSE(list.Find("b", index));
    EXPECT_EQ(index, 1);
    // Renaming in place could break the order, so it is refused. Reading a name out of range also
    // throws, while StringAt just returns an empty string.
    EXPECT_THROW(list.PutName(0, "x"), EListError);
    EXPECT_THROW(list.NameAt(4), EListError);
    EXPECT_EQ(list.StringAt(-1), "");
}

TEST(SortedList, EmptyValueDeletesOnlyWhenDeleteEmptyIsOn) {
    TSortedList list;
    list.SetString("KEY", "x");
    list.SetString("KEY", "");
    EXPECT_EQ(list.IndexOfKey("KEY"), -1);

    list.DeleteEmpty = false;
    list.SetString("KEY", "x");
    list.SetString("KEY", "");
    ASSERT_GE(list.IndexOfKey("KEY"), 0);
    EXPECT_EQ(list.GetString("KEY"), "");

    // An unassigned Variant removes the name even though DeleteEmpty is off; that switch governs
    // empty strings.
    list.SetVariant("KEY", Variant());
    EXPECT_EQ(list.IndexOfKey("KEY"), -1);
    list.SetVariant("N", Variant(42));
    EXPECT_EQ(list.GetVariant("N"), Variant(42));
    EXPECT_EQ(list.GetString("N"), "42");
    EXPECT_TRUE(list.GetVariant("none").isUnassigned());
}

TEST(SortedList, IntegersLiveInTheHolder) {
    TSortedList list;
    int pos = list.AddWithInteger("B", 7);
    EXPECT_EQ(list.GetIntegerAt(pos), 7);
    EXPECT_EQ(list.GetString("B"), "");
    list.Add("A");
    EXPECT_EQ(list.GetIntegerAt(list.IndexOfKey("A")), 0);
    list.SetIntegerAt(list.IndexOfKey("A"), 3);
    EXPECT_EQ(list.GetIntegerAt(list.IndexOfKey("A")), 3);
    // Adding a name already there replaces its integer and returns its present position, which
    // moved from 0 to 1 when "A" came in before it.
    EXPECT_EQ(list.AddWithInteger("B", 9), list.IndexOfKey("B"));
    EXPECT_EQ(list.GetIntegerAt(list.IndexOfKey("B")), 9);
}

TEST(SortedList, TextListsValuesOnlyWhenPresent) {
    TSortedList list;
    list.SetString("B", "2");
    list.Add("A");
    EXPECT_EQ(list.GetTextStr(), "A\r\nB=2\r\n");

    TSortedList fromText;
    fromText.SetTextStr("x=1\r\ny\nz=3");
    EXPECT_EQ(fromText.Count(), 3);
    EXPECT_EQ(fromText.GetString("z"), "3");
    // A null pointer leaves the list as it was and does not empty it.
    fromText.SetText(nullptr);
    EXPECT_EQ(fromText.Count(), 3);
}

TEST(SortedList, SavedListLoadsBackWithItsValues) {
    qx::test::TempDir dir;
    TSortedList list;
    list.SetString("Склад", "Основной");
    list.SetString("Key", "a=b");
    list.Add("NoValue");
    // Must be off before the next line, or the empty value would delete the name instead of
    // storing it.
    list.DeleteEmpty = false;
    list.SetString("Empty", "");
    list.SaveToFile(dir / "list.txt");

    TSortedList loaded;
    // Present only to show that loading replaces the former content.
    loaded.Add("old");
    loaded.LoadFromFile(dir / "list.txt");
    EXPECT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded.GetString("склад"), "Основной");
    EXPECT_EQ(loaded.GetString("Key"), "a=b");
    EXPECT_EQ(loaded.IndexOfKey("old"), -1);
    EXPECT_EQ(loaded.DataAt(loaded.IndexOfKey("NoValue")), nullptr);
    ASSERT_GE(loaded.IndexOfKey("Empty"), 0);
    EXPECT_NE(loaded.DataAt(loaded.IndexOfKey("Empty")), nullptr);

    std::stringstream stream;
    list.SaveToStream(stream);
    TSortedList fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(fromStream.GetTextStr(), list.GetTextStr());
    EXPECT_THROW(loaded.LoadFromFile(dir / "missing.txt"), std::runtime_error);
}

TEST(SortedList, DuplicatesFollowTheSetting) {
    TSortedList list;
    list.Add("a");
    list.Add("A");
    EXPECT_EQ(list.Count(), 1);
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("A");
    EXPECT_EQ(list.Count(), 2);
    // Changing the setting leaves the two equal names in place; it applies to the next Add.
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add("a"), EListError);
}

TEST(SortedList, CommaTextQuotesWhatNeedsIt) {
    TSortedList list;
    // Spaces separate items as commas do, and a doubled quote inside quotes stands for one, which
    // gives b, a c, x"y and d. Written back, only items holding a space or a quote are quoted.
    list.SetCommaText("b, \"a c\",\"x\"\"y\" d");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.CommaText(), "\"a c\",b,d,\"x\"\"y\"");
}

TEST(SortedList, CopiesNeverShareHolders) {
    TSortedList list;
    list.SetString("K", "1");
    TSortedList copy = list;
    copy.SetString("K", "2");
    EXPECT_EQ(list.GetString("K"), "1");
    TSortedList assigned;
    assigned.Add("gone");
    assigned.Assign(list);
    EXPECT_EQ(assigned.GetTextStr(), "K=1\r\n");
    // Separate holders are what keep the assigned list's value alive after the source is cleared.
    EXPECT_NE(assigned.DataAt(0), list.DataAt(0));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(assigned.GetString("K"), "1");
}
