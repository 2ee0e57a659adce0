/*
 * Evaluates formulas given as lines of text, either one expression or a begin ... end script that
 * leaves its value in RESULT. ExtractVariables comes first: it collects the names used and drops
 * the old values. SetVariablesFromDataSet then fills in those found in a data set, and Evaluate
 * picks the report engine or the interpreter. Both ways read the values held in
 * Interpretator->Variables and turn to the owner's OnGetValue for other names. Failures are
 * reported as text in ErrorText.
 */
#include "reports/csParserFormula.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/report/Report.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"

#include <algorithm>

namespace {

bool hasName(const std::vector<std::string>& names, const std::string& name) {
    const std::string u = UpperCaseRus(name);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return UpperCaseRus(n) == u; });
}

// Knows upper-case letters only, so the text must go through UpperCaseRus first. Russian letters
// neither start nor continue a name.
bool latin(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
bool nameChar(char c) { return latin(c) || (c >= '0' && c <= '9') || c == '.'; }

std::string linesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Every name of the text is replaced by itself; removes each occurrence of
// Prefix, case ignored.
std::string withoutPrefix(const std::string& name, const std::string& prefix) {
    // An empty prefix would match at every position without moving i, and the loop would never
    // end.
    if (prefix.empty()) return name;
    const std::string up = UpperCaseRus(prefix);
    std::string out;
    for (size_t i = 0; i < name.size();) {
        // Near the end substr gives fewer characters than the prefix has, which cannot match, so
        // the tail is copied as it is.
        if (UpperCaseRus(name.substr(i, prefix.size())) == up) {
            i += prefix.size();
            continue;
        }
        out += name[i++];
    }
    return out;
}

} // namespace

// Defined here, where Report.h makes TfrReport a complete type, as deleting the kept engine
// requires.
TcsParserFormula::TcsParserFormula() = default;
TcsParserFormula::~TcsParserFormula() = default;

// Called at the start of each public step. The interpreter is created once, but the handlers are
// set again each time, so an OnFunction changed between calls takes effect.
void TcsParserFormula::Prepare() {
    if (!Interpretator) Interpretator = std::make_unique<TcsInterpretator>();
    // A script formula's functions end where an expression's do: with the
    // owner's resolver, else the report requests.
    Interpretator->OnFunction = OnFunction ? OnFunction : TcsInterpretator::FunctionHandler(TcsInterpretator::RequestTableFunction);
    // Names the script's own variables do not hold go through the same lookup.
    Interpretator->OnGetValue = [this](const std::string& Name, Variant& Value) { GetValue(Name, Value); };
    // A script formula gives its value in RESULT, and may use the names the
    // formula was found to use, as its own variables.
    Interpretator->IsVariableName = [this](const std::string& Name) {
        return UpperCaseRus(Name) == "RESULT" || hasName(VariableNames, Name);
    };
}

// The first source that knows the name wins: the interpreter's variables, the report variables for
// "FR." names, the owner, then the report engine's variables.
void TcsParserFormula::GetValue(const std::string& Name, Variant& Value) {
    Prepare();
    if (Interpretator->Variables.Exists(Name)) {
        Value = Interpretator->Variables.Get(Name);
        return;
    }
    // "FR.X" reads report variable X. The search ends here even when X does not exist: the answer
    // is Null and the owner is not asked.
    if (Name.size() > 3 && Name.compare(0, 3, "FR.") == 0) {
        const std::string rest = Name.substr(3);
        Value = ReportVariables().Exists(rest) ? ReportVariables().Get(rest) : Variant::null();
        return;
    }
    if (Value.isEmpty() && OnGetValue) OnGetValue(Name, Value);
    if (Value.isEmpty() && qx::report::frVariables().Exists(Name)) Value = qx::report::frVariables().Get(Name);
}

void TcsParserFormula::ExtractVariables(const std::vector<std::string>& Lines, bool Bracketed) {
    Prepare();
    VariableNames.clear();
    // Values outlive a run, so without this a RESULT left by the previous formula would pass for
    // the result of the next one.
    Interpretator->Variables.Clear();
    auto add = [&](const std::string& name) {
        if (!hasName(VariableNames, name)) VariableNames.push_back(name);
    };
    for (const std::string& line : Lines) {
        const std::string u = UpperCaseRus(line);
        // Reset for each line, so a name never continues onto the next one.
        bool collecting = false;
        std::string name;
        for (char c : u) {
            if (!collecting) {
                if (Bracketed ? c == '[' : latin(c)) {
                    collecting = true;
                    name = Bracketed ? std::string() : std::string(1, c);
                }
                continue;
            }
            // For SUMMA*0.2+ROUND(X1) the names are SUMMA and X1: ROUND is dropped at its
            // parenthesis, and X1 ends at the closing one.
            if (c == '(') {
                // It was the name of a function.
                collecting = false;
                name.clear();
            } else if (Bracketed) {
                if (c == ']') {
                    if (!name.empty()) add(name);
                    collecting = false;
                    name.clear();
                } else {
                    name += c;
                }
            } else if (nameChar(c)) {
                name += c;
            } else {
                add(name);
                collecting = false;
                name.clear();
            }
        }
        // A name still open at the end of the line counts too, unless it is only blanks. The cast
        // keeps Russian letters, whose bytes may be negative as char, above 32.
        if (collecting && std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 32; }))
            add(name);
    }
}

