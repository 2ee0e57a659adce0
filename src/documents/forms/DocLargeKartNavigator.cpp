// The goods-selection card's navigator: copy of a document row through the
// row card, and the goods items and batch cards of the goods list created,
// changed, copied and deleted through the goods and batch services.

#include "documents/forms/DocLargeKart.h"

#include "core/data/GenId.h"

#include "core/data/StrProc.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/StdControls.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// Tells whether the row card returned with the row still open; CopyDocRow then cancels it.
bool largeKartNavEditing(const qx::db::DataSet& T) {
    return T.state() == qx::db::DataSetState::Edit || T.state() == qx::db::DataSetState::Insert;
}

} // namespace

// Appends a row with the item, prices and batch of the current one and a quantity of 0, then hands
// it to the row card. The copy stays in the document only if it is posted while the card runs;
// true means that EditRow accepted it.
bool TfrmDocLargeKart::CopyDocRow() {
    if (!tblDoc || !tblDoc->active() || tblDoc->isEmpty() || !EditRow) return false;
    if (LetDocChange && !LetDocChange()) return false;
    const int idLabel = qx::db::intOf(*tblDoc, "IdLabel");
    if (idLabel <= 0) return false;
    // A missing column and a null field both come back as an empty Value, which the set helper
    // below then skips.
    auto valueOf = [this](const char* Name) {
        const qx::db::Field* f = tblDoc->findField(Name);
        return f && !f->isNull() ? f->value() : qx::db::Value();
    };
    // The values are read before append(), because afterwards the table's current row is the new
    // one and the source row can no longer be read through it.
    const qx::db::Value cena = valueOf("Cena"), cenaV = valueOf("CenaV"), code = valueOf("Code"),
                        name = valueOf("Name"), batch = valueOf("IdLabelByBatch");
    tblDoc->append();
    // A null leaves the field as append() made it, so a source row without CenaV, for example,
    // does not write one.
    auto set = [this](const char* Name, const qx::db::Value& V) {
        if (qx::db::Field* f = tblDoc->findField(Name); f && !V.isNull()) f->setValue(V);
    };
    set("IsEdit", qx::db::Value(2));
    set("IdRow", qx::db::Value(Shop && Shop->GenId ? Shop->GenId->NextId("Doc") : 0));
    set("IdLabel", qx::db::Value(idLabel));
    set("Code", code);
    set("Name", name);
    set("Cena", cena);
    set("CenaV", cenaV);
    set("IdLabelByBatch", batch);
    set("kol", qx::db::Value(0.0));
    set("nRow", qx::db::Value(Totals.LastNRow + 1));
    // The flag marks the row as a copy only while EditRow runs. Both ways out clear it, otherwise
    // the next ordinary row would open as a copy.
    RowKartIsRowCopy = true;
    bool ok = false;
    try {
        ok = EditRow(*tblDoc, Totals);
    } catch (...) {
        RowKartIsRowCopy = false;
        if (largeKartNavEditing(*tblDoc)) tblDoc->cancel();
        RebuildDocRowMap();
        throw;
    }
    RowKartIsRowCopy = false;
    // A copy that the card did not post is dropped here, before the map is rebuilt from the
    // remaining rows.
    if (largeKartNavEditing(*tblDoc)) tblDoc->cancel();
    RebuildDocRowMap();
    if (ok) RefreshSumma();
    return ok;
}

// Empties the search text when the goods grid is searching by bar code and the kind selects by bar
// code automatically. The field names are compared in upper case, and the plain name "BARCODE"
// counts as well as BarCodeFieldName. The command handlers below call this first.
void TfrmDocLargeKart::DBNavigator11Click() {
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    if (!goods || !goods->UseBarCode || DocMove.UseAutoSelectByBarCode <= 0) return;
    if (UpperCaseRus(grdLAbel->SearchFieldName) != UpperCaseRus(BarCodeFieldName) &&
        UpperCaseRus(grdLAbel->SearchFieldName) != "BARCODE")
        return;
    if (!edtIncrementalSearch->text().empty()) edtIncrementalSearch->setText("");
}

