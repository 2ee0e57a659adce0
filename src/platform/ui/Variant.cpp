/*
 * Converts a value that holds nothing, a bool, an integer, a double or text into the type asked
 * for, without throwing on text it can't read. Numbers in text go through textToDouble.
 */
#include "platform/ui/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qx::ui {

namespace {

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// A comma counts as the decimal point and the whole text must be a number: "2,5" gives 2.5, while
// "12px" and "1,234.5" give 0.
double textToDouble(const std::string& s) {
    std::string t = trimmed(s);
    for (char& c : t)
        if (c == ',') c = '.';
    double d = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc() || p != t.data() + t.size()) return 0;
    return d;
}

} // namespace

std::string Variant::asString() const {
    struct V {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[64];
            // Fifteen digits hide binary rounding: 0.1 stays "0.1" and 2.0 becomes "2".
            std::snprintf(buf, sizeof buf, "%.15g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, v_);
}

double Variant::asDouble() const {
    struct V {
        double operator()(std::monostate) const { return 0; }
        double operator()(bool b) const { return b ? 1 : 0; }
        double operator()(int64_t i) const { return double(i); }
        double operator()(double d) const { return d; }
        double operator()(const std::string& s) const { return textToDouble(s); }
    };
    return std::visit(V{}, v_);
}

// An integer is returned directly, since a double would lose digits above 2^53. Halves round away
// from zero: -2.5 gives -3.
int64_t Variant::asInt() const {
    if (auto* i = std::get_if<int64_t>(&v_)) return *i;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return int64_t(std::llround(asDouble()));
}

bool Variant::asBool() const {
    if (auto* s = std::get_if<std::string>(&v_)) {
        std::string t = trimmed(*s);
        for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (t == "TRUE" || t == "YES") return true;
        if (t == "FALSE" || t == "NO" || t.empty()) return false;
        // Other text counts by its number, so "0" and "maybe" are both false.
        return textToDouble(t) != 0;
    }
    return asDouble() != 0;
}

} // namespace qx::ui
