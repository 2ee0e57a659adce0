/*
 * Shows a modal dialog in which the user assembles an SQL statement from tables, ticked fields,
 * joins, conditions and sort fields. The handlers change a query model and then call refresh,
 * which rebuilds the tree, the field lists and the statement text from that model, so the model is
 * the one place where the query lives. RunQueryBuilder drives the sequence: it creates the form,
 * calls Show to make the model, runs the dialog and fetches the result.
 */
#include "reports/objects/frQueryBuilder.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TreeView.h"

using namespace qx::ui;
using qx::report::QueryBuilderModel;

// Only builds and wires the controls. The handlers use model_, which stays empty until Show
// creates it, so Show has to come before any user input.
TfrQueryBuilderForm::TfrQueryBuilderForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Sizeable);
    setPosition(FormPosition::ScreenCenter);
    setCaption("Построитель запросов");
    setClientSize(720, 520);
    auto label = [this](const char* name, const char* caption, int x, int y) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(x, y, 200, 14);
    };
    label("lblCatalogue", "Таблицы базы данных", 8, 6);
    lstCatalogue = add<ListBox>("lstCatalogue");
    lstCatalogue->setBounds(8, 22, 200, 250);
    lstCatalogue->OnDblClick = [this](Component*) { AddTable(); };
    btnAddTable = add<Button>("btnAddTable");
    btnAddTable->setCaption("Добавить >");
    btnAddTable->setBounds(8, 278, 96, 25);
    btnAddTable->OnClick = [this](Component*) { AddTable(); };
    btnRemoveTable = add<Button>("btnRemoveTable");
    btnRemoveTable->setCaption("< Убрать");
    btnRemoveTable->setBounds(112, 278, 96, 25);
    btnRemoveTable->OnClick = [this](Component*) { RemoveTable(); };
    label("lblTables", "Таблицы запроса и поля", 216, 6);
    tvTables = add<TreeView>("tvTables");
    tvTables->setBounds(216, 22, 240, 281);
    tvTables->setCheckBoxes(true);
    tvTables->OnCheck = [this](Component*, TreeNode* node) {
        // refresh sets check states itself, and the flag keeps those changes from being taken for
        // clicks and starting another rebuild. A node without a parent is a table, and ticking it
        // changes nothing in the model.
        if (refreshing_ || !node || !node->parent()) return;
        model_->TickField(node->parent()->text(), node->text(), node->checkState() == CheckState::Checked);
        // This clears the tree, so node must not be used after it.
        refresh();
    };
    // A join is drawn by dragging a field of one table onto a field of another.
    tvTables->setDragMode(DragMode::Automatic);
    tvTables->OnDragOver = [this](Component*, DragObject& drag, int x, int y, DragState, bool& accept) {
        const TreeNode* from = TreeView::draggedNode(drag);
        const TreeNode* to = tvTables->nodeAt(x, y);
        // Both ends must be field nodes, and their parents must differ: a field of Doc may go onto
        // a field of Goods, but not onto another field of Doc or onto a table node.
        accept = from && to && from->parent() && to->parent() && from->parent() != to->parent();
    };
    tvTables->OnDragDrop = [this](Component*, DragObject& drag, int x, int y) {
        const TreeNode* from = TreeView::draggedNode(drag);
        const TreeNode* to = tvTables->nodeAt(x, y);
        if (!from || !to || !from->parent() || !to->parent()) return;
        // A join the model turns down leaves the form as it was, without a message.
        if (model_->AddJoin(from->parent()->text(), from->text(), to->parent()->text(), to->text())) refresh();
    };
    label("lblJoin", "Связь полей", 464, 6);
    cmbJoinFrom = add<ComboBox>("cmbJoinFrom");
    cmbJoinFrom->setStyle(ComboBox::Style::DropDownList);
    cmbJoinFrom->setBounds(464, 22, 248, 22);
    cmbJoinTo = add<ComboBox>("cmbJoinTo");
    cmbJoinTo->setStyle(ComboBox::Style::DropDownList);
    cmbJoinTo->setBounds(464, 48, 248, 22);
    btnJoin = add<Button>("btnJoin");
    btnJoin->setCaption("Связать");
    btnJoin->setBounds(464, 74, 96, 25);
    btnJoin->OnClick = [this](Component*) { AddJoin(); };
    label("lblCondition", "Условие: поле, сравнение, параметр", 464, 108);
    cmbCondField = add<ComboBox>("cmbCondField");
    cmbCondField->setStyle(ComboBox::Style::DropDownList);
    cmbCondField->setBounds(464, 124, 248, 22);
    cmbCondOp = add<ComboBox>("cmbCondOp");
    cmbCondOp->setStyle(ComboBox::Style::DropDownList);
    cmbCondOp->setBounds(464, 150, 110, 22);
    // AddCondition uses the chosen position as an index into Operators(), so the items must stay
    // in exactly that order.
    cmbCondOp->setItems(QueryBuilderModel::Operators());
    cmbCondOp->setItemIndex(0);
    edtCondParam = add<Edit>("edtCondParam");
    edtCondParam->setBounds(580, 150, 132, 22);
    btnCondition = add<Button>("btnCondition");
    btnCondition->setCaption("Добавить условие");
    btnCondition->setBounds(464, 176, 130, 25);
    btnCondition->OnClick = [this](Component*) { AddCondition(); };
    label("lblOrder", "Сортировка", 464, 210);
    cmbOrderField = add<ComboBox>("cmbOrderField");
    cmbOrderField->setStyle(ComboBox::Style::DropDownList);
    cmbOrderField->setBounds(464, 226, 248, 22);
    chkDescending = add<CheckBox>("chkDescending");
    chkDescending->setCaption("По убыванию");
    chkDescending->setBounds(464, 252, 120, 20);
    btnOrder = add<Button>("btnOrder");
    btnOrder->setCaption("Добавить");
    btnOrder->setBounds(600, 250, 112, 25);
    btnOrder->OnClick = [this](Component*) { AddOrder(); };
    memSql = add<Memo>("memSql");
    memSql->setBounds(8, 312, 704, 164);
    memSql->setReadOnly(true);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("ОК");
    btnOk->setBounds(532, 486, 85, 25);
    // This value ends showModal and is what RunQueryBuilder compares with to accept the statement.
    btnOk->setModalResult(mr::Ok);
    btnOk->setDefault(true);
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(627, 486, 85, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
}

