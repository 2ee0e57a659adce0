#include "script/library/csTextFunctions.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/SortedList.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/os/CodePage.h"
#include "platform/os/XmlText.h"
#include "platform/ui/Control.h"
#include "ui/base/ScriptComponents.h"
#include "script/library/ScriptRoutines.h"
#include "script/library/csFunctions.h"
#include "ui/base/WindowHelpers.h"

using qx::script::CallHandler;
using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toDate;
using qx::script::toFloat;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

using Args = std::vector<Variant>;

// A handler that only looks at its arguments.
template <class F>
CallHandler plain(F f) {
    return [f = std::move(f)](const Variant&, const ClassInfo*, const std::string&, Args& a) { return f(a); };
}

int intArg(const Variant& v) { return static_cast<int>(std::clamp<std::int64_t>(toInt(v), INT32_MIN, INT32_MAX)); }
// The same of an integer given as a number (to a NumberHandler).
int intArg(double v) { return static_cast<int>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX})); }

// A Char argument: the first character of the value's text, 0 for an empty one.
char32_t charArg(const Variant& v) {
    const std::u32string s = DecodeUtf8(toText(v));
    return s.empty() ? U'\0' : s.front();
}

// The handler a name has before this library registers it again (the
// engine's own function), to keep its behaviour where ours is the same; a
// unit without the engine's library gets one that says so when called.
CallHandler earlier(const Unit& u, std::string_view name) {
    const qx::script::Symbol s = u.find(name);
    if (s.function && s.function->handler) return s.function->handler;
    return [missing = std::string(name)](const Variant&, const ClassInfo*, const std::string&, Args&) -> Variant {
        raiseError("Функция " + missing + " недоступна", "EAccessViolation");
    };
}

// ---------------------------------------------------------------- rounding

// The rounding mode of the running script (SetRoundMode), as the enumeration
// TFPURoundingMode numbers it. The runner puts the mode back after the run.
const int fpuModes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

int scriptRoundMode() {
    const int mode = std::fegetround();
    for (int i = 0; i < 4; ++i)
        if (fpuModes[i] == mode) return i;
    return 0;
}

// Rounding to Digits decimals (tens, hundreds ... for negative Digits) in the
// script's directed mode: down, up or toward zero. The scaling runs to nearest,
// and the noise of the binary product (2.345 * 100 = 234.49999999999997) is
// dropped first: it is not part of the amount.
double directedRound(double X, int Digits) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double factor = std::pow(10.0, std::abs(Digits));
    double y = Digits >= 0 ? X * factor : X / factor;
    char text[48];
    std::snprintf(text, sizeof text, "%.15g", y);
    y = std::strtod(text, nullptr);
    std::fesetround(mode);
    double r = std::nearbyint(y);
    std::fesetround(FE_TONEAREST);
    r = Digits >= 0 ? r / factor : r * factor;
    std::fesetround(mode);
    return r;
}

double anyRound(double X, int Digits) {
    if (scriptRoundMode() == 0) return RoundToDigits(Digits, X);
    return directedRound(X, Digits);
}

void checkRoundToDigits(double n) {
    if (!(n >= -37 && n <= 37)) raiseError("Число разрядов вне диапазона -37..37", "ERangeError");
}

// RoundTo's rounding to a power of ten: N = -2 keeps two decimals, N = 3
// rounds to thousands.
double roundTo(double x, std::int64_t n) {
    if (scriptRoundMode() != 0) return directedRound(x, static_cast<int>(-n));
    const double factor = std::pow(10.0, static_cast<double>(std::abs(n)));
    return n < 0 ? std::nearbyint(x * factor) / factor : std::nearbyint(x / factor) * factor;
}

// ---------------------------------------------------------------- texts

std::string strToXml(std::string_view s) { return qx::os::XmlEscape(s, qx::os::XmlEscapeStyle::CharacterReferences); }

std::string valueToXml(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Int: return std::to_string(*v.asInt());
    case Variant::Kind::Float:
    case Variant::Kind::Money: return toText(v);
    case Variant::Kind::Date: return FormatDateTime("dd.mm.yyyy", toDate(v));
    case Variant::Kind::Text: {
        // A text may hold references already: its "&" stay as they are,
        // an "&quot;" is the quote's reference like any other quote.
        const std::string s = ReplaceAllText(*v.asText(), "&quot;", "\"");
        std::string out;
        std::size_t from = 0;
        for (std::size_t amp; (amp = s.find('&', from)) != std::string::npos; from = amp + 1)
            out += strToXml(std::string_view(s).substr(from, amp - from)) + "&";
        return out + strToXml(std::string_view(s).substr(from));
    }
    case Variant::Kind::Bool: return *v.asBool() ? "1" : "0";
    default: return {};
    }
}

