/*
 * Rounds doubles as the decimals they stand for, and implements money as a 64-bit count of
 * ten-thousandths. A double is first written out as decimal digits, and one shared function
 * decides from the dropped digits whether the kept ones go up. Conversion from double to money
 * goes through that rounded text and the parser, so both entry points share one range check.
 * Products and quotients are formed in 128 bits and checked when they return to 64.
 */
#include "platform/value/Currency.h"
#include "platform/value/RoundedDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Int128 = __int128;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Divides and rounds the quotient half away from zero.
Int128 divideRounded(Int128 num, Int128 den) {
    // Division cuts toward zero and the remainder takes the sign of num: -25 / 10 gives -2 and -5,
    // and twice 5 reaches 10, so the result is -3. The direction comes from the signs of the
    // operands because q may be 0, as in -1 / 2, which gives -1. den must not be 0.
    Int128 q = num / den;
    Int128 r = num % den;
    if (r < 0) r = -r;
    Int128 absDen = den < 0 ? -den : den;
    if (2 * r >= absDen) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return q;
}

std::int64_t toTicks(Int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("Currency value out of range");
    return static_cast<std::int64_t>(v);
}

// Whether the magnitude goes up, from the dropped decimal digits (the first
// dropped one first; fewer digits than needed read as zeros).
bool roundsUp(RoundingRule rule, std::string_view dropped, bool lastKeptOdd) {
    // Positions past the end read as '0', so an empty tail means nothing was dropped.
    auto digit = [&](std::size_t i) { return i < dropped.size() ? dropped[i] : '0'; };
    auto nonZeroFrom = [&](std::size_t i) {
        return i < dropped.size() && dropped.find_first_not_of('0', i) != std::string_view::npos;
    };
    const char first = digit(0);
    switch (rule) {
    case RoundingRule::TowardZero:
        return false;
    case RoundingRule::HalfAwayFromZero:
        return first >= '5';
    case RoundingRule::HalfEven:
        // A tie is a 5 with only zeros after it: "50" goes up after an odd digit and stays after
        // an even one, while "501" is past the half and goes up.
        return first > '5' || (first == '5' && (nonZeroFrom(1) || lastKeptOdd));
    case RoundingRule::HalfTowardZero:
        return first > '5' || (first == '5' && nonZeroFrom(1));
    case RoundingRule::AwayAboveFortyFive: {
        // Any first digit but 4 settles it. After a 4 the next digits decide: "45" stays, "451"
        // and "46" go up.
        if (first != '4') return first >= '5';
        const char second = digit(1);
        return second > '5' || (second == '5' && nonZeroFrom(2));
    }
    }
    return false;
}

// The decimal digits of |x| and its decimal exponent (x = d.ddd... * 10^exponent):
// with `significant` digits, or the shortest that reads back as x when 0.
void decimalDigits(double x, int significant, std::string& mantissa, int& exponent) {
    // For -12.35 the text is "-1.235e+01", which leaves the mantissa "1235" and the exponent 1;
    // the caller keeps the sign.
    char buf[64];
    auto res = significant > 0
                   ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, significant - 1)
                   : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    if (text.front() == '-') text.remove_prefix(1);
    auto ePos = text.find('e');
    mantissa.clear();
    for (char c : text.substr(0, ePos))
        if (c != '.') mantissa += c;
    exponent = 0;
    auto expText = text.substr(ePos + 1);
    // from_chars accepts a minus but no plus sign.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
}

} // namespace

std::string roundedDecimalText(double x, int digits, RoundingRule rule) {
    if (!std::isfinite(x)) throw std::domain_error("not a finite number");
    if (x == 0) return "0";
    // Beyond the decimal exponents a double can have, so the result is unchanged, while the sum
    // with point below cannot overflow.
    digits = std::clamp(digits, -400, 400);
    const bool negative = x < 0;

    // Fifteen significant digits, the most a double keeps of any decimal:
    // 2.675 (stored as 2.67499999...) reads as the half it was meant to be.
    std::string mantissa;
    int exponent = 0;
    decimalDigits(x, 15, mantissa, exponent);
    // The value is 0.mantissa * 10^point.
    int point = exponent + 1;
    // How many digits of the mantissa survive. For 2.675 to two decimals point is 1 and keep is 3:
    // "267" stays, "5000..." is dropped, and half to even gives 268, thus "2.68".
    int keep = point + digits;
    if (keep >= 15) {
        // The precision keeps fifteen digits or more, which the reading above
        // would already have rounded: work from the shortest decimal that is
        // exactly this double instead (1234567890123456 stays itself).
        decimalDigits(x, 0, mantissa, exponent);
        point = exponent + 1;
        keep = point + digits;
    }
    std::string kept;
    // No digit lies beyond the precision, so there is nothing to round.
    if (keep >= static_cast<int>(mantissa.size())) {
        kept = mantissa;
    } else if (keep < 0) {
        // The value is below a tenth of the last kept unit, which no rule rounds up: 0.001 to one
        // decimal has keep -1.
        return "0";
    } else {
        kept = mantissa.substr(0, static_cast<std::size_t>(keep));
        // With keep 0 no digit is kept, and the implied last digit 0 counts as even.
        bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
        if (roundsUp(rule, std::string_view(mantissa).substr(static_cast<std::size_t>(keep)), lastOdd)) {
            int i = static_cast<int>(kept.size()) - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++kept[static_cast<std::size_t>(i)];
            } else {
                // The carry ran through every kept digit: 9.99 to one decimal keeps "99", which
                // becomes "100" with point 2, so "10". With nothing kept, 0.06 to one decimal gets
                // its "1" here and becomes "0.1".
                kept.insert(kept.begin(), '1');
                ++point;
            }
        }
    }

    std::string whole, fraction;
    int len = static_cast<int>(kept.size());
    if (point <= 0) {
        whole = "0";
        // The zeros between the decimal point and the first digit: "12" with point -2 is 0.0012.
        fraction = std::string(static_cast<std::size_t>(-point), '0') + kept;
    } else if (point >= len) {
        // Zeros fill the places rounded away: 1250 to -2 digits keeps "12" under half to even and
        // gives "1200".
        whole = kept + std::string(static_cast<std::size_t>(point - len), '0');
    } else {
        whole = kept.substr(0, static_cast<std::size_t>(point));
        fraction = kept.substr(static_cast<std::size_t>(point));
    }
    auto firstNonZero = whole.find_first_not_of('0');
    // If no digit was kept, whole can be zeros alone: 30 to -2 digits gives "00", which becomes
    // "0".
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Returned before the sign is added, so a negative value rounded away gives "0" and not "-0".
    if (whole == "0" && fraction.empty()) return "0";
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

