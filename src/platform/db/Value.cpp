#include "platform/db/Value.h"

#include "platform/db/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace qx::db {

namespace {

int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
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

Currency moneyOfScaled(int64_t unscaled, int scale) {
    if (scale == 4) return Currency::fromRaw(unscaled);
    if (scale < 4) {
        int64_t r = 0;
        if (scale < -14 || __builtin_mul_overflow(unscaled, pow10(4 - scale), &r))
            throw std::out_of_range("number out of range for four decimals");
        return Currency::fromRaw(r);
    }
    // The engine keeps at most 18 decimals.
    const int64_t p = pow10(std::min(scale, 18) - 4);
    int64_t q = unscaled / p;
    const int64_t r = unscaled % p;
    if (2 * (r < 0 ? -r : r) >= p) q += unscaled < 0 ? -1 : 1;
    return Currency::fromRaw(q);
}

int64_t Value::asInt64() const {
    return std::visit([](const auto& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, double>) return roundToInt64(v);
        else if constexpr (std::is_same_v<T, Currency>) {
            const int64_t s4 = v.raw();
            const int64_t half = s4 % 10000 >= 5000 ? 1 : s4 % 10000 <= -5000 ? -1 : 0;
            return s4 / 10000 + half;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return roundToInt64(parseDouble(v));
        } else if constexpr (std::is_same_v<T, Blob>) {
            throw std::invalid_argument("a blob is not a number");
        } else return static_cast<int64_t>(v.value.datePart().Value);
    }, v_);
}

double Value::asDouble() const {
    return std::visit([](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, int64_t>) return static_cast<double>(v);
        else if constexpr (std::is_same_v<T, double>) return v;
        else if constexpr (std::is_same_v<T, Currency>) return v.toDouble();
        else if constexpr (std::is_same_v<T, std::string>) return parseDouble(v);
        else if constexpr (std::is_same_v<T, Blob>) throw std::invalid_argument("a blob is not a number");
        else return v.value.Value;
    }, v_);
}

int64_t Value::asScaled4() const {
    const auto outOfRange = [this] { return std::out_of_range("'" + asString() + "' is out of range for money"); };
    if (is<Currency>()) return get<Currency>().raw();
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
        } else if constexpr (std::is_same_v<T, Currency>) return v.toString();
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, Blob>) return v.bytes;
        else {
            switch (v.part) {
            case DatePart::Date: return dateText(v.value);
            case DatePart::Time: return timeText(v.value);
            case DatePart::DateTime: break;
            }
            return dateTimeText(v.value);
        }
    }, v_);
}

TDateTime Value::asDateTime() const {
    if (isDate()) return std::get<VariantDate>(v_).value;
    if (isNull()) return {};
    if (is<std::string>()) {
        const std::string& s = get<std::string>();
        auto dt = parseDateTime(s);
        if (!dt) throw std::invalid_argument("'" + s + "' is not a valid date");
        return *dt;
    }
    return dateTimeFromDouble(asDouble());
}

::Variant toVariant(const Value& v) {
    return std::visit([](const auto& x) -> ::Variant {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) return ::Variant::null();
        else if constexpr (std::is_same_v<T, VariantDate>) return ::Variant::date(x.value, x.part);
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
    case ::Variant::Kind::Money: return Value(*v.asMoney());
    case ::Variant::Kind::Date: {
        // A date goes without its time of day, a time of day without its date.
        const TDateTime d = *v.asDate();
        switch (v.datePart()) {
        case DatePart::Date: return Value::date(d.datePart(), DatePart::Date);
        case DatePart::Time: return Value::date(TDateTime(d.timePart()), DatePart::Time);
        case DatePart::DateTime: break;
        }
        return Value(d);
    }
    case ::Variant::Kind::Blob: return Value(Blob{*v.asBlob()});
    default: return Value(v.toString());
    }
}

} // namespace qx::db
