// Quick input in the goods-selection card: after a completed document the
// card stays open on the next new document of the entry, or closes.

#include "documents/forms/DocLargeKart.h"

#include "core/data/GenId.h"

#include "core/data/AppExceptionHandler.h"
#include "platform/db/LocalTable.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

void TfrmDocLargeKart::StartNextDocument() {
    std::optional<TLargeKartNextDoc> next;
    if (!DocMove.AutoExitInQuickInput && NextDocument) next = NextDocument();
    if (!next || !next->Table) {
        // The entry ends with the completed document.
        closingFromWindow_ = false;
        close();
        return;
    }
    // The completed document's table gets the opener's handlers back; the
    // next one reports every change of a row as the first did.
    if (tblDoc) {
        tblDoc->afterPost = std::move(openerAfterPost_);
        tblDoc->afterDelete = std::move(openerAfterDelete_);
    }
    tblDoc = next->Table;
    if (!tblDoc->active()) tblDoc->open();
    openerAfterPost_ = tblDoc->afterPost;
    openerAfterDelete_ = tblDoc->afterDelete;
    tblDoc->afterPost = [this](qx::db::DataSet& D) {
        if (openerAfterPost_) openerAfterPost_(D);
        RebuildDocRowMap();
    };
    tblDoc->afterDelete = [this](qx::db::DataSet& D) {
        if (openerAfterDelete_) openerAfterDelete_(D);
        RebuildDocRowMap();
    };
    datDoc.setDataSet(tblDoc);
    IdDoc = next->IdDoc;
    DateDoc = next->DateDoc;
    Totals = TLargeKartTotals{};
    KolUndoList.clear();
    IdLastLabel = -1;
    IdLabelToLocate = 0;
    // The discount of the completed document does not carry over; a kind
    // that takes it from the counterparty starts with the default one's.
    DocMove.PercentDiscount = DocMove.UseSkidka == 3 ? next->PercentDiscount : 0;
    DiscountPercent = DocMove.PercentDiscount;
    RebuildDocRowMap();
    ShowDocRowGrid();
    // The goods' document quantities are those of the new, empty document.
    RefreshLabels();
    RefreshSumma();
    setActiveControl(grdLAbel);
    try {
        FormActivate();
    } catch (const std::exception& e) {
        // The scanner is bound again at the next activation.
        LogSwallowedError(std::string("TfrmDocLargeKart.StartNextDocument: ") + e.what());
    }
}