// Numeric character references back into characters of the program's single-
// byte repertoire (a code above 255 keeps its low byte), "&quot;" into a
// quote; other entities stay. A reference without its ";" ends the scan and
// the rest is kept as it stands.
std::string xmlToStr(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 6, "&quot;") == 0) {
            out += '"';
            i += 6;
            continue;
        }
        if (s.compare(i, 2, "&#") == 0) {
            const std::size_t end = s.find(';', i + 2);
            if (end == std::string_view::npos) {
                out += s.substr(i);
                break;
            }
            const std::string_view digits = s.substr(i + 2, end - i - 2);
            const bool number = !digits.empty() && digits.size() < 10 &&
                                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (number) {
                const unsigned code = static_cast<unsigned>(std::stoul(std::string(digits))) & 0xFFu;
                out += EncodeUtf8(std::u32string(1, qx::os::cp1251Char(static_cast<unsigned char>(code))));
                i = end + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The byte size of a value by its kind, as the older program's variants had
// them: integers 4, floats 8, Booleans 1, a text its reference (4), the rest 16.
std::int64_t sizeOfValue(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Int: return 4;
    case Variant::Kind::Float: return 8;
    case Variant::Kind::Bool: return 1;
    case Variant::Kind::Text: return 4;
    default: return 16;
    }
}

template <class T>
std::string bytesOf(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// The value in the binary form the type name gives; nothing (and a message)
// for a name it does not know.
void writeValueToStream(qx::script::StreamObject& stream, const std::string& typeName, const Variant& value) {
    const std::string type = UpperCaseRus(typeName);
    std::string bytes;
    if (type == "INTEGER" || type == "LONGINT") bytes = bytesOf(static_cast<std::int32_t>(toInt(value)));
    else if (type == "DOUBLE") bytes = bytesOf(toFloat(value));
    else if (type == "SINGLE") bytes = bytesOf(static_cast<float>(toFloat(value)));
    else if (type == "SMALLINT") bytes = bytesOf(static_cast<std::int16_t>(toInt(value)));
    else if (type == "CHAR") bytes = qx::os::utf8ToCp1251(toText(value)).substr(0, 1);
    else if (type.find("CHAR") != std::string::npos) {
        // "CHAR(20)": the width stands from the sixth character to the last but one.
        const int width = type.size() > 6 ? StrToIntSafe(type.substr(5, type.size() - 6)) : 0;
        bytes = qx::os::utf8ToCp1251(toText(value));
        bytes.resize(static_cast<std::size_t>(std::max(width, 0)), '\0');
    } else {
        ShowMessage("Тип даных " + typeName + " не определен");
        return;
    }
    if (bytes.empty() && type == "CHAR") bytes.assign(1, '\0');
    stream.write(bytes);
}

// ---------------------------------------------------------------- dates

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

int daysInMonth(int y, int m) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(year_month_day_last(year(y), month_day_last(month(static_cast<unsigned>(m)))).day()));
}

TDateTime firstOfMonth(TDateTime d, int shift) {
    std::int64_t months = d.year() * 12LL + (d.month() - 1) + shift;
    return TDateTime::fromDate(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, 1);
}

// Days, months and years from the earlier of the two dates to the later, as
// "days;months;years".
std::string dateDiff(TDateTime a, TDateTime b) {
    if (b < a) std::swap(a, b);
    const int y1 = a.year(), m1 = a.month(), d1 = a.day();
    const int y2 = b.year(), m2 = b.month(), d2 = b.day();
    int years = y2 - y1 - (m2 < m1 ? 1 : 0);
    int months = m2 - m1 + (m2 < m1 ? 12 : 0);
    int daysCount = d2 - d1;
    if (d2 < d1) {
        if (months == 0) {
            --years;
            months = 11;
        } else {
            --months;
        }
        daysCount += daysInMonth(y1, m1);
    }
    return std::to_string(daysCount) + ";" + std::to_string(months) + ";" + std::to_string(years);
}

// The week of the year after ISO 8601: weeks begin on Monday, and week 1 is
// the one with the year's first Thursday.
std::int64_t isoWeek(TDateTime d) {
    using namespace std::chrono;
    const sys_days day = d.days();
    const unsigned isoDay = weekday(day).iso_encoding();  // Monday 1 .. Sunday 7
    const sys_days thursday = day - days(isoDay - 1) + days(3);
    const sys_days jan1 = sys_days(year_month_day(thursday).year() / January / 1);
    return (thursday - jan1).count() / 7 + 1;
}

int strictInt(const std::string& text) {
    const std::string t = Trim(text);
    int value = 0;
    const char* first = t.data();
    if (!t.empty() && t[0] == '+') ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        raiseError("'" + text + "' не является целым числом", "EConvertError");
    return value;
}

// Hours, minutes, seconds and milliseconds of "h;m;s;ms" added to the time.
TDateTime incTime(TDateTime time, const std::string& delta) {
    const std::vector<std::string> f = SplitText(delta, ';');
    auto field = [&](std::size_t i) { return strictInt(i < f.size() ? f[i] : std::string()); };
    const std::int64_t hours = field(0), minutes = field(1), seconds = field(2), msec = field(3);
    double r = time.Value + static_cast<double>(hours / 24) +
               static_cast<double>((hours % 24) * 3600000 + minutes * 60000 + seconds * 1000 + msec) / 86400000.0;
    if (r < 0) r += 1;
    return TDateTime(r);
}

