/*
 * Registers the script engine's built-in routines, constants and base classes in a Unit, and
 * implements the number, date and text formatting they rest on. engineModules hands out named
 * factories; running one constructs a module whose constructor does the registering. A script call
 * then reaches a routine as a vector of Variants: the lambda converts the arguments, calls the
 * strict or formatting helpers, returns a Variant and writes var parameters back into the same
 * vector. Bad input is reported through raiseError, which the helpers rely on not returning. One
 * random generator is shared by all calls.
 */
#include "core/script/StdLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "platform/value/FieldText.h"
#include "core/script/Lexer.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"

namespace qx::script {

// Adapts a routine that needs only its arguments to the full callback shape by dropping the
// instance, class and name. The returned entry lets the caller set further attributes, as
// strings() does with textRoutine.
std::shared_ptr<FunctionInfo> addSimpleFunction(Unit& unit, std::string_view declaration, std::string_view category,
                                                SimpleFunction fn, std::string_view description) {
    // fn is moved into the closure, because the registered callback is run long after this call
    // has returned. args goes through by reference, so what a routine stores in a var parameter is
    // visible to the caller.
    return unit.addFunction(
        declaration,
        [fn = std::move(fn)](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>& args) {
            return fn(args);
        },
        category, description);
}

namespace {
// An argument as text, converted where it stands (declared String, it is one already).
const std::string& textArg(Variant& v) {
    // The converted text replaces the argument itself, so the returned reference points into the
    // argument vector and not at a temporary. It holds until that element is assigned again.
    if (!v.asText()) v = Variant(toText(v));
    return *v.asText();
}
} // namespace

// Writes a float in the shortest general form for the given number of significant digits, without
// trailing zeros. NaN and the infinities are handled first, since the digit and exponent parsing
// below expects a number. The zero test also catches negative zero, which would otherwise print
// with a minus.
std::string floatToText(double value, int precision) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    // At least one digit is needed because precision - 1 becomes a printf precision; 17
    // significant digits are enough to tell any two doubles apart, and they keep the output within
    // buf.
    precision = std::clamp(precision, 1, 17);
    // The digits rounded to the precision first: the exponent is the one of
    // the rounded value (9.99...95E14 rounds up to 1E15).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    std::string sci = buf;
    auto e = sci.find('e');
    // atoi accepts the sign and leading zeros of the exponent, so "e+03" gives 3 and "e-05" gives
    // -5.
    int exponent = std::atoi(sci.c_str() + e + 1);
    auto trimZeros = [](std::string& s) {
        // Without a decimal point the trailing zeros are part of the integer: 100 must not shrink
        // to 1.
        if (s.find('.') == std::string::npos) return;
        while (!s.empty() && s.back() == '0') s.pop_back();
        // Once the whole fraction is gone, the bare point goes too: "5.000" becomes "5." and then
        // "5".
        if (!s.empty() && s.back() == '.') s.pop_back();
    };
    // General format: plain digits while they are no longer than the
    // exponent form, i.e. from 1E-5 up to below 10 to the precision.
    if (exponent >= -5 && exponent < precision) {
        // The decimals are what the precision leaves after the integer digits: 1234.5 at precision
        // 15 has exponent 3, so 11 decimals give 1234.50000000000, trimmed to 1234.5. For 0.00001
        // the exponent is -5 and 19 decimals are printed, so the leading zeros cost no significant
        // digits.
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exponent), value);
        std::string s = buf;
        trimZeros(s);
        return s;
    }
    // Exponent form reuses the digits already rounded. At precision 15, 1E15 has exponent 15,
    // which is no longer below the precision, so the mantissa 1.00000000000000 is trimmed to 1 and
    // the result is "1E15", with no plus sign or padding in the exponent.
    std::string mantissa = sci.substr(0, e);
    trimZeros(mantissa);
    return mantissa + "E" + std::to_string(exponent);
}

namespace {

// Puts a space between groups of three integer digits and leaves the fraction as it is:
// "-1234567.50" becomes "-1 234 567.50".
std::string groupThousands(const std::string& digits) {
    // digits: optional '-', integer part, optional fraction
    std::string sign, intPart = digits, frac;
    // The sign is set aside so that it does not count as a digit; otherwise "-123456" would be
    // split as "- 123 456".
    if (!intPart.empty() && intPart[0] == '-') {
        sign = "-";
        intPart.erase(0, 1);
    }
    auto dot = intPart.find('.');
    if (dot != std::string::npos) {
        frac = intPart.substr(dot);
        intPart.erase(dot);
    }
    std::string out;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        // A space goes in where the number of digits still to come is a multiple of three. With 7
        // digits that is before positions 1 and 4; i > 0 keeps a leading space off six-digit
        // numbers.
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += intPart[i];
    }
    return sign + out + frac;
}

// Plain decimal text with 0 to 18 decimals. The largest double has 309 integer digits, so with
// sign, point and 18 decimals it still fits in 512 bytes.
std::string fixed(double v, int prec) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(prec, 0, 18), v);
    return buf;
}

} // namespace

