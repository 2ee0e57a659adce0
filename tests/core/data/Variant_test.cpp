/*
 * Checks how a Variant takes its kind from the C++ type it is built from, how values compare, and
 * how they convert to text, integers, floats and booleans, including the inputs for which a
 * conversion throws EConvertError.
 */
#include "core/data/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, TellsUnassignedNullAndValuesApart) {
    EXPECT_TRUE(Variant().isUnassigned());
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_EQ(Variant(5).kind(), Variant::Kind::Int);
    EXPECT_EQ(Variant(5u).kind(), Variant::Kind::Int);
    EXPECT_EQ(Variant(true).kind(), Variant::Kind::Bool);
    EXPECT_EQ(Variant("x").kind(), Variant::Kind::Text);
    EXPECT_EQ(Variant(Currency(1)).kind(), Variant::Kind::Money);
    EXPECT_EQ(Variant(TDateTime(1)).kind(), Variant::Kind::Date);
    EXPECT_EQ(Variant(2), Variant(2));
    // Equality takes the kind into account: an integer 2 and a floating-point 2.0 are different
    // values.
    EXPECT_NE(Variant(2), Variant(2.0));
    EXPECT_NE(Variant(), Variant::null());
}

TEST(Variant, ConvertsToTextAndNumbers) {
    struct Case {
        Variant v;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Variant::null(), ""},
        {Variant(true), "True"},
        {Variant(-12), "-12"},
        {Variant(0.1), "0.1"},
        {Variant(1e20), "1E20"},
        {Variant(*Currency::parse("2.50")), "2.5"},
        {Variant(TDateTime::fromDate(2024, 2, 1)), "01.02.2024"},
        {Variant(TDateTime::fromDateTime(2024, 2, 1, 9, 5, 0)), "01.02.2024 09:05:00"},
        {Variant("ёж"), "ёж"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.toString(), c.text) << c.text;

    EXPECT_EQ(Variant(" 42 ").toInt(), 42);
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Plain
    // truncation would turn 3.5 into 3.
    EXPECT_EQ(Variant("2.5").toInt(), 2);
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(*Currency::parse("-2.5")).toInt(), -2);
    EXPECT_DOUBLE_EQ(Variant("1e3").toFloat(), 1000);
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    // An unassigned value has a text form, the empty string, but no numeric one.
    EXPECT_THROW(Variant().toInt(), EConvertError);
    EXPECT_THROW(Variant("abc").toFloat(), EConvertError);
    EXPECT_THROW(Variant(1e30).toInt(), EConvertError);
    EXPECT_THROW(Variant("yes").toBool(), EConvertError);
}
