/*
 * Checks the conversion helpers for money, numbers, dates, variants and Russian number words,
 * mostly by running tables of inputs and expected results. Rounding depends on two program-wide
 * variables, RoundMethod and ReceiptRoundMethod, so tests whose results depend on them set both
 * through the RoundingMethods guard, which restores them at the end of its scope. The conversion
 * tests pay most attention to bad or empty input, where most helpers return zero or an empty date
 * instead of raising.
 */
#include "core/data/CommonUtil.h"

#include <gtest/gtest.h>

#include <iomanip>

namespace {

// Builds the amount from text, so an expected value such as 0.1246 does not pass through a double
// first. The parse result is dereferenced unchecked, so the text must be a valid number.
Currency money(const char* text) { return *Currency::parse(text); }

// Sets the program-wide rounding methods for one test and puts them back.
class RoundingMethods {
public:
    // The initializer list runs before the body, so the old values are saved before they are
    // overwritten.
    RoundingMethods(int method, int receiptMethod) : saved_(RoundMethod), savedReceipt_(ReceiptRoundMethod) {
        RoundMethod = static_cast<std::int16_t>(method);
        ReceiptRoundMethod = static_cast<std::int16_t>(receiptMethod);
    }
    // Two guards can be alive in one scope, as in the receipt test. They are destroyed in reverse
    // order, so the later one puts back the values of the earlier one, which then restores the
    // original ones.
    ~RoundingMethods() {
        RoundMethod = saved_;
        ReceiptRoundMethod = savedReceipt_;
    }

private:
    std::int16_t saved_, savedReceipt_;
};

} // namespace

TEST(CommonUtil, RoundingIsExactDecimalByMethod) {
    struct Case {
        int method;
        // Zero rounds to whole units and a negative count to the left of the point: -1 turns 25
        // into 30.
        int digits;
        double x;
        double expected;
    } cases[] = {
        // Method 0 with decimals: halves to the even last digit.
        {0, 2, 0.125, 0.12}, {0, 2, 0.375, 0.38}, {0, 2, 0.1246, 0.12}, {0, 2, 1.005, 1.0},
        {0, 2, 0.1251, 0.13}, {0, 2, 0.135, 0.14}, {0, 1, -0.25, -0.2},
        // Method 0 without decimals: an exact half goes toward zero.
        {0, 0, 2.5, 2},      {0, 0, 3.5, 3},      {0, 0, -2.5, -2},    {0, 0, -3.5, -3},
        {0, 0, 247.5, 247},  {0, 0, 2.51, 3},     {0, 0, -3.6, -4},    {0, 0, 0.5, 0},
        // Method 1 without decimals: halves away from zero.
        {1, 0, 2.5, 3},      {1, 0, -2.5, -3},    {1, 0, -3.5, -4},    {1, 0, 0.4999, 0},
        {1, -1, 25, 30},
        // Method 1 with decimals: halves away from zero, and a remainder above
        // 0.45 of the last kept unit is lifted as well.
        {1, 2, 0.125, 0.13}, {1, 2, -0.125, -0.13}, {1, 2, 0.1246, 0.13}, {1, 2, -0.1246, -0.13},
        {1, 2, 0.1245, 0.12}, {1, 2, 0.1244, 0.12}, {1, 2, 0.135, 0.14},  {1, 1, 0.046, 0.1},
        {1, 2, 1.005, 1.01}, {1, 2, 1.15 * 0.3, 0.35}, {1, 2, 2.675, 2.68},
        // Exact values and zero pass unchanged.
        {0, 2, 0, 0}, {1, 2, 0, 0}, {1, 4, 12.34, 12.34},
    };
    // The decimal value decides, not its binary approximation: 1.005 is stored slightly below
    // 1.005, yet method 1 gives 1.01. For the 0.45 rule, 0.1246 leaves 0.46 of a hundredth and
    // rises to 0.13, while 0.1245 leaves exactly 0.45 and stays at 0.12.
    for (const auto& c : cases) {
        RoundingMethods methods(c.method, 0);
        EXPECT_DOUBLE_EQ(RoundToDigits(c.digits, c.x), c.expected)
            << "method " << c.method << ", digits " << c.digits << ", x " << c.x;
    }
}