const auto& longMonths = RusLongMonthNames;
const auto& shortMonths = RusShortMonthNames;
const auto& longDays = RusLongDayNames;
const auto& shortDays = RusShortDayNames;

// The name at a 1-based number; an empty text outside the table.
template <std::size_t N>
Variant nameAt(const char* const (&names)[N], const Variant& number) {
    const std::int64_t n = toInt(number);
    return Variant(std::string(n >= 1 && n <= static_cast<std::int64_t>(N) ? names[n - 1] : ""));
}

// ---------------------------------------------------------------- TSortedList

TSortedList& listOf(const Variant& v) {
    auto* l = qx::script::objectAs<TSortedList>(v);
    if (!l) raiseError("Список не существует", "EAccessViolation");
    return *l;
}

qx::script::StreamObject& streamArg(const Variant& v) {
    qx::script::StreamObject* s = qx::script::streamOf(v);
    if (!s) raiseError("Поток не существует", "EAccessViolation");
    return *s;
}

// Depth-first through the children in their order: the first control of the
// class and name (both in capitals); nullptr when none.
qx::ui::Control* findControl(const qx::ui::Control& owner, const std::string& cls, const std::string& name) {
    for (qx::ui::Control* child : owner.children()) {
        if (UpperCaseRus(child->className()) == cls && UpperCaseRus(child->name()) == name) return child;
        if (qx::ui::Control* found = findControl(*child, cls, name)) return found;
    }
    return nullptr;
}

qx::ui::Control& controlArg(const Variant& v) {
    auto* c = qx::script::componentAs<qx::ui::Control>(v);
    if (!c) raiseError("Элемент управления не существует", "EAccessViolation");
    return *c;
}

// A var X, Y pair through a conversion of points.
template <class F>
Variant convertXY(Args& a, F f) {
    const qx::ui::Point p = f(qx::ui::Point{intArg(a.at(0)), intArg(a.at(1))});
    a[0] = Variant(std::int64_t{p.x});
    a[1] = Variant(std::int64_t{p.y});
    return Variant();
}

bool isSet(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".SET") == 0; }

} // namespace

std::string ExcelColumnLetter(int Column) {
    if (Column < 1 || Column > 26 * 27) return {};
    std::string out;
    if (Column > 26) out += static_cast<char>('A' + (Column - 1) / 26 - 1);
    out += static_cast<char>('A' + (Column - 1) % 26);
    return out;
}

void RegisterRoundingFunctions(Unit& u, const TcsFunctions& L) {
    const std::string& c = L.catRounding;
    u.addFunction("function AnyRound(F : Extended; N :Integer): Real",
                  plain([](Args& a) { return Variant(anyRound(toFloat(a.at(0)), intArg(a.at(1)))); }), c,
                  "Округление до определенного разряда")
        ->numbers = [](const double* a) { return anyRound(a[0], intArg(a[1])); };
    u.addFunction("function CurrRound(F : Real): Currency", plain([](Args& a) {
                      const bool nearest = scriptRoundMode() == 0;
                      if (const Currency* m = a.at(0).asMoney(); m && nearest) return Variant(RoundMoney(*m));
                      const double x = toFloat(a[0]);
                      return Variant(RoundMoney(nearest ? x : directedRound(x, 2)));
                  }),
                  c, "Округление");
    u.addFunction("function RoundTo(F : Extended; N :Integer): Real",
                  plain([](Args& a) {
                      const std::int64_t n = toInt(a.at(1));
                      checkRoundToDigits(double(n));
                      return Variant(roundTo(toFloat(a[0]), n));
                  }),
                  c, "Округление до определенного разряда")
        ->numbers = [](const double* a) {
            checkRoundToDigits(a[1]);
            return roundTo(a[0], static_cast<std::int64_t>(a[1]));
        };
    u.addFunction("function SetRoundMode(const RoundMode: TFPURoundingMode): TFPURoundingMode", plain([](Args& a) {
                      const std::int64_t previous = scriptRoundMode();
                      const std::int64_t mode = toInt(a.at(0));
                      if (mode < 0 || mode > 3) raiseError("Недопустимый режим округления", "ERangeError");
                      std::fesetround(fpuModes[mode]);
                      return Variant(previous);
                  }),
                  c, "Определяет правила округления");
    // The engine's Round, made to follow the script's rounding mode.
    CallHandler round = earlier(u, "Round");
    u.addFunction("function Round(e: Extended): Int64",
                  [round](const Variant& self, const ClassInfo* cls, const std::string& name, Args& a) {
                      if (scriptRoundMode() == 0 || a.at(0).kind() == Variant::Kind::Int) return round(self, cls, name, a);
                      const double r = directedRound(toFloat(a[0]), 0);
                      if (!std::isfinite(r) || std::fabs(r) > 9.2e18) raiseError("Значение вне диапазона целых чисел", "EOverflow");
                      return Variant(static_cast<std::int64_t>(r));
                  },
                  "ctConv");
}

