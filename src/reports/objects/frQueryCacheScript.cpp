/*
 * Gives report scripts the database operations of a cached query and the properties of the code
 * panels. The unit hands a method or property call to a closure, which first turns the script's
 * self value into a live report object and then forwards the call by name to that object's own
 * GetProperty, SetProperty or CallMethod. The closures hold no object of their own, so self is
 * looked up again at each call. The report classes have to be in the unit before the two classes
 * here are added, because these name parents among them.
 */
#include "reports/objects/frQueryCacheScript.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/TextCase.h"
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/frCsPanelCode.h"

namespace {

using qx::script::ClassInfo;
using QcArgs = std::vector<Variant>;

// The dereference relies on raiseError not returning. Properties stop at this check, since
// GetProperty and SetProperty belong to the common base and serve queries and panels alike.
qx::report::TfrObject& qcObjectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// Methods need the cached query itself, so an object of another class is refused with the same
// script error as a missing one.
qx::reports::TfrBDEQueryCache& qcCacheOf(const Variant& self) {
    auto* q = dynamic_cast<qx::reports::TfrBDEQueryCache*>(&qcObjectOf(self));
    if (!q) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *q;
}

// Errors of the database reach the script as its run-time errors.
template <class F>
Variant qcGuarded(F&& f) {
    // Only ReportError is turned into a script error; an exception of another type passes through
    // unchanged. The empty Variant is the result of a procedure, which has no value to give.
    try {
        f();
    } catch (const qx::report::ReportError& e) {
        qx::script::raiseError(e.what());
    }
    return Variant();
}

class QueryCacheScriptModule : public qx::script::Module {
public:
    explicit QueryCacheScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        qx::report::RegisterReportClasses(u);
        ClassInfo* cache = u.addClass("TfrBDEQueryCache", "TfrBDEQuery");
        ClassInfo* panel = u.addClass("TfrCsPanelCode", "TfrStdControl");
        // Members go to both classes or to neither.
        if (!cache || !panel) return;
        // A name that GetProperty does not fill leaves v empty, and the script reads that empty
        // value.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            qcObjectOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            qcObjectOf(self).SetProperty(name, value);
        };
        for (const char* p : {"SQLModify", "SQLInsert", "SQLDelete"}) u.addProperty(cache, p, "String", get, set);
        // Methods without arguments, by their names in capitals.
        for (const char* m : {"Append", "Insert", "Post", "ApplyUpdates", "CommitUpdates", "CancelUpdates", "ExecSQL"})
            u.addMethod(cache, std::string("procedure ") + m,
                        [upper = qx::os::upperLatin(m)](const Variant& self, const ClassInfo*, const std::string&, QcArgs&) {
                            // The name is put in capitals once, at registration, and kept inside
                            // the closure: ExecSQL is declared as "procedure ExecSQL" but reaches
                            // CallMethod as EXECSQL.
                            return qcGuarded([&] {
                                QcArgs none;
                                Variant result;
                                qcCacheOf(self).CallMethod(upper, none, result);
                            });
                        });
        // A script gives the values themselves (a template's method call
        // gives expressions).
        u.addMethod(cache, "procedure InitModifySQL(const TableName, FieldId: String)",
                    [](const Variant& self, const ClassInfo*, const std::string&, QcArgs& a) {
                        // at() throws on a missing argument instead of reading past the end; that
                        // exception is no ReportError, so qcGuarded lets it through.
                        return qcGuarded([&] { qcCacheOf(self).InitModifySql(a.at(0).toString(), a.at(1).toString()); });
                    });
        u.addMethod(cache, "procedure InitInsertSQL(const TableName: String)",
                    [](const Variant& self, const ClassInfo*, const std::string&, QcArgs& a) {
                        return qcGuarded([&] { qcCacheOf(self).InitInsertSql(a.at(0).toString()); });
                    });

        // The code panels: every property of the four objects by name; a
        // name an object does not have reads as empty.
        for (auto [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"CodeLength", "Integer"}, {"CodeText", "String"}, {"DataBaseName", "String"},
                 {"DefaultOrder", "String"}, {"FieldCode", "String"}, {"FieldId", "String"},
                 {"FieldName", "String"}, {"FilterText", "String"}, {"Tabl\xD0\xB5Name", "String"},
                 {"TableName", "String"}, {"Id", "Integer"}, {"Caption", "String"},
                 {"isSimpleCode", "Boolean"}, {"FieldIns", "String"}, {"ListId", "String"},
                 {"Table", "String"}, {"FieldCode1", "String"}, {"Code1", "String"}})
            u.addProperty(panel, name, type, get, set);
    }
};

} // namespace

void RegisterQueryCacheScriptClasses() {
    // Each unit that asks for the class gets a module of its own, which fills that unit in its
    // constructor.
    qx::script::registerModuleClass("TfrBDEQueryCache", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<QueryCacheScriptModule>(u);
    });
}
