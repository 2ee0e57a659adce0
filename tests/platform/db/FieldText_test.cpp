/*
 * Pins down the conversions between text and the value types: dates, money held as a 64-bit count
 * of ten-thousandths, and floats. Parsing gives an empty optional for bad or out-of-range text
 * instead of a nearby value. Number and date patterns are checked through tables of pattern, value
 * and expected text, and a NumberPattern read once must agree with the one-off calls.
 */
#include "platform/value/FieldText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace qx::db;

TEST(FieldText, ParsesDatesInTheProgramsAndIsoForm) {
    // The shown text is always in the day-first form, with the time added when it is not midnight.
    // Blanks around the text are ignored, a two-digit 24 means 2024, and the half second in the
    // ISO case is dropped from the display.
    struct { const char* text; const char* shown; } ok[] = {
        {"01.02.2024", "01.02.2024"},
        {" 29.02.2024 13:05 ", "29.02.2024 13:05:00"},
        {"2024-02-01", "01.02.2024"},
        {"2024-02-01T08:09:10.5", "01.02.2024 08:09:10"},
        {"1.2.24", "01.02.2024"},
        {"30.12.1899", "30.12.1899"},
    };
    for (auto& c : ok) {
        auto dt = parseDateTime(c.text);
        ASSERT_TRUE(dt) << c.text;
        EXPECT_EQ(dateTimeText(*dt), c.shown) << c.text;
    }
    // 30.12.1899 is day zero of the date count, so its value is exactly 0.
    EXPECT_EQ(parseDateTime("30.12.1899")->Value, 0);
    // Ticks are ten-thousandths of a second: 12:30:15 is 45,015 seconds, or 450,150,000 ticks.
    EXPECT_EQ(toDayTicks(*parseDateTime("12:30:15")).ticks, (12 * 3600 + 30 * 60 + 15) * 10000u);
    // These have the right shape but no such day, month or hour, or else the wrong separators or
    // trailing text; 29.02.2023 fails because 2023 is no leap year.
    for (const char* bad : {"31.02.2024", "29.02.2023", "2024/01/01", "01.13.2024", "25:00", "abc", "01.02.2024 x"})
        EXPECT_FALSE(parseDateTime(bad)) << bad;
    // 1 January 1900 lies two days after day zero, and noon adds half a day.
    EXPECT_DOUBLE_EQ(makeDateTime(1900, 1, 1, 12).Value, 2.5);
}

TEST(FieldText, MoneyParsesExactly) {
    // The fifth decimal rounds half away from zero: 123456.5 becomes 123457 and, below, -0.5
    // becomes -1. A comma serves as the decimal point too.
    EXPECT_EQ(parseScaled4("12.34565"), 123457);
    EXPECT_EQ(parseScaled4("-0,00005"), -1);
    // One past the range once rounded: refused, not wrapped round.
    EXPECT_EQ(parseScaled4("922337203685477.58075"), std::nullopt);
    EXPECT_EQ(parseScaled4("922337203685477.5807"), INT64_MAX);
    EXPECT_EQ(parseScaled4("922337203685477.5807"), 9223372036854775807);
    EXPECT_EQ(parseScaled4(" 7 "), 70000);
    EXPECT_FALSE(parseScaled4("1.2.3"));
    EXPECT_FALSE(parseScaled4("1e5"));
    // Sixteen nines times 10,000 is about 1e20, far past the 64-bit limit of about 9.22e18.
    EXPECT_FALSE(parseScaled4("9999999999999999"));
    EXPECT_EQ(scaled4Text(123450), "12.345");
    EXPECT_EQ(scaled4Text(-30000), "-3");
}

