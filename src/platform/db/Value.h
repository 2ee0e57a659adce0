#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/value/Variant.h"

namespace qx::db {

// Dates, times and time stamps are the program's TDateTime with the part
// that counts (VariantDate): a DATE column reads as a date, a TIME column as a
// time of day (the fraction of a day alone), a TIMESTAMP as both. The part
// decides how the value is bound back.

// An exact numeric of the engine (unscaled * 10^-scale) as money: every digit
// that fits four decimals is kept, a fifth and further ones round half away
// from zero. A value beyond the money range raises std::out_of_range.
Currency moneyOfScaled(int64_t unscaled, int scale);

// Bytes of a binary blob; text blobs come back as plain strings.
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

using Null = std::monostate;

// One value of a parameter or a column.
class Value {
public:
    using Storage = std::variant<Null, bool, int64_t, double, Currency, std::string, VariantDate, Blob>;

    Value() = default;
    Value(Null) {}
    Value(bool v) : v_(v) {}
    Value(int v) : v_(int64_t{v}) {}
    Value(long v) : v_(int64_t{v}) {}
    Value(long long v) : v_(int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(Currency v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(TDateTime v) : v_(VariantDate{v}) {}
    Value(VariantDate v) : v_(v) {}
    static Value date(TDateTime v, DatePart part) { return Value(VariantDate{v, part}); }
    Value(Blob v) : v_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<Null>(v_); }
    bool isDate() const { return std::holds_alternative<VariantDate>(v_); }
    // The part of a date-time that counts; DateTime for any other kind.
    DatePart datePart() const {
        auto* d = std::get_if<VariantDate>(&v_);
        return d ? d->part : DatePart::DateTime;
    }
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
    TDateTime asDateTime() const;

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
