/*
 * Runs a set of extra report functions for text, numbers, dates and SQL literals, and publishes
 * their names and descriptions from one table. A call enters DoFunction, which matches the
 * upper-cased name against a chain of branches and reads the arguments through small converters
 * that either throw or report failure. Text positions and lengths are counted in characters, so
 * strings are first split into UTF-8 pieces. DATEDIFF and SWAP instead take names of variables and
 * read or write them through the calling report. The single library object is built on first use,
 * which also registers the descriptions.
 */
#include "reports/objects/TAddFunctionLibrary.h"

#include "core/data/ReportFunctionDescriptions.h"
#include "core/data/ReportVariables.h"
#include "core/report/CallingReport.h"
#include "core/script/Lexer.h"
#include "platform/os/TextCase.h"
#include "platform/value/FieldText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

// One format shared by the whole program and read by CREATEDATE alone. While it is empty,
// CREATEDATE picks a format according to whether the value has a time of day.
std::string TAddFunctionLibrary::FormatDate;

namespace {

// One row for each function. The name must equal the upper-case text tested in DoFunction: a row
// without a matching branch would be listed, but calling it would leave the result untouched.
struct AddFunctionRow {
    const char* name;
    const char* category;
    const char* description;  // syntax "/" text
};

constexpr const char* kText = "Строковые";
constexpr const char* kNumbers = "Арифметические";
constexpr const char* kDates = "Дата и время";
constexpr const char* kOther = "Прочие";
constexpr const char* kSql = "SQL";

// In the order the function lists show them.
constexpr AddFunctionRow kAddFunctionRows[] = {
    {"ISWORDPRESENT", kText,
     "ISWORDPRESENT(<Слово>,<Строка>,<Символы>)/Определяет, присутствует ли слово <Слово> в строке <Строка> используя "
     "символы в <Символы> как разделители между словами и возвращает результат."},
    {"WORDPOSITION", kText,
     "WORDPOSITION(<Число>,<Строка>,<Символы>)/Возвращает позицию первого символа N-го <Число> слова в строке <Строка> "
     "используя символы в <Символы> как разделители между словами и возвращает результат."},
    {"EXTRACTWORD", kText,
     "EXTRACTWORD(<Число>,<Строка>,<Символы>)/Выделяет N-ое <Число> слово из строки <Строка> используя символы в "
     "<Символы> как разделители между словами и возвращает результат."},
    {"WORDCOUNT", kText,
     "WORDCOUNT(<Строка>,<Символы>)/Считает число слов в строке <Строка> используя символы в <Символы> как "
     "разделители между словами и возвращает результат."},
    {"NPOS", kText,
     "NPOS(<Подстрока>,<Строка>,<Число>)/Ищет позицию N-го <Число> вхождения подстроки <Подстрока> в строке <Строка> и "
     "возвращает результат."},
    {"REPLACESTR", kText,
     "REPLACESTR(<Строка>,<Подстрока1>,<Подстрока2>)/Заменяет в строке <Строка> все вхождения подстроки <Подстрока1> "
     "на подстроку <Подстрока2> и возвращает результат."},
    {"TRIMRIGHT", kText, "TRIMRIGHT(<Строка>)/Удаляет справа пробелы из строки <Строка> и возвращает результат."},
    {"TRIMLEFT", kText, "TRIMLEFT(<Строка>)/Удаляет слева пробелы из строки <Строка> и возвращает результат."},
    {"DELETE", kText,
     "DELETE(<Строка1>,<Число1>,<Число2>)/Удаляет <Число2> символов в строке <Строка>, начиная с позиции <Число1> и "
     "возвращает результат."},
    {"INSERT", kText,
     "INSERT(<Подстрока1>,<Строка>,<Число>)/Вставляет строку <Подстрока> в строку <Строка>, начиная с позиции "
     "<Число> и возвращает результат."},
    {"DATETOSTR", kText, "DATETOSTR(<Дата>)/Конвертирует дату <Дата> в строку и возвращает результат."},
    {"TIMETOSTR", kText, "TIMETOSTR(<Время>)/Конвертирует время <Время> в строку и возвращает результат."},
    {"REPLICATE", kText, "REPLICATE(<Символы>,<Длина>)/Возвращает строку длиной <Длина> состоящую из символов <Символы>."},
    {"PADLEFT", kText,
     "PADLEFT(<Строка>,<Длина>,<Символ>)/Дополняет слева строку <Строка> до длины <Длина> символами из строки "
     "<Символ> и возвращает результат."},
    {"PADRIGHT", kText,
     "PADRIGHT(<Строка>,<Длина>,<Символ>)/Дополняет справа строку <Строка> до длины <Длина> символами из строки "
     "<Символ> и возвращает результат."},
    {"PADCENTER", kText,
     "PADCENTER(<Строка>,<Длина>,<Символ>)/Дополняет слева и справа строку <Строка> до длинны <Длина> символами из "
     "строки <Символ>, центрируя ее и возвращает результат."},
    {"ENDPOS", kText,
     "ENDPOS(<Строка>,<Подстрока>)/Ищет в строке <Строка> подстроку <Подстроку> начиная с конца и возвращает позицию с которой он ее нашел."},
    {"LEFTCOPY", kText,
     "LEFTCOPY(<Строка>,<Число>)/Копирует из строки <Строка> начиная сначала <Число> символов и возвращает результат."},
    {"RIGHTCOPY", kText,
     "RIGHTCOPY(<Строка>,<Число>)/Копирует из строки <Строка> начиная с конца <Число> символов и возвращает "
     "результат."},
    {"COMPARESTR", kText,
     "COMPARESTR(<Строка1>,<Строка2>)/Сравнивает строку <Строка1> и строку <Строка2>, и возвращает номер позиции начиная с которого строка <Строка1> отличается от строки <Строка2> или 0 если они равны."},
    {"CHR", kText, "CHR(<Число>)/Возвращает ANSI символ с номером <Число>."},
    {"VALIDINT", kNumbers, "VALIDINT(<Строка>)/Возвращает True, если <Строка> является целым числом."},
    {"VALIDFLOAT", kNumbers, "VALIDFLOAT(<Строка>)/Возвращает True, если <Строка> является числом с плавающей точкой."},
    {"STRTOFLOATDEF", kNumbers,
     "STRTOFLOATDEF(<Строка>,<Число>)/Конвертирует строку <Строка> в число с плавающей запятой и возвращает результат. В случае ошибки конвертации возвращает значение по умолчанию <Число>."},
    {"STRTOINTDEF", kNumbers,
     "STRTOINTDEF(<Строка>,<Число>)/Конвертирует строку <Строка> в целое число и возвращает результат. В случае ошибки конвертации возвращает значение по умолчанию <Число>."},
    {"STRTOINT", kNumbers, "STRTOINT(<Строка>)/Конвертирует строку <Строка> в целое число и возвращает результат."},
    {"STRTOFLOAT", kNumbers,
     "STRTOFLOAT(<Строка>)/Конвертирует строку <Строка> в число с плавающей запятой и возвращает результат."},
    {"ISRANGENUM", kNumbers,
     "ISRANGENUM(<Число1>,<Число2>,<Число3>)/Возвращает True, если <Число3> находится в диапазоне между числом "
     "<Число1> и числом <Число2>."},
    {"DATEDIFF", kDates,
     "DATEDIFF(<Дата1>,<Дата2>,<var Стр.Пер.>)/Определяет разницу между датами <Дата1> и <Дата2> в днях, месяцах, "
     "годах и возвращает результат в виде строки разделенной \";\" в строковую переменную <Стр.Пер.>. Переменная "
     "<var Стр.Пер.> должна быть объявлена заранее."},
    {"INCDATE", kDates,
     "INCDATE(<Дата>,<Строка>)/Увеличивает дату <Дата> на заданное количество дней, месяцев и лет, извлекая их из "
     "строки <Строка> разделенных \";\" и возвращает полученную дату как результат."},
    {"INCTIME", kDates,
     "INCTIME(<Время>,<Строка>)/Увеличивает время <Время> на заданное количество часов, минут, секунд и миллисекунд, "
     "извлекая их из строки <Строка> разделенных \";\" и возвращает полученное время как результат."},
    {"DAYSPERMONTH", kDates, "DAYSPERMONTH(<Число1>,<Число2>)/Возвращает число дней в месяце номер <Число2> для года <Число1>."},
    {"FIRSTDAYOFNEXTMONTH", kDates,
     "FIRSTDAYOFNEXTMONTH(<Дата>)/Возвращает первый день следующего месяца относительно даты <Дата> в виде даты."},
    {"FIRSTDAYOFPREVMONTH", kDates,
     "FIRSTDAYOFPREVMONTH(<Дата>)/Возвращает первый день предыдущего месяца относительно даты <Дата> в виде даты."},
    {"LASTDAYOFPREVMONTH", kDates,
     "LASTDAYOFPREVMONTH(<Дата>)/Возвращает последний день предыдущего месяца относительно даты <Дата> в виде даты."},
    {"INCDAY", kDates,
     "INCDAY(<Дата>,<Число>)/Увеличивает дату <Дата> на заданное количество дней <Число> и возвращает полученную "
     "дату как результат."},
    {"INCYEAR", kDates,
     "INCYEAR(<Дата>,<Число>)/Увеличивает дату <Дата> на заданное количество лет <Число> и возвращает полученную "
     "дату как результат."},
    {"ISRANGEDATE", kDates,
     "ISRANGEDATE(<Дата1>,<Дата2>,<Дата3>)/Возвращает True, если <Дата3> находится в диапазоне между датой <Дата1> и датой <Дата2>."},
    {"STRTODATEDEF", kDates,
     "STRTODATEDEF(<Строка>,<Дата>)/Конвертирует строку <Строка> в дату и возвращает результат. В случае ошибки конвертации возвращает значение по умолчанию <Дата>."},
    {"VALIDDATE", kDates, "VALIDDATE(<Строка>)/Возвращает True, если <Строка> является датой."},
    {"INCMONTH", kDates,
     "INCMONTH(<Дата>,<Число>)/Увеличивает дату <Дата> на заданное количество месяцев <Число> и возвращает "
     "полученную дату как результат."},
    {"ISLEAPYEAR", kDates, "ISLEAPYEAR(<Число>)/Возвращает True, если год <Число> является високосным."},
    {"CREATEDATE", kSql,
     "CREATEDATE(<Строка>)/Возвращает обработанную строку <Строка>, обрамленную одинарными кавычками, с датой для создания SQL запроса. Перед использованием функции поместите желаемый формат даты (например, dd/mm/yyyy) в свойство TfrAddFunctionLibrary.FormatDate."},
    {"CREATESTR", kSql,
     "CREATESTR(<Строка>)/Возвращает обработанную строку <Строка> обрамленную одинарными кавычками для создания SQL запроса."},
    {"CREATENUM", kSql,
     "CREATENUM(<Строка>)/Возвращает обработанную строку <Строка> с числом для создания SQL запроса. Возможная запятая в строке заменяется точкой."},
    {"SWAP", kOther,
     "SWAP(<var Пер.1>,<var Пер.2>)/Меняет местами переменные <Пер.1> и <Пер.2>. Переменные должны быть объявлены заранее или в их качестве должны использоваться соответствующие контролы. Переменные могут быть любого типа."},
};

using Args = std::vector<Variant>;

// ---- texts as characters

std::vector<std::string> addLibChars(std::string_view s) {
    // Lengths and positions in report functions mean characters, while std::string counts bytes.
    // The lead byte tells how many bytes belong together: "Aб" is the bytes 41 D0 B1 and gives two
    // elements, so "б" is character 2. A stray continuation byte counts as one character.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text is shortened to the bytes that are left, so
        // the last piece cannot reach past the end.
        n = std::min(n, s.size() - i);
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Puts characters back into bytes, the reverse of addLibChars. A range that runs past the end is
// cut there, and callers such as LEFTCOPY rely on this for counts above the length.
std::string addLibJoin(const std::vector<std::string>& c, size_t from, size_t count) {
    std::string r;
    for (size_t i = from; i < c.size() && i < from + count; ++i) r += c[i];
    return r;
}

// Whether `sub` stands in `s` at character `at`.
bool addLibMatchAt(const std::vector<std::string>& s, const std::vector<std::string>& sub, size_t at) {
    // An empty substring matches nowhere, so NPOS and ENDPOS give 0 for it. The length test must
    // come first, as std::equal would otherwise read beyond the end of `s`.
    if (sub.empty() || at + sub.size() > s.size()) return false;
    return std::equal(sub.begin(), sub.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
}


// Drops every leading byte up to and including the blank, so tabs and line breaks go too. The
// unsigned cast keeps the bytes of Cyrillic letters, which may be negative as plain char, from
// being taken for blanks.
std::string addLibTrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    return s.substr(b);
}

std::string addLibTrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(0, e);
}

std::string addLibTrim(const std::string& s) { return addLibTrimLeft(addLibTrimRight(s)); }

// ---- values of the arguments

const Variant& addLibArg(const Args& a, size_t i) {
    // A missing argument reads as this shared empty text, so a call with too few arguments does
    // not index past the vector. It is static because the function returns a reference.
    static const Variant none{std::string()};
    return i < a.size() ? a[i] : none;
}

std::string addLibText(const Args& a, size_t i) { return addLibArg(a, i).toString(); }

// Converts without throwing, which VALIDINT and the "DEF" functions need. A fractional number is
// refused rather than rounded: 3.0 gives 3, 3.5 gives nothing. Booleans count as 1 and 0.
std::optional<std::int64_t> addLibTryInt(const Variant& v) {
    if (const auto* i = v.asInt()) return *i;
    if (const auto* b = v.asBool()) return *b ? 1 : 0;
    if (v.asFloat() || v.asMoney()) {
        const double f = v.toFloat();
        if (std::isfinite(f) && f == std::trunc(f)) return static_cast<std::int64_t>(f);
        return std::nullopt;
    }
    if (v.isEmpty()) return std::nullopt;
    return qx::db::parseInteger(addLibTrim(v.toString()));
}

std::optional<double> addLibTryFloat(const Variant& v) {
    if (v.asInt() || v.asFloat() || v.asMoney() || v.asBool()) return v.toFloat();
    if (v.isEmpty()) return std::nullopt;
    const std::string t = addLibTrim(v.toString());
    // Only numbers as written: no "inf" or "nan".
    if (t.find_first_not_of("0123456789+-.,eE") != std::string::npos) return std::nullopt;
    auto f = qx::db::parseFloat(t);
    // A text such as "1e999" passes the character test above, so a result that is not finite is
    // refused here as well.
    if (f && !std::isfinite(*f)) return std::nullopt;
    return f;
}

std::optional<TDateTime> addLibTryDate(const Variant& v) {
    if (const TDateTime* d = v.asDate()) return *d;
    // A number is taken as a date serial, in days with the time of day as the fraction. VALIDDATE
    // is therefore true for integer, float and money values.
    if (v.asInt() || v.asFloat() || v.asMoney()) return TDateTime(v.toFloat());
    if (v.isEmpty()) return std::nullopt;
    return ParseDateTime(addLibTrim(v.toString()));
}

// The lenient reading used for counts and positions: empty is 0, and a fraction is cut towards
// zero, so 3.7 gives 3 and -3.7 gives -3. The exact conversion is tried first, so large integers
// don't lose digits by passing through a double. What neither conversion accepts raises
// EConvertError.
std::int64_t addLibInt(const Args& a, size_t i) {
    const Variant& v = addLibArg(a, i);
    if (v.isEmpty()) return 0;
    if (auto r = addLibTryInt(v)) return *r;
    if (auto f = addLibTryFloat(v)) return static_cast<std::int64_t>(std::trunc(*f));
    throw EConvertError("'" + v.toString() + "' не является целым числом");
}

// Empty counts as 0 here, whereas STRTOFLOAT calls addLibTryFloat directly and raises an error for
// an empty value.
double addLibFloat(const Args& a, size_t i) {
    const Variant& v = addLibArg(a, i);
    if (v.isEmpty()) return 0;
    if (auto f = addLibTryFloat(v)) return *f;
    throw EConvertError("'" + v.toString() + "' не является числом");
}

// An empty value becomes a default-constructed TDateTime instead of an error; only a value that is
// present but not convertible throws.
TDateTime addLibDate(const Args& a, size_t i) {
    const Variant& v = addLibArg(a, i);
    if (v.isEmpty()) return TDateTime();
    if (auto d = addLibTryDate(v)) return *d;
    throw EConvertError("'" + v.toString() + "' не является датой");
}

// A result at exactly midnight is marked as a date alone, any other as date and time. Date
// functions return through here so that a time of day in the argument stays visible in the result.
Variant addLibDateValue(TDateTime d) { return Variant::date(d, d.timePart() == 0 ? DatePart::Date : DatePart::DateTime); }

// ---- words

std::vector<std::pair<size_t, size_t>> addLibWords(const std::vector<std::string>& s, const std::string& delimiters) {
    // Each character of `delimiters` separates on its own; the text is not one long separator.
    // With ", " as delimiters, "ab, cd" gives the words (0,2) and (4,2). Runs of delimiters make
    // no empty words, and without delimiters a non-empty text is a single word.
    const std::vector<std::string> delims = addLibChars(delimiters);
    auto isDelim = [&](const std::string& c) { return std::find(delims.begin(), delims.end(), c) != delims.end(); };
    std::vector<std::pair<size_t, size_t>> words;  // start, length in characters
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && isDelim(s[i])) ++i;
        // Delimiters at the end of the text lead here; without this stop an empty word would be
        // added after them.
        if (i >= s.size()) break;
        size_t e = i;
        while (e < s.size() && !isDelim(s[e])) ++e;
        words.emplace_back(i, e - i);
        i = e;
    }
    return words;
}

