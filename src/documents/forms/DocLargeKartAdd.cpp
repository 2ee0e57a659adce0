// Adding quantities of the goods item under the cursor to the document's
// rows: Plus_1, the Space command and the double click of the goods grid.

#include "core/data/AppExceptionHandler.h"
#include "documents/DocumentSettings.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKart.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "documents/ShopDoc.h"
#include "documents/forms/DocFormDevices.h"
#include "documents/forms/DocLargeKartPrices.h"
#include "references/csCurrency.h"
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
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// A missing column and a null value both come back as 0, so sums over row tables that lack an
// optional column still work; a caller cannot tell either case from a real zero.
double largeKartNum(const qx::db::DataSet& D, std::string_view Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// A column the table does not have is skipped without an error, which lets Plus_1 and SetRowPrices
// write one fixed set of names to row tables of different layouts.
void largeKartSet(qx::db::DataSet& D, std::string_view Name, double Value) {
    if (qx::db::Field* f = D.findField(Name)) f->setAsFloat(Value);
}

void largeKartSetText(qx::db::DataSet& D, std::string_view Name, const std::string& Value) {
    if (qx::db::Field* f = D.findField(Name)) f->setAsString(Value);
}

// Quantities are compared in ten-thousandths.
int64_t tenThousandths(double Kol) { return std::llround(Kol * 10000); }

// What a row adds to the document's totals; weight and volume by the goods
// fields the catalogue names for them (none: nothing).
struct RowShare {
    Currency Summa, SummaV, SummaNac, SummaNDS, SummaPrice;
    // Kol has to stay declared above Weight and Volume: members are initialised in declaration
    // order, and both of those multiply by the Kol set just before them.
    double Kol = 0, InputKolLarge = 0, InputKol = 0, Weight = 0, Volume = 0;
    RowShare(const qx::db::DataSet& R, const std::string& WeightField, const std::string& VolumeField)
        : Summa(Currency::fromDouble(largeKartNum(R, "Summa"))), SummaV(Currency::fromDouble(largeKartNum(R, "SummaV"))),
          SummaNac(Currency::fromDouble(largeKartNum(R, "Summa_Nac"))),
          SummaNDS(Currency::fromDouble(largeKartNum(R, "SummaNDS"))),
          SummaPrice(RoundReceiptSum(largeKartNum(R, "kol") * largeKartNum(R, "CenaPrice"))), Kol(largeKartNum(R, "kol")),
          InputKolLarge(largeKartNum(R, "InputKolLarge")), InputKol(largeKartNum(R, "InputKol")),
          Weight(WeightField.empty() ? 0 : Kol * largeKartNum(R, WeightField)),
          Volume(VolumeField.empty() ? 0 : Kol * largeKartNum(R, VolumeField)) {}
    // The numeric parts of an empty share are 0. Plus_1 uses it as the "before" of a new row, so
    // that the row's whole share goes into the totals.
    RowShare() = default;
};

} // namespace

// Stock is guarded for outgoing documents alone, when either the shop or the document forbids
// going below it; IgnoreRedKol overrides both. Without a shop the document's own flag decides.
bool TfrmDocLargeKart::RedStockForbidden() const {
    return DocMove.TypeMove == "-" && ((Shop && !Shop->RedKolAllowed) || DocMove.RedKolForbidden) && !DocMove.IgnoreRedKol;
}

// Returns the free quantity and hands the second figure of GetFreeKol back through KolTek. Both
// are 0 without a shop, so callers that test for more than 0 then treat the item as out of stock.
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
        // Runs on every way out of NotOnStock, an exception from the beep or the warning included.
        // The guard must remain a named local, since an unnamed temporary would restore the colour
        // before the message is shown.
        ~Signal() { Grid->SetBackgroundColor(0xFFFFFF); }
    } signal(grdLAbel);
    kpmLog("TfrmDocLargeKart.Plus_1;Товар не найден на остатке");
    // The cash desk also hears it.
    if (DocMove.UseRestrictKPM && Shop) TDocFormDevices(Shop).Beep(DocumentSettingsOf(*Shop).KPM_BeepIfNotFound, 2);
    // The setting can silence the message, but with no shop there is no setting to ask and the
    // warning is shown. Plus_1 applies the same test when the wanted quantity exceeds the free
    // one.
    if (!Shop || DocumentSettingsOf(*Shop).ShowMessageInZeroKol) ShowWarning("Товар не найден на остатке");
}

