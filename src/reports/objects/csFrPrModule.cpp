/*
 * Runs a piece of report script and turns a text template into result lines. Code reaches Script
 * as a property, from the designer or from a file in the report's folder; Execute runs it first
 * and then expands the bracketed expressions of Memo into Result1. Scripts reach the same lists by
 * property, by index or through dotted names such as RESULT1.ADD, all resolved by ListNamed. The
 * helpers at the top convert between lists and text and find the bracketed spans; the script class
 * at the end forwards each call to GetProperty, SetProperty and CallMethod.
 */
#include "reports/objects/csFrPrModule.h"
#include "reports/objects/ReportObjectArgs.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportValueFormat.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCase.h"
#include "reports/objects/ReportFiles.h"
#include "ui/base/InfoMemo.h"

namespace qx::reports {

namespace {

using qx::report::TfrReport;


std::string prArgText(const std::vector<Variant>& args, size_t i) {
    const Variant& v = ObjectArg(args, i);
    return v.isEmpty() ? std::string() : v.toString();
}

// Accepts both LF and CRLF. Empty text gives no lines at all, while a lone line break gives one
// empty line: "a\r\nb\r\n" becomes "a" and "b", and "\n" becomes a single "".
std::vector<std::string> prSplitLines(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // A text that ends with a line break has no empty last line.
    if (!out.empty() && out.back().empty() && (text.back() == '\n')) out.pop_back();
    return out;
}

// Ends every line with a break, the last one too, so that prSplitLines can tell an empty list ("")
// from a list holding one empty line ("\r\n").
std::string prJoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

void prSaveLines(pugi::xml_node& node, const char* name, const std::vector<std::string>& lines) {
    // An empty list leaves no child node, which prLoadLines reads back as no lines.
    if (lines.empty()) return;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    node.append_child(name).text().set(text.c_str());
}

std::vector<std::string> prLoadLines(const pugi::xml_node& node, const char* name) {
    pugi::xml_node child = node.child(name);
    if (!child) return {};
    std::vector<std::string> lines = prSplitLines(child.text().get());
    // The node exists, so the saved list was not empty: an empty text here stands for one empty
    // line.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// The end of the bracketed span that opens at `open`: nested brackets are
// matched, brackets inside single or double quotes do not count; npos when
// the span is not closed.
size_t prSpanEnd(const std::string& s, size_t open) {
    // Expects s[open] to be the opening bracket, which takes depth to 1. In "[A[1]]" the bracket
    // at 4 only brings depth back from 2 to 1, and the one at 5 closes the span.
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // Remembers which quote opened the text, since only the same character ends it; an
        // apostrophe inside double quotes is plain text.
        if (c == '\'' || c == '"') quote = c;
        else if (c == '[') ++depth;
        else if (c == ']' && --depth == 0) return i;
    }
    return std::string::npos;
}

// The " #" that starts a display format, outside quotes; npos when none.
size_t prFormatMark(const std::string& s) {
    char quote = 0;
    // Keeps the last mark found, not the first, because the scan runs on to the end of the text.
    size_t found = std::string::npos;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        else if (c == ' ' && s[i + 1] == '#') found = i;
    }
    return found;
}

// Statements of the module's code see the module's own properties and
// methods by their bare names (Result1, FileName, Execute) before the
// report's objects: they run inside "with <module> do". Code that is a whole
// program (begin ... end, declarations first) is run as it stands.
std::vector<std::string> prOwnNamesFirst(const std::string& name, const std::vector<std::string>& lines) {
    // The first word of the first line that is not blank decides the case. Only letters are taken,
    // so "begin" is recognised whatever punctuation follows it, and capitals make the test ignore
    // case.
    std::string first;
    for (const std::string& l : lines) {
        const size_t b = l.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        size_t e = b;
        while (e < l.size() && std::isalpha(static_cast<unsigned char>(l[e]))) ++e;
        first = qx::os::upperLatin(l.substr(b, e - b));
        break;
    }
    // Without a name there is nothing to put after "with", so unnamed modules also run their code
    // unchanged.
    if (name.empty() || first == "BEGIN" || first == "VAR" || first == "PROCEDURE" || first == "FUNCTION")
        return lines;
    std::vector<std::string> wrapped;
    wrapped.reserve(lines.size() + 2);
    wrapped.push_back("with " + name + " do begin");
    wrapped.insert(wrapped.end(), lines.begin(), lines.end());
    wrapped.emplace_back("end;");
    return wrapped;
}

} // namespace

TcsFrPrModule::TcsFrPrModule() { SetBounds(0, 0, 40, 17); }

