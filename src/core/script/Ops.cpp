/*
 * Implements the operators, comparisons and conversions of script values, and the character
 * functions over UTF-8 text. The operators settle special operands such as Null, Boolean or text
 * first, then bring the rest to numbers and let the operand kinds choose the result type.
 * Conversions that find no reading for a value end in cannot(), which raises EConvertError;
 * coerce() picks the conversion for a declared type. Equality in valuesEqual() and opIn() rests on
 * compareValues(). Character positions count from 1, and charCount(), charSlice() and charPos()
 * pass quickly over ASCII stretches, where one byte is one character.
 */
#include "core/script/Ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/data/NumberText.h"
#include "platform/value/FieldText.h"
#include "core/script/Lexer.h"
#include "core/script/StdLibrary.h"

namespace qx::script {

using K = Variant::Kind;

// Throws on every call, so the statements after a call, such as the division after a zero test,
// are not reached.
void raiseError(const std::string& message, const char* className) { throw RuntimeError(message, className); }

namespace {

// Being [[noreturn]], it can end a switch branch in a function that returns a value. Only a text
// is quoted in the message; other kinds are named by type.
[[noreturn]] void cannot(const Variant& v, const char* target) {
    const char* kind = "";
    switch (v.kind()) {
    case K::Unassigned: kind = "Unassigned"; break;
    case K::Null: kind = "Null"; break;
    case K::Bool: kind = "Boolean"; break;
    case K::Int: kind = "Integer"; break;
    case K::Float: kind = "Double"; break;
    case K::Money: kind = "Currency"; break;
    case K::Date: kind = "Date"; break;
    case K::Text: kind = "String"; break;
    case K::Blob: kind = "Blob"; break;
    case K::Object: kind = "Object"; break;
    case K::Array: kind = "Array"; break;
    }
    std::string shown = v.kind() == K::Text ? " '" + *v.asText() + "'" : "";
    raiseError("Невозможно преобразовать значение типа " + std::string(kind) + shown + " в " + target,
               "EConvertError");
}

// A text that reads as a number: an integer when it is one, else a float.
bool textNumber(const std::string& s, Variant& out) {
    // The integer reading comes first so that "12" stays an exact Int; with the float reading
    // first it would lose its integer kind. When neither fits, `out` is left alone.
    if (auto i = qx::db::parseInteger(s)) {
        out = Variant(*i);
        return true;
    }
    if (auto f = qx::db::parseFloat(s)) {
        out = Variant(*f);
        return true;
    }
    return false;
}

// The value as a number for arithmetic: Unassigned 0, Boolean 0/1, text read.
Variant numeric(const Variant& v) {
    switch (v.kind()) {
    case K::Unassigned: return Variant(std::int64_t{0});
    case K::Bool: return Variant(std::int64_t{*v.asBool() ? 1 : 0});
    case K::Int:
    case K::Float:
    case K::Money:
    case K::Date: return v;
    case K::Text: {
        Variant n;
        if (textNumber(*v.asText(), n)) return n;
        cannot(v, "число");
    }
    // Null lands here too and raises an error, so operators that pass Null on must test for it
    // before calling numeric().
    default: cannot(v, "число");
    }
}

enum class Arith { Add, Sub, Mul };

// The result kind is chosen in a fixed order: Null, Int with Int, Date, Currency, and float for
// the rest. The Date test has to precede the Currency one, or a date plus a Currency would be
// treated as money.
Variant arith(Arith op, const Variant& a0, const Variant& b0) {
    if (a0.isNull() || b0.isNull()) return Variant::null();
    Variant a = numeric(a0), b = numeric(b0);
    K ka = a.kind(), kb = b.kind();
    if (ka == K::Int && kb == K::Int) {
        std::int64_t x = *a.asInt(), y = *b.asInt(), r = 0;
        bool over = intStepOverflows(op, x, y, r);
        if (!over) return Variant(r);
        // An integer result that does not fit 64 bits is computed again as a double:
        // 9223372036854775807 + 1 gives a Float near 9.22e18 instead of wrapping round.
        double dx = static_cast<double>(x), dy = static_cast<double>(y);
        return Variant(op == Arith::Add ? dx + dy : op == Arith::Sub ? dx - dy : dx * dy);
    }
    if (ka == K::Date || kb == K::Date) {
        double x = toFloat(a), y = toFloat(b);
        // A date shifted by a number stays a date, while two dates give a plain number: the date
        // of day 10 minus the date of day 7 is the Float 3. A number minus a date and any product
        // are plain numbers as well.
        if (op == Arith::Add && !(ka == K::Date && kb == K::Date)) return Variant(TDateTime(x + y));
        if (op == Arith::Sub && ka == K::Date && kb != K::Date) return Variant(TDateTime(x - y));
        return Variant(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
    }
    // A Float operand on either side sends the pair to the floating-point branch below. Past this
    // test, and with dates handled above, an operand that is not Money is an Int, which is why
    // asInt() may be dereferenced.
    if ((ka == K::Money || kb == K::Money) && ka != K::Float && kb != K::Float) {
        try {
            Currency x = ka == K::Money ? *a.asMoney() : Currency(*a.asInt());
            Currency y = kb == K::Money ? *b.asMoney() : Currency(*b.asInt());
            switch (op) {
            case Arith::Add: return Variant(x + y);
            case Arith::Sub: return Variant(x - y);
            case Arith::Mul:
                // An integer factor is applied directly, without first being turned into a
                // Currency, so a large integer need not fit the range of Currency itself.
                if (ka == K::Int) return Variant(y * *a.asInt());
                if (kb == K::Int) return Variant(x * *b.asInt());
                return Variant(x * y);
            }
        } catch (const std::overflow_error&) {
            raiseError("Переполнение при вычислении с типом Currency", "EOverflow");
        }
    }
    double x = toFloat(a), y = toFloat(b);
    return Variant(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
}

// Takes the common kinds directly and leaves the rest to toInt(). Null becomes 0 there, so an
// operator that should yield Null tests for it beforehand.
std::int64_t intOperand(const Variant& v) {
    switch (v.kind()) {
    case K::Int: return *v.asInt();
    case K::Bool: return *v.asBool() ? 1 : 0;
    case K::Unassigned: return 0;
    default: return toInt(v);
    }
}

} // namespace

// Only two texts are joined. A text with a number is added as numbers: "5" + 3 gives 8, and "abc"
// + 3 raises EConvertError. An Unassigned operand leaves the text as it is, and Null makes the
// result Null.
Variant opAdd(const Variant& a, const Variant& b) {
    const std::string* ta = a.asText();
    const std::string* tb = b.asText();
    if (ta && tb) {
        std::string r;
        r.reserve(ta->size() + tb->size());
        r += *ta;
        r += *tb;
        return Variant(std::move(r));
    }
    if ((ta && b.isUnassigned()) || (tb && a.isUnassigned())) return ta ? a : b;
    return arith(Arith::Add, a, b);
}

Variant opSub(const Variant& a, const Variant& b) { return arith(Arith::Sub, a, b); }
Variant opMul(const Variant& a, const Variant& b) { return arith(Arith::Mul, a, b); }

// Yields a Float even for two integers: 6 / 4 is 1.5. Null is tested before the divisor, so Null
// divided by 0 is Null and not an error.
Variant opDiv(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    double y = toFloat(numeric(b));
    if (y == 0) raiseError("Деление на ноль", "EZeroDivide");
    return Variant(toFloat(numeric(a)) / y);
}

Variant opIntDiv(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    std::int64_t x = intOperand(a), y = intOperand(b);
    if (y == 0) raiseError("Деление на ноль", "EDivByZero");
    // The quotient 2^63 does not fit, and the machine division would trap or be undefined; the
    // result is the smallest integer itself, as if wrapped. Other quotients are cut toward zero:
    // -7 div 2 is -3.
    if (x == std::numeric_limits<std::int64_t>::min() && y == -1) return Variant(x);
    return Variant(x / y);
}

Variant opMod(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    std::int64_t x = intOperand(a), y = intOperand(b);
    if (y == 0) raiseError("Деление на ноль", "EDivByZero");
    // Any remainder by -1 is 0. Answering early avoids the overflow that the smallest integer % -1
    // causes in C++. Elsewhere the sign follows the dividend: -7 mod 2 is -1.
    if (y == -1) return Variant(std::int64_t{0});
    return Variant(x % y);
}

Variant opShl(const Variant& a, const Variant& b) {
    std::int64_t x = intOperand(a), y = intOperand(b);
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++, so those
    // counts give 0.
    if (y < 0 || y > 63) return Variant(std::int64_t{0});
    return Variant(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << y));
}

Variant opShr(const Variant& a, const Variant& b) {
    std::int64_t x = intOperand(a), y = intOperand(b);
    if (y < 0 || y > 63) return Variant(std::int64_t{0});
    // The unsigned cast makes the shift fill with zeros instead of the sign: -1 shr 60 is 15.
    return Variant(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) >> y));
}

