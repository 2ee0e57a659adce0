#include "reports/csInterpretator.h"

#include "core/data/CommonUtil.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/StrProc.h"
#include "core/script/Parser.h"
#include "core/script/Script.h"
#include "core/script/ScriptError.h"
#include "core/report/Report.h"
#include "reports/ReportRunRequests.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

bool identStart(unsigned char c) { return c == '_' || std::isalpha(c) || c >= 0x80; }
bool identChar(unsigned char c) { return identStart(c) || std::isdigit(c); }

// Words of the language that never stand for a variable.
bool keyword(const std::string& upper) {
    static const std::set<std::string> words = {
        "AND",   "ARRAY", "BEGIN", "CASE",  "CONST",  "DIV",    "DO",   "DOWNTO", "ELSE",     "END",
        "EXCEPT", "EXIT", "FALSE", "FINALLY", "FOR",  "FUNCTION", "IF", "IN",     "MOD",      "NIL",
        "NOT",   "OF",    "OR",    "PROCEDURE", "REPEAT", "SHL", "SHR",  "THEN",   "TO",       "TRUE",
        "TRY",   "UNTIL", "USES",  "VAR",   "WHILE",  "WITH",   "XOR",  "BREAK",  "CONTINUE", "NULL"};
    return words.count(upper) > 0;
}

// The engine's identifier for an interpreter variable.
std::string slotName(const std::string& name) {
    std::string out = "qxv_";
    for (char c : name) out += c == '.' ? std::string("_0_") : std::string(1, c);
    return out;
}

// Names the script declares itself (its variables, constants, types,
// routines with their parameters and locals): those stay the engine's. A
// head that does not read leaves the fault to the compiler.
void collectDeclared(const qx::script::ast::Block& block, std::set<std::string>& out) {
    for (const auto& v : block.vars)
        for (const auto& n : v.names) out.insert(UpperCaseRus(n.text));
    for (const auto& c : block.consts) out.insert(UpperCaseRus(c.name.text));
    for (const auto& t : block.types) {
        out.insert(UpperCaseRus(t.name.text));
        for (const auto& l : t.enumLiterals) out.insert(UpperCaseRus(l.text));
    }
    for (const auto& f : block.funcs) {
        out.insert(UpperCaseRus(f->name.text));
        // Inside a function RESULT is its value, not a variable of ours.
        if (f->isFunction) out.insert("RESULT");
        for (const auto& p : f->params)
            for (const auto& n : p.names) out.insert(UpperCaseRus(n.text));
        collectDeclared(f->locals, out);
    }
}

std::set<std::string> declaredNames(const std::string& source) {
    std::set<std::string> out;
    try {
        std::string text = TrimRight(source);
        if (!text.ends_with(".")) text += ".";
        qx::script::ProgramReader reader(qx::script::Syntax::Pascal, text, 0);
        collectDeclared(reader.head().decls, out);
    } catch (const std::exception&) {
        // The compiler reports the fault with its place.
    }
    return out;
}

