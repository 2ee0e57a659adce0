/*
 * Finds the variable names in a formula, collects values for them and evaluates the formula with
 * the names bound to those values. ParseVariables comes first, because the fill methods and
 * SetValue change existing lines and add none. They all store through setLine, which keeps a value
 * twice: as text in the public Variables line and typed in typed_. Calculate then takes the report
 * variables, lets BeforeCalc change the lines, writes CalcText for messages and evaluates Formula,
 * with valueOf resolving the names.
 */
#include "ui/base/csCalcFormula.h"
#include "platform/os/NameValue.h"

#include "core/data/StrProc.h"
#include "core/script/Expression.h"
#include "core/script/ScriptError.h"
#include "platform/ui/Control.h"
#include "core/data/ReportVariables.h"
#include "ui/base/EditCtrl.h"
#include "core/data/AppExceptionHandler.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::u32string_view kNameStart = U"ABCDEFGHIJKLMNOPRQSTUVWXYZ_";
constexpr std::u32string_view kNameChars = U"1234567890ABCDEFGHIJKLMNOPRQSTUVWXYZ_.";

// Reads the bytes as unsigned, so UTF-8 bytes of Cyrillic letters (128 and above) count as
// content. Spaces and control characters are blank, and so is an empty text.
bool isBlank(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 33) return false;
    return true;
}

// Doubles each quote so that literalValue can read the text back: O'K becomes 'O''K' and returns
// as O'K.
std::string formulaQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

using qx::os::nameOf;

std::string valueTextOf(const std::string& line) { return qx::os::valueOf(line); }

// A value text read as the literal it stands for: a quoted text, a whole or
// a decimal number; anything else is evaluated on its own, and failing that
// taken as a text.
Variant literalValue(const std::string& text) {
    std::string t = Trim(text);
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') return Variant(ReplaceSubStr("''", t.substr(1, t.size() - 2), "'"));
    const char* b = t.data();
    const char* e = t.data() + t.size();
    int64_t i = 0;
    // The whole text must be used up, hence p == e. 12 is an integer; 12.5 stops at the point and
    // is read as a decimal below, as is a whole number too large for int64_t.
    if (auto [p, ec] = std::from_chars(b, e, i); ec == std::errc() && p == e) return Variant(i);
    double d = 0;
    // The fixed format takes no exponent, so 1e5 is left to the evaluator.
    if (auto [p, ec] = std::from_chars(b, e, d, std::chars_format::fixed); ec == std::errc() && p == e)
        return Variant(d);
    try {
        return qx::script::Expression::calculate(t, {});
    } catch (...) {
        return Variant(t);
    }
}

Variant typedFieldValue(const qx::db::Field& f) {
    using qx::db::FieldType;
    if (f.isNull()) return Variant();
    switch (f.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return Variant(int64_t(f.asInteger()));
    case FieldType::Float:
        return Variant(f.asFloat());
    case FieldType::Currency:
        return Variant(Currency::fromRaw(f.asCurrency()));
    case FieldType::String:
        return Variant(f.asString());
    case FieldType::Date:
    case FieldType::DateTime: {
        const TDateTime dt = f.asDateTime();
        const int y = dt.year(), m = dt.month(), d = dt.day();
        // Year, month and day become one whole number, so later dates are larger numbers. It
        // equals the eight digits FieldToFormulaLiteral writes.
        return Variant(int64_t(y) * 10000 + m * 100 + d);
    }
    default:
        return Variant();
    }
}

} // namespace

std::string FieldToFormulaLiteral(const qx::db::Field& Field) {
    using qx::db::FieldType;
    switch (Field.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return std::to_string(Field.isNull() ? 0 : Field.asInteger());
    case FieldType::Float:
    case FieldType::Currency:
        // The text has at most five decimals, but typedFieldValue keeps the number itself beside
        // it for the evaluation.
        return FormatNumberByFormat("0.#####", Field.isNull() ? 0.0 : Field.asFloat());
    case FieldType::String:
        return formulaQuoted(Field.isNull() ? std::string() : Field.asString());
    case FieldType::Date:
    case FieldType::DateTime: {
        // A null date gives an empty text, unlike a null number, which gives 0, and a null string,
        // which gives two quotes.
        if (Field.isNull()) return {};
        const TDateTime dt = Field.asDateTime();
        const int y = dt.year(), m = dt.month(), d = dt.day();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        return buf;
    }
    default:
        return {};
    }
}

