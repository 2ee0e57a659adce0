#include "platform/value/Variant.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/value/NumberText.h"

namespace {

std::int64_t roundToInt(double x) {
    double r = std::nearbyint(x); // the default rounding: half to even
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        throw EConvertError("Значение вне допустимого диапазона");
    return static_cast<std::int64_t>(r);
}

std::string cannotConvert(const Variant& v, const char* target) {
    return "Невозможно преобразовать значение '" + v.toString() + "' в " + target;
}

} // namespace

std::string Variant::toString() const {
    switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null:
        return {};
    case Kind::Bool:
        return *asBool() ? "True" : "False";
    case Kind::Int:
        return std::to_string(*asInt());
    case Kind::Float:
        return FloatToText(*asFloat());
    case Kind::Money:
        return asMoney()->toString();
    case Kind::Date: {
        TDateTime d = *asDate();
        if (datePart() == DatePart::Time) return FormatDateTime("hh:nn:ss", d);
        return FormatDateTime(d.timePart() == 0 ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", d);
    }
    case Kind::Text:
        return *asText();
    case Kind::Blob:
        return *asBlob();
    case Kind::Object:
        if (auto* o = liveObject()) return o->className();
        return {};
    case Kind::Array:
        return {};
    }
    return {};
}

std::int64_t Variant::toInt() const {
    switch (kind()) {
    case Kind::Bool:
        return *asBool() ? 1 : 0;
    case Kind::Int:
        return *asInt();
    case Kind::Float:
        return roundToInt(*asFloat());
    case Kind::Money:
        return asMoney()->rounded(0, RoundingRule::HalfEven).wholePart();
    case Kind::Date:
        return roundToInt(asDate()->Value);
    case Kind::Text:
        if (auto i = TextToInt(*asText())) return *i;
        if (auto f = TextToFloat(*asText())) return roundToInt(*f);
        break;
    default:
        break;
    }
    throw EConvertError(cannotConvert(*this, "целое число"));
}

double Variant::toFloat() const {
    switch (kind()) {
    case Kind::Bool:
        return *asBool() ? 1 : 0;
    case Kind::Int:
        return static_cast<double>(*asInt());
    case Kind::Float:
        return *asFloat();
    case Kind::Money:
        return asMoney()->toDouble();
    case Kind::Date:
        return asDate()->Value;
    case Kind::Text:
        if (auto f = TextToFloat(*asText())) return *f;
        break;
    default:
        break;
    }
    throw EConvertError(cannotConvert(*this, "число"));
}

bool Variant::toBool() const {
    switch (kind()) {
    case Kind::Bool:
        return *asBool();
    case Kind::Int:
        return *asInt() != 0;
    case Kind::Float:
        return *asFloat() != 0;
    case Kind::Money:
        return !asMoney()->isZero();
    case Kind::Date:
        return asDate()->Value != 0;
    case Kind::Text: {
        std::string t = *asText();
        const std::string_view s = TrimmedValueText(t);
        std::string lower;
        for (char c : s) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (lower == "true") return true;
        if (lower == "false") return false;
        if (auto f = TextToFloat(s)) return *f != 0;
        break;
    }
    default:
        break;
    }
    throw EConvertError(cannotConvert(*this, "логическое значение"));
}

Currency Variant::toMoney() const {
    switch (kind()) {
    case Kind::Bool:
        return Currency(*asBool() ? 1 : 0);
    case Kind::Int:
        if (*asInt() <= INT64_MAX / Currency::Scale && *asInt() >= INT64_MIN / Currency::Scale)
            return Currency(*asInt());
        break;
    case Kind::Float:
        try {
            return Currency::fromDouble(*asFloat());
        } catch (const std::overflow_error&) {
        }
        break;
    case Kind::Money:
        return *asMoney();
    case Kind::Text:
        if (auto m = Currency::parse(*asText())) return *m;
        if (auto f = TextToFloat(*asText())) {
            try {
                return Currency::fromDouble(*f);
            } catch (const std::overflow_error&) {
            }
        }
        break;
    default:
        break;
    }
    throw EConvertError(cannotConvert(*this, "денежное значение"));
}

