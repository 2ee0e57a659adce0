#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

// A conversion of a value that cannot be converted (text "12a" to a number).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A live object of the program that a value refers to: a form, a control, a
// dataset, a list a script made. The holder decides the lifetime; once the
// object is gone address() is nullptr and every value that refers to it reads
// as nil.
class VariantObject {
public:
    virtual ~VariantObject() = default;
    virtual void* address() const noexcept = 0;
    // The class name scripts see ("TStringList", "TForm").
    virtual std::string className() const = 0;
    bool alive() const noexcept { return address() != nullptr; }
};

struct VariantArray;

// A loosely typed value as settings, field values, caches and scripts pass them
// around: unassigned (nothing stored), Null (a database NULL), or a Boolean,
// integer, float, money, date-time or UTF-8 text; scripts add object
// references (nil among them) and arrays.
class Variant {
public:
    enum class Kind { Unassigned, Null, Bool, Int, Float, Money, Date, Text, Object, Array };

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
    // An object reference; nil when `object` is empty.
    static Variant object(std::shared_ptr<VariantObject> object) {
        Variant v;
        v.value_ = std::move(object);
        return v;
    }
    static Variant nil() { return object(nullptr); }
    // Arrays are shared: copies of the value refer to the same elements.
    static Variant array(std::shared_ptr<VariantArray> array) {
        Variant v;
        v.value_ = std::move(array);
        return v;
    }

    Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
    bool isUnassigned() const noexcept { return kind() == Kind::Unassigned; }
    bool isNull() const noexcept { return kind() == Kind::Null; }

    // The stored value of one kind, or nullptr.
    const bool* asBool() const noexcept { return std::get_if<bool>(&value_); }
    const std::int64_t* asInt() const noexcept { return std::get_if<std::int64_t>(&value_); }
    std::int64_t* asInt() noexcept { return std::get_if<std::int64_t>(&value_); }
    // Stores an integer, in place when the value holds one already.
    void setInt(std::int64_t v) {
        if (auto* p = std::get_if<std::int64_t>(&value_)) *p = v;
        else value_ = v;
    }
    // Holds a text, an object or an array (something with storage of its own).
    bool holdsResource() const noexcept { return value_.index() >= 7; }
    const double* asFloat() const noexcept { return std::get_if<double>(&value_); }
    const Currency* asMoney() const noexcept { return std::get_if<Currency>(&value_); }
    const TDateTime* asDate() const noexcept { return std::get_if<TDateTime>(&value_); }
    const std::string* asText() const noexcept { return std::get_if<std::string>(&value_); }
    std::string* asText() noexcept { return std::get_if<std::string>(&value_); }
    // The object reference (possibly empty: nil), or nullptr when the value is no object.
    const std::shared_ptr<VariantObject>* asObject() const noexcept {
        return std::get_if<std::shared_ptr<VariantObject>>(&value_);
    }
    VariantArray* asArray() const noexcept {
        auto* a = std::get_if<std::shared_ptr<VariantArray>>(&value_);
        return a ? a->get() : nullptr;
    }
    // The object a value refers to while it lives; nullptr for nil, a freed
    // object and any other kind.
    VariantObject* liveObject() const noexcept {
        auto* o = asObject();
        return o && *o && (*o)->alive() ? o->get() : nullptr;
    }
    // nil, or a reference to an object that is gone.
    bool isNil() const noexcept {
        auto* o = asObject();
        return o && !(o->get() && (*o)->alive());
    }

    // Text of the value: "" for unassigned and Null, "True"/"False", numbers
    // with "." and no exponent for money, a date as "dd.mm.yyyy" followed by
    // " hh:nn:ss" when it has a time; "" for nil and arrays, the class name
    // for an object.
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
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, Currency, TDateTime, std::string,
                 std::shared_ptr<VariantObject>, std::shared_ptr<VariantArray>>
        value_;
};

// The elements of an array value: one or more dimensions, each with its own
// low and high bound; elements are kept with the last index running fastest.
struct VariantArray {
    struct Bounds {
        std::int64_t low = 0;
        std::int64_t high = -1;
        std::int64_t count() const { return high >= low ? high - low + 1 : 0; }
    };
    std::vector<Bounds> dims;
    std::vector<Variant> items;

    VariantArray() = default;
    explicit VariantArray(std::vector<Bounds> bounds);
    static std::shared_ptr<VariantArray> oneDim(std::int64_t low, std::int64_t high);

    // Position of the element in `items`, or -1 when an index is out of its
    // bounds or the count of indexes is wrong.
    std::int64_t offset(const std::int64_t* index, std::size_t count) const;
    // Changes the high bound of the last dimension keeping the elements that
    // stay within the bounds.
    void redim(std::int64_t high);
};
