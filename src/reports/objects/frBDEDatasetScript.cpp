/*
 * Gives report scripts their access to the report's table and query objects. When a script unit
 * asks for the module class "TfrBDEDataset", the factory registered at the bottom builds a module
 * whose constructor declares the script classes and binds their members to small lambdas. These
 * hold no data: each finds the C++ object behind the script value and passes the request on by
 * name to GetProperty, SetProperty or CallMethod, or calls AddIndex directly. A query's SQL is a
 * separate script object that merely points back to the query, so edits to its lines land in the
 * query itself.
 */
#include "reports/objects/frBDEDatasetScript.h"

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
#include "reports/objects/frBDEDataset.h"

namespace {

using qx::script::ClassInfo;
using Args = std::vector<Variant>;
using qx::reports::TfrBDEDataset;

// A null object and an object of another class both end in the same script error, since
// dynamic_cast gives nullptr for either. raiseError has to leave by an exception: the line after
// it dereferences the pointer.
TfrBDEDataset& dataObjectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    auto* d = dynamic_cast<TfrBDEDataset*>(o);
    if (!d) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *d;
}

// The SQL of a query as a list of lines.
struct SqlRef {
    // Borrowed, not owned: the report object has to outlive the script's reference to its SQL.
    qx::report::TfrObject* object = nullptr;
};

SqlRef& sqlOf(const Variant& self) {
    auto* r = qx::script::objectAs<SqlRef>(self);
    if (!r || !r->object) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *r;
}

// Methods are reached by their upper-case names. The arguments come by value because CallMethod
// takes them by non-const reference, so whatever it changes stays in this copy. A method that
// gives no value leaves the result an empty Variant.
Variant callDataObject(qx::report::TfrObject& o, const std::string& method, Args args) {
    Variant result;
    try {
        o.CallMethod(method, args, result);
    } catch (const qx::report::ReportError& e) {
        // Turns a report error into a script error with the same text; exceptions of other types
        // pass through unchanged.
        qx::script::raiseError(e.what());
    }
    return result;
}

