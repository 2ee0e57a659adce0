#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/value/Variant.h"

namespace qx::db {

// Moments are kept as the desktop tradition has them: whole days since
// 30.12.1899 plus the time of day in 1/10000 s (Firebird's own resolution).
// Day 0 with no time is the "no date" value that forms show as empty.
struct DateTime {
    int32_t days = 0;
    uint32_t ticks = 0;  // 1/10000 s since midnight

    static constexpr uint32_t kTicksPerSecond = 10000;
    static constexpr uint32_t kTicksPerDay = 86400u * kTicksPerSecond;

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);
    void toParts(int& year, int& month, int& day) const;
    void timeParts(int& hour, int& minute, int& second, int& msec) const;

    // The classic floating form: days.fraction-of-day.
    double toDouble() const;
    static DateTime fromDouble(double value);

    bool isEmpty() const { return days == 0 && ticks == 0; }

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

struct Date { DateTime value; friend bool operator==(const Date&, const Date&) = default; };
struct Time { DateTime value; friend bool operator==(const Time&, const Time&) = default; };
struct TimeStamp { DateTime value; friend bool operator==(const TimeStamp&, const TimeStamp&) = default; };

// An exact decimal: unscaled * 10^-scale. Money travels as scale 4.
struct Decimal {
    int64_t unscaled = 0;
    int scale = 0;

    // The value at four decimals, rounded half away from zero when the source has more.
    int64_t toScaled4() const;
    double toDouble() const;
    static Decimal fromScaled4(int64_t v) { return {v, 4}; }
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Bytes of a binary blob; text blobs come back as plain strings.
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

using Null = std::monostate;

// One value of a parameter or a column.
class Value {
public:
    using Storage = std::variant<Null, bool, int64_t, double, Decimal, std::string, Date, Time,
                                 TimeStamp, Blob>;

    Value() = default;
    Value(Null) {}
    Value(bool v) : v_(v) {}
    Value(int v) : v_(int64_t{v}) {}
    Value(long v) : v_(int64_t{v}) {}
    Value(long long v) : v_(int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(Decimal v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(Date v) : v_(v) {}
    Value(Time v) : v_(v) {}
    Value(TimeStamp v) : v_(v) {}
    Value(Blob v) : v_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<Null>(v_); }
    const Storage& storage() const { return v_; }

    template <class T> bool is() const { return std::holds_alternative<T>(v_); }
    template <class T> const T& get() const { return std::get<T>(v_); }

    // Lenient conversions in the manner of a dataset field's AsXxx.
    // A null converts to 0, "" or false; text that is not a number raises.
    int64_t asInt64() const;
    double asDouble() const;
    int64_t asScaled4() const;  // exact 4-decimal money
    bool asBool() const;
    std::string asString() const;  // dates as dd.mm.yyyy[ hh:nn:ss], numbers with "."
    DateTime asDateTime() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage v_;
};

// The one pair of conversions between a database value and the program's
// value type. Exact numerics become money (four decimals), dates, times and
// time stamps a date-time of that part, blobs their bytes as text; NULL is
// Null. Back, money is bound as an exact four-decimal numeric, a date-time as
// a date, a time or a time stamp by its part, unassigned and Null as NULL,
// anything else as its text.
::Variant toVariant(const Value& v);
Value toDbValue(const ::Variant& v);

} // namespace qx::db
