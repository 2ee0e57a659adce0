#pragma once

// The arithmetic of the row card: what its number edits become when one of
// them is left (the sender), the first and second prices taken from the
// goods item's catalogue prices when the item is chosen, and the stock line.
// Pure functions over value structs; the card copies its edits in, calls
// them and copies the result back, so the rules can be checked without a
// window. The sums come from CalcDocRow, the one row calculation.
//
//   TRowKartEdits e; e.Kol = 25; e.Cena = 10;
//   TRowKartRules r; r.LargeKoef = 10; r.AutoMakeLarge = true; r.KolFree = 1e15;
//   TRowKartResult x = RecalcRowKart(e, r, RowKartSender::Kol, true);
//   // x.Edits.KolLarge 2, x.Edits.Kol 5, x.Edits.Summa 250, x.KolText "25 шт"

#include <functional>
#include <optional>
#include <string>

// The control whose exit (or whose change by the card) runs the
// recalculation.
enum class RowKartSender {
    Form,
    Goods,
    Kol,
    KolLarge,
    Cena,
    CurrencyCena,
    Summa,
    CurrencySum,
    NP,
    Nacenka,
    CenaAll,
    ModelButton,
};

// The values of the card's number edits.
struct TRowKartEdits {
    double Kol = 0, KolLarge = 0;
    double Cena = 0, CurrencyCena = 0;
    double Summa = 0, CurrencySum = 0;
    double NP = 0, SummaNP = 0, SummaWithNP = 0;
    double Nacenka = 0, Cena_all = 0, Summa_nac = 0, Summa_all = 0;
};

// What the recalculation depends on besides the edits.
struct TRowKartRules {
    // Units in one pack of the item (0: no packs) and the free quantity.
    double LargeKoef = 0;
    double KolFree = 0;
    // An outgoing kind of movement with red stock forbidden does not split
    // a quantity above the free one into packs.
    bool Outgoing = false;
    bool RedKolForbidden = false;
    bool AutoMakeLarge = false;
    // The document's rate (0 or less: no currency) and the conversions of a
    // sum by the document's currency at that rate.
    double CursDoc = 0;
    std::function<double(double)> ToBaseSum, ToCurrencySum;
    // Second price: TypeCena2New 5 keeps it inside the item's markup
    // corridor Nacenka1..Nacenka2 around ItemCenaR, else item Nacenka.
    int TypeCena2New = 0;
    double ItemNacenka = 0, ItemNacenka1 = 0, ItemNacenka2 = 0;
    double ItemCenaR = 0;
    // The sales tax is inside the price.
    bool NPInCena = false;
    // The markup edit and the second-price panel are shown.
    bool MarkupShown = false;
    bool SecondPriceShown = false;
    // The unit's name, after the total quantity.
    std::string Ed;
};

struct TRowKartResult {
    TRowKartEdits Edits;
    // edtKol + edtKolLarge x LargeKoef, and its text for lblKol.
    double RowKol = 0;
    std::string KolText;
};

// Recalculates the edits after Sender was left; SenderModified tells
// whether the user (or the card) changed it since it was entered.
TRowKartResult RecalcRowKart(TRowKartEdits Edits, const TRowKartRules& Rules, RowKartSender Sender,
                             bool SenderModified);

// The catalogue side of the first price of a newly chosen goods item.
struct TRowKartPriceRules {
    // Kind of movement.
    int UseSkidka = 0;
    int TypeCena1 = 0;
    bool IsCenaFromContract = false;
    int DiscountNPrice = 0;
    double DiscountPercent = 0;
    bool NPInCena = false;
    bool ChangeCenaIfOutNP = false;
    // A PRICE1FIELDNAME column is named; its value for the item.
    bool HasPrice1Field = false;
    double Price1FieldValue = 0;
    double ContractCena = 0;
    // The document's price field ("CENA_R", "LASTCENA_P", "CENAPRICE<n>").
    std::string FieldCenaInDoc;
    // Number of price-list columns of the current price setting.
    int NPrice = 0;
    // The sales-tax panel of the card is shown; the item's sales-tax rate.
    bool NPShown = false;
    double ItemNP = 0;
};

// The item's catalogue prices in the kind of movement's shop: a field of
// LabelCena by name ("Cena_R", "CenaPrice2", "LASTCENA_P"), none when the
// table has no such column.
using RowKartCatalogField = std::function<std::optional<double>(const std::string& Name)>;

struct TRowKartFirstPrice {
    // False: the first price is left as it is (no rule applies).
    bool Filled = false;
    double Price = 0;
    // The currency of the price (0: the base one / none).
    int IdCurrency = 0;
    // A configuration fault to tell the user (the price is then 0).
    std::string Warning;
};

