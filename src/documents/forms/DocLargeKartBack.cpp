// The goods-selection card of a return document: the quantity of a goods
// item is taken from a source row chosen in the list for a return.

#include "documents/forms/DocLargeKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/Prompts.h"

#include <stdexcept>

namespace {

void backSet(qx::db::DataSet& Rows, const std::string& Name, const qx::db::Value& Value) {
    if (qx::db::Field* f = Rows.findField(Name)) f->setValue(Value);
}

} // namespace

bool TfrmDocLargeKart::itemKolBackClick() {
    if (!tblDoc || !tblDoc->active() || !qLabel.active() || qLabel.isEmpty()) return false;
    const int idLabel = CurrentIdLabel();
    const TDocFormPlugIns& plugIns = DocFormPlugIns();
    if (idLabel <= 0 || !plugIns.ListForReturn) return false;
    if (LetDocChange && !LetDocChange()) return false;
    TDocReturnSource source;
    if (!plugIns.ListForReturn(idLabel, source) || source.IdRow <= 0) return false;
    const std::string s = UpperCaseRus(Trim(BackFieldSuffix.empty() ? std::string("BACK") : BackFieldSuffix));
    const std::string idDocS = "IDDOC" + s, idRowS = "IDROW" + s;
    // What is left of the source row, under the kind's quantity limit.
    const bool limited = (DocMove.UseBack && DocMove.BackLimitKol) || (DocMove.DoUse && DocMove.DoKolLimit);
    const double rest = RoundToDigits(3, source.Kol) - RoundToDigits(3, source.KolReturned);
    if (limited && !(rest > 0)) {
        ShowWarning(DocMove.UseBack ? std::string("Весь товар по данной позиции уже возвращен")
                                    : "Весь товар по данной позиции уже " + DocMove.DoPrim);
        return false;
    }
    // The row linked to the source row, if the document has one.
    const bool found = tblDoc->findField(idRowS) && tblDoc->locate(idRowS, qx::db::Value(source.IdRow));
    double kol = found ? qx::db::floatOf(*tblDoc, "kol") : (limited ? rest : 1);
    if (!AskReturnKol || !AskReturnKol(kol) || !(kol > 0)) return false;
    const double maximum = DocMove.UseBack && DocMove.BackLimitKol ? rest : 0;
    if (maximum > 0 && kol > maximum + 0.0005) {
        ShowWarning("Количество возвращено не может быть больше " + qx::db::formatNumber("0.###", maximum));
        return false;
    }
    if (found) AddRowShare(-1);
    try {
        if (found) {
            tblDoc->edit();
        } else {
            tblDoc->append();
            backSet(*tblDoc, "IsEdit", qx::db::Value(2));
            backSet(*tblDoc, "IdRow", qx::db::Value(Shop && Shop->GenId ? Shop->GenId->NextId("Doc") : 0));
            backSet(*tblDoc, "IdLabel", qx::db::Value(idLabel));
            backSet(*tblDoc, "IdLabelByBatch", qx::db::Value(0));
            const qx::db::Field* name = qLabel.findField(Fields.FieldName);
            const qx::db::Field* code = qLabel.findField(Fields.FieldCode);
            backSet(*tblDoc, "Name", qx::db::Value(name ? Trim(name->asString()) : std::string()));
            backSet(*tblDoc, "Code", qx::db::Value(code ? Trim(code->asString()) : std::string()));
            backSet(*tblDoc, "nRow", qx::db::Value(Totals.LastNRow + 1));
            backSet(*tblDoc, idDocS, qx::db::Value(source.IdDoc));
            backSet(*tblDoc, idRowS, qx::db::Value(source.IdRow));
            backSet(*tblDoc, idRowS + "BATCH", qx::db::Value(0));
            // The source row's prices: an incoming return of a group with its
            // own prices takes the sale price with its markup.
            const double cena = source.Cena.toDouble(), cenaNac = source.CenaNac.toDouble();
            double cenaV = source.CenaV.toDouble();
            if (source.IdCurrency > 0 && IdCurrencyDoc > 0) {
                // The currency price in the document's currency (through the
                // base currency at both rates of the document's day), the
                // base price at the document's rate.
                TcsCurrency currency(qLabel.DatabaseName());
                const double docRate = currency.GetRate(IdCurrencyDoc, DateDoc);
                if (source.IdCurrency != IdCurrencyDoc)
                    cenaV = currency.ToCurrencySum(
                        IdCurrencyDoc,
                        currency.ToBaseSum(source.IdCurrency, cenaV, currency.GetRate(source.IdCurrency, DateDoc)),
                        docRate);
                backSet(*tblDoc, "Cena", qx::db::Value(currency.ToBaseSum(IdCurrencyDoc, cenaV, docRate)));
            } else if (DocMove.TypeMove == "+" && DocShop.KindCena == 0) {
                backSet(*tblDoc, "Cena", qx::db::Value(cena + cenaNac));
                backSet(*tblDoc, "Cena_R", qx::db::Value(cena));
            } else if (DocMove.UseCena2 && (DocMove.TypeCena2 == 1 || DocMove.TypeCena2 == 2) &&
                       DocMove.TypeMove == "-") {
                backSet(*tblDoc, "Cena_R", qx::db::Value(cena));
            } else {
                backSet(*tblDoc, "Cena", qx::db::Value(cena));
            }
            backSet(*tblDoc, "CenaV", qx::db::Value(cenaV));
        }
        backSet(*tblDoc, "kol", qx::db::Value(kol));
        backSet(*tblDoc, "InputKol", qx::db::Value(kol));
        backSet(*tblDoc, "InputKolLarge", qx::db::Value(0));
        // The document form's own checks compute the row before it stays.
        tblDoc->post();
    } catch (const std::exception& e) {
        if (tblDoc->state() != qx::db::DataSetState::Browse) tblDoc->cancel();
        if (found) AddRowShare(1);
        ShowError(e.what());
        return false;
    }
    if (!found) {
        ++Totals.TotalCountRow;
        ++Totals.LastNRow;
    }
    AddRowShare(1);
    IsRowsChanged = true;
    RebuildDocRowMap();
    RefreshSumma();
    return true;
}
