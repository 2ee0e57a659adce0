#include "script/library/csGridClasses.h"

#include <functional>

#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "ui/base/ScriptComponents.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "core/data/StrProc.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/csInsertRecord.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"
#include "platform/ui/CtrlGrid.h"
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

// ---------------------------------------------------------------- grid, marks and number entry members

using GridArgs = std::vector<Variant>;

void gridMethod(Unit& u, ClassInfo* c, const char* decl, std::function<Variant(const Variant&, GridArgs&)> f) {
    if (!c) return;
    u.addMethod(c, decl, [f](const Variant& v, const ClassInfo*, const std::string&, GridArgs& a) { return f(v, a); });
}

void gridProp(Unit& u, ClassInfo* c, const char* name, const char* type, std::function<Variant(const Variant&)> get,
              std::function<void(const Variant&, const Variant&)> set = {}) {
    if (!c) return;
    qx::script::SetHandler s;
    if (set) s = [set](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) { set(v, x); };
    u.addProperty(c, name, type, [get](const Variant& v, const ClassInfo*, const std::string&) { return get(v); }, s);
}

int intArg(const GridArgs& a, std::size_t i) { return static_cast<int>(qx::script::toInt(a.at(i))); }

// A string list of the grid that a script reads and writes through: the
// grid keeps its own lines, so it stays valid after the script's list goes.
Variant gridLines(const Variant& self, std::vector<std::string> TBDBGrid::*member) {
    const auto* o = self.asObject();
    std::weak_ptr<VariantObject> w = o ? std::weak_ptr<VariantObject>(*o) : std::weak_ptr<VariantObject>();
    auto grid = [w]() -> TBDBGrid* {
        auto p = w.lock();
        return p && p->alive() ? qx::script::componentAs<TBDBGrid>(Variant::object(p)) : nullptr;
    };
    qx::script::BoundText bound;
    bound.alive = w;
    bound.read = [grid, member] {
        std::string t;
        if (TBDBGrid* g = grid())
            for (const std::string& line : g->*member) t += line + "\n";
        return t;
    };
    bound.write = [grid, member](const std::string& text) {
        TBDBGrid* g = grid();
        if (!g) return;
        std::vector<std::string> lines;
        std::string cur;
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) lines.push_back(cur);
        g->*member = std::move(lines);
    };
    return Variant::object(std::make_shared<qx::script::StringsObject>(std::move(bound)));
}

// The font a script's TFont object stands for, read through its own properties.
qx::ui::Font fontOfScriptObject(const ClassInfo* from, const Variant& font) {
    qx::ui::Font f;
    const ClassInfo* c = from && from->home ? from->home->findClass("TFont") : nullptr;
    if (!c || font.isNil()) return f;
    auto get = [&](const char* upper) {
        const qx::script::Member m = c->findMember(upper);
        auto* p = std::get_if<std::shared_ptr<qx::script::PropertyInfo>>(&m);
        return p && *p && (*p)->get ? (*p)->get(font, c, upper) : Variant();
    };
    if (Variant n = get("NAME"); !n.isEmpty()) f.name = n.toString();
    if (Variant s = get("SIZE"); !s.isEmpty()) f.size = static_cast<int>(s.asIntOr(f.size));
    if (Variant st = get("STYLE"); !st.isEmpty()) f.bold = (st.asIntOr(0) & 1) != 0;
    if (Variant c = get("COLOR"); !c.isEmpty()) f.color = static_cast<qx::ui::Color>(c.asIntOr(f.color));
    return f;
}

void setScriptFont(const ClassInfo* from, const Variant& font, const qx::ui::Font& f) {
    const ClassInfo* c = from && from->home ? from->home->findClass("TFont") : nullptr;
    if (!c || font.isNil()) return;
    auto set = [&](const char* upper, const Variant& x) {
        const qx::script::Member m = c->findMember(upper);
        auto* p = std::get_if<std::shared_ptr<qx::script::PropertyInfo>>(&m);
        if (p && *p && (*p)->set) (*p)->set(font, c, upper, x);
    };
    set("STYLE", Variant(std::int64_t{f.bold ? 1 : 0}));
    set("COLOR", Variant(std::int64_t{f.color}));
}