namespace {

// A number in a text as people type it: blanks around, "," or "." before the
// decimals.
std::optional<double> typedNumber(const std::string& text) {
    std::string t(TrimmedValueText(text));
    std::replace(t.begin(), t.end(), ',', '.');
    return TextToFloat(t);
}

} // namespace

double Variant::asDouble() const noexcept {
    switch (kind()) {
    case Kind::Bool:
        return *asBool() ? 1 : 0;
    case Kind::Int:
        return static_cast<double>(*asInt());
    case Kind::Float:
        return *asFloat();
    case Kind::Money:
        return asMoney()->toDouble();
    case Kind::Date:
        return asDate()->Value;
    case Kind::Text:
        return typedNumber(*asText()).value_or(0.0);
    default:
        return 0;
    }
}

std::int64_t Variant::asIntOr(std::int64_t fallback) const noexcept {
    const auto rounded = [fallback](double x) {
        return std::isfinite(x) && std::fabs(x) < 9.2e18 ? static_cast<std::int64_t>(std::llround(x)) : fallback;
    };
    switch (kind()) {
    case Kind::Bool:
        return *asBool() ? 1 : 0;
    case Kind::Int:
        return *asInt();
    case Kind::Float:
        return rounded(*asFloat());
    case Kind::Money:
        return asMoney()->rounded(0, RoundingRule::HalfAwayFromZero).wholePart();
    case Kind::Date:
        return rounded(asDate()->Value);
    case Kind::Text:
        if (auto i = TextToInt(*asText())) return *i;
        if (auto f = typedNumber(*asText())) return rounded(*f);
        return fallback;
    default:
        return fallback;
    }
}

bool Variant::asBoolOr(bool fallback) const noexcept {
    switch (kind()) {
    case Kind::Bool:
        return *asBool();
    case Kind::Text: {
        std::string t(TrimmedValueText(*asText()));
        for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (t == "TRUE" || t == "YES") return true;
        if (t == "FALSE" || t == "NO" || t.empty()) return false;
        if (auto f = typedNumber(t)) return *f != 0;
        return fallback;
    }
    case Kind::Int:
    case Kind::Float:
    case Kind::Money:
    case Kind::Date:
        return asDouble() != 0;
    default:
        return fallback;
    }
}

VariantArray::VariantArray(std::vector<Bounds> bounds) : dims(std::move(bounds)) {
    std::size_t n = dims.empty() ? 0 : 1;
    for (const Bounds& b : dims) n *= static_cast<std::size_t>(b.count());
    items.resize(n);
}

std::shared_ptr<VariantArray> VariantArray::oneDim(std::int64_t low, std::int64_t high) {
    return std::make_shared<VariantArray>(std::vector<Bounds>{{low, high}});
}

std::int64_t VariantArray::offset(const std::int64_t* index, std::size_t count) const {
    if (count != dims.size()) return -1;
    std::int64_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Bounds& b = dims[i];
        if (index[i] < b.low || index[i] > b.high) return -1;
        pos = pos * b.count() + (index[i] - b.low);
    }
    return pos;
}

void VariantArray::redim(std::int64_t high) {
    if (dims.empty()) dims.push_back({0, -1});
    if (high < dims.back().low - 1) high = dims.back().low - 1;
    if (dims.size() == 1) {
        dims[0].high = high;
        items.resize(static_cast<std::size_t>(dims[0].count()));
        return;
    }
    // Several dimensions: the elements move to their new places.
    VariantArray grown(dims);
    grown.dims.back().high = high;
    grown.items.assign(grown.items.size(), Variant());
    std::size_t inner = static_cast<std::size_t>(dims.back().count());
    std::size_t newInner = static_cast<std::size_t>(grown.dims.back().count());
    std::size_t keep = std::min(inner, newInner);
    std::size_t rows = inner ? items.size() / inner : 0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < keep; ++c) grown.items[r * newInner + c] = std::move(items[r * inner + c]);
    *this = std::move(grown);
}
