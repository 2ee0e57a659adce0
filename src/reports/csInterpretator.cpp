#include "reports/csInterpretator.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/StrProc.h"
#include "core/script/OptionalArguments.h"
#include "core/script/Parser.h"
#include "core/script/Script.h"
#include "core/script/ScriptError.h"
#include "core/script/Types.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "reports/ReportRunRequests.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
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

size_t skipBlanks(const std::string& source, size_t at) {
    while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
    return at;
}

// Whether ":=" follows the place (spaces skipped).
bool assignedAt(const std::string& source, size_t at) { return source.compare(skipBlanks(source, at), 2, ":=") == 0; }

// Whether "(" follows the place (spaces skipped): the name is called.
bool calledAt(const std::string& source, size_t at) {
    at = skipBlanks(source, at);
    return at < source.size() && source[at] == '(';
}

// Whether a plain name that ends at `end` stands where its value alone is
// taken: not an argument of its own (which may be passed by reference), not
// indexed or dereferenced.
bool valueReadAt(const std::string& source, size_t start, size_t end) {
    size_t before = start;
    while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1]))) --before;
    const char prev = before > 0 ? source[before - 1] : '\0';
    const size_t after = skipBlanks(source, end);
    const char next = after < source.size() ? source[after] : '\0';
    if (next == '[' || next == '^' || next == '.') return false;
    return !((prev == '(' || prev == ',') && (next == ',' || next == ')'));
}

// SETARRAY(A, ...) names its array by a bare word: where that word ends,
// when the call at `at` (after SETARRAY) has one.
size_t arrayNameEnd(const std::string& source, size_t at) {
    at = skipBlanks(source, at);
    if (at >= source.size() || source[at] != '(') return std::string::npos;
    at = skipBlanks(source, at + 1);
    if (at >= source.size() || !identStart(static_cast<unsigned char>(source[at]))) return std::string::npos;
    size_t end = at;
    while (end < source.size() && (identChar(static_cast<unsigned char>(source[end])) || source[end] == '.')) ++end;
    const size_t next = skipBlanks(source, end);
    return next < source.size() && (source[next] == ',' || source[next] == ')') ? end : std::string::npos;
}

// Names the compiler itself knows without registrations: type casts and
// its few intrinsic routines.
bool compilerName(const std::string& upper) {
    qx::script::Type type;
    return qx::script::builtinType(upper, type) || upper == "INC" || upper == "DEC" || upper == "EXCEPTIONMESSAGE" ||
           upper == "EXCEPTIONCLASSNAME" || upper == "UNASSIGNED" || upper == "FREE";
}

// A name that a report function answers (a library's or a request).
bool reportFunctionName(const std::string& name) {
    return qx::report::HasReportFunction(name) || qx::report::frFunctionKnown(name);
}

struct Translation {
    std::string text;
    std::map<std::string, std::string> names;  // upper-cased variable name -> its name as first written
    std::set<std::string> read;                 // names that stand anywhere but before ":="
    std::set<std::string> assigned;             // names that stand before ":=" somewhere
    // Functions the language does not have: the identifier in the text ->
    // the name as the script wrote it (dotted ones get an identifier of their own).
    // Keyed by the identifier upper-cased: the identifier and the name.
    std::map<std::string, std::pair<std::string, std::string>> calls;
    // Variables the script makes itself (plain names it assigns), read
    // through a function of their own so that a read is seen where the run
    // reaches it: upper-cased name -> the function's identifier.
    std::map<std::string, std::string> watched;
    // The watched names the run read while they had no value.
    std::shared_ptr<std::set<std::string>> readEmpty = std::make_shared<std::set<std::string>>();
};

// The identifier of a watched variable's read.
std::string readSlotName(const std::string& upper) { return "qxr_" + slotName(upper).substr(4); }

// The identifier a dotted call stands under in the translated text.
std::string callSlotName(const std::string& upper) { return "qxm_" + slotName(upper).substr(4); }