void registerGridSettingsAndCells(Unit& u, ClassInfo* grid) {
    auto g = [](const Variant& v) -> TBDBGrid& { return control<TBDBGrid>(v, "TcsDbGrid"); };
    gridMethod(u, grid, "procedure LoadUserSetting(IdUser : Integer)", [g](const Variant& v, GridArgs& a) {
        g(v).LoadUserSetting(intArg(a, 0));
        return Variant();
    });
    gridMethod(u, grid, "function ClearUserSetting(IdUser : Integer;Question : Boolean): Boolean", [g](const Variant& v, GridArgs& a) {
        return Variant(g(v).ClearUserSetting(intArg(a, 0), qx::script::toBool(a.at(1))));
    });
    gridMethod(u, grid, "procedure SaveUserSetting(IdUser,IdUserProFile : Integer)", [g](const Variant& v, GridArgs& a) {
        g(v).SaveUserSetting(intArg(a, 0), intArg(a, 1));
        return Variant();
    });
    if (grid)
        u.addMethod(grid, "procedure SetGridFont(Font : TFont)", [g](const Variant& v, const ClassInfo* c, const std::string&, GridArgs& a) {
            g(v).SetGridFont(fontOfScriptObject(c, a.at(0)));
            return Variant();
        });
    if (grid) {
        qx::script::Type known;
        if (!u.resolveType("TColor", known)) u.addType("TColor", "Integer");
        // The colour the routine computes goes back into Background, the
        // font's style and colour into AFont.
        u.addMethod(grid, "procedure SetRecordFont(DataSet: TDataSet; AFont: TFont; var Background: TColor;\tHighlight: Boolean)",
                    [g](const Variant& v, const ClassInfo* c, const std::string&, GridArgs& a) {
                        qx::db::DataSet* ds = qx::script::dataSetOf(a.at(0));
                        if (!ds) qx::script::raiseError("Набор данных не существует", "EAccessViolation");
                        qx::ui::Font f = fontOfScriptObject(c, a.at(1));
                        auto background = static_cast<qx::ui::Color>(a.at(2).asIntOr(0));
                        g(v).SetRecordFont(*ds, f, background, a.size() > 3 && qx::script::toBool(a[3]));
                        a[2] = Variant(std::int64_t{background});
                        setScriptFont(c, a.at(1), f);
                        return Variant();
                    });
    }
    gridMethod(u, grid, "function GetSelectedRowIndex : Integer", [g](const Variant& v, GridArgs&) {
        TBDBGrid& x = g(v);
        const int row = x.focusedRow();
        return Variant(std::int64_t{row < 0 ? 0 : row - x.topRow() + 1});
    });
    gridMethod(u, grid, "function GetSelectedColIndex : Integer",
               [g](const Variant& v, GridArgs&) { return Variant(std::int64_t{g(v).focusedColumn() + 1}); });
    // The cell just below the selected one, where a pop-up editor opens.
    gridMethod(u, grid, "function GetSelectedRowTop : Integer", [g](const Variant& v, GridArgs&) {
        TBDBGrid& x = g(v);
        const qx::ui::Rect r = x.cellRect(std::max(x.focusedRow(), 0), x.focusedColumn());
        return Variant(std::int64_t{r.bottom()});
    });
    gridMethod(u, grid, "function GetSelectedColLeft : Integer", [g](const Variant& v, GridArgs&) {
        TBDBGrid& x = g(v);
        return Variant(std::int64_t{x.cellRect(std::max(x.focusedRow(), 0), x.focusedColumn()).left});
    });
    gridMethod(u, grid, "function GetLeftOnColumn(N_Column: Integer): Integer",
               [g](const Variant& v, GridArgs& a) { return Variant(std::int64_t{g(v).GetLeftOnColumn(intArg(a, 0))}); });
    // Cells count from the indicator column and the title row: any cell the
    // grid has may take the focus.
    gridMethod(u, grid, "function SelectCell(ACol,ARow : Integer) : Boolean", [g](const Variant& v, GridArgs& a) {
        TBDBGrid& x = g(v);
        const int col = intArg(a, 0), row = intArg(a, 1);
        return Variant(col >= 0 && col <= x.columnCount() && row >= 0 && row <= x.rowCount());
    });
    gridProp(u, grid, "MemoFields", "TStrings", [g](const Variant& v) { return (void)g(v), gridLines(v, &TBDBGrid::MemoFields); });
    gridProp(u, grid, "SortFieldNames", "TStrings", [g](const Variant& v) { return (void)g(v), gridLines(v, &TBDBGrid::SortFieldNames); });
    gridProp(u, grid, "NotSortFieldNames", "TStrings",
             [g](const Variant& v) { return (void)g(v), gridLines(v, &TBDBGrid::NotSortFieldNames); });
    gridProp(u, grid, "csRestrictAppendRecord", "Boolean",
             [g](const Variant& v) { return Variant(std::int64_t{g(v).csRestrictAppendRecord() ? 1 : 0}); },
             [g](const Variant& v, const Variant& x) { g(v).SetcsRestrictAppendRecord(qx::script::toBool(x)); });
    gridProp(u, grid, "SelectedField", "TField", [g](const Variant& v) {
        TBDBGrid& x = g(v);
        qx::ui::GridColumn* c = x.selectedColumn();
        qx::db::DataSet* ds = x.dataSet();
        return c && ds && !c->fieldName().empty() ? qx::script::fieldRef(ds->findField(c->fieldName())) : Variant::nil();
    });
}

