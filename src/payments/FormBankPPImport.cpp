/*
 * Builds a bank statement import dialog, lets the user assign an accounting object and an analytic
 * record to each row, and publishes the dialog to scripts. The rows live in cds, which reaches the
 * grid and the navigator through ds. Choosing the import's object narrows the filter of the hidden
 * picker pcCorrOper; that picker then serves the row's object column, and its record decides which
 * reference pcCorrAnalit offers for the analytic column. Both column handlers first load the
 * pickers from the current row and then write the choice back, so no picker state carries meaning
 * between rows. The script module wraps the same controls and data sources as properties and
 * checks on each access that the form still exists.
 */
#include "payments/FormBankPPImport.h"

#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/script/ClassRegistration.h"
#include "core/script/HostObjects.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/ClientDataSet.h"
#include "references/AnyTablePanelCode.h"
#include "script/host/ScriptDialogForm.h"
#include "script/host/ScriptDialogForms.h"
#include "script/library/csDataClasses.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/csFileDialog.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <map>
#include <memory>

using namespace qx::ui;

// Ids 3 and 7 become "(Id = 3 OR Id = 7)". The parentheses keep the OR chain whole if the text is
// joined to another condition by AND. An empty list yields an empty string rather than "()", which
// would not be valid as a condition.
std::string CorrOperFilter(std::string_view CorrOper) {
    // The list is read from a column: only integers reach the filter text.
    std::string out;
    // The opening parenthesis doubles as the first separator: while out is empty the id is
    // preceded by "(", afterwards by " OR ".
    for (int64_t id : IdList::ParseStrict(CorrOper)) out += (out.empty() ? "(" : " OR ") + std::string("Id = ") + std::to_string(id);
    return out.empty() ? out : out + ")";
}

