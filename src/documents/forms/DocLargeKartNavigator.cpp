// The goods-selection card's navigator: copy of a document row through the
// row card, and the goods items and batch cards of the goods list created,
// changed, copied and deleted through the goods and batch services.

#include "documents/forms/DocLargeKart.h"

#include "core/data/StrProc.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/StdControls.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

bool largeKartNavEditing(const qx::db::DataSet& T) {
    return T.state() == qx::db::DataSetState::Edit || T.state() == qx::db::DataSetState::Insert;
}

} // namespace

bool TfrmDocLargeKart::CopyDocRow() {
    if (!tblDoc || !tblDoc->active() || tblDoc->isEmpty() || !EditRow) return false;
    if (LetDocChange && !LetDocChange()) return false;
    const int idLabel = qx::db::intOf(*tblDoc, "IdLabel");
    if (idLabel <= 0) return false;
    auto valueOf = [this](const char* Name) {
        const qx::db::Field* f = tblDoc->findField(Name);
        return f && !f->isNull() ? f->value() : qx::db::Value();
    };
    const qx::db::Value cena = valueOf("Cena"), cenaV = valueOf("CenaV"), code = valueOf("Code"),
                        name = valueOf("Name"), batch = valueOf("IdLabelByBatch");
    tblDoc->append();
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
    if (largeKartNavEditing(*tblDoc)) tblDoc->cancel();
    RebuildDocRowMap();
    if (ok) RefreshSumma();
    return ok;
}

void TfrmDocLargeKart::DBNavigator11Click() {
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    if (!goods || !goods->UseBarCode || DocMove.UseAutoSelectByBarCode <= 0) return;
    if (UpperCaseRus(grdLAbel->SearchFieldName) != UpperCaseRus(BarCodeFieldName) &&
        UpperCaseRus(grdLAbel->SearchFieldName) != "BARCODE")
        return;
    if (!edtIncrementalSearch->text().empty()) edtIncrementalSearch->setText("");
}

bool TfrmDocLargeKart::DBNavigator11BtnDelete() {
    DBNavigator11Click();
    bool done = false;
    if (GridDocRow && GridDocRow->visible() && activeControl() == GridDocRow) {
        done = itemDelDocRowClick();
    } else if (Navigator.DeleteShown && !Navigator.DeleteLocked && Shop && qLabel.active() && !qLabel.isEmpty()) {
        if (DocMove.TypeKart == 0 && Shop->ShopLabel)
            done = Shop->ShopLabel->DeleteCurrentLabel(qLabel, true, Fields.FieldPrefix, GoodsRightsId);
        else if (DocMove.TypeKart == 3 && Shop->ShopKartByBatch)
            done = Shop->ShopKartByBatch->DeleteBatchCard(qLabel, Fields.BatchPrefix);
    }
    FormActivate();
    return done;
}

bool TfrmDocLargeKart::DBNavigator11BtnEdit() {
    DBNavigator11Click();
    if (Navigator.EditLocked || !Shop || !qLabel.active() || qLabel.isEmpty()) return false;
    bool done = false;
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
    if (GridDocRow && GridDocRow->visible() && activeControl() == GridDocRow) return CopyDocRow();
    if (!Navigator.CopyShown || Navigator.CopyLocked || !Shop || !qLabel.active() || qLabel.isEmpty()) return false;
    bool done = false;
    if (DocMove.TypeKart == 0 && Shop->ShopLabel) {
        done = Shop->ShopLabel->CopyCurrentLabel(qLabel, true, CategoryList, Fields.FieldPrefix, GoodsRightsId, {}) > 0;
    } else if (DocMove.TypeKart == 3 && Shop->ShopKartByBatch) {
        Shop->ShopKartByBatch->CopyBatchCard(qLabel, Fields.BatchPrefix, Fields.FieldPrefix);
        done = true;
    }
    FormActivate();
    return done;
}