std::vector<std::string>& FormulaVariablesList() {
    static std::vector<std::string> list;
    return list;
}

void FillDefaultFormulaVariables() {
    auto& list = FormulaVariablesList();
    // A catalogue that already has lines is left alone, so calling this again adds nothing.
    if (!list.empty()) return;
    list = {"LABEL.NACENKA;Номенклатурный справочник;Средняя наценка",
            "LABEL.NACENKA1;Номенклатурный справочник;Минимальная наценка",
            "LABEL.NACENKA2;Номенклатурный справочник;Максимальная наценка",
            "LABELCENA.LASTCENA_P;Прайс;Цена последнего прихода", "LABELCENA.CENAPRICE1;Прайс;Первая колонка прайса"};
}

// --- TcsCalcFormula -----------------------------------------------------------------------

bool TcsCalcFormula::BracketMode() const { return !isBlank(BracketL) || !isBlank(BracketR); }

// Compares in upper case on both sides, so callers may pass a name in any case. Callers must check
// for -1 before they index Variables.
int TcsCalcFormula::indexOf(const std::string& Name) const {
    std::string key = UpperCaseRus(Name);
    for (size_t i = 0; i < Variables.size(); ++i)
        if (UpperCaseRus(nameOf(Variables[i])) == key) return int(i);
    return -1;
}

// Keeps the names unique: a variable used twice in the formula gets one line, with nothing after
// "=" until it is filled.
void TcsCalcFormula::addVariable(const std::string& Name) {
    if (indexOf(Name) < 0) Variables.push_back(Name + "=");
}

// Scans the upper-cased formula once, collecting a name in token. Without brackets a name starts
// with a Latin letter or underscore and ends at the first character outside kNameChars, so
// MAIN.KOL * 2 gives MAIN.KOL and the 2 starts nothing. Earlier lines and their typed values are
// dropped, so filling has to be done again afterwards.
void TcsCalcFormula::ParseVariables() {
    Variables.clear();
    typed_.clear();
    const bool brackets = BracketMode();
    const std::u32string left = qx::ui::toCodePoints(BracketL), right = qx::ui::toCodePoints(BracketR);
    const char32_t bl = left.empty() ? 0 : left[0], br = right.empty() ? 0 : right[0];
    std::u32string token;
    auto emit = [&](std::u32string name) {
        std::string utf8;
        for (char32_t c : name) qx::os::appendUtf8(utf8, c);
        addVariable(utf8);
    };
    for (char32_t c : qx::ui::toCodePoints(UpperCaseRus(Formula))) {
        if (token.empty()) {
            if (brackets ? c == bl : kNameStart.find(c) != std::u32string_view::npos) token += c;
            continue;
        }
        // A name directly before a parenthesis is a function, not a variable: ROUND(MAIN.KOL)
        // gives only MAIN.KOL.
        if (c == U'(') {
            token.clear();
            continue;
        }
        if (brackets) {
            if (c == br) {
                // The token still begins with the opening bracket, so a size of 1 means an empty
                // pair, which names nothing.
                if (token.size() > 1) emit(token.substr(1));
                token.clear();
            } else {
                token += c;
            }
        } else if (kNameChars.find(c) != std::u32string_view::npos) {
            token += c;
        } else {
            emit(token);
            token.clear();
        }
    }
    // A name at the very end has no following character to close it, like LABEL.CENA in MAIN.KOL *
    // LABEL.CENA. In bracket mode an unclosed name is dropped.
    if (!brackets && !token.empty()) emit(token);
}

// Stores the text next to the typed value as well, so that valueOf can tell whether the line was
// changed later.
void TcsCalcFormula::setLine(int Index, const std::string& Name, const std::string& Text, const Variant& Typed) {
    Variables[Index] = Name + "=" + Text;
    typed_[UpperCaseRus(Name)] = {Text, Typed};
}

