#pragma once

// The per-row arithmetic of the recalculation of price-list prices by
// incoming invoices ("Пересчитать цены прайса по накладной", Ctrl+P): the
// last purchase price (from the price list, or from the document row when so
// set), the new price of every column in column order with this row's new
// prices of earlier columns put into later formulas, the basic column's
// default formula and currency, the markups and the mark by the item's
// markup range. Formulas are evaluated by the caller (the goods price
// formulas with the item's stored values).

#include "platform/value/Currency.h"

#include <functional>
#include <string>
#include <vector>

struct TRecalcByDocColumn {
    // The column's formula with the rates put in; empty: none.
    std::string Formula;
    // The column's currency (0: base) and today's rate (0: none).
    int Currency = 0;
    double Rate = 0;
};

struct TRecalcByDocRow {
    // The document row's price and cost.
    Currency DocCena, DocCenaSeb;
    // The price list's last purchase price, its currency and that rate.
    Currency LastCenaP;
    int IdLastCurrency = 0;
    double LastRate = 0;
    // The stored prices of the columns (1..N at 0..N-1).
    std::vector<Currency> Stored;
    // The item's markup range (Label.Nacenka1, Nacenka2).
    double Nacenka1 = 0, Nacenka2 = 0;
};

struct TRecalcByDocResult {
    Currency LP, LPB;
    double Rate = 1;
    // LP's currency (0: the base currency).
    int LastCurrency = 0;
    std::vector<Currency> NewPrices;
    std::vector<double> Markups;
    bool Marked = false;
};

class TRecalcByDoc1 {
public:
    std::vector<TRecalcByDocColumn> Columns;
    int NPriceBasic = 0;
    int BaseCurrency = 0;
    // CTRL+P_LASTCENAPFROMDOC, CTRL+P_LASTCENAPWITHCAST, CTRL+P_REMEMBERONLY
    // and the kind of movement's RememberLastCena_P.
    bool LastCenaPFromDoc = false, LastCenaPWithCast = false, RememberOnly = false;
    int RememberLastCenaP = 0;
    // A column's formula evaluated for the row's item and rounded for the column.
    std::function<Currency(int Column, const std::string& Formula)> Evaluate;
    // A price rounded for a column.
    std::function<Currency(int Column, Currency Value)> Round;
    std::function<double(int IdCurrency, double Sum, double Rate)> ToBaseSum, ToCurrencySum;

    // Whether the last purchase price comes from the document row.
    bool LastFromDoc() const { return LastCenaPFromDoc && (!RememberOnly || RememberLastCenaP > 0); }
    TRecalcByDocResult Compute(const TRecalcByDocRow& Row) const;
    static std::string DefaultBasicFormula();
};

// ---- the run over the marked documents -----------------------------------------------

#include <map>

class TShop;
struct Moves;

struct TRecalcByDoc1Line {
    int IdRow = 0, IdLabel = 0;
    std::string Code, Name, Ed;
    double LargeKoef = 0;
    // The currency of the last receipt price (0: the base one) and its name.
    int IdLastCurrency = 0;
    std::string LastCurrencyName;
    // The extra goods fields (in the order of ExtraFields) and the item's
    // largest discount (CTRL+P_SHOWMAXDISCOUNT).
    std::vector<std::string> Extra;
    double MaxDiscount = 0;
    // The item's markup range, percent.
    double Nacenka1 = 0, Nacenka2 = 0;
    double Kol = 0;
    std::vector<Currency> Old;  // the stored prices read (columns 1..N at 0..N-1)
    // The previous receipt price (LISTIDMOVESIN) and LP's change from it, %.
    double CenaPP = 0, CenaPPDelta = 0;
    // Brought in by its price group (no document row of its own), and the group.
    bool IsAnalog = false;
    int IdPriceGroup = 0;
    // With ShowSebInCtrlP: the stock before today (KolCalc), the cost with
    // this row's goods at LP, the markup of column 1 over it and the price
    // at column 1's markup over the cost.
    double KolCalc = 0, NacSeb = 0;
    Currency CenaSeb, PriceSeb;
    TRecalcByDocResult Out;     // new prices, markups, the mark
};

// "Пересчитать цены прайса по накладной" over the listed documents: every
// row with the new prices of every price column, marked by the basic
// column's range; then the marked rows' changed columns written in one
// transaction.
//
//   TRecalcPriceByDoc1Run r(shop, IdShop, kind);
//   if (r.Load("12,15")) { /* the user confirms */ r.Write(); }
class TRecalcPriceByDoc1Run {
public:
    TRecalcPriceByDoc1Run(TShop& Shop, int IdShop, const Moves& Kind);

    // Reads the settings and columns and computes every row of the
    // documents (ids separated by ","); false when there is nothing to show
    // (after the box).
    bool Load(const std::string& DocList);
    // For every price list (empty: the register's one) and every marked row:
    // each column whose new price differs from the stored one at five
    // decimals is written while the stored price is still the one read; a
    // row changed meanwhile on another workstation is left and named in
    // Kept. All or nothing: false after the error box.
    bool Write();
    // A new price typed for a row's column: the row and, with price groups,
    // every row of its price group take it and are marked.
    void SetNewPrice(size_t Line, int Column, Currency Value);
    // A column's formula evaluated for a row's item.
    Currency Evaluate(size_t Line, int Column, const std::string& Formula);

    std::vector<int> PriceLists;
    // The price columns the form shows (LOOK_PRICE_COLUMN; empty setting: all).
    std::vector<int> ShownColumns;
    std::vector<TRecalcByDoc1Line> Lines;
    std::vector<std::string> Kept;
    int NPrice = 0;
    int Written = 0;
    bool ShowForm = true;  // CTRL+P_SHOWRECALCFORM
    bool WithStock = false;  // ShowSebInCtrlP
    bool ShowMaxDiscount = false;  // CTRL+P_SHOWMAXDISCOUNT
    bool HasPreviousPrice = false;  // LISTIDMOVESIN names kinds of movement
    // Extra goods fields shown with the rows; Load keeps the ones the goods
    // table has.
    std::vector<std::string> ExtraFields;
    // Told the rows done and their number while the rows are computed.
    std::function<void(int Done, int Count)> Progress;
    TRecalcByDoc1 Calc;
    int IdShop() const { return idShop_; }

private:
    TShop& shop_;
    int idShop_;
    const Moves& kind_;
    int evalLabel_ = 0;  // the item whose formulas Calc evaluates
};
