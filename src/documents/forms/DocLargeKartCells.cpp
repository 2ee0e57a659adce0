// The goods-selection card over the rows of a move between storage places.

#include "documents/forms/DocLargeKart.h"

#include "core/data/StrProc.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"

namespace {

void cellMoveSet(qx::db::DataSet& Rows, const char* Name, const qx::db::Value& Value) {
    if (qx::db::Field* f = Rows.findField(Name)) f->setValue(Value);
}

qx::db::Value cellMoveGoodsValue(const qx::db::DataSet& Goods, const char* Name) {
    const qx::db::Field* f = Goods.findField(Name);
    return f ? f->value() : qx::db::Value::null();
}

} // namespace

bool TfrmDocLargeKart::CellMoveRow() {
    if (!tblDoc || !tblDoc->active() || !qLabel.active() || qLabel.isEmpty()) return false;
    const int idLabel = CurrentIdLabel();
    if (idLabel <= 0) return false;
    const TDocFormPlugIns& plugIns = DocFormPlugIns();
    if (!plugIns.CellMoveCard) return false;
    const bool out = DocMove.TypeMove == "-";
    tblDoc->append();
    cellMoveSet(*tblDoc, "IDLABEL", qx::db::Value(idLabel));
    cellMoveSet(*tblDoc, "CODE", cellMoveGoodsValue(qLabel, "LABEL_CODE"));
    cellMoveSet(*tblDoc, "NAME", cellMoveGoodsValue(qLabel, "LABEL_FULLNAME"));
    if (out) {
        // The place the goods lie at, and all of them, leave it.
        cellMoveSet(*tblDoc, "IDPARTSECTIONOUT", cellMoveGoodsValue(qLabel, "KARTBYCELL_IDPARTSECTION"));
        cellMoveSet(*tblDoc, "IDSTELLAGEOUT", cellMoveGoodsValue(qLabel, "KARTBYCELL_IDSTELLAGE"));
        cellMoveSet(*tblDoc, "IDCELLOUT", cellMoveGoodsValue(qLabel, "KARTBYCELL_IDCELL"));
        cellMoveSet(*tblDoc, "KOL", cellMoveGoodsValue(qLabel, "KARTBYCELL_KOLTEK"));
    } else {
        cellMoveSet(*tblDoc, "KOL", qx::db::Value(0));
    }
    tblDoc->post();
    const bool confirmed = plugIns.CellMoveCard(*tblDoc, false);
    // A row the move's card did not take is no row of the move.
    if (!confirmed && tblDoc->active() && !tblDoc->isEmpty() && qx::db::intOf(*tblDoc, "IDROW") <= 0)
        tblDoc->deleteRecord();
    if (confirmed) IsRowsChanged = true;
    RebuildDocRowMap();
    return confirmed;
}
