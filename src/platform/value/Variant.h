#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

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

// The bytes of a binary value (a picture, a packed file); text is kept as text.
struct VariantBlob {
    std::string bytes;
    friend bool operator==(const VariantBlob&, const VariantBlob&) = default;
};

// How a date-time value goes to the database: as a date and a time of day
// (a time stamp), as a date only or as a time of day only.
enum class DatePart { DateTime, Date, Time };

// A date-time value with the part of it that counts. Two values are the same
// moment whatever their part.
struct VariantDate {
    TDateTime value;
    DatePart part = DatePart::DateTime;
    friend bool operator==(const VariantDate& a, const VariantDate& b) { return a.value == b.value; }
};

// The program's one value type: settings, field values, caches, the form
// model's properties and scripts all pass values of this type around.
// Unassigned (nothing stored), Null (a database NULL), or a Boolean, integer,
// float, money (exact, four decimals), date-time, UTF-8 text or bytes; scripts
// add object references (nil among them) and arrays.
//
// Three families of conversions, named apart: toXxx() are strict and raise
// EConvertError when a value has no such reading (scripts); asDouble(),
// asIntOr() and asBoolOr() are lenient and never raise (the form model: an
// empty edit reads as 0); asString(), asInt64(), asNumber(), asScaled4(),
// asFlag() and asDateTime() read a field value as a dataset field does (the
// data layer, grids and business code): empty reads as 0, junk text raises.
class Variant {
public:
    enum class Kind { Unassigned, Null, Bool, Int, Float, Money, Date, Text, Blob, Object, Array };

    Variant() noexcept = default;
    Variant(bool v) : value_(v) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
                 !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    Variant(T v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(double v) : value_(v) {}
    Variant(Currency v) : value_(v) {}
    Variant(TDateTime v) : value_(VariantDate{v}) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(VariantDate v) : value_(v) {}
    Variant(VariantBlob v) : value_(std::move(v)) {}

    static Variant date(TDateTime v, DatePart part) {
        Variant r;
        r.value_ = VariantDate{v, part};
        return r;
    }
    static Variant blob(std::string bytes) {
        Variant v;
        v.value_ = VariantBlob{std::move(bytes)};
        return v;
    }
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
    // Nothing to show: unassigned or Null.
    bool isEmpty() const noexcept { return isUnassigned() || isNull(); }
    bool isText() const noexcept { return kind() == Kind::Text; }
    bool isDate() const noexcept { return kind() == Kind::Date; }

    // Whether the value holds one of its kinds, given by the stored type
    // (bool, std::int64_t, double, Currency, VariantDate, std::string,
    // VariantBlob), and that stored value; get<T>() raises
    // std::bad_variant_access when the value holds another kind.
    template <class T> bool is() const noexcept { return std::holds_alternative<T>(value_); }
    template <class T> const T& get() const { return std::get<T>(value_); }

    // The stored value of one kind, or nullptr.
    const bool* asBool() const noexcept { return std::get_if<bool>(&value_); }
    const std::int64_t* asInt() const noexcept { return std::get_if<std::int64_t>(&value_); }
    std::int64_t* asInt() noexcept { return std::get_if<std::int64_t>(&value_); }
    // Stores an integer, in place when the value holds one already.
    void setInt(std::int64_t v) {
        if (auto* p = std::get_if<std::int64_t>(&value_)) *p = v;
        else value_ = v;
    }
    // Holds a text, bytes, an object or an array (something with storage of its own).
    bool holdsResource() const noexcept { return value_.index() >= 7; }
    const double* asFloat() const noexcept { return std::get_if<double>(&value_); }
    const Currency* asMoney() const noexcept { return std::get_if<Currency>(&value_); }
    const TDateTime* asDate() const noexcept {
        auto* d = std::get_if<VariantDate>(&value_);
        return d ? &d->value : nullptr;
    }
    // The part of a date-time that counts; DateTime for any other kind.
    DatePart datePart() const noexcept {
        auto* d = std::get_if<VariantDate>(&value_);
        return d ? d->part : DatePart::DateTime;
    }
    const std::string* asText() const noexcept { return std::get_if<std::string>(&value_); }
    std::string* asText() noexcept { return std::get_if<std::string>(&value_); }
    const std::string* asBlob() const noexcept {
        auto* b = std::get_if<VariantBlob>(&value_);
        return b ? &b->bytes : nullptr;
    }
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
    // " hh:nn:ss" when it has a time (a time of day alone as "hh:nn:ss"); ""
    // for nil and arrays, the class name for an object.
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
    // Money value: exact for money, integers and decimal texts; floats are
    // rounded to four decimals. Raises EConvertError when there is none.
    Currency toMoney() const;

    // Lenient readings. The text is toString()'s. A number: 0 when there is
    // none; texts may use "," as the decimal separator. An integer: floats and
    // money round half away from zero; `fallback` when there is no number. A
    // flag: "TRUE"/"YES" and numbers other than 0 are true, "FALSE"/"NO" and
    // "" false; `fallback` for anything else.
    double asDouble() const noexcept;
    std::int64_t asIntOr(std::int64_t fallback = 0) const noexcept;
    bool asBoolOr(bool fallback = false) const noexcept;

    // Readings of a field value in the manner of a dataset field's AsXxx.
    // Unassigned and Null read as 0, "" or false. A text that is not a
    // number (blanks around allowed, "." before the decimals) raises
    // std::invalid_argument, a number beyond the range std::out_of_range; so
    // does bytes read as a number.
    // The text: numbers with "." and up to 15 significant digits, money
    // without trailing zeros, a date as "dd.mm.yyyy", a time stamp with
    // " hh:nn:ss" unless it is midnight, a time of day as "hh:nn:ss".
    std::string asString() const;
    // Floats and money round half away from zero, a date gives its day.
    std::int64_t asInt64() const;
    double asNumber() const;
    // Exact four-decimal money (unscaled by 10^4): texts are read exactly,
    // floats to the nearest four-decimal value.
    std::int64_t asScaled4() const;
    // True for a Boolean true, a number other than 0 or a text starting with
    // "1", "T" or "Y" (any case).
    bool asFlag() const;
    // A date, a text in the program's or the ISO date form, or a day count.
    TDateTime asDateTime() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, Currency, VariantDate, std::string,
                 VariantBlob, std::shared_ptr<VariantObject>, std::shared_ptr<VariantArray>>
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
