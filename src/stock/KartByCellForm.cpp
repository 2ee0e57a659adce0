#include "stock/KartByCellForm.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/EditCtrl.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

#include <cmath>
#include <stdexcept>

using namespace qx::ui;

namespace {

int64_t execCellStatement(const char* Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

double fieldFloat(qx::db::DataSet& Data, std::string_view Name) {
    qx::db::Field* f = Data.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

int fieldInt(qx::db::DataSet& Data, std::string_view Name) {
    qx::db::Field* f = Data.findField(Name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

} // namespace

std::optional<std::string> KartByCellDeleteRefusal(double Kol0, double KolTek) {
    if (Kol0 != 0 || KolTek != 0) return std::string("Нельзя удалять запись с ненулевыми остатками");
    return std::nullopt;
}

int SaveKartByCellCard(int Id, int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                       double OldKol0, double Kol0) {
    TSqlParamValues p = {{"IdSection", qx::db::Value(IdSection)},     {"IdLabel", qx::db::Value(IdLabel)},
                         {"IdPartSection", qx::db::Value(IdPartSection)}, {"IdStellage", qx::db::Value(IdStellage)},
                         {"IdCell", qx::db::Value(IdCell)},           {"Kol0", qx::db::Value(Kol0)}};
    if (Id <= 0) {
        const int id = static_cast<int>(
            SelectOneValue(MainConnectionName, "SELECT GEN_ID(KartByCell, 1) FROM rdb$database", {}).asInt64());
        p.push_back({"Id", qx::db::Value(id)});
        execCellStatement("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, "
                          "KolTek) VALUES (:Id, :IdSection, :IdLabel, :IdPartSection, :IdStellage, :IdCell, :Kol0, :Kol0)",
                          p);
        return id;
    }
    p = {{"Id", qx::db::Value(Id)},
         {"IdPartSection", qx::db::Value(IdPartSection)},
         {"IdStellage", qx::db::Value(IdStellage)},
         {"IdCell", qx::db::Value(IdCell)},
         {"Kol0", qx::db::Value(Kol0)},
         {"OldKol0", qx::db::Value(OldKol0)}};
    // The current quantity follows the change of the opening one in the
    // statement itself, so a post made meanwhile is kept.
    if (execCellStatement("UPDATE KartByCell SET IdPartSection = :IdPartSection, IdStellage = :IdStellage, "
                          "IdCell = :IdCell, KolTek = KolTek - :OldKol0 + :Kol0, Kol0 = :Kol0 WHERE Id = :Id",
                          p) != 1)
        throw std::runtime_error("Карточка места хранения не найдена");
    return Id;
}

// ---- the place dialog ---------------------------------------------------------------------------

TfrmKartByCellDocIn::TfrmKartByCellDocIn(Component* owner) : TFormKart(owner) {
    setName("frmKartByCellDocIn");
    setCaption("Места хранения");
    setClientSize(260, 170);
    setPosition(FormPosition::ScreenCenter);
    auto number = [this](const char* name, const char* label, const char* caption, int top) {
        auto* l = add<Label>(label);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 90, 16);
        auto* e = add<TEditNumber>(name);
        e->setBounds(110, top, 80, 24);
        e->SetDecimalCount(0);
        return e;
    };
    edtPartSection = number("edtPartSection", "lblPartSection", "Отсек", 10);
    edtStellage = number("edtStellage", "lblStellage", "Стеллаж", 40);
    edtCell = number("edtCell", "lblCell", "Ячейка", 70);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(60, 135, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(160, 135, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) {
        setHelpContext(*this, 12);
        edtPartSection->setFocus();
    };
}

int TfrmKartByCellDocIn::PartSection() const { return static_cast<int>(std::trunc(edtPartSection->valueOr0())); }
int TfrmKartByCellDocIn::Stellage() const { return static_cast<int>(std::trunc(edtStellage->valueOr0())); }
int TfrmKartByCellDocIn::Cell() const { return static_cast<int>(std::trunc(edtCell->valueOr0())); }

void TfrmKartByCellDocIn::SetPlace(int Part, int Stellage, int Cell) {
    edtPartSection->setValue(Part);
    edtStellage->setValue(Stellage);
    edtCell->setValue(Cell);
}

TfrmKartByCellKart::TfrmKartByCellKart(Component* owner) : TfrmKartByCellDocIn(owner) {
    setName("frmKartByCellKart");
    setClientSize(260, 200);
    lblKol = add<Label>("lblKol");
    lblKol->setCaption("Количество");
    lblKol->setBounds(8, 104, 90, 16);
    edtKol0 = add<TEditNumber>("edtKol0");
    edtKol0->setBounds(110, 100, 80, 24);
    edtKol0->SetDecimalCount(3);
    // The opening quantity may be negative; the place numbers may not.
    edtKol0->SetLetMinus(true);
    BtnOk1->setBounds(60, 165, 90, 26);
    BtnCancel1->setBounds(160, 165, 90, 26);
    OnShow = [this](Component*) {
        setHelpContext(*this, 13);
        edtPartSection->setFocus();
    };
}

// ---- the cells of a goods item ------------------------------------------------------------------

TfrmKartByCell::TfrmKartByCell(Component* owner) : Form(owner) {
    setName("frmKartByCell");
    setCaption("Распределение товара на стеллажах");
    setClientSize(520, 360);
    setPosition(FormPosition::ScreenCenter);
    qKartByCell.SetDatabaseName(MainConnectionName);
    qKartByCell.setReadOnly(true);
    qKartByCell.SetSqlText("SELECT * \nFROM KartByCell\nWHERE IdLabel = :IdLabel AND IdSection = :IdSection\n"
                           "ORDER BY IdPartSection, IdStellage, IdCell");
    dsKartByCell.setDataSet(&qKartByCell);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Top);
    pnlButtons->setBounds(0, 0, 520, 34);
    int left = 4;
    auto button = [&](const char* name, const char* caption, void (TfrmKartByCell::*handler)()) {
        auto* b = pnlButtons->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(left, 4, 96, 26);
        left += 100;
        b->OnClick = [this, handler](Component*) { (this->*handler)(); };
        return b;
    };
    btnInsert = button("btnInsert", "Добавить", &TfrmKartByCell::BtnInsertClick);
    btnEdit = button("btnEdit", "Изменить", &TfrmKartByCell::BtnEditClick);
    btnDelete = button("btnDelete", "Удалить", &TfrmKartByCell::BtnDeleteClick);
    btnRefresh = button("btnRefresh", "Обновить", &TfrmKartByCell::BtnRefreshClick);
    btnExit = pnlButtons->add<Button>("btnExit");
    btnExit->setCaption("Выход");
    btnExit->setBounds(left, 4, 96, 26);
    btnExit->OnClick = [this](Component*) { close(); };

    grdKartByCell = add<TqxDBGrid>("grdKartByCell");
    grdKartByCell->setAlign(Align::Client);
    grdKartByCell->SetReadOnly(true);
    grdKartByCell->setDataSource(&dsKartByCell);
    for (const auto& [field, title] : {std::pair{"IDPARTSECTION", "Номер отсека"}, std::pair{"IDSTELLAGE", "Стеллаж"},
                                       std::pair{"IDCELL", "Номер ячейки"}, std::pair{"KOLTEK", "Количество"}}) {
        TcsColumn* c = grdKartByCell->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(110);
    }
    grdKartByCell->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (shift::keys(Shift) != shift::None) return;
        if (Key == vk::Insert) BtnInsertClick();
        else if (Key == vk::Delete) BtnDeleteClick();
        else if (Key == vk::Return) BtnEditClick();
        else return;
        Key = 0;
    };
    OnShow = [this](Component*) {
        setHelpContext(*this, 11);
        // The user's own layout of the list when the program keeps layouts.
        // Without one the statement keeps its order by part, rack and cell.
        grdKartByCell->LoadLayoutOfUser();
    };
}

TfrmKartByCell::~TfrmKartByCell() {
    try {
        grdKartByCell->SaveLayoutOfUser();
    } catch (...) {
        // A layout that cannot be stored is not worth an error on closing.
    }
    qKartByCell.close();
}

void TfrmKartByCell::Setup(int IdSection, int IdLabel, double KolTek) {
    idSection_ = IdSection;
    idLabel_ = IdLabel;
    kolTek_ = KolTek;
    BtnRefreshClick();
    firstCard_ = qKartByCell.isEmpty();
}

void TfrmKartByCell::BtnRefreshClick() {
    const int current = qKartByCell.active() && !qKartByCell.isEmpty() ? fieldInt(qKartByCell, "ID") : 0;
    qKartByCell.close();
    if (qx::db::Param* p = qKartByCell.ParamByName("IdLabel")) p->set(qx::db::Value(idLabel_));
    if (qx::db::Param* p = qKartByCell.ParamByName("IdSection")) p->set(qx::db::Value(idSection_));
    qKartByCell.open();
    if (current > 0) qKartByCell.locate("ID", qx::db::Value(current));
}

void TfrmKartByCell::BtnInsertClick() { editCard(true); }

void TfrmKartByCell::BtnEditClick() {
    if (qKartByCell.active() && !qKartByCell.isEmpty()) editCard(false);
}

std::optional<std::string> KartByCellEditRefusal(TDateTime MinDate, TDateTime DateActual) {
    if (DateActual.Value == 0 || !(DateActual > MinDate)) return std::nullopt;
    return "Дата началы работы с программой (" + FormatDateTime("dd.mm.yyyy", MinDate) + ") меньше, чем дата " +
           "актуальности (" + FormatDateTime("dd.mm.yyyy", DateActual) + "). " + "Редактирование остатков запрещено";
}

void TfrmKartByCell::editCard(bool New) {
    if (MainShop)
        if (const auto refusal = KartByCellEditRefusal(MainShop->MinDate, MainShop->DateActual)) {
            ShowWarning(*refusal);
            return;
        }
    TfrmKartByCellKart card(this);
    const double oldKol0 = New ? 0.0 : fieldFloat(qKartByCell, "KOL0");
    if (New) {
        card.SetPlace(0, 0, 0);
        card.edtKol0->setValue(firstCard_ ? kolTek_ : 0.0);
    } else {
        card.SetPlace(fieldInt(qKartByCell, "IDPARTSECTION"), fieldInt(qKartByCell, "IDSTELLAGE"),
                      fieldInt(qKartByCell, "IDCELL"));
        card.edtKol0->setValue(oldKol0);
    }
    if (card.showModal() != mr::Ok) return;
    const int id = SaveKartByCellCard(New ? 0 : fieldInt(qKartByCell, "ID"), idSection_, idLabel_, card.PartSection(),
                                      card.Stellage(), card.Cell(), oldKol0, card.edtKol0->valueOr0());
    if (New) firstCard_ = false;
    BtnRefreshClick();
    qKartByCell.locate("ID", qx::db::Value(id));
}

void TfrmKartByCell::BtnDeleteClick() {
    if (!qKartByCell.active() || qKartByCell.isEmpty()) return;
    if (const auto refusal = KartByCellDeleteRefusal(fieldFloat(qKartByCell, "KOL0"), fieldFloat(qKartByCell, "KOLTEK"))) {
        ShowWarning(*refusal);
        return;
    }
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return;
    // The statement checks the quantities again: a card that got stock in
    // the meantime stays.
    const int64_t rows = execCellStatement("DELETE FROM KartByCell WHERE Id = :Id AND Kol0 = 0 AND KolTek = 0",
                                           {{"Id", qx::db::Value(fieldInt(qKartByCell, "ID"))}});
    if (rows != 1) ShowWarning("Нельзя удалять запись с ненулевыми остатками");
    BtnRefreshClick();
}
