/*
 * Implements the designer's dialogs for report data objects: declared fields, master-detail links,
 * SQL text and query parameters. Each Edit... function checks the object's class, runs a modal
 * form through runEditor and takes over the result when the user presses OK. The field, link and
 * SQL forms work on their own copy, so Cancel has nothing to undo; the parameter form writes
 * straight into the query, and its caller restores a saved list instead. Field names and SQL
 * checks come from the real data source, which is opened for a moment or asked to describe the
 * statement.
 */
#include "reports/objects/frBDEEditors.h"
#include "reports/objects/frQueryBuilder.h"

#include <algorithm>

#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "script/editor/csSyntaxMemo.h"

using namespace qx::ui;
using namespace qx::report;
using qx::db::FieldDef;
using qx::db::splitFieldNames;

namespace qx::reports {

namespace {

// The two buttons come back through the reference parameters. Their modal results are what
// runEditor hands on, and the callers store changes only on mr::Ok. Cancel starts 91 to the right:
// a width of 85 and a gap of 6.
void bdeOkCancel(Form& f, Button*& ok, Button*& cancel, int left, int top) {
    ok = f.add<Button>("btnOk");
    ok->setCaption("OK");
    ok->setGlyph("CSBBOK");
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    ok->setBounds(left, top, 85, 27);
    cancel = f.add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setGlyph("CSBBCANCEL");
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    cancel->setBounds(left + 91, top, 85, 27);
}

// Shows a form made for one task and frees it; the result of its modal run.
template <class F, class Prepare>
ModalResult runEditor(const char* name, Prepare&& prepare, std::function<void(F&, ModalResult)> after = {}) {
    auto* form = app().createForm<F>(name);
    // The form may be freed while its modal loop runs; the watch then turns false, and neither the
    // callback nor release touches the dead pointer.
    Watch<Form> self(form);
    ModalResult result = mr::Cancel;
    try {
        prepare(*form);
        result = form->showModal();
        // Runs before the release because the callbacks read their result from the form's
        // controls.
        if (self && after) after(*form, result);
    } catch (...) {
        // An exception from the preparation, the modal run or the callback must not leave the form
        // behind, so it is released before the error goes on.
        if (self) form->release();
        throw;
    }
    if (self) form->release();
    return result;
}

// The suffix is for display only: a calculated field Total is listed as "Total (fkCalculated)".
// Code that needs the field takes it from Fields by position, not from this text.
std::string fieldCaption(const DataObjectField& f) {
    switch (f.FieldKind) {
    case DataObjectField::Kind::Calculated: return f.Name + " (fkCalculated)";
    case DataObjectField::Kind::Lookup: return f.Name + " (fkLookup)";
    default: return f.Name;
    }
}

// The fields the object's source gives, read with the dataset opened for a
// moment (a query with its neutral parameter values).
std::vector<FieldDef> sourceFieldDefs(TfrBDEDataset& object) {
    // An error is shown here and not passed on, so callers get an empty list and carry on; a
    // missing dataset gives an empty list without a message.
    qx::db::DataSet* data = object.Data();
    if (!data) return {};
    const bool wasOpen = data->active();
    std::vector<FieldDef> defs;
    try {
        if (!wasOpen) data->open();
        defs = data->fieldDefs();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Reached after an error too, so a dataset that was closed before the call is closed after it,
    // and one that was open stays open.
    if (!wasOpen) data->close();
    return defs;
}

} // namespace

// Returns true with an empty error text, or false with the message of whatever failed. The
// statement tested is the one passed in, not the one stored in the query, so unsaved text can be
// checked.
bool CheckQuerySql(const TfrBDEQuery& query, const std::string& sql, std::string& error) {
    error.clear();
    try {
        qx::db::Params params;
        // Parameters have no values at this point, so each gets null: "where Code = :Code" is
        // tried with Code = null. Only the local branch uses them; the main connection is asked to
        // describe the bare text.
        for (const std::string& n : qx::db::sqlParamNames(sql)) params.set(n, qx::db::Value::null());
        if (query.OnMainConnection()) {
            TcsQuery q;
            q.SetDatabaseName(MainConnectionName);
            (void)q.Provider().describe(sql);
        } else {
            qx::db::LocalDatabase* local = FindLocalDatabase(query.DatabaseName());
            if (!local) throw qx::db::DbError("Нет соединения с базой данных " + query.DatabaseName());
            (void)local->openCursor(sql, params);
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

// ---- the field list

TfrDBFieldsEditorForm::TfrDBFieldsEditorForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(330, 300);
    lstFields = add<ListBox>("lstFields");
    lstFields->setBounds(8, 8, 210, 250);
    btnAddAll = add<Button>("btnAddAll");
    btnAddAll->setCaption("Добавить поля");
    btnAddAll->setBounds(226, 8, 96, 25);
    btnNew = add<Button>("btnNew");
    btnNew->setCaption("Новое поле");
    btnNew->setBounds(226, 40, 96, 25);
    btnDelete = add<Button>("btnDelete");
    btnDelete->setCaption("Удалить");
    btnDelete->setBounds(226, 72, 96, 25);
    bdeOkCancel(*this, btnOk, btnCancel, 140, 266);
    btnAddAll->OnClick = [this](Component*) { AddSourceFields(); };
    btnNew->OnClick = [this](Component*) { NewField(); };
    btnDelete->OnClick = [this](Component*) { DeleteField(); };
}

void TfrDBFieldsEditorForm::Show(TfrBDEDataset& object) {
    // The form keeps a plain pointer, so the object has to outlive it; until it is set, the add
    // and new buttons do nothing.
    object_ = &object;
    setCaption(object.Name + " - поля");
    // Works on a copy; the object gets the list back only when EditDataObjectFields sees OK.
    Fields = object.Fields;
    fill();
}

void TfrDBFieldsEditorForm::fill() {
    std::vector<std::string> names;
    for (const DataObjectField& f : Fields) names.push_back(fieldCaption(f));
    // Taken before the items are replaced, so the selection stays near its place. With three
    // fields and the last one (index 2) deleted, two names remain and the clamp gives 1. No
    // selection (-1) becomes 0, while an empty list is handled apart because the clamp would have
    // no valid range.
    const int keep = lstFields->itemIndex();
    lstFields->setItems(names);
    lstFields->setItemIndex(names.empty() ? -1 : std::clamp(keep, 0, static_cast<int>(names.size()) - 1));
    btnDelete->setEnabled(!names.empty());
}

void TfrDBFieldsEditorForm::AddSourceFields() {
    if (!object_) return;
    for (const FieldDef& d : sourceFieldDefs(*object_)) {
        // Names are compared without regard to case, so a declared "Name" keeps a source field
        // "NAME" from being added again. Existing entries keep their type and kind, which makes
        // repeated presses harmless.
        const bool listed = std::any_of(Fields.begin(), Fields.end(), [&](const DataObjectField& f) {
            return UpperCaseRus(f.Name) == UpperCaseRus(d.name);
        });
        if (!listed) Fields.push_back({d.name, d.type, d.size, DataObjectField::Kind::Data, {}, {}, {}, {}});
    }
    fill();
}

void TfrDBFieldsEditorForm::NewField() {
    if (!object_) return;
    // The object itself is left out of the choice, so a lookup field cannot be pointed at its own
    // dataset.
    const std::vector<std::string> datasets = TfrBDEDataset::DatasetNames(object_->Report(), object_);
    runEditor<TfrFieldCardForm>(
        "frFieldCardForm", [&](TfrFieldCardForm& f) { f.Show(datasets); },
        [this](TfrFieldCardForm& f, ModalResult r) {
            DataObjectField field;
            // Take shows its own message when the input is not usable; the list then stays as it
            // was.
            if (r == mr::Ok && f.Take(field)) {
                Fields.push_back(std::move(field));
                lstFields->setItemIndex(static_cast<int>(Fields.size()) - 1);
                fill();
            }
        });
}

void TfrDBFieldsEditorForm::DeleteField() {
    const int i = lstFields->itemIndex();
    // Row i of the list is element i of Fields, because fill writes them in the same order; with
    // nothing selected there is nothing to erase.
    if (i < 0 || i >= static_cast<int>(Fields.size())) return;
    Fields.erase(Fields.begin() + i);
    fill();
}

TfrFieldCardForm::TfrFieldCardForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setPosition(FormPosition::ScreenCenter);
    setCaption("Новое поле");
    setClientSize(330, 290);
    auto label = [this](const char* name, const char* text, int top) {
        auto* l = add<Label>(name);
        l->setCaption(text);
        l->setBounds(8, top + 3, 120, 13);
    };
    label("lblName", "Имя", 8);
    edtName = add<Edit>("edtName");
    edtName->setBounds(130, 8, 190, 21);
    label("lblType", "Тип", 36);
    cmbType = add<ComboBox>("cmbType");
    cmbType->setStyle(ComboBox::Style::DropDownList);
    // Take passes the chosen text to FieldTypeFromText, so each entry has to be a name that
    // function knows.
    cmbType->setItems({"String", "SmallInt", "Integer", "LargeInt", "Float", "Currency", "Boolean", "Date", "Time",
                       "DateTime", "Memo", "Blob"});
    cmbType->setItemIndex(0);
    cmbType->setBounds(130, 36, 190, 21);
    label("lblSize", "Размер", 64);
    edtSize = add<Edit>("edtSize");
    edtSize->setBounds(130, 64, 60, 21);
    rgKind = add<RadioGroup>("rgKind");
    rgKind->setCaption("Вид поля");
    rgKind->setItems({"Данные", "Вычисляемое", "Подстановка"});
    rgKind->setColumns(3);
    rgKind->setItemIndex(0);
    rgKind->setBounds(8, 92, 312, 40);
    label("lblKeyFields", "Ключевые поля", 140);
    edtKeyFields = add<Edit>("edtKeyFields");
    edtKeyFields->setBounds(130, 140, 190, 21);
    label("lblDataSet", "Набор данных", 168);
    cmbDataSet = add<ComboBox>("cmbDataSet");
    cmbDataSet->setStyle(ComboBox::Style::DropDownList);
    cmbDataSet->setBounds(130, 168, 190, 21);
    label("lblLookupKeys", "Поля поиска", 196);
    edtLookupKeyFields = add<Edit>("edtLookupKeyFields");
    edtLookupKeyFields->setBounds(130, 196, 190, 21);
    label("lblResult", "Поле результата", 224);
    edtResultField = add<Edit>("edtResultField");
    edtResultField->setBounds(130, 224, 190, 21);
    bdeOkCancel(*this, btnOk, btnCancel, 140, 256);
}

// Only the choice of datasets is supplied from outside; the other controls start as the
// constructor set them.
void TfrFieldCardForm::Show(const std::vector<std::string>& datasets) { cmbDataSet->setItems(datasets); }

// Checks the size, then the name, then the lookup parts, and stops at the first problem with a
// message. The field is filled along the way, so after false its content is incomplete and must be
// dropped.
bool TfrFieldCardForm::Take(DataObjectField& field) {
    field = {};
    field.Name = edtName->text();
    field.Type = FieldTypeFromText(cmbType->itemIndex() >= 0 ? cmbType->items()[static_cast<size_t>(cmbType->itemIndex())] : "");
    try {
        // An empty size means 0, and numbers are forced into 0..32765: "40000" gives 32765 and
        // "-5" gives 0. Text that is no number, or one too large for int, makes stoi throw and
        // ends in the message below.
        field.Size = edtSize->text().empty() ? 0 : std::clamp(std::stoi(edtSize->text()), 0, 32765);
    } catch (...) {
        ShowError("Размер поля - целое число");
        return false;
    }
    const int kind = rgKind->itemIndex();
    // Follows the order of the radio items: 1 is calculated, 2 is lookup, and anything else, no
    // choice included, is a data field.
    field.FieldKind = kind == 1 ? DataObjectField::Kind::Calculated
                      : kind == 2 ? DataObjectField::Kind::Lookup
                                  : DataObjectField::Kind::Data;
    if (field.Name.empty()) {
        ShowError("Не задано имя поля");
        return false;
    }
    // The four link texts are read for a lookup field only, and all four are required; whatever
    // was typed there for another kind is ignored.
    if (field.FieldKind == DataObjectField::Kind::Lookup) {
        field.KeyFields = edtKeyFields->text();
        const int ds = cmbDataSet->itemIndex();
        field.LookupDataSet = ds >= 0 ? cmbDataSet->items()[static_cast<size_t>(ds)] : std::string();
        field.LookupKeyFields = edtLookupKeyFields->text();
        field.LookupResultField = edtResultField->text();
        if (field.KeyFields.empty() || field.LookupDataSet.empty() || field.LookupKeyFields.empty() ||
            field.LookupResultField.empty()) {
            ShowError("Для поля подстановки нужны ключевые поля, набор данных, поля поиска и поле результата");
            return false;
        }
    }
    return true;
}

void EditDataObjectFields(TfrDesigner& designer, TfrView& object) {
    auto* data = dynamic_cast<TfrBDEDataset*>(&object);
    if (!data) return;
    // The dataset is closed while its fields change and opened again afterwards.
    const bool wasOpen = data->Active();
    // RefreshFields applies the declared fields to a closed dataset, so closing comes first.
    // Data() is null while a table's database is unknown, and the fields can still be edited then.
    if (data->Data()) data->Data()->close();
    runEditor<TfrDBFieldsEditorForm>(
        "frDBFieldsEditorForm", [&](TfrDBFieldsEditorForm& f) { f.Show(*data); },
        [&](TfrDBFieldsEditorForm& f, ModalResult r) {
            if (r != mr::Ok) return;
            designer.BeforeChange();
            data->Fields = f.Fields;
            data->RefreshFields();
            designer.AfterChange();
        });
    // Runs after Cancel as well, since the dataset was closed before the form appeared. If it
    // cannot open, with the new fields for instance, the message is shown and the edited list
    // stays in the object.
    if (wasOpen) {
        try {
            data->SetActive(true);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
}

// ---- the master-detail link

TfrBDEFieldsLinkForm::TfrBDEFieldsLinkForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setPosition(FormPosition::ScreenCenter);
    setCaption("Связь полей");
    setClientSize(420, 300);
    lstDetail = add<ListBox>("lstDetail");
    lstDetail->setBounds(8, 8, 130, 120);
    btnAdd = add<Button>("btnAdd");
    btnAdd->setCaption("Добавить");
    btnAdd->setBounds(146, 50, 128, 25);
    lstMaster = add<ListBox>("lstMaster");
    lstMaster->setBounds(282, 8, 130, 120);
    lstLinks = add<ListBox>("lstLinks");
    lstLinks->setBounds(8, 136, 404, 116);
    btnClear = add<Button>("btnClear");
    btnClear->setCaption("Очистить");
    btnClear->setBounds(8, 266, 85, 27);
    bdeOkCancel(*this, btnOk, btnCancel, 236, 266);
    btnAdd->OnClick = [this](Component*) { AddLink(); };
    btnClear->OnClick = [this](Component*) { lstLinks->setItems({}); };
}

void TfrBDEFieldsLinkForm::Show(const std::vector<std::string>& detailFields, const std::vector<std::string>& masterFields,
                                const std::string& links) {
    lstDetail->setItems(detailFields);
    lstMaster->setItems(masterFields);
    lstDetail->setItemIndex(detailFields.empty() ? -1 : 0);
    lstMaster->setItemIndex(masterFields.empty() ? -1 : 0);
    std::vector<std::string> pairs;
    // A link with a single name stands for the same field on both sides. "Id;Code=LabelCode" is
    // listed as "Id=Id" and "Code=LabelCode", so every row has the form detail=master.
    for (const std::string& p : splitFieldNames(links))
        pairs.push_back(p.find('=') == std::string::npos ? p + "=" + p : p);
    lstLinks->setItems(pairs);
}

// The detail field goes left of the equals sign and the master field right of it. Both lists need
// a selection, which an empty list cannot have.
void TfrBDEFieldsLinkForm::AddLink() {
    const int d = lstDetail->itemIndex(), m = lstMaster->itemIndex();
    if (d < 0 || m < 0) return;
    lstLinks->addItem(lstDetail->items()[static_cast<size_t>(d)] + "=" + lstMaster->items()[static_cast<size_t>(m)]);
}

// The reverse of Show: rows joined by semicolons, as in "Id=Id;Code=LabelCode". A cleared list
// gives an empty text, which removes the link.
std::string TfrBDEFieldsLinkForm::Links() const {
    std::string out;
    for (const std::string& l : lstLinks->items()) out += (out.empty() ? "" : ";") + l;
    return out;
}

void EditMasterFieldsLink(TfrDesigner& designer, TfrView& object) {
    auto* table = dynamic_cast<TfrBDETable*>(&object);
    if (!table) return;
    // The master has to be a data object of the report; for a name that gives none, such as a
    // dataset supplied by the program, the dialog does not open.
    TfrBDEDataset* master = FindDataObject(table->Report(), table->MasterSource());
    if (!master) return;
    // Both field lists are read before the form is created. A source that cannot be opened shows
    // its error and gives an empty list, but the existing links can still be seen and cleared.
    const std::vector<FieldDef> detailDefs = sourceFieldDefs(*table), masterDefs = sourceFieldDefs(*master);
    std::vector<std::string> detail, masterNames;
    for (const FieldDef& d : detailDefs) detail.push_back(d.name);
    for (const FieldDef& d : masterDefs) masterNames.push_back(d.name);
    runEditor<TfrBDEFieldsLinkForm>(
        "frBDEFieldsLinkForm", [&](TfrBDEFieldsLinkForm& f) { f.Show(detail, masterNames, table->MasterFields()); },
        [&](TfrBDEFieldsLinkForm& f, ModalResult r) {
            if (r != mr::Ok) return;
            designer.BeforeChange();
            table->SetMasterFields(f.Links());
            designer.AfterChange();
        });
}

// ---- the SQL text

TfrDBSQLEditorForm::TfrDBSQLEditorForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Sizeable);
    setPosition(FormPosition::ScreenCenter);
    setCaption("Текст запроса SQL");
    setClientSize(700, 360);
    memSql = add<TcsSyntaxMemo>("memSql");
    memSql->SetSyntaxType(stSQL);
    memSql->setBounds(8, 8, 504, 304);
    lstFields = add<ListBox>("lstFields");
    lstFields->setBounds(520, 8, 172, 304);
    btnCheck = add<Button>("btnCheck");
    btnCheck->setCaption("Проверить");
    btnCheck->setBounds(8, 322, 100, 27);
    btnBuilder = add<Button>("btnBuilder");
    btnBuilder->setCaption("Построитель...");
    btnBuilder->setBounds(116, 322, 110, 27);
    bdeOkCancel(*this, btnOk, btnCancel, 336, 322);
    btnCheck->OnClick = [this](Component*) { Check(); };
    btnBuilder->OnClick = [this](Component*) { Build(); };
}

// Lists the columns the text in the memo would give, saved or not. The list is emptied first, so
// after a failure it never shows columns of an earlier statement.
bool TfrDBSQLEditorForm::FetchFields(std::string& error) {
    lstFields->setItems({});
    if (!query_) return false;
    error.clear();
    try {
        std::vector<std::string> names;
        const std::string sql = Sql();
        if (query_->OnMainConnection()) {
            TcsQuery q;
            q.SetDatabaseName(MainConnectionName);
            for (const auto& d : q.Provider().describe(sql)) names.push_back(d.name);
        } else {
            qx::db::LocalDatabase* local = FindLocalDatabase(query_->DatabaseName());
            if (!local) throw qx::db::DbError("Нет соединения с базой данных " + query_->DatabaseName());
            qx::db::Params params;
            // Null for each parameter lets the local database open the statement without real
            // values; only the column names are wanted.
            for (const std::string& n : qx::db::sqlParamNames(sql)) params.set(n, qx::db::Value::null());
            for (const auto& d : local->openCursor(sql, params)->columns()) names.push_back(d.name);
        }
        lstFields->setItems(names);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

void TfrDBSQLEditorForm::Build() {
    if (!query_) return;
    std::string sql = Sql();
    // An empty database name stands for the main connection. The builder changes the local copy,
    // and when it returns false the memo is left alone.
    if (!RunQueryBuilder(sql, query_->OnMainConnection() ? std::string() : query_->DatabaseName())) return;
    memSql->setText(sql);
    ResetSyntaxMemo(*memSql);
    std::string error;
    // The error text is dropped on purpose of the call: a statement that cannot be read just
    // leaves the field list empty, and the Check button is there to show the reason.
    FetchFields(error);
}

void TfrDBSQLEditorForm::Show(const TfrBDEQuery& query) {
    // The query is only read through this pointer; the new text reaches it in EditQuerySql after
    // OK.
    query_ = &query;
    setCaption(query.Name + " - SQL");
    memSql->setText(query.SqlText());
    ResetSyntaxMemo(*memSql);
    std::string error;
    if (!query.SqlText().empty()) FetchFields(error);
}

std::string TfrDBSQLEditorForm::Sql() const { return memSql->text(); }

void TfrDBSQLEditorForm::Check() {
    if (!query_) return;
    std::string error;
    // FetchFields runs only when the check has passed, and both write to the same error text, so
    // the message belongs to the step that failed.
    if (CheckQuerySql(*query_, Sql(), error) && FetchFields(error)) ShowInfo("Запрос составлен правильно");
    else ShowError(error);
}

void EditQuerySql(TfrDesigner& designer, TfrView& object) {
    auto* query = dynamic_cast<TfrBDEQuery*>(&object);
    if (!query) return;
    runEditor<TfrDBSQLEditorForm>(
        "frDBSQLEditorForm", [&](TfrDBSQLEditorForm& f) { f.Show(*query); },
        [&](TfrDBSQLEditorForm& f, ModalResult r) {
            // An object that must not be modified can still have its SQL opened and tested; OK
            // then discards the text just as Cancel does.
            if (r != mr::Ok || (object.Restrictions & frrfDontModify)) return;
            designer.BeforeChange();
            // Defines the parameters again from the new text; a name that is still there keeps its
            // type, binding and expression.
            query->SetSqlText(f.Sql());
            designer.AfterChange();
        });
}

// ---- the parameters

TfrBDEParamsForm::TfrBDEParamsForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(400, 250);
    auto* box = add<Label>("lblParams");
    box->setCaption(frLoadStr(56110));
    box->setBounds(8, 8, 150, 13);
    lstParams = add<ListBox>("lstParams");
    lstParams->setBounds(8, 26, 150, 180);
    auto* typeLabel = add<Label>("lblType");
    typeLabel->setCaption(frLoadStr(56111));
    typeLabel->setBounds(170, 26, 100, 13);
    cmbType = add<ComboBox>("cmbType");
    cmbType->setStyle(ComboBox::Style::DropDownList);
    cmbType->setBounds(170, 44, 220, 21);
    rgValue = add<RadioGroup>("rgValue");
    // The order matters: ShowParam and ValueKindChosen take index 0 as a value from an expression
    // and index 1 as a value from the master data source.
    rgValue->setItems({frLoadStr(56113), frLoadStr(56115)});
    rgValue->setBounds(170, 74, 220, 70);
    edtValue = add<Edit>("edtValue");
    edtValue->setBounds(170, 150, 220, 21);
    edtValue->setHint(frLoadStr(53575));
    bdeOkCancel(*this, btnOk, btnCancel, 214, 216);
    lstParams->OnClick = [this](Component*) { ShowParam(); };
    lstParams->OnChange = [this](Component*) { ShowParam(); };
    cmbType->OnChange = [this](Component*) { TypeChosen(); };
    rgValue->OnClick = [this](Component*) { ValueKindChosen(); };
    rgValue->OnChange = [this](Component*) { ValueKindChosen(); };
    edtValue->OnExit = [this](Component*) { StoreValue(); };
    // Stores the last typed expression even if the edit has not lost the focus before the form
    // closes. A disabled edit belongs to an unbound parameter and has nothing to store.
    OnClose = [this](Component*, CloseAction&) {
        if (edtValue->enabled()) StoreValue();
    };
}

// Finds the selected parameter by name in the query's own list. Without a usable selection or a
// match it falls back to the first parameter, so with a query set, -1 means that it has no
// parameters.
int TfrBDEParamsForm::current() const {
    if (!query_) return -1;
    const int i = lstParams->itemIndex();
    if (i < 0 || i >= static_cast<int>(lstParams->items().size())) return query_->ParamCount() ? 0 : -1;
    const std::string& name = lstParams->items()[static_cast<size_t>(i)];
    for (int k = 0; k < query_->ParamCount(); ++k)
        if (query_->Params()[static_cast<size_t>(k)].Name == name) return k;
    return 0;
}

// From here on the controls change this query directly; the form keeps no copy of the parameters.
void TfrBDEParamsForm::Show(TfrBDEQuery& query) {
    query_ = &query;
    setCaption(query.Name + " " + frLoadStr(55301));
    std::vector<std::string> names;
    for (const auto& p : query.Params()) names.push_back(p.Name);
    lstParams->setItems(names);
    cmbType->setItems(ParamTypeNames());
    lstParams->setItemIndex(names.empty() ? -1 : 0);
    ShowParam();
}

void TfrBDEParamsForm::ShowParam() {
    const int i = current();
    if (i < 0) return;
    // Filling the controls can fire their change handlers. Without this flag, showing an unbound
    // parameter could run ValueKindChosen, and showing a type could write it back through
    // TypeChosen.
    showing_ = true;
    const ParamType type = query_->GetParamType(i);
    // The list index is the enum value, so ParamTypeNames must keep the order of ParamType: String
    // is 8 in both. Unknown has no entry in the list and shows as no selection.
    cmbType->setItemIndex(type == ParamType::Unknown ? -1 : static_cast<int>(type));
    edtValue->setText("");
    edtValue->setEnabled(false);
    if (query_->IsParamBound(i)) {
        edtValue->setText(query_->GetParamExpr(i));
        edtValue->setEnabled(true);
        rgValue->setItemIndex(0);
    } else {
        rgValue->setItemIndex(1);
    }
    showing_ = false;
}

void TfrBDEParamsForm::TypeChosen() {
    const int i = current();
    if (i < 0 || showing_) return;
    const int t = cmbType->itemIndex();
    query_->SetParamType(i, t < 0 ? ParamType::Unknown : static_cast<ParamType>(t));
    // Saves the expression together with the type, as the text in the edit may not have been
    // stored yet.
    if (edtValue->enabled()) StoreValue();
}

void TfrBDEParamsForm::ValueKindChosen() {
    const int i = current();
    if (i < 0 || showing_) return;
    if (rgValue->itemIndex() == 0) {
        // Binding stores an empty expression, so doing it to a parameter that is already bound
        // would wipe the text the user entered; a second event for the same choice must not do
        // that.
        if (!query_->IsParamBound(i)) query_->SetParamBound(i, true);
        edtValue->setEnabled(true);
    } else {
        // The edit is emptied and disabled before the binding goes, so that later handlers do not
        // take its text for an expression. Unbinding drops the stored expression: switching to the
        // master source and back starts from an empty one.
        edtValue->setText("");
        edtValue->setEnabled(false);
        query_->SetParamBound(i, false);
    }
}

void TfrBDEParamsForm::StoreValue() {
    const int i = current();
    // The query keeps an expression only while the parameter is bound, so a call for an unbound
    // one changes nothing.
    if (i >= 0) query_->SetParamExpr(i, edtValue->text());
}

void EditQueryParams(TfrDesigner& designer, TfrView& object) {
    auto* query = dynamic_cast<TfrBDEQuery*>(&object);
    if (!query || query->ParamCount() == 0) return;
    // The form edits the query in place, so the whole list is copied first. Any result other than
    // OK puts it back, with types, bindings and expressions.
    const std::vector<TfrBDEQuery::Param> saved = query->Params();
    runEditor<TfrBDEParamsForm>(
        "frBDEParamsForm", [&](TfrBDEParamsForm& f) { f.Show(*query); },
        [&](TfrBDEParamsForm&, ModalResult r) {
            if (r == mr::Ok) {
                designer.BeforeChange();
                designer.AfterChange();
            } else {
                query->SetParams(saved);
            }
        });
}

} // namespace qx::reports