// ---- dates

bool addLibLeap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int addLibDaysIn(std::int64_t y, std::int64_t m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 has no days, which also keeps the index into the table in range.
    // DAYSPERMONTH passes this 0 on to the report.
    if (m < 1 || m > 12) return 0;
    return m == 2 && addLibLeap(y) ? 29 : d[m - 1];
}

// Three or four integers separated by ";": a missing or wrong one is a
// conversion error, as it would be for STRTOINT.
std::vector<int> addLibParts(const std::string& text, size_t count) {
    std::vector<int> parts;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t semi = text.find(';', at);
        const std::string piece = addLibTrim(text.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
        if (at > text.size()) throw EConvertError("'' не является целым числом");
        const auto v = qx::db::parseInteger(piece);
        if (!v) throw EConvertError("'" + piece + "' не является целым числом");
        // Values are kept in the order written, and the callers give them meaning: days, months,
        // years for INCDATE and hours, minutes, seconds, milliseconds for INCTIME. Whatever
        // follows the last wanted part is ignored.
        parts.push_back(static_cast<int>(*v));
        at = semi == std::string::npos ? text.size() + 1 : semi + 1;
    }
    return parts;
}

// ---- report variables named by DATEDIFF and SWAP

qx::report::TfrView* addLibObject(qx::report::TfrReport& r, const std::string& name, std::string& property) {
    // Splits at the first dot only: "Memo1.Font.Size" looks up the object "Memo1" and leaves
    // "Font.Size" as the property. A bare object name means its "Text". `property` is filled even
    // when no object is found, so callers must test the returned pointer.
    const size_t dot = name.find('.');
    property = dot == std::string::npos ? "Text" : name.substr(dot + 1);
    return r.FindObject(dot == std::string::npos ? name : name.substr(0, dot));
}