// Two Booleans, or one Boolean beside another value, are combined logically; otherwise the
// operands are combined bit by bit. So 6 and 3 is 2, but True and 2 is True. The Null test sits
// between the two Boolean tests, so False and Null is Null.
Variant opAnd(const Variant& a, const Variant& b) {
    if (a.asBool() && b.asBool()) return Variant(*a.asBool() && *b.asBool());
    if (a.isNull() || b.isNull()) return Variant::null();
    if (a.asBool() || b.asBool()) return Variant(toBool(a) && toBool(b));
    return Variant(intOperand(a) & intOperand(b));
}

Variant opOr(const Variant& a, const Variant& b) {
    if (a.asBool() && b.asBool()) return Variant(*a.asBool() || *b.asBool());
    if (a.isNull() || b.isNull()) return Variant::null();
    // Once `a` is true, `b` is not converted at all, so a text there with no Boolean reading
    // raises no error.
    if (a.asBool() || b.asBool()) return Variant(toBool(a) || toBool(b));
    return Variant(intOperand(a) | intOperand(b));
}

Variant opXor(const Variant& a, const Variant& b) {
    if (a.asBool() && b.asBool()) return Variant(*a.asBool() != *b.asBool());
    if (a.isNull() || b.isNull()) return Variant::null();
    // Both sides are brought to bool before the comparison, since != on raw numbers would tell 1
    // from 2 although both are true.
    if (a.asBool() || b.asBool()) return Variant(toBool(a) != toBool(b));
    return Variant(intOperand(a) ^ intOperand(b));
}