// Gives values to the names that start with Prefix and takes them off VariableNames, so what
// remains there is still without a value. With an empty Prefix nothing is filled.
void TcsParserFormula::SetVariablesFromDataSet(const qx::db::DataSet& DataSet, const std::string& Prefix,
                                               const std::string& Suffix) {
    Prepare();
    // Goes backwards because erase shifts only the entries after i, which have been handled
    // already.
    for (size_t i = VariableNames.size(); i-- > 0;) {
        const std::string entry = VariableNames[i];
        const std::string field = withoutPrefix(entry, Prefix);
        // The prefix is compared exactly, and ExtractVariables stores names in upper case, so
        // Prefix must be in upper case too.
        if (field.find('.') != std::string::npos || Prefix.empty() || entry.compare(0, Prefix.size(), Prefix) != 0)
            continue;
        const qx::db::Field* f = DataSet.findField(field);
        // With Prefix "DOC." the name DOC.SUMMA looks for field SUMMA, then for SUMMA with Suffix
        // added. The value is stored under the full name, DOC.SUMMA.
        if (!f) f = DataSet.findField(field + Suffix);
        if (!f) continue;
        Variant value;
        // A null field still counts as found: the variable becomes Null and its name leaves the
        // list.
        if (f->isNull()) value = Variant::null();
        else if (f->type() == qx::db::FieldType::String || f->type() == qx::db::FieldType::Memo) value = Variant(f->asString());
        else value = f->value();
        Interpretator->Variables.Set(entry, value);
        VariableNames.erase(VariableNames.begin() + static_cast<long>(i));
    }
}

// Removes leading empty lines from the caller's own Lines. Result is Null from the start and stays
// so if nothing sets it.
void TcsParserFormula::Evaluate(std::vector<std::string>& Lines, std::string& ErrorText, Variant& Result) {
    Result = Variant::null();
    ErrorText.clear();
    Prepare();
    while (!Lines.empty() && Lines.front().empty()) Lines.erase(Lines.begin());
    if (Lines.empty()) {
        ErrorText = "Формула не задана";
        return;
    }
    // The first five characters decide, in any case of letters: "begin" runs as a script, while
    // SUMMA*2 is calculated as an expression.
    if (UpperCaseRus(Lines.front().substr(0, 5)) == "BEGIN") {
        RunFormulaScript(Lines, ErrorText, Result);
        return;
    }
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) text += (i ? "\n" : "") + Lines[i];
    CalcExpression(text, ErrorText, Result);
}

void TcsParserFormula::CalcExpression(const std::string& Expression, std::string& ErrorText, Variant& Result) {
    Prepare();
    // The report engine's evaluation, with this formula's names first and
    // the owner's function handler in the engine's chain.
    // A formula evaluated from inside another one's evaluation (a function
    // of the owner calling back) gets an engine of its own, as the outer
    // one's names must stay. The kept engine starts afresh now and then, so
    // that texts made up on the fly do not pile up in it.
    std::unique_ptr<qx::report::TfrReport> own;
    if (calcDepth_ > 0) {
        own = std::make_unique<qx::report::TfrReport>();
    } else if (!calc_ || ++calcCalls_ % 4096 == 0) {
        // The counter moves only on outermost calls that find an engine already there; every
        // 4096th of them replaces it.
        calc_ = std::make_unique<qx::report::TfrReport>();
        calc_->KeepCalcState = true;
    }
    qx::report::TfrReport& report = own ? *own : *calc_;
    // The kept engine still holds the values of the previous formula, which must not show through
    // in this one.
    report.ScriptVariables.Clear();
    // Lowers the depth on every way out, exceptions included; otherwise later calls would be taken
    // for nested ones.
    struct Depth {
        int& d;
        explicit Depth(int& D) : d(D) { ++d; }
        ~Depth() { --d; }
    } depth{calcDepth_};
    std::as_const(Interpretator->Variables).ForEach([&](const std::string& Name, const Variant& Value) {
        report.ScriptVariables.Set(Name, Value);
    });
    // The interpreter's values were copied in above, so only the owner is asked here.
    report.OnGetValue = [this](const std::string& Name, Variant& Value) {
        if (OnGetValue) OnGetValue(Name, Value);
    };
    report.OnUserFunction = OnFunction;
    try {
        Result = report.Calc(Expression);
    } catch (const std::exception& e) {
        ErrorText = "При расчете формулы " + Expression + " возникла ошибка: " + e.what();
        Result = Variant::null();
    }
}

void TcsParserFormula::RunFormulaScript(const std::vector<std::string>& Lines, std::string& ErrorText,
                                        Variant& Result) {
    Prepare();
    try {
        Interpretator->RunScript(Lines);
        // A script assigns RESULT like any variable, and the interpreter writes it back to
        // Variables, where it is picked up.
        if (Interpretator->Variables.Exists("RESULT")) {
            Result = Interpretator->Variables.Get("RESULT");
        } else if (ResultRequired) {
            ErrorText = "В формуле " + linesText(Lines) + " не определена обязательная переменная RESULT";
            Result = Variant::null();
        }
        // Errors of the run replace the message about a missing RESULT, but a Result already read
        // is kept beside them.
        if (!Interpretator->Errors.empty()) {
            std::string errors;
            for (size_t i = 0; i < Interpretator->Errors.size(); ++i)
                errors += (i ? "\n" : "") + Interpretator->Errors[i];
            ErrorText = "Ошибки при выполнении скрипта: " + errors;
        }
    } catch (const std::exception& e) {
        ErrorText = "При обработке скрипта " + linesText(Lines) + " возникла ошибка: " + e.what();
        Result = Variant::null();
    }
}