void TcsCalcFormula::FillFromDataSet(const qx::db::DataSet& DataSet, std::string_view Prefix, bool AsLiterals,
                                     std::string_view Suffix) {
    const std::string prefix = UpperCaseRus(Prefix);
    for (size_t i = 0; i < Variables.size(); ++i) {
        const std::string full = nameOf(Variables[i]);
        if (UpperCaseRus(full).rfind(prefix, 0) != 0) continue;
        const std::string name = ReplaceSubStr(Prefix, full, "");
        // A further point means a longer prefix than the one asked for: with "MAIN." the name
        // MAIN.SUB.KOL is passed over.
        if (name.find('.') != std::string::npos) continue;
        qx::db::Field* f = DataSet.findField(name);
        // The plain field name wins; the suffixed one is tried only when the record has no such
        // field.
        if (!f) f = DataSet.findField(name + std::string(Suffix));
        if (!f) continue;
        std::string text = Trim(AsLiterals ? FieldToFormulaLiteral(*f) : f->text());
        setLine(int(i), full, text, AsLiterals ? typedFieldValue(*f) : Variant(text));
    }
}

void TcsCalcFormula::FillReportVariables() {
    for (size_t i = 0; i < Variables.size(); ++i) {
        // The try stands inside the loop, so a variable that fails is logged and the others are
        // still filled.
        try {
            const std::string full = nameOf(Variables[i]);
            if (full.rfind("FR.", 0) != 0) continue;
            const std::string name = ReplaceSubStr("FR.", full, "");
            if (!ReportVariables().Exists(name)) continue;
            Variant v = ReportVariables().Get(name);
            if (v.isUnassigned()) continue;
            setLine(int(i), full, v.toString(), v);
        } catch (...) {
            LogSwallowedError("a report variable of a formula");
        }
    }
}

void TcsCalcFormula::SetValue(std::string_view Name, const Variant& Value) {
    int i = indexOf(std::string(Name));
    if (i < 0) return;
    // Texts are written as quoted literals, so a value such as 12 given as text is not taken for a
    // number if the line is read back.
    std::string text = Value.asText() ? formulaQuoted(*Value.asText()) : Value.toString();
    setLine(i, nameOf(Variables[i]), text, Value);
}

void TcsCalcFormula::substitute(bool All) {
    // Runs before any line is read, so the values the host writes here reach both CalcText and the
    // evaluation.
    if (BeforeCalc) BeforeCalc(Variables);
    CalcText = Formula;
    const bool brackets = BracketMode();
    for (const std::string& line : Variables) {
        const std::string name = nameOf(line), value = valueTextOf(line);
        // Without All a variable that has no value stays in CalcText under its name, so a message
        // shows which one is missing.
        if (!All && isBlank(value)) continue;
        if (brackets) {
            const std::string written = BracketL + name + BracketR;
            CalcText = ReplaceSubStr(written, CalcText, value);
            if (All) CalcText = ReplaceWholeWord(written, CalcText, value);
        } else {
            CalcText = ReplaceWholeWord(name, CalcText, value);
        }
    }
}

void TcsCalcFormula::SubstituteValues() { substitute(false); }
void TcsCalcFormula::SubstituteAllValues() { substitute(true); }

bool TcsCalcFormula::valueOf(const std::string& Name, Variant& Value) {
    int i = indexOf(Name);
    if (i < 0) return false;
    const std::string text = valueTextOf(Variables[i]);
    auto it = typed_.find(UpperCaseRus(nameOf(Variables[i])));
    // The typed value counts only while the line still holds the text stored with it. If
    // BeforeCalc turned 5 into 7, the texts differ and 7 is read as a literal. An unassigned value
    // also falls back to the text, so a line with 0 gives the number 0.
    if (it != typed_.end() && it->second.text == text && !it->second.value.isUnassigned()) {
        Value = it->second.value;
        return true;
    }
    // No value at all: false tells the evaluator that the name is not bound.
    if (isBlank(text)) return false;
    Value = literalValue(text);
    return true;
}

bool TcsCalcFormula::Calculate() {
    error_.clear();
    try {
        FillReportVariables();
        SubstituteValues();
        // The formula itself is evaluated, with every name bound to its value.
        std::string text = Formula;
        const bool brackets = BracketMode();
        // The evaluator is given square brackets whatever pair the host uses: with < and > the
        // formula <A> * 2 becomes [A] * 2.
        if (brackets && (BracketL != "[" || BracketR != "]"))
            for (const std::string& line : Variables) {
                const std::string name = nameOf(line);
                text = ReplaceSubStr(BracketL + name + BracketR, text, "[" + name + "]");
            }
        qx::script::Resolver resolver;
        resolver.value = [this](const std::string& name, Variant& v) { return valueOf(name, v); };
        // When the evaluation throws, the assignment does not happen and Result keeps its earlier
        // value.
        Result = qx::script::Expression::calculate(text, resolver);
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}
