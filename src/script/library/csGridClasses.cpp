#include "script/library/csGridClasses.h"

#include <functional>

#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"
#include "script/library/csEventAdapters.h"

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

// Sets a std::function event of a control and clears it again when the
// script goes (the control may be gone by then).
template <class C, class F>
void setEvent(C& c, F C::*member, F f, const std::shared_ptr<qx::script::EventBinding>& b) {
    c.*member = std::move(f);
    if (b) {
        qx::ui::Watch<C> watch(&c);
        b->onReset = [watch, member] {
            if (C* alive = watch.get()) alive->*member = nullptr;
        };
    }
}

template <class H>
const H* handlerOf(const std::any& a) {
    return a.has_value() ? std::any_cast<H>(&a) : nullptr;
}

// The navigator's button events take the sender only.
qx::ui::NotifyEvent TcsDbNavigator::*buttonEvent(const std::string& upper) {
    static const std::pair<const char*, qx::ui::NotifyEvent TcsDbNavigator::*> rows[] = {
        {"ONBTNINSERT", &TcsDbNavigator::OnBtnInsert},   {"ONBTNCOPY", &TcsDbNavigator::OnBtnCopy},
        {"ONBTNEDIT", &TcsDbNavigator::OnBtnEdit},       {"ONBTNDELETE", &TcsDbNavigator::OnBtnDelete},
        {"ONBTNREFRESH", &TcsDbNavigator::OnBtnRefresh}, {"ONBTNFILTER", &TcsDbNavigator::OnBtnFilter},
        {"ONBTNFILTEROFF", &TcsDbNavigator::OnBtnFilterOff}, {"ONBTNPRINT", &TcsDbNavigator::OnBtnPrint},
        {"ONBTNPREVIEW", &TcsDbNavigator::OnBtnPreview}, {"ONBTNFULLWINDOW", &TcsDbNavigator::OnBtnFullWindow},
        {"ONBTNEXIT", &TcsDbNavigator::OnBtnExit},
    };
    for (auto [name, member] : rows)
        if (upper == name) return member;
    return nullptr;
}

std::shared_ptr<const qx::script::EventAdapterClass> navigatorButtonAdapter() {
    static auto adapter = std::make_shared<qx::script::FunctionEventAdapter>(
        "TfsNotifyEvent", [](const Variant& object, const qx::script::EventInfo& event, std::shared_ptr<qx::script::EventBinding> b) {
            auto* nav = qx::script::componentAs<TcsDbNavigator>(object);
            auto member = buttonEvent(event.upper);
            if (!nav || !member) qx::script::raiseError("У объекта нет события " + event.name);
            qx::ui::NotifyEvent f;
            if (b)
                f = [b](qx::ui::Component* sender) {
                    std::vector<Variant> a{qx::script::componentRef(sender)};
                    b->call(a);
                };
            setEvent(*nav, member, std::move(f), b);
        });
    return adapter;
}

} // namespace

bool SetGridScriptEvent(const Variant& object, const qx::script::EventInfo& event, const std::any& handler,
                        const std::shared_ptr<qx::script::EventBinding>& b) {
    using namespace csScriptEvents;
    if (auto* grid = qx::script::componentAs<TBDBGrid>(object)) {
        if (event.upper == "ONSORT") {
            decltype(TBDBGrid::OnSort) f;
            if (auto* h = handlerOf<SortHandler>(handler))
                f = [h = *h](qx::db::Field* field, const std::string& oldSql, std::string& parseSql, bool& allow) {
                    h(qx::script::fieldRef(field), oldSql, parseSql, allow);
                };
            setEvent(*grid, &TBDBGrid::OnSort, std::move(f), b);
            return true;
        }
        if (event.upper == "ONGETICONINDEX") {
            decltype(TBDBGrid::OnGetIconIndex) f;
            if (auto* h = handlerOf<GetIconIndexHandler>(handler))
                f = [h = *h](qx::ui::Component* sender, qx::ui::GridColumn& column, int& index) {
                    h(qx::script::componentRef(sender), qx::script::componentRef(&column), index);
                };
            setEvent(*grid, &TBDBGrid::OnGetIconIndex, std::move(f), b);
            return true;
        }
        return false;
    }
    if (auto* nav = qx::script::componentAs<TcsDbNavigator>(object); nav && event.upper == "ONCLICK") {
        TcsDbNavigator::ENavClick f;
        if (auto* h = handlerOf<NavigatorClickHandler>(handler))
            f = [h = *h](qx::ui::Component* sender, TDbNavigateBtn button) { h(qx::script::componentRef(sender), int(button)); };
        setEvent(*nav, &TcsDbNavigator::OnNavClick, std::move(f), b);
        return true;
    }
    return false;
}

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

    if (navigator)
        for (const char* e : {"OnBtnFilter", "OnBtnFilterOff", "OnBtnDelete", "OnBtnEdit", "OnBtnCopy", "OnBtnInsert", "OnBtnExit",
                              "OnBtnPrint", "OnBtnPreview", "OnBtnRefresh", "OnBtnFullWindow"})
            u.addEvent(navigator, e, navigatorButtonAdapter());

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
