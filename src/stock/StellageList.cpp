/*
 * Shows the racks of one section in a grid and lets the user add, change and delete them. Setup
 * stores the section id and opens a read-only joined query; each change goes to the table through
 * a separate statement or helper, after which the query is reopened so that the grid shows the
 * result. Adding or changing a single rack and adding a range use the same modal dialog, with
 * different fields shown or enabled. The dialog keeps kind names in the combo box and their ids in
 * a parallel vector, so LoadKinds has to run before a kind is selected or read.
 */
#include "stock/StellageList.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "stock/ShopKartByCell.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/db/FieldReaders.h"

#include <cmath>

using namespace qx::ui;

namespace {

// Cuts the fraction off toward zero, so 3.9 gives 3 and 0.5 gives 0, which the OK check then
// treats as not filled in.
int rackNumber(const TEditNumber* e) { return static_cast<int>(std::trunc(e->valueOr0())); }

} // namespace

// The first failing check wins, and a hidden field is not checked at all. With part 2, a visible
// rack of 0 and a visible kind of 0 the answer is the edtStellage1 refusal; the kind is reported
// only once the rack is filled in. The control names returned here must equal the names given in
// the dialog's constructor, because BtnOk1Click finds the control by that name.
std::optional<TStellageRefusal> StellageDialogCheck(int Part, bool RackVisible, int Rack, bool KindVisible,
                                                    int IdStellageKind) {
    if (Part == 0) return TStellageRefusal{"edtPartSection", "Укажите отсек"};
    if (RackVisible && Rack == 0) return TStellageRefusal{"edtStellage1", "Укажите диапазон стеллажей"};
    if (KindVisible && IdStellageKind <= 0) return TStellageRefusal{"cmbStellageKind", "Укажите тип стеллажа"};
    return std::nullopt;
}

// ---- the rack dialog ----------------------------------------------------------------------------

TfrmStellageListPacketIns::TfrmStellageListPacketIns(Component* owner) : TFormKart(owner) {
    setName("frmStellageListPacketIns");
    setCaption("Пакетное добавление стеллажей");
    setClientSize(360, 150);
    setPosition(FormPosition::ScreenCenter);
    // A label 16 high set 4 lower is centred on its field of 24: for top 40 the label covers 44 to
    // 60 and the field 40 to 64.
    auto label = [this](const char* name, const char* caption, int top) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 140, 16);
        return l;
    };
    auto number = [this](const char* name, int left, int top) {
        auto* e = add<TEditNumber>(name);
        e->setBounds(left, top, 80, 24);
        e->SetDecimalCount(0);
        return e;
    };
    label("lblPartSection", "Отсек", 10);
    edtPartSection = number("edtPartSection", 150, 10);
    lblStellage = label("lblStellage", "Диапазон стеллажей", 40);
    edtStellage1 = number("edtStellage1", 150, 40);
    edtStellage2 = number("edtStellage2", 240, 40);
    lblStellageKind = label("lblStellageKind", "Вид стеллажа", 70);
    cmbStellageKind = add<ComboBox>("cmbStellageKind");
    cmbStellageKind->setBounds(150, 70, 200, 24);
    cmbStellageKind->setStyle(ComboBox::Style::DropDownList);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(160, 115, 90, 26);
    // The OK handler decides whether the dialog closes.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(260, 115, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) {
        setHelpContext(*this, 20);
        edtPartSection->setFocus();
    };
}

// Hiding also loosens the OK check, since BtnOk1Click passes on the visibility of edtStellage1 and
// cmbStellageKind. Afterwards a part other than 0 is enough to close the dialog.
void TfrmStellageListPacketIns::HideRacks() {
    for (Control* c : std::initializer_list<Control*>{lblStellage, lblStellageKind, edtStellage1, edtStellage2,
                                                      cmbStellageKind})
        c->setVisible(false);
}

// Row i of the result fills both kindIds_[i] and item i of the combo box; IdStellageKind and
// SetIdStellageKind depend on that match. Clearing the ids first lets a second call replace the
// list instead of adding to it.
void TfrmStellageListPacketIns::LoadKinds() {
    kindIds_.clear();
    std::vector<std::string> names;
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM StellageKind ORDER BY Name");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        kindIds_.push_back(static_cast<int>(r.Field(i, "ID").asInt64()));
        // A kind without a name still takes its slot; skipping it would shift the later names away
        // from their ids.
        names.push_back(r.Field(i, "NAME").isNull() ? std::string() : r.Field(i, "NAME").asString());
    }
    cmbStellageKind->setItems(std::move(names));
}