Variant opNeg(const Variant& a) {
    if (a.isNull()) return Variant::null();
    Variant n = numeric(a);
    switch (n.kind()) {
    case K::Int:
        // The smallest integer has no positive counterpart in 64 bits, so it is negated as a
        // double.
        if (*n.asInt() == std::numeric_limits<std::int64_t>::min()) return Variant(-static_cast<double>(*n.asInt()));
        return Variant(-*n.asInt());
    case K::Float: return Variant(-*n.asFloat());
    case K::Money: return Variant(-*n.asMoney());
    case K::Date: return Variant(TDateTime(-n.asDate()->Value));
    default: return Variant(-toFloat(n));
    }
}

Variant opNot(const Variant& a) {
    if (auto* b = a.asBool()) return Variant(!*b);
    if (a.isNull()) return Variant::null();
    if (a.kind() == K::Text) {
        // "True"/"False" texts act as Booleans, numbers bitwise.
        Variant n;
        // The numeric reading goes first: not "5" is ~5, that is -6, while not "True" reaches the
        // line below and gives False.
        if (textNumber(*a.asText(), n)) return Variant(~toInt(n));
        return Variant(!toBool(a));
    }
    return Variant(~intOperand(a));
}

namespace {

// Uses only "<", so it serves numbers, Currency values and addresses alike.
template <class T>
int cmp3(T x, T y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

const void* addressOf(const Variant& v) {
    if (auto* o = v.liveObject()) return o->address();
    return nullptr;
}

} // namespace

// Returns -1, 0 or 1. With `ordered` false the result tells only equal (0) from different (1), and
// a caller must not read "greater" into the 1. The kinds are tested from special to general, so
// each branch can rely on those above having taken their cases.
int compareValues(const Variant& a, const Variant& b, bool& ordered) {
    ordered = true;
    K ka = a.kind(), kb = b.kind();
    if (ka == K::Int && kb == K::Int) return cmp3(*a.asInt(), *b.asInt());
    if (ka == K::Null || kb == K::Null) {
        ordered = false;
        // Null equals Null and Unassigned, and differs from everything else, including 0 and an
        // empty text.
        bool bothEmpty = (ka == K::Null || ka == K::Unassigned) && (kb == K::Null || kb == K::Unassigned);
        return bothEmpty ? 0 : 1;
    }
    if (ka == K::Object || kb == K::Object) {
        const void* x = ka == K::Object ? addressOf(a) : nullptr;
        const void* y = kb == K::Object ? addressOf(b) : nullptr;
        // An object can be compared with another object, with Unassigned and with the integer 0,
        // the last two standing for nil. Anything else beside an object is simply different.
        if ((ka != K::Object && !(ka == K::Unassigned || (ka == K::Int && *a.asInt() == 0))) ||
            (kb != K::Object && !(kb == K::Unassigned || (kb == K::Int && *b.asInt() == 0)))) {
            ordered = false;
            return 1;
        }
        // Objects are equal when their addresses are. An object value with no live object behind
        // it has a null address and so equals nil.
        return cmp3(reinterpret_cast<std::uintptr_t>(x), reinterpret_cast<std::uintptr_t>(y));
    }
    if (ka == K::Array || kb == K::Array) {
        ordered = false;
        // Arrays are compared by identity, not by their items: two separate arrays with the same
        // items differ.
        return a.asArray() == b.asArray() ? 0 : 1;
    }
    if (ka == K::Unassigned && kb == K::Unassigned) return 0;
    // std::string compares bytes, so the order is that of the UTF-8 codes and capitals differ from
    // small letters.
    if (ka == K::Text && kb == K::Text) return a.asText()->compare(*b.asText()) < 0 ? -1 : (*a.asText() == *b.asText() ? 0 : 1);
    if (ka == K::Text || kb == K::Text) {
        const Variant& t = ka == K::Text ? a : b;
        const Variant& o = ka == K::Text ? b : a;
        // The text is taken as the left side below; when it was really on the right, the sign
        // turns the result back.
        int sign = ka == K::Text ? 1 : -1;
        if (o.kind() == K::Unassigned) return sign * (t.asText()->empty() ? 0 : 1);
        if (o.kind() == K::Date) {
            if (auto d = ParseDateTime(*t.asText())) return sign * cmp3(d->Value, o.asDate()->Value);
        } else if (o.kind() != K::Bool) {
            Variant n;
            // A text that reads as a number is compared as one: "10" against 9 gives 1, where
            // comparing the texts would put "10" first. If it does not, the other value is turned
            // into text below.
            if (textNumber(*t.asText(), n)) {
                bool ord = true;
                return sign * compareValues(n, o, ord);
            }
        }
        std::string other = toText(o);
        return sign * (t.asText()->compare(other) < 0 ? -1 : (*t.asText() == other ? 0 : 1));
    }
    if (ka == K::Money && kb == K::Money) return cmp3(*a.asMoney(), *b.asMoney());
    if ((ka == K::Money && kb == K::Int) || (ka == K::Int && kb == K::Money)) {
        std::int64_t i = ka == K::Int ? *a.asInt() : *b.asInt();
        // Keeps the integer within what can be multiplied by Currency::Scale without overflow, so
        // the comparison is exact; integers beyond that are compared as doubles.
        if (i < INT64_MAX / Currency::Scale && i > INT64_MIN / Currency::Scale) {
            Currency x = ka == K::Money ? *a.asMoney() : Currency(i);
            Currency y = kb == K::Money ? *b.asMoney() : Currency(i);
            return cmp3(x, y);
        }
    }
    return cmp3(toFloat(a), toFloat(b));
}

bool valuesEqual(const Variant& a, const Variant& b) {
    bool ordered = true;
    return compareValues(a, b, ordered) == 0;
}

// With a list, membership is valuesEqual() for any item, so "3" is found in [1, 3]. Otherwise both
// sides are bit masks and one shared bit is enough: 4 is in 5, and 2 is not.
bool opIn(const Variant& item, const Variant& set) {
    if (auto* arr = set.asArray()) {
        for (const Variant& v : arr->items)
            if (valuesEqual(item, v)) return true;
        return false;
    }
    if (set.isNull() || set.isUnassigned()) return false;
    std::int64_t bits = toInt(set);
    std::int64_t x = toInt(item);
    return (bits & x) != 0;
}

// ---------------------------------------------------------------- conversions

std::int64_t toInt(const Variant& v) {
    switch (v.kind()) {
    case K::Int: return *v.asInt();
    case K::Unassigned:
    case K::Null: return 0;
    case K::Bool: return *v.asBool() ? 1 : 0;
    case K::Text: {
        Variant n;
        if (textNumber(*v.asText(), n)) return n.kind() == K::Int ? *n.asInt() : n.toInt();
        cannot(v, "целое число");
    }
    case K::Array: {
        // A set written as a list: its members combined.
        std::int64_t bits = 0;
        // Members are combined by OR, so [1, 4] gives 5 and a repeated member changes nothing; a
        // list within a list is folded the same way, and an empty list is 0.
        for (const Variant& e : v.asArray()->items) bits |= toInt(e);
        return bits;
    }
    case K::Object:
        if (v.isNil()) return 0;
        cannot(v, "целое число");
    default:
        try {
            // The exception of the value's own conversion is replaced, so a script sees
            // EConvertError naming the kind it tried to convert.
            return v.toInt();
        } catch (const std::exception&) {
            cannot(v, "целое число");
        }
    }
}

double toFloat(const Variant& v) {
    switch (v.kind()) {
    case K::Float: return *v.asFloat();
    case K::Int: return static_cast<double>(*v.asInt());
    case K::Unassigned:
    case K::Null: return 0;
    case K::Text: {
        Variant n;
        if (textNumber(*v.asText(), n)) return n.toFloat();
        cannot(v, "число");
    }
    case K::Object:
    case K::Array: cannot(v, "число");
    default: return v.toFloat();
    }
}

// Floats take their own route through floatToText(); the other kinds besides text and arrays are
// left to the value itself.
std::string toText(const Variant& v) {
    if (auto* t = v.asText()) return *t;
    if (auto* f = v.asFloat()) return floatToText(*f);
    if (v.kind() == K::Array) cannot(v, "строку");
    return v.toString();
}

// Null and Unassigned count as false without an error, as does nil; a number is true when it is
// not 0.
bool toBool(const Variant& v) {
    switch (v.kind()) {
    case K::Bool: return *v.asBool();
    case K::Unassigned:
    case K::Null: return false;
    case K::Int: return *v.asInt() != 0;
    case K::Object: return !v.isNil();
    case K::Array: cannot(v, "логическое значение");
    default:
        try {
            return v.toBool();
        } catch (const std::exception&) {
            cannot(v, "логическое значение");
        }
    }
}

// The try block surrounds all the conversions, so an overflow in any of them surfaces as
// EOverflow, while a value with no money reading leaves the switch and raises EConvertError.
Currency toMoney(const Variant& v) {
    try {
        switch (v.kind()) {
        case K::Money: return *v.asMoney();
        case K::Int: return Currency(*v.asInt());
        case K::Unassigned:
        case K::Null: return Currency();
        case K::Bool: return Currency(*v.asBool() ? 1 : 0);
        case K::Float: return Currency::fromDouble(*v.asFloat());
        case K::Date: return Currency::fromDouble(v.asDate()->Value);
        case K::Text: {
            std::string t = *v.asText();
            // Works on a copy so that "12,5" is parsed as "12.5". The fallback below reads the
            // original text again as a number.
            for (char& c : t)
                if (c == ',') c = '.';
            if (auto c = Currency::parse(t)) return *c;
            Variant n;
            if (textNumber(*v.asText(), n)) return toMoney(n);
            break;
        }
        default: break;
        }
    } catch (const std::overflow_error&) {
        raiseError("Значение вне диапазона типа Currency", "EOverflow");
    }
    cannot(v, "Currency");
}

namespace {
// Days from 30.12.1899 of the first and past the last day of years 1..9999:
// outside them a number is no date (and its day, month and weekday would
// overflow their conversions).
constexpr double kFirstDay = -693594;
constexpr double kPastLastDay = 2958466;

TDateTime checkedDate(double days, const Variant& v) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(days >= kFirstDay && days < kPastLastDay)) cannot(v, "дату");
    return TDateTime(days);
}
} // namespace

