#include "script/library/csFormClasses.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "script/library/csActions.h"
#include "script/library/csFindFile.h"
#include "script/library/csListView.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/csDialogForm.h"
#include "ui/grids/qxDbGrid.h"

using qx::script::ClassInfo;
using qx::script::componentAs;
using qx::script::componentOf;
using qx::script::componentRef;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;
using namespace qx::script::host;

namespace {

template <class T>
T& formPart(Self v, const char* what) {
    T* c = componentAs<T>(v);
    if (!c) raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *c;
}

Variant intVariant(std::int64_t n) { return Variant(n); }
int intArgOf(const Variant& v) { return static_cast<int>(toInt(v)); }

// An index given leniently: a number, or a text holding one; anything else
// (a missing index, a name) counts as 0.
std::int64_t lenientIndex(const Variant& v) {
    if (v.isEmpty() || v.isNil()) return 0;
    if (auto i = v.asInt()) return *i;
    std::string t = toText(v);
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size()) return 0;
    return n;
}

template <class T>
Variant makeScriptComponent(const Variant& ownerArg) {
    qx::ui::Component* owner = componentOf(ownerArg);
    auto* c = new T(owner);
    if (auto* f = dynamic_cast<qx::ui::Form*>(c)) f->created();
    return componentRef(c, owner == nullptr);
}

template <class T>
void createWithOwner(Reg& r, ClassInfo* c) {
    if (!c) return;
    r.ctor(c, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) { return makeScriptComponent<T>(a.at(0)); });
}

// ---------------------------------------------------------------- size constraints

// The four limits of a control. The form model has no place for them, so
// they are kept beside it, keyed by the control, for as long as it lives.
struct SizeLimits {
    std::weak_ptr<void> alive;
    int maxHeight = 0, maxWidth = 0, minHeight = 0, minWidth = 0;
};

std::map<const qx::ui::Component*, SizeLimits>& sizeLimitsTable() {
    static std::map<const qx::ui::Component*, SizeLimits> table;
    return table;
}

SizeLimits& sizeLimitsOf(qx::ui::Control& c) {
    auto& t = sizeLimitsTable();
    std::erase_if(t, [](const auto& e) { return e.second.alive.expired(); });
    SizeLimits& l = t[&c];
    if (l.alive.expired()) l = SizeLimits{c.lifeToken()};
    return l;
}

// Brings the control's size within its limits (0: no limit).
void applySizeLimits(qx::ui::Control& c, const SizeLimits& l) {
    int w = c.width(), h = c.height();
    if (l.minWidth > 0) w = std::max(w, l.minWidth);
    if (l.maxWidth > 0) w = std::min(w, std::max(l.maxWidth, l.minWidth));
    if (l.minHeight > 0) h = std::max(h, l.minHeight);
    if (l.maxHeight > 0) h = std::min(h, std::max(l.maxHeight, l.minHeight));
    if (w != c.width() || h != c.height()) c.setBounds(c.left(), c.top(), w, h);
}

class ConstraintsObject : public qx::script::ScriptObject {
public:
    explicit ConstraintsObject(qx::ui::Control* c) : c_(c) {}
    void* address() const noexcept override { return c_.get(); }
    std::string className() const override { return "TSizeConstraints"; }
    std::string baseClassName() const override { return "TPersistent"; }
    qx::ui::Control* control() const { return c_.get(); }

private:
    qx::ui::Watch<qx::ui::Control> c_;
};

qx::ui::Control& constrained(Self v) {
    auto* o = dynamic_cast<ConstraintsObject*>(v.liveObject());
    if (!o || !o->control()) raiseError("Объект TSizeConstraints не существует", "EAccessViolation");
    return *o->control();
}

void registerConstraints(Reg& r) {
    ClassInfo* control = r.cls("TControl", "TComponent");
    ClassInfo* sc = r.cls("TSizeConstraints", "TPersistent");
    r.prop(control, "Constraints", "TSizeConstraints", [](Self v) {
        return Variant::object(std::make_shared<ConstraintsObject>(&formPart<qx::ui::Control>(v, "TControl")));
    });
    struct Row {
        const char* name;
        int SizeLimits::*member;
    };
    for (Row row : {Row{"MaxHeight", &SizeLimits::maxHeight}, {"MaxWidth", &SizeLimits::maxWidth}, {"MinHeight", &SizeLimits::minHeight},
                    {"MinWidth", &SizeLimits::minWidth}}) {
        int SizeLimits::*m = row.member;
        r.prop(sc, row.name, "Integer", [m](Self v) { return intVariant(sizeLimitsOf(constrained(v)).*m); },
               [m](Self v, const Variant& x) {
                   qx::ui::Control& c = constrained(v);
                   SizeLimits& l = sizeLimitsOf(c);
                   l.*m = std::max(0, intArgOf(x));
                   applySizeLimits(c, l);
               });
    }
}

