// The costs page of the document form: the document's costs in a local
// table, edited one by one in the cost card and written with the save.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "documents/forms/DocCosts.h"
#include "documents/forms/DocZatratKart.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"

#include <set>

using namespace qx::ui;

namespace {

// A missing or NULL field reads as zero, so a cost row just inserted gives 0 as its earlier sum
// instead of failing.
Currency costMoney(const qx::db::DataSet& d, std::string_view Name) {
    const qx::db::Field* f = d.findField(Name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// navZatratClick asks this twice: first to tell whether there is a row to fill in the card, then
// to find a row that was left unposted.
bool costEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}


} // namespace

// Builds the controls once; the data arrives later through datZatrat, when PrepareCosts attaches a
// table. The grid is read-only, so sums change only through the card or the delete handler, which
// both keep State.Totals in step.
void TfrmDoc::makeCostsPage() {
    pppZatrat = make<PopupMenu>("pppZatrat");
    navZatrat = pgZatrat->add<TDBNavigator1>("navZatrat");
    navZatrat->setAlign(Align::Top);
    navZatrat->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                 NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1));
    navZatrat->SetDataSource(&datZatrat);
    auto* grid = pgZatrat->add<DataGrid>("grdZatrat");
    grid->setAlign(Align::Client);
    grid->setReadOnly(true);
    grid->setDataSource(&datZatrat);
    grid->addColumn("NAME", "Наименование", 300);
    grid->addColumn("SUMMA", "Сумма", 100);
    grid->setPopupMenu(pppZatrat);
    grdZatrat = grid;
    // The button is not passed on: navZatratClick goes by the state of the dataset instead.
    navZatrat->OnClick = [this](Component*, TNavigateBtn1) { navZatratClick(); };
    navZatrat->OnBtnDelete = [this](Component*) { navZatratBtnDelete(); };
    // The menu items press the navigator's buttons rather than call the handlers, so menu,
    // shortcut and button share one path.
    itemZatratInsert = pppZatrat->add("Добавить", vk::Insert, [this](Component*) { navZatrat->BtnClick(nbInsert1); });
    itemZatratInsert->setName("itemZatratInsert");
    itemZatratEdit = pppZatrat->add("Редактировать", vk::F4, [this](Component*) { navZatrat->BtnClick(nbEdit1); });
    itemZatratEdit->setName("itemZatratEdit");
    itemZatratDelete = pppZatrat->add("Удалить", vk::Delete, [this](Component*) { navZatrat->BtnClick(nbDelete1); });
    itemZatratDelete->setName("itemZatratDelete");
    // Entering the page puts the focus into its grid.
    pgZatrat->OnEnter = [this](Component*) {
        if (pgZatrat->enabled() && ShownOnForm(grdZatrat)) setActiveControl(grdZatrat);
    };
}

void TfrmDoc::DropCosts() {
    // The working copy itself goes with the form's local files.
    datZatrat.setDataSet(nullptr);
    // Only the pointer is cleared, nothing is freed here. Both row handlers test it for null and
    // then do nothing.
    tblZatrat = nullptr;
}

// The old table is dropped first, so each early return below leaves the page empty rather than
// showing the costs of the document before. The rights and locks are set ahead of those returns
// and hold even with no table attached.
void TfrmDoc::PrepareCosts() {
    DropCosts();
    const bool costs = State.HasRows && IdMoves > 0 && Move.UseZatrat > 0;
    const bool editable = canEditRows();
    for (MenuItem* m : {itemZatratInsert, itemZatratEdit, itemZatratDelete}) m->setEnabled(editable);
    // Row changes are locked on both navigators where the mode locks them.
    for (TNavigateBtn1 b : {nbInsert1, nbEdit1, nbDelete1}) navZatrat->Buttons(b)->SetLocked(!editable || View.RowsLocked);
    for (TNavigateBtn1 b : {nbPrint1, nbPreview1, nbExcel1}) navZatrat->Buttons(b)->SetLocked(PrintLocked);
    navZatrat->setEnabled(costs);
    if (!costs || !Document || !Document->LocalTable()) return;
    // The costs came with the rows (their sum is in the totals already).
    tblZatrat = CostsTable();
    if (!tblZatrat) return;
    tblZatrat->first();
    datZatrat.setDataSet(tblZatrat);
    RefreshSumma();
}

// Fills the row that is already in Insert or Edit state from the modal card, and posts it only on
// Ok.
void TfrmDoc::navZatratClick() {
    if (!tblZatrat || !costEditing(*tblZatrat)) return;
    qx::db::LocalTable& t = *tblZatrat;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    try {
        // Thrown inside the try so that it is reported like any other failure and the open row is
        // still cancelled below.
        if (!shop) throw std::runtime_error("Нет объекта учета");
        TfrmDocZatratKart card;
        card.Setup(*shop, State.CalcNDS);
        // Read before the row is overwritten: the total is corrected by the old and new sums
        // together. Changing 100 to 130 passes 100 and 130; a new row passes 0 as the old sum.
        const Currency before = costMoney(t, "Summa");
        card.Fill(t.findField("Code") && !t["Code"].isNull() ? Trim(t["Code"].asString()) : std::string(), before,
                  costMoney(t, "SummaNDS"));
        if (card.showModal() == mr::Ok) {
            // Rounded once, so the total and the stored row use the same amount.
            const Currency summa = RoundMoney(card.Summa());
            State.Totals.Summa += CostTotalCorrection(Move.UseZatrat, before, summa);
            t["Id"].setAsInteger(card.Type.Id);
            // A row that already has its number keeps it on editing; only NULL or 0 draws a new
            // one from Doc_Z.
            if (t["IdRow"].isNull() || t["IdRow"].asInteger() == 0) {
                TGenId ids;
                ids.DataBaseName = MainConnectionName;
                t["IdRow"].setAsInteger(ids.NextId("Doc_Z"));
            }
            t["Name"].setAsString(card.Type.Name);
            t["Code"].setAsString(card.Type.Code);
            t["NDS"].setAsFloat(State.CalcNDS ? card.Type.NDS : 0.0);
            t["Summa"].setAsCurrency(summa.raw());
            t["SummaNDS"].setAsCurrency(RoundMoney(card.SummaNDS()).raw());
            t["MakeLabelSeb"].setAsInteger(card.Type.MakeLabelSeb);
            t.post();
        }
    } catch (const std::exception& e) {
        ReportError("TfrmDoc", "navZatratClick", std::string("Ввод затрат по документу: ") + e.what(), true);
    }
    RefreshSumma();
    // After a successful post the row is no longer being edited. A closed card or an exception
    // leaves it open, and cancelling drops the inserted row or restores the edited one.
    if (costEditing(t)) t.cancel();
}

void TfrmDoc::navZatratBtnDelete() {
    if (!tblZatrat || !tblZatrat->active() || tblZatrat->isEmpty()) return;
    qx::db::LocalTable& t = *tblZatrat;
    if (qx::db::intOf(t, "Id") <= 0) return;
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return;
    // Deleting counts as a change to a zero sum. It has to come before deleteRecord, while the
    // current row is still the one being removed.
    State.Totals.Summa += CostTotalCorrection(Move.UseZatrat, costMoney(t, "Summa"), Currency());
    t.deleteRecord();
    RefreshSumma();
}

