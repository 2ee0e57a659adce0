// The price type, the sales tax and the tax recalculation of the open
// document: each re-prices every local row in one local transaction (all
// rows change or none), through the rows' own computation.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "costing/ModelCalc.h"
#include "documents/DocRowCalc.h"
#include "documents/DocRowModel.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Menus.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"

#include <cctype>

using namespace qx::ui;

namespace {

// The column number behind "CENAPRICE" (0 for another code or no number).
int priceColumnOf(const std::string& Code) {
    // Case and outer spaces do not matter: " cenaprice12" gives 12.
    const std::string c = UpperCaseRus(Trim(Code));
    // 9 is the length of "CENAPRICE", so the bare word without a number gives 0.
    if (c.rfind("CENAPRICE", 0) != 0 || c.size() == 9) return 0;
    int n = 0;
    for (size_t i = 9; i < c.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(c[i]))) return 0;
        n = n * 10 + (c[i] - '0');
        // Stops long digit strings before n can overflow: 1000 is still accepted, 1001 gives 0.
        if (n > 1000) return 0;
    }
    return n;
}

} // namespace

// 0 means that no conversion is needed or possible: the field is not a numbered price column,
// there is no shop, or the column is kept in the main currency.
int TfrmDoc::priceColumnCurrency(const std::string& Field) {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const int column = priceColumnOf(Field);
    if (column < 1 || !shop) return 0;
    const int currency = shop->PriceSetting(Move.IdShop).GetPriceColumnCurrency(column);
    return currency < 1 || currency == currencies().IdMainCurrency ? 0 : currency;
}

// Prefers the catalogue the shop already holds. Without one, the form creates its own on first use
// and keeps it in ownGoods_ for later calls. Shop is set before Init runs.
TShopLabel& TfrmDoc::docGoods() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (shop && shop->ShopLabel) return *shop->ShopLabel;
    if (!ownGoods_) {
        ownGoods_ = std::make_shared<TShopLabel>(shop ? shop->DatabaseName() : std::string(MainConnectionName));
        ownGoods_->Shop = shop;
        ownGoods_->Init();
    }
    return *ownGoods_;
}

// Describes the row Rows stands on now. The goods id and date are copied into the TaxRate
// function, so the result has to be built anew for each row, and it must not outlive the form,
// whose pointer it holds.
TDocRowCalc TfrmDoc::rowCalcExtra(qx::db::DataSet& Rows) {
    TDocRowCalc extra;
    if (ModelCalc && IdModelCalc > 0) extra.Model = ModelCalcRowHook(*ModelCalc, Rows, "IdRow");
    // The currency prices follow the row's price at the document's rate.
    if (IdCurrency > 0 && StoredRate > Currency()) {
        extra.IdCurrency = IdCurrency;
        extra.Rate = StoredRate.toDouble();
    }
    // The rates a row re-reads are its goods item's, on the document date
    // (by period when the catalogue keeps them so).
    const int idLabel = qx::db::intOf(Rows, "IdLabel");
    const TDateTime date = docDate();
    extra.TaxRate = [this, idLabel, date](const std::string& Tax) {
        return idLabel > 0 ? docGoods().GetTaxRate(idLabel, Tax, date).toDouble() : 0.0;
    };
    return extra;
}

