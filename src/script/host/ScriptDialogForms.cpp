#include "script/host/ScriptDialogForms.h"

#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "script/host/csFormAdvDbDialog.h"
#include "script/host/csFormDbDialog.h"
#include "script/host/csFormDialog.h"
#include "script/host/csFormServiceDialog.h"
#include "script/host/csOrderToSupplierForm.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

using qx::script::ClassInfo;
using qx::script::componentRef;
using qx::script::Unit;
using namespace qx::script::host;

namespace {

template <class F>
F& formOf(Self v, const char* cls) {
    auto* f = qx::script::componentAs<F>(v);
    if (!f) qx::script::raiseError(std::string("Объект ") + cls + " не существует", "EAccessViolation");
    return *f;
}

// The class the function library named, or a new one under the ancestor.
ClassInfo* formClass(Reg& r, const char* name, const char* ancestor) {
    if (ClassInfo* c = r.u.findClass(name)) return c;
    return r.u.addClass(name, ancestor);
}

template <class F>
void constructor(Reg& r, ClassInfo* c) {
    r.ctor(c, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        qx::ui::Component* owner = qx::script::componentOf(a.at(0));
        auto* f = new F(owner);
        f->created();
        // Without an owner the form belongs to the script's reference.
        return componentRef(f, owner == nullptr);
    });
}

// A read-only property giving one component of the form.
template <class F>
struct Parts {
    Reg& r;
    ClassInfo* c;
    const char* cls;
    void part(const char* name, const char* type, std::function<qx::ui::Component*(F&)> get) {
        const char* what = cls;
        r.prop(c, name, type, [get = std::move(get), what](Self v) { return componentRef(get(formOf<F>(v, what))); });
    }
    void query(const char* name, TcsQueryComponent* F::*member) {
        const char* what = cls;
        r.prop(c, name, "TcsQuery", [member, what](Self v) { return ScriptFormQueryRef(formOf<F>(v, what).*member); });
    }
    // The form's data source: a reference valid while the form lives.
    void source(const char* name, qx::db::DataSource F::*member) {
        const char* what = cls;
        r.prop(c, name, "TDataSource", [member, what](Self v) {
            F& f = formOf<F>(v, what);
            return qx::script::trackedObject(&(f.*member), "TDataSource", f.lifeToken(), "TComponent");
        });
    }
    // A registered property for a component the form does not have.
    void none(const char* name, const char* type) {
        const char* what = cls;
        r.prop(c, name, type, [what](Self v) {
            formOf<F>(v, what);
            return Variant::nil();
        });
    }
};

void registerFormDialog(Reg& r) {
    ClassInfo* c = formClass(r, "TcsFormDialog", "TcsForm");
    constructor<TcsFormDialog>(r, c);
    Parts<TcsFormDialog> p{r, c, "TcsFormDialog"};
    p.part("pnlTop", "TPanel", [](TcsFormDialog& f) { return f.pnlTop; });
    p.part("pnlBottom", "TPanel", [](TcsFormDialog& f) { return f.pnlBottom; });
    p.part("pnlButton", "TPanel", [](TcsFormDialog& f) { return f.pnlButton; });
    p.part("BtnOk", "TBtnOk", [](TcsFormDialog& f) { return f.BtnOk; });
    p.part("BtnCancel", "TBtnCancel", [](TcsFormDialog& f) { return f.BtnCancel; });
    p.part("FormLayout", "TFormLayout", [](TcsFormDialog& f) { return f.FormLayout; });
}

