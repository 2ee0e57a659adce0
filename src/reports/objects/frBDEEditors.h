#pragma once

// The designer's editors of the report data objects: the field list, the
// master-detail link of a table, the SQL text of a query (in the code memo,
// with a check against its database) and the query's parameters (type,
// bound expression or the master's field). Each is a form of the form
// model the designer's inspector opens; they run headless as well.

#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "reports/objects/frBDEDataset.h"

class TcsSyntaxMemo;

namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class Label;
class ListBox;
class RadioGroup;
} // namespace qx::ui

namespace qx::report {
class TfrDesigner;
class TfrView;
} // namespace qx::report

namespace qx::reports {

// Inspector editors (TfrPropertyInfo::Editor).
void EditDataObjectFields(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditMasterFieldsLink(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditQuerySql(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditQueryParams(qx::report::TfrDesigner& designer, qx::report::TfrView& object);

// Whether the statement compiles against the query's database (no row is
// read); false with the database's message.
bool CheckQuerySql(const TfrBDEQuery& query, const std::string& sql, std::string& error);

// The field list: the fields in order ("NAME", "SUM (fkCalculated)",
// "PARTNER (fkLookup)"); "Добавить поля" adds the source's fields not listed
// yet, "Новое поле" a field described in TfrFieldCardForm, "Удалить" the
// chosen one. OK keeps the list; Cancel drops the changes.
class TfrDBFieldsEditorForm : public qx::ui::Form {
public:
    explicit TfrDBFieldsEditorForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrDBFieldsEditorForm"; }
    QX_ANCESTRY(TfrDBFieldsEditorForm, qx::ui::Form)

    qx::ui::ListBox* lstFields = nullptr;
    qx::ui::Button* btnAddAll = nullptr;
    qx::ui::Button* btnNew = nullptr;
    qx::ui::Button* btnDelete = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(TfrBDEDataset& object);
    std::vector<DataObjectField> Fields;
    void AddSourceFields();
    void NewField();
    void DeleteField();

private:
    void fill();
    TfrBDEDataset* object_ = nullptr;
};

// One field: name, type, kind (data, calculated, lookup) and, for a lookup
// field, its key fields, the dataset looked into, its key and result fields.
class TfrFieldCardForm : public qx::ui::Form {
public:
    explicit TfrFieldCardForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrFieldCardForm"; }
    QX_ANCESTRY(TfrFieldCardForm, qx::ui::Form)

    qx::ui::Edit* edtName = nullptr;
    qx::ui::ComboBox* cmbType = nullptr;
    qx::ui::Edit* edtSize = nullptr;
    qx::ui::RadioGroup* rgKind = nullptr;
    qx::ui::Edit* edtKeyFields = nullptr;
    qx::ui::ComboBox* cmbDataSet = nullptr;
    qx::ui::Edit* edtLookupKeyFields = nullptr;
    qx::ui::Edit* edtResultField = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(const std::vector<std::string>& datasets);
    // The field described; false (with the message box) when the
    // description is not complete.
    bool Take(DataObjectField& field);
};

// The master-detail link of a table: pairs of a detail field and a master
// field, kept as "DETAIL=MASTER;...".
class TfrBDEFieldsLinkForm : public qx::ui::Form {
public:
    explicit TfrBDEFieldsLinkForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrBDEFieldsLinkForm"; }
    QX_ANCESTRY(TfrBDEFieldsLinkForm, qx::ui::Form)

    qx::ui::ListBox* lstDetail = nullptr;
    qx::ui::ListBox* lstMaster = nullptr;
    qx::ui::ListBox* lstLinks = nullptr;
    qx::ui::Button* btnAdd = nullptr;
    qx::ui::Button* btnClear = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(const std::vector<std::string>& detailFields, const std::vector<std::string>& masterFields,
              const std::string& links);
    void AddLink();
    std::string Links() const;
};

// The SQL text in the code memo; "Проверить" checks it against the query's
// database.
class TfrDBSQLEditorForm : public qx::ui::Form {
public:
    explicit TfrDBSQLEditorForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrDBSQLEditorForm"; }
    QX_ANCESTRY(TfrDBSQLEditorForm, qx::ui::Form)

    TcsSyntaxMemo* memSql = nullptr;
    // The fields the statement gives, fetched from its database.
    qx::ui::ListBox* lstFields = nullptr;
    qx::ui::Button* btnCheck = nullptr;
    qx::ui::Button* btnBuilder = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(const TfrBDEQuery& query);
    // "Запрос составлен правильно" or the database's message, in a box.
    void Check();
    // The visual query builder over the query's database; its statement replaces the text.
    void Build();
    // Fills the field list; false with the database's message.
    bool FetchFields(std::string& error);
    std::string Sql() const;

private:
    const TfrBDEQuery* query_ = nullptr;
};

// The parameters of a query: each parameter name once, its type, and either
// an expression ("Значение:") or the master's field of the same name.
class TfrBDEParamsForm : public qx::ui::Form {
public:
    explicit TfrBDEParamsForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrBDEParamsForm"; }
    QX_ANCESTRY(TfrBDEParamsForm, qx::ui::Form)

    qx::ui::ListBox* lstParams = nullptr;
    qx::ui::ComboBox* cmbType = nullptr;
    qx::ui::RadioGroup* rgValue = nullptr;  // 0 the value, 1 the master
    qx::ui::Edit* edtValue = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(TfrBDEQuery& query);
    // The parameter the list shows chosen.
    void ShowParam();
    void TypeChosen();
    void ValueKindChosen();
    void StoreValue();

private:
    int current() const;
    TfrBDEQuery* query_ = nullptr;
    bool showing_ = false;
};

} // namespace qx::reports
