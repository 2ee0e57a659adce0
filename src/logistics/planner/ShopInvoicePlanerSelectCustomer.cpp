/*
 * Builds a duplicate-free list of customers from the marks the user sets in a grid of records. A
 * row picked on the left decides which reference qSpr loads into the middle grid, and the marks
 * there drive everything else: the marking helper calls AfterInsertRecord and
 * BeforeUnInsertRecord, which change Chosen.Lines and the names box together. Both hold the same
 * customers in the same order, so a position in one is a position in the other. The delete button
 * also works by taking marks off. TypeKontragents and Preload have to be set before the form is
 * shown.
 */
#include "logistics/planner/ShopInvoicePlanerSelectCustomer.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;

// A plain scan from the front. The result doubles as the customer's position in lstKontragents,
// which is why BeforeUnInsertRecord can use it for both lists.
int TPlannerCustomerChoice::Find(int IdSpr) const {
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].IdSpr == IdSpr) return int(i);
    return -1;
}

// The first object of accounting wins: after Add(7, 2, "A"), a call of Add(7, 3, "A") returns
// false and the line keeps IdType 2. Ids of zero or less are refused.
bool TPlannerCustomerChoice::Add(int IdSpr, int IdType, const std::string& Name) {
    if (IdSpr <= 0 || Find(IdSpr) >= 0) return false;
    Lines.push_back({IdSpr, IdType, Name});
    return true;
}

// Later lines move up by one, so a position taken earlier with Find no longer holds for them.
bool TPlannerCustomerChoice::Remove(int IdSpr) {
    const int at = Find(IdSpr);
    if (at < 0) return false;
    Lines.erase(Lines.begin() + at);
    return true;
}

TfrmShopInvoicePlanerSelectCustomer::TfrmShopInvoicePlanerSelectCustomer(Component* owner) : TFormKart(owner) {
    setCaption("Выбор контрагентов для заказа");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(900, 480);
    setHelpContext(*this, 99);
    qSpr.SetDatabaseName(MainConnectionName);
    // Id_Type is bound in grdTypeKontragentsClick before the query is opened; it takes the
    // Type_spr of the row on the left, not its Id.
    qSpr.SetSqlText("select * from CommonSpr where Id_Type= :Id_Type order by NAME");
    datSpr.setDataSet(&qSpr);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(58);
    bottom->setCaption("");
    edtSearch = bottom->add<Edit>("edtSearch");
    edtSearch->setBounds(228, 4, 300, 24);
    edtSearch->setCharCase(CharCase::Upper);
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    // The button carries its own modal result, so no handler runs on OK; the caller reads
    // Chosen.Lines once showModal returns.
    BtnOk1->setModalResult(mr::Ok);
    BtnOk1->setBounds(712, 4, 85, 26);
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(805, 4, 85, 26);
    lblStatus = bottom->add<Label>("lblStatus");
    lblStatus->setCaption("Отметьте клавишей Пробел контрагентов");
    lblStatus->setBounds(4, 36, 400, 18);

    grdTypeKontragents = add<TqxDBGrid>("grdTypeKontragents");
    grdTypeKontragents->setAlign(Align::Left);
    grdTypeKontragents->setWidth(220);
    grdTypeKontragents->SetReadOnly(true);
    // The kinds are listed by name alone, not by every field of their query.
    grdTypeKontragents->addColumn("NAME", "Наименование", 200);
    grdTypeKontragents->setDataSource(&datTypeKontragents);
    Splitter1 = add<Splitter>("Splitter1");
    Splitter1->setAlign(Align::Left);
    Splitter1->setBounds(220, 0, 4, 400);

    auto* right = add<Panel>("pnlRight");
    right->setAlign(Align::Right);
    right->setWidth(260);
    right->setCaption("");
    btnDelete = right->add<Button>("btnDelete");
    btnDelete->setCaption("Удалить отмеченные");
    btnDelete->setHint("Удалить отмеченные");
    btnDelete->setShowHint(true);
    btnDelete->setAlign(Align::Top);
    btnDelete->setHeight(26);
    lstKontragents = right->add<ListBox>("lstKontragents");
    lstKontragents->setAlign(Align::Client);
    lstKontragents->setMultiSelect(true);
    Splitter2 = add<Splitter>("Splitter2");
    Splitter2->setAlign(Align::Right);
    Splitter2->setBounds(636, 0, 4, 400);

    grdSpr = add<TcsInsBDBGrid>("grdSpr");
    grdSpr->setAlign(Align::Client);
    grdSpr->SetReadOnly(true);
    grdSpr->SetGridMode(true);
    grdSpr->setDataSource(&datSpr);
    grdSpr->addColumn("ID", "Id", 40)->setVisible(false);
    grdSpr->addColumn("CODE", "Код", 59);
    grdSpr->addColumn("NAME", "Наименование", 257);
    grdSpr->SetFieldId("ID");
    grdSpr->SetFieldIns("ID");
    grdSpr->InitMarking();
    TqxInsertRecord* marks = grdSpr->InsertRecord();
    // Chosen follows the marks through these two handlers. A mark set or removed from code has to
    // go through the same marking object, or the names box falls out of step with the grid.
    marks->OnAfterInsertRecord = [this](int Id) { AfterInsertRecord(Id); };
    marks->OnBeforeUnInsertRecord = [this](int Id) { BeforeUnInsertRecord(Id); };
    grdSpr->OnKeyDown = [this](Component* s, KeyCode& Key, ShiftState Shift) {
        // Moving through the list ends the search being typed.
        if (Key == vk::Prior || Key == vk::Next || Key == vk::End || Key == vk::Home || Key == vk::Up ||
            Key == vk::Down)
            edtSearch->setText("");
        // The form's handler takes the grid's OnKeyDown, so the key has to be passed on here for
        // marking to work. Key goes by reference, which lets the marking code change it.
        grdSpr->MarkingKeyDown(s, Key, Shift);
    };

    grdTypeKontragents->OnClick = [this](Component*) { grdTypeKontragentsClick(); };
    // Both events and the afterScroll handler lead to the same method. Repeated calls cost little,
    // since it returns when the kind is already open.
    grdTypeKontragents->OnCellClick = [this](Component*) { grdTypeKontragentsClick(); };
    btnDelete->OnClick = [this](Component*) { btnDeleteClick(); };
    lstKontragents->OnExit = [this](Component*) { lstKontragentsExit(); };
    edtSearch->OnChange = [this](Component*) { edtSearchAfterChange(); };
    Splitter1->OnMoved = [this](Component*) { Splitter1Moved(); };
    OnShow = [this](Component*) { FormShow(); };
}