// ---------------------------------------------------------------- screen, forms, lists

void registerScreen(Reg& r) {
    ClassInfo* screen = r.u.findClass("TScreen");
    if (screen) {
        auto formAt = [](auto& a) {
            const auto& fs = qx::ui::app().forms();
            std::int64_t i = lenientIndex(a.at(0));
            if (i < 0 || i >= static_cast<std::int64_t>(fs.size())) listIndexError(i);
            return componentRef(fs[static_cast<std::size_t>(i)]);
        };
        r.indexed(screen, "Forms", "Variant", "TForm", [formAt](Self, auto& a) { return formAt(a); });
        r.indexed(screen, "CustomForms", "Variant", "TForm", [formAt](Self, auto& a) { return formAt(a); });
        r.prop(screen, "CustomFormCount", "Integer", [](Self) { return intVariant(static_cast<std::int64_t>(qx::ui::app().forms().size())); });
        r.prop(screen, "ActiveCustomForm", "TForm", [](Self) { return componentRef(qx::ui::app().activeForm()); });
        r.prop(screen, "ActiveControl", "TControl", [](Self) {
            qx::ui::Form* f = qx::ui::app().activeForm();
            return componentRef(f ? f->activeControl() : nullptr);
        });
    }
    ClassInfo* form = r.cls("TForm", "TCustomForm");
    r.method(form, "procedure BringToFront", [](Self v, auto&) {
        qx::ui::Form& f = formPart<qx::ui::Form>(v, "TForm");
        if (f.windowState() == qx::ui::WindowState::Minimized) f.setWindowState(qx::ui::WindowState::Normal);
        if (f.visible()) qx::ui::app().setActiveForm(&f);
        return Variant();
    });
    r.u.addEvent(form, "OnShow", qx::script::notifyEventAdapter());
    r.u.addEvent(form, "OnHide", qx::script::notifyEventAdapter());
    r.u.addEvent(form, "OnActivate", qx::script::notifyEventAdapter());

    ClassInfo* toolbar = r.cls("TToolBar", "TWinControl");
    r.prop(toolbar, "ButtonCount", "Integer", [](Self v) {
        return intVariant(static_cast<std::int64_t>(formPart<qx::ui::ToolBar>(v, "TToolBar").buttons().size()));
    });
    r.indexed(toolbar, "Buttons", "Integer", "TToolButton", [](Self v, auto& a) {
        auto buttons = formPart<qx::ui::ToolBar>(v, "TToolBar").buttons();
        std::int64_t i = toInt(a.at(0));
        if (i < 0 || i >= static_cast<std::int64_t>(buttons.size())) listIndexError(i);
        return componentRef(buttons[static_cast<std::size_t>(i)]);
    });

    // A query parameter's value as a variant.
    if (ClassInfo* param = r.u.findClass("TParam")) {
        using PropertyP = std::shared_ptr<qx::script::PropertyInfo>;
        const qx::script::Member value = param->findMember("VALUE");
        if (const PropertyP* p = std::get_if<PropertyP>(&value); p && (*p)->get && (*p)->set)
            r.u.addProperty(param, "ParamValue", "Variant", (*p)->get, (*p)->set);
    }
}

// ---------------------------------------------------------------- the program's forms and controls

