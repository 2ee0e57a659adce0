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