// Adds Kol of the current goods item to a row of the document and brings the totals, the undo list
// and the reservation in line with it. The result is false when nothing was added; while bulk_ is
// set, a failure in writing the row or its reservation is thrown instead, so that itemKolAllClick
// can undo the whole run. The checks come before the first change to the table, so a refusal there
// leaves the document as it was.
bool TfrmDocLargeKart::Plus_1(bool Refresh, double Kol) {
    if (!tblDoc || !tblDoc->active() || !qLabel.active() || qLabel.isEmpty()) return false;
    // An unset callback means the document may be changed; a set one can veto the operation.
    if (LetDocChange && !LetDocChange()) return false;
    const int idLabel = CurrentIdLabel();
    // This path can only increase a row: zero and negative quantities are turned away, as is a
    // grid position without a goods item.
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
    // The grid's key, not the goods id, is what DocRowMap and the merge search use. With TypeKart
    // of 2 or more it is also stored in the row as IdLabelByBatch.
    const qx::db::Field* keyField = qLabel.findField(Fields.FieldId);
    const int64_t key = keyField && !keyField->isNull() ? keyField->asLargeInt() : 0;
    // The free quantity, less what the document holds already when its rows
    // reserve nothing.
    const bool redForbidden = RedStockForbidden();
    // Both figures stay 0 when stock is not guarded, and freeKol is then not consulted, because
    // overFree needs redForbidden.
    double freeKol = 0, kolTek = 0;
    if (redForbidden) {
        freeKol = FreeKolOf(idLabel, kolTek);
        // With 10 free and 4 already in the document, 6 remain to be added. When rows do write
        // reservations this step is skipped, otherwise the 4 would be subtracted twice.
        if (!DocMove.WriteToTempKart)
            if (const auto it = DocRowMap.find(key); it != DocRowMap.end()) freeKol -= it->second.Kol;
        if (!(freeKol > 0)) {
            NotOnStock();
            return false;
        }
    }
    const double tolerance = DocMove.LetRedKol.toDouble();
    // Rounding to ten-thousandths keeps binary noise from counting as an excess: 0.1 + 0.2 and 0.3
    // both become 3000. LetRedKol widens the limit, so with 5 free and a tolerance of 2 a request
    // for 6 passes.
    const bool overFree = redForbidden && tenThousandths(Kol) > tenThousandths(freeKol + tolerance);
    if (overFree && (!Shop || DocumentSettingsOf(*Shop).ShowMessageInZeroKol)) {
        NotOnStock();
        return false;
    }
    // Reached with an excess only when the message is switched off; the addition is then cut to
    // what is free. With 5 free, no tolerance and 8 wanted, 5 are added.
    const double added = overFree ? freeKol : Kol;

    // The row to merge into.
    bool merge = false;
    const int autoSelect = DocMove.UseAutoSelectByBarCode;
    // Below 2 the row with the same key is looked up anywhere in the document. With 3 the quantity
    // joins the last row, and only if that row holds the item added last, so scanning A, A, B, A
    // gives three rows. With 2 a new row is made every time.
    if (autoSelect < 2) {
        merge = tblDoc->locate(Fields.FieldIdInDoc, qx::db::Value(key));
    } else if (autoSelect == 3 && idLabel == IdLastLabel) {
        tblDoc->last();
        merge = !tblDoc->isEmpty() && qx::db::intOf(*tblDoc, "IdLabel") == IdLastLabel;
    }
    RowShare before;
    try {
        if (merge) {
            // Taken before edit(), while the row still holds its old figures; the totals are later
            // moved by the difference to the new ones.
            before = RowShare(*tblDoc, WeightField, VolumeField);
            tblDoc->edit();
            // A row marked 2 was added through the branch below and keeps that mark when it is
            // edited again; other rows become 1.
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
                // The one column whose name differs between the goods query and the row table.
                const std::string target = std::string(f) == "LargeKoef" ? "KoefLarge" : f;
                if (qx::db::Field* dst = tblDoc->findField(target)) dst->setAsString(src->asString());
            }
            largeKartSet(*tblDoc, "Skidka", 0);
            // LastNRow itself is raised only after the post succeeds, so a refused row does not
            // use up a number.
            largeKartSet(*tblDoc, "nRow", Totals.LastNRow + 1);
            // Has to precede the reading of "after" below, because the weight and volume columns
            // of a new row are filled here and count in the totals.
            FillRowGoodsFields(idLabel);
        }
        // An empty kol counts as 0, so a new row gets 0 + 2 = 2, and a row of 3 becomes 5.
        // InputKol then repeats the full quantity and InputKolLarge is cleared, for merged rows as
        // well.
        largeKartSet(*tblDoc, "kol", largeKartNum(*tblDoc, "kol") + added);
        largeKartSet(*tblDoc, "InputKol", largeKartNum(*tblDoc, "kol"));
        largeKartSet(*tblDoc, "InputKolLarge", 0);
        largeKartSet(*tblDoc, "kart_koltek", kolTek);
        // Runs for merged rows too, so the prices set here apply to the row's whole quantity and
        // not just to the part added now.
        SetRowPrices(idLabel);
        // The department of a receipt row.
        if (qx::db::Field* notdel = tblDoc->findField("NOtdel")) {
            notdel->setAsInteger(DocMove.IsKKM < 1 || !Shop ? 0
                                                           : ShopDocOf(*Shop).CalcDepartmentNumber(DocMove.KKM_NotDel,
                                                                                                   DocHeader, tblDoc));
        }
        // The document form's own checks compute the row and report it to
        // the cash devices before it stays; a refusal raises.
        tblDoc->post();
    } catch (const std::exception& e) {
        // An exception can leave the row half filled in edit or insert state. Cancelling drops it
        // before the error is shown or rethrown, so the table is usable again.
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
    // Must be read after post(), since the checks run during the post compute the row; an earlier
    // reading would miss the sums they set.
    const RowShare after(*tblDoc, WeightField, VolumeField);
    Totals.TotalSumma += after.Summa - before.Summa;
    Totals.TotalSummaV += after.SummaV - before.SummaV;
    Totals.TotalSummaNac += after.SummaNac - before.SummaNac;
    Totals.TotalSummaNDS += after.SummaNDS - before.SummaNDS;
    // A row going from 3 to 5 moves the total by 2. The same difference serves new rows, whose
    // "before" is zero.
    Totals.TotalKol += after.Kol - before.Kol;
    Totals.TotalInputKolLarge += after.InputKolLarge - before.InputKolLarge;
    Totals.TotalInputKol += after.InputKol - before.InputKol;
    Totals.TotalWeight += after.Weight - before.Weight;
    Totals.TotalVolume += after.Volume - before.Volume;
    Totals.TotalSummaPrice += after.SummaPrice - before.SummaPrice;
    IdLastLabel = idLabel;
    const int idRow = qx::db::intOf(*tblDoc, "IdRow");
    // One entry holds row, item, batch key, the quantity added now and the row's full sum after
    // it. Adding 2 of item 204 to row 17 that now costs 150 gives "17,204,0,2,150.00". Quantity
    // and sum therefore cover different amounts.
    KolUndoList.push_back(std::to_string(idRow) + "," + std::to_string(idLabel) + "," +
                          std::to_string(qx::db::intOf(*tblDoc, "IdLabelByBatch")) + "," +
                          qx::db::formatNumber("0.###", added) + "," +
                          qx::db::formatNumber("0.00###", largeKartNum(*tblDoc, "Summa")));
    // The reservation is written with the row's full quantity, not the increment. For a merged row
    // the old entry goes first: 3 is deleted and 5 inserted, where inserting alone would hold 8.
    // This stands outside the try above, so an exception here goes straight to the caller with the
    // row already posted.
    if (DocMove.WriteToTempKart && Shop) {
        // A reservation that cannot be written fails the automatic filling.
        TShopTempKart& temp = Shop->Service<TShopTempKart>();
        if (merge) temp.DeleteRow(IdDoc, idLabel, idRow);
        if (!temp.InsertRow(IdDoc, IdSection, idLabel, idRow, DocMove.TypeKart >= 2 ? int(key) : 0,
                            largeKartNum(*tblDoc, "kol"), 1, 0, 0) &&
            bulk_)
            throw std::runtime_error("Резерв не записан");
    }
    // itemKolAllClick passes false and refreshes once after its loop.
    if (Refresh) RefreshSumma();
    return true;
}

