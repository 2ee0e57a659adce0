// The goods-selection card's "Кол-во": the quantity of a goods item typed in
// the document's row card instead of added by a fixed amount.

#include "documents/forms/DocLargeKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/GenId.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "documents/forms/DocFormDevices.h"
#include "references/csCurrency.h"
#include "documents/forms/DocFormPlugIns.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// True while the current row is open and not yet posted. Both quantity methods ask this after
// EditRow: a row still in this state was left by the card without posting and has to be cancelled.
bool largeKartKolEditing(const qx::db::DataSet& T) {
    return T.state() == qx::db::DataSetState::Edit || T.state() == qx::db::DataSetState::Insert;
}

// Writes a text only when the table has the column, so document tables without it go through the
// same code.
void largeKartKolSet(qx::db::DataSet& T, const char* Name, const std::string& Value) {
    if (qx::db::Field* f = T.findField(Name)) f->setAsString(Value);
}

} // namespace

// Opens the row card on an existing or a new document row and returns true only when EditRow does.
// With LastRow the current document row is taken whatever grid has the focus; otherwise the focus
// decides between that row and the item selected in the goods list. The move and return kinds
// leave for their own methods when the goods list is the source.
bool TfrmDocLargeKart::itemKolClick(bool LastRow) {
    if (LetDocChange && !LetDocChange()) return false;
    if (!tblDoc || !tblDoc->active() || !EditRow) return false;
    // Grid stays null until set() is called, so an ordinary run leaves the colours alone. Once
    // set, the destructor puts the white background back on every way out, an exception included.
    struct Signal {
        TqxDBGrid* Grid = nullptr;
        void set(TqxDBGrid* G, qx::ui::Color Colour) {
            Grid = G;
            Grid->SetBackgroundColor(Colour);
        }
        ~Signal() {
            if (Grid) Grid->SetBackgroundColor(0xFFFFFF);
        }
    } signal;
    // The timer rests for the whole call, itemKolBackClick and CellMoveRow included, because the
    // guard below lives until this method returns or throws.
    TimerShowInfo->setEnabled(false);
    struct TimerAgain {
        Timer* T;
        ~TimerAgain() { T->setEnabled(true); }
    } timerAgain{TimerShowInfo};
    const bool rowsGrid = LastRow || (GridDocRow && activeControl() == GridDocRow);
    // A move between storage places makes its own rows of the goods.
    if (CellMoveInput && !rowsGrid) return CellMoveRow();
    // A return card takes its quantities from the sales of the item.
    if (IsBack && !rowsGrid) return itemKolBackClick();
    // On the rows grid the cursor already stands on the row to change; a row without a goods item
    // (IdLabel below 1) is not opened.
    if (rowsGrid) {
        if (tblDoc->isEmpty() || qx::db::intOf(*tblDoc, "IdLabel") < 1) return false;
        tblDoc->edit();
    } else {
        // A closed list, a missing key field and a null key all give 0, which means that no item
        // is selected. The coloured grid then lasts as long as the warning call.
        const qx::db::Field* keyField = qLabel.active() ? qLabel.findField(Fields.FieldId) : nullptr;
        const int64_t key = keyField && !keyField->isNull() ? keyField->asLargeInt() : 0;
        if (key <= 0) {
            signal.set(grdLAbel, 0x0000FF);
            ShowWarning("Необходимо выбрать товар перед вводом");
            return false;
        }
        // An item already in the document is changed in its row unless its
        // category always adds (or the cash desk adds by Enter).
        const qx::db::Field* category = qLabel.findField(Fields.LabelPrefix + "IdCategory");
        // The commas on both sides keep numbers whole: category 5 gives ",5,", which is found in
        // ",3,5," but not in ",15,". The setting must therefore begin and end with a comma too. A
        // null category is searched as ",0,".
        const std::string cat = "," + std::to_string(category && !category->isNull() ? category->asInteger() : 0) + ",";
        const bool alwaysAdds = DocMove.CategoryForAlwaysAddItemInDoc.find(cat) != std::string::npos ||
                                (DocMove.UseRestrictKPM && Shop && Shop->ByEnterAddRow);
        // The order matters: locate moves the cursor onto the row found, and edit() then opens
        // that row. When the kind always adds, the search is skipped and a second row of the same
        // item is made.
        if (!alwaysAdds && tblDoc->locate(Fields.FieldIdInDoc, qx::db::Value(key))) {
            tblDoc->edit();
        } else {
            tblDoc->append();
            if (qx::db::Field* f = tblDoc->findField("IsEdit")) f->setAsInteger(2);
            if (qx::db::Field* f = tblDoc->findField("IdRow"))
                f->setAsInteger(Shop && Shop->GenId ? Shop->GenId->NextId("Doc") : 0);
            if (qx::db::Field* f = tblDoc->findField("IdLabel")) f->setAsInteger(CurrentIdLabel());
            // From TypeKart 2 on, the key of the list is stored as the batch, while the goods item
            // itself is in IdLabel above. Below 2 the batch is 0.
            if (qx::db::Field* f = tblDoc->findField("IdLabelByBatch"))
                f->setAsInteger(DocMove.TypeKart >= 2 ? key : 0);
            const qx::db::Field* code = qLabel.findField(Fields.FieldCode);
            const qx::db::Field* name = qLabel.findField(Fields.FieldName);
            largeKartKolSet(*tblDoc, "Code", code ? code->asString() : std::string());
            largeKartKolSet(*tblDoc, "Name", name ? name->asString() : std::string());
            // The new row is numbered after the last one: LastNRow 7 gives 8.
            if (qx::db::Field* f = tblDoc->findField("nRow")) f->setAsInteger(Totals.LastNRow + 1);
            // A default of zero or less sets neither quantity field.
            if (KolDefault > 0) {
                if (qx::db::Field* f = tblDoc->findField("kol")) f->setAsFloat(KolDefault);
                if (qx::db::Field* f = tblDoc->findField("InputKol")) f->setAsFloat(KolDefault);
            }
        }
    }
    bool ok = false;
    // EditRow receives the row still open. The catch repeats the clean-up below because the
    // exception goes on to the caller.
    try {
        ok = EditRow(*tblDoc, Totals);
    } catch (...) {
        // A row the card left unposted is no row.
        if (largeKartKolEditing(*tblDoc)) tblDoc->cancel();
        RebuildDocRowMap();
        throw;
    }
    // Cancelling drops an unposted new row and gives a changed one its old values back. It comes
    // before RebuildDocRowMap so that the map is built from the rows that remain.
    if (largeKartKolEditing(*tblDoc)) tblDoc->cancel();
    RebuildDocRowMap();
    if (ok) {
        IdLabelToLocate = qx::db::intOf(*tblDoc, "IdLabel");
        RefreshSumma();
    }
    return ok;
}