void RegisterTextFunctions(Unit& u, const TcsFunctions& L) {
    const std::string& c = L.catString;
    auto text = [](const Variant& v) { return toText(v); };
    struct Row {
        const char* declaration;
        CallHandler handler;
        const char* description;
    };
    const Row rows[] = {
        {"function WordCount(S: string; WordDelims: Char): Integer",
         plain([=](Args& a) { return Variant(std::int64_t{WordCount(text(a.at(0)), charArg(a.at(1)))}); }), ""},
        {"function WordPosition(N: Integer;S: string;WordDelims: Char): Integer",
         plain([=](Args& a) { return Variant(std::int64_t{WordPosition(intArg(a.at(0)), text(a.at(1)), charArg(a.at(2)))}); }), ""},
        {"function ExtractWord(N: Integer;S: string;WordDelims: Char): string",
         plain([=](Args& a) { return Variant(ExtractWord(intArg(a.at(0)), text(a.at(1)), charArg(a.at(2)))); }), ""},
        {"function SumWord(S : Currency): String", plain([](Args& a) { return Variant(MoneyInWords(qx::script::toMoney(a.at(0)))); }), ""},
        {"function IntegerWord(i : Integer): String", plain([](Args& a) { return Variant(NumberInWords(toInt(a.at(0)))); }), ""},
        {"function StrToXML(const s: String): String", plain([=](Args& a) { return Variant(strToXml(text(a.at(0)))); }), ""},
        {"function ValueToXML(const Value: Variant): String", plain([](Args& a) { return Variant(valueToXml(a.at(0))); }), ""},
        {"function XMLToStr(const s: String): String", plain([=](Args& a) { return Variant(xmlToStr(text(a.at(0)))); }), ""},
        {"function Upper(S: string):String", plain([=](Args& a) { return Variant(UpperCaseRus(text(a.at(0)))); }), ""},
        {"function SizeOf(X : Variant) : Integer", plain([](Args& a) { return Variant(sizeOfValue(a.at(0))); }), ""},
        {"procedure WriteValueToStream(AStream : TStream; AVarTypeName : String ; AVarValue : Variant)",
         plain([=](Args& a) {
             writeValueToStream(streamArg(a.at(0)), text(a.at(1)), a.at(2));
             return Variant();
         }),
         "Записывает в поток значение AVarValue преобразуя его к типу AVarType"},
        {"function Lower(S: string):String", plain([=](Args& a) { return Variant(LowerCaseAnsi(text(a.at(0)))); }), ""},
        {"function Pretty(S: string):String", plain([=](Args& a) { return Variant(CapitalizeFirst(text(a.at(0)))); }), ""},
        {"function PrettyEveryWord(S: string):String", plain([=](Args& a) { return Variant(CapitalizeWords(text(a.at(0)))); }), ""},
        {"function SubStr(S: String; n1,n2 : Integer) : String",
         plain([=](Args& a) { return Variant(SubStr(text(a.at(0)), intArg(a.at(1)), intArg(a.at(2)))); }), ""},
        {"function IsNumberInList(N: Integer; S: String) : Boolean",
         plain([=](Args& a) { return Variant(IdInCommaList(toInt(a.at(0)), text(a.at(1)))); }), ""},
        {"function Replicate(S: String; N: Integer) : String",
         plain([=](Args& a) { return Variant(ReplicateStr(text(a.at(0)), intArg(a.at(1)))); }), ""},
        {"function Empty(S: String) : Boolean", plain([=](Args& a) { return Variant(IsEmptyStr(text(a.at(0)))); }), ""},
        {"function PadL(S: string; n : Integer; c: String):String",
         plain([=](Args& a) { return Variant(PadLeftStr(text(a.at(0)), intArg(a.at(1)), text(a.at(2)))); }), ""},
        {"function PadR(S: string; n : Integer; c: String):String",
         plain([=](Args& a) { return Variant(PadRightStr(text(a.at(0)), intArg(a.at(1)), text(a.at(2)))); }), ""},
        {"function PadC(S: string; n : Integer; c: String):String",
         plain([=](Args& a) { return Variant(PadCenterStr(text(a.at(0)), intArg(a.at(1)), text(a.at(2)))); }), ""},
        {"function StrReplace(S,Source,Dest : String):String",
         plain([=](Args& a) { return Variant(ReplaceAllText(text(a.at(0)), text(a.at(1)), text(a.at(2)))); }), ""},
        {"function StrReplicate(S: String; N : Integer):String",
         plain([=](Args& a) { return Variant(RepeatStr(text(a.at(0)), intArg(a.at(1)))); }), ""},
        {"function StrRight(S: string; n : Integer):String",
         plain([=](Args& a) { return Variant(StrRight(text(a.at(0)), intArg(a.at(1)))); }), ""},
        {"function StrLeft(S: string; n : Integer):String",
         plain([=](Args& a) { return Variant(StrLeft(text(a.at(0)), intArg(a.at(1)))); }), ""},
        {"function StrPhone(S: string):String", plain([=](Args& a) { return Variant(FormatPhoneNumber(text(a.at(0)))); }),
         "Форматирование номера телефона добавление \"-\""},
        {"function StrPhoneCode(S: string):String", plain([=](Args& a) { return Variant(PhoneAreaCode(text(a.at(0)))); }),
         "Выделение кода города"},
        {"function StrPhoneNumber(S: string):String", plain([=](Args& a) { return Variant(PhoneLocalNumber(text(a.at(0)))); }),
         "Выделение номера телефона"},
        {"function IsDigit(AVal: variant): boolean", plain([](Args& a) { return Variant(VarIsNumberText(a.at(0))); }), ""},
        {"function IsAlpha(S: String) : Boolean", plain([=](Args& a) { return Variant(!VarIsNumberText(Variant(text(a.at(0))))); }), ""},
        {"function Dtos(D: TDate): String", plain([](Args& a) { return Variant(DateToYmdStr(toDate(a.at(0)))); }), ""},
        {"function StoD(S: String): TDate", plain([=](Args& a) { return Variant(YmdStrToDate(text(a.at(0)))); }), ""},
        {"function StrNow: String", plain([](Args&) { return Variant(NowToStr()); }), ""},
        {"function StrTran(Source, S, Dest: String): String",
         plain([=](Args& a) { return Variant(ReplaceSubStr(text(a.at(0)), text(a.at(1)), text(a.at(2)))); }), ""},
        // Texts hold characters of the single-byte repertoire: the UTF-8 form
        // is a text whose characters are the UTF-8 bytes, so a byte file or a
        // message body written from it carries UTF-8.
        {"function AnsiToUtf8(const S: string): String", plain([=](Args& a) { return Variant(qx::os::cp1251ToUtf8(text(a.at(0)))); }), ""},
        {"function Utf8ToAnsi(const S: String) : String", plain([=](Args& a) { return Variant(qx::os::utf8ToCp1251(text(a.at(0)))); }), ""},
        {"function CreateGUIDString : String", plain([](Args&) { return Variant(CreateGUIDString()); }), ""},
        {"function StrTranWord(Source, S, Dest: String): String",
         plain([=](Args& a) { return Variant(ReplaceWholeWord(text(a.at(0)), text(a.at(1)), text(a.at(2)))); }), ""},
        {"function StrTranWordNoUpper(Source, S, Dest: String): String",
         plain([=](Args& a) { return Variant(ReplaceWholeWordCase(text(a.at(0)), text(a.at(1)), text(a.at(2)))); }), ""},
        {"function PosAt(Substr: string; S: string; N_At: Integer): Integer",
         plain([=](Args& a) { return Variant(std::int64_t{PosOfNth(text(a.at(0)), text(a.at(1)), intArg(a.at(2)))}); }), ""},
        {"function At(Substr: string; S: string): Integer",
         plain([=](Args& a) { return Variant(std::int64_t{CountSubStr(text(a.at(0)), text(a.at(1)))}); }), ""},
        {"function Occurs(Substr: string; S: string; N: Integer): Integer",
         plain([=](Args& a) { return Variant(std::int64_t{CountSubStr(text(a.at(0)), text(a.at(1)))}); }), ""},
        {"function AnsiToOemStr(S: String): String", plain([=](Args& a) { return Variant(AnsiToOemStr(text(a.at(0)))); }), ""},
        {"function OemToAnsiStr(S: String): String", plain([=](Args& a) { return Variant(OemToAnsiStr(text(a.at(0)))); }), ""},
        {"function GetExcelLetter(Column : Integer) : String",
         plain([](Args& a) { return Variant(ExcelColumnLetter(intArg(a.at(0)))); }), ""},
    };
    for (const Row& r : rows) u.addFunction(r.declaration, r.handler, c, r.description);

    u.addFunction("procedure GetBuildInfo(var V1, V2, V3, V4: Word)", plain([](Args& a) {
                      std::uint16_t v[4] = {};
                      GetExeVersion(v[0], v[1], v[2], v[3]);
                      for (int i = 0; i < 4; ++i) a.at(static_cast<std::size_t>(i)) = Variant(std::int64_t{v[i]});
                      return Variant();
                  }),
                  L.catFiles, "Возвращает версию файла");
    u.addFunction("function csGetControl(Owner: TWinControl; ClassName: String; Name : String) : TControl", plain([](Args& a) {
                      qx::ui::Control* found = findControl(controlArg(a.at(0)), UpperCaseRus(toText(a.at(1))), UpperCaseRus(toText(a.at(2))));
                      return qx::script::componentRef(found);
                  }),
                  L.catData, "Возвращает указатель на TControl с именем \"Name\". Поиск начинается с \"Owner\"");
    if (ClassInfo* control = u.findClass("TControl")) {
        u.addMethod(control, "procedure ClientToScreenXY(var X,Y : Integer)", [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
            const qx::ui::Control& c = controlArg(self);
            return convertXY(a, [&](qx::ui::Point p) { return c.clientToScreen(p); });
        });
        u.addMethod(control, "procedure ScreenToClientXY(var X,Y : Integer)", [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
            const qx::ui::Control& c = controlArg(self);
            return convertXY(a, [&](qx::ui::Point p) { return c.screenToClient(p); });
        });
    }
    // The form model keeps no pointer position: the cursor reads as 0, 0.
    u.addFunction("procedure GetCursorPosXY(var X,Y : Integer)", plain([](Args& a) {
                      a.at(0) = Variant(std::int64_t{0});
                      a.at(1) = Variant(std::int64_t{0});
                      return Variant();
                  }),
                  "", "Возвращает координаты курсора мыши");
}

