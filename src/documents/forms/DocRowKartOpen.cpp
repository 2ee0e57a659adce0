// What the document form hands the row card about its document.

#include "documents/forms/DocRowKart.h"

#include "documents/csDocument.h"
#include "documents/forms/DocFormState.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"

namespace {

// A column that is missing and one that is null both read as 0, so the callers below treat 0 as
// "not given".
double rowKartHeaderNumber(const qx::db::DataSet& h, const char* name) {
    const qx::db::Field* f = h.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

void TfrmDocRowKart::TakeDocument(TfrmDoc& Form) {
    // Only the opening part of the card is replaced; its other members keep their values.
    static_cast<TDocRowKartOpening&>(*this) = DocRowKartOpeningOf(Form);
}

TDocRowKartOpening DocRowKartOpeningOf(TfrmDoc& Form) {
    TDocRowKartOpening o;
    o.DocMove = Form.Move;
    o.FieldCenaInDoc = Form.FieldCenaInDoc();
    o.ShowSumma = Form.ShowSums;
    o.IsNP = Form.SalesTaxOn();
    // A model is handed over only with a positive id. The pointer is borrowed from the form, so
    // the card must not use it once the form is gone.
    o.ModelCalc = Form.IdModelCalc > 0 ? Form.ModelCalc.get() : nullptr;
    o.IdModelCalc = Form.IdModelCalc;
    o.ModelCalcMode = Form.ModelCalcMode;
    o.GoodsRightsId = Form.GoodsRightsId;
    o.KolEditedByRow = Form.State.IsKolEditedByRow;
    o.SummaEditedByRow = Form.State.IsSummaEditedByRow;
    // The card gets the form's own totals, not a copy: WriteData adds its row to them directly and
    // restores them when the writing fails.
    o.Totals = &Form.State.Totals;
    o.RowsTableName = Form.Document ? Form.Document->LocalTableName : std::string();
    o.DeletedRowIds = &Form.DeletedRowIds;
    o.CanDeleteRow = Form.GetCanDeleteRow();
    // A new or copied document is not yet written: its reservations are the
    // workstation's own.
    if (const qx::db::DataSet* h = Form.datMain.dataSet(); h && h->active()) {
        if (Form.DocState == dsEdit) o.IdDoc = static_cast<int>(rowKartHeaderNumber(*h, "Id"));
        // The section is the receiving side, IdSpr1, for a "+" movement and IdSpr2 for every other
        // type.
        o.IdSection = static_cast<int>(rowKartHeaderNumber(*h, o.DocMove.TypeMove == "+" ? "IdSpr1" : "IdSpr2"));
        // Going through a whole number drops the time of day: 45000.75 becomes 45000.
        o.DateDoc = TDateTime(static_cast<double>(static_cast<long long>(rowKartHeaderNumber(*h, "DateDoc"))));
        o.IdCurrencyDoc = static_cast<int>(rowKartHeaderNumber(*h, "IdCurrency"));
        const double rate = rowKartHeaderNumber(*h, "CursV");
        // A rate of 1 or none: the document is kept in the base currency.
        o.CursDoc = o.IdCurrencyDoc > 0 && rate > 0 && rate != 1 ? rate : 0;
        // The code and decimals are looked up only for a document with a rate in use; otherwise
        // both keep their defaults.
        if (o.CursDoc > 0 && Form.Document) {
            TcsCurrency currencies(Form.Document->Shop().DatabaseName());
            currencies.LoadMainCurrency();
            o.CurrencyCode = currencies.GetCodeText(o.IdCurrencyDoc);
            o.CurrencyExactSum = currencies.GetExactSum(o.IdCurrencyDoc);
        }
    }
    return o;
}
