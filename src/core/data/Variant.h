#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

// A conversion of a value that cannot be converted (text "12a" to a number).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A loosely typed value as settings, field values, caches and scripts pass them
// around: unassigned (nothing stored), Null (a database NULL), or a Boolean,
// integer, float, money, date-time or UTF-8 text.
class Variant {
public:
    enum class Kind { Unassigned, Null, Bool, Int, Float, Money, Date, Text };

    Variant() noexcept = default;
    Variant(bool v) : value_(v) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
                 !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    Variant(T v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(double v) : value_(v) {}
    Variant(Currency v) : value_(v) {}
    Variant(TDateTime v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}

    static Variant null() {
        Variant v;
        v.value_ = NullTag{};
        return v;
    }

    Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
    bool isUnassigned() const noexcept { return kind() == Kind::Unassigned; }
    bool isNull() const noexcept { return kind() == Kind::Null; }

    // The stored value of one kind, or nullptr.
    const bool* asBool() const noexcept { return std::get_if<bool>(&value_); }
    const std::int64_t* asInt() const noexcept { return std::get_if<std::int64_t>(&value_); }
    const double* asFloat() const noexcept { return std::get_if<double>(&value_); }
    const Currency* asMoney() const noexcept { return std::get_if<Currency>(&value_); }
    const TDateTime* asDate() const noexcept { return std::get_if<TDateTime>(&value_); }
    const std::string* asText() const noexcept { return std::get_if<std::string>(&value_); }

    // Text of the value: "" for unassigned and Null, "True"/"False", numbers
    // with "." and no exponent for money, a date as "dd.mm.yyyy" followed by
    // " hh:nn:ss" when it has a time.
    std::string toString() const;
    // Integer value: floats and money round half to even, Booleans give 1 or 0,
    // texts are read as numbers. Raises EConvertError when there is none
    // (unassigned, Null, text that is not a number, out of the 64-bit range).
    std::int64_t toInt() const;
    // Float value, the same way; a date gives its day count.
    double toFloat() const;
    // Boolean value: numbers are true when not zero, texts "true"/"false" (any
    // case) or numbers. Raises EConvertError when there is none.
    bool toBool() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, Currency, TDateTime, std::string> value_;
};
