// The row card's goods choice, catalogue prices, recalculation and stock.

#include "documents/forms/DocRowKart.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "costing/ModelCalc.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/DisplayControls.h"
#include "platform/value/FieldText.h"
#include "references/csCurrency.h"
#include "script/library/csScripter.h"
#include "trade/core/Opers.h"
#include "trade/core/PriceSetting.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/EditCtrl.h"
#include "platform/ui/Form.h"
#include "ui/base/ScriptComponents.h"

#include <map>
#include <memory>

namespace {

// A record to read: a query that found one, or a row being entered.
bool rowKartHasRecord(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Insert || d.state() == qx::db::DataSetState::Edit || !d.isEmpty();
}

double rowKartNumber(const qx::db::DataSet& d, const char* name) {
    // A missing column, a null and a missing record all give 0, so callers can't tell them apart
    // and treat 0 as not set.
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() && rowKartHasRecord(d) ? f->asFloat() : 0;
}

std::string rowKartText(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() && rowKartHasRecord(d) ? Trim(f->asString()) : std::string();
}

// Marks an edit the card filled as entered, so that the recalculation
// treats the value as the user's.
void putEntered(TEditNumber* e, double v) {
    // RefreshForm passes the flag on as modified; without it RecalcRowKart would skip the link
    // between the base and the currency price.
    e->SetValue(v);
    e->SetModifiedAfterEnter(true);
}

// What the goods choice needs of the item and its category.
struct RowKartItem {
    // Plain copies of the fields, so the values stay put when the goods object runs its next
    // query. Zeros and empty texts stand for no item.
    int IdCategory = 0, Status = 0;
    double NP = 0, LargeKoef = 0, Nacenka = 0, Nacenka1 = 0, Nacenka2 = 0;
    std::string Ed, EdLarge;
    int UseEdLarge = 0, KolRound = 0;
};

RowKartItem readRowKartItem(TShopLabel& goods, int idLabel) {
    RowKartItem it;
    if (idLabel <= 0) return it;
    qx::db::DataSet& l = goods.GetLabel(idLabel);
    it.IdCategory = static_cast<int>(rowKartNumber(l, "IdCategory"));
    it.Status = static_cast<int>(rowKartNumber(l, "Status"));
    it.NP = rowKartNumber(l, "NP");
    it.LargeKoef = rowKartNumber(l, "LargeKoef");
    it.Nacenka = rowKartNumber(l, "Nacenka");
    it.Nacenka1 = rowKartNumber(l, "Nacenka1");
    it.Nacenka2 = rowKartNumber(l, "Nacenka2");
    it.Ed = rowKartText(l, "Ed");
    it.EdLarge = rowKartText(l, "EdLarge");
    if (it.IdCategory > 0) {
        qx::db::DataSet& c = goods.GetCategory(it.IdCategory);
        it.UseEdLarge = static_cast<int>(rowKartNumber(c, "UseEdLarge"));
        it.KolRound = static_cast<int>(rowKartNumber(c, "KolRound"));
    }
    return it;
}

} // namespace

TShopLabel& TfrmDocRowKart::goods() {
    // A goods object handed to the card comes first, then the shop's own. The private one is
    // created on first need and kept, so the returned reference outlives the call.
    if (Goods) return *Goods;
    if (MainShop && MainShop->ShopLabel) return *MainShop->ShopLabel;
    if (!ownGoods_) ownGoods_ = std::make_unique<TShopLabel>(MainShop ? MainShop->DatabaseName() : MainConnectionName);
    return *ownGoods_;
}

TRowKartEdits TfrmDocRowKart::edits() const {
    TRowKartEdits e;
    // Fills each field of TRowKartEdits, derived sums included, because RecalcRowKart hands the
    // whole struct back. A field added to it must be added here and in setEdits too, or its value
    // is lost.
    e.Kol = edtKol->GetValue();
    e.KolLarge = edtKolLarge->GetValue();
    e.Cena = edtCena->GetValue();
    e.CurrencyCena = edtCurrencyCena->GetValue();
    e.Summa = edtSumma->GetValue();
    e.CurrencySum = edtCurrencySum->GetValue();
    e.NP = edtNP->GetValue();
    e.SummaNP = edtSummaNP->GetValue();
    e.SummaWithNP = edtSummaWithNP->GetValue();
    e.Nacenka = edtNacenka->GetValue();
    e.Cena_all = edtCena_all->GetValue();
    e.Summa_nac = edtSumma_nac->GetValue();
    e.Summa_all = edtSumma_all->GetValue();
    return e;
}