TfrQueryBuilderForm::~TfrQueryBuilderForm() = default;

void TfrQueryBuilderForm::Show(const std::string& databaseName, const std::string& sql) {
    // Each call starts with a new model, and an empty database name stands for the main
    // connection.
    model_ = std::make_unique<QueryBuilderModel>(ConnectionByName(databaseName.empty() ? MainConnectionName : databaseName));
    lstCatalogue->setItems(model_->CatalogueTables());
    if (!lstCatalogue->items().empty()) lstCatalogue->setItemIndex(0);
    // A statement the builder wrote before is read back to go on with; any
    // other text stays shown until the first table is added.
    const bool read = !sql.empty() && model_->Read(sql);
    refresh();
    // Must follow refresh, which would overwrite the memo with the model's own text.
    if (!sql.empty() && !read) memSql->setText(sql);
}

// Splits an item such as "Doc.IdDoc" at its first dot into "Doc" and "IdDoc". With nothing
// selected or no dot it returns false and leaves both outputs untouched.
bool TfrQueryBuilderForm::fieldOf(const ComboBox& combo, std::string& table, std::string& field) {
    const int i = combo.itemIndex();
    if (i < 0 || i >= static_cast<int>(combo.items().size())) return false;
    const std::string& item = combo.items()[static_cast<size_t>(i)];
    const size_t dot = item.find('.');
    if (dot == std::string::npos) return false;
    table = item.substr(0, dot);
    field = item.substr(dot + 1);
    return true;
}