// Deletes a document row when the rows grid has the focus, otherwise the current goods item or
// batch card. The result is that of the method which did the deleting.
bool TfrmDocLargeKart::DBNavigator11BtnDelete() {
    DBNavigator11Click();
    bool done = false;
    // The Navigator flags are not asked in this branch: they govern the commands of the goods
    // list, not the document's own rows.
    if (GridDocRow && GridDocRow->visible() && activeControl() == GridDocRow) {
        done = itemDelDocRowClick();
    } else if (Navigator.DeleteShown && !Navigator.DeleteLocked && Shop && qLabel.active() && !qLabel.isEmpty()) {
        // Only kind 0 deletes goods and only kind 3 deletes batch cards. For other kinds nothing
        // is deleted and the result stays false.
        if (DocMove.TypeKart == 0 && Shop->ShopLabel)
            done = Shop->ShopLabel->DeleteCurrentLabel(qLabel, true, Fields.FieldPrefix, GoodsRightsId);
        else if (DocMove.TypeKart == 3 && Shop->ShopKartByBatch)
            done = Shop->ShopKartByBatch->DeleteBatchCard(qLabel, Fields.BatchPrefix);
    }
    // Runs after a refused or impossible deletion too, so the form is activated again in each
    // case.
    FormActivate();
    return done;
}

// True means that an edit card was called, not that anything in it was changed.
bool TfrmDocLargeKart::DBNavigator11BtnEdit() {
    DBNavigator11Click();
    if (Navigator.EditLocked || !Shop || !qLabel.active() || qLabel.isEmpty()) return false;
    bool done = false;
    // Editing reaches more kinds than inserting or deleting: 0 and 1 open the goods card, higher
    // ones the batch card. The flag passed to EditCurrentLabel is true for kind 0 alone.
    if (DocMove.TypeKart <= 1 && Shop->ShopLabel) {
        Shop->ShopLabel->EditCurrentLabel(qLabel, DocMove.TypeKart == 0, CategoryList, Fields.FieldPrefix, GoodsRightsId,
                                          {});
        done = true;
    } else if (Shop->ShopKartByBatch) {
        Shop->ShopKartByBatch->EditBatchCard(qLabel, Fields.BatchPrefix, Fields.FieldPrefix);
        done = true;
    }
    FormActivate();
    return done;
}

// Unlike editing and copying, this needs no current row, so an empty but open goods list is
// accepted. As with editing, true says only that the service was called.
bool TfrmDocLargeKart::DBNavigator11BtnInsert() {
    DBNavigator11Click();
    if (!Navigator.InsertShown || Navigator.InsertLocked || !Shop || !qLabel.active()) return false;
    bool done = false;
    if (DocMove.TypeKart == 0 && Shop->ShopLabel) {
        Shop->ShopLabel->InsertLabel(qLabel, true, CategoryList, Fields.FieldPrefix, GoodsRightsId, {});
        done = true;
    } else if (DocMove.TypeKart == 3 && Shop->ShopKartByBatch) {
        Shop->ShopKartByBatch->NewBatchCard(qLabel, 0, CategoryList, Fields.BatchPrefix, Fields.FieldPrefix);
        done = true;
    }
    FormActivate();
    return done;
}

bool TfrmDocLargeKart::DBNavigator11BtnCopy() {
    DBNavigator11Click();
    // This comes before the Navigator checks, so a hidden or locked goods copy command does not
    // stop the copying of a document row from here.
    if (GridDocRow && GridDocRow->visible() && activeControl() == GridDocRow) return CopyDocRow();
    if (!Navigator.CopyShown || Navigator.CopyLocked || !Shop || !qLabel.active() || qLabel.isEmpty()) return false;
    bool done = false;
    if (DocMove.TypeKart == 0 && Shop->ShopLabel) {
        // The goods service answers with a number, and only one above 0 counts as a copy made. The
        // batch branch counts as done once its call returns.
        done = Shop->ShopLabel->CopyCurrentLabel(qLabel, true, CategoryList, Fields.FieldPrefix, GoodsRightsId, {}) > 0;
    } else if (DocMove.TypeKart == 3 && Shop->ShopKartByBatch) {
        Shop->ShopKartByBatch->CopyBatchCard(qLabel, Fields.BatchPrefix, Fields.FieldPrefix);
        done = true;
    }
    FormActivate();
    return done;
}