void TfrmDocRowKart::setEdits(const TRowKartEdits& e) {
    const std::pair<TEditNumber*, double> values[] = {
        {edtKol, e.Kol},           {edtKolLarge, e.KolLarge},       {edtCena, e.Cena},
        {edtCurrencyCena, e.CurrencyCena}, {edtSumma, e.Summa},     {edtCurrencySum, e.CurrencySum},
        {edtNP, e.NP},             {edtSummaNP, e.SummaNP},         {edtSummaWithNP, e.SummaWithNP},
        {edtNacenka, e.Nacenka},   {edtCena_all, e.Cena_all},       {edtSumma_nac, e.Summa_nac},
        {edtSumma_all, e.Summa_all}};
    for (const auto& [edit, v] : values)
        if (edit->GetValue() != v) edit->SetValue(v);
}

TEditNumber* TfrmDocRowKart::editOf(RowKartSender s) const {
    switch (s) {
    case RowKartSender::Kol: return edtKol;
    case RowKartSender::KolLarge: return edtKolLarge;
    case RowKartSender::Cena: return edtCena;
    case RowKartSender::CurrencyCena: return edtCurrencyCena;
    case RowKartSender::Summa: return edtSumma;
    case RowKartSender::CurrencySum: return edtCurrencySum;
    case RowKartSender::NP: return edtNP;
    case RowKartSender::Nacenka: return edtNacenka;
    case RowKartSender::CenaAll: return edtCena_all;
    // Form, Goods and ModelButton have no edit behind them; RefreshForm then counts the sender as
    // modified.
    default: return nullptr;
    }
}

// The code is trimmed and upper-cased just as in pnlLabelExit, so a change of case or outer spaces
// doesn't count as another item.
void TfrmDocRowKart::pnlLabelEnter() { CodeOnEnter = UpperCaseRus(Trim(pnlLabel->CodeText())); }

void TfrmDocRowKart::pnlLabelExit() {
    if (!IsShown) return;
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active()) return;
    const int g = pnlLabel->IdValue();
    const RowKartItem item = readRowKartItem(goods(), g);
    // The batch cards offered are the chosen item's.
    if (pnlLabelByBatch->visible() && pnlLabelByBatch->IdLabel != g) pnlLabelByBatch->SetIdLabel(g, item.IdCategory);
    // Kept in the card because later RefreshForm calls need the corridor limits long after the
    // item was read.
    ItemNacenka = item.Nacenka;
    ItemNacenka1 = item.Nacenka1;
    ItemNacenka2 = item.Nacenka2;
    // Goods blocked by a price-change order: told here, refused at writing.
    if (MainShop && (MainShop->UseDocPrice || !Trim(MainShop->MovesForLock).empty()) &&
        MainShop->MovesForLock.find("," + std::to_string(DocMove.Id) + ",") != std::string::npos &&
        item.Status == -10)
        ShowInfo("Товар заблокирован");
    const std::string code = UpperCaseRus(Trim(pnlLabel->CodeText()));
    const bool inserting = row->state() == qx::db::DataSetState::Insert;
    // A row being inserted counts as changed at once. An existing one does so if it had a code on
    // entry and the code is now another, so walking through the panel doesn't overwrite its stored
    // prices.
    const bool changed = inserting || (!CodeOnEnter.empty() && code != CodeOnEnter);
    if (g > 0 && TakesCatalogPrice && changed && rowKartNumber(*row, "IdDocBack") == 0) {
        fillCatalogPrices(g, item.IdCategory);
    } else if (g > 0 && DocMove.TypeCena2 == 5 && ItemCenaR == 0) {
        // Prices stay as they are here, but the corridor in RecalcRowKart compares with ItemCenaR,
        // so it is loaded for TypeCena2 5. An ItemCenaR of 0 is taken as not loaded yet.
        double cenaR = rowKartNumber(goods().GetLabelCena(DocMove.IdShop, g), "Cena_R");
        std::string error;
        if (MainShop && DocMove.CenaRoundScheme > 0) MainShop->RoundByScheme(cenaR, DocMove.CenaRoundScheme, error);
        ItemCenaR = cenaR;
    }
    // Comes before the closing RefreshForm, which compares the quantity with KolFree when deciding
    // on packs.
    if (code != CodeOnEnter) CalcKolTek();
    // The rate is asked for DateDoc and must be in the edit before RefreshForm computes the tax
    // from it.
    if (g > 0 && pnlNP->visible()) edtNP->SetValue(goods().GetTaxRate(g, "NP", DateDoc).toDouble());
    // Sets LargeKoef and the unit caption, both of which RefreshForm reads.
    showUnits(g, item.IdCategory);
    // The place of the item with the least stock in the section.
    if (MainShop && MainShop->UseKartByCell && g > 0) {
        const TSelectedRows cells =
            SelectRows(MainShop->DatabaseName(),
                       "SELECT IdPartSection, IdStellage, IdCell FROM KartByCell WHERE IdLabel = :IdLabel AND "
                       "IdSection = :IdSection ORDER BY KolTek",
                       {{"IdLabel", qx::db::Value(g)}, {"IdSection", qx::db::Value(IdSection)}});
        if (!cells.Empty())
            setCaption(cells.Rows[0][0].asString() + " - " + cells.Rows[0][1].asString() + " - " +
                       cells.Rows[0][2].asString());
    }
    RefreshForm(RowKartSender::Goods);
    // Leaving the panel again without another code keeps what is typed now.
    CodeOnEnter = code;
    const bool custom = UsesCustomCalc();
    btnCustomCalc->setVisible(custom);
    edtCena->setEnabled(!custom);
    edtSumma->setEnabled(!custom);
    pnlInputPrim->setEnabled(!custom);
}