double roundedDecimal(double x, int digits, RoundingRule rule) {
    if (!std::isfinite(x)) throw std::domain_error("not a finite number");
    if (x == 0) return 0;
    // The result is K / 10^digits for the integer K of the digits kept; with
    // both exact doubles the division gives the double nearest to that
    // decimal, as reading its text does. Fewer than fifteen digits kept, as
    // roundedDecimalText reads them: K stays far below 2^53.
    constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // A shortcut without building strings for the common precisions; the digit count and the
    // rounding rule are those of roundedDecimalText, so both give the same decimal.
    if (digits >= 0 && digits <= 15) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
        std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
        const bool negative = text.front() == '-';
        if (negative) text.remove_prefix(1);
        // "d.dddddddddddddde[+-]x": fifteen digits and the exponent.
        char mantissa[15];
        mantissa[0] = text[0];
        for (int i = 1; i < 15; ++i) mantissa[i] = text[static_cast<std::size_t>(i) + 1];
        // One digit, the point, fourteen digits and the 'e' fill positions 0 to 16, so the
        // exponent starts at 17.
        std::string_view expText = text.substr(17);
        if (expText.front() == '+') expText.remove_prefix(1);
        int exponent = 0;
        std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        const int keep = exponent + 1 + digits;
        if (keep < 0) return 0;
        if (keep < 15) {
            std::uint64_t kept = 0;
            for (int i = 0; i < keep; ++i) kept = kept * 10 + static_cast<std::uint64_t>(mantissa[i] - '0');
            const bool lastOdd = keep > 0 && (mantissa[keep - 1] - '0') % 2 == 1;
            // Going up is a plain increment here, as the integer carries by itself: 999 becomes
            // 1000.
            if (roundsUp(rule, std::string_view(mantissa + keep, static_cast<std::size_t>(15 - keep)), lastOdd)) ++kept;
            // Avoids a negative zero when a small negative value is rounded away.
            if (kept == 0) return 0;
            const double r = static_cast<double>(kept) / kPowers[digits];
            return negative ? -r : r;
        }
    }
    // Reached for precisions outside the table and for results of fifteen digits or more, where
    // the text version works from the shortest decimal.
    const std::string text = roundedDecimalText(x, digits, rule);
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return r;
}

Currency Currency::fromDouble(double x, RoundingRule rule) {
    // Tested here because roundedDecimalText would raise std::domain_error for the same input.
    if (!std::isfinite(x)) throw std::overflow_error("Currency value out of range");
    auto c = parse(roundedDecimalText(x, 4, rule));
    // The rounded text is well formed, so a failed parse means the value is out of range.
    if (!c) throw std::overflow_error("Currency value out of range");
    return *c;
}

std::optional<Currency> Currency::parse(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Int128 ticks = 0;
    int digitCount = 0;
    int decimals = -1; // -1: no separator seen yet
    std::string dropped;
    // One above the largest int64, since the negative side reaches one further.
    const Int128 limit = Int128(std::numeric_limits<std::int64_t>::max()) + 1;
    for (char c : text) {
        if (c == '.') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        ++digitCount;
        if (decimals >= 4) {
            // Two digits and a mark for anything not zero after them.
            if (dropped.size() < 2) dropped += c;
            else if (c != '0' && dropped.size() == 2) dropped += '1';
            ++decimals;
            continue;
        }
        ticks = ticks * 10 + (c - '0');
        // A coarse bound that keeps a long row of digits from overflowing 128 bits; the exact
        // range is tested at the end.
        if (ticks > limit * 10000) return std::nullopt;
        if (decimals >= 0) ++decimals;
    }
    // Rejects an empty text, a lone sign and a lone point; "5." and ".5" have a digit and pass.
    if (digitCount == 0) return std::nullopt;
    int kept = decimals < 0 ? 0 : std::min(decimals, 4);
    // Scales to ten-thousandths: "12.5" arrives as 125 with one decimal and becomes 125000.
    for (int i = kept; i < 4; ++i) ticks *= 10;
    // Rounding works on the magnitude, before the sign is applied. Digits are dropped only after
    // four decimals were read, so the parity of ticks is that of the last kept digit.
    if (roundsUp(RoundingRule::HalfEven, dropped, ticks % 2 == 1)) ++ticks;
    if (negative) ticks = -ticks;
    if (ticks > std::numeric_limits<std::int64_t>::max() || ticks < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(ticks));
}