TDateTime toDate(const Variant& v) {
    switch (v.kind()) {
    case K::Date: return *v.asDate();
    case K::Unassigned:
    case K::Null: return TDateTime();
    case K::Int:
    case K::Float:
    case K::Money:
    case K::Bool: return checkedDate(toFloat(v), v);
    case K::Text:
        if (auto d = ParseDateTime(*v.asText())) return *d;
        // A text that is no date may still hold a day number; it goes through the same range check
        // as a number does.
        if (auto f = qx::db::parseFloat(*v.asText())) return checkedDate(*f, v);
        break;
    default: break;
    }
    cannot(v, "дату");
}

// Brings `v` to the declared type in place and leaves a value that already has the right kind
// alone. The Variant type accepts anything unchanged.
void coerce(Variant& v, const Type& type) {
    switch (type.base) {
    case BaseType::Variant: return;
    case BaseType::Integer:
        if (v.kind() != K::Int) v = Variant(toInt(v));
        return;
    case BaseType::Float:
        if (v.kind() != K::Float) v = Variant(toFloat(v));
        return;
    case BaseType::Currency:
        if (v.kind() != K::Money) v = Variant(toMoney(v));
        return;
    case BaseType::Date:
        if (v.kind() != K::Date) v = Variant(toDate(v));
        return;
    case BaseType::Bool:
        if (v.kind() != K::Bool) v = Variant(toBool(v));
        return;
    case BaseType::Char:
        // An integer is taken as a character code here, not written out in digits.
        if (v.kind() == K::Int) v = Variant(charOfCode(*v.asInt()));
        else if (v.kind() != K::Text) v = Variant(toText(v));
        // The count is in characters: a Cyrillic letter is two bytes but stays whole, while "Да"
        // is cut to "Д". An empty text stays empty.
        if (charCount(*v.asText()) > 1) v = Variant(charAt(*v.asText(), 1));
        return;
    case BaseType::String:
        if (v.kind() != K::Text) v = Variant(toText(v));
        return;
    case BaseType::Object:
        if (v.kind() == K::Object) return;
        // Empty values and the integer 0 become nil, so later code meets an object kind in a
        // variable of an object type.
        if (v.isUnassigned() || v.isNull() || (v.kind() == K::Int && *v.asInt() == 0)) {
            v = Variant::nil();
            return;
        }
        cannot(v, "объект");
    case BaseType::Array:
        // Unassigned passes unchanged, so a variable of an array type may hold no array yet; Null
        // does not pass.
        if (v.kind() == K::Array || v.isUnassigned()) return;
        cannot(v, "массив");
    }
}

