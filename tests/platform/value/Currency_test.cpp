/*
 * Pins down decimal money arithmetic and the rounding shared with doubles. Currency is checked as
 * a 64-bit count of ten-thousandths, so 12.5 is held as 125000, and results that leave that range
 * are expected to throw or fail to parse. The same rounding rules are then applied to doubles
 * through roundedDecimalText and roundedDecimal, which must agree with each other and with
 * Currency. Tables give the chosen edge cases, and a pseudo-random sweep compares the two double
 * functions over many more values.
 */
#include "platform/value/Currency.h"
#include "platform/value/RoundedDecimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Digits past the fourth decimal are rounded half to even while parsing: 0.00005 is half a unit
// and goes to 0, 0.00015 is one and a half and goes to 2, and 0.000051 is past the half and goes
// to 1.
TEST(Currency, ParsesAndPrintsExactDecimals) {
    struct Case {
        const char* text;
        std::int64_t raw;
        const char* shortest;
    } cases[] = {
        {"12.5", 125000, "12.5"},      {"-0.0001", -1, "-0.0001"}, {" +3 ", 30000, "3"},
        {".5", 5000, "0.5"},           {"5.", 50000, "5"},         {"0.00005", 0, "0"},
        {"0.00015", 2, "0.0002"},      {"0.000051", 1, "0.0001"},  {"-0", 0, "0"},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        auto v = Currency::parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
        EXPECT_EQ(v->toString(), c.shortest) << c.text;
    }
    // The last but one text is a single raw unit above the 64-bit maximum, so parsing has to
    // refuse it rather than wrap to a negative amount. A decimal comma and an exponent are refused
    // too.
    for (const char* bad : {"", "-", "1.2.3", "1,5", "12a", "1e5", "922337203685477.5808", "--1"})
        EXPECT_FALSE(Currency::parse(bad)) << bad;
    EXPECT_EQ(Currency::parse("2.5")->toFixed(2), "2.50");
    // toFixed rounds a half away from zero, unlike parse: half to even would print -2.34 here.
    EXPECT_EQ(Currency::parse("-2.345")->toFixed(2), "-2.35");
    EXPECT_EQ(Currency(7).toFixed(0), "7");
}

TEST(Currency, ArithmeticIsExact) {
    Currency tenth = *Currency::parse("0.1");
    Currency sum;
    // Ten additions of 0.1 make exactly 1 because each adds the integer 1000; the same loop on
    // doubles ends just below 1.
    for (int i = 0; i < 10; ++i) sum += tenth;
    EXPECT_EQ(sum, Currency(1));
    EXPECT_EQ(*Currency::parse("1.15") * *Currency::parse("0.3"), *Currency::parse("0.345"));
    // A product is rounded back to four decimals with halves away from zero: raw 1 times raw 5000,
    // divided by 10000, is half a unit and becomes 1. Parsing 0.00005 gives 0 instead, so the two
    // roundings must not be merged.
    EXPECT_EQ(*Currency::parse("0.0001") * *Currency::parse("0.5"), *Currency::parse("0.0001"));
    EXPECT_EQ(Currency(10) / Currency(3), *Currency::parse("3.3333"));
    EXPECT_EQ(Currency(-20) / 3, *Currency::parse("-6.6667"));
    EXPECT_EQ(Currency(2) * 3, Currency(6));
    EXPECT_LT(*Currency::parse("-0.01"), Currency());
    EXPECT_THROW(Currency(1) / Currency(), std::domain_error);
    EXPECT_THROW(Currency::fromRaw(std::numeric_limits<std::int64_t>::max()) + Currency::fromRaw(1), std::overflow_error);
    // The constructor multiplies by 10000, so the maximum divided by 1000 is still about ten times
    // too large.
    EXPECT_THROW(Currency(std::numeric_limits<std::int64_t>::max() / 1000), std::overflow_error);
}

