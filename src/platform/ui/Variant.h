#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qx::ui {

// The value of a named property as scripts and card builders see it: empty,
// a flag, a whole number, a floating number or text. Conversions are lenient
// in the way scripts expect ("1" reads as true, 2.6 as the integer 3).
class Variant {
public:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string>;

    Variant() = default;
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(int64_t{v}) {}
    Variant(long v) : v_(int64_t{v}) {}
    Variant(long long v) : v_(int64_t{v}) {}
    Variant(unsigned v) : v_(int64_t{v}) {}
    Variant(double v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    const Storage& storage() const { return v_; }

    std::string asString() const;
    int64_t asInt() const;       // text that is not a number reads as 0
    double asDouble() const;
    bool asBool() const;         // "TRUE"/"1"/non-zero are true

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    Storage v_;
};

} // namespace qx::ui