TcsFormBankPPImport::TcsFormBankPPImport(Component* owner) : TcsForm(owner) {
    setName(UniqueFormName(owner, "csFormBankPPImport"));
    setCaption("Импорт банковской выписки");
    setClientSize(900, 560);
    setPosition(FormPosition::ScreenCenter);

    Query = make<TcsQueryComponent>("Query");
    Query->Query().SetDatabaseName(MainConnectionName);
    DataSource.setDataSet(&Query->Query());
    // cds is bound to ds while it still has no fields. The grid columns below refer to fields by
    // name, so those names must match what the script later defines in cds.
    cds = NewScriptClientDataSet();
    ds.setDataSet(cds.get());
    OpenDialog = make<TcsOpenDialog>("OpenDialog");

    auto panel = [](Control* parent, const char* name, Align align, int h) {
        auto* p = parent->add<Panel>(name);
        p->setAlign(align);
        p->setBounds(0, 0, 900, h);
        p->setBevelOuter(Bevel::None);
        p->setCaption("");
        return p;
    };
    auto label = [](Control* parent, const char* caption, int x, int y) {
        auto* l = parent->add<Label>();
        l->setCaption(caption);
        l->setBounds(x, y, 160, 16);
    };
    pnlFile = panel(this, "pnlFile", Align::Top, 56);
    label(pnlFile, "Файл для импорта данных:", 4, 6);
    edtFileName = pnlFile->add<TcsButtonEdit>("edtFileName");
    edtFileName->setBounds(168, 2, 420, 22);
    edtFileName->OnButtonClick = [this](Component*, int) { edtFileNamePropertiesButtonClick(); };
    label(pnlFile, "Расчетный счет:", 4, 32);
    pcAccount = pnlFile->add<TShopAnyTableSprPanelCode>("pcAccount");
    pcAccount->setBounds(168, 28, 420, 24);
    label(pnlFile, "Программа:", 596, 6);
    cmbKindProgram = pnlFile->add<ComboBox>("cmbKindProgram");
    cmbKindProgram->setBounds(680, 2, 210, 22);
    btnLoadFile = pnlFile->add<Button>("btnLoadFile");
    btnLoadFile->setCaption("Загрузить файл");
    btnLoadFile->setBounds(680, 28, 210, 26);

    pnlParams = panel(this, "pnlParams", Align::Top, 56);
    label(pnlParams, "Период дат: ", 4, 6);
    edtDateBegin = pnlParams->add<TcsDateTimeEdit>("edtDateBegin");
    edtDateBegin->setBounds(168, 2, 110, 22);
    edtDateEnd = pnlParams->add<TcsDateTimeEdit>("edtDateEnd");
    edtDateEnd->setBounds(284, 2, 110, 22);
    label(pnlParams, "Объект учета:", 4, 32);
    pcTypeOper = pnlParams->add<TcsPanelCode>("pcTypeOper");
    pcTypeOper->setBounds(168, 28, 300, 24);
    pcTypeOper->TableName = "Type_Oper";
    pcTypeOper->SetFieldCode("CODE");
    pcTypeOper->SetFieldName("NAME");
    pcTypeOper->AfterUserSetCode = [this](Component*) { pcTypeOperAfterUserSetCode(); };
    pcAnalit = pnlParams->add<TShopCommonSprPanelCode>("pcAnalit");
    pcAnalit->setBounds(472, 28, 250, 24);
    btnImportData = pnlParams->add<Button>("btnImportData");
    btnImportData->setCaption("Импортировать данные");
    btnImportData->setBounds(730, 28, 160, 26);
    // Import starts disabled; pcTypeOperAfterUserSetCode turns it on once an object with a
    // positive id is chosen.
    btnImportData->setEnabled(false);
    // The pickers of the row columns stand out of sight.
    pcCorrAnalit = pnlParams->add<TShopCommonSprPanelCode>("pcCorrAnalit");
    pcCorrAnalit->SetFieldName("NAME");
    pcCorrAnalit->setVisible(false);
    pcCorrOper = add<TcsPanelCode>("pcCorrOper");
    pcCorrOper->SetFieldCode("CODE");
    pcCorrOper->SetFieldName("NAME");
    pcCorrOper->setVisible(false);

    csDbNavigator = panel(this, "pnlNavigator", Align::Top, 27)->add<TcsDbNavigator>("csDbNavigator");
    csDbNavigator->setAlign(Align::Left);
    csDbNavigator->setBounds(0, 0, 220, 27);
    // The navigator offers only movement and exit, with no insert, delete or post button, so the
    // dialog's own edits of cds go through the two column handlers.
    csDbNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnSeparate, dbnExit});
    csDbNavigator->SetDataSource(&ds);
    csDbNavigator->OnBtnExit = [this](Component*) { csDbNavigatorBtnExit(); };

    pnlBottom = panel(this, "pnlBottom", Align::Bottom, 30);
    pnlInsert = panel(pnlBottom, "pnlInsert", Align::Left, 28);
    pnlInsert->setWidth(285);

    grid = add<TqxDBGrid>("grid");
    grid->setAlign(Align::Client);
    grid->ClearColumns();
    struct ColumnRow {
        const char* field;
        const char* caption;
    };
    // The loop deduces its element type from the first entry, which is why that one alone names
    // ColumnRow; whichever entry stands first has to keep the name. NameTypeOper and NameSpr must
    // stay in the list, because their columns are looked up and used right after the loop.
    for (const ColumnRow& c : {ColumnRow{"TypeDoc", "Тип операции"}, {"NDOC", "Номер"}, {"DateOper", "Дата"},
                               {"DateDoc", "Дата (списано или получено)"}, {"SummaIn", "Получено"}, {"SummaOut", "Списано"},
                               {"KontragentName", "Наименование контрагента"}, {"DetailsOfPayment", "Назначение платежа"},
                               {"KontragentInn", "ИНН Контрагента"}, {"KontragentKpp", "КПП Контрагента"},
                               {"IsLoad", "Уже загружено"}, {"NameTypeOper", "Объект учета"}, {"NameSpr", "Аналитика"}}) {
        TcsColumn* col = grid->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.caption);
    }
    // The two button columns show names, while the ids behind them, idTypeOper and idSpr, have no
    // column. The handlers must therefore write id and name together, or the grid would show
    // something other than what is stored.
    GridColumn* objectColumn = grid->ColumnByField("NameTypeOper");
    objectColumn->setEditorKind(EditorKind::ButtonEdit);
    objectColumn->OnEditButtonClick = [this](GridColumn&) { tvGridColumn12PropertiesButtonClick(); };
    GridColumn* analyticColumn = grid->ColumnByField("NameSpr");
    analyticColumn->setEditorKind(EditorKind::ButtonEdit);
    analyticColumn->OnEditButtonClick = [this](GridColumn&) { tvGridColumn13PropertiesButtonClick(); };
    grid->setDataSource(&ds);

    csInsertRecord = make<TcsInsertRecord>("csInsertRecord");
    csInsertRecord->InsertPanel = pnlInsert;
    FormLayout = make<TFormLayout>("FormLayout");
}

