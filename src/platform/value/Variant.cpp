/*
 * Converts a Variant to plain types in three families that differ in how they fail and round, and
 * lays out VariantArray. toInt, toFloat, toBool and toMoney are strict: a value that does not fit,
 * null included, raises EConvertError. asDouble, asIntOr and asBoolOr do not raise for unreadable
 * values but return 0 or the caller's fallback. asString, asInt64, asNumber, asScaled4, asFlag and
 * asDateTime read field values: null counts as zero, false or empty, while malformed text raises a
 * standard exception. VariantArray keeps its elements in one flat vector, addressed through
 * offset.
 */
#include "platform/value/Variant.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/value/FieldText.h"
#include "platform/value/NumberText.h"

namespace {

std::int64_t roundToInt(double x) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(x); // the default rounding: half to even
    // The limits are 2^63 and -2^63, both exact as doubles. The upper one is excluded because the
    // largest int64 is one less; the lower one is itself a valid int64. NaN and infinities fail
    // isfinite.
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
        // A time of exactly midnight is left out, so such a moment reads as a date alone.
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
        // Half-even rounding keeps money in step with the Float case above.
        return asMoney()->rounded(0, RoundingRule::HalfEven).wholePart();
    case Kind::Date:
        return roundToInt(asDate()->Value);
    case Kind::Text:
        // The integer reader goes first because a double cannot hold every 64-bit value:
        // "9007199254740993" would lose its last digit. Text such as "2.5" or "1e3" then goes
        // through the float reader and is rounded.
        if (auto i = TextToInt(*asText())) return *i;
        if (auto f = TextToFloat(*asText())) return roundToInt(*f);
        break;
    default:
        break;
    }
    // Unassigned, null, blobs, objects and arrays all end here, as does text that neither reader
    // accepts.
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
        // s points into t, so t has to stay alive and unchanged while s is used.
        const std::string_view s = TrimmedValueText(t);
        std::string lower;
        for (char c : s) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (lower == "true") return true;
        if (lower == "false") return false;
        // Besides the two words only numbers are accepted: "0.0" is false and "-2" is true, but
        // "yes" raises here, unlike in asBoolOr.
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
        // Dividing the limits by Scale ensures that multiplying an accepted integer by Scale
        // cannot overflow 64 bits.
        if (*asInt() <= INT64_MAX / Currency::Scale && *asInt() >= INT64_MIN / Currency::Scale)
            return Currency(*asInt());
        break;
    case Kind::Float:
        // The overflow is swallowed so that the caller gets the same EConvertError as for any
        // other failed conversion.
        try {
            return Currency::fromDouble(*asFloat());
        } catch (const std::overflow_error&) {
        }
        break;
    case Kind::Money:
        return *asMoney();
    case Kind::Text:
        // Parsing as money comes first; the detour through a double is only for text that parse
        // refuses.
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
    // Every comma becomes a point, so "1,5" reads as 1.5, while "1,234.5" turns into "1.234.5" and
    // is refused. Thousands separators are therefore not understood.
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
        // Unreadable text gives 0, which the caller cannot tell from a real zero.
        return typedNumber(*asText()).value_or(0.0);
    default:
        return 0;
    }
}

