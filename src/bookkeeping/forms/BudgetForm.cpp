/*
 * Edits the budget rows of one document through a card that shows the current row. What is typed
 * goes into qRows through cardEdited, and the events of dsRows bring the row back to the card
 * through showCard; showing_ keeps the two from setting each other off. The date and sum of the
 * document must be set before OpenDoc, because new rows and the red total are worked out from
 * them. ApplyChanges writes the pending rows and CancelChanges drops them, and both leave the
 * query closed. TfrmBudget hosts the frame as a modal form, and InstallBudgetWindows also puts it
 * on the document form.
 */
#include "bookkeeping/forms/BudgetForm.h"

#include "bookkeeping/BudgetSpr.h"
#include "bookkeeping/BuhOper.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/PropertyGrid.h"
#include "trade/core/Shop.h"

#include <cstdlib>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The fields a row must name, in the order the check looks at them.
constexpr const char* kRequired[] = {"IDBUDGET", "IDARTICLE", "IDDEVISION", "IDDEVISIONOWNER"};

// The lists the card's choices offer: id and the text shown.
void fillLookup(PropertyEditor& E, const std::string& Sql, bool WithCode) {
    // The two lists run in parallel: the text at an index belongs to the key at the same index.
    // Clearing both lets the function run again on each opening without doubling the entries.
    E.items.clear();
    E.keys.clear();
    const TSelectedRows r = SelectRows(MainConnectionName, Sql);
    // CODE and NAME may be missing from the result, but ID is read without a test, so every query
    // passed in must return it.
    const int code = r.IndexOf("CODE"), name = r.IndexOf("NAME"), id = r.IndexOf("ID");
    for (const auto& row : r.Rows) {
        std::string text = name >= 0 && !row[size_t(name)].isNull() ? Trim(row[size_t(name)].asString()) : "";
        // CODE "12" with NAME "Аренда" is offered as "12 Аренда".
        if (WithCode && code >= 0 && !row[size_t(code)].isNull()) text = Trim(row[size_t(code)].asString()) + " " + text;
        E.items.push_back(text);
        E.keys.push_back(row[size_t(id)].asInt64());
    }
}

// A row without a sum counts as zero in the total.
Currency budgetMoney(const db::Value& v) { return v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4()); }

}  // namespace