// Runs Change on each local row between edit and post; the sums follow from the row's own
// computation, so Change sets just the inputs. It returns false without a message when the table
// is closed or the rows may not be edited, and false after reporting the error when a row fails.
// Callers that changed state beforehand have to put it back themselves on false.
bool TfrmDoc::repriceRows(const std::string& WaitText, const std::function<void(qx::db::LocalTable&)>& Change,
                          const std::string& ErrorText, int WaitStep) {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || !canEditRows()) return false;
    ShowWait(WaitText);
    // Takes the wait message down on whatever path the method leaves, an exception included.
    struct Hidden {
        TfrmDoc& Form;
        ~Hidden() { Form.HideWait(); }
    } hidden{*this};
    int visited = 0;
    // An edit the user had begun is posted before the transaction starts, so a rollback of the run
    // does not take it away.
    if (t->editing()) t->post();
    // Remembered so the cursor can return to the same row afterwards; 0 means there was none.
    const int at = t->isEmpty() ? 0 : qx::db::intOf(*t, "IdRow");
    qx::db::LocalDatabase& local = t->database();
    // If a transaction is already open, the run joins it and leaves commit and rollback to whoever
    // began it.
    const bool own = !local.inTransaction();
    if (own) local.startTransaction({Document->LocalTableName});
    t->disableControls();
    try {
        // With WaitStep 50 the message changes at rows 50, 100 and so on; with 0 it keeps its
        // first text.
        for (t->first(); !t->eof(); t->next()) {
            // A long document shows how far the run is.
            if (WaitStep > 0 && ++visited % WaitStep == 0) ShowWait(WaitText + ": " + std::to_string(visited));
            t->edit();
            // Marks the row as edited, but leaves a mark other than 0 as it is.
            if (qx::db::intOf(*t, "IsEdit") == 0) (*t)["IsEdit"].setAsInteger(1);
            Change(*t);
            t->post();
        }
        if (own) local.commit();
    } catch (const std::exception& e) {
        // Every row goes back to what it was.
        if (t->editing()) t->cancel();
        if (own) local.rollback();
        t->refresh();
        t->enableControlsFully();
        if (at > 0) t->locate("IdRow", qx::db::Value(at));
        RefreshRows(true);
        // Taken down here already, so the wait message is not up while the error is shown; the
        // guard's later call comes on top of this one.
        HideWait();
        ReportError(className(), "repriceRows", ErrorText + ": " + e.what(), true);
        return false;
    }
    t->enableControlsFully();
    if (at > 0) t->locate("IdRow", qx::db::Value(at));
    RefreshRows(true);
    showHeaderTexts();
    return true;
}

// The label and the box are created on the first call and refilled on later ones, so it can be
// called again whenever the document or its kind changes.
void TfrmDoc::FillTypeCena() {
    if (!cmbTypeCena) {
        lblTypeCena = pnlFilter->add<Label>("lblTypeCena");
        lblTypeCena->setCaption("Тип цены в документе");
        lblTypeCena->setBounds(440, 5, 130, 19);
        cmbTypeCena = pnlFilter->add<TcsComboBoxCenaList>("cmbTypeCena");
        cmbTypeCena->setStyle(ComboBox::Style::DropDownList);
        cmbTypeCena->setBounds(575, 3, 180, 21);
        cmbTypeCena->setHint("Тип цены");
    }
    const bool shown = IdMoves > 0 && Move.LetSelectTypeCena;
    // The handler stays off while the list is filled and the current type selected; otherwise
    // filling the box could re-price the document. It is set again on the last line.
    cmbTypeCena->OnChange = nullptr;
    cmbTypeCena->clearItems();
    cmbTypeCena->Codes.clear();
    cmbTypeCena->setVisible(shown);
    lblTypeCena->setVisible(shown);
    // The panel also holds the filter box, so it stays visible while either of them is.
    pnlFilter->setVisible(shown || edtFilter->visible());
    if (!shown) return;
    cmbTypeCena->IdShop = Move.IdShop;
    cmbTypeCena->ShowLastCena = true;
    cmbTypeCena->ShowPrices = Shop.KindCena;
    cmbTypeCena->AllowedKinds = Trim(Move.ListTypeCenaForSelect);
    cmbTypeCena->FillItems();
    qx::db::DataSet* h = datMain.dataSet();
    int kind = -1;
    if (DocState == dsNew) {
        kind = Move.TypeCena1;
        // Types above 2 are spread over the price columns: type 3 with column 2 gives 3 + 2 - 1 =
        // 4, while types 1 and 2 stay as they are. A stored document takes the kind from its
        // header, and -1 stands for no known kind.
        if (Move.TypeCena1 > 2) kind += Move.NPriceCena1 - 1;
    } else if (h && h->active()) {
        const qx::db::Field* f = h->findField("TypeCenaInDoc");
        kind = f && !f->isNull() ? static_cast<int>(f->asInteger()) : -1;
    }
    cmbTypeCena->SetCenaKind(kind);
    // The code is read back from the item actually selected. Without one, the document's price
    // field is left alone.
    const std::string code = cmbTypeCena->GetItemCode(cmbTypeCena->itemIndex());
    if (!code.empty()) SetFieldCenaInDoc(code);
    cmbTypeCena->OnChange = [this](Component* Sender) { cmbTypeCenaChange(Sender); };
}