int TfrmStellageListPacketIns::PartSection() const { return rackNumber(edtPartSection); }
int TfrmStellageListPacketIns::Stellage1() const { return rackNumber(edtStellage1); }
int TfrmStellageListPacketIns::Stellage2() const { return rackNumber(edtStellage2); }

// With kindIds_ {7, 3} and item 1 chosen the result is 3. No choice, or a call before LoadKinds,
// gives 0, which the OK check refuses while the combo box is visible.
int TfrmStellageListPacketIns::IdStellageKind() const {
    const int i = cmbStellageKind->itemIndex();
    return i >= 0 && size_t(i) < kindIds_.size() ? kindIds_[size_t(i)] : 0;
}

// An id that is not in kindIds_ leaves the index at -1 and so nothing selected. editRack passes 0
// for a new rack to get this, which makes the user pick a kind.
void TfrmStellageListPacketIns::SetIdStellageKind(int Id) {
    int index = -1;
    for (size_t i = 0; i < kindIds_.size(); ++i)
        if (kindIds_[i] == Id) index = static_cast<int>(i);
    cmbStellageKind->setItemIndex(index);
}

// The button itself has no modal result, so the dialog ends with mr::Ok only through the last line
// here. A refusal returns earlier and leaves the dialog open with what was typed.
void TfrmStellageListPacketIns::BtnOk1Click() {
    if (const auto refusal = StellageDialogCheck(PartSection(), edtStellage1->visible(), Stellage1(),
                                                 cmbStellageKind->visible(), IdStellageKind())) {
        ShowInfo(refusal->Text);
        // If no control has that name the cast yields null and only the focus move is left out;
        // the message has already been shown.
        if (auto* c = dynamic_cast<Control*>(findComponent(refusal->Control))) c->setFocus();
        return;
    }
    setModalResult(mr::Ok);
}

// ---- the rack list ------------------------------------------------------------------------------