std::string Currency::toString() const {
    std::string s = toFixed(4);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Currency::toFixed(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    // May raise std::overflow_error near the ends of the range. The sign is read from the rounded
    // value, so -0.001 with two decimals gives "0.00".
    Currency r = rounded(decimals, RoundingRule::HalfAwayFromZero);
    Int128 v = r.ticks_;
    bool negative = v < 0;
    // In 128 bits even the lowest int64 can be negated.
    if (negative) v = -v;
    auto whole = static_cast<unsigned long long>(v / Scale);
    auto frac = static_cast<unsigned long long>(v % Scale);
    std::string out = negative ? "-" : "";
    out += std::to_string(whole);
    if (decimals > 0) {
        std::string f = std::to_string(frac);
        // Leading zeros of the fraction are put back: 5 ticks are "0005". After the rounding the
        // digits cut off below are zeros.
        f = std::string(4 - f.size(), '0') + f;
        out += "." + f.substr(0, static_cast<std::size_t>(decimals));
    }
    return out;
}

Currency Currency::rounded(int decimals, RoundingRule rule) const {
    if (decimals >= 4) return *this;
    // At -14 the unit is 10^18 ticks, the largest power of ten that fits into 64 bits; lower
    // values act as -14.
    decimals = std::max(decimals, -14);
    Int128 unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    Int128 v = ticks_;
    Int128 q = v / unit;
    Int128 r = v % unit;
    Int128 absR = r < 0 ? -r : r;
    bool up = false;
    switch (rule) {
    case RoundingRule::TowardZero: up = false; break;
    case RoundingRule::HalfAwayFromZero: up = 2 * absR >= unit; break;
    case RoundingRule::HalfEven:
        // Compared with 0, not 1, because the remainder of a negative odd q is -1.
        up = 2 * absR > unit || (2 * absR == unit && (q % 2 != 0));
        break;
    case RoundingRule::HalfTowardZero: up = 2 * absR > unit; break;
    // 0.45 of the unit in whole numbers: to two decimals the unit is 100 ticks, so a remainder of
    // 45 stays and 46 goes up.
    case RoundingRule::AwayAboveFortyFive: up = 100 * absR > 45 * unit; break;
    }
    // The sign is taken from v because q is 0 for values smaller than one unit.
    if (up) q += v < 0 ? -1 : 1;
    return fromRaw(toTicks(q * unit));
}

Currency Currency::operator-() const {
    // The lowest int64 has no positive counterpart.
    if (ticks_ == std::numeric_limits<std::int64_t>::min()) throw std::overflow_error("Currency value out of range");
    return fromRaw(-ticks_);
}

Currency& Currency::operator+=(Currency other) {
    // The builtin reports overflow, where a plain signed addition would be undefined.
    if (__builtin_add_overflow(ticks_, other.ticks_, &ticks_)) throw std::overflow_error("Currency value out of range");
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    if (__builtin_sub_overflow(ticks_, other.ticks_, &ticks_)) throw std::overflow_error("Currency value out of range");
    return *this;
}

Currency operator*(Currency a, std::int64_t n) {
    return Currency::fromRaw(toTicks(Int128(a.ticks_) * n));
}

Currency operator*(Currency a, Currency b) {
    // Both factors carry the scale, so one is divided out: 1.5 * 2.25 is 15000 * 22500 / 10000 =
    // 33750, which is 3.375.
    return Currency::fromRaw(toTicks(divideRounded(Int128(a.ticks_) * b.ticks_, Currency::Scale)));
}

Currency operator/(Currency a, Currency b) {
    if (b.ticks_ == 0) throw std::domain_error("Currency division by zero");
    // The numerator is scaled first, as the two scales cancel in the division: 1 / 3 is 100000000
    // / 30000, rounded to 3333, or 0.3333.
    return Currency::fromRaw(toTicks(divideRounded(Int128(a.ticks_) * Currency::Scale, b.ticks_)));
}

Currency operator/(Currency a, std::int64_t n) {
    if (n == 0) throw std::domain_error("Currency division by zero");
    // A plain number carries no scale, so the ticks are divided directly: 10 / 3 is 100000 / 3,
    // rounded to 33333, or 3.3333.
    return Currency::fromRaw(toTicks(divideRounded(Int128(a.ticks_), n)));
}