// AwayAboveFortyFive moves away from zero once the dropped part exceeds 0.45 of the last kept
// unit: 0.1246 leaves 0.46 and gives 0.13, while 0.1245 leaves exactly 0.45 and stays at 0.12.
// Negative decimals round to tens and hundreds: 1250 at -2 is 12.5 hundreds, which half to even
// turns into 1200.
TEST(Currency, RoundsHalvesByRule) {
    struct Case {
        const char* value;
        int decimals;
        RoundingRule rule;
        const char* expected;
    } cases[] = {
        {"0.125", 2, RoundingRule::HalfEven, "0.12"},
        {"0.135", 2, RoundingRule::HalfEven, "0.14"},
        {"0.125", 2, RoundingRule::HalfAwayFromZero, "0.13"},
        {"-0.125", 2, RoundingRule::HalfAwayFromZero, "-0.13"},
        {"-2.5", 0, RoundingRule::HalfEven, "-2"},
        {"-3.5", 0, RoundingRule::HalfEven, "-4"},
        {"0.1246", 2, RoundingRule::HalfAwayFromZero, "0.12"},
        {"0.1299", 2, RoundingRule::TowardZero, "0.12"},
        {"1250", -2, RoundingRule::HalfEven, "1200"},
        {"2.5", 0, RoundingRule::HalfTowardZero, "2"},
        {"-3.5", 0, RoundingRule::HalfTowardZero, "-3"},
        {"3.5001", 0, RoundingRule::HalfTowardZero, "4"},
        {"0.1246", 2, RoundingRule::AwayAboveFortyFive, "0.13"},
        {"-0.1246", 2, RoundingRule::AwayAboveFortyFive, "-0.13"},
        {"0.1245", 2, RoundingRule::AwayAboveFortyFive, "0.12"},
        {"0.125", 2, RoundingRule::AwayAboveFortyFive, "0.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::parse(c.value)->rounded(c.decimals, c.rule).toString(), c.expected) << c.value;
        // The decimal text of a double rounds the same way.
        EXPECT_EQ(roundedDecimalText(std::stod(c.value), c.decimals, c.rule), c.expected) << c.value;
    }
}

// The rounded decimal as a double is, bit for bit, its text read back:
// halves (2.675 meant as one), negatives, carries into a new digit, values
// that round to zero, large amounts and many decimals, under every rule.
TEST(Currency, TheRoundedDecimalIsItsTextReadBack) {
    // The expected zeros are positive, also for -0.004, and 999.995 carries through every nine to
    // reach 1000. The double nearest to 2.675 lies slightly below it, so rounding its binary value
    // would give 2.67; 2.68 needs the short decimal form.
    const struct Case {
        double x;
        int digits;
        RoundingRule rule;
        double expected;
    } cases[] = {
        {2.675, 2, RoundingRule::HalfAwayFromZero, 2.68},  {-2.675, 2, RoundingRule::HalfAwayFromZero, -2.68},
        {2.665, 2, RoundingRule::HalfEven, 2.66},          {-2.665, 2, RoundingRule::HalfEven, -2.66},
        {0.125, 2, RoundingRule::HalfTowardZero, 0.12},    {0.4449, 1, RoundingRule::AwayAboveFortyFive, 0.4},
        {0.445, 2, RoundingRule::AwayAboveFortyFive, 0.45}, {0.0449, 1, RoundingRule::AwayAboveFortyFive, 0},
        {0.0461, 1, RoundingRule::AwayAboveFortyFive, 0.1}, {999.995, 2, RoundingRule::HalfEven, 1000},        {-0.004, 2, RoundingRule::HalfEven, 0},
        {0.005, 2, RoundingRule::HalfEven, 0},             {0.005, 2, RoundingRule::HalfAwayFromZero, 0.01},
        {0.0004, 0, RoundingRule::HalfAwayFromZero, 0},    {1.5, 0, RoundingRule::HalfTowardZero, 1},
        {12345678901.235, 2, RoundingRule::HalfEven, 12345678901.24},
        {1234567890123456.0, 2, RoundingRule::HalfEven, 1234567890123456.0},
        {0.1 + 0.2, 2, RoundingRule::TowardZero, 0.3},     {-7.77777, 4, RoundingRule::TowardZero, -7.7777},
    };
    // from_chars ignores the locale, so a decimal comma set elsewhere cannot change how the text
    // is read back.
    auto fromText = [](double X, int Digits, RoundingRule Rule) {
        const std::string t = roundedDecimalText(X, Digits, Rule);
        double r = 0;
        std::from_chars(t.data(), t.data() + t.size(), r);
        return r;
    };
    // Comparing bytes tells -0 from 0 and catches a difference in the last bit; == would accept
    // the first.
    auto same = [](double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(roundedDecimal(c.x, c.digits, c.rule), c.expected)) << c.x << " " << c.digits;
        EXPECT_TRUE(same(roundedDecimal(c.x, c.digits, c.rule), fromText(c.x, c.digits, c.rule))) << c.x;
    }
    // A sweep of sums as the windows compute them (kopecks, their halves,
    // sums and differences of them, thirds) against the text.
    const RoundingRule rules[] = {RoundingRule::HalfEven, RoundingRule::HalfAwayFromZero, RoundingRule::TowardZero,
                                  RoundingRule::HalfTowardZero, RoundingRule::AwayAboveFortyFive};
    // The constant seed lets a failure be repeated with the same build.
    uint64_t seed = 12345;
    auto next = [&seed] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int i = 0; i < 20000; ++i) {
        // The divisors give the amounts between zero and nine decimals before the sums and thirds
        // are formed.
        const double scale[] = {1, 10, 100, 1000, 10000, 1e5, 1e6, 1e9};
        const double a = static_cast<double>(static_cast<int64_t>(next() >> 24) % 100000000) / scale[next() % 8];
        const double b = static_cast<double>(static_cast<int64_t>(next() >> 40) % 10000) / scale[next() % 8];
        const double x[] = {a, -a, a + b, a - b, a / 3, (a + 0.005) * (next() % 2 ? 1 : -1), a * 1e6};
        for (double v : x)
            for (int digits = 0; digits <= 6; ++digits) {
                const RoundingRule rule = rules[next() % 5];
                // ASSERT ends the test at the first mismatch, since the loops make 980,000
                // comparisons. The value is printed in hexadecimal so that the exact double can be
                // reproduced.
                ASSERT_TRUE(same(roundedDecimal(v, digits, rule), fromText(v, digits, rule)))
                    << std::hexfloat << v << " " << digits << " " << static_cast<int>(rule);
            }
    }
    // An infinite input raises domain_error here, whereas Currency::fromDouble reports values it
    // cannot hold, NaN included, as overflow_error.
    EXPECT_THROW(roundedDecimal(std::numeric_limits<double>::infinity(), 2, RoundingRule::HalfEven), std::domain_error);
}

