#include "platform/db/Value.h"

#include "platform/db/FieldText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace qx::db {

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 30.12.1899 counted from 1970-01-01.
constexpr int64_t kEpoch1899 = -25569;

// The calendar the program keeps: 01.01.0001 to 31.12.9999, as days from 30.12.1899.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;

bool validCalendarDate(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    return m != 2 || d != 29 || (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

std::string trimNumber(std::string s) {
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string formatScaled(int64_t unscaled, int scale) {
    if (scale <= 0) return std::to_string(unscaled * pow10(-scale));
    const bool neg = unscaled < 0;
    const uint64_t mag = neg ? 0 - static_cast<uint64_t>(unscaled) : static_cast<uint64_t>(unscaled);
    const uint64_t p = static_cast<uint64_t>(pow10(scale));
    std::string frac = std::to_string(mag % p);
    frac.insert(0, static_cast<size_t>(scale) - frac.size(), '0');
    return trimNumber((neg ? "-" : "") + std::to_string(mag / p) + "." + frac);
}

double parseDouble(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    if (b == e) return 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e)
        throw std::invalid_argument("'" + s + "' is not a valid number");
    return v;
}

// The nearest integer; a value beyond the 64-bit range (or not a number) raises.
int64_t roundToInt64(double v) {
    if (!(std::fabs(v) < 9.2e18)) throw std::out_of_range("number out of the integer range");
    return std::llround(v);
}

} // namespace

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec) {
    // Parts out of range are refused, never rolled over into the next month or day.
    if (!validCalendarDate(year, month, day))
        throw std::invalid_argument("invalid date " + std::to_string(day) + "." + std::to_string(month) + "." +
                                    std::to_string(year));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw std::invalid_argument("invalid time " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                    std::to_string(second));
    DateTime dt;
    dt.days = static_cast<int32_t>(daysFromCivil(year, static_cast<unsigned>(month),
                                                 static_cast<unsigned>(day)) - kEpoch1899);
    dt.ticks = static_cast<uint32_t>(((hour * 60 + minute) * 60 + second)) * kTicksPerSecond +
               static_cast<uint32_t>(msec) * 10;
    return dt;
}

void DateTime::toParts(int& year, int& month, int& day) const {
    civilFromDays(int64_t{days} + kEpoch1899, year, month, day);
}

void DateTime::timeParts(int& hour, int& minute, int& second, int& msec) const {
    uint32_t t = ticks;
    msec = static_cast<int>((t % kTicksPerSecond) / 10);
    t /= kTicksPerSecond;
    second = static_cast<int>(t % 60);
    t /= 60;
    minute = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

double DateTime::toDouble() const {
    const double frac = static_cast<double>(ticks) / kTicksPerDay;
    // Before 30.12.1899 the fraction counts away from zero, as the classic format has it.
    return days >= 0 ? days + frac : days - frac;
}

DateTime DateTime::fromDouble(double value) {
    if (!std::isfinite(value) || value < static_cast<double>(kFirstDay) - 1 || value > static_cast<double>(kLastDay) + 1)
        throw std::out_of_range("date value out of range");
    DateTime dt;
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    dt.days = static_cast<int32_t>(whole);
    auto ticks = static_cast<int64_t>(std::llround(frac * kTicksPerDay));
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        dt.days += value >= 0 ? 1 : -1;
    }
    dt.ticks = static_cast<uint32_t>(ticks);
    if (dt.days < kFirstDay || dt.days > kLastDay) throw std::out_of_range("date value out of range");
    return dt;
}

int64_t Decimal::toScaled4() const {
    if (scale == 4) return unscaled;
    if (scale < 4) {
        int64_t r = 0;
        if (__builtin_mul_overflow(unscaled, pow10(4 - scale), &r))
            throw std::out_of_range("number out of range for four decimals");
        return r;
    }
    const int64_t p = pow10(scale - 4);
    int64_t q = unscaled / p;
    const int64_t r = unscaled % p;
    if (2 * (r < 0 ? -r : r) >= p) q += unscaled < 0 ? -1 : 1;
    return q;
}

double Decimal::toDouble() const {
    return static_cast<double>(unscaled) / static_cast<double>(pow10(scale > 0 ? scale : 0)) *
           static_cast<double>(pow10(scale < 0 ? -scale : 0));
}

int64_t Value::asInt64() const {
    return std::visit([](const auto& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, double>) return roundToInt64(v);
        else if constexpr (std::is_same_v<T, Decimal>) {
            const int64_t s4 = v.toScaled4();
            const int64_t half = s4 % 10000 >= 5000 ? 1 : s4 % 10000 <= -5000 ? -1 : 0;
            return s4 / 10000 + half;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return roundToInt64(parseDouble(v));
        } else if constexpr (std::is_same_v<T, Blob>) {
            throw std::invalid_argument("a blob is not a number");
        } else return v.value.days;
    }, v_);
}

double Value::asDouble() const {
    return std::visit([](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, int64_t>) return static_cast<double>(v);
        else if constexpr (std::is_same_v<T, double>) return v;
        else if constexpr (std::is_same_v<T, Decimal>) return v.toDouble();
        else if constexpr (std::is_same_v<T, std::string>) return parseDouble(v);
        else if constexpr (std::is_same_v<T, Blob>) throw std::invalid_argument("a blob is not a number");
        else return v.value.toDouble();
    }, v_);
}