// Switches the document to the chosen price type and re-prices its rows. State is changed first
// because the price field is read from it; if the rows cannot follow, the old type is put back and
// the header script does not run.
void TfrmDoc::cmbTypeCenaChange(Component* Sender) {
    // The pause lasts as long as this object, so it has to live to the end of the method for the
    // run to reach filtered-out rows too.
    const RowsFilterPause allRows = pauseRowsFilter();
    // While the list is still open the choice is not final, so nothing is re-priced yet.
    if (!cmbTypeCena || cmbTypeCena->droppedDown() || cmbTypeCena->itemIndex() < 0) return;
    const std::string code = cmbTypeCena->GetItemCode(cmbTypeCena->itemIndex());
    // The same price type again changes nothing and runs no script.
    if (UpperCaseRus(code) == UpperCaseRus(State.FieldCenaInDoc)) return;
    const std::string previous = State.FieldCenaInDoc;
    const std::string previousColumn = State.ChosenPriceListField;
    SetFieldCenaInDoc(code);
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const std::string field = UpperCaseRus(State.FieldCenaInDoc);
    const int column = priceColumnOf(field);
    // A price-list column chosen is the document's price-list column too.
    if (column >= 1) State.ChosenPriceListField = "CENAPRICE" + std::to_string(column);
    // Stays 0 when the column's prices need no conversion, the same rule as in
    // priceColumnCurrency.
    int columnCurrency = 0;
    if (column >= 1 && shop) {
        columnCurrency = shop->PriceSetting(Move.IdShop).GetPriceColumnCurrency(column);
        if (columnCurrency < 1 || columnCurrency == currencies().IdMainCurrency) columnCurrency = 0;
    }
    // The rows are re-priced when the box itself sent the event; a call with another Sender
    // changes the state and runs the script.
    if (Sender == cmbTypeCena && shop) {
        const TDateTime date = TDateTime(docDate().datePart().Value);
        const bool repriced = repriceRows(
            "Пересчет цен",
            [&](qx::db::LocalTable& t) {
                const int idLabel = qx::db::intOf(t, "IdLabel");
                Currency p = field.empty() ? Currency() : docGoods().GetPrice(Move.IdShop, idLabel, field);
                // A price of a column kept in another currency, in the base one.
                if (columnCurrency > 0 && p != Currency()) {
                    TcsCurrency& cur = currencies();
                    // If the document is in the column's own currency and has a rate, that rate is
                    // used; otherwise the rate of the document date.
                    p = Currency::fromDouble(IdCurrency == columnCurrency && StoredRate > Currency()
                                                 ? cur.ToBaseSum(columnCurrency, p.toDouble(), StoredRate.toDouble())
                                                 : cur.ToBaseSumByDate(columnCurrency, p.toDouble(), date));
                }
                Currency cena = p;
                if (Move.NPInCena == 1 && !SalesTaxOn() && Move.ChangeCenaIfOutNP) {
                    const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT NP FROM Label WHERE Id = :Id",
                                                           {{"Id", qx::db::Value(idLabel)}});
                    const double np = v.isNull() ? 0 : v.asNumber();
                    // Takes the included sales tax out of the price: at 105 with a rate of 5 it is
                    // 105 - 105 * 5 / 105 = 100. A missing rate counts as 0 and leaves the price
                    // unchanged.
                    cena = RoundMoney(p.toDouble() - p.toDouble() * np / (np + 100));
                }
                t["Cena"].setAsCurrency(cena.raw());
                if (qx::db::Field* f = t.findField("CenaP")) f->setAsCurrency(0);
                // A positive list price is stored as it was before the tax came out, 105 in that
                // example, while Cena holds 100.
                if (qx::db::Field* f = t.findField("CenaPrice"))
                    f->setAsCurrency((p > Currency() || !Move.IsGetCenaForZeroCenaPrice ? p : cena).raw());
                // Another price type takes the discounts and markups away.
                if (qx::db::Field* f = t.findField("Nakidka")) f->setAsCurrency(0);
                if (qx::db::Field* f = t.findField("Skidka")) f->setAsCurrency(0);
            },
            "Пересчет цен по типу цены");
        // An open table here means the run failed or the rows may not be edited. With no open
        // table there are no old prices to match, and the new type stays.
        if (!repriced && Document && Document->LocalTable() && Document->LocalTable()->active()) {
            // The rows kept their prices: so does the document's price type.
            SetFieldCenaInDoc(previous);
            State.ChosenPriceListField = previousColumn;
            const NotifyEvent change = cmbTypeCena->OnChange;
            // The handler is off while the old item is selected again, so restoring the choice
            // does not start another run. The index stays -1, nothing selected, if the old code is
            // not in the list.
            cmbTypeCena->OnChange = nullptr;
            int index = -1;
            for (size_t i = 0; i < cmbTypeCena->Codes.size(); ++i)
                if (UpperCaseRus(cmbTypeCena->Codes[i]) == UpperCaseRus(previous)) index = static_cast<int>(i);
            cmbTypeCena->setItemIndex(index);
            cmbTypeCena->OnChange = change;
            return;
        }
    }
    RunHeaderFocusScript("NPRICECOLUMNINDOC");
}

