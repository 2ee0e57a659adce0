// What the document form hands the row card about its document.

#include "documents/forms/DocRowKart.h"

#include "documents/csDocument.h"
#include "documents/forms/DocFormState.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

double rowKartHeaderNumber(const qx::db::DataSet& h, const char* name) {
    const qx::db::Field* f = h.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

void TfrmDocRowKart::TakeDocument(TfrmDoc& Form) {
    DocMove = Form.Move;
    FieldCenaInDoc = Form.FieldCenaInDoc();
    ShowSumma = Form.ShowSums;
    IsNP = Form.SalesTaxOn();
    ModelCalc = Form.IdModelCalc > 0 ? Form.ModelCalc.get() : nullptr;
    RowsTableName = Form.Document ? Form.Document->LocalTableName : std::string();
    DeletedRowIds = &Form.DeletedRowIds;
    CanDeleteRow = Form.GetCanDeleteRow();
    // A new or copied document is not yet written: its reservations are the
    // workstation's own.
    IdDoc = 0;
    IdSection = 0;
    DateDoc = TDateTime();
    CursDoc = 0;
    IdCurrencyDoc = 0;
    if (const qx::db::DataSet* h = Form.datMain.dataSet(); h && h->active()) {
        if (Form.DocState == dsEdit) IdDoc = static_cast<int>(rowKartHeaderNumber(*h, "Id"));
        IdSection = static_cast<int>(rowKartHeaderNumber(*h, DocMove.TypeMove == "+" ? "IdSpr1" : "IdSpr2"));
        DateDoc = TDateTime(static_cast<double>(static_cast<long long>(rowKartHeaderNumber(*h, "DateDoc"))));
        IdCurrencyDoc = static_cast<int>(rowKartHeaderNumber(*h, "IdCurrency"));
        const double rate = rowKartHeaderNumber(*h, "CursV");
        // A rate of 1 or none: the document is kept in the base currency.
        CursDoc = IdCurrencyDoc > 0 && rate > 0 && rate != 1 ? rate : 0;
    }
}