void TfrmDocRowKart::fillCatalogPrices(int idLabel, int /*idCategory*/) {
    TShopLabel& g = goods();
    const RowKartItem item = readRowKartItem(g, idLabel);
    qx::db::DataSet& l = g.GetLabelCena(DocMove.IdShop, idLabel);
    // The catalogue row is read whole before any other goods query reuses it.
    std::map<std::string, double> fields;
    for (int i = 0; i < l.fieldCount(); ++i) {
        const qx::db::Field& f = l.field(i);
        // Keys are upper-cased to make the lookup ignore case. An item without a catalogue row
        // still leaves its columns here with 0, so the missing-column warning is kept for columns
        // that don't exist.
        fields[UpperCaseAnsi(f.name())] = !l.isEmpty() && !f.isNull() ? f.asFloat() : 0;
    }
    const int idLastCurrency = static_cast<int>(fields["IDLASTCURRENCY"]);
    // Holds fields by reference, so it must not be kept beyond this call. An unknown name gives
    // nullopt, not 0, which is what lets RowKartFirstPrice warn.
    const RowKartCatalogField catalog = [&fields](const std::string& name) -> std::optional<double> {
        auto it = fields.find(UpperCaseAnsi(name));
        if (it == fields.end()) return std::nullopt;
        return it->second;
    };
    const auto roundScheme = [&](double v) {
        std::string error;
        if (MainShop && DocMove.CenaRoundScheme > 0) MainShop->RoundByScheme(v, DocMove.CenaRoundScheme, error);
        return v;
    };
    const auto roundCena1 = [&](double v) { return MainShop ? RoundCena1ByScheme(*MainShop, DocMove, v) : v; };
    const auto columnCurrency = [&](int n) {
        return MainShop && n > 0 ? MainShop->PriceSetting(DocMove.IdShop).GetPriceColumnCurrency(n) : 0;
    };
    // Set before the RefreshForm calls below, since the price they carry is checked against it
    // under TypeCena2 5.
    ItemCenaR = roundScheme(catalog("Cena_R").value_or(0));

    if (DocMove.UseCena1) {
        TRowKartPriceRules r;
        r.UseSkidka = DocMove.UseSkidka;
        r.TypeCena1 = DocMove.TypeCena1;
        r.IsCenaFromContract = DocMove.IsCenaFromContract;
        r.DiscountNPrice = DocMove.DiscountPriceColumn;
        r.DiscountPercent = DocMove.PercentDiscount;
        r.NPInCena = DocMove.NPInCena == 1;
        r.ChangeCenaIfOutNP = DocMove.ChangeCenaIfOutNP;
        r.HasPrice1Field = !Trim(DocMove.Price1FieldName).empty();
        r.Price1FieldValue = Price1FieldValue;
        r.ContractCena = ContractCena;
        r.FieldCenaInDoc = FieldCenaInDoc;
        // With no shop NPrice is 0, so a discount column can't be in range and TypeCena1 0 is the
        // one way left into the discount branch.
        r.NPrice = MainShop ? MainShop->PriceSetting(DocMove.IdShop).NPrice : 0;
        r.NPShown = pnlNP->visible();
        r.ItemNP = item.NP;
        const TRowKartFirstPrice p =
            RowKartFirstPrice(r, catalog, edtCena->GetValue(), idLastCurrency, roundCena1, roundScheme, columnCurrency);
        if (!p.Warning.empty()) ShowWarning(p.Warning);
        if (p.Filled) {
            TcsCurrency currencies(MainShop ? MainShop->DatabaseName() : std::string("RADerovi"));
            currencies.LoadMainCurrency();
            // The main currency is folded into 0, so three cases remain: the document's currency,
            // another foreign one, and the base.
            const int c = p.IdCurrency > 0 && p.IdCurrency != currencies.IdMainCurrency ? p.IdCurrency : 0;
            if (c > 0 && c == IdCurrencyDoc) {
                // Going in through the currency edit enters the price as quoted and lets
                // RecalcRowKart derive the base price from it. A copied row keeps its own price
                // but is still recalculated.
                if (!IsRowCopy) putEntered(edtCurrencyCena, p.Price);
                RefreshForm(RowKartSender::CurrencyCena);
            } else if (c > 0) {
                // A currency other than the document's is first brought to the base at its rate
                // for DateDoc; the Cena link then converts it on to the document's currency.
                if (!IsRowCopy)
                    putEntered(edtCena, currencies.ToBaseSum(c, p.Price, currencies.GetRate(c, DateDoc)));
                RefreshForm(RowKartSender::Cena);
            } else {
                if (!IsRowCopy) putEntered(edtCena, p.Price);
                RefreshForm(RowKartSender::Cena);
            }
        }
    }
    Shops moveShop;
    const bool kindCena0 = MainShop && MainShop->ReadShops(DocMove.IdShop, moveShop) && moveShop.KindCena == 0;
    if (kindCena0 && Trim(DocMove.TypeMove) == "-" && DocMove.UseCena2 && DocMove.TypeCena2 == 0) {
        // The price just found becomes the second one and the catalogue price the first: with Cena
        // 100 and ItemCenaR 80 the row gets Cena 80 and Cena_all 100. The order matters, as the
        // second line overwrites the value the first one reads.
        edtCena_all->SetValue(edtCena->GetValue());
        edtCena->SetValue(ItemCenaR);
    } else if (DocMove.UseCena2) {
        TRowKartSecondRules r;
        r.TypeCena2New = DocMove.TypeCena2;
        r.HasPrice2Field = !Trim(DocMove.Price2FieldName).empty();
        r.Price2FieldValue = Price2FieldValue;
        r.NPriceCena2 = DocMove.NPriceCena2;
        r.ApplyDiscountAllCena = DocMove.ApplyDiscountAllCena;
        r.DiscountPercent = DocMove.PercentDiscount;
        r.KontrNPrice = KontrNPrice;
        if (DocMove.TypeCena2 == 1) {
            int used = 0;
            r.LastPurchasePrice = roundScheme(g.GetLastPurchasePrice(DocMove.IdShop, idLabel, 0, DateDoc, used).toDouble());
        }
        r.ItemNacenka = item.Nacenka;
        if (qx::db::DataSet* row = datLocalDoc.dataSet()) r.RowCenaR = rowKartNumber(*row, "cena_r");
        const TRowKartSecondPrice p = RowKartSecondPrice(r, catalog, roundScheme);
        edtCena_all->SetValue(p.Cena_all);
        if (p.Nacenka) edtNacenka->SetValue(*p.Nacenka);
    }
}