bool addLibReadVariable(qx::report::TfrReport* r, const std::string& name, Variant& value) {
    // Without a running report only the two program-wide stores can be asked. A name with the
    // "FR." prefix, in either letter case, is reported as found without checking that it exists.
    if (!r) {
        if (name.size() > 3 && qx::os::upperLatin(name.substr(0, 3)) == "FR.") {
            value = ReportVariables().Get(name.substr(3));
            return true;
        }
        if (qx::report::frVariables().Exists(name)) {
            value = qx::report::frVariables().Get(name);
            return true;
        }
        return false;
    }
    // The report's own name lookup goes first, so a variable hides an object of the same name;
    // only then is the name tried as an object with a property.
    if (r->ResolveName(name, value)) return true;
    std::string property;
    if (qx::report::TfrView* o = addLibObject(*r, name, property)) return o->GetProperty(property, value);
    return false;
}

// Writes to the first place that takes the value: the "FR." store, a script variable that already
// exists, a property of a report object, then the program-wide variables. The order decides which
// of several equal names changes, so keep it in step with how addLibReadVariable looks names up.
void addLibWriteVariable(qx::report::TfrReport* r, const std::string& name, const Variant& value) {
    if (name.size() > 3 && qx::os::upperLatin(name.substr(0, 3)) == "FR.") {
        ReportVariables().Set(name.substr(3), value);
        return;
    }
    if (r && r->ScriptVariables.Exists(name)) {
        r->ScriptVariables.Set(name, value);
        return;
    }
    std::string property;
    // An object that refuses the property does not end the search; the value then goes on to the
    // variables below.
    if (r)
        if (qx::report::TfrView* o = addLibObject(*r, name, property); o && o->SetProperty(property, value)) return;
    // With no report the program-wide store is the last resort, so the variable is set there even
    // if it does not exist yet. This also guarantees that `r` is not null at the final line.
    if (qx::report::frVariables().Exists(name) || !r) {
        qx::report::frVariables().Set(name, value);
        return;
    }
    // A variable of the report's dictionary, or one not declared: the
    // report's own variables are read first by its expressions.
    r->ScriptVariables.Set(name, value);
}