TEST(CommonUtil, RoundingKeepsEveryDigitOfLargeValues) {
    // Values with more than fifteen significant digits: the digits the
    // precision keeps must come through unchanged under every method.
    struct Case {
        int digits;
        double x;
        double expected;
    } cases[] = {
        {2, 1234567890123456.0, 1234567890123456.0}, {0, 12345678901234568.0, 12345678901234568.0},
        {4, 123456789012.3456, 123456789012.3456},   {3, 9007199254740.993, 9007199254740.993},
        {1, -98765432109876.5, -98765432109876.5},   {2, 922337203685477.5, 922337203685477.5},
    };
    for (int method : {0, 1}) {
        RoundingMethods methods(method, 0);
        // Compared with EXPECT_EQ, because EXPECT_DOUBLE_EQ tolerates a difference of a few last
        // bits, and at this size those bits are the digits under test.
        for (const auto& c : cases)
            EXPECT_EQ(RoundToDigits(c.digits, c.x), c.expected)
                << "method " << method << ", digits " << c.digits << std::setprecision(17) << ", x " << c.x;
        EXPECT_EQ(RoundMoney(922337203685477.5), money("922337203685477.5")) << method;
        EXPECT_EQ(RoundMoney4(-123456789012.3456), money("-123456789012.3456")) << method;
        // Rounding still happens where the precision cuts the digits.
        EXPECT_EQ(RoundToDigits(0, 1234567890123456.0 + 0.5), 1234567890123456.0 + (method == 1 ? 1 : 0)) << method;
    }
    // Sixteen digits must come out in plain notation, without an exponent.
    EXPECT_EQ(FloatToSqlStr(1234567890123456.0), "1234567890123456");
    EXPECT_EQ(FloatToSqlStr(123456789.123456), "123456789.123456");
    // Cutting toward zero drops the final 6 and leaves .345, where rounding to nearest would give
    // .346.
    EXPECT_EQ(roundedDecimalText(123456789012.3456, 3, RoundingRule::TowardZero), "123456789012.345");
}

TEST(CommonUtil, MoneyRoundingGivesExactCurrency) {
    {
        // The guard lives as long as this block, so the next block starts again from the original
        // methods.
        RoundingMethods methods(0, 0);
        EXPECT_EQ(RoundMoney(0.0), Currency());
        EXPECT_EQ(RoundMoney(0.125), money("0.12"));
        EXPECT_EQ(RoundMoney(money("0.135")), money("0.14"));
        // Half of the fourth decimal goes to the even digit and gives 1.0000. Under method 1
        // below, the same value becomes 1.0001.
        EXPECT_EQ(RoundMoney4(1.00005), money("1"));
    }
    {
        RoundingMethods methods(1, 0);
        EXPECT_EQ(RoundMoney(0.0), Currency());
        EXPECT_EQ(RoundMoney(0.125), money("0.13"));
        EXPECT_EQ(RoundMoney(-0.125), money("-0.13"));
        EXPECT_EQ(RoundMoney(money("0.125")), money("0.13"));
        // The overload that takes Currency follows the same 0.45 rule as the one for doubles, for
        // negative amounts as well.
        EXPECT_EQ(RoundMoney(money("0.1246")), money("0.13"));
        EXPECT_EQ(RoundMoney(money("-0.1245")), money("-0.12"));
        EXPECT_EQ(RoundMoney4(1.00005), money("1.0001"));
        // The sum is slightly above 0.3 in binary. That tiny excess is far below 0.45 of a kopeck
        // and must not lift the result.
        EXPECT_EQ(RoundMoney(0.1 + 0.2), money("0.3"));
    }
}