// Gathers the price inputs from the catalogue, the goods record, the document and the shop, lets
// LargeKartRowPrices work them out, and writes the result to the current row. The row must already
// be in edit or insert state, and posting is left to Plus_1.
void TfrmDocLargeKart::SetRowPrices(int IdLabel) {
    const std::string db = qLabel.DatabaseName();
    // The catalogue row of the item in the kind's shop, read whole.
    std::map<std::string, double> catalogue;
    const TSelectedRows cena = SelectRows(db, "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                          {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(DocMove.IdShop)}});
    // Column names are stored in upper case so that lookups ignore case. A null, or no catalogue
    // row at all, is kept as 0, while a name that is not a column yields an empty optional; the
    // two cases stay distinguishable for the price rules.
    for (size_t i = 0; i < cena.Columns.size(); ++i)
        catalogue[UpperCaseRus(cena.Columns[i])] =
            cena.Empty() || cena.Rows[0][i].isNull() ? 0.0 : cena.Rows[0][i].asNumber();
    const RowKartCatalogField catalog = [&catalogue](const std::string& Name) -> std::optional<double> {
        const auto it = catalogue.find(UpperCaseRus(Name));
        if (it == catalogue.end()) return std::nullopt;
        return it->second;
    };
    const TSelectedRows item =
        SelectRows(db, "SELECT NP, Nacenka FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
    auto itemValue = [&item](const char* Name) {
        return item.Empty() || item.Field(0, Name).isNull() ? 0.0 : item.Field(0, Name).asNumber();
    };

    TLargeKartPriceRules r;
    r.CenaFieldName = Trim(CenaFieldName);
    r.ContractPrices = DocMove.IsCenaFromContract;
    if (const qx::db::Field* contract = qLabel.findField("CenaPrice"); contract && !contract->isNull())
        r.ContractCena = contract->asFloat();
    r.UseSkidka = DocMove.UseSkidka;
    r.TypeCena1 = DocMove.TypeCena1;
    r.DiscountColumn = DocMove.DiscountPriceColumn;
    r.DiscountPercent = DocMove.PercentDiscount;
    r.NPrice = Shop ? Shop->PriceSetting(DocMove.IdShop).NPrice : 0;
    r.IsGetCenaForZeroCenaPrice = DocMove.IsGetCenaForZeroCenaPrice;
    r.UseCena2 = DocMove.UseCena2;
    r.TypeCena2New = DocMove.TypeCena2;
    r.NPriceCena2 = DocMove.NPriceCena2;
    r.KontrNPrice = KontrNPrice;
    r.ItemNacenka = itemValue("NACENKA");
    r.Incoming = DocMove.TypeMove == "+";
    r.IdLastCurrency = static_cast<int>(catalog("IdLastCurrency").value_or(0));
    // Prices of another currency in the base one: at the document's rate
    // when it is the document's currency, else at the day's rate.
    std::optional<TcsCurrency> currencies;
    const auto toBase = [&](int IdCurrency, double X) {
        // Currencies are loaded on the first conversion and reused for the rest of this call, so a
        // row whose prices need none costs no query.
        if (!currencies) {
            currencies.emplace(db);
            currencies->LoadMainCurrency();
        }
        // No currency, or the main one, leaves the price untouched.
        if (IdCurrency < 1 || IdCurrency == currencies->IdMainCurrency) return X;
        const double rate = IdCurrency == IdCurrencyDoc && CursDoc > 0 ? CursDoc : currencies->GetRate(IdCurrency, DateDoc);
        return currencies->ToBaseSum(IdCurrency, X, rate);
    };
    // Without a shop or a valid column number the answer is 0, which toBase treats as already in
    // the base currency.
    const auto columnCurrency = [this](int N) {
        return Shop && N > 0 ? Shop->PriceSetting(DocMove.IdShop).GetPriceColumnCurrency(N) : 0;
    };
    const auto round1 = [this](double V) { return Shop ? RoundCena1ByScheme(*Shop, DocMove, V) : V; };
    const auto round2 = [this](double V) { return Shop ? RoundCena2ByScheme(*Shop, DocMove, V) : V; };
    const TLargeKartRowPrices p = LargeKartRowPrices(r, catalog, toBase, columnCurrency, round1, round2);
    largeKartSet(*tblDoc, "Cena", p.Cena);
    largeKartSet(*tblDoc, "CenaPrice", p.CenaPrice);
    largeKartSet(*tblDoc, "Cena_R", p.Cena_R);
    // An empty optional means the rules have no say in that column, and the row keeps its value:
    // for Skidka that is the 0 set by Plus_1 on a new row, or the earlier discount on a merged
    // one.
    if (p.NPrice) largeKartSet(*tblDoc, "NPrice", *p.NPrice);
    if (p.CenaP) largeKartSet(*tblDoc, "CenaP", *p.CenaP);
    if (p.Skidka) largeKartSet(*tblDoc, "Skidka", *p.Skidka);
    if (p.Nakidka) largeKartSet(*tblDoc, "Nakidka", *p.Nakidka);
    largeKartSet(*tblDoc, "IsNP", IsNP ? 1 : 0);
    largeKartSet(*tblDoc, "NP", IsNP ? itemValue("NP") : 0);
}

// The row table itself decides what is copied: its columns are scanned for the prefix, and the
// goods record is queried only if some are found.
void TfrmDocLargeKart::FillRowGoodsFields(int IdLabel) {
    // The rows' goods columns ("Label_<field>", weight and volume among
    // them) from the goods record.
    std::vector<std::string> fields;
    for (int i = 0; i < tblDoc->fieldCount(); ++i) {
        const std::string name = tblDoc->field(i).name();
        // The comparison ignores case, but the part after the prefix keeps its spelling:
        // "Label_Weight" asks for "Weight". Names ending in "_N" are left out.
        const std::string caps = UpperCaseRus(name);
        if (caps.rfind("LABEL_", 0) == 0 && caps.size() > 6 && !(caps.size() > 2 && caps.substr(caps.size() - 2) == "_N"))
            fields.push_back(name.substr(6));
    }
    if (fields.empty() || !Shop) return;
    TcsQuery label;
    label.SetDatabaseName(qLabel.DatabaseName());
    label.SetSqlText("SELECT * FROM Label WHERE Id = :Id");
    label.ParamByName("Id")->set(qx::db::Value(IdLabel));
    label.open();
    if (!label.isEmpty()) ShopDocOf(*Shop).FillRowLabelFields(*tblDoc, &label, fields, {}, nullptr);
}

// Decides whether Space or a double click may add one piece at once. A false result can also mean
// that the row card was opened instead, so callers must not treat it as an error.
bool TfrmDocLargeKart::AddsDirectly() {
    const int idLabel = CurrentIdLabel();
    if (idLabel <= 0) return false;
    // An item already in the document is not added again unless its
    // category always adds (or the cash desk adds by Enter).
    const qx::db::Field* category = qLabel.findField(Fields.LabelPrefix + "IdCategory");
    // The commas on both sides keep category 5 from matching inside ",15,25,". The list must
    // therefore begin and end with a comma as well, or its outer entries are not found.
    const std::string cat = "," + std::to_string(category && !category->isNull() ? category->asInteger() : 0) + ",";
    const bool alwaysAdds = DocMove.CategoryForAlwaysAddItemInDoc.find(cat) != std::string::npos ||
                            (DocMove.UseRestrictKPM && Shop && Shop->ByEnterAddRow);
    const qx::db::Field* key = qLabel.findField(Fields.FieldId);
    if (!alwaysAdds && key && DocRowMap.count(key->asLargeInt())) return false;
    // Goods delivered to the customer take their quantity in the row card.
    if (Shop && IdInCommaList(idLabel, DocumentSettingsOf(*Shop).DeliveryLabelList)) {
        itemKolClick();
        return false;
    }
    // Goods locked by a price order are skipped.
    if (const qx::db::Field* status = qLabel.findField(Fields.FieldStatus); status && status->asInteger() == -10)
        return false;
    // Out-of-stock goods are passed over silently here, without the signal Plus_1 would give, so
    // that walking down the list is not interrupted.
    if (RedStockForbidden()) {
        double kolTek = 0;
        if (!(FreeKolOf(idLabel, kolTek) > 0)) return false;
    }
    return true;
}

// The cursor moves on whether or not the item was added, so repeated presses walk through the
// list.
void TfrmDocLargeKart::itemAutoKolSpaceClick() {
    if (!qLabel.active() || CurrentIdLabel() <= 0) return;
    if (AddsDirectly()) Plus_1(true, 1);
    qLabel.next();
    RefreshSumma();
}

// Cell-move input takes precedence over the other two modes. Adding by double click follows the
// same rules as Space but leaves the cursor on the item; otherwise the goods card opens if a hook
// for it is installed.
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