TqxBudgetForm::TqxBudgetForm(Component* owner) : Panel(owner) {
    setName("qxBudgetForm");
    qRows.SetDatabaseName(MainConnectionName);
    qRows.SetSqlText(kBudgetRowsSql);
    qRows.MainTableName = "BUD_OPER";
    qRows.KeyFields = "ID";
    dsRows.setDataSet(&qRows);
    // The total is shown again only when a row is posted, cancelled or deleted, so it does not
    // follow a sum while it is being typed.
    qRows.afterPost = qRows.afterCancel = qRows.afterDelete = [this](db::DataSet&) { showTotal(); };
    dsRows.onDataChange = [this](db::DataSource&, db::Field*) { showCard(); };
    dsRows.onStateChange = [this](db::DataSource&) { showCard(); };

    Navigator = add<TShopNavigator>("BudgetNavigator");
    Navigator->setAlign(Align::Top);
    Navigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                 NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) |
                                 NavBit(nbEdit1) | NavBit(nbPost1) | NavBit(nbCancel1) | NavBit(nbRefresh1));
    Navigator->SetDataSource(&dsRows);
    // A deletion is only pending until ApplyChanges, and CancelChanges still brings the row back.
    Navigator->ConfirmDelete = false;
    // A new row always goes after the others, with the remainder.
    Navigator->OnBtnInsert = [this](Component*) { AppendRow(); };
    Navigator->OnBtnCopy = [this](Component*) { CopyRow(); };
    Navigator->OnBtnRefresh = [this](Component*) {
        // Reading again would lose what was typed.
        if (!HasChanges() && !qRows.editing()) OpenDoc(IdDoc);
    };

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Bottom);
    pnlButtons->setHeight(36);
    btnOk = pnlButtons->add<Button>("btnOk");
    btnOk->setBounds(8, 6, 90, 25);
    btnOk->setText("OK");
    btnOk->setDefault(true);
    btnCancel = pnlButtons->add<Button>("btnCancel");
    btnCancel->setBounds(106, 6, 90, 25);
    btnCancel->setText("Отмена");
    btnCancel->setCancel(true);

    Panel* total = add<Panel>("pnlTotal");
    total->setAlign(Align::Bottom);
    total->setHeight(24);
    lblSumma = total->add<Label>("lblSumma");
    lblSumma->setText("Сумма:");
    lblSumma->setLeft(8);
    lblTotal = total->add<Label>("lblTotal");
    lblTotal->setLeft(80);

    Cards = add<PropertyGrid>("Cards");
    Cards->setAlign(Align::Client);
    Cards->setRowHeaderWidth(140);
    auto editorRow = [this](const char* Name, const char* Caption, PropertyEditor E) {
        auto* r = Cards->add<PropertyGridRow>(nullptr);
        // The row's name is also the field name: showCard and cardEdited use it to reach the field
        // in qRows, so the two must stay equal.
        r->name = Name;
        r->caption = Caption;
        r->editors.push_back(std::move(E));
        return r;
    };
    // Each call of editorRow gets its own copy, which openLists later fills with that row's list.
    PropertyEditor lookup;
    lookup.kind = PropertyEditorKind::Lookup;
    rowBudget = editorRow("IDBUDGET", "Период бюджета", lookup);
    rowArticle = editorRow("IDARTICLE", "Статья", lookup);
    rowDevision = editorRow("IDDEVISION", "Подразделение", lookup);
    rowOwner = editorRow("IDDEVISIONOWNER", "Владелец бюджета", lookup);
    PropertyEditor text;
    // The column holds 50 characters.
    text.maxLength = 50;
    rowDescription = editorRow("DESCRIPTION", "Примечание", text);
    PropertyEditor number;
    number.kind = PropertyEditorKind::Number;
    number.decimals = 2;
    rowSumma = editorRow("SUMMA", "Сумма", number);
    Cards->setEditing(true);
    Cards->OnEdited = [this](Component*, PropertyGridRow* Row, int) { cardEdited(Row); };
}

// The handlers capture this. The query and its source are destroyed before the controls of the
// base, so an event raised during the teardown would reach a frame half gone.
TqxBudgetForm::~TqxBudgetForm() {
    qRows.afterPost = qRows.afterCancel = qRows.afterDelete = nullptr;
    dsRows.onDataChange = nullptr;
    dsRows.onStateChange = nullptr;
    if (Cards) Cards->OnEdited = nullptr;
}

// Runs on each opening, so entries added to the tables since then appear. OpenDoc calls showCard
// after it, when the ids can be matched with their texts.
void TqxBudgetForm::openLists() {
    fillLookup(rowBudget->editors[0], "select * from BUD_BUDGET order by name", false);
    fillLookup(rowArticle->editors[0], "select * from BUD_ARTICLE  order by name", true);
    fillLookup(rowDevision->editors[0], "select * from bud_devision  order by name", true);
    fillLookup(rowOwner->editors[0], "select * from BUD_DEVISIONOWNER order by name", true);
}

void TqxBudgetForm::OpenDoc(int IdMain, bool FirstRowAlways) {
    IdDoc = IdMain;
    qRows.close();
    // An unsaved document has no rows to read: the query stays closed, the card is blanked and the
    // total is zero.
    if (IdMain <= 0) {
        showCard();
        showTotal();
        return;
    }
    if (db::Param* p = qRows.ParamByName("IdDoc")) p->set(db::Value(IdMain));
    qRows.open();
    openLists();
    // A document without rows starts with one carrying its whole sum.
    if (qRows.isEmpty() && (FirstRowAlways || SummaDoc > Currency())) {
        AppendRow();
        // Posting puts the row among the pending changes and updates the total. It is then opened
        // again for typing, so a cancel in the navigator takes back what was typed and not the row
        // itself.
        qRows.post();
        qRows.edit();
    }
    showCard();
    showTotal();
}

