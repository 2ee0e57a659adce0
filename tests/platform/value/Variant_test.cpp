/*
 * Checks a value that carries its kind along with its content, and the two families of conversions
 * on it. The strict ones (toInt, toFloat, toBool, toMoney) throw EConvertError on input they
 * cannot read, while the lenient ones (asDouble, asIntOr, asBoolOr) fall back to a default. Money,
 * dates, binary data and arrays are then tested for what could be lost when they are converted or
 * resized.
 */
#include "platform/value/Variant.h"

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
    // Kind takes part in equality, so the integer 2 and the floating 2.0 differ although their
    // numbers match.
    EXPECT_NE(Variant(2), Variant(2.0));
    EXPECT_NE(Variant(), Variant::null());
}

// Unassigned and null both print as empty text, so the text cannot tell them apart. A date at
// midnight prints without its time.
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
    // Strict conversion rounds halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(Variant("2.5").toInt(), 2);
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(*Currency::parse("-2.5")).toInt(), -2);
    EXPECT_DOUBLE_EQ(Variant("1e3").toFloat(), 1000);
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_THROW(Variant().toInt(), EConvertError);
    EXPECT_THROW(Variant("abc").toFloat(), EConvertError);
    EXPECT_THROW(Variant(1e30).toInt(), EConvertError);
    EXPECT_THROW(Variant("yes").toBool(), EConvertError);
}

// The lenient integer reading rounds halves away from zero, so 2.5 gives 3 here but 2 through
// toInt. It also accepts a decimal comma: "12,5" reads as 12.5 and then 13.
TEST(Variant, LenientReadingsNeverRaise) {
    struct Case {
        Variant value;
        double number;
        std::int64_t integer;
        bool flag;
    };
    const Case cases[] = {
        {Variant(), 0, 0, false},
        {Variant::null(), 0, 0, false},
        {Variant("12,5"), 12.5, 13, true},
        {Variant(" 2.4 "), 2.4, 2, true},
        {Variant("abc"), 0, 0, false},
        {Variant("TRUE"), 0, 0, true},
        {Variant("no"), 0, 0, false},
        {Variant(2.5), 2.5, 3, true},
        {Variant(-2.5), -2.5, -3, true},
        {Variant(Currency::fromRaw(25000)), 2.5, 3, true},
        {Variant(true), 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString());
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.number);
        EXPECT_EQ(c.value.asIntOr(), c.integer);
        EXPECT_EQ(c.value.asBoolOr(), c.flag);
    }
    // The caller's default is used when the text is not readable, in place of 0 or false.
    EXPECT_EQ(Variant("abc").asIntOr(-1), -1);
    EXPECT_TRUE(Variant("abc").asBoolOr(true));
    EXPECT_TRUE(Variant::null().isEmpty());
    // Empty text is still an assigned value; null is what counts as empty.
    EXPECT_FALSE(Variant("").isEmpty());
}

TEST(Variant, MoneyStaysExactThroughTextAndStrictConversion) {
    // This amount has 18 significant digits, more than a double can keep, so any detour through
    // floating point would change its last decimals.
    const Currency big = *Currency::parse("12345678901234.5678");
    EXPECT_EQ(Variant(big).toString(), "12345678901234.5678");
    EXPECT_EQ(Variant(big).asString(), "12345678901234.5678");
    EXPECT_EQ(Variant("12345678901234.5678").toMoney(), big);
    EXPECT_EQ(Variant(big).toMoney(), big);
    EXPECT_EQ(Variant(std::int64_t{7}).toMoney(), Currency(7));
    EXPECT_EQ(Variant(0.1).toMoney(), Currency::fromRaw(1000));
    EXPECT_THROW(Variant("12a").toMoney(), EConvertError);
    EXPECT_THROW(Variant().toMoney(), EConvertError);
}

TEST(Variant, DatesKeepTheirPartAndBytesTheirKind) {
    const TDateTime noon = TDateTime::fromDateTime(2024, 2, 29, 12, 30, 0);
    EXPECT_EQ(Variant(noon).toString(), "29.02.2024 12:30:00");
    EXPECT_EQ(Variant::date(noon.datePart(), DatePart::Date).toString(), "29.02.2024");
    EXPECT_EQ(Variant::date(TDateTime(noon.timePart()), DatePart::Time).toString(), "12:30:00");
    EXPECT_EQ(Variant::date(noon, DatePart::Date).datePart(), DatePart::Date);
    EXPECT_EQ(Variant(noon).datePart(), DatePart::DateTime);
    // The date part steers the printing but not the comparison: both hold the same moment and are
    // equal.
    EXPECT_EQ(Variant::date(noon, DatePart::Date), Variant(noon));

    // The length is given because the data begins with a zero byte; without it the string would be
    // built empty.
    Variant b = Variant::blob(std::string("\0\1x", 3));
    EXPECT_EQ(b.kind(), Variant::Kind::Blob);
    EXPECT_EQ(*b.asBlob(), std::string("\0\1x", 3));
    EXPECT_TRUE(b.holdsResource());
    EXPECT_THROW(b.toInt(), EConvertError);
}

// The rows lie one after another, so a wider last dimension has to move elements. With two columns
// the 4 is at index 3; with three columns element (2,2) is at 1 * 3 + 1 = 4, and a plain resize
// would leave it at (2,1).
TEST(Variant, RedimOfATwoDimensionalArrayMovesTheElementsIntoTheWiderRows) {
    VariantArray a({{1, 2}, {1, 2}});
    for (int i = 0; i < 4; ++i) a.items[std::size_t(i)] = Variant(i + 1);
    a.redim(3);
    ASSERT_EQ(a.items.size(), 6u);
    const std::int64_t at[2] = {2, 2};
    EXPECT_EQ(a.items[std::size_t(a.offset(at, 2))], Variant(4));
    const std::int64_t added[2] = {2, 3};
    EXPECT_TRUE(a.items[std::size_t(a.offset(added, 2))].isUnassigned());
    // Narrowing keeps the first column of each row, so 1 and 3 survive and 2 and 4 are dropped.
    a.redim(1);
    EXPECT_EQ(a.items, (std::vector<Variant>{Variant(1), Variant(3)}));
}