// The argument holds the name of a variable, not its value; blanks around it are dropped so that
// lookups match.
std::string addLibVariableName(const Args& a, size_t i) { return addLibTrim(addLibText(a, i)); }

// ---- SQL literals

bool addLibSqlNumber(const std::string& t) {
    // Checks the text by hand against a fixed shape: optional sign, digits with at most one point,
    // optional exponent. "-.5", "5." and "1e-3" pass; ".", "1e" and "1 000" do not. The text
    // itself goes into the SQL, so it has to be valid as written and not merely convertible.
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so one on either side is enough, but
    // a lone sign or point fails.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        size_t exp = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    // Anything left over, such as a second point or a trailing word, makes the whole text invalid.
    return i == t.size();
}

// Wraps the text in single quotes and doubles those inside: it's becomes 'it''s'.
std::string addLibQuoted(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// The text is trimmed before its length is measured, so its own outer blanks do not count towards
// the width. `pad` is added once for each missing character: "abc" to width 5 with "*" on the left
// gives "**abc". A text already long enough comes back trimmed but never cut.
std::string addLibPad(const std::string& text, std::int64_t width, const std::string& pad, bool left) {
    const std::string t = addLibTrim(text);
    const std::int64_t missing = width - static_cast<std::int64_t>(addLibChars(t).size());
    std::string fill;
    for (std::int64_t i = 0; i < missing; ++i) fill += pad;
    return left ? fill + t : t + fill;
}

} // namespace