void TfrmDocRowKart::showUnits(int idLabel, int /*idCategory*/) {
    TShopLabel& g = goods();
    const RowKartItem item = readRowKartItem(g, idLabel);
    if (idLabel > 0) lblEd->setCaption(item.Ed);
    // Packs count when the category turns them on; otherwise LargeKoef 0 switches off splitting in
    // RecalcRowKart, even if the item has a pack size.
    LargeKoef = idLabel > 0 && item.UseEdLarge == 1 ? item.LargeKoef : 0;
    // The units part of the view follows the item now chosen.
    const TRowKartView v = RowKartView(viewContext(idLabel), viewSettings());
    View.PacksShown = v.PacksShown;
    View.EdLargeCaption = v.EdLargeCaption;
    View.KolDecimals = v.KolDecimals;
    View.KolLength = v.KolLength;
    View.KolLargeDecimals = v.KolLargeDecimals;
    View.KolLargeLength = v.KolLargeLength;
    View.KolEnabled = v.KolEnabled;
    View.KolLargeEnabled = v.KolLargeEnabled;
    View.KolLargeFirst = v.KolLargeFirst;
    View.TabOrder = v.TabOrder;
    applyUnitsView();
    if (IsShown) ReSizeByFont(View.FontSize);
}

void TfrmDocRowKart::RefreshForm(RowKartSender sender) {
    TRowKartRules r;
    r.LargeKoef = LargeKoef;
    r.KolFree = KolFree;
    r.Outgoing = Trim(DocMove.TypeMove) == "-";
    // ОСНОВНАЯ_НАСТРОЙКА/RedKol "Запрет".
    r.RedKolForbidden = MainShop && !MainShop->RedKolAllowed;
    r.AutoMakeLarge = DocMove.AutoMakeLarge;
    r.CursDoc = CursDoc;
    // Without a rate both conversions stay empty, and RecalcRowKart takes that as no currency.
    if (CursDoc > 0) {
        auto currencies = std::make_shared<TcsCurrency>(MainShop ? MainShop->DatabaseName() : std::string("RADerovi"));
        const int c = IdCurrencyDoc;
        const double rate = CursDoc;
        r.ToBaseSum = [currencies, c, rate](double v) { return currencies->ToBaseSum(c, v, rate); };
        r.ToCurrencySum = [currencies, c, rate](double v) { return currencies->ToCurrencySum(c, v, rate); };
    }
    r.TypeCena2New = DocMove.TypeCena2;
    r.ItemNacenka = ItemNacenka;
    r.ItemNacenka1 = ItemNacenka1;
    r.ItemNacenka2 = ItemNacenka2;
    r.ItemCenaR = ItemCenaR;
    r.NPInCena = DocMove.NPInCena == 1;
    r.MarkupShown = edtNacenka->visible() && pnlCena_R->visible();
    r.SecondPriceShown = pnlCena_R->visible();
    // Taken from the label, so showUnits has to run first when the item changes.
    r.Ed = lblEd->caption();
    const TEditNumber* edit = editOf(sender);
    const TRowKartResult x = RecalcRowKart(edits(), r, sender, edit ? edit->GetModifiedAfterEnter() : true);
    setEdits(x.Edits);
    RowKol = x.RowKol;
    lblKol->setCaption(x.KolText);
}