// Compares with names in capitals and returns a pointer into this object, so changes made through
// it change the module itself. Any other name gives nullptr, which callers must test.
std::vector<std::string>* TcsFrPrModule::ListNamed(std::string_view name) {
    if (name == "SCRIPT") return &Script;
    if (name == "MEMO") return &Memo;
    if (name == "RESULT1") return &Result1;
    if (name == "RESULT2") return &Result2;
    return nullptr;
}

// The lists are handed out as one text with CRLF after each line. Names not handled here go to the
// base class in their original spelling.
bool TcsFrPrModule::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qx::os::upperLatin(name);
    if (n == "FILENAME") value = Variant(FileName);
    else if (n == "RESULT1") value = Variant(prJoinLines(Result1));
    else if (n == "RESULT2") value = Variant(prJoinLines(Result2));
    else if (n == "SCRIPT") value = Variant(prJoinLines(Script));
    else return TfrNonVisualControl::GetProperty(name, value);
    return true;
}

// Assigning text replaces the whole list; an empty value clears it, and "a\r\nb" leaves two lines.
bool TcsFrPrModule::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    const std::string text = value.isEmpty() ? std::string() : value.toString();
    if (n == "FILENAME") FileName = text;
    else if (n == "RESULT1") Result1 = prSplitLines(text);
    else if (n == "RESULT2") Result2 = prSplitLines(text);
    else if (n == "SCRIPT") Script = prSplitLines(text);
    else return TfrNonVisualControl::SetProperty(name, value);
    return true;
}

// Tries the index accessors, then the module's own methods, then the dotted list methods, and last
// the base class. The result is emptied first, so procedures leave it empty.
bool TcsFrPrModule::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    result = Variant();
    const std::string n = qx::os::upperLatin(name);
    if (n == "SETINDEXPROPERTY" || n == "GETINDEXPROPERTY") {
        std::vector<std::string>* list = ListNamed(prArgText(args, 0));
        // An empty index becomes -1, which the range test below rejects like any other bad index.
        const std::int64_t i = ObjectArg(args, 1).isEmpty() ? -1 : ObjectArg(args, 1).toInt();
        const bool inside = list && i >= 0 && i < static_cast<std::int64_t>(list->size());
        if (n == "SETINDEXPROPERTY") {
            // Writing outside the list is ignored and never lengthens it; reading outside gives an
            // empty string. Both still count as handled.
            if (inside) (*list)[static_cast<size_t>(i)] = prArgText(args, 2);
        } else {
            result = Variant(inside ? (*list)[static_cast<size_t>(i)] : std::string());
        }
        return true;
    }
    if (n == "LOADSCRIPT") {
        result = Variant(LoadScript());
        return true;
    }
    if (n == "PREPARESCRIPT") {
        result = Variant(PrepareScript());
        return true;
    }
    if (n == "EXECUTE") {
        Execute();
        return true;
    }
    // The methods of the lists: "RESULT1.ADD", "MEMO.CLEAR" ...
    if (const size_t dot = n.find('.'); dot != std::string::npos)
        if (std::vector<std::string>* list = ListNamed(n.substr(0, dot))) {
            const std::string m = n.substr(dot + 1);
            if (m == "ADD") {
                list->push_back(prArgText(args, 0));
                // The zero-based index of the new line: the first ADD to an empty list returns 0.
                result = Variant(static_cast<std::int64_t>(list->size()) - 1);
            } else if (m == "CLEAR") {
                list->clear();
            } else if (m == "DELETE") {
                const std::int64_t i = ObjectArg(args, 0).isEmpty() ? -1 : ObjectArg(args, 0).toInt();
                // Valid indexes run from 0 to size - 1; a missing or outside index deletes
                // nothing.
                if (i >= 0 && i < static_cast<std::int64_t>(list->size())) list->erase(list->begin() + i);
            } else if (m == "INDEXOF") {
                std::int64_t found = -1;
                const std::string s = prArgText(args, 0);
                // Stops at the first match, comparing both sides in capitals; -1 remains when no
                // line matches.
                for (size_t i = 0; i < list->size() && found < 0; ++i)
                    if (qx::os::upperLatin((*list)[i]) == qx::os::upperLatin(s)) found = static_cast<std::int64_t>(i);
                result = Variant(found);
            } else if (m == "COUNT") {
                result = Variant(static_cast<std::int64_t>(list->size()));
            } else {
                // An unknown method of a known list ends here without asking the base class. A
                // dotted name whose first part is no list does go on to it.
                return false;
            }
            return true;
        }
    return TfrNonVisualControl::CallMethod(name, args, result);
}

