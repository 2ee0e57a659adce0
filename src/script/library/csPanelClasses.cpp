/*
 * Attaches script properties and methods to panel classes the unit already has; a class it does
 * not find is passed over without an error. One function does this directly for the code panels,
 * the other queues a module class that does it for a panel class named by its caller, through that
 * caller's accessor functions. The members look the live panel up anew on each call and raise a
 * script error when the value is not such a panel.
 */
#include "script/library/csPanelClasses.h"

#include <memory>
#include <string>
#include <vector>

#include "core/data/csDBQuery.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "ui/base/ScriptComponents.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

// The cast to T does the check; cls just names the class in the error text.
template <class T>
T& panelOf(const Variant& self, const char* cls) {
    T* p = qx::script::componentAs<T>(self);
    if (!p) raiseError(std::string("Объект ") + cls + " не существует", "EAccessViolation");
    return *p;
}

TcsPanelCode& codePanel(const Variant& v) { return panelOf<TcsPanelCode>(v, "TcsPanelCode"); }

} // namespace

void RegisterPanelCodeMembers(Unit& u) {
    if (ClassInfo* c = u.findClass("TcsPanelCode")) {
        u.addProperty(
            c, "Id", "Integer", [](const Variant& v, const ClassInfo*, const std::string&) { return Variant(std::int64_t{codePanel(v).GetIdValue()}); },
            [](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) {
                codePanel(v).SetIdValue(static_cast<int>(toInt(x)));
            });
        // Nil while the panel has no selected record. Without a setter, scripts can read the
        // property but not assign it.
        u.addProperty(c, "DataSet", "TcsQuery", [](const Variant& v, const ClassInfo*, const std::string&) {
            TcsQuery* q = codePanel(v).GetSelectedRecord();
            return q ? qx::script::dataSetRef(q, "TcsQuery") : Variant::nil();
        });
        u.addProperty(c, "EditCode", "TEdit", [](const Variant& v, const ClassInfo*, const std::string&) {
            return qx::script::componentRef(codePanel(v).CodeEdit());
        });
        u.addProperty(c, "EditName", "TEdit", [](const Variant& v, const ClassInfo*, const std::string&) {
            return qx::script::componentRef(codePanel(v).NameEdit());
        });
        // Sender is part of the declaration but is not used: the panel's method is called without
        // it.
        u.addMethod(c, "procedure OnButtonClick(Sender: TObject)",
                    [](const Variant& v, const ClassInfo*, const std::string&, std::vector<Variant>&) {
                        codePanel(v).OnButtonClick();
                        return Variant();
                    });
        // Only the step the list button runs before it opens the list.
        u.addMethod(c, "procedure ButtonClick", [](const Variant& v, const ClassInfo*, const std::string&, std::vector<Variant>&) {
            codePanel(v).ButtonClick();
            return Variant();
        });
    }
    if (ClassInfo* c = u.findClass("TcsPanelFewCode")) {
        u.addProperty(
            c, "ListId", "String",
            [](const Variant& v, const ClassInfo*, const std::string&) {
                return Variant(panelOf<TcsPanelFewCode>(v, "TcsPanelFewCode").GetIdList());
            },
            [](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) {
                panelOf<TcsPanelFewCode>(v, "TcsPanelFewCode").SetIdList(toText(x));
            });
    }
}

namespace {

// All the work is done in the constructor. The lambdas copy the class name and the accessor
// functions, so none of them refers to m afterwards.
class KindPanelModule : public qx::script::Module {
public:
    KindPanelModule(Unit& u, const KindPanelMembers& m) {
        ClassInfo* c = u.findClass(m.ClassName);
        if (!c) return;
        // Members added up to the reset below carry this module as their owner; without the reset,
        // members added later would carry it too.
        u.setOwnerMark(this);
        const std::string cls = m.ClassName;
        auto panel = [cls](const Variant& v) -> TcsPanelCode& {
            TcsPanelCode* p = qx::script::componentAs<TcsPanelCode>(v);
            if (!p) raiseError("Объект " + cls + " не существует", "EAccessViolation");
            return *p;
        };
        u.addProperty(
            c, "IdTypeSpr", "Integer",
            [panel, get = m.GetKind](const Variant& v, const ClassInfo*, const std::string&) { return Variant(std::int64_t{get(panel(v))}); },
            [panel, set = m.SetKind](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) {
                set(panel(v), static_cast<int>(toInt(x)));
            });
        u.addProperty(
            c, "UserFilterText", "String",
            [panel, get = m.GetFilter](const Variant& v, const ClassInfo*, const std::string&) { return Variant(get(panel(v))); },
            [panel, set = m.SetFilter](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) {
                set(panel(v), toText(x));
            });
        u.addMethod(c, "procedure InitDataset", [panel](const Variant& v, const ClassInfo*, const std::string&, std::vector<Variant>&) {
            panel(v).PrepareQueries();
            return Variant();
        });
        u.setOwnerMark(nullptr);
    }
};

} // namespace

void RegisterKindPanelMembers(KindPanelMembers Members) {
    // The name is built before Members is moved into the lambda. For the ClassName TcsPanelCode it
    // is TcsPanelCodeMembers.
    const std::string name = Members.ClassName + "Members";
    // The lambda keeps its own copy of the accessors and builds a separate module for each unit it
    // is called with.
    qx::script::registerModuleClass(name, [m = std::move(Members)](Unit& u) { return std::make_unique<KindPanelModule>(u, m); });
}