Variant coerced(Variant v, const Type& type) {
    coerce(v, type);
    return v;
}

// ---------------------------------------------------------------- characters

namespace {
// The length of the leading run of ASCII bytes: texts of scripts are mostly
// plain ASCII, where characters and bytes are one, so long texts are looked
// at a vector at a time (the widest the processor has).
std::size_t asciiRunPortable(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, 32);
        // Every non-ASCII byte has its top bit set, so one OR over four words tells whether the
        // block has one. The block is not skipped then, and the byte loop below finds the exact
        // place.
        if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0) break;
    }
    while (i < n && !(static_cast<unsigned char>(p[i]) & 0x80)) ++i;
    return i;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t asciiRunAvx2(const char* p, std::size_t n) {
    std::size_t i = 0;
#define QX_LOAD256(at) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (at)))
    for (; i + 128 <= n; i += 128) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(QX_LOAD256(i), QX_LOAD256(i + 32)),
                                            _mm256_or_si256(QX_LOAD256(i + 64), QX_LOAD256(i + 96)));
        // The mask gathers the top bit of each byte. A hit somewhere in the 128 bytes is located
        // by the loop of single vectors, which starts again from the same `i`.
        if (_mm256_movemask_epi8(any) != 0) break;
    }
    // Bit k of the mask belongs to byte i + k, so the count of trailing zeros gives the first
    // non-ASCII byte of the vector.
    for (; i + 32 <= n; i += 32)
        if (const unsigned m = static_cast<unsigned>(_mm256_movemask_epi8(QX_LOAD256(i)))) return i + __builtin_ctz(m);