// Builds the path of a procedure file below the report's folder. An empty result means the name
// was refused, because it is empty, absolute, has a drive or climbs with "..".
std::string TcsFrPrModule::ProcedureFilePath(std::string_view reportFile, std::string_view fileName) {
    const std::string name = qx::os::toNativePath(fileName);
    if (name.empty() || name.front() == '/') return {};
    // "C:x.pas" keeps no drive in our form, but it named another place.
    if (fileName.size() >= 2 && fileName[1] == ':') return {};
    // Compares whole path parts, so "../x.pas" is refused while "a..b.pas" passes.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return {};
    const std::string folder = reportFile.empty() ? std::string() : qx::os::folderOf(qx::os::toNativePath(reportFile));
    return qx::os::joinPath(folder, name);
}

// True means the file was read, not that its code compiles. Script is cleared before anything can
// fail, so after a false result no earlier code remains to be run.
bool TcsFrPrModule::LoadScript() {
    Script.clear();
    // A leading "\" named the report's folder; the name keeps the rest.
    if (!FileName.empty() && (FileName.front() == '\\' || FileName.front() == '/')) FileName.erase(0, 1);
    TfrReport* report = Report();
    const std::string reportFile = report ? report->FileName : std::string();
    const std::string path = ProcedureFilePath(reportFile, FileName);
    if (path.empty()) {
        ShowInfo("Файл процедур " + FileName + " должен лежать в папке отчета");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // Opening alone is not proof enough, since on some systems a folder opens as a stream too.
    if (!in || !std::filesystem::is_regular_file(path)) {
        ShowInfo("Файл " + path + " не найден");
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The bytes are read in binary and converted as a whole before splitting; prSplitLines then
    // drops the CR of each CRLF.
    Script = prSplitLines(TextFileAsUtf8(bytes.str()));
    // The code is checked as it is loaded; what the check finds is left to
    // PREPARESCRIPT and to the run.
    if (report && !Script.empty()) {
        qx::report::ReportScriptHost host(*report);
        std::string message;
        int line = 0, column = 0;
        host.Check(Script, message, line, column);
    }
    return true;
}

// With no report or no code there is nothing to check, and that counts as success. Otherwise the
// first value returned by Check decides, and a failure is shown as name, line and column, for
// example "Pr1 (3:5): ...".
bool TcsFrPrModule::PrepareScript() {
    TfrReport* report = Report();
    if (!report || Script.empty()) return true;
    qx::report::ReportScriptHost host(*report);
    std::string message;
    int line = 0, column = 0;
    if (host.Check(Script, message, line, column)) return true;
    std::vector<std::string> lines = {Name + " (" + std::to_string(line) + ":" + std::to_string(column) + "): " + message};
    ShowInfoMemo(lines, "Обнаружены ошибки при обработке скрипта");
    return false;
}

// Runs the code, then rebuilds Result1 from Memo. Does nothing when the module belongs to no
// report.
void TcsFrPrModule::Execute() {
    TfrReport* report = Report();
    if (!report) return;
    qx::report::TfrView* before = report->CurView;
    // The module is the report's current view while its code and expressions run. The guard below
    // puts the former view back on every way out, an exception included.
    report->CurView = this;
    struct Back {
        TfrReport& r;
        qx::report::TfrView* v;
        ~Back() { r.CurView = v; }
    } back{*report, before};
    if (!Script.empty()) {
        qx::report::ReportScriptHost host(*report);
        host.RunLines(this, Name, prOwnNamesFirst(Name, Script));
    }
    // Cleared after the code has run, so lines the code put in Result1 are dropped, while its
    // changes to Memo are used below. Result2 is not touched here and keeps what the code wrote.
    Result1.clear();
    for (const std::string& line : Memo) {
        const std::string out = line.empty() ? line : ExpandLine(*report, line);
        // prSplitLines returns nothing for empty text, so this branch keeps the blank line. A
        // value with line breaks goes the other way and adds several lines.
        if (out.empty()) Result1.emplace_back();
        else
            for (std::string& l : prSplitLines(out)) Result1.push_back(std::move(l));
    }
}

// Replaces each bracketed expression by its formatted value, left to right. For "Sum: [X #0.00]"
// the inner text is "X #0.00", the mark is at 1, the format is "0.00" and "X" is calculated.
std::string TcsFrPrModule::ExpandLine(TfrReport& report, const std::string& line) {
    std::string s = line;
    size_t from = 0;
    while (true) {
        const size_t open = s.find('[', from);
        if (open == std::string::npos) break;
        const size_t close = prSpanEnd(s, open);
        // An unclosed bracket ends the work; the rest of the line stays as written.
        if (close == std::string::npos) break;
        std::string inner = s.substr(open + 1, close - open - 1);
        std::string format;
        if (const size_t mark = prFormatMark(inner); mark != std::string::npos) {
            // Skips the space and the "#". The format must be copied before the next line cuts it
            // off the expression.
            format = inner.substr(mark + 2);
            inner.resize(mark);
        }
        const std::string value = qx::report::frFormatValue(report.Calc(Trim(inner)), format);
        s.replace(open, close - open + 1, value);
        // Goes on after the inserted value, so brackets inside a value are not calculated and
        // cannot keep the loop running.
        from = open + value.size();
    }
    return s;
}

// Adds the results and the file name to what the base class writes; Script and Memo are not
// written here. An empty file name gets no attribute, and Load reads a missing one as "".
void TcsFrPrModule::Save(pugi::xml_node& node) const {
    TfrNonVisualControl::Save(node);
    prSaveLines(node, "Result1", Result1);
    prSaveLines(node, "Result2", Result2);
    if (!FileName.empty()) node.append_attribute("fileName") = FileName.c_str();
}

void TcsFrPrModule::Load(const pugi::xml_node& node) {
    TfrNonVisualControl::Load(node);
    Result1 = prLoadLines(node, "Result1");
    Result2 = prLoadLines(node, "Result2");
    FileName = node.attribute("fileName").as_string();
}

namespace {

// The designer's editors of the template and the code: the lines in the
// memo window, taken back on OK unless the object may not be modified.
void editPrModuleLines(qx::report::TfrDesigner& designer, qx::report::TfrView& object, bool script) {
    // The editor works on a copy, so leaving it without OK changes nothing.
    std::vector<std::string> lines = script ? object.Script : object.Memo;
    if (EditInfoMemo(lines, script ? "Script" : "String list editor") != qx::ui::mr::Ok) return;
    // Tested after the window closes, so the lines of a locked object can still be viewed.
    if (object.Restrictions & qx::report::frrfDontModify) return;
    // The designer is told before the lines are replaced and again afterwards; both calls are
    // skipped when nothing is to change.
    designer.BeforeChange();
    (script ? object.Script : object.Memo) = std::move(lines);
    designer.AfterChange();
}

} // namespace

void TcsFrPrModule::DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const {
    using namespace qx::report;
    // Drops whatever the list held, so the designer gets just the entries added below.
    list.clear();
    list.push_back({"Memo", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) { editPrModuleLines(d, o, false); }});
    list.push_back({"Result1", frdtNone, {}, {}});
    list.push_back({"Result2", frdtNone, {}, {}});
    list.push_back({"Script", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) { editPrModuleLines(d, o, true); }});
    list.push_back({"FileName", frdtString | frdtOneObject, {}, {}});
    list.push_back({"Name", frdtString | frdtOneObject, {}, {}});
}

} // namespace qx::reports

