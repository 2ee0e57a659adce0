// Taking quantities back in the goods-selection card: the undo of the last
// addition, the deletion of a document row and of all rows. Every change of
// a row goes through the rows table's own checks, which report it to the
// cash devices before it stays: a refusal raises and changes nothing.

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKart.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"

#include <cmath>

namespace {

// A column the table lacks and a null value both read as 0, so callers can ask for optional
// columns without checking first.
double undoNum(const qx::db::DataSet& D, std::string_view Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

// Works on the row the cursor stands on and reads its fields at the moment of the call. To change
// a row, call it with -1 before the change and with 1 after: a kol going from 5 to 3 takes 5 out
// of TotalKol and puts 3 back. Sign also multiplies the quantities, so it has to be exactly 1 or
// -1. TotalCountRow is left to the caller.
void TfrmDocLargeKart::AddRowShare(int Sign) {
    const auto money = [this](std::string_view Name) { return Currency::fromDouble(undoNum(*tblDoc, Name)); };
    auto add = [Sign](Currency& Total, Currency Value) { Total = Sign > 0 ? Total + Value : Total - Value; };
    add(Totals.TotalSumma, money("Summa"));
    add(Totals.TotalSummaV, money("SummaV"));
    add(Totals.TotalSummaNac, money("Summa_Nac"));
    add(Totals.TotalSummaNDS, money("SummaNDS"));
    Totals.TotalKol += Sign * undoNum(*tblDoc, "kol");
    Totals.TotalInputKolLarge += Sign * undoNum(*tblDoc, "InputKolLarge");
    Totals.TotalInputKol += Sign * undoNum(*tblDoc, "InputKol");
}

// Both ids and the row's share are taken before deleteRecord, because afterwards the cursor no
// longer stands on this row. The totals are corrected here but not shown: the callers run
// RefreshSumma themselves.
bool TfrmDocLargeKart::DeleteCurrentDocRow() {
    const int idRow = qx::db::intOf(*tblDoc, "IdRow");
    const int idLabel = qx::db::intOf(*tblDoc, "IdLabel");
    AddRowShare(-1);
    try {
        tblDoc->deleteRecord();
    } catch (const std::exception& e) {
        // The devices refused: the row and the totals stay as they were.
        AddRowShare(1);
        kpmLog(std::string("TfrmDocLargeKart.DeleteRow;") + e.what());
        ShowError(e.what());
        return false;
    }
    // Lowered after the deletion has held, so the refusal path above has no count to restore.
    --Totals.TotalCountRow;
    if (DocMove.WriteToTempKart && Shop) Shop->Service<TShopTempKart>().DeleteRow(IdDoc, idLabel, idRow);
    if (DeletedRowIds) DeletedRowIds->push_back(idRow);
    return true;
}

// Takes back the newest entry of KolUndoList, either by lowering the row's quantity or by deleting
// the row. An unset LetDocChange or CanDeleteRow counts as permission.
bool TfrmDocLargeKart::KolUndo() {
    if (!tblDoc || !tblDoc->active()) return false;
    if (LetDocChange && !LetDocChange()) return false;
    if (KolUndoList.empty()) {
        ShowWarning("Не найдено операций для отмены");
        return false;
    }
    // An entry is comma-separated: row id first, batch id third, quantity fourth; the second part
    // is not used here. "17,204,3,2" takes 2 back from row 17, batch 3.
    const std::vector<std::string> parts = SplitText(KolUndoList.back(), ',');
    if (parts.size() < 4) return false;
    const int idRow = StrToIntSafe(parts[0]);
    const int idBatch = StrToIntSafe(parts[2]);
    const double kol = StrToFloatSafe(parts[3]);
    if (!tblDoc->locate("IDROW", qx::db::Value(idRow))) {
        ShowError("Не найдена строка документа для отмены");
        return false;
    }
    const double rowKol = undoNum(*tblDoc, "kol");
    // Quantities are compared as whole ten-thousandths, so binary noise in a double does not
    // matter: 0.1 + 0.2 and 0.3 both give 3000 and count as equal.
    if (std::llround(rowKol * 10000) < std::llround(kol * 10000)) {
        ShowError("Количество по строке меньше отменяемого");
        return false;
    }
    if (CanDeleteRow && !CanDeleteRow()) {
        ShowWarning("Запрещено уменьшать количество и удалять строки в документе");
        return false;
    }
    const int idLabel = qx::db::intOf(*tblDoc, "IdLabel");
    // Part of the row remains: with 5 in the row and 2 to undo, 3 are posted. With 2 and 2 nothing
    // would be left, so the row is deleted in the other branch.
    if (std::llround(rowKol * 10000) != std::llround(kol * 10000)) {
        AddRowShare(-1);
        try {
            tblDoc->edit();
            tblDoc->fieldByName("kol").setAsFloat(rowKol - kol);
            if (qx::db::Field* f = tblDoc->findField("InputKol")) f->setAsFloat(rowKol - kol);
            tblDoc->post();
        } catch (const std::exception& e) {
            // Refused: the row and the undo line stay.
            if (tblDoc->state() != qx::db::DataSetState::Browse) tblDoc->cancel();
            AddRowShare(1);
            ShowError(e.what());
            return false;
        }
        // The share is read again after the post, so the totals take the sums the row now holds.
        AddRowShare(1);
        if (DocMove.WriteToTempKart && Shop) {
            TShopTempKart& temp = Shop->Service<TShopTempKart>();
            // The temporary card's line is replaced: the old one is deleted and one with the
            // remaining quantity is inserted.
            temp.DeleteRow(IdDoc, idLabel, idRow);
            temp.InsertRow(IdDoc, IdSection, idLabel, idRow, idBatch, rowKol - kol, 1, 0, 0);
        }
    } else if (!DeleteCurrentDocRow()) {
        return false;
    }
    // Dropped after the row change has succeeded, so a refused undo can be tried again.
    KolUndoList.pop_back();
    RefreshSumma();
    return true;
}

bool TfrmDocLargeKart::itemDelDocRowClick() {
    if (!tblDoc || !tblDoc->active() || tblDoc->isEmpty()) return false;
    if (CanDeleteRow && !CanDeleteRow()) {
        ShowWarning("Запрещено удалять строки в документе");
        return false;
    }
    if (!KolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!SummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (qx::db::intOf(*tblDoc, "IdRow") <= 0) return false;
    if (!AskQuestion("Удаление строки в документе", "Удалить строку ?")) return false;
    const bool deleted = DeleteCurrentDocRow();
    // Runs after a refusal too, when the totals have been put back.
    RefreshSumma();
    return deleted;
}

bool TfrmDocLargeKart::DeleteAllDocRows() {
    if (!tblDoc || !tblDoc->active() || tblDoc->isEmpty() || qx::db::intOf(*tblDoc, "IdRow") <= 0) return false;
    if (CanDeleteRow && !CanDeleteRow()) {
        ShowWarning("Запрещено удалять строки в документе");
        return false;
    }
    if (!KolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!SummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (LetDocChange && !LetDocChange()) return false;
    if (!AskQuestion("Удаление всех строк документа",
                     "Внимание !!! Предпринимается попытка удалить все строки  в документе. Удалять ???"))
        return false;
    bool completed = true;
    // The loop calls next() for kept rows alone. A deletion already moves the cursor to a
    // neighbouring row, and another step would skip one.
    tblDoc->first();
    while (!tblDoc->eof()) {
        // Rows shipped against or returned already stay.
        if (undoNum(*tblDoc, "KolInvoiceOut") > 0 || undoNum(*tblDoc, "KolBack") > 0) {
            tblDoc->next();
            continue;
        }
        if (!DeleteCurrentDocRow()) {
            // The first refusal ends the run. Rows deleted before it stay deleted, which is why
            // the map and the sums below are rebuilt in either case.
            completed = false;
            break;
        }
    }
    if (completed) DiscountPercent = 0;
    RebuildDocRowMap();
    RefreshSumma();
    return completed;
}