void TqxBudgetForm::newRow(const std::vector<std::pair<std::string, db::Value>>& Values) {
    if (!qRows.active()) return;
    // The row being typed is posted first, so that its sum counts in the remainder below.
    if (qRows.editing()) qRows.post();
    // With a document of 1000 and rows of 600 the new row gets 400; with rows of 1100 it gets
    // -100.
    const Currency remainder = SummaDoc - Total();
    const int id = MainShop && MainShop->GenId ? MainShop->GenId->NextId("Bud_Oper") : 0;
    qRows.append();
    qRows["ID"].setValue(db::Value(id));
    qRows["IDMAIN"].setValue(db::Value(IdDoc));
    if (!DateDoc.isEmptyDate()) qRows["DATEDOC"].setAsDateTime(DateDoc);
    qRows["SUMMA"].setAsCurrency(remainder.raw());
    const db::Value period = SelectOneValue(MainConnectionName, kBudgetDefaultPeriodSql);
    // Without a default period the field stays null, and CheckRows will ask for it.
    if (!period.isNull()) qRows["IDBUDGET"].setValue(period);
    if (qRows.findField("STATUS")) qRows["STATUS"].setValue(db::Value(0));
    // The given values come last and replace the defaults. Copying a row of 600 in a document of
    // 1000 thus gives 600 again and not the remainder, and the total of 1200 turns red.
    for (const auto& [name, value] : Values) qRows[name].setValue(value);
    showCard();
}

void TqxBudgetForm::AppendRow() { newRow({}); }

void TqxBudgetForm::CopyRow() {
    if (!qRows.active() || qRows.isEmpty()) return;
    // The values are gathered before newRow, because its append makes the new row the current one.
    // ID and IDMAIN are not in the list, as newRow sets them itself.
    std::vector<std::pair<std::string, db::Value>> values;
    for (const char* f : {"DATEDOC", "IDBUDGET", "IDARTICLE", "IDDEVISION", "IDDEVISIONOWNER", "DESCRIPTION", "SUMMA"})
        values.emplace_back(f, db::valueOf(qRows, f));
    newRow(values);
}

Currency TqxBudgetForm::Total() const {
    Currency sum;
    if (!qRows.active()) return sum;
    const int f = qRows.fieldIndex("SUMMA");
    if (f < 0) return sum;
    // Rows are read by index without moving the current one, so summing neither disturbs the card
    // nor ends an edit.
    for (int r = 0, n = qRows.displayRowCount(); r < n; ++r) sum += budgetMoney(qRows.displayValue(r, f));
    return sum;
}

bool TqxBudgetForm::TotalDiffers() const {
    // Both sides are rounded first: 100.004 against 100.00 is no difference, while 100.005 becomes
    // 100.01 and is one.
    return Total().rounded(2, RoundingRule::HalfAwayFromZero) != SummaDoc.rounded(2, RoundingRule::HalfAwayFromZero);
}

// An open edit counts even when nothing was typed. After OpenDoc has made a first row this is true
// at once, and the refresh button does nothing.
bool TqxBudgetForm::HasChanges() const { return qRows.active() && (qRows.changeCount() > 0 || qRows.editing()); }

void TqxBudgetForm::showTotal() {
    lblTotal->setText(FormatMoney(Total()));
    Font f = lblTotal->font();
    f.color = TotalDiffers() ? color::Red : color::WindowText;
    lblTotal->setFont(f);
}

PropertyGridRow* TqxBudgetForm::rowOfField(const std::string& Field) const {
    for (PropertyGridRow* r : {rowBudget, rowArticle, rowDevision, rowOwner, rowDescription, rowSumma})
        if (r->name == Field) return r;
    return nullptr;
}