void registerFormDbDialog(Reg& r) {
    ClassInfo* c = formClass(r, "TcsFormDbDialog", "TcsForm");
    constructor<TcsFormDbDialog>(r, c);
    Parts<TcsFormDbDialog> p{r, c, "TcsFormDbDialog"};
    p.part("pnlTop", "TPanel", [](TcsFormDbDialog& f) { return f.pnlTop; });
    p.part("pnlBottom", "TPanel", [](TcsFormDbDialog& f) { return f.pnlBottom; });
    p.part("pnlButton", "TPanel", [](TcsFormDbDialog& f) { return f.pnlButton; });
    p.part("pnlInsert", "TPanel", [](TcsFormDbDialog& f) { return f.pnlInsert; });
    p.query("Query", &TcsFormDbDialog::Query);
    p.source("DataSource", &TcsFormDbDialog::DataSource);
    p.part("Grid", "TBDBGrid", [](TcsFormDbDialog& f) { return f.BDBGrid; });
    p.part("DbNavigator", "TcsDBNavigator", [](TcsFormDbDialog& f) { return f.csDbNavigator; });
    p.part("BtnOk", "TBtnOk", [](TcsFormDbDialog& f) { return f.BtnOk; });
    p.part("BtnCancel", "TBtnCancel", [](TcsFormDbDialog& f) { return f.BtnCancel; });
    p.part("FormLayout", "TFormLayout", [](TcsFormDbDialog& f) { return f.FormLayout; });
    p.part("csInsertRecord", "TcsInsertRecord", [](TcsFormDbDialog& f) { return f.csInsertRecord; });
}

void registerFormAdvDbDialog(Reg& r) {
    using F = TcsFormAdvDbDialog;
    ClassInfo* c = formClass(r, "TcsFormAdvDbDialog", "TcsForm");
    constructor<F>(r, c);
    Parts<F> p{r, c, "TcsFormAdvDbDialog"};
    p.part("pnlTop", "TPanel", [](F& f) { return f.pnlTop; });
    p.part("pnlBottom", "TPanel", [](F& f) { return f.pnlBottom; });
    p.part("pnlData", "TPanel", [](F& f) { return f.pnlData; });
    p.part("pnlCtrl", "TPanel", [](F& f) { return f.pnlCtrl; });
    p.part("pnlGrid", "TPanel", [](F& f) { return f.pnlGrid; });
    p.part("pnlButton", "TPanel", [](F& f) { return f.pnlButton; });
    p.query("Query", &F::Query);
    // The list's query is the script's to change; the form has no update object.
    p.none("UpdateSQL", "TUpdateSQL");
    p.source("DataSource", &F::DataSource);
    p.part("Grid", "TBDBGrid", [](F& f) { return f.BDBGrid; });
    p.part("DbNavigator", "TcsDBNavigator", [](F& f) { return f.DbNavigator; });
    p.part("ToolBar", "TToolBar", [](F& f) { return f.ToolBar; });
    p.part("BtnOk", "TButton", [](F& f) { return f.BtnOk; });
    p.part("BtnCancel", "TButton", [](F& f) { return f.BtnCancel; });
    p.part("FormLayout", "TFormLayout", [](F& f) { return f.FormLayout; });
    p.part("csInsertRecord", "TcsInsertRecord", [](F& f) { return f.csInsertRecord; });
    p.part("csStatusBar", "TcsStatusBar", [](F& f) { return f.csStatusBar; });
    p.part("popGrid", "TSprPopup", [](F& f) { return f.popGrid; });
    for (int i = 0; i < 4; ++i) {
        static const char* const names[] = {"chb1", "chb2", "chb3", "chb4"};
        p.part(names[i], "TCheckBox", [i](F& f) { return f.chb[size_t(i)]; });
        static const char* const edits[] = {"EdtNumber1", "EdtNumber2", "EdtNumber3", "EdtNumber4"};
        p.part(edits[i], "TEditNumber", [i](F& f) { return f.EdtNumber[size_t(i)]; });
    }
    p.part("lblData1", "TLabel", [](F& f) { return f.lblData1; });
    p.part("lblData2", "TLabel", [](F& f) { return f.lblData2; });
    p.part("lblpc1", "TLabel", [](F& f) { return f.Lblpc1; });
    p.part("lblpc2", "TLabel", [](F& f) { return f.Lblpc2; });
    p.part("lblpc3", "TLabel", [](F& f) { return f.Lblpc3; });
    p.part("lblpc21", "TLabel", [](F& f) { return f.Lblpc21; });
    p.part("lblpc22", "TLabel", [](F& f) { return f.Lblpc22; });
    for (int i = 0; i < 3; ++i) {
        static const char* const panels[] = {"csPanelCode1", "csPanelCode2", "csPanelCode3"};
        p.part(panels[i], "TcsPanelCode", [i](F& f) { return f.csPanelCode[size_t(i)]; });
        static const char* const labels[] = {"lblEdtNumber1", "lblEdtNumber2", "lblEdtNumber3"};
        p.part(labels[i], "TLabel", [i](F& f) { return f.lblEditNumber[size_t(i)]; });
    }
    p.part("Bevel1", "TBevel", [](F& f) { return f.Bevel1; });
    p.part("Bevel2", "TBevel", [](F& f) { return f.Bevel2; });
    p.part("dtpData1", "TDateTimePicker", [](F& f) { return f.dtpData1; });
    p.part("edtData1", "TEdit", [](F& f) { return f.edtData1; });
}