int64_t Value::asScaled4() const {
    const auto outOfRange = [this] { return std::out_of_range("'" + asString() + "' is out of range for money"); };
    if (is<Decimal>()) return get<Decimal>().toScaled4();
    if (is<int64_t>()) {
        int64_t r = 0;
        if (__builtin_mul_overflow(get<int64_t>(), int64_t{10000}, &r)) throw outOfRange();
        return r;
    }
    if (is<std::string>()) {
        // Parse text exactly, without going through a binary float.
        std::string s = get<std::string>();
        size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
        if (b == std::string::npos) return 0;
        s = s.substr(b, e - b + 1);
        bool neg = false;
        size_t i = 0;
        if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
        int64_t whole = 0, frac = 0;
        int fracDigits = 0;
        bool digits = false, round = false;
        for (; i < s.size() && s[i] != '.' && s[i] != ','; ++i) {
            if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("'" + s + "' is not a valid number");
            if (__builtin_mul_overflow(whole, int64_t{10}, &whole) || __builtin_add_overflow(whole, int64_t{s[i] - '0'}, &whole))
                throw outOfRange();
            digits = true;
        }
        if (i < s.size()) ++i;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("'" + s + "' is not a valid number");
            digits = true;
            if (fracDigits < 4) { frac = frac * 10 + (s[i] - '0'); ++fracDigits; }
            else if (fracDigits == 4) { round = s[i] >= '5'; ++fracDigits; }
        }
        if (!digits) throw std::invalid_argument("'" + s + "' is not a valid number");
        while (fracDigits < 4) { frac *= 10; ++fracDigits; }
        int64_t r = 0;
        if (__builtin_mul_overflow(whole, int64_t{10000}, &r) || __builtin_add_overflow(r, frac + (round ? 1 : 0), &r))
            throw outOfRange();
        return neg ? -r : r;
    }
    // Money kept as a binary float by the database (dialect 1 numerics):
    // the nearest 4-decimal value is the one that was stored.
    const double scaled = asDouble() * 10000.0;
    if (!(std::fabs(scaled) < 9.2e18)) throw outOfRange();
    return std::llround(scaled);
}

bool Value::asBool() const {
    if (is<std::string>()) {
        const std::string& s = get<std::string>();
        return !s.empty() && (s[0] == '1' || s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
    }
    if (isNull()) return false;
    if (is<bool>()) return get<bool>();
    return asDouble() != 0;
}

std::string Value::asString() const {
    return std::visit([](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        char buf[64];
        if constexpr (std::is_same_v<T, Null>) return {};
        else if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) {
            std::snprintf(buf, sizeof buf, "%.15g", v);
            return buf;
        } else if constexpr (std::is_same_v<T, Decimal>) return formatScaled(v.unscaled, v.scale);
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, Blob>) return v.bytes;
        else {
            int y, m, d, hh, mi, ss, ms;
            v.value.toParts(y, m, d);
            v.value.timeParts(hh, mi, ss, ms);
            if constexpr (std::is_same_v<T, Date>) {
                std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
            } else if constexpr (std::is_same_v<T, Time>) {
                std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, mi, ss);
            } else {
                if (v.value.ticks == 0)
                    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
                else
                    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, m, y, hh, mi, ss);
            }
            return buf;
        }
    }, v_);
}

DateTime Value::asDateTime() const {
    if (is<Date>()) return get<Date>().value;
    if (is<Time>()) return get<Time>().value;
    if (is<TimeStamp>()) return get<TimeStamp>().value;
    if (isNull()) return {};
    if (is<std::string>()) {
        const std::string& s = get<std::string>();
        auto dt = parseDateTime(s);
        if (!dt) throw std::invalid_argument("'" + s + "' is not a valid date");
        return *dt;
    }
    return DateTime::fromDouble(asDouble());
}

::Variant toVariant(const Value& v) {
    return std::visit([](const auto& x) -> ::Variant {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) return ::Variant::null();
        else if constexpr (std::is_same_v<T, Decimal>) return ::Variant(Currency::fromRaw(x.toScaled4()));
        else if constexpr (std::is_same_v<T, Date>) return ::Variant::date(TDateTime(x.value.toDouble()), DatePart::Date);
        else if constexpr (std::is_same_v<T, Time>) return ::Variant::date(TDateTime(x.value.toDouble()), DatePart::Time);
        else if constexpr (std::is_same_v<T, TimeStamp>) return ::Variant(TDateTime(x.value.toDouble()));
        else if constexpr (std::is_same_v<T, Blob>) return ::Variant(x.bytes);
        else return ::Variant(x);
    }, v.storage());
}

Value toDbValue(const ::Variant& v) {
    switch (v.kind()) {
    case ::Variant::Kind::Unassigned:
    case ::Variant::Kind::Null: return Value();
    case ::Variant::Kind::Bool: return Value(*v.asBool());
    case ::Variant::Kind::Int: return Value(static_cast<long long>(*v.asInt()));
    case ::Variant::Kind::Float: return Value(*v.asFloat());
    case ::Variant::Kind::Money: return Value(Decimal::fromScaled4(v.asMoney()->raw()));
    case ::Variant::Kind::Date: {
        const DateTime d = DateTime::fromDouble(v.asDate()->Value);
        switch (v.datePart()) {
        case DatePart::Date: return Value(Date{DateTime{d.days, 0}});
        case DatePart::Time: return Value(Time{DateTime{0, d.ticks}});
        case DatePart::DateTime: break;
        }
        return Value(TimeStamp{d});
    }
    case ::Variant::Kind::Blob: return Value(Blob{*v.asBlob()});
    default: return Value(v.toString());
    }
}

} // namespace qx::db