std::int64_t Variant::asIntOr(std::int64_t fallback) const noexcept {
    const auto rounded = [fallback](double x) {
        // The limit lies just below 2^63 (about 9.223e18), so llround cannot overflow. Ties go
        // away from zero: 2.5 gives 3 here but 2 in toInt.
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
        // Tried first to keep large integers exact; only the second reader accepts a decimal
        // comma.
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
        // Blank text counts as false, not as the fallback; null does give the fallback.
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

namespace {

// A number in a field's text: blanks around, "." before the decimals; blank
// text reads as 0.
double fieldNumber(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    // Blank field text is zero, not an error. Only spaces are stripped above, so a tab makes the
    // text invalid.
    if (b == e) return 0;
    // from_chars wants "." and no leading plus, so "1,5" and "+5" both raise.
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e) throw std::invalid_argument("'" + s + "' is not a valid number");
    return v;
}

// The nearest integer; a value beyond the 64-bit range (or not a number) raises.
std::int64_t fieldInt(double v) {
    // The comparison is negated so that NaN, for which every comparison is false, raises too.
    if (!(std::fabs(v) < 9.2e18)) throw std::out_of_range("number out of the integer range");
    return std::llround(v);
}

} // namespace

std::string Variant::asString() const {
    switch (kind()) {
    case Kind::Float:
        // This text is for display and may lose digits: 0.1 + 0.2 is "0.3" here, while toString
        // gives "0.30000000000000004".
        return qx::db::floatText(*asFloat());
    case Kind::Date:
        switch (datePart()) {
        case DatePart::Date: return qx::db::dateText(*asDate());
        case DatePart::Time: return qx::db::timeText(*asDate());
        case DatePart::DateTime: break;
        }
        return qx::db::dateTimeText(*asDate());
    default:
        return toString();
    }
}

std::int64_t Variant::asInt64() const {
    switch (kind()) {
    case Kind::Bool:
        return *asBool() ? 1 : 0;
    case Kind::Int:
        return *asInt();
    case Kind::Float:
        return fieldInt(*asFloat());
    case Kind::Money: {
        const std::int64_t s4 = asMoney()->raw();
        // Rounds half away from zero in pure integer arithmetic. The remainder has the sign of the
        // amount: raw 25000 (2.5) gives 2 + 1 = 3, and raw -25000 gives -2 - 1 = -3.
        const std::int64_t half = s4 % 10000 >= 5000 ? 1 : s4 % 10000 <= -5000 ? -1 : 0;
        return s4 / 10000 + half;
    }
    case Kind::Text:
        return fieldInt(fieldNumber(*asText()));
    case Kind::Date:
        // The time of day is dropped, whereas toInt rounds it, so an afternoon moment can give the
        // next day there.
        return static_cast<std::int64_t>(asDate()->datePart().Value);
    case Kind::Blob:
        throw std::invalid_argument("a blob is not a number");
    default:
        // Null, unassigned, objects and arrays read as 0.
        return 0;
    }
}

double Variant::asNumber() const {
    switch (kind()) {
    // Text is caught before asDouble, which would turn malformed text into 0 instead of raising.
    case Kind::Text:
        return fieldNumber(*asText());
    case Kind::Blob:
        throw std::invalid_argument("a blob is not a number");
    default:
        return asDouble();
    }
}

std::int64_t Variant::asScaled4() const {
    const auto outOfRange = [this] { return std::out_of_range("'" + asString() + "' is out of range for money"); };
    if (auto* m = asMoney()) return m->raw();
    if (auto* i = asInt()) {
        std::int64_t r = 0;
        // Integers beyond about 922337203685477 in size do not fit once scaled.
        if (__builtin_mul_overflow(*i, std::int64_t{10000}, &r)) throw outOfRange();
        return r;
    }
    if (auto* text = asText()) {
        // Parse text exactly, without going through a binary float.
        std::string s = *text;
        size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
        if (b == std::string::npos) return 0;
        s = s.substr(b, e - b + 1);
        bool neg = false;
        size_t i = 0;
        // The sign is set aside and the digits gathered as a magnitude, so the rounding below goes
        // away from zero on both sides.
        if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
        std::int64_t whole = 0, frac = 0;
        int fracDigits = 0;
        bool digits = false, round = false;
        // The first "." or "," ends the whole part, so "1,234" is 1.234 and gives 12340. A second
        // separator fails the digit check in the next loop.
        for (; i < s.size() && s[i] != '.' && s[i] != ','; ++i) {
            if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("'" + s + "' is not a valid number");
            if (__builtin_mul_overflow(whole, std::int64_t{10}, &whole) ||
                __builtin_add_overflow(whole, std::int64_t{s[i] - '0'}, &whole))
                throw outOfRange();
            digits = true;
        }
        if (i < s.size()) ++i;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("'" + s + "' is not a valid number");
            digits = true;
            if (fracDigits < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                // Only the fifth decimal decides the rounding; later ones are still checked to be
                // digits. "12.34565" has whole 12, frac 3456 and round set, giving 123457.
                round = s[i] >= '5';
                ++fracDigits;
            }
        }
        // Catches a lone sign or separator, such as "-" or ".".
        if (!digits) throw std::invalid_argument("'" + s + "' is not a valid number");
        // Short fractions are padded to four places: "12.5" has frac 5, which becomes 5000, and
        // the result is 125000.
        while (fracDigits < 4) {
            frac *= 10;
            ++fracDigits;
        }
        std::int64_t r = 0;
        // A carry from rounding needs no special care: "0.99999" is 0 + 9999 + 1 = 10000, exactly
        // one.
        if (__builtin_mul_overflow(whole, std::int64_t{10000}, &r) ||
            __builtin_add_overflow(r, frac + (round ? 1 : 0), &r))
            throw outOfRange();
        return neg ? -r : r;
    }
    // Money kept as a binary float by the database (dialect 1 numerics):
    // the nearest 4-decimal value is the one that was stored.
    const double scaled = asNumber() * 10000.0;
    // Written as a negation so that NaN is refused along with values too large for llround.
    if (!(std::fabs(scaled) < 9.2e18)) throw outOfRange();
    return std::llround(scaled);
}