// The columns of a classic grid as one object (TDBGridColumns), valid while the grid lives.
class GridColumnsObject : public qx::script::ScriptObject {
public:
    explicit GridColumnsObject(std::weak_ptr<VariantObject> grid) : grid_(std::move(grid)) {}
    TBDBGrid* grid() const {
        auto g = grid_.lock();
        return g && g->alive() ? qx::script::componentAs<TBDBGrid>(Variant::object(g)) : nullptr;
    }
    void* address() const noexcept override { return grid(); }
    std::string className() const override { return "TDBGridColumns"; }

private:
    std::weak_ptr<VariantObject> grid_;
};

TBDBGrid& columnsOf(const Variant& v) {
    auto* o = dynamic_cast<GridColumnsObject*>(v.liveObject());
    TBDBGrid* g = o ? o->grid() : nullptr;
    if (!g) qx::script::raiseError("Колонки таблицы не существуют", "EAccessViolation");
    return *g;
}

void registerGridColumns(Unit& u, ClassInfo* grid) {
    ClassInfo* columns = u.findClass("TDBGridColumns");
    if (!grid || !columns) return;
    gridProp(u, grid, "Columns", "TDBGridColumns", [](const Variant& v) {
        control<TBDBGrid>(v, "TcsDbGrid");
        const auto* o = v.asObject();
        return Variant::object(std::make_shared<GridColumnsObject>(std::weak_ptr<VariantObject>(*o)));
    });
    gridMethod(u, columns, "procedure Clear", [](const Variant& v, GridArgs&) {
        columnsOf(v).clearColumns();
        return Variant();
    });
    gridProp(u, columns, "Count", "Integer", [](const Variant& v) { return Variant(std::int64_t{columnsOf(v).columnCount()}); });
}

TqxInsertRecord& marksOf(const Variant& v) { return control<TqxInsertRecord>(v, "TcsInsertRecord"); }

void registerMarks(Unit& u, ClassInfo* c, bool classic) {
    if (!c) return;
    if (classic) constructor<TcsInsertRecord>(u, c);
    else constructor<TqxInsertRecord>(u, c);
    gridMethod(u, c, "procedure KeyDown(Key: Word; Shift: TShiftState)", [](const Variant& v, GridArgs& a) {
        const auto key = static_cast<qx::ui::KeyCode>(qx::script::toInt(a.at(0)));
        const auto shift = static_cast<qx::ui::ShiftState>(a.size() > 1 && !a[1].isEmpty() ? qx::script::toInt(a[1]) : 0);
        TqxInsertRecord& m = marksOf(v);
        if (auto* cs = dynamic_cast<TcsInsertRecord*>(&m)) cs->GridKeyDown(key, shift);
        else m.GridKeyDown(key, shift);
        return Variant();
    });
    if (classic)
        gridMethod(u, c, "procedure onGetIconIndex(Sender: TObject; Column: TColumn; var Index: Integer)", [](const Variant& v, GridArgs& a) {
            auto& m = control<TcsInsertRecord>(v, "TcsInsertRecord");
            auto* column = qx::script::componentAs<qx::ui::GridColumn>(a.at(1));
            int index = static_cast<int>(a.at(2).asIntOr(0));
            if (column) m.GetMarkIcon(*column, m.GetGrid() ? m.GetGrid()->focusedRow() : -1, index);
            a[2] = Variant(std::int64_t{index});
            return Variant();
        });
    gridMethod(u, c, "procedure RefreshInsertPanel", [](const Variant& v, GridArgs&) {
        marksOf(v).RefreshInsertPanel();
        return Variant();
    });
    gridMethod(u, c, "procedure InsertAll", [](const Variant& v, GridArgs&) {
        marksOf(v).MarkAll();
        return Variant();
    });
    gridMethod(u, c, "procedure UnInsertAll", [](const Variant& v, GridArgs&) {
        marksOf(v).UnmarkAll();
        return Variant();
    });
    gridMethod(u, c, "procedure DoInsert(IdRecord: Integer)", [](const Variant& v, GridArgs& a) {
        marksOf(v).MarkRecord(intArg(a, 0));
        return Variant();
    });
    gridMethod(u, c, "procedure DoUnInsert(IdRecord: Integer)", [](const Variant& v, GridArgs& a) {
        marksOf(v).UnmarkRecord(intArg(a, 0));
        return Variant();
    });
    gridProp(
        u, c, "ListId", "String",
        [](const Variant& v) {
            std::string t;
            for (const std::string& id : marksOf(v).Marks()) t += (t.empty() ? "" : ",") + id;
            return Variant(t);
        },
        [](const Variant& v, const Variant& x) {
            std::vector<int> ids;
            for (const std::string& part : SplitText(qx::script::toText(x), ','))
                if (const std::string t = Trim(part); !t.empty()) {
                    try {
                        ids.push_back(std::stoi(t));
                    } catch (const std::logic_error&) {
                        qx::script::raiseError("'" + t + "' не является числом", "EConvertError");
                    }
                }
            marksOf(v).ReplaceMarks(ids);
        });
}

