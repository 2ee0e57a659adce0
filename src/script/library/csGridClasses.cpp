#include "script/library/csGridClasses.h"

#include <functional>

#include "platform/script/HostObjects.h"
#include "platform/script/Ops.h"
#include "platform/script/Registry.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"

using qx::script::ClassInfo;
using qx::script::Unit;

namespace {

template <class T>
T& control(const Variant& v, const char* what) {
    auto* c = qx::script::componentAs<T>(v);
    if (!c) qx::script::raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *c;
}

qx::db::DataSource* sourceArg(const Variant& x) {
    qx::db::DataSource* s = qx::script::dataSourceOf(x);
    if (!s && !x.isNil()) qx::script::raiseError("Значение не является источником данных", "EConvertError");
    return s;
}

template <class T>
void constructor(Unit& u, ClassInfo* c) {
    if (!c) return;
    u.addConstructor(c, "constructor Create(AOwner: TComponent)",
                     [](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
                         qx::ui::Component* owner = qx::script::componentOf(a.at(0));
                         return qx::script::componentRef(new T(owner), owner == nullptr);
                     });
}

template <class T>
void dataSourceProperty(Unit& u, ClassInfo* c, const char* what, std::function<void(T&, qx::db::DataSource*)> set,
                        std::function<qx::db::DataSource*(T&)> get) {
    if (!c) return;
    u.addProperty(
        c, "DataSource", "TDataSource",
        [get, what](const Variant& self, const ClassInfo*, const std::string&) {
            return qx::script::dataSourceRef(get(control<T>(self, what)));
        },
        [set, what](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) {
            set(control<T>(self, what), sourceArg(v));
        });
}

} // namespace

void RegisterGridClassMembers(Unit& u) {
    ClassInfo* grid = u.findClass("TcsDbGrid");
    ClassInfo* bgrid = u.findClass("TBDBGrid");
    ClassInfo* navigator = u.findClass("TcsDbNavigator");
    ClassInfo* popup = u.findClass("TcsPopup");

    // Scripts know the classic grid by both names.
    constructor<TBDBGrid>(u, grid);
    constructor<TBDBGrid>(u, bgrid);
    constructor<TcsDbNavigator>(u, navigator);
    constructor<TcsPopup>(u, popup);

    dataSourceProperty<TBDBGrid>(
        u, grid, "TcsDbGrid", [](TBDBGrid& g, qx::db::DataSource* s) { g.setDataSource(s); },
        [](TBDBGrid& g) { return g.dataSource(); });
    dataSourceProperty<TcsDbNavigator>(
        u, navigator, "TcsDbNavigator", [](TcsDbNavigator& n, qx::db::DataSource* s) { n.SetDataSource(s); },
        [](TcsDbNavigator& n) { return n.DataSource(); });
    if (popup)
        u.addProperty(
            popup, "DBNavigator", "TcsDbNavigator",
            [](const Variant& self, const ClassInfo*, const std::string&) {
                return qx::script::componentRef(control<TcsPopup>(self, "TcsPopup").DBNavigator());
            },
            [](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) {
                auto* n = qx::script::componentAs<TcsDbNavigator>(v);
                if (!n && !v.isNil()) qx::script::raiseError("Значение не является панелью навигатора", "EConvertError");
                control<TcsPopup>(self, "TcsPopup").SetDBNavigator(n);
            });
}