namespace {

using qx::script::ClassInfo;

// Turns a script value into the report object behind it. A value with no such object raises a
// script error, so callers can use the reference without a test.
qx::report::TfrObject& prModuleOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// Declares the module's class to the script engine. It holds no state: each access finds its
// object through the self value.
class FrPrModuleScriptModule : public qx::script::Module {
public:
    explicit FrPrModuleScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // Comes before addClass, which names TfrView as the parent class.
        qx::report::RegisterReportClasses(u);
        ClassInfo* c = u.addClass("TcsFrPrModule", "TfrView");
        if (!c) return;
        // One getter and one setter serve all four properties; the name passed in tells the object
        // which one is meant.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            prModuleOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            prModuleOf(self).SetProperty(name, value);
        };
        for (const char* p : {"Script", "Result1", "Result2", "FileName"}) u.addProperty(c, p, "String", get, set);
        const std::pair<const char*, const char*> methods[] = {
            {"SETINDEXPROPERTY", "procedure SetIndexProperty(ListName: String; Index: Integer; Value: String)"},
            {"GETINDEXPROPERTY", "function GetIndexProperty(ListName: String; Index: Integer): String"},
            {"LOADSCRIPT", "function LoadScript: Boolean"},
            {"PREPARESCRIPT", "function PrepareScript: Boolean"},
            {"EXECUTE", "procedure Execute"},
        };
        // Each handler keeps its own copy of the upper-case name, because it is called long after
        // this loop has ended. Procedures return the Variant left empty by CallMethod.
        for (const auto& [upper, declaration] : methods)
            u.addMethod(c, declaration,
                        [name = std::string(upper)](const Variant& self, const ClassInfo*, const std::string&,
                                                    std::vector<Variant>& a) {
                            Variant result;
                            prModuleOf(self).CallMethod(name, a, result);
                            return result;
                        });
    }
};

} // namespace

// Registers a factory under the class name; each unit passed to it gets a module object of its
// own.
void RegisterFrPrModuleScriptClass() {
    qx::script::registerModuleClass("TcsFrPrModule", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<FrPrModuleScriptModule>(u);
    });
}