TcsFormBankPPImport::~TcsFormBankPPImport() {
    // The controls bound to the sources go before them.
    DataSource.setDataSet(nullptr);
    // Both sources are detached before freeComponents, since Query, whose dataset DataSource
    // points to, is itself one of the components.
    ds.setDataSet(nullptr);
    // The components have to be freed in this destructor: the members ds and DataSource are
    // destroyed before the base destructor runs, and the grid and navigator hold a pointer to ds.
    freeComponents();
}

void TcsFormBankPPImport::doCreate() {
    SetShowHintBar(true);
    grid->InitSetting();
    // The table name has to be set before PrepareQueries, which prepares the picker for that
    // table.
    pcCorrOper->TableName = "Type_Oper";
    pcCorrOper->PrepareQueries();
    TcsForm::doCreate();
}

void TcsFormBankPPImport::edtFileNamePropertiesButtonClick() {
    if (OpenDialog->Execute()) edtFileName->setText(OpenDialog->FileName);
}

// The CORROPER text is taken only from an active, non-empty record with a non-null field;
// otherwise corrOper stays empty and the filter is not touched.
void TcsFormBankPPImport::pcTypeOperAfterUserSetCode() {
    std::string corrOper;
    if (pcTypeOper->IdValue() > 0)
        if (qx::db::DataSet* record = pcTypeOper->GetSelectedQuery(); record && record->active() && !record->isEmpty())
            if (qx::db::Field* f = record->findField("CORROPER"); f && !f->isNull()) corrOper = Trim(f->asString());
    if (!corrOper.empty())
        if (std::string filter = CorrOperFilter(corrOper); filter != pcCorrOper->FilterText()) pcCorrOper->SetFilterText(filter);
    btnImportData->setEnabled(pcTypeOper->IdValue() > 0);
}

