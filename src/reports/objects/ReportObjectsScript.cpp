/*
 * Opens the program's report objects to report scripts by declaring their classes, members and
 * constants in a script unit. The declarations hold no data: each access finds the object behind
 * the script value with pageObjectOf and passes the member's name on to it. Plain properties go to
 * GetProperty and SetProperty, while methods and indexed members go through callPageObject to
 * CallMethod. Registration only stores a factory; the declaring is done by the module's
 * constructor when a module is made for a unit.
 */
#include "reports/objects/ReportObjectsScript.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "reports/objects/FillRectView.h"

namespace {

using qx::script::ClassInfo;
using Args = std::vector<Variant>;

// Each access from a script passes through here. A value with no report object behind it raises a
// script exception, so callers can use the reference without a null test; this relies on
// raiseError not returning.
qx::report::TfrObject& pageObjectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// The object's own method by name; the engine's failures (a file that
// cannot be opened) become script exceptions with the engine's message.
Variant callPageObject(const Variant& self, const std::string& method, Args args) {
    // The arguments were taken by value, so whatever the object writes into them stays here. Only
    // result goes back, and it is an empty Variant if the method sets nothing.
    Variant result;
    try {
        // Only ReportError is translated below; other exceptions, the one for a missing object
        // among them, are not handled here.
        pageObjectOf(self).CallMethod(method, args, result);
    } catch (const qx::report::ReportError& e) {
        qx::script::raiseError(e.what());
    }
    return result;
}

class ReportObjectsScriptModule : public qx::script::Module {
public:
    explicit ReportObjectsScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // Must stay ahead of the addClass calls, which name report classes such as TfrView and
        // TfrMemoView as parents.
        qx::report::RegisterReportClasses(u);
        // One getter serves all the properties, because the name asked for arrives as an argument.
        // If the object does not fill v, the script reads an empty value.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            pageObjectOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            pageObjectOf(self).SetProperty(name, value);
        };
        auto props = [&](ClassInfo* c, std::initializer_list<std::pair<const char*, const char*>> list) {
            for (const auto& [name, type] : list) u.addProperty(c, name, type, get, set);
        };
        // Indexed members go to the object as NAME.GET and NAME.SET.
        auto indexed = [](const Variant& self, const ClassInfo*, const std::string& name, Args& a) {
            return callPageObject(self, name, a);
        };
        // Makes the handler for one method. The object gets the upper-case name fixed here, not
        // the one passed in with the call. The name is copied into the inner lambda because that
        // runs after this constructor has returned.
        auto method = [](const char* upperName) {
            return [name = std::string(upperName)](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                return callPageObject(self, name, a);
            };
        };
        // Members common to both string lists. Strings and Count are given no setter, so they are
        // declared for reading only, while Text takes both.
        auto listMembers = [&](ClassInfo* c) {
            u.addProperty(c, "Strings", "TStringList", get);
            u.addProperty(c, "Count", "Integer", get);
            u.addProperty(c, "Text", "String", get, set);
            u.addIndexProperty(c, "Values", "String", "String", indexed);
            u.addIndexProperty(c, "Names", "Integer", "String", indexed, true);
            u.addMethod(c, "function IndexOf(const S: String): Integer", method("INDEXOF"));
            u.addMethod(c, "function IndexOfName(const Name: String): Integer", method("INDEXOFNAME"));
        };
        // When addClass returns null the class's members are left out; the blocks below follow the
        // same rule.
        if (ClassInfo* c = u.addClass("TcsfrStringList", "TfrControl")) listMembers(c);
        if (ClassInfo* c = u.addClass("TcsFrStringList2", "TfrView")) {
            listMembers(c);
            props(c, {{"Sorted", "Boolean"},
                      {"CanDuplicates", "Boolean"},
                      {"DelimitedText", "String"},
                      {"CommaText", "String"},
                      {"Delimiter", "String"},
                      {"QuoteChar", "String"}});
            u.addMethod(c, "function LoadFromFile(const FileName: String): Boolean", method("LOADFROMFILE"));
            u.addMethod(c, "function SaveToFile(const FileName: String): Boolean", method("SAVETOFILE"));
            u.addMethod(c, "function Sort: Boolean", method("SORT"));
        }
        if (ClassInfo* c = u.addClass("TfrcsPictureView", "TfrView"))
            u.addMethod(c, "function LoadFromFile(const FileName: String): Variant", method("LOADFROMFILE"));
        if (ClassInfo* c = u.addClass("TfrCsMimeMemo", "TfrMemoView")) {
            props(c, {{"AdditionTag", "String"}});
            u.addMethod(c, "function LoadFromFile(const FileName: String): Variant", method("LOADFROMFILE"));
        }
        if (ClassInfo* c = u.addClass("TfrFillRectView", "TfrMemoView"))
            props(c, {{"InColor", "Integer"},
                      {"InSize", "Integer"},
                      {"InThick", "Integer"},
                      {"StepX", "Integer"},
                      {"StepY", "Integer"},
                      {"StartX", "Integer"},
                      {"StartY", "Integer"},
                      {"Style", "Integer"}});
        // Each fill style name becomes an Integer constant equal to its place in the list: the
        // first is 0, the second 1. Reordering the names would change the numbers that scripts get
        // from them.
        const auto& names = qx::reports::FillStyleNames();
        for (size_t i = 0; i < names.size(); ++i)
            u.addConst(names[i], "Integer", Variant(static_cast<std::int64_t>(i)));
    }
};

} // namespace

void RegisterReportObjectsScriptClasses() {
    // The factory runs later, with the unit the module is to fill, so each module declares its
    // classes in the unit it was made for.
    qx::script::registerModuleClass("TcsReportObjects", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<ReportObjectsScriptModule>(u);
    });
}
