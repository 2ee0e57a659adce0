/*
 * Shows the dictionaries on the left and the entries of the current one on the right, and turns
 * buttons, menu and search box into calls of the SprAttr functions. Moving in the left grid goes
 * through ChooseKind to RefreshRows, which rebuilds the entries query from the current dictionary
 * and the search text. Adding, copying, renaming and status changes end in reopenOn, which runs
 * that query again and looks up the entry. The handlers that add, copy, edit or delete test the
 * rights themselves, whatever the buttons show.
 */
#include "references/SprAttrWindow.h"

#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "core/report/PreviewGrid.h"
#include "references/SprAttr.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

using namespace qx::ui;

namespace {

constexpr int kSection = 364;

// Gives 0 for a closed or empty data set, a missing Id column or a null value, so callers need
// only test for an id above 0.
int idOf(const qx::db::DataSet& ds) {
    if (!ds.active() || ds.isEmpty()) return 0;
    const qx::db::Field* f = ds.findField("Id");
    return f && !f->isNull() ? f->asInteger() : 0;
}

} // namespace

// Name goes in as the text to start from and comes back changed only on OK. The text is returned
// as typed: trimming it and refusing an empty one is up to the caller.
bool AskSprAttrName(const std::string& Caption, std::string& Name) {
    auto* f = app().createForm<Form>("frmSprAttrName");
    f->setCaption(Caption);
    f->setClientSize(360, 90);
    auto* e = f->add<Edit>("edtName");
    e->setBounds(10, 12, 340, 22);
    e->setText(Name);
    auto* ok = f->add<Button>("btnOk");
    ok->setCaption("OK");
    ok->setBounds(190, 52, 75, 25);
    ok->setModalResult(mr::Ok);
    auto* cancel = f->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(275, 52, 75, 25);
    cancel->setModalResult(mr::Cancel);
    const bool chosen = f->showModal() == mr::Ok;
    // The text has to be read before free() gives up the form that owns the edit box.
    if (chosen) Name = e->text();
    f->free();
    return chosen;
}

TfrmSprAttr::TfrmSprAttr(Component* owner) : Form(owner) {
    setCaption("Справочники атрибутов");
    setClientSize(900, 520);
    // The handlers ask for a name through this member, so another function can be put in its place
    // and no modal form opens.
    AskName = AskSprAttrName;
    qDefineSprAttr.SetDatabaseName(MainConnectionName);
    // Dictionaries with a negative or null Status are not listed.
    qDefineSprAttr.SetSqlText("select * from DefineSprAttr where Status>=0 order by Name");
    qSprAttr.SetDatabaseName(MainConnectionName);
    dsDefineSprAttr.setDataSet(&qDefineSprAttr);
    dsSprAttr.setDataSet(&qSprAttr);

    nav = add<ToolBar>("nav");
    nav->setAlign(Align::Top);
    nav->setShowCaptions(true);
    nav->setButtonSize(110, 24);
    nav->setBounds(0, 0, 900, 30);
    btnInsert = nav->addButton("navBtnInsert", "Добавить");
    btnInsert->OnClick = [this](Component*) { navBtnInsert(); };
    btnCopy = nav->addButton("navBtnCopy", "Копировать");
    btnCopy->OnClick = [this](Component*) { navBtnCopy(); };
    btnEdit = nav->addButton("navBtnEdit", "Изменить");
    btnEdit->OnClick = [this](Component*) { navBtnEdit(); };
    btnDelete = nav->addButton("navBtnDelete", "Удалить");
    btnDelete->OnClick = [this](Component*) { navBtnDelete(); };
    btnRefresh = nav->addButton("navBtnRefresh", "Обновить");
    btnRefresh->OnClick = [this](Component*) { navBtnRefresh(); };
    btnPrint = nav->addButton("navBtnPrint", "Печать");
    btnPrint->OnClick = [this](Component*) { navBtnPrint(); };
    btnExcel = nav->addButton("navBtnExcel", "Excel");
    btnExcel->setHint("Экспорт таблицы в Excel");
    btnExcel->OnClick = [this](Component*) { navBtnExcel(); };

    grdDefinespr = add<TqxDBGrid>("grdDefinespr");
    grdDefinespr->setAlign(Align::Left);
    grdDefinespr->setWidth(300);
    grdDefinespr->setDataSource(&dsDefineSprAttr);
    grdDefinespr->addColumn("Name", "Наименование справочника", 260);
    // ChooseKind reads edtIncrSearch, which is created further down, so this data set must stay
    // closed until then; FormShow is what opens it.
    qDefineSprAttr.afterScroll = [this](qx::db::DataSet&) { ChooseKind(); };

    auto* right = add<Panel>("pnlSpr");
    right->setAlign(Align::Client);
    right->setCaption("");
    auto* search = right->add<Panel>("pnlSearch");
    search->setAlign(Align::Top);
    search->setHeight(30);
    search->setCaption("");
    auto* l = search->add<Label>("lblSearch");
    l->setCaption("Поиск:");
    l->setBounds(8, 8, 50, 16);
    edtIncrSearch = search->add<Edit>("edtIncrSearch");
    edtIncrSearch->setBounds(60, 4, 240, 22);
    // ChooseKind relies on this handler: when it clears the box, the refresh comes from here.
    edtIncrSearch->OnChange = [this](Component*) { RefreshRows(); };
    grdSpr = right->add<TcsInsBDBGrid>("grdSpr");
    grdSpr->setAlign(Align::Client);
    grdSpr->setDataSource(&dsSprAttr);
    // A closed entry shows the closed picture.
    TcsColumn* status = grdSpr->CreateColumn();
    status->SetFieldName("Status");
    status->setTitle("Статус");
    status->setWidth(50);
    status->SetImageComboBox(2);
    grdSpr->addColumn("Name", "Наименование", 300);
    grdSpr->SetFieldId("ID");
    grdSpr->SetFieldIns("ID");
    grdSpr->InitMarking();

    ppp = make<TToolButtonsPopup>("ppp");
    miChangeStatus = ppp->add("Изменить статус", makeShortCut(vk::Return, shift::Ctrl),
                              [this](Component*) { miChangeStatusClick(); });
    // The bar's commands with their hot keys (Ins, F4, Del...).
    ppp->SetButtons({{npEdit, btnEdit}, {npInsert, btnInsert}, {npCopy, btnCopy}, {npDelete, btnDelete},
                     {npRefresh, btnRefresh}, {npPrint, btnPrint}});
    grdSpr->setPopupMenu(ppp);
    // The record commands belong to the entries: on the kinds they are hidden.
    grdDefinespr->OnEnter = [this](Component*) { GridEnter(false); };
    grdSpr->OnEnter = [this](Component*) { GridEnter(true); };
    StatusBar = add<TcsStatusBar>("StatusBar1");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;
    OnShow = [this](Component*) { FormShow(); };
    // Closing frees the form, so a pointer got from ShowSprAttrWindow must not be used after that.
    OnClose = [this](Component*, CloseAction& action) { action = CloseAction::Free; };
}