TEST(FieldText, NumberPatterns) {
    // Rounding goes by the decimal text of the number: 1.005 gives 1.01 although the nearest
    // double lies slightly below it. Sections split by ";" serve positive, negative and zero
    // values in that order, and the negative section supplies its own sign marks. A "#" drops a
    // zero digit, yet a lone "#" still shows "0" for zero.
    struct { const char* pattern; double v; const char* out; } cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"#,##0.00", 1234567.891, "1 234 567.89"},
        {"0.##", 2.0, "2"},
        {"0.00####", 1.5, "1.50"},
        {"0.00####", 1.500001, "1.500001"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 0.0, "0.00"},
        {"0", -2.5, "-3"},
        {"0.00;(0.00);ноль", -2.5, "(2.50)"},
        {"0.00;(0.00);ноль", 0.0, "ноль"},
        {"#", 0.0, "0"},
        {"0.0 руб.", 12.25, "12.3 руб."},
        // Whole numbers, the common quantities, as the general way shows them.
        {"#.###", 6.0, "6"},
        {"#.###", -6.0, "-6"},
        {"#,##0.00", -1234567.0, "-1 234 567.00"},
        {"0.###", -0.0, "0"},
        {"#.###", 999999999999999.0, "999999999999999"},
        {"#.###", 1e15, "1000000000000000"},
        // Blanks between the placeholders group as a comma does, and so
        // does a comma leading them.
        {"# ### ##0.00", -600.0, "-600.00"},
        {"### ### ##0.00", 1234567.891, "1 234 567.89"},
        {"# ##0.00 руб.", 1500.0, "1 500.00 руб."},
        {",0.00", -600.0, "-600.00"},
        {"Сумма = ,0.00", 1234.5, "Сумма = 1 234.50"},
    };
    for (auto& c : cases) EXPECT_EQ(formatNumber(c.pattern, c.v), c.out) << c.pattern;
    EXPECT_EQ(formatScaled4("#,##0.00", 123456789012345), "12 345 678 901.23");
    EXPECT_EQ(formatScaled4("0.00", 5), "0.00");
    EXPECT_EQ(formatScaled4("0.00", 50), "0.01");  // half away from zero, exactly
    EXPECT_EQ(formatScaled4("0.00", -50), "-0.01");
}

// A float's text is the classic "%.15g" one, exponents and infinities included.
TEST(FieldText, FloatTextIsTheFifteenDigitGeneralForm) {
    for (double v : {0.0, -0.0, 0.5, 12.25, -6.0, 0.1, 1.0 / 3, 1e15, 1e16, 1.5e-5, 123456789012345.6, 1e300, 5e-324,
                     -1.7976931348623157e308, HUGE_VAL, -HUGE_VAL}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        EXPECT_EQ(floatText(v), expected) << expected;
    }
}

// A pattern read once gives every value the text the one-off calls give it.
TEST(FieldText, NumberPatternReadOnceShowsWhatTheCallsShow) {
    const char* patterns[] = {"", "0.00", "#,##0.00", "0.####", "#", "0.0 руб.", "0.00;(0.00);ноль", "0;;", ";-0.0", "0."};
    const double floats[] = {0.0, -0.0, 6.0, -6.0, 12.25, 1.005, -1234567.0, 999999999999999.0, 0.5};
    // The two extremes matter because INT64_MIN has no positive counterpart in 64 bits, so a
    // formatter cannot just negate it.
    const int64_t scaled[] = {0, 5, 50, -50, 80000, 123456789012345, -1, INT64_MAX, INT64_MIN};
    for (const char* p : patterns) {
        const NumberPattern read(p);
        for (double v : floats) EXPECT_EQ(read.format(v), formatNumber(p, v)) << p << " " << v;
        for (int64_t v : scaled) EXPECT_EQ(read.formatScaled4(v), formatScaled4(p, v)) << p << " " << v;
    }
    EXPECT_EQ(formatScaled4("0.00", INT64_MIN), "-922337203685477.58");
    EXPECT_EQ(formatScaled4("0.000000", -12345), "-1.234500");
}

TEST(FieldText, DatePatterns) {
    // In these patterns "mm" is the month and "nn" the minutes; quoted text is copied as it
    // stands, and a single letter prints without a leading zero.
    const TDateTime dt = makeDateTime(2024, 3, 5, 7, 8, 9, 45);
    EXPECT_EQ(formatDateTime("dd.mm.yyyy hh:nn:ss", dt), "05.03.2024 07:08:09");
    EXPECT_EQ(formatDateTime("d.m.yy 'г.'", dt), "5.3.24 г.");
    EXPECT_EQ(formatDateTime("hh:nn:ss.zzz", dt), "07:08:09.045");
}