// The first price of a newly chosen item: the discount column (UseSkidka
// 2/3), the contract price, PRICE1FIELDNAME or the document's price field;
// the sales tax taken out under NPInCena with CHANGECENAIFOUTNP, rounded.
// RoundCena1 rounds by the first-price scheme, RoundScheme by
// CENAROUNDSCHEME; ColumnCurrency(n) is the currency of price column n.
TRowKartFirstPrice RowKartFirstPrice(const TRowKartPriceRules& Rules, const RowKartCatalogField& Catalog,
                                     double CurrentCena, int IdLastCurrency,
                                     const std::function<double(double)>& RoundCena1,
                                     const std::function<double(double)>& RoundScheme,
                                     const std::function<int(int)>& ColumnCurrency);

// The second price of a newly chosen item by TypeCena2New.
struct TRowKartSecondRules {
    int TypeCena2New = 0;
    bool HasPrice2Field = false;
    double Price2FieldValue = 0;
    int NPriceCena2 = 0;
    bool ApplyDiscountAllCena = false;
    double DiscountPercent = 0;
    // The counterparty's price column (0: none chosen or none set).
    int KontrNPrice = 0;
    double LastPurchasePrice = 0;
    double ItemNacenka = 0;
    double RowCenaR = 0;
};

struct TRowKartSecondPrice {
    double Cena_all = 0;
    // TypeCena2New 5 also sets the markup edit.
    std::optional<double> Nacenka;
};

TRowKartSecondPrice RowKartSecondPrice(const TRowKartSecondRules& Rules, const RowKartCatalogField& Catalog,
                                       const std::function<double(double)>& RoundScheme);

// The stock line under the goods item and the free quantity in packs.
struct TRowKartStock {
    std::string Line;
    // "(<EdLarge>: K / <Ed>: rest)"; empty without packs.
    std::string FreePacks;
};

TRowKartStock RowKartStockText(double KartKolTek, double KolReserve, double KolOther, double KolFree,
                               double LargeKoef, const std::string& EdLarge, const std::string& Ed);

// "," + id + "," occurs in a comma list such as ",3,7,".
bool RowKartCategoryListed(const std::string& List, int IdCategory);

// What the checks of the row card's OK look at.
struct TRowKartCheckInput {
    // The quantity wanted (units), the row's stored quantity, the quantity
    // when the card was shown, returned of it, the returnable rest (0: no
    // limit), free for the row, units in a pack.
    double Q = 0, RowKol = 0, OldRowKol = 0, KolBack = 0, MaxReturnKol = 0, KolFree = 0, LargeKoef = 0;
    bool NewRow = false;
    // The document form lets rows be lowered or deleted.
    bool CanDeleteRow = true;
    bool GoodsChosen = false;
    std::string CategoryFilter;
    // The item is already in another row while the kind allows it once.
    bool LabelNotUnique = false;
    std::string MoveName;
    bool BatchMissing = false;
    bool Blocked = false;
    bool BackOnlyByDoc = false;
    int IdRowBack = 0;
    double OldRowCena = 0, Cena = 0, Cena_all = 0;
    bool RestrictZeroCena1 = false, RestrictZeroCena2 = false;
    // Red stock: an outgoing kind, ОСНОВНАЯ_НАСТРОЙКА/RedKol checked
    // ("Предупреждение" or "Запрет"), forbidden ("Запрет"), and the kind does
    // not let this user write it.
    bool Outgoing = false, RedKolCheck = false, RedKolForbidden = false, UserMayRedKol = false;
    bool IsService = false;
    // The allowed shortfall (IgnoreRedKolSetting 3) and setting 4 (an edited
    // row may keep or lower its quantity).
    double LetRedKol = 0;
    bool KeepOrLowerAllowed = false;
    bool ShowMessageInZeroKol = true;
    bool OnlyLargeInDoc = false;
    bool KolLargeShown = false;
    std::string Ed;
};

// Where a refused check puts the focus.
enum class RowKartFocus { None, Kol, Goods, Batch, Cancel, Cena, CenaAll };

struct TRowKartCheck {
    // The refusing check (1..12), 0 when the row may be written.
    int Number = 0;
    std::string Message;
    RowKartFocus Focus = RowKartFocus::None;
    // Check 12 cut the quantity instead of refusing: the new edits.
    bool Cut = false;
    double Kol = 0, KolLarge = 0;
    // A warning that does not refuse (more than the stock).
    std::string Notice;
};

TRowKartCheck RowKartChecks(const TRowKartCheckInput& In);
