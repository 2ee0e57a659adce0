/*
 * Reads and writes numbers with std::from_chars and std::to_chars, so the result does not depend
 * on the locale. The readers trim the text, settle the signs and shapes that from_chars treats
 * differently, and then require it to consume the whole rest. Failure is reported as nullopt, not
 * by an exception. FloatToText picks plain or exponent notation by magnitude.
 */
#include "platform/value/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<std::int64_t> TextToInt(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a minus but no plus, so the plus is removed here. The second check stops
    // "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer check refuses trailing characters, as in "12x"; ec covers overflow and text
    // without digits.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> TextToFloat(std::string_view text) {
    text = trimmed(text);
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // Check the shape ourselves: from_chars would also take "inf" and "nan".
    std::size_t i = 0;
    int mantissaDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++mantissaDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++mantissaDigits;
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and
    // "-" do not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        int expDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    // The number is rebuilt because from_chars refuses a leading plus: "+1.5" is passed on as
    // "1.5", "-1.5" unchanged.
    std::string plain;
    if (!text.empty() && text.front() == '-') plain = "-";
    plain += body;
    double value = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FloatToText(double x) {
    // Negative zero compares equal to 0 as well, so it loses its sign.
    if (x == 0) return "0";
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    char buf[64];
    double a = std::fabs(x);
    if (a >= 1e-5 && a < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7"
    auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    bool negativeExp = exponent.front() == '-';
    exponent.erase(0, 1);
    // Leading zeros go, but the min keeps at least one digit: "07" becomes "7".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "E" + (negativeExp ? "-" : "") + exponent;
}

// The result is a view into the caller's characters, which must outlive it.
std::string_view TrimmedValueText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}