// Built from the table on first use and then kept, so the returned reference stays valid. The
// order is that of the rows, unlike the sorted copy the constructor puts into List.
const std::vector<std::string>& TAddFunctionLibrary::NamesInListOrder() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const AddFunctionRow& r : kAddFunctionRows) n.emplace_back(r.name);
        return n;
    }();
    return names;
}

void TAddFunctionLibrary::RegisterDescriptions() {
    for (const AddFunctionRow& r : kAddFunctionRows) frAddFunctionDesc(r.name, r.category, r.description);
}

// List is a sorted copy because the table is ordered for display, not by name. Descriptions are
// registered here too, so they appear once the object has been created.
TAddFunctionLibrary::TAddFunctionLibrary() {
    List = NamesInListOrder();
    std::sort(List.begin(), List.end());
    BeforeEngineFunctions = true;
    RegisterDescriptions();
}

// Tells which arguments, counted from 0, are names of variables that DoFunction writes to. They
// have to arrive as names, since addLibWriteVariable looks its target up by name. `upperName` is
// compared as it stands and must already be in upper case.
bool TAddFunctionLibrary::NameArgument(const std::string& upperName, int index) const {
    return (upperName == "DATEDIFF" && index == 2) || (upperName == "SWAP" && (index == 0 || index == 1));
}

// Gives "days;months;years" and does not depend on the order of the dates. For 20.12.2023 and
// 10.01.2024 the years differ by 1 and the months by -11, which becomes 0 years and 1 month; the
// day borrow then leaves 0 months and 10 + 31 - 20 = 21 days, so "21;0;0".
std::string TAddFunctionLibrary::DateDifference(TDateTime a, TDateTime b) {
    const TDateTime later = a >= b ? a : b, earlier = a >= b ? b : a;
    int years = later.year() - earlier.year();
    int months = later.month() - earlier.month();
    if (later.month() < earlier.month()) --years, months += 12;
    int days;
    if (later.day() < earlier.day()) {
        // Borrowing a month when none is left takes it from the years. 20.05.2020 to 10.05.2021
        // starts as 1 year and 0 months and ends as "21;11;0".
        if (months == 0) months = 11, --years;
        else --months;
        days = later.day() + addLibDaysIn(earlier.year(), earlier.month()) - earlier.day();
    } else {
        days = later.day() - earlier.day();
    }
    return std::to_string(days) + ";" + std::to_string(months) + ";" + std::to_string(years);
}