class DataObjectsScriptModule : public qx::script::Module {
public:
    explicit DataObjectsScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        qx::report::RegisterReportClasses(u);
        // The parent has to be declared before the table and query classes, which name it as
        // theirs; members added to it are meant for both.
        ClassInfo* base = u.addClass("TfrBDEDataset", "TfrView");
        ClassInfo* table = u.addClass("TfrBDETable", "TfrBDEDataset");
        ClassInfo* query = u.addClass("TfrBDEQuery", "TfrBDEDataset");
        ClassInfo* sql = u.addClass("TfrBDEQuerySQL", "TObject");
        // The calls below work on these pointers, so one class that could not be added leaves them
        // all without members.
        if (!base || !table || !query || !sql) return;
        // One getter serves all the plain properties: the name selects the value, and because
        // GetProperty is virtual, "TableName" reaches the table's own override. A name that sets
        // nothing reads as an empty Variant.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            dataObjectOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            dataObjectOf(self).SetProperty(name, value);
        };
        auto props = [&](ClassInfo* c, std::initializer_list<std::pair<const char*, const char*>> list, bool writable) {
            for (const auto& [name, type] : list) {
                // Without a setter the property is read-only for scripts, as EOF and RecordCount
                // are.
                if (writable) u.addProperty(c, name, type, get, set);
                else u.addProperty(c, name, type, get);
            }
        };
        props(base, {{"Active", "Boolean"}, {"DatabaseName", "String"}, {"Filter", "String"}}, true);
        props(base, {{"FieldCount", "Integer"}, {"EOF", "Boolean"}, {"BOF", "Boolean"}, {"RecordCount", "Integer"},
                     {"IsEmpty", "Boolean"}},
              false);
        // The upper-case name is worked out once per method and kept in its lambda:
        // "DisableControls" calls "DISABLECONTROLS". None of these takes arguments.
        for (const char* m : {"Open", "Close", "Next", "Prior", "First", "Last", "Append", "Edit", "Post", "Delete",
                              "Cancel", "DisableControls", "EnableControls"})
            u.addMethod(base, std::string("procedure ") + m,
                        [upper = qx::os::upperLatin(m)](const Variant& self, const ClassInfo*, const std::string&, Args&) {
                            callDataObject(dataObjectOf(self), upper, {});
                            return Variant();
                        });
        // The name goes on just as the engine gives it, with the arguments, so telling a read from
        // an assignment is left to the object's CallMethod; compare Strings below, which does it
        // here.
        u.addIndexProperty(base, "Fields", "String", "Variant",
                           [](const Variant& self, const ClassInfo*, const std::string& name, Args& a) {
                               return callDataObject(dataObjectOf(self), name, a);
                           });

        props(table, {{"TableName", "String"}, {"TableType", "String"}, {"IndexName", "String"},
                      {"MasterFields", "String"}, {"MasterSource", "String"}},
              true);
        // A script gives the values themselves (a template's ADDINDEX gives expressions).
        u.addMethod(table, "function AddIndex(const Name, Fields, Options: String): Boolean",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        // dataObjectOf only proves a data object, so the table type is checked
                        // again; for another object the answer is False.
                        auto* t = dynamic_cast<qx::reports::TfrBDETable*>(&dataObjectOf(self));
                        if (!t) return Variant(false);
                        return Variant(t->AddIndex(a.at(0).toString(), a.at(1).toString(), a.at(2).toString()));
                    });

        props(query, {{"DataSource", "String"}, {"UniDirectional", "Boolean"}}, true);
        // Each read of SQL makes a new small reference owned by the script value.
        // Query1.SQL.Add('x') thus reads SQL, gets a reference to Query1 and runs "SQL.ADD" on
        // Query1; the text survives the reference.
        u.addProperty(query, "SQL", "TfrBDEQuerySQL", [](const Variant& self, const ClassInfo*, const std::string&) {
            return qx::script::ownedObject(std::make_unique<SqlRef>(SqlRef{&dataObjectOf(self)}), "TfrBDEQuerySQL");
        });
        u.addMethod(query, "procedure ExecSQL", [](const Variant& self, const ClassInfo*, const std::string&, Args&) {
            callDataObject(dataObjectOf(self), "EXECSQL", {});
            return Variant();
        });

        u.addMethod(sql, "function Add(const S: String): Integer",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        return callDataObject(*sqlOf(self).object, "SQL.ADD", {a.at(0)});
                    });
        u.addMethod(sql, "procedure Clear", [](const Variant& self, const ClassInfo*, const std::string&, Args&) {
            callDataObject(*sqlOf(self).object, "SQL.CLEAR", {});
            return Variant();
        });
        u.addMethod(sql, "procedure Delete(Index: Integer)",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        callDataObject(*sqlOf(self).object, "SQL.DELETE", {a.at(0)});
                        return Variant();
                    });
        u.addMethod(sql, "function IndexOf(const S: String): Integer",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        return callDataObject(*sqlOf(self).object, "SQL.INDEXOF", {a.at(0)});
                    });
        // Count and Text go through the property calls, the line operations through CallMethod.
        u.addProperty(sql, "Count", "Integer", [](const Variant& self, const ClassInfo*, const std::string&) {
            Variant v;
            sqlOf(self).object->GetProperty("SQL.COUNT", v);
            return v;
        });
        u.addProperty(
            sql, "Text", "String",
            [](const Variant& self, const ClassInfo*, const std::string&) {
                Variant v;
                sqlOf(self).object->GetProperty("SQL", v);
                return v;
            },
            [](const Variant& self, const ClassInfo*, const std::string&, const Variant& value) {
                sqlOf(self).object->SetProperty("SQL", value);
            });
        u.addDefaultProperty(sql, "Strings", "Integer", "String",
                             [](const Variant& self, const ClassInfo*, const std::string& name, Args& a) {
                                 // The engine marks an assignment by ".SET" at the end of the
                                 // name. Strings[2] := 'x' then arrives with the arguments 2 and
                                 // 'x' and becomes "SQL.SET"; a read has the index alone and
                                 // becomes "SQL.GET". The length test keeps the position from
                                 // going below zero.
                                 const bool isSet = name.size() > 4 && name.compare(name.size() - 4, 4, ".SET") == 0;
                                 if (isSet) {
                                     callDataObject(*sqlOf(self).object, "SQL.SET", {a.at(0), a.at(1)});
                                     return Variant();
                                 }
                                 return callDataObject(*sqlOf(self).object, "SQL.GET", {a.at(0)});
                             });
    }
};

} // namespace

// Only stores the factory; a module is built later, for each unit the engine passes to it.
void RegisterDataObjectsScriptClasses() {
    qx::script::registerModuleClass("TfrBDEDataset", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<DataObjectsScriptModule>(u);
    });
}
