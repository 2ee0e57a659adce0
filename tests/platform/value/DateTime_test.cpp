/*
 * Checks dates held as a number of days, with the time as the fraction, from calendar construction
 * through formatting to parsing. Day zero is 30.12.1899, so 45351.75 is 18:00 on 29.02.2024.
 * Invalid calendar input throws from fromDate but comes back empty from tryFromDateTime and
 * ParseDateTime, and formatting throws for values outside the years it can show.
 */
#include "platform/value/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DateTime, DayNumbersCountFromTheEmptyDate) {
    EXPECT_EQ(TDateTime::fromDate(1899, 12, 30).Value, 0);
    EXPECT_EQ(TDateTime::fromDate(1900, 1, 1).Value, 2);
    EXPECT_EQ(TDateTime::fromDate(2024, 2, 29).Value, 45351);
    EXPECT_EQ(TDateTime(45351.75).day(), 29);
    EXPECT_EQ(TDateTime(45351.75).month(), 2);
    EXPECT_EQ(TDateTime(45351.75).year(), 2024);
    // A quarter of a day has day part zero, so it counts as a time without a date.
    EXPECT_TRUE(TDateTime(0.25).isEmptyDate());
    EXPECT_THROW(TDateTime::fromDate(2023, 2, 29), std::invalid_argument);
    EXPECT_FALSE(TDateTime::tryFromDateTime(2024, 1, 1, 24, 0, 0));
    auto d = TDateTime::fromDays(std::chrono::sys_days(std::chrono::year(2024) / 3 / 1));
    EXPECT_EQ(d - TDateTime::fromDate(2024, 2, 29), 1);
}

// The letters mm mean the month, except after an hour, where they mean minutes: "h:mm" gives 7:08
// in March. Text in single quotes is copied as it stands.
TEST(DateTime, FormatsWithClassicPatternLetters) {
    TDateTime t = TDateTime::fromDateTime(2024, 3, 5, 7, 8, 9, 45);
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},     {"d.m.yy", "5.3.24"},   {"hh:nn:ss", "07:08:09"},
        {"h:mm", "7:08"},                 {"yyyymmdd", "20240305"}, {"hh:nn:ss.zzz", "07:08:09.045"},
        {"'день' dd", "день 05"},
        // "/" is the program's date separator; quoted, it stays itself.
        {"dd/mm/yyyy", "05.03.2024"},     {"dd/mm/yyyy hh:nn:ss", "05.03.2024 07:08:09"},
        {"d/m 'с/ф'", "5.3 с/ф"},         {"yyyy//mm", "2024..03"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.expected) << c.pattern;
    // A time that rounds to midnight belongs to the next day.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", TDateTime(45351.9999999999)), "01.03.2024 00:00");
}

// Two-digit years are spread over two centuries: 24 becomes 2024 and 99 becomes 1999. Anything
// left over after the date refuses the whole text.
TEST(DateTime, ParsesTheProgramsDateForm) {
    struct Case {
        const char* text;
        bool ok;
        const char* shown;
    } cases[] = {
        {"05.03.2024", true, "05.03.2024 00:00:00"},
        {" 5.3.2024 ", true, "05.03.2024 00:00:00"},
        {"05.03.24", true, "05.03.2024 00:00:00"},
        {"05.03.99", true, "05.03.1999 00:00:00"},
        {"05.03.2024 13:45", true, "05.03.2024 13:45:00"},
        {"05.03.2024 13:45:07.5", true, "05.03.2024 13:45:07"},
        {"30.12.1899", true, "30.12.1899 00:00:00"},
        {"31.02.2024", false, ""},
        {"05-03-2024", false, ""},
        {"05.03.2024 25:00", false, ""},
        {"", false, ""},
        {"5.3.2024x", false, ""},
    };
    for (const auto& c : cases) {
        auto v = ParseDateTime(c.text);
        // Success is judged by has_value, not by the number, because 30.12.1899 is a valid date
        // whose value is 0.
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v) {
            EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", *v), c.shown) << c.text;
        }
    }
    EXPECT_EQ(ParseDateTime("05/03/2024", '/'), TDateTime::fromDate(2024, 3, 5));
    // A time alone falls on day zero, so noon is just the fraction 0.5.
    EXPECT_EQ(ParseDateTime("12:00")->Value, 0.5);
}

TEST(DateTime, ValuesPastTheCalendarAreRefusedByFormatting) {
    // Ten million days is some 27,000 years, well past year 9999, and NaN and infinity must be
    // caught as well.
    for (double bad : {1e300, -1e300, 1e7, -1e6, std::nan(""), HUGE_VAL})
        EXPECT_THROW(FormatDateTime("dd.mm.yyyy", TDateTime(bad)), std::out_of_range) << bad;
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", TDateTime::fromDate(9999, 12, 31)), "31.12.9999");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", TDateTime::fromDate(1, 1, 1)), "01.01.0001");
    for (const char* bad : {"31.02.2024", "1.13.2024", "25:61:61", "12.01.2024 24:00"})
        EXPECT_FALSE(ParseDateTime(bad)) << bad;
}