TfrmShopInvoicePlanerSelectCustomer::~TfrmShopInvoicePlanerSelectCustomer() {
    // The dataset belongs to the caller and its handler captures this form, so it has to be taken
    // off before the form is gone.
    if (TypeKontragents) TypeKontragents->afterScroll = nullptr;
    // The data sources are members and are destroyed before the base class part of the form, so
    // the grids are detached from them first.
    grdTypeKontragents->setDataSource(nullptr);
    grdSpr->setDataSource(nullptr);
}

// Gives the Id of the object of accounting under the cursor, or 0 when the query is not set, is
// closed or has no rows. AfterInsertRecord stores it as the customer's IdType.
int TfrmShopInvoicePlanerSelectCustomer::currentType() const {
    qx::db::DataSet* ds = TypeKontragents;
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    return qx::db::intOf(*ds, "Id");
}

void TfrmShopInvoicePlanerSelectCustomer::Preload(const std::vector<TChosenCustomer>& Lines) {
    // The list is filled before the marks are set. AfterInsertRecord then finds each id and
    // returns; in the other order it would add the customers itself and file them under the
    // current object instead of their own.
    Chosen.Lines = Lines;
    std::vector<std::string> names;
    for (const TChosenCustomer& c : Lines) names.push_back(c.Name);
    lstKontragents->setItems(std::move(names));
    // Marking a chosen record adds nothing: it is listed already.
    for (const TChosenCustomer& c : Lines) grdSpr->InsertRecord()->DoMarkRecord(c.IdSpr);
    grdSpr->InsertRecord()->RefreshInsertPanel();
}

void TfrmShopInvoicePlanerSelectCustomer::FormShow() {
    // The dataset is connected here and not in the constructor, because the caller assigns
    // TypeKontragents after the form is created.
    datTypeKontragents.setDataSet(TypeKontragents);
    if (TypeKontragents) TypeKontragents->afterScroll = [this](qx::db::DataSet&) { grdTypeKontragentsClick(); };
    // Resetting the remembered kind makes the call below reopen qSpr even if it is still open from
    // an earlier showing, so the records are read afresh.
    openKind_ = -1;
    grdTypeKontragentsClick();
    setActiveControl(grdSpr);
}