// Expands a format string whose items read %[index:][-][width][.precision]type, the type letter in
// either case. Text outside the items is copied through, %% gives one percent sign, and a
// malformed item or a missing argument raises EConvertError. Arguments left over are ignored.
std::string formatText(std::string_view f, const std::vector<Variant>& args) {
    std::string out;
    std::size_t argi = 0;
    // Hands out the arguments in order. The bounds check here also covers explicit indexes, which
    // just move argi and are not checked where they are read.
    auto next = [&]() -> const Variant& {
        if (argi >= args.size()) raiseError("Неверный формат или несовместимый аргумент в Format", "EConvertError");
        return args[argi++];
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A percent sign at the very end has no type letter, so it is an error and not literal
        // text.
        if (++i >= f.size()) raiseError("Неверный формат в Format", "EConvertError");
        if (f[i] == '%') {
            out += '%';
            continue;
        }
        // Reads a run of digits at i, moves i past it and tells whether there was a digit. With
        // none, v is still set to 0, which the width and precision below depend on.
        auto number = [&](int& v) -> bool {
            if (i < f.size() && f[i] == '*') {
                v = static_cast<int>(toInt(next()));
                ++i;
                return true;
            }
            bool any = false;
            v = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                v = v * 10 + (f[i] - '0');
                // Checked after every digit, so v stays far from integer overflow however long the
                // run is.
                if (v > 10000) raiseError("Неверный формат в Format", "EConvertError");
                ++i;
                any = true;
            }
            return any;
        };
        int n = 0;
        // A leading number may be an index or a width, and only the colon after it tells which. In
        // "%5d" no colon follows the 5, so i goes back to the saved place and the 5 is read again
        // as the width.
        std::size_t save = i;
        if (number(n) && i < f.size() && f[i] == ':') {
            // The index is zero-based and moves the running position, so later items go on from
            // there: "%1:s %s" takes arguments 1 and 2, while "%1:s %0:s" swaps the first two.
            argi = static_cast<std::size_t>(n);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < f.size() && f[i] == '-') {
            left = true;
            ++i;
        }
        // A precision of -1 means that none was given, which lets each type below choose its own
        // default. A width of 0 means no padding.
        int width = 0, prec = -1;
        number(width);
        if (i < f.size() && f[i] == '.') {
            ++i;
            // A point with no digits after it sets the precision to 0, not to the default: "%.f"
            // prints no decimals, while "%f" prints two.
            number(prec);
        }
        if (i >= f.size()) raiseError("Неверный формат в Format", "EConvertError");
        // The cast to unsigned char matters because tolower is undefined for negative values,
        // which bytes of non-ASCII text can be where char is signed.
        char t = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
        std::string piece;
        switch (t) {
        case 'd':
        case 'u': {
            std::int64_t v = toInt(next());
            piece = std::to_string(v < 0 ? -v : v);
            // For integers the precision is a minimum count of digits, filled with zeros. The
            // minus is added afterwards so that it neither counts as a digit nor ends up behind
            // the zeros: -42 with "%.5d" gives -00042.
            if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, prec - piece.size(), '0');
            if (v < 0) piece.insert(0, "-");
            break;
        }
        case 'x': {
            std::int64_t v = toInt(next());
            char buf[32];
            // The 64-bit pattern is printed, so a negative value comes out as sixteen digits: -1
            // gives FFFFFFFFFFFFFFFF.
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
            piece = buf;
            if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, prec - piece.size(), '0');
            break;
        }
        case 'f': piece = fixed(toFloat(next()), prec < 0 ? 2 : prec); break;
        case 'n': piece = groupThousands(fixed(toFloat(next()), prec < 0 ? 2 : prec)); break;
        // Gives the same text as 'n': grouped digits and two decimals by default, with no currency
        // sign.
        case 'm': piece = groupThousands(fixed(toFloat(next()), prec < 0 ? 2 : prec)); break;
        case 'e': {
            char buf[128];
            // The precision counts significant digits, one of which stands before the point, hence
            // prec - 1: "%.3e" of 1234 gives 1.23E+03. Without a precision there are 15 digits.
            std::snprintf(buf, sizeof buf, "%.*E", std::clamp(prec < 0 ? 14 : prec - 1, 0, 17), toFloat(next()));
            piece = buf;
            break;
        }
        case 'g': {
            piece = floatToText(toFloat(next()), prec < 0 ? 15 : prec);
            break;
        }
        case 's': {
            piece = toText(next());
            // For text the precision is a maximum length in characters, so "%.3s" of "abcdef"
            // gives "abc". Going through charCount and SubStr keeps this in characters and not
            // bytes.
            if (prec >= 0 && charCount(piece) > prec) piece = SubStr(piece, 1, prec);
            break;
        }
        case 'p': {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(toInt(next())));
            piece = buf;
            break;
        }
        default: raiseError(std::string("Неверный формат в Format: %") + f[i], "EConvertError");
        }
        // The width is compared with the character count, because padding by bytes would misalign
        // columns that hold multi-byte letters. A piece longer than the width is kept whole; 42
        // with "%5d" gets three spaces in front, and with "%-5d" three behind.
        std::int64_t len = charCount(piece);
        if (width > len) {
            std::string pad(static_cast<std::size_t>(width - len), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

namespace {

std::string text(const Variant& v) { return toText(v); }

Variant dateValue(TDateTime d) { return Variant(d); }

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Length of a month numbered from 1. A month outside 1 to 12 gives 0 and no error, and the
// script's DaysInMonth passes that 0 on.
int daysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

// Conversion behind StrToInt and its relatives: text that is not an integer raises EConvertError
// and does not turn into 0. Decimal is tried first, then hexadecimal with a leading $, so "$FF"
// gives 255.
std::int64_t strictInt(const Variant& v) {
    if (v.kind() == Variant::Kind::Int) return *v.asInt();
    std::string s = Trim(toText(v));
    if (auto i = qx::db::parseInteger(s)) return *i;
    if (!s.empty() && s[0] == '$') {
        std::uint64_t r = 0;
        // The $ and at most 16 hex digits fill exactly 64 bits, so r cannot overflow. A lone $ is
        // refused. With all 16 digits in use the top bit becomes the sign: $FFFFFFFFFFFFFFFF gives
        // -1.
        bool ok = s.size() > 1 && s.size() <= 17;
        for (std::size_t k = 1; ok && k < s.size(); ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) ok = false;
            else r = r * 16 + static_cast<unsigned>(d);
        }
        if (ok) return static_cast<std::int64_t>(r);
    }
    raiseError("'" + s + "' не является целым числом", "EConvertError");
}

// Numbers are returned without a detour through text, which could lose digits. Other kinds are
// converted to text, trimmed and parsed, and a failure raises EConvertError.
double strictFloat(const Variant& v) {
    if (v.kind() == Variant::Kind::Float) return *v.asFloat();
    if (v.kind() == Variant::Kind::Int) return static_cast<double>(*v.asInt());
    std::string s = Trim(toText(v));
    if (auto f = qx::db::parseFloat(s)) return *f;
    raiseError("'" + s + "' не является числом", "EConvertError");
}

// The word in what completes the error message, so one parser serves dates, times and both
// together. A Date value comes back unchanged.
TDateTime strictDate(const Variant& v, const char* what) {
    if (v.kind() == Variant::Kind::Date) return *v.asDate();
    std::string s = Trim(toText(v));
    if (auto d = ParseDateTime(s)) return *d;
    raiseError("'" + s + "' не является " + what, "EConvertError");
}

std::string dateText(TDateTime d) { return FormatDateTime("dd.mm.yyyy", d); }
std::string timeText(TDateTime d) { return FormatDateTime("hh:nn:ss", d); }
// Midnight is shown as a bare date, so a value without a time prints as 05.03.2024 and one at six
// in the morning as 05.03.2024 06:00:00.
std::string dateTimeText(TDateTime d) {
    return d.timePart() == 0 ? dateText(d) : FormatDateTime("dd.mm.yyyy hh:nn:ss", d);
}

// Rounds to an integer, raising EOverflow for results that do not fit: 2.5 gives 2 and 3.5 gives
// 4. nearbyint follows the floating-point rounding mode of the thread, so the half-to-even result
// depends on that mode staying at its default.
std::int64_t roundHalf(double x) {
    // Round of a float is the script language's own: a half goes to the even
    // integer whatever the program's rounding method says (that one governs
    // RoundToDigits, AnyRound and money). Rounding schemes such as
    // Round(s / 5) * 5 depend on it.
    double r = std::nearbyint(x);
    // Casting an out-of-range or non-finite double to an integer is undefined in C++, so the test
    // has to come before the cast. 9.2e18 lies a little below the 64-bit limit of about 9.223e18.
    if (!std::isfinite(r) || r >= 9.2e18 || r <= -9.2e18) raiseError("Значение вне диапазона целых чисел", "EOverflow");
    return static_cast<std::int64_t>(r);
}

// Upper bound of dimension dim, counted from 1. Text is treated as one dimension running from 1 to
// its character count, with dim ignored; other kinds raise EVariantError.
std::int64_t arrayHigh(const Variant& v, int dim) {
    if (VariantArray* a = v.asArray()) {
        if (dim < 1 || dim > static_cast<int>(a->dims.size())) raiseError("Неверная размерность массива", "ERangeError");
        return a->dims[dim - 1].high;
    }
    if (const std::string* s = v.asText()) return charCount(*s);
    raiseError("Значение не является массивом", "EVariantError");
}

// Counterpart of arrayHigh. Text starts at 1, so a loop from Low to High visits each character,
// and for empty text the bounds are 1 and 0, which gives no passes.
std::int64_t arrayLow(const Variant& v, int dim) {
    if (VariantArray* a = v.asArray()) {
        if (dim < 1 || dim > static_cast<int>(a->dims.size())) raiseError("Неверная размерность массива", "ERangeError");
        return a->dims[dim - 1].low;
    }
    if (v.asText()) return 1;
    raiseError("Значение не является массивом", "EVariantError");
}

// Maps the kind of a value to the code a script sees from VarType. The numbers must stay equal to
// the var constants registered in SystemModule, since scripts compare the two.
int varTypeOf(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Unassigned: return 0;
    case Variant::Kind::Null: return 1;
    case Variant::Kind::Int: return 3;
    case Variant::Kind::Float: return 5;
    case Variant::Kind::Money: return 6;
    case Variant::Kind::Date: return 7;
    case Variant::Kind::Text: return 256;
    case Variant::Kind::Bool: return 11;
    case Variant::Kind::Object: return 9;
    // Reported as an array of variants (8204) whatever element type VarArrayCreate was given,
    // because that type only chooses the initial values.
    case Variant::Kind::Array: return 0x2000 | 12;
    case Variant::Kind::Blob: return 0x2000 | 17;  // an array of bytes
    }
    return 0;
}

// The one generator behind Random and Randomize, created on first use. Its seed is fixed, so every
// run produces the same sequence until a script calls Randomize.
std::mt19937_64& rng() {
    static std::mt19937_64 g(12345);
    return g;
}

// Registers the general routines, grouped by category. All the work is done in the constructor;
// the callbacks hold no reference to the module object.
class SystemModule : public Module {
public:
    explicit SystemModule(Unit& u) {
        // These types are registered ahead of the functions whose declarations mention them.
        u.addType("TDate", "TDateTime");
        u.addType("TTime", "TDateTime");
        u.addType("Cardinal", "Integer");
        // The order of the members matters: StringReplace tests bit 1 for rfReplaceAll and bit 2
        // for rfIgnoreCase.
        u.addSet("TReplaceFlags", "rfReplaceAll, rfIgnoreCase");
        // These codes are used in two other places as bare numbers: varTypeOf returns them, and
        // VarArrayCreate switches on them. A change here has to be made there too.
        const std::pair<const char*, int> varTypes[] = {
            {"varEmpty", 0},    {"varNull", 1},     {"varSmallint", 2}, {"varInteger", 3},  {"varSingle", 4},
            {"varDouble", 5},   {"varCurrency", 6}, {"varDate", 7},     {"varOleStr", 8},   {"varDispatch", 9},
            {"varError", 10},   {"varBoolean", 11}, {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16},
            {"varByte", 17},    {"varWord", 18},    {"varLongWord", 19}, {"varInt64", 20},  {"varStrArg", 0x48},
            {"varString", 256}, {"varAny", 257},    {"varTypeMask", 0xFFF}, {"varArray", 0x2000}, {"varByRef", 0x4000},
        };
        for (auto [name, v] : varTypes) u.addConst(name, "Integer", Variant(std::int64_t{v}));
        u.addConst("MaxInt", "Integer", Variant(std::int64_t{2147483647}));
        u.addConst("Pi", "Double", Variant(M_PI));

        conversion(u);
        formatting(u);
        dates(u);
        strings(u);
        math(u);
        other(u);
    }

private:
    static void conversion(Unit& u) {
        const char* c = "ctConv";
        addSimpleFunction(u, "function IntToStr(i: Int64): String", c, [](auto& a) { return Variant(std::to_string(toInt(a[0]))); });
        addSimpleFunction(u, "function IntToHex(V: Int64; Digits: Integer): String", c, [](auto& a) {
            char buf[32];
            // Digits is a minimum width filled with zeros, limited to 16; a longer number is not
            // cut. IntToHex(255, 4) gives 00FF.
            std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(std::clamp<std::int64_t>(toInt(a[1]), 0, 16)),
                          static_cast<unsigned long long>(toInt(a[0])));
            return Variant(std::string(buf));
        });
        addSimpleFunction(u, "function StrToInt(s: String): Int64", c, [](auto& a) { return Variant(strictInt(a[0])); });
        addSimpleFunction(u, "function StrToInt64(s: String): Int64", c, [](auto& a) { return Variant(strictInt(a[0])); });
        addSimpleFunction(u, "function StrToIntDef(s: String; Default: Int64): Int64", c, [](auto& a) {
            try {
                // The default is used only when strictInt raises a RuntimeError; any other
                // exception passes through.
                return Variant(strictInt(a[0]));
            } catch (const RuntimeError&) {
                return Variant(toInt(a[1]));
            }
        });
        addSimpleFunction(u, "function FloatToStr(e: Extended): String", c, [](auto& a) { return Variant(floatToText(toFloat(a[0]))); });
        addSimpleFunction(u, "function StrToFloat(s: String): Extended", c, [](auto& a) { return Variant(strictFloat(a[0])); });
        addSimpleFunction(u, "function StrToFloatDef(s: String; Default: Extended): Extended", c, [](auto& a) {
            try {
                return Variant(strictFloat(a[0]));
            } catch (const RuntimeError&) {
                return Variant(toFloat(a[1]));
            }
        });
        addSimpleFunction(u, "function CurrToStr(c: Currency): String", c, [](auto& a) { return Variant(toMoney(a[0]).toString()); });
        addSimpleFunction(u, "function StrToCurr(s: String): Currency", c, [](auto& a) { return Variant(toMoney(Variant(Trim(toText(a[0]))))); });
        addSimpleFunction(u, "function DateToStr(e: TDateTime): String", c, [](auto& a) { return Variant(dateText(toDate(a[0]))); });
        addSimpleFunction(u, "function TimeToStr(e: TDateTime): String", c, [](auto& a) { return Variant(timeText(toDate(a[0]))); });
        addSimpleFunction(u, "function DateTimeToStr(e: TDateTime): String", c, [](auto& a) { return Variant(dateTimeText(toDate(a[0]))); });
        // Text holding both a date and a time is accepted, and the time is dropped.
        addSimpleFunction(u, "function StrToDate(s: String): TDateTime", c, [](auto& a) { return Variant(strictDate(a[0], "датой").datePart()); });
        addSimpleFunction(u, "function StrToTime(s: String): TDateTime", c, [](auto& a) { return Variant(strictDate(a[0], "временем")); });
        addSimpleFunction(u, "function StrToDateTime(s: String): TDateTime", c, [](auto& a) { return Variant(strictDate(a[0], "датой и временем")); });
        // Null becomes empty text here, ahead of the general conversion.
        addSimpleFunction(u, "function VarToStr(v: Variant): String", c, [](auto& a) { return Variant(a[0].isNull() ? std::string() : text(a[0])); });
        addSimpleFunction(u, "function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String", c, [](auto& a) {
            bool b = toBool(a[0]);
            if (toBool(a[1])) return Variant(std::string(b ? "True" : "False"));
            // Without UseBoolStrs the result is numeric text, with -1 for true and not 1.
            return Variant(std::string(b ? "-1" : "0"));
        });
        addSimpleFunction(u, "function StrToBool(s: String): Boolean", c, [](auto& a) { return Variant(toBool(a[0])); });
        addSimpleFunction(u, "function Chr(i: Integer): Char", c, [](auto& a) { return Variant(charOfCode(toInt(a[0]))); });
        addSimpleFunction(u, "function Ord(ch: Variant): Integer", c, [](auto& a) {
            const Variant& v = a[0];
            // Text yields the code of a character, a Boolean 0 or 1, and anything else is
            // converted to an integer.
            if (const std::string* s = v.asText()) return Variant(codeOfChar(*s));
            if (const bool* b = v.asBool()) return Variant(std::int64_t{*b ? 1 : 0});
            return Variant(toInt(v));
        });
        addSimpleFunction(u, "function Round(e: Extended): Int64", c, [](auto& a) {
            // Integers are returned as they are: a double holds whole numbers exactly only up to
            // 2^53, so a large one could change on the way through toFloat.
            if (a[0].kind() == Variant::Kind::Int) return a[0];
            // Unlike a float, money follows the program's rounding method. The amount first goes
            // through RoundMoney and is then rounded to a whole number: a remaining 2.5 gives 3
            // when RoundMethod is 1 and 2 otherwise.
            if (const Currency* m = a[0].asMoney()) return Variant(RoundMoney(*m).rounded(0, RoundMethod == 1 ? RoundingRule::HalfAwayFromZero : RoundingRule::HalfEven).wholePart());
            return Variant(roundHalf(toFloat(a[0])));
        });
        // Cuts towards zero, so -2.7 gives -2. Integers and money avoid the detour through double;
        // for floats the range test must precede the cast, as in roundHalf.
        addSimpleFunction(u, "function Trunc(e: Extended): Int64", c, [](auto& a) {
            if (a[0].kind() == Variant::Kind::Int) return a[0];
            if (const Currency* m = a[0].asMoney()) return Variant(m->wholePart());
            double t = std::trunc(toFloat(a[0]));
            if (!std::isfinite(t) || std::fabs(t) > 9.2e18) raiseError("Значение вне диапазона целых чисел", "EOverflow");
            return Variant(static_cast<std::int64_t>(t));
        });
        addSimpleFunction(u, "function Int(e: Extended): Extended", c, [](auto& a) { return Variant(std::trunc(toFloat(a[0]))); });
        // The fraction keeps the sign of the number: Frac(-2.75) is -0.75, so Int(x) + Frac(x)
        // gives x back.
        addSimpleFunction(u, "function Frac(X: Extended): Extended", c, [](auto& a) {
            double x = toFloat(a[0]);
            return Variant(x - std::trunc(x));
        });
    }

    static void formatting(Unit& u) {
        const char* c = "ctFormat";
        addSimpleFunction(u, "function Format(Fmt: String; Args: array): String", c, [](auto& a) {
            std::vector<Variant> list;
            // A single value passed in place of an array is taken as a one-element list, and an
            // unassigned one as no arguments. An item that needs an argument then raises its error
            // in formatText.
            if (VariantArray* arr = a[1].asArray()) list = arr->items;
            else if (!a[1].isUnassigned()) list.push_back(a[1]);
            return Variant(formatText(toText(a[0]), list));
        });
        addSimpleFunction(u, "function FormatFloat(Fmt: String; Value: Extended): String", c, [](auto& a) {
            return Variant(qx::db::formatNumber(toText(a[0]), toFloat(a[1])));
        });
        addSimpleFunction(u, "function FormatCurr(Fmt: String; Value: Currency): String", c, [](auto& a) {
            // The raw scaled amount is passed on rather than a double, so no binary fraction error
            // enters at this step.
            return Variant(qx::db::formatScaled4(toText(a[0]), toMoney(a[1]).raw()));
        });
        addSimpleFunction(u, "function FormatDateTime(Fmt: String; DateTime: TDateTime): String", c, [](auto& a) {
            return Variant(FormatDateTime(toText(a[0]), toDate(a[1])));
        });
    }

    static void dates(Unit& u) {
        const char* c = "ctDate";
        addSimpleFunction(u, "function Now: TDateTime", c, [](auto&) { return dateValue(TDateTime::now()); });
        addSimpleFunction(u, "function Date: TDateTime", c, [](auto&) { return dateValue(TDateTime::today()); });
        // The time of day alone, as a date value with day number 0.
        addSimpleFunction(u, "function Time: TDateTime", c, [](auto&) { return dateValue(TDateTime(TDateTime::now().timePart())); });
        addSimpleFunction(u, "function EncodeDate(Year, Month, Day: Word): TDateTime", c, [](auto& a) {
            auto d = TDateTime::tryFromDate(static_cast<int>(toInt(a[0])), static_cast<int>(toInt(a[1])), static_cast<int>(toInt(a[2])));
            // tryFromDate reports an impossible date by an empty result, which becomes a script
            // error here.
            if (!d) raiseError("Неверная дата", "EConvertError");
            return dateValue(*d);
        });
        addSimpleFunction(u, "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", c, [](auto& a) {
            std::int64_t h = toInt(a[0]), m = toInt(a[1]), s = toInt(a[2]), ms = toInt(a[3]);
            if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
                raiseError("Неверное время", "EConvertError");
            // A time is stored as a fraction of a day, and 86400000 is the number of milliseconds
            // in one: 06:00 is 21600000 / 86400000 = 0.25. The range test above keeps the result
            // below 1, so 24:00 is refused.
            return dateValue(TDateTime((h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0));
        });
        addSimpleFunction(u, "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", c, [](auto& a) {
            TDateTime d = toDate(a[0]);
            // The var parameters are returned by overwriting their places in the argument vector;
            // the empty Variant at the end is the result of a procedure. DecodeTime works the same
            // way.
            a[1] = Variant(std::int64_t{d.year()});
            a[2] = Variant(std::int64_t{d.month()});
            a[3] = Variant(std::int64_t{d.day()});
            return Variant();
        });
        addSimpleFunction(u, "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", c, [](auto& a) {
            int h, m, s, ms;
            toDate(a[0]).decodeTime(h, m, s, ms);
            a[1] = Variant(std::int64_t{h});
            a[2] = Variant(std::int64_t{m});
            a[3] = Variant(std::int64_t{s});
            a[4] = Variant(std::int64_t{ms});
            return Variant();
        });
        addSimpleFunction(u, "function DayOfWeek(Date: TDateTime): Integer", c, [](auto& a) {
            double value = std::floor(toDate(a[0]).Value);
            // Written as a negated comparison so that NaN fails it too; the cast to an integer
            // below would be undefined for NaN or a huge value.
            if (!(std::fabs(value) < 1e15)) raiseError("Неверная дата", "EConvertError");
            std::int64_t days = static_cast<std::int64_t>(value);
            // 30.12.1899 was a Saturday (7); Sunday is 1.
            std::int64_t r = ((days + 6) % 7 + 7) % 7 + 1;
            return Variant(r);
        });
        addSimpleFunction(u, "function IsLeapYear(Year: Word): Boolean", c, [](auto& a) { return Variant(isLeap(static_cast<int>(toInt(a[0])))); });
        addSimpleFunction(u, "function DaysInMonth(nYear, nMonth: Integer): Integer", c, [](auto& a) {
            return Variant(std::int64_t{daysIn(static_cast<int>(toInt(a[0])), static_cast<int>(toInt(a[1])))});
        });
        addSimpleFunction(u, "function IncMonth(Date: TDateTime; NumberOfMonths: Integer = 1): TDateTime", c, [](auto& a) {
            TDateTime d = toDate(a[0]);
            // Counting months from zero lets one division carry the year: December 2023 plus 2 is
            // 2023 * 12 + 11 + 2 = 24289, which gives year 2024, remainder 1, so February.
            std::int64_t months = d.year() * 12LL + (d.month() - 1) + toInt(a[1]);
            int y = static_cast<int>(months / 12), m = static_cast<int>(months % 12) + 1;
            // The day is cut to the length of the target month: 31 December plus two months
            // becomes 29 February in a leap year and 28 February otherwise.
            int day = std::min(d.day(), daysIn(y, m));
            auto r = TDateTime::tryFromDate(y, m, day);
            if (!r) raiseError("Неверная дата", "EConvertError");
            return dateValue(TDateTime(r->Value + d.timePart() * (d.Value < 0 ? -1 : 1)));
        });
    }

    static void strings(Unit& u) {
        const char* c = "ctString";
        // For an array this is the size of the first dimension, and for other values the number of
        // characters in their text. The entries of Length, Copy and Pos are kept so that they can
        // be marked below.
        auto length = addSimpleFunction(u, "function Length(S: Variant): Integer", c, [](auto& a) {
            if (VariantArray* arr = a[0].asArray()) return Variant(arr->dims.empty() ? std::int64_t{0} : arr->dims[0].count());
            if (const std::string* t = a[0].asText()) return Variant(charCount(*t));
            return Variant(charCount(toText(a[0])));
        });
        auto copy = addSimpleFunction(u, "function Copy(S: String; Index, Count: Integer): String", c, [](auto& a) {
            return Variant(std::string(charSlice(textArg(a[0]), toInt(a[1]), toInt(a[2]))));
        });
        auto pos = addSimpleFunction(u, "function Pos(substr, s: String): Integer", c, [](auto& a) {
            return Variant(charPos(textArg(a[0]), textArg(a[1])));
        });
        // The compiler reads texts for these in place (see textRoutineOf).
        length->textRoutine = TextRoutine::Length;
        copy->textRoutine = TextRoutine::Copy;
        pos->textRoutine = TextRoutine::Pos;
        addSimpleFunction(u, "procedure Delete(var S: String; Index, Count: Integer)", c, [](auto& a) {
            std::string s = toText(a[0]);
            std::int64_t i = toInt(a[1]), n = toInt(a[2]), len = charCount(s);
            // A start outside the text or a count below 1 leaves the text as it was; no error is
            // raised.
            if (i >= 1 && i <= len && n > 0) {
                std::size_t b = byteOffset(s, i);
                // A range that reaches the last character ends at the byte size, so byteOffset is
                // not asked for a position past the text. Deleting 2 from position 3 of "abcdef"
                // removes the bytes from character 3 up to character 5 and leaves "abef".
                std::size_t e = i + n > len ? s.size() : byteOffset(s, i + n);
                s.erase(b, e - b);
            }
            a[0] = Variant(std::move(s));
            return Variant();
        });
        addSimpleFunction(u, "procedure Insert(Substr: String; var Dest: String; Index: Integer)", c, [](auto& a) {
            std::string d = toText(a[1]);
            std::int64_t i = toInt(a[2]), len = charCount(d);
            // An index below 1 inserts at the front and one past the end appends, so any index is
            // accepted.
            if (i < 1) i = 1;
            std::size_t b = i > len ? d.size() : byteOffset(d, i);
            d.insert(b, toText(a[0]));
            a[1] = Variant(std::move(d));
            return Variant();
        });
        addSimpleFunction(u, "function Trim(s: String): String", c, [](auto& a) { return Variant(Trim(toText(a[0]))); });
        addSimpleFunction(u, "function TrimLeft(s: String): String", c, [](auto& a) {
            std::string s = toText(a[0]);
            std::size_t b = 0;
            while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
            return Variant(s.substr(b));
        });
        addSimpleFunction(u, "function TrimRight(s: String): String", c, [](auto& a) {
            std::string s = toText(a[0]);
            std::size_t e = s.size();
            while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
            return Variant(s.substr(0, e));
        });
        addSimpleFunction(u, "function UpperCase(s: String): String", c, [](auto& a) { return Variant(UpperCaseAnsi(toText(a[0]))); });
        addSimpleFunction(u, "function LowerCase(s: String): String", c, [](auto& a) { return Variant(LowerCaseAnsi(toText(a[0]))); });
        addSimpleFunction(u, "function AnsiUpperCase(s: String): String", c, [](auto& a) { return Variant(UpperCaseAnsi(toText(a[0]))); });
        addSimpleFunction(u, "function AnsiLowerCase(s: String): String", c, [](auto& a) { return Variant(LowerCaseAnsi(toText(a[0]))); });
        addSimpleFunction(u, "function CompareText(s1, s2: String): Integer", c, [](auto& a) {
            return Variant(std::int64_t{CompareTextAnsi(toText(a[0]), toText(a[1]))});
        });
        addSimpleFunction(u, "function AnsiCompareText(s1, s2: String): Integer", c, [](auto& a) {
            return Variant(std::int64_t{CompareTextAnsi(toText(a[0]), toText(a[1]))});
        });
        addSimpleFunction(u, "function SameText(s1, s2: String): Boolean", c, [](auto& a) {
            return Variant(CompareTextAnsi(toText(a[0]), toText(a[1])) == 0);
        });
        addSimpleFunction(u, "function CompareStr(s1, s2: String): Integer", c, [](auto& a) {
            int r = toText(a[0]).compare(toText(a[1]));
            // compare promises only the sign of its result, so it is reduced to -1, 0 or 1. The
            // order is that of the bytes, case-sensitive.
            return Variant(std::int64_t{r < 0 ? -1 : r > 0 ? 1 : 0});
        });
        addSimpleFunction(u, "function StringReplace(S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String", c,
                          [](auto& a) {
                              std::string s = toText(a[0]), from = toText(a[1]), to = toText(a[2]);
                              std::int64_t flags = toInt(a[3]);
                              // An empty pattern is found at every position without moving
                              // forward, so with rfReplaceAll the loop below would not end.
                              if (from.empty()) return Variant(s);
                              bool all = flags & 1, ignore = flags & 2;
                              // The search runs in an upper-case copy while the output is cut from
                              // the original, so untouched text keeps its case. This works only
                              // while a byte position means the same place in both strings.
                              std::string hay = ignore ? UpperCaseAnsi(s) : s;
                              std::string needle = ignore ? UpperCaseAnsi(from) : from;
                              std::string out;
                              std::size_t pos = 0;
                              for (;;) {
                                  std::size_t p = hay.find(needle, pos);
                                  if (p == std::string::npos || (ignore && hay.size() != s.size())) {
                                      if (p != std::string::npos && ignore) {
                                          // Folding changed byte lengths: fall back to the program's routine.
                                          return Variant(all ? ReplaceAllText(s, from, to) : s);
                                      }
                                      break;
                                  }
                                  // With both flags, replacing "x" by "-" in "aXbx" finds
                                  // positions 1 and 3 and builds "a-" and then "a-b-". Inserted
                                  // text goes only to out, so it is not searched again and a
                                  // replacement containing the pattern causes no endless loop.
                                  out += s.substr(pos, p - pos) + to;
                                  pos = p + from.size();
                                  if (!all) break;
                              }
                              out += s.substr(pos);
                              return Variant(out);
                          });
        // Wraps the text in apostrophes and doubles those inside it, so that it's becomes 'it''s'.
        addSimpleFunction(u, "function QuotedStr(S: String): String", c, [](auto& a) {
            std::string s = toText(a[0]), out = "'";
            for (char ch : s) {
                out += ch;
                if (ch == '\'') out += '\'';
            }
            return Variant(out + "'");
        });
        addSimpleFunction(u, "function StringOfChar(Ch: Char; Count: Integer): String", c, [](auto& a) {
            std::string ch = toText(a[0]);
            std::int64_t n = toInt(a[1]);
            // Limits the number of repeats, not the bytes: Ch may be a character of several bytes,
            // or even a longer text, and is repeated whole. Zero or a negative count gives empty
            // text.
            if (n > 100000000) raiseError("Слишком длинная строка");
            std::string out;
            for (std::int64_t i = 0; i < n; ++i) out += ch;
            return Variant(out);
        });
        addSimpleFunction(u, "procedure SetLength(var S: Variant; NewLength: Integer)", c, [](auto& a) {
            std::int64_t n = toInt(a[1]);
            if (n < 0) n = 0;
            if (VariantArray* arr = a[0].asArray()) {
                if (n > 100000000) raiseError("Слишком большой массив");
                // redim takes the new upper bound and not a size, and the lower bound is kept:
                // from 0 with length 5 the bound is 4. With several dimensions the last one is
                // resized.
                arr->redim((arr->dims.empty() ? 0 : arr->dims.back().low) + n - 1);
                return Variant();
            }
            // An unassigned variable becomes a zero-based array. This has to be tested before the
            // text branch, which would turn it into a string of spaces.
            if (a[0].isUnassigned() && !a[0].asText()) {
                a[0] = Variant::array(VariantArray::oneDim(0, n - 1));
                return Variant();
            }
            std::string s = toText(a[0]);
            std::int64_t len = charCount(s);
            // Shortening cuts at the start of character n + 1, so a multi-byte character is not
            // split; lengthening fills up with spaces.
            if (n < len) s.erase(byteOffset(s, n + 1));
            else s.append(static_cast<std::size_t>(n - len), ' ');
            a[0] = Variant(std::move(s));
            return Variant();
        });
    }

    static void math(Unit& u) {
        const char* c = "ctMath";
        addSimpleFunction(u, "function Abs(e: Variant): Variant", c, [](auto& a) {
            const Variant& v = a[0];
            if (auto* i = v.asInt()) {
                // The smallest 64-bit integer has no positive counterpart, so negating it would
                // overflow. Integers and money keep their kind; other values become floats.
                if (*i == std::numeric_limits<std::int64_t>::min()) raiseError("Целочисленное переполнение", "EIntOverflow");
                return Variant(*i < 0 ? -*i : *i);
            }
            if (auto* m = v.asMoney()) return Variant(*m < Currency() ? -*m : *m);
            return Variant(std::fabs(toFloat(v)));
        });
        // Registers a function of one float. The inner lambda copies fn and positive because it
        // outlives this helper; with positive set, arguments below zero are refused while zero
        // itself is allowed.
        auto f1 = [&](const char* decl, double (*fn)(double), bool positive = false) {
            addSimpleFunction(u, decl, c, [fn, positive](auto& a) {
                double x = toFloat(a[0]);
                if (positive && x < 0) raiseError("Недопустимая операция с плавающей точкой", "EInvalidOp");
                return Variant(fn(x));
            });
        };
        f1("function Sqrt(e: Extended): Extended", [](double x) { return std::sqrt(x); }, true);
        f1("function Sin(e: Extended): Extended", [](double x) { return std::sin(x); });
        f1("function Cos(e: Extended): Extended", [](double x) { return std::cos(x); });
        f1("function Tan(e: Extended): Extended", [](double x) { return std::tan(x); });
        f1("function ArcTan(X: Extended): Extended", [](double x) { return std::atan(x); });
        f1("function Exp(X: Extended): Extended", [](double x) { return std::exp(x); });
        addSimpleFunction(u, "function Ln(X: Extended): Extended", c, [](auto& a) {
            double x = toFloat(a[0]);
            // Zero is refused as well, since its logarithm would be minus infinity. Log10 has the
            // same rule.
            if (x <= 0) raiseError("Недопустимая операция с плавающей точкой", "EInvalidOp");
            return Variant(std::log(x));
        });
        addSimpleFunction(u, "function Log10(X: Extended): Extended", c, [](auto& a) {
            double x = toFloat(a[0]);
            if (x <= 0) raiseError("Недопустимая операция с плавающей точкой", "EInvalidOp");
            return Variant(std::log10(x));
        });
        // Uses the script's own multiplication, so the result kind is the one X * X has in a
        // script and is not forced to a float.
        addSimpleFunction(u, "function Sqr(X: Variant): Variant", c, [](auto& a) { return opMul(a[0], a[0]); });
        addSimpleFunction(u, "function Power(Base, Exponent: Extended): Extended", c, [](auto& a) {
            return Variant(std::pow(toFloat(a[0]), toFloat(a[1])));
        });
        addSimpleFunction(u, "function Max(A, B: Variant): Variant", c, [](auto& a) {
            bool o = true;
            // One of the arguments is returned itself, so its kind is kept. On a tie both Max and
            // Min return the first.
            return compareValues(a[0], a[1], o) >= 0 ? a[0] : a[1];
        });
        addSimpleFunction(u, "function Min(A, B: Variant): Variant", c, [](auto& a) {
            bool o = true;
            return compareValues(a[0], a[1], o) <= 0 ? a[0] : a[1];
        });
        addSimpleFunction(u, "function Odd(X: Integer): Boolean", c, [](auto& a) { return Variant((toInt(a[0]) & 1) != 0); });
        addSimpleFunction(u, "function Random(Range: Integer = 0): Variant", c, [](auto& a) {
            std::int64_t n = toInt(a[0]);
            // Without a positive range the result is a float from 0 up to but not including 1;
            // otherwise an integer from 0 to n - 1, so Random(6) gives 0 to 5.
            if (n <= 0) return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(rng()));
            return Variant(std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng()));
        });
        // Reseeds the shared generator from the clock, which changes the sequence for every later
        // call of Random.
        addSimpleFunction(u, "procedure Randomize", c, [](auto&) {
            rng().seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
            return Variant();
        });
    }

    static void other(Unit& u) {
        const char* c = "ctOther";
        // Inc and Dec are compiled in place; these entries list them in the function tree.
        addSimpleFunction(u, "procedure Inc(var i: Integer; incr: Integer = 1)", c, [](auto& a) {
            a[0] = opAdd(a[0], a[1]);
            return Variant();
        });
        addSimpleFunction(u, "procedure Dec(var i: Integer; decr: Integer = 1)", c, [](auto& a) {
            a[0] = opSub(a[0], a[1]);
            return Variant();
        });
        addSimpleFunction(u, "function Assigned(Obj: Variant): Boolean", c, [](auto& a) {
            const Variant& v = a[0];
            // For an object, assigned means not nil. Among other values, unassigned, Null and the
            // integer 0 count as not assigned, while empty text and the float 0 count as assigned.
            if (v.kind() == Variant::Kind::Object) return Variant(!v.isNil());
            return Variant(!(v.isUnassigned() || v.isNull() || (v.kind() == Variant::Kind::Int && *v.asInt() == 0)));
        });
        addSimpleFunction(u, "function High(X: Variant): Integer", c, [](auto& a) { return Variant(arrayHigh(a[0], 1)); });
        addSimpleFunction(u, "function Low(X: Variant): Integer", c, [](auto& a) { return Variant(arrayLow(a[0], 1)); });
        addSimpleFunction(u, "function VarArrayCreate(Bounds: array; Typ: Integer): Variant", c, [](auto& a) {
            VariantArray* b = a[0].asArray();
            // Bounds come as pairs of low and high, one pair for each dimension, so an empty or
            // odd-sized list is refused.
            if (!b || b->items.empty() || b->items.size() % 2 != 0) raiseError("Неверные границы массива", "EVariantError");
            std::vector<VariantArray::Bounds> dims;
            std::int64_t total = 1;
            for (std::size_t i = 0; i < b->items.size(); i += 2) {
                VariantArray::Bounds bd{toInt(b->items[i]), toInt(b->items[i + 1])};
                // A high bound one below the low bound is allowed and describes an empty
                // dimension.
                if (bd.high < bd.low - 1) raiseError("Неверные границы массива", "EVariantError");
                // An empty dimension counts as 1, since a factor of 0 would hide the size of the
                // others from the limit. The bounds 0, 2, 1, 4 give 3 * 4 = 12 elements.
                total *= std::max<std::int64_t>(bd.count(), 1);
                if (total > 100000000) raiseError("Слишком большой массив");
                dims.push_back(bd);
            }
            auto arr = std::make_shared<VariantArray>(std::move(dims));
            // The mask removes flags such as varArray, leaving the element type. Types without a
            // case below leave the elements as default Variants.
            std::int64_t typ = toInt(a[1]) & 0xFFF;
            Variant init;
            switch (typ) {
            case 2: case 3: case 16: case 17: case 18: case 19: case 20: init = Variant(std::int64_t{0}); break;
            case 4: case 5: init = Variant(0.0); break;
            case 6: init = Variant(Currency()); break;
            case 7: init = Variant(TDateTime()); break;
            case 8: case 256: init = Variant(std::string()); break;
            case 11: init = Variant(false); break;
            default: break;
            }
            for (Variant& e : arr->items) e = init;
            return Variant::array(std::move(arr));
        });
        addSimpleFunction(u, "function VarArrayOf(Values: array): Variant", c, [](auto& a) {
            auto arr = std::make_shared<VariantArray>();
            if (VariantArray* src = a[0].asArray()) arr->items = src->items;
            // The result is one zero-based dimension. For no values the bounds are 0 and -1, which
            // is the empty form VarArrayCreate accepts too.
            arr->dims = {{0, static_cast<std::int64_t>(arr->items.size()) - 1}};
            return Variant::array(std::move(arr));
        });
        addSimpleFunction(u, "function VarArrayHighBound(A: Variant; Dim: Integer): Integer", c, [](auto& a) {
            return Variant(arrayHigh(a[0], static_cast<int>(toInt(a[1]))));
        });
        addSimpleFunction(u, "function VarArrayLowBound(A: Variant; Dim: Integer): Integer", c, [](auto& a) {
            return Variant(arrayLow(a[0], static_cast<int>(toInt(a[1]))));
        });
        addSimpleFunction(u, "function VarArrayDimCount(A: Variant): Integer", c, [](auto& a) {
            VariantArray* arr = a[0].asArray();
            // A value that is not an array has 0 dimensions; no error is raised, unlike with the
            // bound functions.
            return Variant(std::int64_t{arr ? static_cast<std::int64_t>(arr->dims.size()) : 0});
        });
        addSimpleFunction(u, "procedure VarArrayRedim(var A: Variant; HighBound: Integer)", c, [](auto& a) {
            VariantArray* arr = a[0].asArray();
            if (!arr) raiseError("Значение не является массивом", "EVariantError");
            std::int64_t high = toInt(a[1]);
            if (arr->dims.empty() || high - arr->dims.back().low > 100000000) raiseError("Слишком большой массив");
            // The array is changed through its pointer, so the var parameter needs no assignment.
            // Only the upper bound of the last dimension moves.
            arr->redim(high);
            return Variant();
        });
        addSimpleFunction(u, "function VarIsArray(V: Variant): Boolean", c, [](auto& a) { return Variant(a[0].asArray() != nullptr); });
        addSimpleFunction(u, "function VarIsNull(V: Variant): Boolean", c, [](auto& a) { return Variant(a[0].isNull()); });
        addSimpleFunction(u, "function VarIsEmpty(V: Variant): Boolean", c, [](auto& a) { return Variant(a[0].isUnassigned()); });
        addSimpleFunction(u, "function VarType(V: Variant): Integer", c, [](auto& a) { return Variant(std::int64_t{varTypeOf(a[0])}); });
        // The return type is spelled out because the body has no return statement, and a deduced
        // type would be void.
        addSimpleFunction(u, "procedure RaiseException(Param: Variant)", c, [](auto& a) -> Variant {
            raiseError(toText(a[0]));
        });
        addSimpleFunction(u, "function GetTickCount: Integer", c, [](auto&) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
            // Keeping 32 bits makes the counter start again from 0 after 2^32 milliseconds, about
            // 49.7 days. It comes from a steady clock, so it suits measuring intervals and not
            // telling the time.
            return Variant(static_cast<std::int64_t>(ms & 0xFFFFFFFF));
        });
    }
};

