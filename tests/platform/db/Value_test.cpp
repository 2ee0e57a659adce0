/*
 * Checks how values turn into dates, scaled integers and money, and what the data layer stores for
 * them. Dates are day numbers with a fraction for the time of day, and money is an integer with
 * four decimals. Input outside the calendar or the integer range must raise an exception:
 * invalid_argument for impossible calendar dates, out_of_range for numbers too large or not
 * finite. The last test passes values of different kinds through storedValue.
 */
#include "platform/db/Value.h"

#include "platform/value/FieldText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace qx::db;

namespace {

TEST(ValueTest, DateTimeKeepsTheClassicDayNumbers) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2. The fraction is the part of the day
    // gone by: 45351.5 is noon on 29 February 2024.
    EXPECT_EQ(toDayTicks(makeDateTime(1899, 12, 30)).days, 0);
    EXPECT_EQ(toDayTicks(makeDateTime(1900, 1, 1)).days, 2);
    const TDateTime dt = makeDateTime(2024, 2, 29, 12, 0, 0);
    EXPECT_DOUBLE_EQ(dt.Value, 45351.5);
    EXPECT_EQ(toDayTicks(dt).ticks, DayTicks::kTicksPerDay / 2);
    EXPECT_EQ(fromDayTicks(45351, DayTicks::kTicksPerDay / 2), dt);
    // Scaling by 10000 gives 123456.7, which rounds to 123457; in the next line -0.5 rounds away
    // from zero to -1.
    EXPECT_EQ(Value("12.34567").asScaled4(), 123457);
    EXPECT_EQ(Value("-0.00005").asScaled4(), -1);
    // The second argument counts the decimals in the first: -125 with five is -0.00125, or -12.5
    // ten-thousandths, rounded away from zero to -13.
    EXPECT_EQ(moneyOfScaled(-125, 5).raw(), -13);
    EXPECT_EQ(moneyOfScaled(123456789, 6).raw(), 1234568);  // 123.456789 keeps four decimals
    EXPECT_EQ(moneyOfScaled(12345, 2).raw(), 1234500);
}

TEST(ValueTest, DatesOutsideTheCalendarAreRefusedNotRolledOver) {
    // Covers a day past its month's end, month 13, day 0, impossible times and 29 February of a
    // common year.
    for (const char* bad : {"31.02.2024", "1.13.2024", "0.1.2024", "12.01.2024 25:61:61", "29.02.2023"})
        EXPECT_THROW(Value(bad).asDateTime(), std::invalid_argument) << bad;
    EXPECT_EQ(Value("29.02.2024 23:59:59").asDateTime(), makeDateTime(2024, 2, 29, 23, 59, 59));
    EXPECT_THROW(makeDateTime(2024, 2, 31), std::invalid_argument);
    EXPECT_THROW(makeDateTime(2024, 1, 1, 24, 0, 0), std::invalid_argument);
    EXPECT_THROW(makeDateTime(10000, 1, 1), std::invalid_argument);
    // Day 3000000 lies past the year 9999 and day -700000 before year 1. For 1e300, NaN and
    // infinity a cast to an integer is undefined in C++, so the range has to be tested before
    // converting.
    for (double bad : {1e300, -1e300, 3e6, -7e5, std::nan(""), HUGE_VAL}) {
        EXPECT_THROW(dateTimeFromDouble(bad), std::out_of_range) << bad;
        EXPECT_THROW(Value(bad).asDateTime(), std::out_of_range) << bad;
    }
    // 2958465 is 31 December 9999, the last day accepted, and a time within it still counts as in
    // range.
    EXPECT_EQ(dateTimeFromDouble(2958465.5), makeDateTime(9999, 12, 31, 12));
}

TEST(ValueTest, NumbersBeyondTheirRangeRaiseInsteadOfWrapping) {
    EXPECT_THROW(Value("99999999999999999999").asScaled4(), std::out_of_range);
    // The number itself fits 64 bits, but times 10000 it is 9223372036854780000, just above
    // INT64_MAX (9223372036854775807). The next value, with its four decimals, lands exactly on
    // that limit.
    EXPECT_THROW(Value("922337203685478").asScaled4(), std::out_of_range);
    EXPECT_EQ(Value("922337203685477.5807").asScaled4(), INT64_MAX);
    EXPECT_THROW(Value(static_cast<long long>(INT64_MAX / 1000)).asScaled4(), std::out_of_range);
    EXPECT_THROW(Value(1e300).asScaled4(), std::out_of_range);
    EXPECT_THROW(moneyOfScaled(INT64_MAX, 0), std::out_of_range);
    EXPECT_THROW(Value(1e19).asInt64(), std::out_of_range);
    EXPECT_THROW(Value("1e300").asInt64(), std::out_of_range);
    // Raw -25000 is -2.5 and goes away from zero to -3; raw 24999 is 2.4999 and goes to 2.
    EXPECT_EQ(Value(Currency::fromRaw(-25000)).asInt64(), -3);
    EXPECT_EQ(Value(Currency::fromRaw(24999)).asInt64(), 2);
}

} // namespace

namespace {

// What the data layer binds and keeps: unassigned is NULL, a date loses its
// time of day and a time of day its date, everything else goes as it is.
TEST(ValueTest, StoredValueIsWhatTheDataLayerBindsAndKeeps) {
    // The time is 12:30:15, so both the date and the time part are non-zero and losing either one
    // shows in the result.
    const TDateTime noon = makeDateTime(2024, 2, 29, 12, 30, 15);
    const struct {
        Value given, stored;
    } cases[] = {
        {Value(), Value::null()},
        {Value::null(), Value::null()},
        {Value(true), Value(true)},
        {Value(42), Value(42)},
        {Value(2.5), Value(2.5)},
        {Value(Currency::fromRaw(123456789012345678)), Value(Currency::fromRaw(123456789012345678))},
        {Value("Молоко"), Value("Молоко")},
        {Value(Blob{"ab"}), Value(Blob{"ab"})},
        {Value::date(noon, DatePart::Date), Value::date(noon.datePart(), DatePart::Date)},
        {Value::date(noon, DatePart::Time), Value::date(TDateTime(noon.timePart()), DatePart::Time)},
        {Value(noon), Value(noon)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.asString());
        const Value v = storedValue(c.given);
        EXPECT_EQ(v, c.stored);
        // Kind and date part are compared separately, so the test does not depend on how much
        // operator== looks at.
        EXPECT_EQ(v.kind(), c.stored.kind());
        EXPECT_EQ(v.datePart(), c.stored.datePart());
    }
    EXPECT_EQ(Value(moneyOfScaled(12345, 2)).kind(), Value::Kind::Money);
}

} // namespace