void TfrmShopInvoicePlanerSelectCustomer::grdTypeKontragentsClick() {
    qx::db::DataSet* ds = TypeKontragents;
    if (!ds || !ds->active() || ds->isEmpty()) return;
    // A row without a positive Id leaves the middle grid as it was.
    if (qx::db::intOf(*ds, "Id") <= 0) return;
    const int kind = qx::db::intOf(*ds, "Type_spr");
    // Several objects may share one reference. Moving between two rows that both have Type_spr 5
    // keeps the open records and the cursor, while currentType already gives the new row's Id.
    if (qSpr.active() && kind == openKind_) return;
    if (qSpr.active()) qSpr.close();
    qSpr.params().set("Id_Type", qx::db::Value(kind));
    qSpr.open();
    openKind_ = kind;
}

void TfrmShopInvoicePlanerSelectCustomer::AfterInsertRecord(int Id) {
    if (Chosen.Find(Id) >= 0) return;
    std::string name;
    // The name comes from the open query when its current row is the marked one; otherwise, as
    // when the mark was set for a record out of view, it is read from the table by id.
    if (qSpr.active() && !qSpr.isEmpty() && qx::db::intOf(qSpr, "Id") == Id)
        name = Trim(qx::db::textOf(qSpr, "Name"));
    else if (const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = :Id",
                                                     {{"Id", qx::db::Value(Id)}});
             !v.isEmpty())
        name = Trim(v.asString());
    // The name enters the box only if Add took the record, which keeps the two lists equally long.
    if (Chosen.Add(Id, currentType(), name)) lstKontragents->addItem(name);
}

void TfrmShopInvoicePlanerSelectCustomer::BeforeUnInsertRecord(int Id) {
    // The position is taken before Remove, because the same index must also be erased from the
    // names. With A, B, C and position 1, both lists end as A, C.
    const int at = Chosen.Find(Id);
    if (at < 0) return;
    Chosen.Remove(Id);
    std::vector<std::string> names = lstKontragents->items();
    if (at < int(names.size())) names.erase(names.begin() + at);
    lstKontragents->setItems(std::move(names));
}

void TfrmShopInvoicePlanerSelectCustomer::btnDeleteClick() {
    // Ids are gathered first and unmarked afterwards. Each unmarking goes through
    // BeforeUnInsertRecord, which shortens both lists, so positions read during that loop would
    // point to other customers.
    std::vector<int> ids;
    for (int i = int(lstKontragents->items().size()) - 1; i >= 0; --i)
        if (lstKontragents->selected(i) && i < int(Chosen.Lines.size())) ids.push_back(Chosen.Lines[size_t(i)].IdSpr);
    for (int id : ids) grdSpr->InsertRecord()->UnmarkRecord(id);
    grdSpr->linkChanged(Change::Data);
}

// The search edit stays under the records' list.
void TfrmShopInvoicePlanerSelectCustomer::Splitter1Moved() { edtSearch->setLeft(Splitter1->left() + Splitter1->width() + 2); }

void TfrmShopInvoicePlanerSelectCustomer::lstKontragentsExit() {
    for (int i = 0; i < int(lstKontragents->items().size()); ++i) lstKontragents->setSelected(i, false);
}

void TfrmShopInvoicePlanerSelectCustomer::edtSearchAfterChange() {
    const std::string text = edtSearch->text();
    // An empty text leaves the cursor where it is. The grid's key handler relies on this when it
    // clears the edit while the user moves through the rows.
    if (text.empty() || !qSpr.active()) return;
    try {
        // The search follows the column the grid is sorted by, or the name if there is none. With
        // a partial, case-insensitive key, "ИВА" can stop at "Иванов".
        std::string field = grdSpr->GetSortFieldName();
        if (field.empty()) field = "Name";
        qSpr.locate(field, qx::db::Value(text), {.caseInsensitive = true, .partialKey = true});
    } catch (const std::exception&) {
        // The search runs on each change of the text, so a failed one is logged and the user can
        // go on typing.
        LogSwallowedError("the search in the customers' list failed");
    }
}
