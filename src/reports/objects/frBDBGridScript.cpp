/*
 * Registers the script class of the report grid together with a helper class for its columns. The
 * module's constructor declares the properties and methods in the script unit, and the handlers
 * hold no grid state: they take the object out of the script's self value and pass the call on by
 * name through GetProperty, SetProperty or CallMethod. Column access goes by way of a small
 * GsColumns value that carries the grid pointer. RegisterDataGridScriptClass hands over the
 * factory that builds the module for a unit.
 */
#include "reports/objects/frBDBGridScript.h"

#include <memory>
#include <string>

#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/TextCase.h"

namespace {

using qx::script::ClassInfo;
using GsArgs = std::vector<Variant>;

// A self value that holds no report object raises a script error; the dereference below relies on
// raiseError not returning.
qx::report::TfrObject& gsObjectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// What Columns gives a script: the grid object whose columns it reaches.
struct GsColumns {
    // Borrowed pointer: the script value owns this struct, not the grid behind it.
    qx::report::TfrObject* grid = nullptr;
};

qx::report::TfrObject& gsGridOf(const Variant& columns) {
    auto* c = qx::script::objectAs<GsColumns>(columns);
    if (!c || !c->grid) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *c->grid;
}

class DataGridScriptModule : public qx::script::Module {
public:
    explicit DataGridScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        qx::report::RegisterReportClasses(u);
        ClassInfo* grid = u.addClass("TfrBDBGrid", "TfrStdControl");
        ClassInfo* columns = u.addClass("TfrBDBGridColumns", "TObject");
        if (!grid || !columns) return;
        // A name the object does not answer gives the default Variant.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            gsObjectOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            gsObjectOf(self).SetProperty(name, value);
        };
        for (auto [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DataSource", "String"}, {"FieldId", "String"}, {"RunTimePropEditor", "Boolean"},
                 {"AutoPost", "Boolean"}, {"RowSelect", "Boolean"}, {"RowsSelected", "String"},
                 {"Key", "Integer"}, {"Shift", "String"}, {"CanAppendRecord", "Boolean"},
                 {"SortedButton", "Boolean"}})
            u.addProperty(grid, name, type, get, set);
        for (const char* m : {"LoadUserSetting", "SaveUserSetting"})
            u.addMethod(grid, std::string("function ") + m + "(User: Integer): Boolean",
                        [upper = qx::os::upperLatin(m)](const Variant& self, const ClassInfo*, const std::string&,
                                                        GsArgs& a) {
                            // at(0) throws when there is no argument. The upper-case name is made
                            // once, at registration, so LoadUserSetting reaches the object as
                            // LOADUSERSETTING.
                            Variant result;
                            GsArgs args{a.at(0)};
                            gsObjectOf(self).CallMethod(upper, args, result);
                            return result;
                        });
        const auto columnsOf = [](const Variant& self, const ClassInfo*, const std::string&) {
            // Each read of Columns makes a new GsColumns around the same grid, so the columns
            // handlers need no lookup by name.
            return qx::script::ownedObject(std::make_unique<GsColumns>(GsColumns{&gsObjectOf(self)}),
                                           "TfrBDBGridColumns");
        };
        u.addProperty(grid, "Columns", "TfrBDBGridColumns", columnsOf);
        for (auto [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Caption", "String"}, {"FieldName", "String"}, {"ReadOnly", "Boolean"}, {"Width", "Integer"}})
            u.addIndexProperty(columns, name, "Integer", type,
                               [upper = "COLUMNS." + qx::os::upperLatin(name)](const Variant& self, const ClassInfo*,
                                                                               const std::string&, GsArgs& a) {
                                   Variant result;
                                   // The index travels on as the method's argument:
                                   // Columns.Width[2] becomes COLUMNS.WIDTH with 2. The copy keeps
                                   // the caller's arguments unchanged.
                                   GsArgs args = a;
                                   gsGridOf(self).CallMethod(upper, args, result);
                                   return result;
                               });
    }
};

} // namespace

void RegisterDataGridScriptClass() {
    qx::script::registerModuleClass("TfrBDBGrid", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<DataGridScriptModule>(u);
    });
}
