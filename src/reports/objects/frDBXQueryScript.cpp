/*
 * Makes the report's query classes usable from scripts by adding them to a script unit, with
 * handlers that forward to the report object's own property and method calls. The module is built
 * when the script engine asks for the class registered below, and its constructor does all the
 * work.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "reports/objects/frDBXQuery.h"

namespace {

using qx::script::ClassInfo;
using DbxArgs = std::vector<Variant>;

// The dereference relies on raiseError throwing, so a missing object ends as a script error and
// not as a null reference.
qx::report::TfrObject& dbxObjectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

class DbxQueryScriptModule : public qx::script::Module {
public:
    explicit DbxQueryScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // The report classes go in first because the classes below name their parents by text.
        qx::report::RegisterReportClasses(u);
        ClassInfo* query = u.addClass("TfrDBXQuery", "TfrBDEQuery");
        ClassInfo* cache = u.addClass("TfrDBXQueryCache", "TfrBDEQueryCache");
        // The second layer's query class, where no other module made it.
        if (!u.findClass("TfrxCustomQuery")) u.addClass("TfrxCustomQuery", "TfrBDEQuery");
        ClassInfo* second = u.addClass("TfrxDBXcsQuery", "TfrxCustomQuery");
        if (!query || !cache || !second) return;
        // One pair of handlers serves both properties, since the property name arrives as an
        // argument. A name the object does not know reads as an empty Variant.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            dbxObjectOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            dbxObjectOf(self).SetProperty(name, value);
        };
        u.addProperty(query, "IsRWTransaction", "Boolean", get, set);
        u.addProperty(query, "PacketRecords", "Integer", get, set);
        u.addMethod(second, "procedure ExecSQL", [](const Variant& self, const ClassInfo*, const std::string&, DbxArgs&) {
            // For an object of another class the call does nothing and returns an empty value.
            auto* q = dynamic_cast<qx::reports::TfrxDBXcsQuery*>(&dbxObjectOf(self));
            if (!q) return Variant();
            try {
                DbxArgs none;
                Variant result;
                // Going through CallMethod keeps the object's name in the message of a running
                // report. Only ReportError is turned into a script error here; other exceptions
                // pass on unchanged.
                q->CallMethod("EXECSQL", none, result);
            } catch (const qx::report::ReportError& e) {
                qx::script::raiseError(e.what());
            }
            return Variant();
        });
    }
};

} // namespace

namespace qx::reports {

void RegisterDbxQueryScriptClasses() {
    qx::script::registerModuleClass("TfrDBXQuery", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<DbxQueryScriptModule>(u);
    });
}

} // namespace qx::reports
