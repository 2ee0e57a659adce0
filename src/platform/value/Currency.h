#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// How a value that lies exactly half-way between two results is decided.
enum class RoundingRule {
    HalfEven,          // 2.5 -> 2, 3.5 -> 4 (the "bank" rule)
    HalfAwayFromZero,  // 2.5 -> 3, -2.5 -> -3 (the "accountant" rule)
    TowardZero,        // plain cut of the dropped digits
    HalfTowardZero,    // 2.5 -> 2, -2.5 -> -2, 2.51 -> 3
    // Away from zero once the dropped part is more than 0.45 of the last kept
    // unit: to two decimals 0.1246 -> 0.13 and 0.125 -> 0.13, 0.1245 -> 0.12.
    AwayAboveFortyFive,
};

// Rounds the decimal value that `x` stands for to `digits` decimals (a negative
// `digits` rounds to tens, hundreds, ...) and returns it as plain decimal text
// ("-12.35", "0", "1200"), with no exponent and no trailing zeros.
//
// A double rarely holds the decimal the user typed or a calculation meant
// (0.345 is stored as 0.34499999999999997...), so the value is first taken
// with 15 significant digits, the precision a double keeps for any decimal, and
// rounding then works on those decimal digits exactly. When the result keeps
// 15 digits or more (large amounts, many decimals), the shortest decimal that
// is exactly the double is taken instead, so no digit the precision keeps is
// changed: 1234567890123456 rounded to 2 decimals stays 1234567890123456.
std::string roundedDecimalText(double x, int digits, RoundingRule rule);

// Money: an exact fixed-point value with four decimals, kept as a 64-bit count
// of ten-thousandths. Arithmetic is exact; products and quotients are rounded to
// four decimals half away from zero. Overflow raises std::overflow_error.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() noexcept = default;
    // A whole amount: Currency(5) is 5.0000.
    constexpr explicit Currency(std::int64_t whole) : ticks_(checkedWhole(whole)) {}

    static constexpr Currency fromRaw(std::int64_t ticks) noexcept {
        Currency c;
        c.ticks_ = ticks;
        return c;
    }
    // The decimal value of `x` (see roundedDecimalText) rounded to four decimals.
    // NaN, infinities and values out of range raise std::overflow_error.
    static Currency fromDouble(double x, RoundingRule rule = RoundingRule::HalfEven);
    // Reads "[+|-]digits[.digits]" with "." as separator (surrounding blanks
    // allowed). Decimals beyond the fourth are rounded half to even. Anything
    // else, or a value out of range, gives nullopt.
    static std::optional<Currency> parse(std::string_view text);

    constexpr std::int64_t raw() const noexcept { return ticks_; }
    double toDouble() const noexcept { return static_cast<double>(ticks_) / Scale; }
    // Integer part (toward zero) and the fractional ticks (same sign as the value).
    constexpr std::int64_t wholePart() const noexcept { return ticks_ / Scale; }
    constexpr std::int64_t fractionTicks() const noexcept { return ticks_ % Scale; }

    // Shortest decimal text: "12.5", "-0.0001", "0".
    std::string toString() const;
    // Fixed number of decimals (0..4), "." as separator: toFixed(2) of 12.5 is "12.50".
    // Fewer decimals than stored round half away from zero.
    std::string toFixed(int decimals) const;

    Currency rounded(int decimals, RoundingRule rule) const;

    constexpr bool isZero() const noexcept { return ticks_ == 0; }

    friend constexpr auto operator<=>(Currency, Currency) noexcept = default;
    friend constexpr bool operator==(Currency, Currency) noexcept = default;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, std::int64_t n);
    friend Currency operator*(std::int64_t n, Currency a) { return a * n; }
    friend Currency operator*(Currency a, Currency b);
    // Division by zero raises std::domain_error.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, std::int64_t n);

private:
    static constexpr std::int64_t checkedWhole(std::int64_t whole) {
        if (whole > INT64_MAX / Scale || whole < INT64_MIN / Scale)
            throw std::overflow_error("Currency value out of range");
        return whole * Scale;
    }

    std::int64_t ticks_ = 0;
};