// Without a shop or a user the answer is false. A true result therefore also proves that MainShop
// is set, which navBtnEdit relies on.
bool TfrmSprAttr::right(int Code) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(kSection, Code);
}

int TfrmSprAttr::CurrentKind() const { return idOf(qDefineSprAttr); }
int TfrmSprAttr::CurrentEntry() const { return idOf(qSprAttr); }

// Right 1 is for editing, 2 for both adding and copying, 3 for deleting. With Entries false all
// four buttons are hidden, whatever the rights.
void TfrmSprAttr::GridEnter(bool Entries) {
    btnEdit->setVisible(Entries && right(1));
    btnInsert->setVisible(Entries && right(2));
    btnCopy->setVisible(Entries && right(2));
    btnDelete->setVisible(Entries && right(3));
    StatusBar->ShowShortcuts();
}

void TfrmSprAttr::FormShow() {
    GridEnter(true);
    miChangeStatus->setEnabled(right(4));
    btnPrint->setEnabled(!PrintLocked());
    btnExcel->setEnabled(!PrintLocked());
    edtIncrSearch->setText("");
    // Closing first makes a repeated show read the dictionaries afresh.
    if (qDefineSprAttr.active()) qDefineSprAttr.close();
    qDefineSprAttr.open();
    // Called directly, so the entries are loaded whether or not opening the dictionaries set off a
    // scroll event.
    ChooseKind();
    // The user starts on the kinds.
    setActiveControl(grdDefinespr);
}

// A search text does not carry over to another dictionary. An empty box has no change to report,
// hence the direct call in the other branch.
void TfrmSprAttr::ChooseKind() {
    if (!edtIncrSearch->text().empty()) edtIncrSearch->setText("");  // runs RefreshRows
    else RefreshRows();
}

// The search is trimmed, so a box holding only blanks filters nothing. With no current dictionary
// the kind is 0 and the query asks for IdTypeSpr=0.
void TfrmSprAttr::RefreshRows() {
    const TSqlCondition q = SprAttrRowsQuery(CurrentKind(), Trim(edtIncrSearch->text()),
                                             MainShop ? MainShop->LikeSymbol : std::string("%"));
    if (qSprAttr.active()) qSprAttr.close();
    qSprAttr.SetSqlText(q.Text);
    // The values go in after the text, because :Pattern is in the statement only when there is a
    // search.
    q.ApplyTo(qSprAttr.params());
    qSprAttr.open();
}

// Id must be read before the call, as the refresh closes the data set. The search text still
// applies, so an entry whose name does not match it is not among the rows to be located.
void TfrmSprAttr::reopenOn(int Id) {
    RefreshRows();
    if (Id > 0) qSprAttr.locate("Id", qx::db::Value(Id));
}

// Id 0 adds an entry under IdParent, any id above 0 renames that entry. MainShop is dereferenced
// here, so each caller makes sure of it first.
void TfrmSprAttr::writeEntry(int Id, const std::string& Name, int IdParent) {
    reopenOn(WriteSprAttrEntry(*MainShop, Id, CurrentKind(), Name, IdParent));
}