TEST(CommonUtil, ReceiptSumByThirdDecimal) {
    struct Case {
        double x;
        const char* expected;
    } cases[] = {
        {0.999, "1"},     {0.994, "0.99"},    {0.29, "0.29"},    {-12.345, "-12.35"},
        {12.3449, "12.34"}, {12.345, "12.35"}, {0, "0"},          {-0.994, "-0.99"},
    };
    // With receipt method 1 the third decimal alone decides: 12.3449 has a 4 there and stays
    // 12.34, 12.345 has a 5 and becomes 12.35. Negative sums move away from zero in the same way.
    RoundingMethods methods(0, 1);
    for (const auto& c : cases) EXPECT_EQ(RoundReceiptSum(c.x), money(c.expected)) << c.x;

    // The unified method is the money rounding: the accountant method lifts
    // what the register's rule keeps.
    RoundingMethods unified(1, 0);
    // Receipt method 0 hands the sum to the general rule: 12.3449 leaves 0.49 of a kopeck, above
    // 0.45, and rises, while 12.3445 leaves exactly 0.45 and does not.
    EXPECT_EQ(RoundReceiptSum(12.3449), money("12.35"));
    EXPECT_EQ(RoundReceiptSum(12.3445), money("12.34"));
    EXPECT_EQ(RoundReceiptSum(0.125), money("0.13"));
}