void RegisterDateFunctions(Unit& u, const TcsFunctions& L) {
    const std::string& c = L.catDate;
    const std::string& v = L.catConv;
    auto date = [](const Variant& x) { return toDate(x); };
    CallHandler incMonth = earlier(u, "IncMonth");
    CallHandler strToFloatDef = earlier(u, "StrToFloatDef");
    CallHandler strToIntDef = earlier(u, "StrToIntDef");
    // Months and years as the engine's IncMonth moves them (the last day of a
    // shorter month), days added after.
    auto shifted = [incMonth](TDateTime d, std::int64_t months) {
        Args a{Variant(d), Variant(months)};
        return toDate(incMonth(Variant(), nullptr, "INCMONTH", a));
    };
    struct Row {
        const char* declaration;
        CallHandler handler;
        const std::string& category;
        const char* description;
    };
    const Row rows[] = {
        {"function DateDiff(Date, Date2: TDateTime): String",
         plain([=](Args& a) { return Variant(dateDiff(date(a.at(0)), date(a.at(1)))); }), c,
         "Определяет разницу между датами, заданными Date и Date2 в днях, месяцах и годах"},
        {"function DayOf(Date : TDateTime): Integer", plain([=](Args& a) { return Variant(std::int64_t{date(a.at(0)).day()}); }), c,
         "Возвращает номер дня в месяце"},
        {"function MonthOf(Date : TDateTime): Integer", plain([=](Args& a) { return Variant(std::int64_t{date(a.at(0)).month()}); }), c,
         "Возвращает номер месяца в году"},
        {"function YearOf(Date : TDateTime): Integer", plain([=](Args& a) { return Variant(std::int64_t{date(a.at(0)).year()}); }), c,
         "Возвращает год"},
        {"function WeekOf(Date : TDateTime): Integer", plain([=](Args& a) { return Variant(isoWeek(date(a.at(0)))); }), c,
         "Возвращает номер недели"},
        {"function LastDayOfMonth(Date: TDateTime): TDateTime",
         plain([=](Args& a) { return Variant(firstOfMonth(date(a.at(0)), 1) - 1); }), c, "Возвращает последний день месяца даты Date"},
        {"function FirstDayOfNextMonth(Date: TDateTime): TDateTime",
         plain([=](Args& a) { return Variant(firstOfMonth(date(a.at(0)), 1)); }), c,
         "Возвращает первый день следующего месяца относительно даты Date"},
        {"function FirstDayOfPrevMonth(Date: TDateTime): TDateTime",
         plain([=](Args& a) { return Variant(firstOfMonth(date(a.at(0)), -1)); }), c,
         "Возвращает первый день предыдущего месяца относительно даты Date"},
        {"function LastDayOfPrevMonth(Date: TDateTime): TDateTime",
         plain([=](Args& a) { return Variant(firstOfMonth(date(a.at(0)), 0) - 1); }), c,
         "Возвращает последний день предыдущего месяца относительно даты Date"},
        {"function IncDay(Date: TDateTime; Delta : Integer): TDateTime",
         plain([=](Args& a) { return Variant(date(a.at(0)) + static_cast<double>(toInt(a.at(1)))); }), c,
         "Увеличивает дату Date на заданное количество Delta дней"},
        {"function IncMonth(Date: TDateTime; Delta : Integer): TDateTime",
         plain([=](Args& a) { return Variant(shifted(date(a.at(0)), toInt(a.at(1)))); }), c,
         "Увеличивает дату Date на заданное количество Delta месяцев"},
        {"function IncYear(Date: TDateTime; Delta : Integer): TDateTime",
         plain([=](Args& a) { return Variant(shifted(date(a.at(0)), toInt(a.at(1)) * 12)); }), c,
         "Увеличивает дату Date на заданное количество Delta лет"},
        {"function IncTime(Time1: TDateTime; Delta : String): TDateTime",
         plain([=](Args& a) { return Variant(incTime(date(a.at(0)), toText(a.at(1)))); }), c,
         "Увеличивает время Time1 на заданное количество часов, минут,секунд и миллисекунд, извлекая их из строки Delta"},
        {"function IsRangeDate(DateBegin, DateEnd, Date: TDateTime): Boolean", plain([=](Args& a) {
             const TDateTime d = date(a.at(2));
             return Variant(date(a.at(0)) <= d && d <= date(a.at(1)));
         }),
         c, "Возвращает True если указаная дата находится в заданом диапозоне"},
        {"function StrToDateDef(s: String; DefaultDate: TDateTime): TDateTime", plain([=](Args& a) {
             const std::optional<TDateTime> d = ParseDateTime(Trim(toText(a.at(0))));
             return d ? Variant(d->datePart()) : Variant(date(a.at(1)));
         }),
         v, "Конвертирует строку в дату. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"function StrToFloatDef(s: String; DefaultValue: Extended): Extended", strToFloatDef, v,
         "Конвертирует строку в число. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"function StrToIntDef(s: String; DefaultValue: Integer): Integer", strToIntDef, v,
         "Конвертирует строку в целое. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"function VarToStrDef(v: Variant; DefaultValue: String): String",
         plain([](Args& a) { return a.at(0).isNull() ? Variant(toText(a.at(1))) : Variant(toText(a[0])); }), v,
         "Конвертирует Variant в строку. В случае ошибки конвертации возвращает значение по умолчанию"},
        // Any value that does not convert gives the default, as the description promises.
        {"function VarToIntDef(v: Variant; DefaultValue: Integer): Integer", plain([](Args& a) {
             const std::int64_t fallback = toInt(a.at(1));
             try {
                 return Variant(VarToIntDef(a.at(0), fallback));
             } catch (const std::exception&) {
                 return Variant(fallback);
             }
         }),
         v, "Конвертирует Variant в целое. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"function VarToFloatDef(v: Variant; DefaultValue: Extended): Extended", plain([](Args& a) {
             const double fallback = toFloat(a.at(1));
             try {
                 return Variant(VarToFloatDef(a.at(0), fallback));
             } catch (const std::exception&) {
                 return Variant(fallback);
             }
         }),
         v, "Конвертирует Variant в Extended. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"function GetShortMonthName(Month : Integer) :  String", plain([](Args& a) { return nameAt(shortMonths, a.at(0)); }), c, ""},
        {"function GetLongMonthName(Month : Integer) :  String", plain([](Args& a) { return nameAt(longMonths, a.at(0)); }), c, ""},
        {"function GetShortDayName(Month : Integer) :  String", plain([](Args& a) { return nameAt(shortDays, a.at(0)); }), c, ""},
        {"function GetLongDayName(Month : Integer) :  String", plain([](Args& a) { return nameAt(longDays, a.at(0)); }), c, ""},
        {"function IncDate(Date: TDateTime; nDays, nMonths, nYears: Integer): TDateTime", plain([=](Args& a) {
             const TDateTime d = shifted(date(a.at(0)), toInt(a.at(2)) + toInt(a.at(3)) * 12);
             return Variant(d + static_cast<double>(toInt(a.at(1))));
         }),
         c, "Увеличивает дату Date на заданное количество дней, месяцев и лет"},
    };
    for (const Row& r : rows) u.addFunction(r.declaration, r.handler, r.category, r.description);
}