void TqxBudgetForm::showCard() {
    // The flag is also set while cardEdited stores a value; filling the card then would overwrite
    // the editor in use.
    if (showing_ || !Cards) return;
    showing_ = true;
    const bool rows = qRows.active() && !qRows.isEmpty();
    for (PropertyGridRow* r : {rowBudget, rowArticle, rowDevision, rowOwner, rowDescription, rowSumma}) {
        std::string value;
        if (rows) {
            const db::Value v = db::valueOf(qRows, r->name);
            if (!v.isNull()) {
                // The text has to be one that cardEdited can read back: a sum of 1234.5 is shown
                // as "1234.50", and a lookup row holds its key, such as "17", not the text from
                // the list.
                if (r == rowSumma) value = budgetMoney(v).toFixed(2);
                else if (r == rowDescription) value = TrimRight(v.asString());
                else value = std::to_string(v.asInt64());
            }
        }
        Cards->setValue(r, 0, value);
    }
    Cards->setEnabled(rows);
    showing_ = false;
}

void TqxBudgetForm::cardEdited(PropertyGridRow* Row) {
    if (showing_ || !qRows.active() || qRows.isEmpty()) return;
    const std::string value = Row->editors[0].value;
    // The period is the only choice that may not be emptied. This test stands before showing_ is
    // set, since showCard would otherwise return without restoring the old value. The other
    // choices may be emptied and are stored as null, which CheckRows finds later.
    if (Row == rowBudget && value.empty()) {
        ShowWarning("Необходимо выбрать значение из справочника");
        showCard();
        return;
    }
    // Starting the edit and setting the field both raise events that lead to showCard. The flag
    // must be cleared on an exception too, or the card would stop following the rows for good.
    showing_ = true;
    try {
        if (!qRows.editing()) qRows.edit();
        db::Field& f = qRows[Row->name];
        if (value.empty()) f.setValue(db::Value());
        else if (Row == rowSumma) {
            // Text that is not a number leaves the stored sum as it was.
            const std::optional<Currency> c = Currency::parse(value);
            if (c) f.setAsCurrency(c->raw());
        } else if (Row == rowDescription) f.setAsString(value);
        else f.setValue(db::Value(std::atoi(value.c_str())));
    } catch (...) {
        showing_ = false;
        throw;
    }
    showing_ = false;
}

bool TqxBudgetForm::CheckRows() {
    if (!qRows.active()) return true;
    if (qRows.editing()) {
        // A row being typed is checked as it stands.
        for (const char* f : kRequired)
            if (db::intOf(db::valueOf(qRows, f)) <= 0) {
                Cards->setFocusedRow(rowOfField(f));
                return false;
            }
        return true;
    }
    // The indexes stand in the order of kRequired, so k names the same field in both. An unknown
    // field or an id not above 0 counts as missing.
    std::vector<int> idx;
    for (const char* f : kRequired) idx.push_back(qRows.fieldIndex(f));
    for (int r = 0, n = qRows.displayRowCount(); r < n; ++r)
        for (size_t k = 0; k < idx.size(); ++k)
            if (idx[k] < 0 || db::intOf(qRows.displayValue(r, idx[k])) <= 0) {
                // Record numbers start at 1 while r starts at 0: the row at r = 2 is record 3.
                qRows.setRecNo(r + 1);
                qRows.edit();
                Cards->setFocusedRow(rowOfField(kRequired[k]));
                return false;
            }
    return true;
}

bool TqxBudgetForm::ApplyChanges() {
    // Closed rows mean that nothing is pending, so a second call after a successful one is
    // harmless.
    if (!qRows.active()) return true;
    try {
        // Posting has to come first, as the row being typed enters the change count only then.
        // Both steps are inside the try, so a refusal by either is shown and leaves the query
        // open.
        if (qRows.editing()) qRows.post();
        if (qRows.changeCount() > 0) qRows.ApplyUpdates();
    } catch (const std::exception& e) {
        // The rows stay as typed, so that nothing is lost with the error.
        ShowError(std::string("Ошибка при записи информации для бюджета: ") + e.what());
        return false;
    }
    qRows.close();
    showCard();
    return true;
}

void TqxBudgetForm::CancelChanges() {
    if (qRows.active()) {
        // First the row being typed is given up, then the changes already posted are undone.
        if (qRows.editing()) qRows.cancel();
        qRows.cancelUpdates();
        qRows.close();
    }
    showCard();
}