void registerDialogForm(Reg& r) {
    ClassInfo* cs = r.cls("TcsForm", "TForm");
    r.ctor(cs, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) { return makeScriptComponent<TcsForm>(a.at(0)); });
    r.ctor(cs, "constructor CreateNew(AOwner: TComponent)", [](const ClassInfo*, auto& a) { return makeScriptComponent<TcsForm>(a.at(0)); });
    r.prop(cs, "ShowStatusBar", "Boolean", [](Self v) { return Variant(formPart<TFormKart>(v, "TcsForm").ShowHintBar()); },
           [](Self v, const Variant& x) { formPart<TFormKart>(v, "TcsForm").SetShowHintBar(toBool(x)); });
    r.prop(cs, "StatusBar", "TStatusBar", [](Self v) { return componentRef(formPart<TFormKart>(v, "TcsForm").HintBar()); });
    r.prop(cs, "DefaultButton", "TButton", [](Self v) {
        TFormKart& f = formPart<TFormKart>(v, "TcsForm");
        for (qx::ui::Component* c : f.components())
            if (auto* b = dynamic_cast<qx::ui::Button*>(c); b && b->isDefault()) return componentRef(b);
        return componentRef(f.OkButton.get());
    });
    // A modal showing of the form ends at its next check, as by a button of
    // that result.
    r.prop(cs, "ModalResult", "Integer", [](Self v) { return intVariant(formPart<qx::ui::Form>(v, "TcsForm").modalResult()); },
           [](Self v, const Variant& x) { formPart<qx::ui::Form>(v, "TcsForm").setModalResult(intArgOf(x)); });

    ClassInfo* date = r.cls("TEditDate", "TMaskEdit");
    createWithOwner<TEditDate>(r, date);
    r.prop(date, "TextDate", "Variant", [](Self v) { return formPart<TEditDate>(v, "TEditDate").GetDate(); },
           [](Self v, const Variant& x) { formPart<TEditDate>(v, "TEditDate").SetDate(x); });
}

void registerLayout(Reg& r) {
    ClassInfo* c = r.cls("TFormLayout", "TComponent");
    r.ctor(c, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        auto* owner = componentAs<qx::ui::Form>(a.at(0));
        if (!owner) raiseError("Владельцем TFormLayout должна быть форма", "EInvalidOperation");
        return componentRef(new TFormLayout(owner));
    });
    auto layout = [](Self v) -> TFormLayout& { return formPart<TFormLayout>(v, "TFormLayout"); };
    r.prop(c, "FormName", "String", [layout](Self v) { return Variant(layout(v).LayoutName()); },
           [layout](Self v, const Variant& x) { layout(v).SetLayoutName(toText(x)); });
    // Where the file is follows from the user; a written name is not kept.
    r.prop(c, "ProfileName", "String", [layout](Self v) { return Variant(layout(v).GetFileName()); }, [layout](Self v, const Variant&) {
        layout(v);
    });
    r.method(c, "procedure SaveLayout", [layout](Self v, auto&) {
        layout(v).SaveLayout();
        return Variant();
    });
    r.method(c, "procedure LoadLayout", [layout](Self v, auto&) {
        layout(v).LoadFormPosition();
        return Variant();
    });
    r.method(c, "procedure SaveSplitterLayout(Splitter: TWinControl)", [layout](Self v, auto& a) {
        layout(v).SaveControlBounds(&formPart<qx::ui::Control>(a.at(0), "TWinControl"));
        return Variant();
    });
    r.method(c, "procedure LoadSplitterLayout(Splitter: TWinControl)", [layout](Self v, auto& a) {
        layout(v).LoadControlBounds(&formPart<qx::ui::Control>(a.at(0), "TWinControl"));
        return Variant();
    });
    r.method(c, "procedure SaveAdditionInfo(ControlName, Values : String)", [layout](Self v, auto& a) {
        layout(v).WriteControlValue(toText(a.at(0)), toText(a.at(1)));
        return Variant();
    });
    r.method(c, "function LoadAdditionInfo(ControlName : String) : String", [layout](Self v, auto& a) {
        return Variant(layout(v).ReadControlValue(toText(a.at(0))));
    });
}