void RegisterSortedListMembers(Unit& u) {
    ClassInfo* c = u.findClass("TSortedList");
    if (!c) return;
    if (!u.find("TDuplicates")) u.addEnum("TDuplicates", "dupIgnore, dupAccept, dupError");
    using Self = const Variant&;
    auto method = [&](const char* declaration, std::function<Variant(TSortedList&, Args&)> f) {
        u.addMethod(c, declaration, [f](Self s, const ClassInfo*, const std::string&, Args& a) { return f(listOf(s), a); });
    };
    u.addConstructor(c, "constructor Create", [](Self, const ClassInfo*, const std::string&, Args&) {
        return qx::script::ownedObject(std::make_unique<TSortedList>(), "TSortedList", "TPersistent");
    });
    method("function  Add(const S: string): Integer", [](TSortedList& l, Args& a) { return Variant(std::int64_t{l.Add(toText(a.at(0)))}); });
    method("procedure Append(const S: string)", [](TSortedList& l, Args& a) {
        l.Add(toText(a.at(0)));
        return Variant();
    });
    method("function AddObject(const S: string; AObject: TObject): Integer", [](TSortedList& l, Args& a) {
        const int i = l.Add(toText(a[0]));
        l.SetIntegerAt(i, l.GetIntegerAt(i));  // gives the entry its holder
        l.DataAt(i)->Value = a.at(1);
        return Variant(std::int64_t{i});
    });
    method("procedure Assign(Source: TPersistent)", [](TSortedList& l, Args& a) {
        VariantObject* o = a.at(0).liveObject();
        auto* source = o && o->className() == "TSortedList" ? qx::script::objectAs<TSortedList>(a[0]) : nullptr;
        if (!source) raiseError("Список TSortedList копируется только из списка TSortedList", "EConvertError");
        if (source != &l) l.Assign(*source);
        return Variant();
    });
    method("procedure Clear", [](TSortedList& l, Args&) {
        l.Clear();
        return Variant();
    });
    method("procedure Delete(Index: Integer)", [](TSortedList& l, Args& a) {
        l.Delete(intArg(a.at(0)));
        return Variant();
    });
    method("function Find(const S: string; var Index: Integer): Boolean", [](TSortedList& l, Args& a) {
        int index = 0;
        const bool found = l.Find(toText(a.at(0)), index);
        a.at(1) = Variant(std::int64_t{index});
        return Variant(found);
    });
    method("function  IndexOf(const S: string): Integer", [](TSortedList& l, Args& a) { return Variant(std::int64_t{l.IndexOf(toText(a.at(0)))}); });
    method("function IndexOfObject(AObject: TObject): Integer", [](TSortedList& l, Args& a) {
        const void* wanted = a.at(0).liveObject() ? a[0].liveObject()->address() : nullptr;
        for (int i = 0; wanted && i < l.Count(); ++i) {
            const TSlData* d = l.DataAt(i);
            if (d && d->Value.liveObject() && d->Value.liveObject()->address() == wanted) return Variant(std::int64_t{i});
        }
        return Variant(std::int64_t{-1});
    });
    method("function  IndexOfName(const Name: string): Integer",
           [](TSortedList& l, Args& a) { return Variant(std::int64_t{l.IndexOfKey(toText(a.at(0)))}); });
    method("procedure LoadFromFile(const FileName: string)", [](TSortedList& l, Args& a) {
        l.LoadFromFile(std::filesystem::path(toText(a.at(0))));
        return Variant();
    });
    method("procedure SaveToFile(const FileName: string)", [](TSortedList& l, Args& a) {
        l.SaveToFile(std::filesystem::path(toText(a.at(0))));
        return Variant();
    });
    method("procedure LoadFromStream(Stream: TStream)", [](TSortedList& l, Args& a) {
        qx::script::StreamObject& s = streamArg(a.at(0));
        std::istringstream in(s.read(s.bytes.size() - std::min(s.position, s.bytes.size())));
        l.LoadFromStream(in);
        return Variant();
    });
    method("procedure SaveToStream(Stream: TStream)", [](TSortedList& l, Args& a) {
        std::ostringstream out;
        l.SaveToStream(out);
        streamArg(a.at(0)).write(out.str());
        return Variant();
    });

    u.addDefaultProperty(c, "Strings", "Integer", "String", [](Self s, const ClassInfo*, const std::string& name, Args& a) {
        TSortedList& l = listOf(s);
        const int i = intArg(a.at(0));
        if (!isSet(name)) return Variant(l.NameAt(i));
        // A sorted list keeps no place for a name: the new one goes where it sorts.
        l.NameAt(i);
        l.Delete(i);
        l.Add(toText(a.at(1)));
        return Variant();
    });
    u.addIndexProperty(
        c, "Names", "Integer", "String",
        [](Self s, const ClassInfo*, const std::string&, Args& a) { return Variant(listOf(s).NameAt(intArg(a.at(0)))); }, true);
    u.addIndexProperty(c, "Objects", "Integer", "TObject", [](Self s, const ClassInfo*, const std::string& name, Args& a) {
        TSortedList& l = listOf(s);
        const int i = intArg(a.at(0));
        l.NameAt(i);
        if (!isSet(name)) {
            const TSlData* d = l.DataAt(i);
            return d && d->Value.kind() == Variant::Kind::Object ? d->Value : Variant::nil();
        }
        l.SetIntegerAt(i, l.GetIntegerAt(i));
        l.DataAt(i)->Value = a.at(1);
        return Variant();
    });
    u.addIndexProperty(c, "Values", "String", "String", [](Self s, const ClassInfo*, const std::string& name, Args& a) {
        TSortedList& l = listOf(s);
        if (!isSet(name)) return Variant(l.GetString(toText(a.at(0))));
        l.SetString(toText(a.at(0)), toText(a.at(1)));
        return Variant();
    });
    for (const char* n : {"AsVariant", "SaVariant"})
        u.addIndexProperty(c, n, "String", "Variant", [](Self s, const ClassInfo*, const std::string& name, Args& a) {
            TSortedList& l = listOf(s);
            if (!isSet(name)) return l.GetVariant(toText(a.at(0)));
            l.SetVariant(toText(a.at(0)), a.at(1));
            return Variant();
        });
    u.addProperty(c, "Count", "Integer", [](Self s, const ClassInfo*, const std::string&) { return Variant(std::int64_t{listOf(s).Count()}); });
    u.addProperty(
        c, "Text", "String", [](Self s, const ClassInfo*, const std::string&) { return Variant(listOf(s).GetTextStr()); },
        [](Self s, const ClassInfo*, const std::string&, const Variant& v) {
            TSortedList& l = listOf(s);
            for (std::string line : SplitText(toText(v), '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) l.Add(line);
            }
        });
    u.addProperty(
        c, "CommaText", "String", [](Self s, const ClassInfo*, const std::string&) { return Variant(listOf(s).CommaText()); },
        [](Self s, const ClassInfo*, const std::string&, const Variant& v) { listOf(s).SetCommaText(toText(v)); });
    u.addProperty(
        c, "Duplicates", "TDuplicates",
        [](Self s, const ClassInfo*, const std::string&) { return Variant(static_cast<std::int64_t>(listOf(s).Duplicates())); },
        [](Self s, const ClassInfo*, const std::string&, const Variant& v) {
            const std::int64_t d = toInt(v);
            if (d < 0 || d > 2) raiseError("Недопустимое значение Duplicates", "ERangeError");
            listOf(s).SetDuplicates(static_cast<TDuplicates>(d));
        });
}