#undef QX_LOAD256
    while (i < n && !(static_cast<unsigned char>(p[i]) & 0x80)) ++i;
    return i;
}

std::size_t asciiRunSse2(const char* p, std::size_t n) {
    std::size_t i = 0;
    auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    for (; i + 64 <= n; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(load(i), load(i + 16)), _mm_or_si128(load(i + 32), load(i + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(load(i)))) return i + __builtin_ctz(m);
    while (i < n && !(static_cast<unsigned char>(p[i]) & 0x80)) ++i;
    return i;
}
#endif

// The first byte that is `c` or not ASCII, n when there is none: a search
// over plain ASCII text that counts its characters on the way.
std::size_t asciiOrBytePortable(const char* p, std::size_t n, char c) {
    std::size_t i = 0;
    while (i < n && p[i] != c && !(static_cast<unsigned char>(p[i]) & 0x80)) ++i;
    return i;
}

#if defined(__x86_64__)
// With `c` ASCII, u = byte ^ c is 0 at a match and negative (as a signed
// byte) at a byte that is not ASCII: one signed minimum over four vectors
// tells whether either is there.
__attribute__((target("avx2"))) std::size_t asciiOrByteAvx2(const char* p, std::size_t n, char c) {
    // If `c` is not ASCII, a match is itself a non-ASCII byte, so the plain run stops soon enough.
    // The signed trick would fail here, because ASCII bytes XORed with such a `c` turn negative.
    if (static_cast<unsigned char>(c) & 0x80) return asciiRunAvx2(p, n);  // only another byte stops first
    const __m256i needle = _mm256_set1_epi8(c);
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t i = 0;
#define QX_U256(at) _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (at))), needle)
#define QX_HIT256(u) static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(one, (u))))
    // One unaligned look at the start, then whole aligned vectors: loads
    // that cross cache lines would halve the speed of the walk.
    if (n >= 32) {
        if (const unsigned m = QX_HIT256(QX_U256(0))) return __builtin_ctz(m);
        // Moves to the first aligned address after `p`: with p & 31 equal to 5, i becomes 27.
        // Bytes 27 to 31 are seen twice, and none is missed because the first look covered 0 to
        // 31.
        i = 32 - (reinterpret_cast<std::uintptr_t>(p) & 31);
    }
    for (; i + 128 <= n; i += 128) {
        const __m256i low = _mm256_min_epi8(_mm256_min_epi8(QX_U256(i), QX_U256(i + 32)),
                                            _mm256_min_epi8(QX_U256(i + 64), QX_U256(i + 96)));
        if (QX_HIT256(low) != 0) break;
    }
    for (; i + 32 <= n; i += 32)
        if (const unsigned m = QX_HIT256(QX_U256(i))) return i + __builtin_ctz(m);
#undef QX_U256
#undef QX_HIT256
    // The portable search counts from p + i, so `i` is added back; with nothing found the sum is
    // n.
    return i + asciiOrBytePortable(p + i, n - i, c);
}

std::size_t asciiOrByteSse2(const char* p, std::size_t n, char c) {
    const __m128i needle = _mm_set1_epi8(c);
    std::size_t i = 0;
    // Sets the top bit both for bytes that are not ASCII and for bytes equal to `c`, so one mask
    // finds either, whatever `c` is.
    auto marks = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return _mm_or_si128(v, _mm_cmpeq_epi8(v, needle));
    };
    for (; i + 64 <= n; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(marks(i), marks(i + 16)), _mm_or_si128(marks(i + 32), marks(i + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(marks(i)))) return i + __builtin_ctz(m);
    return i + asciiOrBytePortable(p + i, n - i, c);
}
#endif

std::size_t asciiOrByte(const char* p, std::size_t n, char c) {
    // Short texts skip the vector code and its processor test. For longer ones the test runs once,
    // on the first call that gets here, and its answer is kept.
    if (n < 64) return asciiOrBytePortable(p, n, c);
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? asciiOrByteAvx2(p, n, c) : asciiOrByteSse2(p, n, c);
#else
    return asciiOrBytePortable(p, n, c);
#endif
}

std::size_t asciiRun(const char* p, std::size_t n) {
    if (n < 64) return asciiRunPortable(p, n);
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? asciiRunAvx2(p, n) : asciiRunSse2(p, n);
#else
    return asciiRunPortable(p, n);
#endif
}
} // namespace