TEST(CommonUtil, NumbersAndMoneyAsText) {
    EXPECT_EQ(FormatMoney(money("1234567.5")), "1 234 567.50");
    EXPECT_EQ(FormatMoney(money("0.5")), "0.50");
    EXPECT_EQ(FormatMoney(money("-1234")), "-1 234.00");
    EXPECT_EQ(FormatMoney(money("123456789012")), "123 456 789 012.00");
    EXPECT_EQ(FormatMoneyOrEmpty(Currency()), "");
    EXPECT_EQ(FormatMoneyOrEmpty(money("5")), "5.00");
    EXPECT_EQ(MoneyToStr(money("12.5000")), "12.5");
    EXPECT_EQ(MoneyToStr(Currency()), "0");

    // StrToMoney rounds what it reads, so the method has to be fixed here: 1234.565 gives 1234.57
    // under method 1, but would give 1234.56 under method 0.
    RoundingMethods methods(1, 0);
    EXPECT_EQ(StrToMoney(" 1 234.565 "), money("1234.57"));
    EXPECT_EQ(StrToMoney(""), Currency());
    // A comma is not taken as the decimal separator here and the whole text counts as unreadable.
    // VarToFloatSafe below does accept one.
    EXPECT_EQ(StrToMoney("12,5"), Currency());
    EXPECT_EQ(StrToMoney("abc"), Currency());

    EXPECT_DOUBLE_EQ(StrToFloatSafe("1 234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(StrToFloatSafe("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(""), 0);
    EXPECT_DOUBLE_EQ(StrToFloatSafe("1.2.3"), 0);
    // The standard C parsers read "nan" as a number. Here it must give 0, since a NaN would spread
    // through every sum it enters.
    EXPECT_DOUBLE_EQ(StrToFloatSafe("nan"), 0);

    EXPECT_EQ(StrToIntSafe(" 12 "), 12);
    EXPECT_EQ(StrToIntSafe("12a"), 0);
    EXPECT_EQ(StrToIntSafe("-7"), -7);
    EXPECT_EQ(StrToIntSafe(""), 0);
    // Too large for a 32-bit int: the result is 0, not the nearest limit.
    EXPECT_EQ(StrToIntSafe("99999999999"), 0);
    EXPECT_EQ(IntToStrSafe(0), "0");
    EXPECT_EQ(IntToStrSafe(-15), "-15");

    EXPECT_EQ(FloatToSqlStr(0), "0");
    EXPECT_EQ(FloatToSqlStr(12.5), "12.5");
    EXPECT_EQ(FloatToSqlStr(-0.1234567), "-0.123457");
    // Smaller than the six decimals written, so it becomes a plain "0" without exponent or sign.
    EXPECT_EQ(FloatToSqlStr(1e-9), "0");
    EXPECT_EQ(FloatToSqlStr(1234567.0), "1234567");

    EXPECT_EQ(DecimalDisplayFormat(0), ",0");
    EXPECT_EQ(DecimalDisplayFormat(1), ",0.0");
    EXPECT_EQ(DecimalDisplayFormat(2), ",0.00");
    // The first two decimals are always displayed; those from the third on are optional and appear
    // only when they are not zero.
    EXPECT_EQ(DecimalDisplayFormat(5), ",0.00###");

    // Case and surrounding spaces do not matter, but the English "yes" and "Y" are not among the
    // accepted words.
    for (const char* yes : {"1", "да", " Да ", "д", "t", "True"}) EXPECT_TRUE(StrToBoolRus(yes)) << yes;
    for (const char* no : {"0", "нет", "", "yes", "Y"}) EXPECT_FALSE(StrToBoolRus(no)) << no;
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(CommonUtil, DatesReadSafelyAndShowEmptyDateAsNothing) {
    const TDateTime feb1 = TDateTime::fromDate(2024, 2, 1);
    struct Case {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"01.02.2024", feb1},
        {"1.2.2024", feb1},
        {"01/02/2024", feb1},
        {"01.02.2024 13:45:10", feb1},
        {"", TDateTime()},
        {"31.02.2024", TDateTime()},
        {"abc", TDateTime()},
        {"01.13.2024", TDateTime()},
    };
    // A default TDateTime stands for "no date", and unreadable text gives the same value. A day
    // that does not exist, such as 31.02, is refused and not carried over into March, and a time
    // after the date is dropped.
    for (const auto& c : cases) EXPECT_EQ(StrToDateSafe(c.text), c.expected) << c.text;

    TDateTime stamp = StrToDateTimeSafe("01.02.2024 13:45:10");
    EXPECT_EQ(DateTimeToStrOrEmpty(stamp), "01.02.2024 13:45:10");
    EXPECT_EQ(StrToDateTimeSafe("bad"), TDateTime());
    EXPECT_EQ(DateOnly(stamp), feb1);
    EXPECT_EQ(YearOfDate(stamp), 2024);
    EXPECT_EQ(MonthOfDate(stamp), 2);

    EXPECT_EQ(DateToStrOrEmpty(TDateTime()), "");
    // Half a day past day zero is noon without a date, so it still counts as empty.
    EXPECT_EQ(DateToStrOrEmpty(TDateTime(0.5)), "");
    EXPECT_EQ(DateToStrOrEmpty(feb1), "01.02.2024");
    EXPECT_EQ(DateTimeToStrOrEmpty(TDateTime()), "");

    // An empty bound leaves that side of the period open. A given start date belongs to the period
    // itself, as the next line shows.
    EXPECT_TRUE(DateInPeriod(feb1, TDateTime(), TDateTime()));
    EXPECT_TRUE(DateInPeriod(feb1, feb1, TDateTime()));
    EXPECT_FALSE(DateInPeriod(feb1, feb1 + 1, TDateTime()));
    EXPECT_FALSE(DateInPeriod(feb1, TDateTime(), feb1 - 1));
    EXPECT_TRUE(DateInPeriod(feb1, feb1 - 1, feb1 + 1));
}

TEST(CommonUtil, VariantsConvertWithoutRaising) {
    EXPECT_TRUE(VarIsEmptyOrNull(Variant()));
    EXPECT_TRUE(VarIsEmptyOrNull(Variant::null()));
    EXPECT_FALSE(VarIsEmptyOrNull(Variant("")));

    EXPECT_TRUE(VarIsEmptyDate(Variant::null()));
    // Text counts as an empty date even when it can be read as one, although VarToDateSafe below
    // converts the same string.
    EXPECT_TRUE(VarIsEmptyDate(Variant("01.02.2024")));
    EXPECT_TRUE(VarIsEmptyDate(Variant(TDateTime())));
    EXPECT_FALSE(VarIsEmptyDate(Variant(TDateTime::fromDate(2024, 2, 1))));

    EXPECT_TRUE(VarToBoolSafe(Variant(true)));
    EXPECT_TRUE(VarToBoolSafe(Variant(5)));
    EXPECT_TRUE(VarToBoolSafe(Variant("True")));
    EXPECT_FALSE(VarToBoolSafe(Variant("вздор")));
    EXPECT_FALSE(VarToBoolSafe(Variant::null()));

    EXPECT_EQ(VarToIntDef(Variant::null(), 7), 7);
    EXPECT_EQ(VarToIntDef(Variant("12"), 7), 12);
    // The default replaces Null but not bad text, which raises. VarToIntSafe is the variant that
    // turns bad text into 0.
    EXPECT_THROW(VarToIntDef(Variant("12a"), 7), EConvertError);
    EXPECT_EQ(VarToIntSafe(Variant("12a")), 0);
    EXPECT_EQ(VarToIntSafe(Variant(2.5)), 2);
    EXPECT_EQ(VarToIntSafe(Variant(true)), 1);

    EXPECT_DOUBLE_EQ(VarToFloatSafe(Variant("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(VarToFloatSafe(Variant(0.1)), 0.1);
    EXPECT_DOUBLE_EQ(VarToFloatSafe(Variant(money("2.25"))), 2.25);
    EXPECT_DOUBLE_EQ(VarToFloatSafe(Variant::null()), 0);

    EXPECT_EQ(VarToDateSafe(Variant("01.02.2024")), TDateTime::fromDate(2024, 2, 1));
    EXPECT_EQ(VarToDateSafe(Variant(TDateTime::fromDateTime(2024, 2, 1, 10, 0, 0))), TDateTime::fromDate(2024, 2, 1));
    EXPECT_EQ(VarToDateSafe(Variant::null()), TDateTime());
    // A plain number is taken as a count of days. The fraction is the time of day and is dropped.
    EXPECT_EQ(VarToDateSafe(Variant(TDateTime::fromDate(2024, 2, 1).Value + 0.5)), TDateTime::fromDate(2024, 2, 1));
    EXPECT_EQ(VarToDateSafe(Variant(45323)), TDateTime::fromDate(2024, 2, 1));
}

TEST(CommonUtil, AmountsInRussianWords) {
    struct NumberCase {
        std::int64_t n;
        const char* words;
    } numbers[] = {
        {0, "Ноль"},
        {1, "один"},
        {12, "двенадцать"},
        {21, "двадцать один"},
        {100, "сто"},
        {115, "сто пятнадцать"},
        {1000, "одна тысяча"},
        {2000, "две тысячи"},
        {5000, "пять тысяч"},
        {11000, "одиннадцать тысяч"},
        {21000, "двадцать одна тысяча"},
        {1000000, "один миллион"},
        {2000000011, "два миллиарда одиннадцать"},
        {1001001, "один миллион одна тысяча один"},
        {-5, "минус пять"},
    };
    // The thousands are feminine in Russian, hence "одна" and "две" there but "один" for the
    // millions. 11 takes the plural form "тысяч", while 21 follows its last digit. Groups of zeros
    // are skipped, as in 2000000011. Zero is the one result that starts with a capital.
    for (const auto& c : numbers) EXPECT_EQ(NumberInWords(c.n), c.words) << c.n;

    struct MoneyCase {
        const char* amount;
        const char* words;
    } amounts[] = {
        {"1.05", "Один рубль 05 копеек"},
        {"0.50", "Ноль рублей 50 копеек"},
        {"2", "Два рубля 00 копеек"},
        {"11", "Одиннадцать рублей 00 копеек"},
        {"21", "Двадцать один рубль 00 копеек"},
        {"112.21", "Сто двенадцать рублей 21 копейка"},
        {"1000.03", "Одна тысяча рублей 03 копейки"},
        {"2000000011", "Два миллиарда одиннадцать рублей 00 копеек"},
        {"0.9951", "Один рубль 00 копеек"},
        {"-3.5", "Минус три рубля 50 копеек"},
    };
    // Unlike NumberInWords, the text starts with a capital for any amount. Kopecks stay as two
    // digits, and the word after them agrees with the number. In 0.9951 the 99.51 kopecks round to
    // 100 and carry into a full rouble; no guard is needed, since both methods give 1.00 here.
    for (const auto& c : amounts) EXPECT_EQ(MoneyInWords(money(c.amount)), c.words) << c.amount;
}