TfrmStellageList::TfrmStellageList(Component* owner) : Form(owner) {
    setName("frmStellageList");
    setCaption("Картотека стеллажей");
    setClientSize(620, 400);
    setPosition(FormPosition::ScreenCenter);
    qStellage.SetDatabaseName(MainConnectionName);
    qStellage.setReadOnly(true);
    // The join shows a rack only when its kind exists in StellageKind. IdStellageKind has no grid
    // column but is needed by editRack to preselect the current kind.
    qStellage.SetSqlText("SELECT L.IdPartSection, L.IdStellage, L.IdStellageKind, K.Name , K.CellCount,\n"
                         "   L.IdSection\nFROM StellageList L, StellageKind K\n"
                         "WHERE L.IdSection = :IdSection AND L.IdStellageKind = K.Id\n"
                         "ORDER BY L.IdPartSection, L.IdStellage");
    dsStellage.setDataSet(&qStellage);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Top);
    pnlButtons->setBounds(0, 0, 620, 34);
    int left = 4;
    // Each call places its button at left and then moves left on by the width and a gap of 4, so
    // the order of the calls is the order on the panel: 4, 88, 172, 256, 460, and 544 for the exit
    // button.
    auto button = [&](const char* name, const char* caption, int width, void (TfrmStellageList::*handler)()) {
        auto* b = pnlButtons->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(left, 4, width, 26);
        left += width + 4;
        b->OnClick = [this, handler](Component*) { (this->*handler)(); };
        return b;
    };
    btnInsert = button("btnInsert", "Добавить", 80, &TfrmStellageList::BtnInsertClick);
    btnEdit = button("btnEdit", "Изменить", 80, &TfrmStellageList::BtnEditClick);
    btnDelete = button("btnDelete", "Удалить", 80, &TfrmStellageList::BtnDeleteClick);
    btnPacket = button("btnPacket", "Пакетное добавление стеллажей", 200, &TfrmStellageList::BtnPacketClick);
    btnRefresh = button("btnRefresh", "Обновить", 80, &TfrmStellageList::BtnRefreshClick);
    btnExit = pnlButtons->add<Button>("btnExit");
    btnExit->setCaption("Выход");
    btnExit->setBounds(left, 4, 70, 26);
    btnExit->OnClick = [this](Component*) { close(); };

    grdStellage = add<TqxDBGrid>("grdStellage");
    grdStellage->setAlign(Align::Client);
    grdStellage->SetReadOnly(true);
    grdStellage->FieldIDName = "IDSTELLAGE";
    grdStellage->setDataSource(&dsStellage);
    for (const auto& [field, title] : {std::pair{"IDPARTSECTION", "Отсек"}, std::pair{"IDSTELLAGE", "Стеллаж"},
                                       std::pair{"NAME", "Вид стеллажа"}, std::pair{"CELLCOUNT", "Количество ячеек"}}) {
        TcsColumn* c = grdStellage->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(120);
    }
    // The popup repeats the buttons with their keys.
    ppList = make<PopupMenu>("ppList");
    // The buttons must exist by now, as the menu items take their captions and names from them. A
    // null button stands for a separator, and ShortCut(0) for an item without a key.
    for (const auto& [b, key] : {std::pair{btnInsert, makeShortCut(vk::Insert, shift::None)},
                                 std::pair{btnEdit, ShortCut(0)},
                                 std::pair{btnDelete, makeShortCut(vk::Delete, shift::None)},
                                 std::pair{btnPacket, makeShortCut(vk::Insert, shift::Ctrl)},
                                 std::pair{static_cast<Button*>(nullptr), ShortCut(0)},
                                 std::pair{btnRefresh, ShortCut(0)}, std::pair{btnExit, ShortCut(0)}}) {
        if (!b) {
            ppList->add("-");
            continue;
        }
        // A plain copy for the lambda below, because a structured binding cannot be captured
        // before C++20.
        Button* button = b;
        // The item clicks the button, so menu and button share one handler. The name swaps the
        // prefix: btnInsert gives itemInsert.
        ppList->add(b->caption(), key, [button](Component*) { button->click(); })->setName("item" + b->name().substr(3));
    }
    grdStellage->setPopupMenu(ppList);
    // The shift state must match exactly: Ctrl+Insert opens the range dialog, while
    // Ctrl+Shift+Insert matches no branch. Unmatched keys return before Key is cleared and so keep
    // their value for the grid.
    grdStellage->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        const ShiftState s = shift::keys(Shift);
        if (Key == vk::Insert && s == shift::Ctrl) BtnPacketClick();
        else if (Key == vk::Insert && s == shift::None) BtnInsertClick();
        else if (Key == vk::Delete && s == shift::None) BtnDeleteClick();
        else if (Key == vk::Return && s == shift::None) BtnEditClick();
        else return;
        Key = 0;
    };
    OnShow = [this](Component*) {
        setHelpContext(*this, 20);
        // The user's own layout of the list when the program keeps layouts.
        grdStellage->LoadLayoutOfUser();
    };
}

TfrmStellageList::~TfrmStellageList() {
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        grdStellage->SaveLayoutOfUser();
    } catch (...) {
        // A layout that cannot be stored is not worth an error on closing.
    }
    qStellage.close();
}

// The id is stored first because the refresh binds it to the query.
void TfrmStellageList::Setup(int IdSection) {
    idSection_ = IdSection;
    BtnRefreshClick();
}

// Reads the key of the current row while the query is still open, reopens it for idSection_ and
// walks the rows until the key is found again. Part and rack are compared together, since a rack
// number can occur in several parts. With the cursor on part 2, rack 5, deleting that rack leaves
// no match and the cursor goes to the first row.
void TfrmStellageList::BtnRefreshClick() {
    const int part = qStellage.active() && !qStellage.isEmpty() ? qx::db::intOf(qStellage, "IDPARTSECTION") : 0;
    const int rack = qStellage.active() && !qStellage.isEmpty() ? qx::db::intOf(qStellage, "IDSTELLAGE") : 0;
    qStellage.close();
    if (qx::db::Param* p = qStellage.ParamByName("IdSection")) p->set(qx::db::Value(idSection_));
    qStellage.open();
    // The position stays on the rack it was on.
    for (qStellage.first(); !qStellage.eof(); qStellage.next())
        if (qx::db::intOf(qStellage, "IDPARTSECTION") == part && qx::db::intOf(qStellage, "IDSTELLAGE") == rack) return;
    // The search has run to the end of the rows, so the cursor has to be brought back.
    qStellage.first();
}

void TfrmStellageList::BtnInsertClick() { editRack(true); }

void TfrmStellageList::BtnEditClick() {
    // Enter in the grid also leads here, and editRack(false) reads the fields of the current row,
    // so there must be one.
    if (qStellage.active() && !qStellage.isEmpty()) editRack(false);
}