// Counts the bytes that continue a character and subtracts them from the size. "Привет" has 12
// bytes: 4 continuations in the first eight and 2 in the rest, so 12 - 6 = 6.
std::int64_t charCount(std::string_view s) {
    // Continuation bytes of UTF-8 are 10xxxxxx: counted eight at a time
    // after the leading ASCII run.
    std::int64_t cont = 0;
    std::size_t i = asciiRun(s.data(), s.size());
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if ((w & 0x8080808080808080ull) == 0) continue;  // plain ASCII
        // One bit per continuation byte, summed by the multiplication into the top byte.
        std::uint64_t marks = (w & ~(w << 1) & 0x8080808080808080ull) >> 7;
        cont += static_cast<std::int64_t>((marks * 0x0101010101010101ull) >> 56);
    }
    for (; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++cont;
    return static_cast<std::int64_t>(s.size()) - cont;
}

namespace {
// The byte where character `index` (from 1) starts, walking from byte `from`
// that starts character `at`; s.size() past the end.
std::size_t skipChars(std::string_view s, std::size_t from, std::int64_t count) {
    std::size_t i = from;
    if (count > 0 && i < s.size()) {
        // The run is capped at `count` because each ASCII byte uses up one character; without the
        // cap the walk could pass the wanted place.
        const std::size_t run = asciiRun(s.data() + i, std::min<std::size_t>(static_cast<std::uint64_t>(count), s.size() - i));
        i += run;
        count -= static_cast<std::int64_t>(run);
    }
    while (count >= 8 && i + 8 <= s.size()) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ull) break;  // not plain ASCII: character by character
        i += 8;
        count -= 8;
    }
    while (count > 0 && i < s.size()) {
        // Steps over the lead byte and then its continuation bytes, so `i` comes to rest at the
        // start of a character or at the end.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --count;
    }
    return i;
}
} // namespace