// Rewrites the interpreter's variables into identifiers of the engine,
// leaving strings and comments as they are. As in the report engine's
// scripts, a plain name the script assigns without declaring it is a
// variable of the interpreter ("IdBF_ := Str(GetConst('IDBUHFORMS'))").
Translation translate(const std::string& source, const qx::script::Script& engine, const TReportVariables& vars,
                      const std::function<bool(const std::string&)>& isVariable) {
    const std::set<std::string> declared = declaredNames(source);
    std::set<std::string> assigned;
    // Where the bare array names of SETARRAY calls end: they become texts.
    std::set<size_t> arrayNames;
    scanNames(source, [](const std::string&) {}, [&](const std::vector<std::string>& parts, size_t end) {
        if (parts.size() == 1 && assignedAt(source, end)) assigned.insert(UpperCaseRus(parts[0]));
        if (parts.size() == 1 && UpperCaseRus(parts[0]) == "SETARRAY")
            if (const size_t e = arrayNameEnd(source, end); e != std::string::npos) arrayNames.insert(e);
    });
    Translation t;
    scanNames(source, [&](const std::string& text) { t.text += text; },
              [&](const std::vector<std::string>& parts, size_t end) {
        const std::string root = UpperCaseRus(parts[0]);
        std::string whole = parts[0];
        for (size_t p = 1; p < parts.size(); ++p) whole += "." + parts[p];
        if (arrayNames.count(end) > 0) {
            t.text += "'" + whole + "'";
            return;
        }
        // "PI.X" are the variables of packet input; the engine's constant
        // PI has no members, so a dotted PI name is never it.
        // A card's control named as a function of the engine ("DayOfWeek.Visible"):
        // a function has no members, so the dotted name is the control.
        const bool known = (keyword(root) || static_cast<bool>(engine.find(root))) &&
                           !(parts.size() > 1 && root == "PI") &&
                           !(parts.size() > 1 && !keyword(root) && isVariable && isVariable(parts[0]));
        const bool ownName = declared.count(root) > 0 || compilerName(root) || vars.Exists(whole) ||
                             (isVariable && isVariable(whole));
        // Focusing a control or a page is an action, not a value read before
        // the run: it happens where the script reaches it, or not at all.
        if (!known && parts.size() > 1 && UpperCaseRus(parts.back()) == "SETFOCUS" && !assignedAt(source, end)) {
            const std::string id = callSlotName(UpperCaseRus(whole));
            t.calls.emplace(UpperCaseRus(id), std::make_pair(id, whole));
            t.text += id;
            return;
        }
        // A function the language does not have: called with "(", or a
        // bare name that a report function answers.
        if (!known && !ownName &&
            (calledAt(source, end) ||
             (parts.size() == 1 && assigned.count(root) == 0 && reportFunctionName(whole)))) {
            const std::string id = parts.size() > 1 ? callSlotName(UpperCaseRus(whole)) : whole;
            t.calls.emplace(UpperCaseRus(id), std::make_pair(id, whole));
            t.text += id;
            return;
        }
        const bool variable = !known && (parts.size() > 1 || vars.Exists(whole) || (isVariable && isVariable(whole)) ||
                                         (assigned.count(root) > 0 && declared.count(root) == 0));
        if (variable) {
            const std::string upper = UpperCaseRus(whole);
            t.names.emplace(upper, whole);
            if (assignedAt(source, end)) {
                t.assigned.insert(upper);
                t.text += slotName(upper);
                return;
            }
            // A variable the script makes itself counts as read only where
            // the run reads it ("if d1 > 0 then begin ... x := ss; end"
            // reads ss only when d1 > 0).
            if (parts.size() == 1 && assigned.count(root) > 0 && !vars.Exists(whole) &&
                valueReadAt(source, end - parts[0].size(), end)) {
                const std::string id = readSlotName(upper);
                t.watched.emplace(upper, id);
                t.text += id + "(" + slotName(upper) + ")";
                return;
            }
            t.read.insert(upper);
            t.text += slotName(upper);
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

using CallForward = std::function<Variant(const std::string& Name, std::vector<Variant>& Args)>;

// Declares the functions the translation found, each with up to three
// arguments, handing the call to `forward` under the name the script wrote.
void addCallForwards(qx::script::Script& engine, const Translation& t, const CallForward& forward) {
    for (const auto& [upper, id] : t.watched) {
        std::shared_ptr<std::set<std::string>> readEmpty = t.readEmpty;
        engine.addFunction("function " + id + "(Value: Variant): Variant",
                           [readEmpty, name = upper](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                                     std::vector<Variant>& args) {
                               const Variant v = args.empty() ? Variant() : args[0];
                               if (v.isUnassigned() || v.isNull()) readEmpty->insert(name);
                               return v;
                           });
    }
    for (const auto& [upper, call] : t.calls) {
        const std::string name = call.second;
        // Calls reach the report functions with only the arguments the script wrote.
        engine.addFunction("function " + call.first + "(" + qx::script::OptionalVariantParams(3) + "): Variant",
                           [name, forward](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                           std::vector<Variant>& args) {
                               std::vector<Variant> given = args;
                               qx::script::DropUnwrittenArguments(given);
                               return forward ? forward(name, given) : Variant::null();
                           });
    }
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
    const Translation t = translate(source, engine, Variables, IsVariableName);
    addCallForwards(engine, t, {});
    engine.setText(programText(t));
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

bool TcsInterpretator::RequestTableFunction(const std::string& Name, std::vector<Variant>& Args, Variant& Value) {
    return qx::report::CallReportFunction(Name, Args, Value);
}

namespace {

// The object and property a dotted name stands for in the report: Memo1.Visible,
// PAGE2.Visible; none when the first part names no object or the object has
// no such property.
struct ObjectProperty {
    qx::report::TfrObject* object = nullptr;
    std::string property;
};

ObjectProperty reportObjectProperty(qx::report::TfrReport* report, const std::string& name, Variant& value) {
    const size_t dot = name.find('.');
    if (!report || dot == std::string::npos) return {};
    const std::string root = UpperCaseRus(name.substr(0, dot));
    const std::string property = name.substr(dot + 1);
    qx::report::TfrObject* object = nullptr;
    if (root.starts_with("PAGE") && root.size() > 4 &&
        std::all_of(root.begin() + 4, root.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        const int n = StrToIntSafe(root.substr(4));
        if (n >= 1 && n <= report->PageCount()) object = &report->Page(n - 1);
    }
    if (!object) object = report->FindObject(name.substr(0, dot));
    if (!object || !object->GetProperty(property, value)) return {};
    return {object, property};
}

} // namespace

Variant TcsInterpretator::DoFunction(const std::string& Name, std::vector<Variant>& Args) {
    Variant value = Variant::null();
    const std::string upper = UpperCaseRus(Name);
    bool answered = false;
    try {
        // A dotted name is an object's method when the object is in the report.
        if (const size_t dot = Name.find('.'); dot != std::string::npos) {
            if (qx::report::TfrReport* report = CurrentEngineReport(false))
                if (qx::report::TfrView* object = report->FindObject(Name.substr(0, dot)))
                    answered = object->CallMethod(Name.substr(dot + 1), Args, value);
        }
        // The chain a report memo's call takes; without a report manager the
        // same chain with no report of its own.
        if (!answered) {
            if (qx::report::TfrReport* report = CurrentEngineReport(true)) {
                answered = report->CallFunction(Name, Args, value);
            } else {
                qx::report::TfrReport none;
                answered = none.CallFunction(Name, Args, value);
            }
        }
        // The request table was asked at the chain's end already: a name it
        // answered is not done twice.
        const bool tableAgain = OnFunction.target<bool (*)(const std::string&, std::vector<Variant>&, Variant&)>() &&
                                *OnFunction.target<bool (*)(const std::string&, std::vector<Variant>&, Variant&)>() ==
                                    &TcsInterpretator::RequestTableFunction;
        if (value.isEmpty() && OnFunction && !(answered && tableAgain)) answered = OnFunction(Name, Args, value) || answered;
        // A dotted action no report object took is the host's (a card's "Form.Page2.SetFocus").
        if (!answered && value.isEmpty() && Args.empty() && Name.find('.') != std::string::npos && OnGetValue)
            OnGetValue(Name, value);
    } catch (const std::exception& e) {
        Errors.push_back("Функция <" + Name + ">. Ошибка: " + e.what());
        return Variant::null();
    }
    if (value.isEmpty() && upper == "SETARRAY") {
        const std::string p1 = Args.empty() ? std::string() : Args[0].toString();
        std::string p2 = Args.size() > 1 ? Args[1].toString() : std::string();
        try {
            if (OnSetArray) {
                std::vector<Variant> handed = Args;
                handed.resize(3);
                handed[1] = Variant(VarToIntSafe(handed[1]));
                p2 = handed[1].toString();
                OnSetArray(Name, handed, value);
            }
            if (value.isEmpty()) Errors.push_back("Функция <" + Name + "(" + p1 + "," + p2 + ")> не определена");
        } catch (const std::exception& e) {
            Errors.push_back("Функция <" + Name + "(" + p1 + "," + p2 + ")>. Ошибка: " + e.what());
        }
        return value.isEmpty() ? Variant::null() : value;
    }
    if (!answered && Name.find('.') == std::string::npos) Errors.push_back("Функция <" + Name + "> не определена");
    return value.isUnassigned() ? Variant::null() : value;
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
        std::map<std::string, ObjectProperty> properties;
        const Translation* running = nullptr;
        // A value the script assigned reaches its object's property, its
        // variable, and for "FR." names the report variable too.
        auto store = [&](const std::string& upper, const std::string& name, const Variant& value) {
            if (auto p = properties.find(upper); p != properties.end()) {
                p->second.object->SetProperty(p->second.property, value);
                return;
            }
            Variables.Set(name, value);
            if (upper.starts_with("FR.")) {
                try {
                    ReportVariables().Set(name.substr(3), value);
                } catch (const std::exception&) {
                    LogSwallowedError("FR. variable of an interpreter script");
                }
            }
        };
        // What the script has assigned so far, for a function it calls.
        auto flush = [&] {
            if (!running) return;
            for (const auto& [upper, name] : running->names) {
                const Variant now = engine.variable(slotName(upper));
                if (!(now == before[upper])) {
                    store(upper, name, now);
                    before[upper] = now;
                }
            }
        };
        for (const Function& f : Functions) {
            auto call = f.Call;
            engine.addFunction(f.Declaration, [call, &flush](const Variant&, const qx::script::ClassInfo*,
                                                             const std::string&, std::vector<Variant>& args) {
                flush();
                return call(args);
            });
        }
        Translation t = translate(source, engine, Variables, IsVariableName);
        addCallForwards(engine, t, [this, &flush](const std::string& Name, std::vector<Variant>& Args) {
            flush();
            return DoFunction(Name, Args);
        });
        running = &t;
        engine.setText(programText(t));
        if (!engine.compile()) {
            Errors.push_back("Ошибка при выполнении скрипта: " + engine.errorMessage() +
                             (engine.errorPos().empty() ? "" : " (" + engine.errorPos() + ")"));
            return static_cast<int>(Errors.size());
        }
        std::set<std::string> unresolved;
        qx::report::TfrReport* report = CurrentEngineReport(false);
        for (const auto& [upper, name] : t.names) {
            Variant v;
            if (Variables.Exists(name)) {
                v = Variables.Get(name);
            } else if (ObjectProperty p = reportObjectProperty(report, name, v); p.object) {
                properties[upper] = p;
            } else if (t.read.count(upper)) {
                // A name is asked of the host only when the script reads it: one
                // the script only assigns (in a branch it may never take) is
                // no question to the host.
                v = Variant();
                if (OnGetValue) OnGetValue(name, v);
            }
            if (v.isUnassigned() || v.isNull()) unresolved.insert(upper);
            engine.setVariable(slotName(upper), v);
            before[upper] = v;
        }
        // An object's property is set, not a variable made, even when the
        // variable list holds the name.
        for (const auto& [upper, name] : t.names)
            if (!properties.count(upper) && Variables.Exists(name) && name.find('.') != std::string::npos) {
                Variant v;
                if (ObjectProperty p = reportObjectProperty(report, name, v); p.object) properties[upper] = p;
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
            const bool readWithout = t.watched.count(upper)
                                         ? t.readEmpty->count(upper) > 0
                                         : unresolved.count(upper) && t.read.count(upper) && (after.isUnassigned() || after.isNull());
            if (readWithout && upper != "NULL") {
                Errors.push_back("Переменная \"" + name + "\" не определена");
                continue;
            }
            // A report variable takes what the script assigned it even when
            // the script's own copy held that value already: the report may
            // have changed it since.
            if (after == before[upper] && !(upper.starts_with("FR.") && t.assigned.count(upper))) continue;
            store(upper, name, after);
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
    addCallForwards(engine, t, {});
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