TEST(Currency, ConvertsFromDoubleByItsDecimalValue) {
    EXPECT_EQ(Currency::fromDouble(0.1), *Currency::parse("0.1"));
    EXPECT_EQ(Currency::fromDouble(1.15 * 3), *Currency::parse("3.45"));
    // By default the half unit 0.00005 becomes zero; a caller that needs it to count must pass a
    // rule, as the next check does.
    EXPECT_EQ(Currency::fromDouble(0.00005), Currency());
    EXPECT_EQ(Currency::fromDouble(0.00005, RoundingRule::HalfAwayFromZero), Currency::fromRaw(1));
    EXPECT_DOUBLE_EQ(Currency::parse("12.3456")->toDouble(), 12.3456);
    EXPECT_THROW(Currency::fromDouble(1e300), std::overflow_error);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);

    EXPECT_EQ(roundedDecimalText(2.675, 2, RoundingRule::HalfAwayFromZero), "2.68");
    // A negative value that rounds to nothing prints without a minus sign.
    EXPECT_EQ(roundedDecimalText(-0.0004, 3, RoundingRule::HalfEven), "0");
    EXPECT_EQ(roundedDecimalText(999.5, 0, RoundingRule::HalfAwayFromZero), "1000");
    // The amount is far beyond what Currency can hold, yet the text is still written in full
    // digits without an exponent.
    EXPECT_EQ(roundedDecimalText(1e20, 2, RoundingRule::HalfEven), "100000000000000000000");
}