bool Variant::asFlag() const {
    switch (kind()) {
    case Kind::Text: {
        const std::string& s = *asText();
        // Only the first character counts and blanks are not skipped: "True" and "1" are true, "
        // 1" and "2" are not.
        return !s.empty() && (s[0] == '1' || s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
    }
    case Kind::Unassigned:
    case Kind::Null:
        return false;
    case Kind::Bool:
        return *asBool();
    default:
        return asNumber() != 0;
    }
}

TDateTime Variant::asDateTime() const {
    // A date is returned as it stands, and an empty value gives a default TDateTime. Text must
    // parse as a date; any other kind is read as a day number, where dateTimeFromDouble applies
    // the calendar limits.
    if (auto* d = asDate()) return *d;
    if (isEmpty()) return {};
    if (auto* s = asText()) {
        auto dt = qx::db::parseDateTime(*s);
        if (!dt) throw std::invalid_argument("'" + *s + "' is not a valid date");
        return *dt;
    }
    return qx::db::dateTimeFromDouble(asNumber());
}

VariantArray::VariantArray(std::vector<Bounds> bounds) : dims(std::move(bounds)) {
    // Without dimensions the product must start at 0, or an undimensioned array would get one
    // element. Bounds 0..2 and 1..4 give 3 * 4 = 12.
    std::size_t n = dims.empty() ? 0 : 1;
    for (const Bounds& b : dims) n *= static_cast<std::size_t>(b.count());
    items.resize(n);
}

std::shared_ptr<VariantArray> VariantArray::oneDim(std::int64_t low, std::int64_t high) {
    return std::make_shared<VariantArray>(std::vector<Bounds>{{low, high}});
}

// Gives the position in items, or -1 when the number of indexes is wrong or one lies outside its
// bounds, so callers must test before using it.
std::int64_t VariantArray::offset(const std::int64_t* index, std::size_t count) const {
    if (count != dims.size()) return -1;
    std::int64_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Bounds& b = dims[i];
        if (index[i] < b.low || index[i] > b.high) return -1;
        // The last dimension varies fastest. With bounds 0..2 and 1..4, index (2, 3) gives 2 * 4 +
        // (3 - 1) = 10.
        pos = pos * b.count() + (index[i] - b.low);
    }
    return pos;
}

void VariantArray::redim(std::int64_t high) {
    // An array without dimensions becomes an empty one starting at 0, so that dims.back() below is
    // valid.
    if (dims.empty()) dims.push_back({0, -1});
    // A smaller bound is raised to low - 1, which stands for an empty dimension and keeps the
    // count from going negative.
    if (high < dims.back().low - 1) high = dims.back().low - 1;
    if (dims.size() == 1) {
        dims[0].high = high;
        items.resize(static_cast<std::size_t>(dims[0].count()));
        return;
    }
    // Several dimensions: the elements move to their new places.
    std::vector<Bounds> bounds = dims;
    // Only the last dimension changes; the others keep their bounds and so their number of rows.
    bounds.back().high = high;
    VariantArray grown(std::move(bounds));
    std::size_t inner = static_cast<std::size_t>(dims.back().count());
    std::size_t newInner = static_cast<std::size_t>(grown.dims.back().count());
    std::size_t keep = std::min(inner, newInner);
    // An empty last dimension means there is nothing to move, and the test avoids dividing by
    // zero.
    std::size_t rows = inner ? items.size() / inner : 0;
    // Each row starts at a new multiple, so a plain resize would misplace elements. Growing the
    // last dimension from 3 to 5 moves the start of row 1 from position 3 to 5. Shrinking drops
    // the tail of each row, and added places hold default Variants.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < keep; ++c) grown.items[r * newInner + c] = std::move(items[r * inner + c]);
    *this = std::move(grown);
}