void registerFormServiceDialog(Reg& r) {
    using F = TcsFormServiceDialog;
    ClassInfo* c = formClass(r, "TcsFormServiceDialog", "TForm");
    constructor<F>(r, c);
    Parts<F> p{r, c, "TcsFormServiceDialog"};
    p.part("pnlBottom", "TcsPanel", [](F& f) { return f.pnlBottom; });
    p.part("pnlInsert", "TcsPanel", [](F& f) { return f.pnlInsert; });
    p.query("Query", &F::Query);
    p.query("Query1", &F::Query1);
    p.source("DataSource", &F::DataSource);
    p.source("DataSource1", &F::DataSource1);
    p.part("Grid", "TqxDBGrid", [](F& f) { return f.grid; });
    p.part("Grid1", "TqxDBGrid", [](F& f) { return f.grid1; });
    p.part("FormLayout", "TFormLayout", [](F& f) { return f.FormLayout; });
    for (int i = 0; i < 5; ++i) {
        static const char* const names[] = {"btn1", "btn2", "btn3", "btn4", "btn5"};
        p.part(names[i], "TdxBarLargeButton", [i](F& f) { return f.btn[size_t(i)]; });
    }
    p.part("csInsertRecord", "TqxInsertRecord", [](F& f) { return f.csInsertRecord; });
}