void TfrQueryBuilderForm::refresh() {
    refreshing_ = true;
    {
        // The inner block ends the scope's batch of tree updates before the combo boxes are
        // filled.
        TreeView::UpdateScope scope(*tvTables);
        tvTables->clear();
        for (const std::string& t : model_->Tables()) {
            TreeNode* node = tvTables->add(nullptr, t);
            for (const std::string& f : model_->CatalogueFields(t)) {
                TreeNode* child = tvTables->add(node, f);
                child->setCheckState(model_->Ticked(t, f) ? CheckState::Checked : CheckState::Unchecked);
            }
            node->expand();
        }
    }
    std::vector<std::string> fields;
    for (const std::string& t : model_->Tables())
        for (const std::string& f : model_->CatalogueFields(t)) fields.push_back(t + "." + f);
    for (ComboBox* c : {cmbJoinFrom, cmbJoinTo, cmbCondField, cmbOrderField}) {
        // The position is read before setItems, which may reset it. The choice is kept by position
        // and not by text: position 5 survives with six fields and becomes -1 with four. An empty
        // list gives -1 for every box.
        const int at = c->itemIndex();
        if (c->items() != fields) c->setItems(fields);
        c->setItemIndex(at < static_cast<int>(fields.size()) ? at : -1);
    }
    try {
        memSql->setText(model_->Sql());
    } catch (const std::exception& e) {
        // A model that cannot give a statement yet shows its reason in place of the SQL, and the
        // dialog stays usable.
        memSql->setText(e.what());
    }
    refreshing_ = false;
}

void TfrQueryBuilderForm::AddTable() {
    const int i = lstCatalogue->itemIndex();
    if (i < 0) return;
    if (model_->AddTable(lstCatalogue->items()[static_cast<size_t>(i)])) refresh();
}

void TfrQueryBuilderForm::RemoveTable() {
    TreeNode* n = tvTables->selected();
    if (!n) return;
    // A selected field stands for its table, so the whole table is removed. The name is taken from
    // the node before refresh clears the tree.
    model_->RemoveTable(n->parent() ? n->parent()->text() : n->text());
    refresh();
}

void TfrQueryBuilderForm::AddJoin() {
    std::string lt, lf, rt, rf;
    // The checks run left to right, so the model is asked only when both boxes name a field. A
    // missing choice and a refused join end in the same message.
    if (!fieldOf(*cmbJoinFrom, lt, lf) || !fieldOf(*cmbJoinTo, rt, rf) || !model_->AddJoin(lt, lf, rt, rf)) {
        ShowError("Связь соединяет поля двух разных таблиц запроса");
        return;
    }
    refresh();
}

void TfrQueryBuilderForm::AddCondition() {
    std::string t, f;
    const int op = cmbCondOp->itemIndex();
    // The position must be known to be non-negative before it is used as an index, which the order
    // of these tests ensures.
    if (!fieldOf(*cmbCondField, t, f) || op < 0 ||
        !model_->AddCondition(t, f, QueryBuilderModel::Operators()[static_cast<size_t>(op)], edtCondParam->text())) {
        ShowError("Условие сравнивает поле запроса с параметром; имя параметра - латинские буквы, цифры и \"_\"");
        return;
    }
    // The parameter name is cleared only after success, so a refused one stays in the box for
    // correction.
    edtCondParam->setText("");
    refresh();
}

void TfrQueryBuilderForm::AddOrder() {
    std::string t, f;
    // Unlike joins and conditions, a missing field or a refused sort order is passed over
    // silently.
    if (!fieldOf(*cmbOrderField, t, f) || !model_->AddOrder(t, f, chkDescending->checked())) return;
    refresh();
}

// With tables in the query the statement is generated afresh. Without them the memo's text is
// returned, so a statement the model could not read comes back unchanged if the user adds no table
// and presses OK.
std::string TfrQueryBuilderForm::Sql() const { return model_ && !model_->Tables().empty() ? model_->Sql() : memSql->text(); }

// Writes sql only when the dialog ends with OK; after a cancel or an exception the caller's text
// is as it was. An exception is shown to the user and reported as false, the same result as a
// cancel.
bool RunQueryBuilder(std::string& sql, const std::string& databaseName) {
    auto* f = app().createForm<TfrQueryBuilderForm>("frQueryBuilderForm");
    // The watch tells whether the form still exists after the modal loop, so a form destroyed
    // meanwhile is neither read nor released again.
    Watch<Form> self(f);
    bool ok = false;
    try {
        f->Show(databaseName, sql);
        ok = f->showModal() == mr::Ok;
        if (ok && self) sql = f->Sql();
    } catch (const std::exception& e) {
        // The form is released before the message appears, and this path returns without reaching
        // the release below.
        if (self) f->release();
        ShowError(e.what());
        return false;
    }
    if (self) f->release();
    return ok;
}