// Ignored until the document is loaded, so setting the box during loading re-prices nothing.
void TfrmDoc::chbIsNPClick() {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || !State.IsLoaded) return;
    const bool on = chbIsNP->checked();
    // The rows' computation reads the box from the header: it is written
    // first (the box's own write follows with the same value).
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->editing())
        if (qx::db::Field* f = h->findField("IsNP")) f->setAsInteger(on ? 1 : 0);
    repriceRows(
        "Пересчет налога с продаж",
        [&](qx::db::LocalTable& Row) {
            if (qx::db::Field* f = Row.findField("IsNP")) f->setAsInteger(on ? 1 : 0);
            double np = 0;
            if (on) {
                // The rate is read from the goods item for each row; a row whose item has none
                // gets 0, as do all rows when the box is cleared.
                const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT NP FROM Label WHERE Id = :Id",
                                                       {{"Id", qx::db::Value(qx::db::intOf(Row, "IdLabel"))}});
                np = v.isNull() ? 0 : v.asNumber();
            }
            if (qx::db::Field* f = Row.findField("NP")) f->setAsFloat(np);
        },
        "Пересчет налога с продаж");
}

// Changes no input of its own: the empty Change still sends each row through edit and post, and
// that makes the row compute its taxes again.
bool TfrmDoc::itemReCalcNalogClick() {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!canEditRows()) {
        ShowWarning("Накладная открыта только для чтения");
        return false;
    }
    ResetFilterButton();
    refreshModelCommonValues();
    UpdateCalcNdsFlag();
    if (ModelCalc) ModelCalc->DocTable = Document->LocalTable();
    // The rows take the rates of their goods on the document date.
    recalcRates_ = true;
    const bool done =
        repriceRows("Пересчет сумм налогов", [](qx::db::LocalTable&) {}, "Пересчет налогов по документу", 50);
    // The flag is meant for this run alone. A failing row comes back as false and not as an
    // exception, so the flag is lowered then too.
    recalcRates_ = false;
    return done;
}