// Sets the bar up for whichever grid is in use and can be called again at each change. Since one
// bar serves both grids, each mode has to set the data source, the visible buttons and the locks
// itself; whatever it leaves out stays from the other mode.
void TfrmDocLargeKart::ShowNavigator() {
    if (!DBNavigator11) {
        DBNavigator11 = dxBar->add<TDBNavigator1>("DBNavigator11");
        DBNavigator11->SetDataSource(&datLabel);
    }
    // The search commands made the bar with its filter buttons; the goods
    // commands join them here.
    {
        DBNavigator11->ConfirmDelete = false;
        // The goods list is read only; its commands go through the services.
        DBNavigator11->DontLookCanModify = true;
        DBNavigator11->OnBtnRefresh = [this](Component*) { RefreshLabels(); };
        DBNavigator11->OnBtnInsert = [this](Component*) { DBNavigator11BtnInsert(); };
        DBNavigator11->OnBtnCopy = [this](Component*) { DBNavigator11BtnCopy(); };
        DBNavigator11->OnBtnDelete = [this](Component*) { DBNavigator11BtnDelete(); };
        DBNavigator11->OnBtnEdit = [this](Component*) { DBNavigator11BtnEdit(); };
        DBNavigator11->OnBtnExit = [this](Component*) { close(); };
        // The handlers clear the bar-code search themselves as well, so they work the same when
        // called without the bar. The repeated call finds the text already empty and does nothing.
        DBNavigator11->BeforeAction = [this](Component*, TNavigateBtn1) { DBNavigator11Click(); };
    }
    if (GridDocRow && RowsGridActive) {
        // On the rows grid the bar moves over the document's rows; only
        // deleting and copying a row are offered.
        DBNavigator11->SetDataSource(&datDoc);
        TButtonSet1 rows = NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbExit1) |
                           NavBit(nbDelete1);
        // Copying a row follows the same CopyShown option as copying goods, while deleting a row
        // is offered whatever DeleteShown says.
        if (Navigator.CopyShown) rows |= NavBit(nbCopy1);
        DBNavigator11->SetVisibleButtons(rows);
        for (TNavigateBtn1 b : {nbPrint1, nbPreview1, nbFilter1, nbFilterOff1, nbRefresh1, nbInsert1, nbEdit1})
            DBNavigator11->Buttons(b)->SetLocked(true);
        // Goods mode may have locked these two through CopyLocked or DeleteLocked, so they are
        // released for the document's rows.
        DBNavigator11->Buttons(nbCopy1)->SetLocked(false);
        DBNavigator11->Buttons(nbDelete1)->SetLocked(false);
        return;
    }
    DBNavigator11->SetDataSource(&datLabel);
    // Takes back locks set by the rows mode above. Print, insert and edit were locked there too
    // and get their state from the Navigator options below.
    for (TNavigateBtn1 b : {nbPreview1, nbFilter1, nbFilterOff1, nbRefresh1}) DBNavigator11->Buttons(b)->SetLocked(false);
    DBNavigator11->Buttons(nbPrint1)->SetLocked(Navigator.PrintLocked);
    DBNavigator11->Buttons(nbExcel1)->SetLocked(Navigator.PrintLocked);
    TButtonSet1 shown = NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbEdit1) |
                        NavBit(nbRefresh1) | NavBit(nbExit1) | NavBit(nbFilter1) | NavBit(nbFilterOff1);
    // Print and preview appear only when a hook is there to carry them out.
    if (KartHooks().PrintGrid) shown |= NavBit(nbPrint1);
    if (KartHooks().PreviewReport) shown |= NavBit(nbPreview1);
    if (Navigator.InsertShown) shown |= NavBit(nbInsert1);
    if (Navigator.CopyShown) shown |= NavBit(nbCopy1);
    if (Navigator.DeleteShown) shown |= NavBit(nbDelete1);
    DBNavigator11->SetVisibleButtons(shown);
    // Visibility and lock are separate options: a command can be shown but locked. Editing has no
    // option to hide it, so EditLocked alone controls it.
    DBNavigator11->Buttons(nbInsert1)->SetLocked(Navigator.InsertLocked);
    DBNavigator11->Buttons(nbCopy1)->SetLocked(Navigator.CopyLocked);
    DBNavigator11->Buttons(nbEdit1)->SetLocked(Navigator.EditLocked);
    DBNavigator11->Buttons(nbDelete1)->SetLocked(Navigator.DeleteLocked);
}