void TfrmSprAttr::navBtnInsert() {
    // The generator is tested up front because WriteSprAttrEntry throws without one, which would
    // come only after the user had typed a name.
    if (!right(2) || CurrentKind() <= 0 || !MainShop || !MainShop->GenId) return;
    std::string name;
    if (!AskName("Новая запись", name) || Trim(name).empty()) return;
    writeEntry(0, Trim(name), 0);
}

void TfrmSprAttr::navBtnCopy() {
    const int id = CurrentEntry();
    if (!right(2) || id <= 0 || !MainShop || !MainShop->GenId) return;
    std::string name = qSprAttr.fieldByName("Name").asString();
    // The copy goes under the same parent as its source, with a null parent taken as 0; a plain
    // insert passes 0.
    const int parent = qSprAttr.fieldByName("IdParent").isNull() ? 0 : qSprAttr.fieldByName("IdParent").asInteger();
    if (!AskName("Копирование записи", name) || Trim(name).empty()) return;
    writeEntry(0, Trim(name), parent);
}

void TfrmSprAttr::navBtnEdit() {
    const int id = CurrentEntry();
    // No generator is needed here, since an existing id leads to an update.
    if (!right(1) || id <= 0) return;
    std::string name = qSprAttr.fieldByName("Name").asString();
    if (!AskName("Изменение записи", name) || Trim(name).empty()) return;
    writeEntry(id, Trim(name), 0);
}

void TfrmSprAttr::navBtnDelete() {
    const int id = CurrentEntry();
    if (!right(3) || id <= 0 || !MainShop) return;
    std::string error;
    // The kind comes from the entry's own row, not from the left grid.
    const int kind = qSprAttr.fieldByName("IdTypeSpr").asInteger();
    // A refusal that leaves the error text empty shows nothing and keeps the rows as they are.
    if (DeleteSprAttr(*MainShop, id, kind, error, true)) RefreshRows();
    else if (!error.empty()) ShowError(error);
}

void TfrmSprAttr::navBtnRefresh() { reopenOn(CurrentEntry()); }

// Printing is locked only when the shop has UseRightsOnPrint set and the user lacks right 24; with
// the setting off, right 24 is not looked at. The Excel export follows the same rule.
bool TfrmSprAttr::PrintLocked() const { return MainShop && MainShop->UseRightsOnPrint && !right(24); }

DataGrid& TfrmSprAttr::PrintTarget(std::string& Title) {
    // The focused grid decides: the dictionaries are taken only while their grid is active, in any
    // other case the entries. For a dictionary named "Цвет" the title is then "Справочники
    // атрибутов: Цвет".
    if (activeControl() == grdDefinespr) {
        Title = caption();
        return *grdDefinespr;
    }
    const std::string kind =
        qDefineSprAttr.active() && !qDefineSprAttr.isEmpty() ? Trim(qDefineSprAttr.fieldByName("Name").asString()) : "";
    Title = caption() + ": " + kind;
    return *grdSpr;
}

void TfrmSprAttr::navBtnPrint() {
    if (PrintLocked()) return;
    std::string title;
    DataGrid& grid = PrintTarget(title);
    qx::report::PrintGrid(grid, title);
}

void TfrmSprAttr::navBtnExcel() {
    // With no export function hooked in, the button does nothing.
    if (PrintLocked() || !TDBNavigator1::ExportGridHook) return;
    std::string title;
    TDBNavigator1::ExportGridHook(PrintTarget(title));
}

void TfrmSprAttr::miChangeStatusClick() {
    if (!MainShop || !MainShop->User) return;
    std::vector<int> marked;
    for (const std::string& m : grdSpr->InsertRecord()->Marks()) {
        try {
            // Marks are kept as text: "12" becomes 12, while text that does not start with a
            // number, or a number too large for int, throws and is skipped.
            marked.push_back(std::stoi(m));
        } catch (...) {
            // A mark that is no number is no record.
        }
    }
    // Without marks no question is asked, and ChooseWorkList takes the current entry.
    int answer = 1;
    if (!marked.empty())
        answer = AnyDialog("Изменение статуса записи", "В списке есть отмеченные записи. Обрабатывать: ",
                           "!Текущий(bkOk),Отмеченные(bkAll),Отмена(bkCancel)");
    const std::vector<int> ids = ChooseWorkList(CurrentEntry(), marked, answer);
    // Remembered before the refresh, so the cursor returns to the entry it stood on even when only
    // marked ones were switched.
    const int current = CurrentEntry();
    ChangeSprAttrStatus(*MainShop, *MainShop->User, ids);
    // Each id handed over loses its mark, also one that was not switched. After a cancel the list
    // is empty, so the marks stay.
    for (int id : ids) grdSpr->InsertRecord()->UnmarkRecord(id);
    reopenOn(current);
}

TfrmSprAttr* ShowSprAttrWindow() {
    // An open window is found by its type and shown again, so this function makes a second one
    // only after the first is gone.
    for (Form* f : app().forms())
        if (auto* w = dynamic_cast<TfrmSprAttr*>(f)) {
            w->show();
            return w;
        }
    auto* w = app().createForm<TfrmSprAttr>("frmSprAttr");
    w->show();
    return w;
}