void registerNumberEntry(Unit& u) {
    ClassInfo* form = u.findClass("TNumberForm");
    ClassInfo* edit = u.findClass("TEditNumber");
    constructor<TNumberForm>(u, form);
    auto nf = [](const Variant& v) -> TNumberForm& { return control<TNumberForm>(v, "TNumberForm"); };
    gridMethod(u, form, "function ShowForm: TModalResult",
               [nf](const Variant& v, GridArgs&) { return Variant(static_cast<std::int64_t>(nf(v).Execute())); });
    gridProp(u, form, "Form", "TForm", [nf](const Variant& v) { return qx::script::componentRef(nf(v).PopupForm); });
    gridProp(u, form, "EditNumber", "TEditNumber", [nf](const Variant& v) { return qx::script::componentRef(nf(v).Edit); });
    gridProp(u, form, "Value", "Real", [nf](const Variant& v) { return Variant(nf(v).Value); },
             [nf](const Variant& v, const Variant& x) {
                 TNumberForm& f = nf(v);
                 f.Value = qx::script::toFloat(x);
                 if (f.Edit) f.Edit->SetValue(f.Value);
             });
    gridProp(u, edit, "Value", "Real", [](const Variant& v) { return Variant(control<TEditNumber>(v, "TEditNumber").GetValue()); },
             [](const Variant& v, const Variant& x) { control<TEditNumber>(v, "TEditNumber").SetValue(qx::script::toFloat(x)); });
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
    if (auto* marks = qx::script::componentAs<TqxInsertRecord>(object)) {
        auto member = event.upper == "BEFOREUNINSERTRECORD" ? &TqxInsertRecord::OnBeforeUnInsertRecord
                      : event.upper == "AFTERINSERTRECORD"  ? &TqxInsertRecord::OnAfterInsertRecord
                                                            : nullptr;
        if (!member) return false;
        TqxInsertRecord::TqxInsertRecordEvent f;
        if (auto* h = handlerOf<InsertRecordHandler>(handler)) f = [h = *h](int id) { h(id); };
        setEvent(*marks, member, std::move(f), b);
        return true;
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

    registerGridSettingsAndCells(u, grid);
    registerGridColumns(u, grid);
    registerMarks(u, u.findClass("TcsInsertRecord"), true);
    registerMarks(u, u.findClass("TqxInsertRecord"), false);
    registerNumberEntry(u);

    dataSourceProperty<TBDBGrid>(
        u, grid, "TcsDbGrid", [](TBDBGrid& g, qx::db::DataSource* s) { g.setDataSource(s); },
        [](TBDBGrid& g) { return g.dataSource(); });
    // The control grid: scripts reach its row panel to put controls on it.
    if (ClassInfo* ctrlGrid = u.findClass("TcsDbCtrlGrid")) {
        constructor<qx::ui::DBCtrlGrid>(u, ctrlGrid);
        dataSourceProperty<qx::ui::DBCtrlGrid>(
            u, ctrlGrid, "TcsDbCtrlGrid", [](qx::ui::DBCtrlGrid& g, qx::db::DataSource* s) { g.setDataSource(s); },
            [](qx::ui::DBCtrlGrid& g) { return g.dataSource(); });
        u.addProperty(ctrlGrid, "RowPanel", "TPanel", [](const Variant& self, const ClassInfo*, const std::string&) {
            return qx::script::componentRef(control<qx::ui::DBCtrlGrid>(self, "TcsDbCtrlGrid").rowPanel());
        });
    }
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