// Walks the text, handing strings and comments to `text` unchanged and every
// name (with its dotted parts, none of them after a point) to `name` with
// the place where it ends.
void scanNames(const std::string& source, const std::function<void(const std::string&)>& text,
               const std::function<void(const std::vector<std::string>&, size_t end)>& name) {
    size_t i = 0;
    const size_t n = source.size();
    while (i < n) {
        const char c = source[i];
        if (c == '\'') {
            size_t j = i + 1;
            while (j < n) {
                if (source[j] == '\'') {
                    if (j + 1 < n && source[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            text(source.substr(i, j + 1 - i));
            i = j + 1;
        } else if (c == '{' || (c == '(' && i + 1 < n && source[i + 1] == '*') ||
                   (c == '/' && i + 1 < n && source[i + 1] == '/')) {
            const std::string close = c == '{' ? "}" : c == '(' ? "*)" : "\n";
            size_t j = source.find(close, i + 1);
            j = j == std::string::npos ? n : j + close.size();
            text(source.substr(i, j - i));
            i = j;
        } else if (identStart(static_cast<unsigned char>(c)) && (i == 0 || source[i - 1] != '.')) {
            size_t j = i;
            std::vector<std::string> parts;
            while (true) {
                size_t k = j;
                while (k < n && identChar(static_cast<unsigned char>(source[k]))) ++k;
                parts.push_back(source.substr(j, k - j));
                j = k;
                if (j + 1 < n && source[j] == '.' && identStart(static_cast<unsigned char>(source[j + 1]))) {
                    ++j;
                    continue;
                }
                break;
            }
            name(parts, j);
            i = j;
        } else {
            text(std::string(1, c));
            ++i;
        }
    }
}

// Whether ":=" follows the place (spaces skipped).
bool assignedAt(const std::string& source, size_t at) {
    while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
    return source.compare(at, 2, ":=") == 0;
}

struct Translation {
    std::string text;
    std::map<std::string, std::string> names;  // upper-cased variable name -> its name as first written
    std::set<std::string> read;                 // names that stand anywhere but before ":="
};

// Rewrites the interpreter's variables into identifiers of the engine,
// leaving strings and comments as they are. As in the report engine's
// scripts, a plain name the script assigns without declaring it is a
// variable of the interpreter ("IdBF_ := Str(GetConst('IDBUHFORMS'))").
Translation translate(const std::string& source, const qx::script::Script& engine, const TReportVariables& vars,
                      const std::function<bool(const std::string&)>& isVariable) {
    const std::set<std::string> declared = declaredNames(source);
    std::set<std::string> assigned;
    scanNames(source, [](const std::string&) {}, [&](const std::vector<std::string>& parts, size_t end) {
        if (parts.size() == 1 && assignedAt(source, end)) assigned.insert(UpperCaseRus(parts[0]));
    });
    Translation t;
    scanNames(source, [&](const std::string& text) { t.text += text; },
              [&](const std::vector<std::string>& parts, size_t end) {
        const std::string root = UpperCaseRus(parts[0]);
        std::string whole = parts[0];
        for (size_t p = 1; p < parts.size(); ++p) whole += "." + parts[p];
        // "PI.X" are the variables of packet input; the engine's constant
        // PI has no members, so a dotted PI name is never it.
        const bool known = (keyword(root) || static_cast<bool>(engine.find(root))) &&
                           !(parts.size() > 1 && root == "PI");
        const bool variable = !known && (parts.size() > 1 || vars.Exists(whole) || (isVariable && isVariable(whole)) ||
                                         (assigned.count(root) > 0 && declared.count(root) == 0));
        if (variable) {
            t.names.emplace(UpperCaseRus(whole), whole);
            if (!assignedAt(source, end)) t.read.insert(UpperCaseRus(whole));
            t.text += slotName(UpperCaseRus(whole));
        } else {
            t.text += whole;
        }
    });
    return t;
}

// The report engine's own functions its scripts call that the script
// engine does not have: STR, a value as text ("IdBF_ := Str(GetConst(...))").
void addReportLanguageFunctions(qx::script::Script& engine) {
    if (engine.find("STR")) return;
    engine.addFunction("function Str(Value: Variant): String",
                       [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& args) {
                           return Variant(args.empty() ? std::string() : args[0].toString());
                       });
}

// The script as a program: its variables declared on one first line (so
// that a position in the script is one line further down), the script a
// main block closed by the end of the program.
std::string programText(const Translation& t) {
    std::string text = TrimRight(t.text);
    if (!text.ends_with(".")) text += ".";
    std::string declarations;
    for (const auto& [upper, name] : t.names) declarations += "var " + slotName(upper) + ": Variant; ";
    return declarations + "\n" + text;
}

} // namespace

std::string TcsInterpretator::CheckSyntax(const std::vector<std::string>& Lines, int& Line, int& Column) {
    Line = 0;
    Column = 1;
    std::string source;
    for (const std::string& line : Lines) source += line + "\n";
    if (Trim(source).empty()) return {};
    qx::script::Script engine;
    addReportLanguageFunctions(engine);
    for (const Function& f : Functions)
        engine.addFunction(f.Declaration, [](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                             std::vector<Variant>&) { return Variant(); });
    engine.setText(programText(translate(source, engine, Variables, IsVariableName)));
    if (engine.compile()) return {};
    const std::string& pos = engine.errorPos();
    const size_t colon = pos.find(':');
    if (colon != std::string::npos) {
        try {
            Line = std::max(0, std::stoi(pos.substr(0, colon)) - 1);
            Column = std::stoi(pos.substr(colon + 1));
        } catch (...) {
            // A position that is no number leaves the error at the start of the script.
        }
    }
    return engine.errorMessage();
}

int TcsInterpretator::RunScript(const std::vector<std::string>& Lines) {
    Errors.clear();
    std::string source;
    for (const std::string& line : Lines) source += line + "\n";
    if (Trim(source).empty()) return 0;
    // What a run made with CREATENEW lives for that run only.
    struct RunTimeObjectsScope {
        RunTimeObjectsScope() { clear(); }
        ~RunTimeObjectsScope() { clear(); }
        static void clear() {
            if (qx::report::TfrReport* report = CurrentEngineReport(false)) report->ClearRunTimeObjects();
        }
    } runTimeObjects;
    try {
        qx::script::Script engine;
        addReportLanguageFunctions(engine);
        std::map<std::string, Variant> before;
        const Translation* running = nullptr;
        for (const Function& f : Functions) {
            auto call = f.Call;
            // The caller's function sees what the script has assigned so far.
            engine.addFunction(f.Declaration, [call, &engine, &before, &running, this](
                                                  const Variant&, const qx::script::ClassInfo*, const std::string&,
                                                  std::vector<Variant>& args) {
                if (running)
                    for (const auto& [upper, name] : running->names) {
                        const Variant now = engine.variable(slotName(upper));
                        if (!(now == before[upper])) Variables.Set(name, now);
                    }
                return call(args);
            });
        }
        Translation t = translate(source, engine, Variables, IsVariableName);
        running = &t;
        engine.setText(programText(t));
        if (!engine.compile()) {
            Errors.push_back("Ошибка при выполнении скрипта: " + engine.errorMessage() +
                             (engine.errorPos().empty() ? "" : " (" + engine.errorPos() + ")"));
            return static_cast<int>(Errors.size());
        }
        std::set<std::string> unresolved;
        for (const auto& [upper, name] : t.names) {
            Variant v;
            if (Variables.Exists(name)) v = Variables.Get(name);
            else if (OnGetValue) OnGetValue(name, v);
            if (v.isUnassigned() || v.isNull()) unresolved.insert(upper);
            engine.setVariable(slotName(upper), v);
            before[upper] = v;
        }
        try {
            engine.setTimeLimit(ScriptTimeLimit(ScriptHostKind::Formula));
            LetPersonStopScript(engine);
            engine.execute();
            if (engine.terminated())
                Errors.push_back("Ошибка при выполнении скрипта: " +
                                 ScriptStoppedMessage(ScriptHostKind::Formula, engine.timedOut()));
        } catch (const std::exception& e) {
            Errors.push_back("Ошибка при выполнении скрипта: " + std::string(e.what()));
        }
        // What the script assigned (also before an error) goes back to the variables.
        for (const auto& [upper, name] : t.names) {
            const Variant after = engine.variable(slotName(upper));
            if (unresolved.count(upper) && t.read.count(upper) && (after.isUnassigned() || after.isNull()) &&
                upper != "NULL") {
                Errors.push_back("Переменная \"" + name + "\" не определена");
                continue;
            }
            if (after == before[upper]) continue;
            Variables.Set(name, after);
            if (upper.starts_with("FR.")) ReportVariables().Set(name.substr(3), after);
        }
    } catch (const std::exception& e) {
        Errors.push_back("Ошибка при выполнении скрипта: " + std::string(e.what()));
    }
    return static_cast<int>(Errors.size());
}

bool CheckScriptSyntax(const std::vector<std::string>& Lines, const std::vector<std::string>& Known,
                       std::string& Error, int& Line, int& Column) {
    Error.clear();
    Line = 0;
    Column = 0;
    std::string source;
    for (const std::string& line : Lines) source += line + "\n";
    if (Trim(source).empty()) return true;
    TReportVariables known;
    for (const std::string& name : Known) known.Set(name, Variant());
    qx::script::Script engine;
    addReportLanguageFunctions(engine);
    Translation t = translate(source, engine, known, {});
    std::string text = TrimRight(t.text);
    if (!text.ends_with(".")) text += ".";
    // The declarations stand on one line of their own, so that the places
    // of errors are one line off at most.
    std::string declarations;
    for (const auto& [upper, name] : t.names) declarations += "var " + slotName(upper) + ": Variant; ";
    if (!declarations.empty()) declarations += "\n";
    engine.setText(declarations + text);
    if (engine.compile()) return true;
    Error = engine.errorMessage();
    const std::string& pos = engine.errorPos();
    if (const size_t colon = pos.find(':'); colon != std::string::npos) {
        Line = StrToIntSafe(pos.substr(0, colon)) - (declarations.empty() ? 0 : 1);
        Column = StrToIntSafe(pos.substr(colon + 1));
    }
    if (Line < 1) Line = 1;
    if (Column < 1) Column = 1;
    return false;
}

void InstallShopInterpretator() {
    TTradeCoreHooks& hooks = TradeCoreHooks();
    hooks.MakeInterpretator = [](TShop& Shop) {
        auto interpreter = std::make_shared<TcsInterpretator>();
        interpreter->OnGetValue = [&Shop](const std::string& Name, Variant& Value) {
            Shop.GetInterpreterVariable(Name, Value);
        };
        return interpreter;
    };
    hooks.InterpreterVariable = [](TShop& Shop, const std::string& Name, Variant& Value) {
        TcsInterpretator& interpreter = Shop.interpretator();
        if (!interpreter.Variables.Exists(Name)) return false;
        Value = interpreter.Variables.Get(Name);
        return true;
    };
    hooks.RunDeleteScript = [](const std::vector<std::string>& Lines, int IdRecord) {
        TDeleteScriptResult result;
        TcsInterpretator interpreter;
        interpreter.Variables.Set("FORM.IDRECORD", Variant(IdRecord));
        if (interpreter.RunScript(Lines) > 0) {
            result.Errors = interpreter.Errors;
            return result;
        }
        if (interpreter.Variables.Exists("FORM.STOPDELETE")) {
            result.StopDelete = interpreter.Variables.Get("FORM.STOPDELETE");
            result.StopMessage = interpreter.Variables.Get("FORM.STOPDELETEMESSAGE").toString();
        }
        return result;
    };
}