// Answers for whatever pcCorrOper currently holds, so callers load the row's idTypeOper into it
// first. A missing id, record or field and a null value all give 0, which callers treat as "no
// analytic".
int TcsFormBankPPImport::corrOperAnalyticKind() {
    if (pcCorrOper->IdValue() <= 0) return 0;
    qx::db::DataSet* record = pcCorrOper->GetSelectedQuery();
    if (!record || !record->active() || record->isEmpty()) return 0;
    qx::db::Field* f = record->findField("Type_Spr");
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Works on the current row of cds with its own edit and post, so a caller must have posted its
// changes before calling.
void TcsFormBankPPImport::clearRowAnalytic() {
    cds->edit();
    cds->fieldByName("idSpr").setAsInteger(0);
    cds->fieldByName("NameSpr").setAsString("");
    cds->post();
}

void TcsFormBankPPImport::tvGridColumn12PropertiesButtonClick() {
    qx::db::DataSet& row = *cds;
    // Loading the row's object first makes the picker open on this row's value instead of the one
    // left from another row.
    pcCorrOper->SetIdValue(row.fieldByName("idTypeOper").asInteger());
    pcCorrOper->OnButtonClick();
    // Without a positive id the row stays as it was, analytic included.
    if (pcCorrOper->IdValue() <= 0) return;
    row.edit();
    row.fieldByName("idTypeOper").setAsInteger(pcCorrOper->IdValue());
    row.fieldByName("NameTypeOper").setAsString(pcCorrOper->EditNameText());
    row.post();
    // The kind is read from the newly chosen record. If that object has no analytic, a leftover
    // idSpr would refer to nothing meaningful, so it is emptied.
    if (corrOperAnalyticKind() <= 0) clearRowAnalytic();
}

void TcsFormBankPPImport::tvGridColumn13PropertiesButtonClick() {
    qx::db::DataSet& row = *cds;
    pcCorrOper->SetIdValue(row.fieldByName("idTypeOper").asInteger());
    // The queries are prepared again only when the kind changes. With the picker on kind 2 and a
    // row of kind 5, it switches to 5 and prepares; the next row of kind 5 skips this.
    if (int kind = corrOperAnalyticKind(); kind != pcCorrAnalit->IdTypeSpr()) {
        pcCorrAnalit->SetIdTypeSpr(kind);
        pcCorrAnalit->PrepareQueries();
    }
    // The id is set after the kind, because idSpr identifies a record within the reference of that
    // kind.
    pcCorrAnalit->SetIdValue(row.fieldByName("idSpr").asInteger());
    // The object has no analytic, so the picker is not opened and the row is emptied instead.
    if (pcCorrAnalit->IdTypeSpr() <= 0) {
        clearRowAnalytic();
        return;
    }
    pcCorrAnalit->OnButtonClick();
    row.edit();
    // Unlike the object column, leaving the picker without a positive id empties the analytic: the
    // row gets 0 and an empty name.
    const bool chosen = pcCorrAnalit->IdValue() > 0;
    row.fieldByName("idSpr").setAsInteger(chosen ? pcCorrAnalit->IdValue() : 0);
    row.fieldByName("NameSpr").setAsString(chosen ? pcCorrAnalit->EditNameText() : std::string());
    row.post();
}

void TcsFormBankPPImport::csDbNavigatorBtnExit() { close(); }

void TcsFormBankPPImport::BDBGridGetIconIndex(int Row, int& Index) { Index = csInsertRecord->GetMarkIconIndex(Row); }

// Keys are forwarded only once csInsertRecord has a FieldId. Key goes on by reference, so a change
// made by GridKeyDown reaches the caller.
void TcsFormBankPPImport::BDBGridKeyDown(KeyCode& Key, ShiftState Shift) {
    if (!csInsertRecord->FieldId().empty()) csInsertRecord->GridKeyDown(Key, Shift);
}

namespace {

using qx::script::ClassInfo;
using qx::script::Unit;
using qx::script::host::Reg;
using qx::script::host::Self;

// Turns a script value into the form, raising a script error when it no longer yields one. The
// property getters all pass through here, so a script that reads F.cds after F.Free gets that
// error instead of a dead object.
TcsFormBankPPImport& formOf(Self v) {
    auto* f = qx::script::componentAs<TcsFormBankPPImport>(v);
    if (!f) qx::script::raiseError("Объект TcsFormBankPPImport не существует", "EAccessViolation");
    return *f;
}

// The rows as one reference for as long as the dialog lives: what a script
// takes from it (F.cds.FieldDefs) holds on to the reference it came from.
Variant rowsRef(TcsFormBankPPImport& f) {
    static std::map<const TcsFormBankPPImport*, std::pair<std::weak_ptr<void>, Variant>> refs;
    // Entries are keyed by address, and a new dialog may be allocated where a destroyed one stood.
    // Dropping expired entries first keeps it from receiving the old dialog's reference.
    std::erase_if(refs, [](const auto& e) { return e.second.first.expired(); });
    auto& e = refs[&f];
    // A freshly inserted entry has an empty weak_ptr, which counts as expired, so this fills it on
    // first use; later calls return the stored reference.
    if (e.first.expired()) e = {f.lifeToken(), qx::script::trackedObject(f.cds.get(), "TClientDataSet", f.lifeToken(), "TDataSet")};
    return e.second;
}

class FormBankPPImportScript : public qx::script::Module {
public:
    explicit FormBankPPImportScript(Unit& u) : unit_(u) {
        // Everything registered until the mark is reset at the end of the constructor belongs to
        // this module, and the destructor removes it by the same pointer. New registrations must
        // stay between the two calls.
        u.setOwnerMark(this);
        Reg r{u};
        ClassInfo* c = u.findClass("TcsFormBankPPImport");
        if (!c) c = u.addClass("TcsFormBankPPImport", "TcsForm");
        r.ctor(c, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
            qx::ui::Component* owner = a.empty() ? nullptr : qx::script::componentOf(a.at(0));
            auto* f = new TcsFormBankPPImport(owner);
            // created() is called only after the constructor has finished, when the controls
            // exist.
            f->created();
            // Without an owner the dialog belongs to the script's reference.
            return qx::script::componentRef(f, owner == nullptr);
        });
        using F = TcsFormBankPPImport;
        // The getter is stored in the property and runs on each read, so it must take the form as
        // its argument and not capture one.
        auto part = [&](const char* name, const char* type, std::function<qx::ui::Component*(F&)> get) {
            r.prop(c, name, type, [get = std::move(get)](Self v) { return qx::script::componentRef(get(formOf(v))); });
        };
        part("btnLoadFile", "TcxButton", [](F& f) { return f.btnLoadFile; });
        part("btnImportData", "TcxButton", [](F& f) { return f.btnImportData; });
        part("pnlBottom", "TPanel", [](F& f) { return f.pnlBottom; });
        part("pnlFile", "TPanel", [](F& f) { return f.pnlFile; });
        part("pnlParams", "TPanel", [](F& f) { return f.pnlParams; });
        part("edtDateBegin", "TcxDateEdit", [](F& f) { return f.edtDateBegin; });
        // Script names can differ from the members: FileOpenDialog is OpenDialog and Grid is grid.
        // The type strings are likewise the names scripts see, not the C++ classes.
        part("FileOpenDialog", "TcsOpenDialog", [](F& f) { return f.OpenDialog; });
        part("edtDateEnd", "TcxDateEdit", [](F& f) { return f.edtDateEnd; });
        part("edtFileName", "TcxMRUEdit", [](F& f) { return f.edtFileName; });
        part("pcTypeOper", "TcsPanelCode", [](F& f) { return f.pcTypeOper; });
        part("pcAnalit", "TShopCommonSprPanelCode", [](F& f) { return f.pcAnalit; });
        part("cmbKindProgram", "TcxComboBox", [](F& f) { return f.cmbKindProgram; });
        part("pnlInsert", "TPanel", [](F& f) { return f.pnlInsert; });
        part("Grid", "TqxDBGrid", [](F& f) { return f.grid; });
        part("FormLayout", "TFormLayout", [](F& f) { return f.FormLayout; });
        part("csInsertRecord", "TcsInsertRecord", [](F& f) { return f.csInsertRecord; });
        part("pcAccount", "TShopAnyTableSprPanelCode", [](F& f) { return f.pcAccount; });
        r.prop(c, "Query", "TcsQuery", [](Self v) { return ScriptFormQueryRef(formOf(v).Query); });
        // DataSource and ds are members held by value, not component pointers, so they need their
        // own wrapper instead of part.
        r.prop(c, "DataSource", "TDataSource", [](Self v) { return qx::script::dataSourceRef(&formOf(v).DataSource); });
        r.prop(c, "ds", "TDataSource", [](Self v) { return qx::script::dataSourceRef(&formOf(v).ds); });
        r.prop(c, "cds", "TClientDataSet", [](Self v) { return rowsRef(formOf(v)); });
        u.setOwnerMark(nullptr);
    }
    ~FormBankPPImportScript() override { unit_.removeByOwner(this); }

private:
    Unit& unit_;
};

} // namespace

void RegisterFormBankPPImportScriptClass() {
    // Each Unit gets its own module instance, which keeps a reference to that unit for the removal
    // in its destructor.
    qx::script::registerModuleClass("TcsFormBankPPImportScript", [](Unit& u) { return std::make_unique<FormBankPPImportScript>(u); });
}