// Moves by months and years first and adds the days last, so the days count from the shifted date.
// The time of day is carried over.
TDateTime TAddFunctionLibrary::MoveDate(TDateTime date, int days, int months, int years) {
    int year = date.year(), month = date.month(), day = date.day();
    // Division and remainder keep the sign of `months`, so the sum lies between -10 and 23 and one
    // correction by 12 is enough. From January 2024, -14 months gives month -1 in 2023, which
    // becomes November 2022.
    month += months % 12;
    year += years + months / 12;
    if (month <= 0) month += 12, --year;
    else if (month > 12) month -= 12, ++year;
    // A day the target month lacks becomes its last day: 31.01.2024 plus one month is 29.02.2024.
    // Without this the date could not be built and the call would fail.
    day = std::min(day, addLibDaysIn(year, month));
    const auto moved = TDateTime::tryFromDate(year, month, day);
    if (!moved) throw EConvertError("Недопустимая дата");
    return TDateTime(moved->Value + days + date.timePart());
}

void TAddFunctionLibrary::DoFunction(const std::string& name, std::vector<Variant>& a, Variant& value) {
    // Function names are matched without regard to Latin letter case. If no branch below fits,
    // `value` keeps whatever the caller put in it.
    const std::string n = qx::os::upperLatin(name);
    auto text = [&](size_t i) { return addLibText(a, i); };
    auto chars = [&](size_t i) { return addLibChars(text(i)); };
    auto integer = [&](size_t i) { return addLibInt(a, i); };
    auto date = [&](size_t i) { return addLibDate(a, i); };

    if (n == "ISWORDPRESENT") {
        const std::vector<std::string> s = chars(1);
        const std::string word = text(0);
        bool found = false;
        // Words are compared whole and with letter case, so "cat" is not found in "cats".
        for (const auto& [at, len] : addLibWords(s, text(2)))
            if (addLibJoin(s, at, len) == word) found = true;
        value = Variant(found);
    } else if (n == "WORDPOSITION" || n == "EXTRACTWORD") {
        const std::vector<std::string> s = chars(1);
        const auto words = addLibWords(s, text(2));
        const std::int64_t k = integer(0);
        // Words are numbered from 1. A number outside the range is no error: WORDPOSITION gives 0
        // and EXTRACTWORD an empty text.
        const bool has = k >= 1 && k <= static_cast<std::int64_t>(words.size());
        if (n == "WORDPOSITION") value = Variant(has ? static_cast<std::int64_t>(words[size_t(k - 1)].first + 1) : 0);
        else value = Variant(has ? addLibJoin(s, words[size_t(k - 1)].first, words[size_t(k - 1)].second) : std::string());
    } else if (n == "WORDCOUNT") {
        value = Variant(static_cast<std::int64_t>(addLibWords(chars(0), text(1)).size()));
    } else if (n == "NPOS") {
        const std::vector<std::string> sub = chars(0), s = chars(1);
        const std::int64_t k = integer(2);
        std::int64_t seen = 0, pos = 0;
        // The search advances one character at a time, so occurrences may overlap: "aa" in "aaa"
        // is found at 1 and at 2. A count below 1 gives 0.
        for (size_t i = 0; k > 0 && i < s.size() && pos == 0; ++i)
            if (addLibMatchAt(s, sub, i) && ++seen == k) pos = static_cast<std::int64_t>(i + 1);
        value = Variant(pos);
    } else if (n == "REPLACESTR") {
        const std::string s = text(0), from = text(1), to = text(2);
        std::string r;
        // An empty search text would be found at every position without moving forward, and the
        // loop below would never end.
        if (from.empty()) r = s;
        else
            for (size_t at = 0;;) {
                // Searching bytes is enough here, as no position is returned and a well-formed
                // UTF-8 text matches only at character borders.
                const size_t hit = s.find(from, at);
                if (hit == std::string::npos) {
                    r += s.substr(at);
                    break;
                }
                r += s.substr(at, hit - at) + to;
                // The search goes on after the replaced piece in the source, so inserted text is
                // not searched again: replacing "a" by "aa" in "aa" gives "aaaa" and stops.
                at = hit + from.size();
            }
        value = Variant(r);
    } else if (n == "TRIMRIGHT") {
        value = Variant(addLibTrimRight(text(0)));
    } else if (n == "TRIMLEFT") {
        value = Variant(addLibTrimLeft(text(0)));
    } else if (n == "DELETE") {
        std::vector<std::string> s = chars(0);
        const std::int64_t at = integer(1), count = integer(2);
        // A start outside the text or a count below 1 leaves the text unchanged. A count that is
        // too large removes up to the end: DELETE of 10 characters from position 3 of "abcdef"
        // gives "ab".
        if (at >= 1 && at <= static_cast<std::int64_t>(s.size()) && count > 0) {
            const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(s.size()), at - 1 + count);
            s.erase(s.begin() + (at - 1), s.begin() + end);
        }
        value = Variant(addLibJoin(s, 0, s.size()));
    } else if (n == "INSERT") {
        const std::vector<std::string> s = chars(1);
        // Positions outside the text are moved to its nearest end: for "abc", 0 inserts before "a"
        // and 10 appends after "c". One past the length is allowed for that reason.
        const std::int64_t at = std::clamp<std::int64_t>(integer(2), 1, static_cast<std::int64_t>(s.size()) + 1);
        value = Variant(addLibJoin(s, 0, size_t(at - 1)) + text(0) + addLibJoin(s, size_t(at - 1), s.size()));
    } else if (n == "DATETOSTR") {
        value = Variant(FormatDateTime("dd.mm.yyyy", date(0)));
    } else if (n == "TIMETOSTR") {
        value = Variant(FormatDateTime("hh:nn:ss", date(0)));
    } else if (n == "REPLICATE") {
        const std::string c = text(0);
        std::string r;
        // A zero or negative count gives an empty text.
        for (std::int64_t i = 0; i < integer(1); ++i) r += c;
        value = Variant(r);
    } else if (n == "PADLEFT" || n == "PADRIGHT") {
        value = Variant(addLibPad(text(0), integer(1), text(2), n == "PADLEFT"));
    } else if (n == "PADCENTER") {
        const std::string t = addLibTrim(text(0));
        const std::int64_t len = static_cast<std::int64_t>(addLibChars(t).size()), width = integer(1);
        // Half of the missing width, rounded down, goes to the left, and the second call fills the
        // rest on the right, so an odd character lands there. "abc" to width 8 with "*" is first
        // padded to 5, then to 8: "**abc***".
        const std::string left = addLibPad(t, len + (width - len) / 2, text(2), true);
        value = Variant(addLibPad(left, width, text(2), false));
    } else if (n == "ENDPOS") {
        const std::vector<std::string> s = chars(0), sub = chars(1);
        std::int64_t pos = 0;
        // Scans start positions from the last to the first, yet the result counts from the start
        // of the text: "ab" in "abab" gives 3. The decrement sits in the condition because `i` is
        // unsigned and could not drop below 0.
        for (size_t i = s.size(); i-- > 0 && pos == 0;)
            if (addLibMatchAt(s, sub, i)) pos = static_cast<std::int64_t>(i + 1);
        value = Variant(pos);
    } else if (n == "LEFTCOPY") {
        const std::vector<std::string> s = chars(0);
        const std::int64_t k = integer(1);
        // The test comes before the cast, as a negative count would turn into a huge unsigned one.
        // A count above the length copies the whole text.
        value = Variant(k <= 0 ? std::string() : addLibJoin(s, 0, size_t(k)));
    } else if (n == "RIGHTCOPY") {
        const std::vector<std::string> s = chars(0);
        const std::int64_t k = integer(1);
        // A count above the length gives an empty text here, unlike in LEFTCOPY. The check also
        // keeps the subtraction of sizes below from wrapping around.
        const bool fits = k > 0 && k <= static_cast<std::int64_t>(s.size());
        value = Variant(fits ? addLibJoin(s, s.size() - size_t(k), size_t(k)) : std::string());
    } else if (n == "COMPARESTR") {
        const std::vector<std::string> x = chars(0), y = chars(1);
        std::int64_t pos = 0;
        // The loop runs to the longer length, so a text that is only the beginning of the other
        // differs right after its end: "ab" and "abc" give 3. Equal texts leave 0.
        for (size_t i = 0; i < std::max(x.size(), y.size()) && pos == 0; ++i)
            if (i >= x.size() || i >= y.size() || x[i] != y[i]) pos = static_cast<std::int64_t>(i + 1);
        value = Variant(pos);
    } else if (n == "CHR") {
        value = Variant(qx::script::charOfCode(integer(0)));
    } else if (n == "VALIDINT") {
        value = Variant(addLibTryInt(addLibArg(a, 0)).has_value());
    } else if (n == "VALIDFLOAT") {
        value = Variant(addLibTryFloat(addLibArg(a, 0)).has_value());
    } else if (n == "STRTOFLOATDEF") {
        const auto f = addLibTryFloat(addLibArg(a, 0));
        // The default goes through the same conversion, so a default that is not a number ends up
        // as 0 instead of raising an error.
        value = f ? Variant(*f) : Variant(addLibTryFloat(addLibArg(a, 1)).value_or(0));
    } else if (n == "STRTOINTDEF") {
        const auto i = addLibTryInt(addLibArg(a, 0));
        value = i ? Variant(*i) : Variant(addLibTryInt(addLibArg(a, 1)).value_or(0));
    } else if (n == "STRTOINT") {
        const auto i = addLibTryInt(addLibArg(a, 0));
        if (!i) throw EConvertError("'" + text(0) + "' не является целым числом");
        value = Variant(*i);
    } else if (n == "STRTOFLOAT") {
        const auto f = addLibTryFloat(addLibArg(a, 0));
        if (!f) throw EConvertError("'" + text(0) + "' не является числом");
        value = Variant(*f);
    } else if (n == "ISRANGENUM") {
        const double x = addLibFloat(a, 0), y = addLibFloat(a, 1), z = addLibFloat(a, 2);
        // Both bounds belong to the range, and the lower one must come first: with the bounds
        // swapped the result is false.
        value = Variant(x <= z && z <= y);
    } else if (n == "DATEDIFF") {
        // The difference goes into the variable named by the third argument, and the call itself
        // yields an empty value.
        addLibWriteVariable(qx::report::frCallingReport(), addLibVariableName(a, 2),
                            Variant(DateDifference(date(0), date(1))));
        value = Variant();
    } else if (n == "INCDATE") {
        const std::vector<int> p = addLibParts(text(1), 3);
        value = addLibDateValue(MoveDate(date(0), p[0], p[1], p[2]));
    } else if (n == "INCTIME") {
        const std::vector<int> p = addLibParts(text(1), 4);
        const TDateTime t = date(0);
        // Whole days are taken out of the hours by integer division and the remainder is summed in
        // milliseconds as a fraction of a day. 23:00 plus "2;30;0;0" adds 9000000 / 86400000 and
        // gives 01:30 of the next day, with the day carried into the result.
        double r = t.Value + p[0] / 24 +
                   (static_cast<double>(p[0] % 24) * 3600000.0 + p[1] * 60000.0 + p[2] * 1000.0 + p[3]) / 86400000.0;
        // Brings a bare time that fell below midnight back into the day: 01:00 less 2 hours is
        // about -0.042 and becomes 0.958, which is 23:00.
        if (r < 0) r += 1;
        value = Variant(TDateTime(r));
    } else if (n == "DAYSPERMONTH") {
        value = Variant(static_cast<std::int64_t>(addLibDaysIn(integer(0), integer(1))));
    } else if (n == "FIRSTDAYOFNEXTMONTH" || n == "FIRSTDAYOFPREVMONTH" || n == "LASTDAYOFPREVMONTH") {
        const TDateTime d = date(0);
        // Steps one month either way and corrects the year at its ends: from December 2024 month
        // 13 becomes January 2025. The result is built from year, month and day, so the time of
        // day is dropped.
        int y = d.year(), m = d.month() + (n == "FIRSTDAYOFNEXTMONTH" ? 1 : -1);
        if (m > 12) m = 1, ++y;
        if (m < 1) m = 12, --y;
        const int day = n == "LASTDAYOFPREVMONTH" ? addLibDaysIn(y, m) : 1;
        value = addLibDateValue(TDateTime::fromDate(y, m, day));
    } else if (n == "INCDAY") {
        value = addLibDateValue(date(0) + static_cast<double>(integer(1)));
    } else if (n == "INCYEAR") {
        value = addLibDateValue(MoveDate(date(0), 0, 0, static_cast<int>(integer(1))));
    } else if (n == "INCMONTH") {
        value = addLibDateValue(MoveDate(date(0), 0, static_cast<int>(integer(1)), 0));
    } else if (n == "ISRANGEDATE") {
        const TDateTime x = date(0), y = date(1), z = date(2);
        // The bounds are included, but times of day count too: an upper bound at midnight leaves
        // out later moments of that same day.
        value = Variant(x <= z && z <= y);
    } else if (n == "STRTODATEDEF") {
        const auto d = addLibTryDate(addLibArg(a, 0));
        // The default is handed back as it was given, without conversion to a date.
        value = d ? addLibDateValue(*d) : addLibArg(a, 1);
    } else if (n == "VALIDDATE") {
        value = Variant(addLibTryDate(addLibArg(a, 0)).has_value());
    } else if (n == "ISLEAPYEAR") {
        value = Variant(addLibLeap(integer(0)));
    } else if (n == "CREATEDATE") {
        const auto d = addLibTryDate(addLibArg(a, 0));
        // A value that is no date becomes the bare word null, without quotes, so the query sees
        // SQL's null and not a text.
        std::string r = "null";
        if (d) {
            const std::string format = FormatDate.empty()
                                           ? (d->timePart() == 0 ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss")
                                           : FormatDate;
            r = addLibQuoted(FormatDateTime(format, *d));
        }
        value = Variant(r);
    } else if (n == "CREATESTR") {
        // Quotes inside are doubled: the literal goes into SQL text and must
        // stay one literal whatever it holds.
        const std::string s = text(0);
        // Trimming only decides whether the text is blank and so becomes null; any other text is
        // quoted with its outer blanks kept.
        value = Variant(addLibTrim(s).empty() ? std::string("null") : addLibQuoted(s));
    } else if (n == "CREATENUM") {
        // Only a number goes into the SQL text; anything else is null.
        std::string s = addLibTrim(text(0));
        // A decimal comma becomes the point SQL expects: "1,5" gives "1.5". A text with both
        // signs, such as "1,000.5", turns into "1.000.5", fails the number check and gives null.
        std::replace(s.begin(), s.end(), ',', '.');
        value = Variant(addLibSqlNumber(s) ? s : std::string("null"));
    } else if (n == "SWAP") {
        qx::report::TfrReport* r = qx::report::frCallingReport();
        const std::string first = addLibVariableName(a, 0), second = addLibVariableName(a, 1);
        Variant x, y;
        // Both values are read before either is written. An unknown second name therefore raises
        // its error while the first variable is still unchanged, and neither value is lost by
        // being overwritten.
        if (!addLibReadVariable(r, first, x)) throw std::runtime_error("Переменная " + first + " не найдена");
        if (!addLibReadVariable(r, second, y)) throw std::runtime_error("Переменная " + second + " не найдена");
        addLibWriteVariable(r, first, y);
        addLibWriteVariable(r, second, x);
        value = Variant();
    }
}

TAddFunctionLibrary& TheAddFunctionLibrary() {
    // Created on the first call and kept until the program ends, so the pointer registered below
    // stays valid while reports run.
    static TAddFunctionLibrary library;
    return library;
}

void RegisterAddFunctionLibrary() { qx::report::frRegisterFunctionLibrary(&TheAddFunctionLibrary()); }
