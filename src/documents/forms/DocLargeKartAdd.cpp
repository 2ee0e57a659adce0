// Adding quantities of the goods item under the cursor to the document's
// rows: Plus_1, the Space command and the double click of the goods grid.

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKart.h"
#include "core/data/ReadQuery.h"
#include "goods/GoodsQueryParts.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/value/FieldText.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/grids/qxDbGrid.h"

#include <cmath>
#include <stdexcept>

namespace {

double largeKartNum(const qx::db::DataSet& D, std::string_view Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

void largeKartSet(qx::db::DataSet& D, std::string_view Name, double Value) {
    if (qx::db::Field* f = D.findField(Name)) f->setAsFloat(Value);
}

void largeKartSetText(qx::db::DataSet& D, std::string_view Name, const std::string& Value) {
    if (qx::db::Field* f = D.findField(Name)) f->setAsString(Value);
}

// Quantities are compared in ten-thousandths.
int64_t tenThousandths(double Kol) { return std::llround(Kol * 10000); }

// What a row adds to the document's totals.
struct RowShare {
    Currency Summa, SummaV, SummaNac, SummaNDS;
    double Kol = 0, InputKolLarge = 0, InputKol = 0;
    explicit RowShare(const qx::db::DataSet& R)
        : Summa(Currency::fromDouble(largeKartNum(R, "Summa"))), SummaV(Currency::fromDouble(largeKartNum(R, "SummaV"))),
          SummaNac(Currency::fromDouble(largeKartNum(R, "Summa_Nac"))),
          SummaNDS(Currency::fromDouble(largeKartNum(R, "SummaNDS"))), Kol(largeKartNum(R, "kol")),
          InputKolLarge(largeKartNum(R, "InputKolLarge")), InputKol(largeKartNum(R, "InputKol")) {}
    RowShare() = default;
};

} // namespace

bool TfrmDocLargeKart::RedStockForbidden() const {
    return DocMove.TypeMove == "-" && ((Shop && !Shop->RedKolAllowed) || DocMove.RedKolForbidden) && !DocMove.IgnoreRedKol;
}

double TfrmDocLargeKart::FreeKolOf(int IdLabel, double& KolTek) const {
    KolTek = 0;
    if (!Shop) return 0;
    double temp = 0, invoice = 0;
    int service = 0;
    return Shop->Service<TShopKart>().GetFreeKol(DocMove, IdLabel, IdSection, 0, 0, 0, DocMove.UseTempKart, KolTek, temp, invoice,
                                      service);
}

void TfrmDocLargeKart::NotOnStock() {
    // The signal is shown and always taken back.
    struct Signal {
        TqxDBGrid* Grid;
        Signal(TqxDBGrid* G) : Grid(G) { Grid->SetBackgroundColor(0x008000); }
        ~Signal() { Grid->SetBackgroundColor(0xFFFFFF); }
    } signal(grdLAbel);
    kpmLog("TfrmDocLargeKart.Plus_1;Товар не найден на остатке");
    if (!Shop || Shop->ShowMessageInZeroKol) ShowWarning("Товар не найден на остатке");
}

bool TfrmDocLargeKart::Plus_1(bool Refresh, double Kol) {
    if (!tblDoc || !tblDoc->active() || !qLabel.active() || qLabel.isEmpty()) return false;
    if (LetDocChange && !LetDocChange()) return false;
    const int idLabel = CurrentIdLabel();
    if (Kol <= 0 || idLabel <= 0) return false;
    if (!KolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!SummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (IsBack) {
        ShowWarning(DocMove.UseBack ? "Режим не предназначен для работы с возвратными накладными"
                                    : "Режим не предназначен для работы с накладными " + DocMove.DoPrim);
        return false;
    }
    const qx::db::Field* keyField = qLabel.findField(Fields.FieldId);
    const int64_t key = keyField && !keyField->isNull() ? keyField->asLargeInt() : 0;
    // The free quantity, less what the document holds already when its rows
    // reserve nothing.
    const bool redForbidden = RedStockForbidden();
    double freeKol = 0, kolTek = 0;
    if (redForbidden) {
        freeKol = FreeKolOf(idLabel, kolTek);
        if (!DocMove.WriteToTempKart)
            if (const auto it = DocRowMap.find(key); it != DocRowMap.end()) freeKol -= it->second.Kol;
        if (!(freeKol > 0)) {
            NotOnStock();
            return false;
        }
    }
    const double tolerance = DocMove.LetRedKol.toDouble();
    const bool overFree = redForbidden && tenThousandths(Kol) > tenThousandths(freeKol + tolerance);
    if (overFree && (!Shop || Shop->ShowMessageInZeroKol)) {
        NotOnStock();
        return false;
    }
    const double added = overFree ? freeKol : Kol;

    // The row to merge into.
    bool merge = false;
    const int autoSelect = DocMove.UseAutoSelectByBarCode;
    if (autoSelect < 2) {
        merge = tblDoc->locate(Fields.FieldIdInDoc, qx::db::Value(key));
    } else if (autoSelect == 3 && idLabel == IdLastLabel) {
        tblDoc->last();
        merge = !tblDoc->isEmpty() && qx::db::intOf(*tblDoc, "IdLabel") == IdLastLabel;
    }
    RowShare before;
    try {
        if (merge) {
            before = RowShare(*tblDoc);
            tblDoc->edit();
            if (qx::db::intOf(*tblDoc, "IsEdit") != 2) largeKartSet(*tblDoc, "IsEdit", 1);
        } else {
            tblDoc->append();
            largeKartSet(*tblDoc, "IsEdit", 2);
            largeKartSet(*tblDoc, "IdRow", Shop && Shop->GenId ? Shop->GenId->NextId("Doc") : 0);
            largeKartSet(*tblDoc, "IdLabel", idLabel);
            largeKartSet(*tblDoc, "IdLabelByBatch", DocMove.TypeKart >= 2 ? double(key) : 0);
            const qx::db::Field* name = qLabel.findField(Fields.FieldName);
            const qx::db::Field* code = qLabel.findField(Fields.FieldCode);
            largeKartSetText(*tblDoc, "Name", name ? name->asString() : std::string());
            largeKartSetText(*tblDoc, "Code", code ? code->asString() : std::string());
            for (const char* f : {"IdCategory", "BarCode", "Ed", "LargeKoef"}) {
                const qx::db::Field* src = qLabel.findField(Fields.LabelPrefix + f);
                if (!src || src->isNull()) continue;
                const std::string target = std::string(f) == "LargeKoef" ? "KoefLarge" : f;
                if (qx::db::Field* dst = tblDoc->findField(target)) dst->setAsString(src->asString());
            }
            largeKartSet(*tblDoc, "Skidka", 0);
            largeKartSet(*tblDoc, "nRow", Totals.LastNRow + 1);
        }
        largeKartSet(*tblDoc, "kol", largeKartNum(*tblDoc, "kol") + added);
        largeKartSet(*tblDoc, "InputKol", largeKartNum(*tblDoc, "kol"));
        largeKartSet(*tblDoc, "InputKolLarge", 0);
        largeKartSet(*tblDoc, "kart_koltek", kolTek);
        SetRowPrices(idLabel);
        // The document form's own checks compute the row and report it to
        // the cash devices before it stays; a refusal raises.
        tblDoc->post();
    } catch (const std::exception& e) {
        if (tblDoc->state() != qx::db::DataSetState::Browse) tblDoc->cancel();
        kpmLog(std::string("TfrmDocLargeKart.Plus_1;") + e.what());
        // The automatic filling takes the whole operation back.
        if (bulk_) throw;
        ShowError(e.what());
        return false;
    }
    if (!merge) {
        ++Totals.TotalCountRow;
        ++Totals.LastNRow;
    }
    const RowShare after(*tblDoc);
    Totals.TotalSumma += after.Summa - before.Summa;
    Totals.TotalSummaV += after.SummaV - before.SummaV;
    Totals.TotalSummaNac += after.SummaNac - before.SummaNac;
    Totals.TotalSummaNDS += after.SummaNDS - before.SummaNDS;
    Totals.TotalKol += after.Kol - before.Kol;
    Totals.TotalInputKolLarge += after.InputKolLarge - before.InputKolLarge;
    Totals.TotalInputKol += after.InputKol - before.InputKol;
    IdLastLabel = idLabel;
    const int idRow = qx::db::intOf(*tblDoc, "IdRow");
    KolUndoList.push_back(std::to_string(idRow) + "," + std::to_string(idLabel) + "," +
                          std::to_string(qx::db::intOf(*tblDoc, "IdLabelByBatch")) + "," +
                          qx::db::formatNumber("0.###", added) + "," +
                          qx::db::formatNumber("0.00###", largeKartNum(*tblDoc, "Summa")));
    if (DocMove.WriteToTempKart && Shop) {
        // A reservation that cannot be written fails the automatic filling.
        TShopTempKart& temp = Shop->Service<TShopTempKart>();
        if (merge) temp.DeleteRow(IdDoc, idLabel, idRow);
        if (!temp.InsertRow(IdDoc, IdSection, idLabel, idRow, DocMove.TypeKart >= 2 ? int(key) : 0,
                            largeKartNum(*tblDoc, "kol"), 1, 0, 0) &&
            bulk_)
            throw std::runtime_error("Резерв не записан");
    }
    if (Refresh) RefreshSumma();
    return true;
}

void TfrmDocLargeKart::SetRowPrices(int IdLabel) {
    const std::string field = UpperCaseRus(Trim(CenaFieldName));
    double price = 0, cena = 0;
    if (!field.empty() && GoodsFieldInCatalogue(qLabel.DatabaseName(), "LABELCENA", field)) {
        // The price field is a checked column of LabelCena.
        const qx::db::Value v = SelectOneValue(qLabel.DatabaseName(),
                                               "SELECT " + field + " FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                               {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(DocMove.IdShop)}});
        price = v.isNull() ? 0 : v.asNumber();
        cena = Shop ? RoundCena1ByScheme(*Shop, DocMove, price) : price;
    }
    largeKartSet(*tblDoc, "Cena", cena);
    double listPrice = price;
    if (!(listPrice > 0) && DocMove.IsGetCenaForZeroCenaPrice) listPrice = cena;
    largeKartSet(*tblDoc, "CenaPrice", listPrice);
    if (field.rfind("CENAPRICE", 0) == 0) largeKartSet(*tblDoc, "NPrice", StrToIntSafe(field.substr(9)));
    if (field == "LASTCENA_P") {
        largeKartSet(*tblDoc, "NPrice", 0);
        largeKartSet(*tblDoc, "CenaPrice", 0);
        largeKartSet(*tblDoc, "CenaP", cena);
        largeKartSet(*tblDoc, "Skidka", 0);
        largeKartSet(*tblDoc, "Nakidka", 0);
    }
    if (IsNP) {
        const qx::db::Value np =
            SelectOneValue(qLabel.DatabaseName(), "SELECT NP FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
        largeKartSet(*tblDoc, "IsNP", 1);
        largeKartSet(*tblDoc, "NP", np.isNull() ? 0 : np.asNumber());
    } else {
        largeKartSet(*tblDoc, "IsNP", 0);
        largeKartSet(*tblDoc, "NP", 0);
    }
}

bool TfrmDocLargeKart::AddsDirectly() {
    const int idLabel = CurrentIdLabel();
    if (idLabel <= 0) return false;
    // An item already in the document is not added again unless its
    // category always adds (or the cash desk adds by Enter).
    const qx::db::Field* category = qLabel.findField(Fields.LabelPrefix + "IdCategory");
    const std::string cat = "," + std::to_string(category && !category->isNull() ? category->asInteger() : 0) + ",";
    const bool alwaysAdds = DocMove.CategoryForAlwaysAddItemInDoc.find(cat) != std::string::npos ||
                            (DocMove.UseRestrictKPM && Shop && Shop->ByEnterAddRow);
    const qx::db::Field* key = qLabel.findField(Fields.FieldId);
    if (!alwaysAdds && key && DocRowMap.count(key->asLargeInt())) return false;
    // Goods locked by a price order are skipped.
    if (const qx::db::Field* status = qLabel.findField(Fields.FieldStatus); status && status->asInteger() == -10)
        return false;
    if (RedStockForbidden()) {
        double kolTek = 0;
        if (!(FreeKolOf(idLabel, kolTek) > 0)) return false;
    }
    return true;
}

void TfrmDocLargeKart::itemAutoKolSpaceClick() {
    if (!qLabel.active() || CurrentIdLabel() <= 0) return;
    if (AddsDirectly()) Plus_1(true, 1);
    qLabel.next();
    RefreshSumma();
}

void TfrmDocLargeKart::grdLabelDblClick() {
    if (!qLabel.active() || CurrentIdLabel() <= 0) return;
    if (CellMoveInput) {
        CellMoveRow();
        return;
    }
    if (DocMove.DocLargeKartDblClickInKartAsSpace) {
        if (AddsDirectly()) Plus_1(true, 1);
        return;
    }
    if (KartHooks().ViewLabelKart) KartHooks().ViewLabelKart(CurrentIdLabel());
}