// TObject and Exception: the roots every class and every raise need.
class ObjectModule : public Module {
public:
    // Parent classes are given by name, and each is registered before the classes that derive from
    // it.
    explicit ObjectModule(Unit& u) {
        ClassInfo* obj = u.addClass("TObject", "");
        u.addMethod(obj, "procedure Free", [](const Variant& inst, const ClassInfo*, const std::string&, std::vector<Variant>&) {
            // Free on nil or on an object that is not a ScriptObject does nothing, because the
            // cast then yields a null pointer.
            if (auto* so = dynamic_cast<ScriptObject*>(inst.liveObject())) so->free();
            return Variant();
        });
        u.addMethod(obj, "function ClassName: String", [](const Variant& inst, const ClassInfo*, const std::string&, std::vector<Variant>&) {
            VariantObject* o = inst.liveObject();
            return Variant(o ? o->className() : std::string());
        });
        ClassInfo* ex = u.addClass("Exception", "TObject");
        // One body serves all the exception classes: the class it is called for arrives in cls,
        // and its name is stored in the new object.
        const auto create = [](const Variant&, const ClassInfo* cls, const std::string&, std::vector<Variant>& a) {
            return Variant::object(std::make_shared<ExceptionObject>(cls ? cls->name : "Exception", toText(a[0])));
        };
        u.addConstructor(ex, "constructor Create(Msg: String)", create);
        u.addProperty(ex, "Message", "String", [](const Variant& inst, const ClassInfo*, const std::string&) {
            // On anything but an exception object, reading gives empty text and writing is
            // ignored.
            auto* e = dynamic_cast<ExceptionObject*>(inst.liveObject());
            return Variant(e ? e->message : std::string());
        }, [](const Variant& inst, const ClassInfo*, const std::string&, const Variant& v) {
            if (auto* e = dynamic_cast<ExceptionObject*>(inst.liveObject())) e->message = toText(v);
        });
        for (const char* name : {"EConvertError", "EZeroDivide", "EDivByZero", "EOverflow", "ERangeError",
                                 "EAccessViolation", "EInvalidCast", "EVariantError", "EStackOverflow", "EInvalidOp",
                                 "EListError", "EDatabaseError", "EAbort"}) {
            // Each its own constructor: what it raises is of its class
            // (ClassName, "on E: EAbort").
            ClassInfo* c = u.addClass(name, "Exception");
            u.addConstructor(c, "constructor Create(Msg: String)", create);
        }
    }
};

} // namespace

void engineModules(std::vector<std::pair<std::string, ModuleFactory>>& out);

namespace {
// Wraps registerStdClasses as a Module, so the standard classes can be listed and created like the
// other two.
class ClassesModule : public Module {
public:
    explicit ClassesModule(Unit& u) { registerStdClasses(u); }
};
} // namespace

// Appends to the caller's list and leaves existing entries in place. Only names and factories are
// stored; nothing is registered until a factory is called with a Unit.
void engineModules(std::vector<std::pair<std::string, ModuleFactory>>& out) {
    out.push_back({"SYSTEM", [](Unit& u) { return std::make_unique<SystemModule>(u); }});
    out.push_back({"OBJECTS", [](Unit& u) { return std::make_unique<ObjectModule>(u); }});
    out.push_back({"CLASSES", [](Unit& u) { return std::make_unique<ClassesModule>(u); }});
}

} // namespace qx::script