void TfrmStellageList::editRack(bool New) {
    // The grid keys call the handlers directly, so the right is tested inside each changing
    // command; disabling a button would not stop them.
    if (!MayEdit) {
        ShowInfo("Нет прав");
        return;
    }
    TfrmStellageListPacketIns d(this);
    // Must come before SetIdStellageKind, which would otherwise find no ids and select nothing.
    d.LoadKinds();
    d.lblStellage->setCaption("Стеллаж");
    // The OK check looks at edtStellage1 and the kind, so hiding the second bound does not change
    // what is required.
    d.edtStellage2->setVisible(false);
    const int part = New ? 0 : qx::db::intOf(qStellage, "IDPARTSECTION");
    const int rack = New ? 0 : qx::db::intOf(qStellage, "IDSTELLAGE");
    d.edtPartSection->setValue(part);
    d.edtStellage1->setValue(rack);
    d.SetIdStellageKind(New ? 0 : qx::db::intOf(qStellage, "IDSTELLAGEKIND"));
    // An existing rack keeps its place: only its kind changes.
    d.edtPartSection->setEnabled(New);
    d.edtStellage1->setEnabled(New);
    if (d.showModal() != mr::Ok) return;
    try {
        TcsExecSQLQuery q;
        q.SetDatabaseName(MainConnectionName);
        // A new rack takes its place from the dialog. An existing one is found by the part and
        // rack read before the dialog opened, and only its kind is written.
        if (New) {
            q.SetSQL("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) "
                     "VALUES (:IdSection, :IdPartSection, :IdStellage, :IdStellageKind)");
            q.ParamByName("IdPartSection") = d.PartSection();
            q.ParamByName("IdStellage") = d.Stellage1();
        } else {
            q.SetSQL("UPDATE StellageList SET IdStellageKind = :IdStellageKind WHERE IdSection = :IdSection AND "
                     "IdPartSection = :IdPartSection AND IdStellage = :IdStellage");
            q.ParamByName("IdPartSection") = part;
            q.ParamByName("IdStellage") = rack;
        }
        q.ParamByName("IdSection") = idSection_;
        q.ParamByName("IdStellageKind") = d.IdStellageKind();
        q.ExecSQL();
    } catch (const std::exception& e) {
        ShowWarning("Ошибка при записи данных: <" + std::string(e.what()) + ">");
    }
    // Runs after a failed write too, so the list shows what the table holds. A cancelled dialog
    // has returned earlier.
    BtnRefreshClick();
}

void TfrmStellageList::BtnDeleteClick() {
    if (!qStellage.active() || qStellage.isEmpty()) return;
    if (!MayEdit) {
        ShowInfo("Нет прав");
        return;
    }
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return;
    try {
        TcsExecSQLQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("DELETE FROM StellageList WHERE IdSection = :IdSection AND IdPartSection = :IdPartSection AND "
                 "IdStellage = :IdStellage");
        q.ParamByName("IdSection") = idSection_;
        // Section, part and rack together are the unique key of StellageList, so at most one row
        // is deleted.
        q.ParamByName("IdPartSection") = qx::db::intOf(qStellage, "IDPARTSECTION");
        q.ParamByName("IdStellage") = qx::db::intOf(qStellage, "IDSTELLAGE");
        q.ExecSQL();
    } catch (const std::exception& e) {
        ShowWarning("Ошибка при записи данных: <" + std::string(e.what()) + ">");
    }
    BtnRefreshClick();
}

void TfrmStellageList::BtnPacketClick() {
    if (!MayEdit) {
        ShowInfo("Нет прав");
        return;
    }
    TfrmStellageListPacketIns d(this);
    d.LoadKinds();
    // Starting from zero makes the user enter a part and a first rack, as OK refuses 0 in either.
    d.edtPartSection->setValue(0.0);
    d.edtStellage1->setValue(0.0);
    d.edtStellage2->setValue(0.0);
    // The block below ends the lifetime of the wait message object and of cells before the list is
    // read again.
    if (d.showModal() != mr::Ok) return;
    {
        auto wait = ShowWaitMessage("Обработка списка стеллажей");
        TShopKartByCell cells(ConnectionByName(MainConnectionName));
        cells.AddStellageRange(idSection_, d.PartSection(), d.Stellage1(), d.Stellage2(), d.IdStellageKind());
    }
    BtnRefreshClick();
}