void registerProgress(Reg& r) {
    ClassInfo* c = r.cls("TProgressForm", "TControl");
    createWithOwner<TProgressForm>(r, c);
    auto progress = [](Self v) -> TProgressForm& { return formPart<TProgressForm>(v, "TProgressForm"); };
    r.method(c, "procedure ShowProgress", [progress](Self v, auto&) {
        progress(v).Show();
        return Variant();
    });
    r.method(c, "procedure HideProgress", [progress](Self v, auto&) {
        progress(v).Close();
        return Variant();
    });
    r.method(c, "procedure RefreshAll", [progress](Self v, auto&) {
        progress(v).UpdateText();
        return Variant();
    });
    r.prop(c, "Caption", "String", [progress](Self v) { return Variant(progress(v).Caption); },
           [progress](Self v, const Variant& x) { progress(v).Caption = toText(x); });
    r.prop(c, "Msg", "String", [progress](Self v) { return Variant(progress(v).Msg); },
           [progress](Self v, const Variant& x) { progress(v).Msg = toText(x); });
    r.prop(c, "Position", "Integer", [progress](Self v) { return intVariant(progress(v).Position()); },
           [progress](Self v, const Variant& x) { progress(v).SetPosition(intArgOf(x)); });
    r.prop(c, "MaxValue", "Integer", [progress](Self v) { return intVariant(progress(v).MaxValue()); },
           [progress](Self v, const Variant& x) { progress(v).SetMaxValue(intArgOf(x)); });
    r.prop(c, "Stopped", "Boolean", [progress](Self v) { return Variant(progress(v).Stopped); },
           [progress](Self v, const Variant& x) { progress(v).Stopped = toBool(x); });
    r.prop(c, "ShowStopButton", "Boolean", [progress](Self v) { return Variant(progress(v).ShowStopButton); },
           [progress](Self v, const Variant& x) { progress(v).ShowStopButton = toBool(x); });
}

void registerFindFile(Reg& r) {
    ClassInfo* c = r.cls("TcsFindFile", "TControl");
    createWithOwner<TcsFindFile>(r, c);
    auto finder = [](Self v) -> TcsFindFile& { return formPart<TcsFindFile>(v, "TcsFindFile"); };
    r.method(c, "function FindFirst(const Path: String; Attr: Integer): Integer", [finder](Self v, auto& a) {
        return intVariant(finder(v).FindFirst(toText(a.at(0)), intArgOf(a.at(1))));
    });
    r.method(c, "function FindNext : Integer", [finder](Self v, auto&) { return intVariant(finder(v).FindNext()); });
    r.method(c, "procedure FindClose", [finder](Self v, auto&) {
        finder(v).FindClose();
        return Variant();
    });
    r.prop(c, "Time", "Integer", [finder](Self v) { return intVariant(finder(v).Time); });
    r.prop(c, "Size", "Integer", [finder](Self v) { return intVariant(finder(v).Size); });
    r.prop(c, "Attr", "Integer", [finder](Self v) { return intVariant(finder(v).Attr); });
    r.prop(c, "FileName", "String", [finder](Self v) { return Variant(finder(v).FileName); });
    r.prop(c, "ExcludeAttr", "Integer", [finder](Self v) { return intVariant(finder(v).ExcludeAttr); });
    r.prop(c, "FindHandle", "THandle", [finder](Self v) { return intVariant(finder(v).FindHandle); });
    if (!r.u.find("FileDateToDateTime"))
        r.fn("function FileDateToDateTime(FileDate: Integer): TDateTime", "ctDate",
             [](auto& a) { return Variant(TDateTime(FileDateToDateTime(intArgOf(a.at(0))))); });
    if (!r.u.find("DateTimeToFileDate"))
        r.fn("function DateTimeToFileDate(DateTime: TDateTime): Integer", "ctDate",
             [](auto& a) { return intVariant(DateTimeToFileDate(qx::script::toFloat(a.at(0)))); });
}

// ---------------------------------------------------------------- the data grid and its columns