void registerOrderToSupplierForm(Reg& r) {
    using F = TcsOrderToSupplierForm;
    ClassInfo* c = formClass(r, "TcsOrderToSupplierForm", "TForm");
    constructor<F>(r, c);
    Parts<F> p{r, c, "TcsOrderToSupplierForm"};
    p.part("btnCalc", "TcxButton", [](F& f) { return f.btnCalc; });
    p.part("btnMakedoc", "TcxButton", [](F& f) { return f.btnMakeDoc; });
    p.part("btnClearKolinvoiceColumn", "TcxButton", [](F& f) { return f.btnClearKolinvoiceColumn; });
    p.part("btnSaveSupplierPeriod", "TcxButton", [](F& f) { return f.btnSaveSupplierPeriod; });
    p.part("FormLayout", "TFormLayout", [](F& f) { return f.FormLayout; });
    p.part("edtSupplierPeriod", "TcxSpinEdit", [](F& f) { return f.edtSupplierPeriod; });
    p.part("pcTypeOper", "TcsPanelFewCode", [](F& f) { return f.pcTypeOper; });
    p.part("pcSection", "TcsPanelFewCode", [](F& f) { return f.pcSection; });
    p.part("pcSupplierFromDoc", "TcsPanelFewCode", [](F& f) { return f.pcSupplierFromDoc; });
    p.part("pcSupplierFromLabel", "TcsPanelFewCode", [](F& f) { return f.pcSupplierFromLabel; });
    p.part("edtDateOrder", "TcxDateEdit", [](F& f) { return f.edtDateOrder; });
    p.part("edtDat1", "TcxDateEdit", [](F& f) { return f.edtDat1; });
    p.part("edtDat2", "TcxDateEdit", [](F& f) { return f.edtDat2; });
    p.part("edtKoef", "TcxCalcEdit", [](F& f) { return f.edtKoef; });
    p.part("edtDays", "TcxCalcEdit", [](F& f) { return f.edtDays; });
    p.part("chbHideZero", "TcxCheckbox", [](F& f) { return f.chbHideZero; });
    p.part("grid", "TqxDBGrid", [](F& f) { return f.grid; });
    p.source("DataSource", &F::DataSource);
    p.query("query", &F::query);
    // The period's spin edit and button stand in a group of their own, not in an item.
    p.none("laySupplierPeriod", "TcxSpinEdit");
    p.part("layTypeOper", "TcsPanelFewCode", [](F& f) { return f.layTypeOper; });
    p.part("laySection", "TcsPanelFewCode", [](F& f) { return f.laySection; });
    p.part("laySupplierFromDoc", "TcsPanelFewCode", [](F& f) { return f.laySupplierFromDoc; });
    p.part("laySupplierFromLabel", "TcsPanelFewCode", [](F& f) { return f.laySupplierFromLabel; });
    p.part("layDateOrder", "TcxDateEdit", [](F& f) { return f.layDateOrder; });
    p.part("layDat1", "TcxDateEdit", [](F& f) { return f.layDat1; });
    p.part("layDat2", "TcxDateEdit", [](F& f) { return f.layDat2; });
    p.part("layKoef", "TcxCalcEdit", [](F& f) { return f.layKoef; });
    p.part("layDays", "TcxCalcEdit", [](F& f) { return f.layDays; });
    p.part("layHideZero", "TcxCheckbox", [](F& f) { return f.layHideZero; });
}

// The key field of the marking components: what Space, Ctrl+A and Ctrl+D
// mark by, and without which the forms' grids mark nothing.
void registerMarkingKeys(Reg& r) {
    for (const char* name : {"TcsInsertRecord", "TqxInsertRecord"}) {
        ClassInfo* c = r.u.findClass(name);
        if (!c || !std::holds_alternative<std::monostate>(c->findMember("FIELDID"))) continue;
        r.prop(c, "FieldId", "String", [name](Self v) { return Variant(formOf<TqxInsertRecord>(v, name).FieldId()); },
               [name](Self v, const Variant& x) { formOf<TqxInsertRecord>(v, name).SetFieldId(qx::script::toText(x)); });
    }
}

class TcsScriptDialogForms : public qx::script::Module {
public:
    explicit TcsScriptDialogForms(Unit& u) : unit_(u) {
        u.setOwnerMark(this);
        RegisterScriptDialogFormMembers(u);
        u.setOwnerMark(nullptr);
    }
    ~TcsScriptDialogForms() override { unit_.removeByOwner(this); }

private:
    Unit& unit_;
};

} // namespace

// A form's query as one reference for as long as the form lives: the SQL
// and the parameters a script reads hold on to the reference they came
// from, so "F.Query.SQL.Text := ..." must not hand out a passing one.
Variant ScriptFormQueryRef(TcsQueryComponent* Query) {
    static std::map<const qx::ui::Component*, std::pair<std::weak_ptr<void>, Variant>> refs;
    std::erase_if(refs, [](const auto& e) { return e.second.first.expired(); });
    if (!Query) return Variant::nil();
    auto& e = refs[Query];
    if (e.first.expired()) e = {Query->lifeToken(), componentRef(Query)};
    return e.second;
}

void RegisterScriptDialogFormMembers(Unit& U) {
    Reg r{U};
    registerFormDialog(r);
    registerFormDbDialog(r);
    registerFormAdvDbDialog(r);
    registerFormServiceDialog(r);
    registerOrderToSupplierForm(r);
    registerMarkingKeys(r);
}

void RegisterScriptDialogForms() {
    qx::script::registerModuleClass("TcsScriptDialogForms", [](Unit& u) { return std::make_unique<TcsScriptDialogForms>(u); });
}