// Changes the quantity of the last document row, but only if that row holds the item selected in
// the goods list. With item 12 in the last row and item 15 selected, it warns and changes nothing.
bool TfrmDocLargeKart::itemKolForKKmClick() {
    if (!tblDoc || !tblDoc->active()) return false;
    tblDoc->last();
    const int idLabel = tblDoc->isEmpty() ? 0 : qx::db::intOf(*tblDoc, "IdLabel");
    if (idLabel <= 0) return false;
    if (idLabel != CurrentIdLabel()) {
        ShowWarning("Выбранная позиция не является текущей в чеке. Ввод количества отменен");
        return false;
    }
    // last() above has placed the cursor, and the true argument makes itemKolClick use that row
    // even when the goods grid has the focus.
    return itemKolClick(true);
}

// Makes or changes a return row from a sale that the ListForReturn plug-in supplies. itemKolClick
// has already asked LetDocChange and stopped the timer before coming here.
bool TfrmDocLargeKart::itemKolBackClick() {
    const int idLabel = CurrentIdLabel();
    if (idLabel <= 0 || !tblDoc || !tblDoc->active() || !EditRow) return false;
    const auto& list = DocFormPlugIns().ListForReturn;
    if (!list) return false;
    TDocReturnSource sale;
    // A refusal by the plug-in or a sale without a row id ends the input with no message and no
    // change to the document.
    if (!list(idLabel, sale) || sale.IdRow <= 0) return false;
    const bool limits = (DocMove.UseBack && DocMove.BackLimitKol) || (DocMove.DoUse && DocMove.DoKolLimit);
    // Each quantity is rounded to three digits first, so smaller differences leave no rest: 1.0001
    // sold and 1 returned gives 0. With 5 sold and 2 returned the rest is 3.
    const double rest = RoundToDigits(3, sale.Kol) - RoundToDigits(3, sale.KolReturned);
    if (limits && !(rest > 0)) {
        ShowWarning(DocMove.UseBack ? std::string("Весь товар по данной позиции уже возвращен")
                                    : "Весь товар по данной позиции уже " + DocMove.DoPrim);
        return false;
    }
    // The suffix forms the names of the link columns: "BACK" gives IdRowBACK, IdRowBACKBatch and
    // IdDocBACK.
    const std::string suffix = BackFieldSuffix.empty() ? std::string("BACK") : BackFieldSuffix;
    const bool byBatch = DocMove.TypeKart == 2 || DocMove.TypeKart == 3;
    const std::string rowLink = "IdRow" + suffix, batchLink = rowLink + "Batch";
    // The column is checked before locate is called on it. A sale already linked to a row of this
    // document is changed there instead of being added again.
    const bool found = tblDoc->findField(byBatch ? batchLink : rowLink) &&
                       tblDoc->locate(byBatch ? batchLink : rowLink, qx::db::Value(sale.IdRow));
    if (found) {
        tblDoc->edit();
    } else {
        // A new return row takes the batch of its sale row, never one left
        // from an earlier use of the row card.
        int batch = 0;
        if (byBatch) {
            // The sale row is then its batch line.
            const qx::db::Value v = SelectOneValue(MainConnectionName,
                                                   "SELECT IdLabelByBatch FROM DocByBatch WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(sale.IdRow)}});
            batch = v.isNull() ? 0 : static_cast<int>(v.asInt64());
        }
        tblDoc->append();
        if (qx::db::Field* f = tblDoc->findField("IsEdit")) f->setAsInteger(2);
        if (qx::db::Field* f = tblDoc->findField("IdRow"))
            f->setAsInteger(Shop && Shop->GenId ? Shop->GenId->NextId("Doc") : 0);
        if (qx::db::Field* f = tblDoc->findField("IdLabel")) f->setAsInteger(idLabel);
        if (qx::db::Field* f = tblDoc->findField("IdLabelByBatch")) f->setAsInteger(batch);
        const qx::db::Field* code = qLabel.findField(Fields.FieldCode);
        const qx::db::Field* name = qLabel.findField(Fields.FieldName);
        largeKartKolSet(*tblDoc, "Code", code ? code->asString() : std::string());
        largeKartKolSet(*tblDoc, "Name", name ? name->asString() : std::string());
        if (qx::db::Field* f = tblDoc->findField("nRow")) f->setAsInteger(Totals.LastNRow + 1);
        if (qx::db::Field* f = tblDoc->findField("IdDoc" + suffix)) f->setAsInteger(sale.IdDoc);
        // The sale's prices.
        auto price = [&](const char* Field, Currency Value) {
            if (qx::db::Field* f = tblDoc->findField(Field)) f->setAsFloat(Value.toDouble());
        };
        if (sale.IdCurrency > 0 && IdCurrencyDoc > 0 && CursDoc > 0) {
            // A sale in a currency: its price in the document's currency,
            // the base price at the document's rate.
            TcsCurrency currency(qLabel.DatabaseName());
            double cenaV = sale.CenaV.toDouble();
            // The conversion goes through the base currency: out of the sale's currency at its
            // rate for DateDoc, then into the document's at CursDoc. A sale in the document's own
            // currency keeps its price.
            if (sale.IdCurrency != IdCurrencyDoc) {
                const double base =
                    currency.ToBaseSum(sale.IdCurrency, cenaV, currency.GetRate(sale.IdCurrency, DateDoc));
                cenaV = currency.ToCurrencySum(IdCurrencyDoc, base, CursDoc);
            }
            if (qx::db::Field* f = tblDoc->findField("CenaV")) f->setAsFloat(cenaV);
            if (qx::db::Field* f = tblDoc->findField("Cena"))
                f->setAsFloat(currency.ToBaseSum(IdCurrencyDoc, cenaV, CursDoc));
        } else if (DocMove.UseCena2 && (DocMove.TypeCena2 == 1 || DocMove.TypeCena2 == 2) && DocMove.TypeMove == "-") {
            price("Cena_R", sale.Cena);
        } else {
            price("Cena", sale.Cena);
        }
        // This comes after the choice above because it replaces the prices written there: a sale
        // price of 100 with CenaNac 20 gives Cena 120 and Cena_R 100.
        if (DocMove.TypeMove == "+" && DocShop.KindCena == 0) {
            price("Cena", sale.Cena + sale.CenaNac);
            price("Cena_R", sale.Cena);
        }
        // This link is what the search above finds when the same sale is chosen again.
        if (qx::db::Field* f = tblDoc->findField(byBatch ? batchLink : rowLink)) f->setAsInteger(sale.IdRow);
        if (!byBatch)
            if (qx::db::Field* f = tblDoc->findField(batchLink)) f->setAsInteger(0);
    }
    // The member carries the limit to the row card only for this one call. It goes back to 0 after
    // EditRow and also on an exception, so the next card does not inherit it.
    RowKartMaxReturnKol = DocMove.BackLimitKol ? rest : 0;
    bool ok = false;
    try {
        ok = EditRow(*tblDoc, Totals);
    } catch (...) {
        RowKartMaxReturnKol = 0;
        if (largeKartKolEditing(*tblDoc)) tblDoc->cancel();
        RebuildDocRowMap();
        throw;
    }
    RowKartMaxReturnKol = 0;
    if (largeKartKolEditing(*tblDoc)) tblDoc->cancel();
    RebuildDocRowMap();
    if (ok) RefreshSumma();
    return ok;
}

// The grid keeps the signal colour through the beep and the message, since the guard restores
// white only when the method ends.
void TfrmDocLargeKart::ShowBarCodeNotFound() {
    struct Signal {
        TqxDBGrid* Grid;
        explicit Signal(TqxDBGrid* G) : Grid(G) { Grid->SetBackgroundColor(0x0000FF); }
        ~Signal() { Grid->SetBackgroundColor(0xFFFFFF); }
    } signal(grdLAbel);
    if (DocMove.UseRestrictKPM && Shop) TDocFormDevices(Shop).Beep(DocumentSettingsOf(*Shop).KPM_BeepIfNotFound, 0);
    // Without Shop there are no settings to read, so the message is shown; the test for Shop has
    // to stay first.
    if (!Shop || DocumentSettingsOf(*Shop).ShowMessageInBadSearch) ShowWarning("Товар не найден !!!");
}
