#include "logistics/ReestrDocShow.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/ReestrDocShowKart.h"
#include "documents/ShopDoc.h"
#include "goods/GoodsHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csInsBDBGrid.h"

#include <memory>

using namespace qx::ui;

TfrmReestrDocShow::TfrmReestrDocShow(Component* owner) : TFormKart(owner) {
    setCaption("Выбор документов");
    setBounds(0, 0, 760, 480);
    setPosition(FormPosition::ScreenCenter);
    qReestr.SetDatabaseName(MainConnectionName);
    dsReestr.setDataSet(&qReestr);
    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(38);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setModalResult(mr::Ok);
    BtnOk1->setBounds(570, 6, 85, 26);
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(662, 6, 85, 26);
    grdReestr = add<TcsInsBDBGrid>("grdReestr");
    grdReestr->setAlign(Align::Client);
    grdReestr->SetReadOnly(true);
    grdReestr->setDataSource(&dsReestr);
    grdReestr->addColumn("DATEDOC", "Дата", 80);
    grdReestr->addColumn("NDOC", "Номер", 90);
    grdReestr->addColumn("TYPEMOVE", "+/-", 30);
    grdReestr->addColumn("MOVESNAME", "Вид движения", 180);
    grdReestr->addColumn("SUMMA", "Сумма", 90);
    grdReestr->addColumn("PRIM", "Примечание", 200);
    grdReestr->SetFieldId("ID");
    grdReestr->SetFieldIns("ID");
    grdReestr->InitMarking();
    OnShow = [this](Component*) { RefreshList(); };
}

void TfrmReestrDocShow::RefreshList() {
    std::string sql = "SELECT Main.Id, Main.DateDoc, Main.NDoc, Main.TypeMove, Main.Summa, Main.Prim, Moves.Name AS MovesName\n"
                      "FROM Main LEFT OUTER JOIN Moves ON Moves.Id = Main.IdMoves\n";
    // The caller's condition names Main's columns without the table.
    if (!Trim(Filter.Text).empty()) sql += "WHERE " + Filter.Text + "\n";
    sql += "ORDER BY Main.DateDoc DESC, Main.Id DESC";
    if (qReestr.active()) qReestr.close();
    qReestr.SetSqlText(sql);
    Filter.ApplyTo(qReestr.params());
    qReestr.open();
}

std::vector<int> TfrmReestrDocShow::MarkedIds() const {
    std::vector<int> ids;
    if (TqxInsertRecord* marks = grdReestr->InsertRecord())
        for (const std::string& m : marks->Marks())
            if (const int id = StrToIntSafe(m); id > 0) ids.push_back(id);
    if (ids.empty() && qReestr.active() && !const_cast<TcsQuery&>(qReestr).isEmpty())
        if (const qx::db::Field* f = qReestr.findField("ID"); f && !f->isNull()) ids.push_back(int(f->asInteger()));
    return ids;
}

namespace {

// Both windows serve one choice and go with it.
struct FreeForm {
    Form* F;
    ~FreeForm() { F->free(); }
};

bool chooseDocuments(TSelectDocIdRequest& Request) {
    auto* card = app().createForm<TfrmReestrDocShowKart>("frmReestrDocShowKart");
    FreeForm freeCard{card};
    card->Shop = MainShop;
    card->ShowRedKol = Request.ShowRedKolControl;
    card->ShowRecalcCena = Request.ShowRecalcPrices;
    if (card->showModal() != mr::Ok) return false;
    Request.RedKolControlChecked = card->chbRedKol->visible() && card->chbRedKol->checked();
    Request.RecalcPricesChecked = card->RecalcCena;
    auto* list = app().createForm<TfrmReestrDocShow>("frmReestrDocShow");
    FreeForm freeList{list};
    list->Filter = card->Filter;
    if (!Request.FilterText.empty()) list->setCaption(list->caption() + ". " + Request.FilterText);
    if (list->showModal() != mr::Ok) return false;
    Request.MarkedIds.clear();
    for (int id : list->MarkedIds()) Request.MarkedIds += std::to_string(id) + "\n";
    return true;
}

} // namespace

void InstallSelectDocumentWindows() {
    SetSelectDocIdWindows(chooseDocuments);
    // The goods filter limits a list to the goods of chosen documents.
    GoodsHooks().SelectDocuments = [](TShop& Shop, std::string& IdList) {
        bool redKol = true, recalc = false;
        return ShopDocOf(Shop).SelectDocIdList("", false, redKol, false, recalc, IdList) && !IdList.empty();
    };
}
