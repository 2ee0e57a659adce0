#pragma once

// TfrQueryBuilderForm "Построитель запросов": the visual query builder over
// the database catalogue. Tables are added from the catalogue's list, their
// fields ticked in the tree, a join drawn from a field of one table to a
// field of another, conditions compare a field with a parameter, and the
// order is chosen; a statement it wrote before is read back when it is
// opened again; the statement it writes is shown as it grows and OK
// hands it to the window that opened it (the SQL editor of a query object,
// or any window that edits SQL text).
//
//   std::string sql = edit->text();
//   if (RunQueryBuilder(sql)) edit->setText(sql);

#include <memory>
#include <string>

#include "core/report/QueryBuilder.h"
#include "platform/ui/Form.h"

namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class ListBox;
class Memo;
class TreeNode;
class TreeView;
} // namespace qx::ui

class TfrQueryBuilderForm : public qx::ui::Form {
public:
    explicit TfrQueryBuilderForm(qx::ui::Component* owner = nullptr);
    ~TfrQueryBuilderForm() override;
    std::string className() const override { return "TfrQueryBuilderForm"; }
    QX_ANCESTRY(TfrQueryBuilderForm, qx::ui::Form)

    qx::ui::ListBox* lstCatalogue = nullptr;
    qx::ui::Button* btnAddTable = nullptr;
    qx::ui::Button* btnRemoveTable = nullptr;
    // Added tables with their fields, a check box each.
    qx::ui::TreeView* tvTables = nullptr;
    qx::ui::ComboBox* cmbJoinFrom = nullptr;
    qx::ui::ComboBox* cmbJoinTo = nullptr;
    qx::ui::Button* btnJoin = nullptr;
    qx::ui::ComboBox* cmbCondField = nullptr;
    qx::ui::ComboBox* cmbCondOp = nullptr;
    qx::ui::Edit* edtCondParam = nullptr;
    qx::ui::Button* btnCondition = nullptr;
    qx::ui::ComboBox* cmbOrderField = nullptr;
    qx::ui::CheckBox* chkDescending = nullptr;
    qx::ui::Button* btnOrder = nullptr;
    qx::ui::Memo* memSql = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    // The builder over the catalogue of a connection (empty: the main one).
    void Show(const std::string& databaseName, const std::string& sql);
    qx::report::QueryBuilderModel& Model() { return *model_; }

    void AddTable();
    void RemoveTable();
    void AddJoin();
    void AddCondition();
    void AddOrder();
    std::string Sql() const;

private:
    void refresh();
    // "TABLE.FIELD" of a combo's chosen item; false when none.
    static bool fieldOf(const qx::ui::ComboBox& combo, std::string& table, std::string& field);
    std::unique_ptr<qx::report::QueryBuilderModel> model_;
    bool refreshing_ = false;
};

// Opens the builder on the text; true with the statement it wrote in `sql`.
bool RunQueryBuilder(std::string& sql, const std::string& databaseName = {});