void TfrmDocRowKart::CalcKolTek() {
    // Cleared first, so without a shop, a row or an item the card shows zeros and not the last
    // item's stock.
    KolReserve = 0;
    KolFree = 0;
    KartKolTek = 0;
    qx::db::DataSet* row = datLocalDoc.dataSet();
    const int g = pnlLabel->IdValue();
    double other = 0;
    if (MainShop && row && g > 0) {
        int isService = 0;
        // GetFreeKol returns the free quantity and fills the current stock, the other and the
        // reserved quantities through its arguments. The row's own Kol and ids go along with the
        // request.
        KolFree = MainShop->Service<TShopKart>().GetFreeKol(
            DocMove, g, IdSection, rowKartNumber(*row, "Kol"), static_cast<int>(rowKartNumber(*row, "IdRow")),
            static_cast<int>(rowKartNumber(*row, "IdRowInvoice")), lblKartTemp->visible(), KartKolTek, other,
            KolReserve, isService);
    }
    // The pack size comes from the item, not from the LargeKoef member, which pnlLabelExit renews
    // later, in showUnits.
    const RowKartItem item = readRowKartItem(goods(), g);
    const TRowKartStock s = RowKartStockText(KartKolTek, KolReserve, other, KolFree,
                                             item.UseEdLarge == 1 ? item.LargeKoef : 0, item.EdLarge, item.Ed);
    const bool large = MainShop && DocumentSettingsOf(*MainShop).ShowKolFreeLargeFont && lblKartTemp->visible() && font().size > 10;
    // The free packs appear once: in the large panel, or else at the end of the stock line. With
    // no limit on stock both texts are empty.
    pnlKolFree->setVisible(large && !s.FreePacks.empty());
    pnlKolFree->setCaption(s.FreePacks);
    lblKartTemp->setCaption(!large && !s.FreePacks.empty() && !s.Line.empty() ? s.Line + " " + s.FreePacks : s.Line);
}