void registerGrid(Reg& r) {
    r.u.addEnum("TAlignment", "taLeftJustify, taRightJustify, taCenter");
    ClassInfo* col = r.cls("TcsColumn", "TcxGridDBBandedColumn");
    auto column = [](Self v) -> TcsColumn& { return formPart<TcsColumn>(v, "TcsColumn"); };
    r.prop(col, "Readonly", "Boolean", [column](Self v) { return Variant(!column(v).GetEditing()); },
           [column](Self v, const Variant& x) { column(v).SetReadonly(toBool(x)); });
    r.prop(col, "FieldName", "String", [column](Self v) { return Variant(column(v).GetFieldName()); },
           [column](Self v, const Variant& x) { column(v).SetFieldName(toText(x)); });
    r.prop(col, "Alignment", "TAlignment", [column](Self v) { return intVariant(static_cast<int>(column(v).GetAlignment())); },
           [column](Self v, const Variant& x) {
               int a = intArgOf(x);
               if (a < 0 || a > 2) raiseError("Неверное выравнивание: " + std::to_string(a), "EConvertError");
               // The cells and the footer follow the column's alignment.
               auto al = static_cast<qx::ui::Alignment>(a);
               column(v).setAlignment(al);
               column(v).setFooterAlignment(al);
           });
    r.prop(col, "isCheckBox", "Boolean", [column](Self v) { return Variant(column(v).GetIsCheckBox()); },
           [column](Self v, const Variant& x) { column(v).SetIsCheckBox(toBool(x)); });
    r.prop(col, "CheckBoxImageIndex", "Integer", [column](Self v) { return intVariant(column(v).CheckBoxImageIndex()); },
           [column](Self v, const Variant& x) { column(v).SetCheckBoxImageIndex(intArgOf(x)); });
    r.prop(col, "isImageComboBox", "Boolean", [column](Self v) { return Variant(column(v).GetIsImageComboBox()); });
    r.prop(col, "ImageIndex", "Integer", [column](Self v) { return intVariant(column(v).GetImageIndex()); });
    // The column shows a picture of the status image list for its values, as the program's own lists do.
    r.method(col, "procedure SetImageComboBox(nImageIndex: integer)", [column](Self v, auto& a) {
        column(v).SetImageComboBox(intArgOf(a.at(0)));
        return Variant();
    });

    ClassInfo* grid = r.cls("TqxDBGrid", "TcxGrid");
    createWithOwner<TqxDBGrid>(r, grid);
    auto g = [](Self v) -> TqxDBGrid& { return formPart<TqxDBGrid>(v, "TqxDBGrid"); };
    r.prop(grid, "GridOwnerName", "String", [g](Self v) { return Variant(g(v).GridOwnerName); },
           [g](Self v, const Variant& x) { g(v).GridOwnerName = toText(x); });
    r.prop(grid, "FixedColumn", "Integer", [g](Self v) { return intVariant(g(v).FixedColumn()); },
           [g](Self v, const Variant& x) { g(v).SetFixedColumn(intArgOf(x)); });
    r.indexed(grid, "Columns", "Integer", "TcsColumn", [g](Self v, auto& a) {
        TqxDBGrid& grid = g(v);
        std::int64_t i = toInt(a.at(0));
        if (i < 0 || i >= grid.ColumnCount()) return Variant::nil();
        return componentRef(grid.Columns(static_cast<int>(i)));
    });
    r.method(grid, "procedure InitSetting", [g](Self v, auto&) {
        g(v).InitSetting();
        return Variant();
    });
    r.method(grid, "function ColumnByPos(index: integer): TcsColumn", [g](Self v, auto& a) {
        return componentRef(g(v).ColumnByPos(intArgOf(a.at(0))));
    });
    r.method(grid, "function FocusedColumn: TcsColumn", [g](Self v, auto&) { return componentRef(g(v).FocusedColumn()); });
    r.method(grid, "function ColumnByField(FieldName: string): TcsColumn", [g](Self v, auto& a) {
        return componentRef(g(v).ColumnByField(toText(a.at(0))));
    });
    r.method(grid, "function CreateColumn: TcsColumn", [g](Self v, auto&) { return componentRef(g(v).CreateColumn()); });
    r.method(grid, "procedure ClearColumns", [g](Self v, auto&) {
        g(v).ClearColumns();
        return Variant();
    });
    r.method(grid, "function ColumnCount: Integer", [g](Self v, auto&) { return intVariant(g(v).ColumnCount()); });
    r.method(grid, "procedure SaveUserSetting(IdUser, IdUserProFile: Integer)", [g](Self v, auto& a) {
        g(v).SaveUserSetting(intArgOf(a.at(0)), intArgOf(a.at(1)));
        return Variant();
    });
    r.method(grid, "procedure LoadUserSetting(IdUser: Integer)", [g](Self v, auto& a) {
        g(v).LoadUserSetting(intArgOf(a.at(0)));
        return Variant();
    });
}

} // namespace

void RegisterFormClassMembers(Unit& U) {
    Reg r{U};
    registerConstraints(r);
    registerScreen(r);
    registerDialogForm(r);
    registerLayout(r);
    registerProgress(r);
    registerFindFile(r);
    registerGrid(r);
    RegisterActionMembers(U);
    RegisterListViewMembers(U);
}