// An index below 1 is moved to 1 without shortening `count`: index 0 and count 2 on "abc" give
// "ab". The result is a view into `s` and must not outlive its characters.
std::string_view charSlice(std::string_view s, std::int64_t index, std::int64_t count) {
    if (index < 1) index = 1;
    if (count <= 0) return {};
    std::size_t b = skipChars(s, 0, index - 1);
    if (b >= s.size()) return {};
    // The second walk starts at `b`, so the characters before the slice are not passed again.
    std::size_t e = skipChars(s, b, count);
    return s.substr(b, e - b);
}

// Returns the position in characters from 1, and 0 when `sub` is empty or absent.
std::int64_t charPos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    // Over plain ASCII, bytes are characters: the search and the count are
    // one walk. At the first other byte the rest is searched the general way.
    std::size_t i = 0;
    for (;;) {
        i += asciiOrByte(s.data() + i, s.size() - i, sub[0]);
        if (s.size() - i < sub.size()) return 0;
        // Everything before `i` is ASCII at this point, so the byte offset plus 1 is already the
        // character position.
        if (s.compare(i, sub.size(), sub) == 0) return static_cast<std::int64_t>(i) + 1;
        if (static_cast<unsigned char>(s[i]) & 0x80) break;
        ++i;
    }
    auto p = s.find(sub, i);
    if (p == std::string_view::npos) return 0;
    // Adds the ASCII characters before `i` to those between `i` and the match: for "г" in "abвг",
    // i is 2 and one character lies between, so the result is 2 + 1 + 1 = 4.
    return static_cast<std::int64_t>(i) + charCount(s.substr(i, p - i)) + 1;
}

// Counts the bytes that start a character until the wanted one is reached. An index of 1 or less
// gives 0 and one past the end gives s.size(), which charAt() turns into an empty result.
std::size_t byteOffset(const std::string& s, std::int64_t index) {
    if (index <= 1) return 0;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            ++n;
            if (n == index) return i;
        }
    return s.size();
}

// Returns the whole character, which may be several bytes: character 2 of "Привет" is bytes 2 and
// 3.
std::string charAt(const std::string& s, std::int64_t index) {
    if (index < 1) return {};
    std::size_t b = byteOffset(s, index);
    if (b >= s.size()) return {};
    std::size_t e = b + 1;
    while (e < s.size() && (static_cast<unsigned char>(s[e]) & 0xC0) == 0x80) ++e;
    return s.substr(b, e - b);
}

} // namespace qx::script