namespace {

// The card as the custom calculation script sees it: a component reference
// that reads as nil once the call is over.
class RowKartScriptRef : public qx::script::ComponentObject {
public:
    RowKartScriptRef(qx::ui::Component* c, std::shared_ptr<bool> open)
        : ComponentObject(c, false), open_(std::move(open)) {}
    void* address() const noexcept override { return *open_ ? ComponentObject::address() : nullptr; }

private:
    // Shared with the caller, because a script may hold the reference longer than the local flag
    // lives; clearing it cuts off every copy.
    std::shared_ptr<bool> open_;
};

// The names set before the script call and cleared after it; one added there belongs here too, or
// its value would stay in the shop.
constexpr const char* kRowKartConsts[] = {"DOCROWKOL", "DOCROWCENA", "DOCROWCENAPRICE", "DOCROWSUMMA"};

} // namespace

bool TfrmDocRowKart::UsesCustomCalc() const {
    if (FromLargeKart || pnlLabel->IdValue() <= 0) return false;
    TShopLabel& g = const_cast<TfrmDocRowKart*>(this)->goods();
    const int category = static_cast<int>(rowKartNumber(g.GetLabel(pnlLabel->IdValue()), "IdCategory"));
    return RowKartCategoryListed(DocMove.UseCustomDocRowDialogForCategory, category);
}

int TfrmDocRowKart::btnCustomCalcClick() {
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!MainShop || !row || !row->active()) return 0;
    TShop& shop = *MainShop;
    // Values go to the script and come back through these shop constants, so they are read before
    // the ClearConst loop.
    shop.SetConst("DOCROWKOL", Variant(edtKol->GetValue()));
    shop.SetConst("DOCROWCENA", Variant(edtCena->GetValue()));
    shop.SetConst("DOCROWCENAPRICE", Variant(rowKartNumber(*row, "CenaPrice")));
    shop.SetConst("DOCROWSUMMA", Variant(edtSumma->GetValue()));
    auto open = std::make_shared<bool>(true);
    const Variant card = Variant::object(std::make_shared<RowKartScriptRef>(this, open));
    bool ok = false;
    const Variant result = shop.scripter().CallScriptFunction(
        "CUSROMDOCROWKART", "SHOWKART",
        {card, Variant(static_cast<int>(rowKartNumber(*row, "IdRow"))), Variant(pnlLabel->IdValue())}, &ok);
    *open = false;
    // A failed call counts as answer 0 and ends like a refusal: nothing is read back and the card
    // gets the Cancel result.
    const int answer = ok ? static_cast<int>(result.asIntOr(0)) : 0;
    if (answer == 1) {
        edtKol->SetValue(shop.GetConst("DOCROWKOL").asDouble());
        edtCena->SetValue(shop.GetConst("DOCROWCENA").asDouble());
        edtSumma->SetValue(shop.GetConst("DOCROWSUMMA").asDouble());
    }
    RefreshForm(RowKartSender::Kol);
    for (const char* name : kRowKartConsts) shop.ClearConst(name);
    if (answer == 1) {
        focusIfCan(BtnOk1);
    } else {
        setModalResult(qx::ui::mr::Cancel);
    }
    return answer;
}

bool TfrmDocRowKart::btnModelCalcClick() {
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!ModelCalc || !row || !row->active()) return false;
    const int idRow = static_cast<int>(rowKartNumber(*row, "IdRow"));
    ModelCalc->SelectRow(idRow);
    ModelCalc->ShowParamsDialog();
    // The dialog may move the model to another row; Calculate has to run for this one.
    if (ModelCalc->CurrentRowId != idRow) ModelCalc->SelectRow(idRow);
    ModelCalc->Calculate(-1);
    Variant v;
    if (ModelCalc->ScriptVariable("DOC.KOL", v)) {
        // Packs are cleared first because the total adds them: 37 from the model with 2 packs of
        // 10 left in place would make 57. With AutoMakeLarge on, RefreshForm may split 37 into 3
        // and 7.
        edtKolLarge->SetValue(0);
        edtKol->SetValue(v.asDouble());
        RefreshForm(RowKartSender::ModelButton);
    }
    if (ModelCalc->ScriptVariable("DOC.CENA", v)) {
        // Goes through putEntered so that the Cena link also renews the currency price; the
        // quantity comes first because the sums need it.
        putEntered(edtCena, v.asDouble());
        RefreshForm(RowKartSender::Cena);
    }
    focusIfCan(BtnOk1);
    return true;
}
