#pragma once

// The per-row arithmetic of the markup of price-list prices by an incoming
// invoice ("Задать наценку цен прайса по накладной", Ctrl+R): the base field
// and price, the item's range, the new price at the given markup, the
// current markup, whether the row is listed at all (the range filter of the
// regrading register) and whether it is marked for writing.

#include "platform/value/Currency.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The base field: FIELD_CENA_CTL+R when given, else CenaSeb for an
// incoming document ("+") with СЕБЕСТОИМОСТЬ/FIELD_CENA_IN "CENA", else Cena.
std::string RecalcByDocBaseField(const std::string& FieldCenaCtlR, const std::string& TypeMove,
                                 const std::string& FieldCenaIn);

struct TRecalcByDocInput {
    Currency Base;      // B, already in the column's currency
    Currency Current;   // P, the item's price in the column
    double Markup = 0;  // m, percent
    double Nacenka1 = 0, Nacenka2 = 0;
};

struct TRecalcByDocOutput {
    Currency L1, L2, New;
    double CurrentMarkup = 0;
    bool Listed = true;
    bool Marked = false;
};

struct TRecalcByDocRules {
    // The caller is not the document register (the regrading register):
    // the range filter applies with CHECK_DIAPAZON_NACENKA.
    bool FromRegrading = false;
    bool CheckRange = false;       // CHECK_DIAPAZON_NACENKA
    bool MarkByDefault = true;     // MAKEINSERTPRICEBYDOC
    // The column's rounding of a price.
    std::function<Currency(Currency)> Round;
};

TRecalcByDocOutput RecalcByDocRow(const TRecalcByDocInput& In, const TRecalcByDocRules& Rules);

// ---- the rows of one document and their write ----------------------------------------

class TShop;
class TqxSqlConnection;

// The extra goods fields of the recalculation forms (ПРАЙС/FieldListForPlatLimit1,
// names between ",", ";" or line breaks).
std::vector<std::string> RecalcExtraFieldsSetting(TShop& Shop, bool ByAssortment = false);
// Keeps the names the goods table has (as the list writes them, each once)
// and gives the select items ", <Alias>.<name> AS X<n>" (n from 1).
std::string RecalcExtraSelect(TqxSqlConnection& Connection, std::vector<std::string>& Fields, const std::string& Alias);

struct TRecalcByDocLine {
    int IdRow = 0, IdLabel = 0;
    std::string Code, Name, Ed;
    double LargeKoef = 0;
    // The markup given for the row (the dialog's, or the one a typed price makes).
    double GivenMarkup = 0;
    // The values of the extra goods fields, in the order of ExtraFields.
    std::vector<std::string> Extra;
    double Kol = 0;
    Currency Base;  // B of the row
    Currency Old;   // the stored price when the rows were read (first list)
    std::map<int, Currency> OldByList;  // the same per price list
    bool IsAnalog = false;  // brought in by its price group: no document row
    double Nacenka1 = 0, Nacenka2 = 0;
    int IdSkidka = 0;  // the item's discount type
    // With WithStock: the stock and its cost sum before the document's date.
    double StockKol = 0;
    Currency StockSeb;
    // The cost with this row's goods at the base price ((Kol x B + S) /
    // (Kol + K)), the current price's markup over it and the price at the
    // markup over it; 0 where there is neither stock nor quantity.
    Currency CenaSeb, PriceSeb;
    double NacSeb = 0;
    TRecalcByDocOutput Out;
};

// "Задать наценку цен прайса по накладной" over one document: its rows with
// the base price, the item's stored price in the chosen column and the new
// price at the markup; then the marked prices written in one transaction.
//
//   TRecalcPriceByDoc r(shop, IdShop);
//   r.Column = 1; r.Markup = 10;
//   if (r.Load(IdDoc)) { /* the user marks */ r.Write(); }
class TRecalcPriceByDoc {
public:
    TRecalcPriceByDoc(TShop& Shop, int IdShop) : shop_(Shop), idShop_(IdShop) {}

    int Column = 1;      // the price column CENAPRICE<Column>
    double Markup = 0;   // percent
    TRecalcByDocRules Rules;
    std::string FieldCenaCtlR, FieldCenaIn;
    bool WithStock = false;
    // With goods discount types: the markup per type; an item whose type is
    // not there takes 0 and its name is listed once in MissingTypes.
    bool UseTypes = false;
    std::map<int, double> MarkupByType;
    std::vector<std::string> MissingTypes;
    // The price lists written, in order (the first one's prices are shown);
    // empty: the list given to the constructor.
    std::vector<int> PriceLists;
    // Extra goods fields shown with the rows (FieldListForPlatLimit1);
    // names the goods table does not have are dropped by Load.
    std::vector<std::string> ExtraFields;
    // The base price brought into the column's currency (unset: the column
    // is kept in the base currency).
    std::function<Currency(Currency)> ToColumnCurrency;
    // Told the rows done and their number while the rows are computed.
    std::function<void(int Done, int Count)> Progress;

    // Reads the document's rows (the listed ones) and computes them; false
    // when the document has none or cannot be read (after the box).
    bool Load(int IdDoc);
    // Computes every row again at Markup (the marks are set afresh).
    void Recalc();
    // A price typed for a row: the given markup follows it ((N - B) / B x
    // 100, 0 without a base price), the cost's markup too, and the row is
    // marked when the price changed.
    void SetNewPrice(size_t Row, Currency Price);
    // For every price list: marked rows get the new price (and the columns
    // whose formulas depend on it) and Doc.CenaPrice; the other rows their
    // current price into Doc.CenaPrice, so the rows end with the last list's
    // prices. A row whose stored price is no longer the one read (changed on
    // another workstation) is left and named in Kept. All or nothing: false
    // after the error box.
    bool Write();
    // Called with the name of a step of Write ("price read": a row's stored
    // price read and held, nothing of it written yet); empty in the program,
    // the tests use it to meet the write half-way.
    std::function<void(std::string_view Step)> StepProbe;

    std::vector<TRecalcByDocLine> Lines;
    std::vector<std::string> Kept;
    int Written = 0;
    std::string LastError;

private:
    std::vector<int> priceLists() const;
    TShop& shop_;
    int idShop_;
    int idDoc_ = 0;
};
