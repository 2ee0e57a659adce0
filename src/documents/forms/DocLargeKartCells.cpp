// The goods-selection card over the rows of a move between storage places.

#include "documents/forms/DocLargeKart.h"

#include "core/data/StrProc.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "stock/KartByCellHooks.h"
#include "core/data/csDialog.h"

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
    if (idLabel <= 0) {
        ShowWarning("Необходимо выбрать товар перед вводом");
        return false;
    }
    const TDocFormPlugIns& plugIns = DocFormPlugIns();
    if (!plugIns.CellMoveCard) return false;
    const bool out = DocMove.TypeMove == "-";
    // The place the goods lie at; with places of the reference only the
    // cell names it.
    const bool byReference = IsCellInSprSetting();
    const int part = out && !byReference ? qx::db::intOf(qLabel, "KARTBYCELL_IDPARTSECTION") : 0;
    const int rack = out && !byReference ? qx::db::intOf(qLabel, "KARTBYCELL_IDSTELLAGE") : 0;
    const int cell = out ? qx::db::intOf(qLabel, "KARTBYCELL_IDCELL") : 0;
    // The goods' row already made (of that place, for goods leaving one) is
    // edited again: its quantity changes, or a quantity of 0 takes it and its
    // reservations away.
    const bool found =
        out ? tblDoc->locate("IDLABEL;IDPARTSECTIONOUT;IDSTELLAGEOUT;IDCELLOUT",
                             {qx::db::Value(idLabel), qx::db::Value(part), qx::db::Value(rack), qx::db::Value(cell)})
            : tblDoc->locate("IDLABEL", qx::db::Value(idLabel));
    if (!found) {
        tblDoc->append();
        cellMoveSet(*tblDoc, "IDLABEL", qx::db::Value(idLabel));
        cellMoveSet(*tblDoc, "CODE", cellMoveGoodsValue(qLabel, "LABEL_CODE"));
        cellMoveSet(*tblDoc, "NAME", cellMoveGoodsValue(qLabel, "LABEL_FULLNAME"));
        for (const char* f : {"IDPARTSECTIONIN", "IDSTELLAGEIN", "IDCELLIN"}) cellMoveSet(*tblDoc, f, qx::db::Value(0));
        // Leaving a place, all the goods lying there leave it.
        cellMoveSet(*tblDoc, "IDPARTSECTIONOUT", qx::db::Value(part));
        cellMoveSet(*tblDoc, "IDSTELLAGEOUT", qx::db::Value(rack));
        cellMoveSet(*tblDoc, "IDCELLOUT", qx::db::Value(cell));
        cellMoveSet(*tblDoc, "KOL", out ? cellMoveGoodsValue(qLabel, "KARTBYCELL_KOLTEK") : qx::db::Value(0));
        tblDoc->post();
    }
    const bool confirmed = plugIns.CellMoveCard(*tblDoc, false);
    // A row the move's card did not take is no row of the move.
    if (!confirmed && !found && tblDoc->active() && !tblDoc->isEmpty() && qx::db::intOf(*tblDoc, "IDROW") <= 0)
        tblDoc->deleteRecord();
    if (confirmed) IsRowsChanged = true;
    RebuildDocRowMap();
    return confirmed;
}