void TqxBudgetForm::SetDocument(int Id, double Date, Currency Summa) {
    DateDoc = TDateTime(Date);
    SummaDoc = Summa;
    OpenDoc(Id);
}

void TqxBudgetForm::AfterSave(bool Saved) {
    // The result is not passed on: when the write is refused, ApplyChanges has shown the reason
    // and the rows stay open.
    if (Saved) ApplyChanges();
    else CancelChanges();
}

TfrmBudget::TfrmBudget(Component* owner) : Form(owner) {
    setName("frmBudget");
    setCaption("Информация для бюджета");
    setBounds(0, 0, 520, 360);
    setBorderIcons(0);
    Frame = add<TqxBudgetForm>("qxBudgetForm");
    Frame->setAlign(Align::Client);
    // The button must not close the form by itself; OkClick sets the result once the rows are
    // checked and written.
    Frame->btnOk->setModalResult(mr::None);
    Frame->btnOk->OnClick = [this](Component*) { OkClick(); };
    Frame->btnCancel->OnClick = [this](Component*) { CancelClick(); };
    OnClose = [this](Component*, CloseAction& Action) {
        // Closing in any way other than OK drops the changes. After CancelClick this is a second
        // call, which finds the rows closed and only blanks the card.
        if (modalResult() != mr::Ok) Frame->CancelChanges();
        Action = CloseAction::Free;
    };
}

void TfrmBudget::OkClick() {
    if (!Frame->CheckRows()) {
        ShowWarning("Заполните обязательные поля");
        setActiveControl(Frame->Cards);
        return;
    }
    // On a refusal the form stays open with the rows, and the user can correct them and try again.
    if (!Frame->ApplyChanges()) return;
    setModalResult(mr::Ok);
}

void TfrmBudget::CancelClick() {
    Frame->CancelChanges();
    setModalResult(mr::Cancel);
}

bool ShowBudgetForm(int IdDoc) {
    const TSelectedRows doc =
        SelectRows(MainConnectionName,
                   "select id, ndoc, datedoc , summa, summa2,summa + summa2 as summaall\nfrom main where id = :IdDoc",
                   {{"IdDoc", db::Value(IdDoc)}});
    if (doc.Empty()) {
        ShowWarning("Не найден документ");
        return false;
    }
    auto* f = app().createForm<TfrmBudget>("frmBudget");
    const db::Value date = doc.First("DATEDOC"), sum = doc.First("SUMMAALL");
    f->Frame->DateDoc = date.isNull() ? TDateTime() : date.asDateTime();
    // The rows share out both sums of the document: 700 and 300 give 1000 to divide.
    f->Frame->SummaDoc = budgetMoney(sum);
    // Here even a document with a zero sum gets a first row to fill in.
    f->Frame->OpenDoc(IdDoc, true);
    f->setActiveControl(f->Frame->Cards);
    // The form frees itself on closing, so f must not be used after showModal returns.
    return f->showModal() == mr::Ok;
}

void InstallBudgetWindows() {
    BuhOperWindows().BudgetInfo = ShowBudgetForm;
    DocFormPlugIns().BudgetFrame = [](Component& Parent) -> std::unique_ptr<TDocBudgetFrame> {
        // The parent owns the frame; the holder only reaches it.
        struct Holder : TDocBudgetFrame {
            TqxBudgetForm* Frame;
            explicit Holder(TqxBudgetForm* F) : Frame(F) {}
            void SetDocument(int Id, double Date, Currency Summa) override { Frame->SetDocument(Id, Date, Summa); }
            void AfterSave(bool Saved) override { Frame->AfterSave(Saved); }
        };
        auto* parent = dynamic_cast<Control*>(&Parent);
        // A parent that is not a control cannot hold the frame, and the caller gets null.
        if (!parent) return nullptr;
        auto* frame = parent->add<TqxBudgetForm>("qxBudgetForm");
        frame->setAlign(Align::Client);
        // On the document form these buttons have no handlers; saving there goes through
        // AfterSave.
        frame->pnlButtons->setVisible(false);
        // The holder keeps a plain pointer and must not be used once the parent is destroyed.
        return std::make_unique<Holder>(frame);
    };
}
