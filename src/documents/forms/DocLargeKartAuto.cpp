// "Авто-списание количества": every listed goods item gets its amount (all
// of the free stock, the negative stock brought to zero, or a fixed
// quantity) in one business operation: the reservations in one transaction
// of the main connection, the rows in one local transaction, both taken back
// when anything fails.

#include "core/data/AppExceptionHandler.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/forms/DocLargeKart.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>

using namespace qx::ui;

TfrmAutoMakeDoc::TfrmAutoMakeDoc(Component* owner) : Form(owner) {
    setName("frmAutoMakeDoc");
    setCaption("Автоформирование строк документа");
    setHelpContext(*this, 22);
    setClientSize(340, 170);
    setPosition(FormPosition::ScreenCenter);
    rdgKind = add<RadioGroup>("rdgKind");
    rdgKind->setBounds(8, 8, 200, 60);
    // The position is what counts: index 0 means the whole stock and 1 a fixed quantity, both here
    // and in itemKolAllClick, which replaces the first caption to suit the document's direction.
    rdgKind->setItems({"Списать весь товар", "По XXX"});
    rdgKind->setItemIndex(0);
    rdgKind->OnClick = [this](Component*) { rdbAllKolClick(); };
    edtKol = add<NumberEdit>("edtKol");
    edtKol->setBounds(216, 40, 60, 21);
    auto* l = add<Label>("lblKol");
    l->setCaption("шт. каждого товара");
    l->setBounds(216, 64, 120, 21);
    chbInvoice = add<CheckBox>("chbInvoice");
    chbInvoice->setCaption("С учетом количества резерва");
    chbInvoice->setBounds(8, 76, 220, 21);
    auto* ok = add<Button>("btnOk");
    ok->setCaption("Ok");
    ok->setBounds(160, 130, 80, 25);
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    auto* cancel = add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(250, 130, 80, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    // Brings the quantity field and the check box in line with the choice at the moment of
    // showing, after itemKolAllClick has set the items and index from code.
    OnShow = [this](Component*) {
        rdbAllKolClick();
        setActiveControl(rdgKind);
    };
}

void TfrmAutoMakeDoc::rdbAllKolClick() {
    const bool all = rdgKind->itemIndex() == 0;
    edtKol->setVisible(!all);
    chbInvoice->setEnabled(all);
    // A box that is merely disabled would still report its tick, so it is cleared for the fixed
    // quantity.
    if (!all) chbInvoice->setChecked(false);
}

// Returns true when the run was carried through, even if single items were skipped; false means it
// was refused, cancelled or rolled back. The checks on row editing are made once up front, so that
// Plus_1 does not repeat its warning for every item.
bool TfrmDocLargeKart::itemKolAllClick() {
    if (!tblDoc || !tblDoc->active() || !qLabel.active() || IsCalcMode || IsByCell || IsBack) return false;
    if (!KolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!SummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (LetDocChange && !LetDocChange()) return false;
    // A receipt line cannot be taken back, so a half-done filling could not be.
    if (DocMove.IsKKM > 0) {
        ShowWarning("Авто-списание недоступно для кассовых документов");
        return false;
    }
    const bool outgoing = DocMove.TypeMove == "-";
    std::unique_ptr<TfrmAutoMakeDoc> dialog(app().createForm<TfrmAutoMakeDoc>("frmAutoMakeDoc"));
    std::vector<std::string> items = dialog->rdgKind->items();
    items[0] = outgoing ? "Списать весь товар" : "Оприходовать отрицательные остатки";
    dialog->rdgKind->setItems(items);
    dialog->rdgKind->setItemIndex(0);
    dialog->chbInvoice->setVisible(outgoing);
    if (dialog->showModal() != mr::Ok) return false;
    const bool all = dialog->rdgKind->itemIndex() == 0;
    const double fixed = all ? 0 : dialog->edtKol->valueOr0();
    const bool withInvoice = dialog->chbInvoice->checked();
    dialog.reset();

    // Totals, the undo list and the last item live in memory, where neither transaction reaches
    // them. These copies are what the failure branch restores.
    const TLargeKartTotals totalsBefore = Totals;
    const std::vector<std::string> undoBefore = KolUndoList;
    const int lastLabelBefore = IdLastLabel;
    std::unique_ptr<OwnGlobalTransaction> reservations;
    if (Shop && Shop->MainDatabase) reservations = std::make_unique<OwnGlobalTransaction>(*Shop->MainDatabase);
    qx::db::LocalDatabase& local = tblDoc->database();
    local.startTransaction({tblDoc->tableName()});
    TProgressForm progress;
    progress.Caption = "Автосписание количества";
    progress.Msg = "Обработано %D позиций из %D ";
    progress.SetStepPositionRefresh(50);
    bool failed = false;
    try {
        // From here on Plus_1 throws on a failed row or reservation instead of showing a message
        // and returning false.
        bulk_ = true;
        qLabel.last();
        progress.SetMaxValue(qLabel.recordCount());
        progress.Show();
        int n = 0;
        for (qLabel.first(); !qLabel.eof(); qLabel.next()) {
            progress.SetPosition(++n);
            const int idLabel = CurrentIdLabel();
            if (idLabel <= 0) continue;
            if (const qx::db::Field* st = qLabel.findField(Fields.FieldStatus); st && st->asInteger() == -10) continue;
            // Items already in the document are left alone, so running the command a second time
            // does not double their quantities.
            if (const qx::db::Field* key = qLabel.findField(Fields.FieldId); key && DocRowMap.count(key->asLargeInt()))
                continue;
            double amount = 0;
            double kolTek = 0;
            if (fixed != 0) {
                amount = fixed;
                // With 10 asked and 4 free, 4 are taken; with nothing free the amount is not
                // positive and the item is passed over below.
                if (RedStockForbidden()) amount = std::min(fixed, FreeKolOf(idLabel, kolTek));
            } else if (!outgoing) {
                TShopKart& kart = Shop->Service<TShopKart>();
                const double stock = kart.GetKolTek(idLabel, IdSection);
                const double invoice = withInvoice ? kart.GetKartField(idLabel, IdSection, "KolInvoice") : 0;
                // The sign is turned so that a shortage becomes the quantity to receive: a stock
                // of -3 gives 3, while a stock of 5 gives -5 and is skipped.
                amount = -(stock - invoice);
            } else {
                double temp = 0, inv = 0;
                int service = 0;
                amount = Shop->Service<TShopKart>().GetFreeKol(DocMove, idLabel, IdSection, 0, 0, 0, DocMove.UseTempKart,
                                                               kolTek, temp, inv, service);
                if (service) amount = 0;
            }
            // The result is not checked: an item Plus_1 refuses is simply left out, and only an
            // exception ends the run.
            if (amount > 0) Plus_1(false, amount);
        }
        bulk_ = false;
        local.commit();
        if (reservations) reservations->commit();
    } catch (const std::exception& e) {
        // Cleared on this path as well as after the loop; left set, a later single addition would
        // throw where its caller expects false.
        bulk_ = false;
        failed = true;
        local.rollback();
        if (reservations) reservations->rollback();
        Totals = totalsBefore;
        KolUndoList = undoBefore;
        IdLastLabel = lastLabelBefore;
        progress.Close();
        ShowError(std::string("Автосписание количества не выполнено: ") + e.what());
    }
    progress.Close();
    // Done after success and failure alike: the rollback has changed the rows under the open
    // table, and DocRowMap must match them again before the next addition consults it.
    tblDoc->refresh();
    RebuildDocRowMap();
    IsRowsChanged = true;
    RefreshSumma();
    return !failed;
}
