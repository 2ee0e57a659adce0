#pragma once

// TDocPriceCalc: the prices and markups of one goods item's price columns
// while the row editor of a price-change document edits them. A markup is
// taken over the last purchase price (in the base currency for a column kept
// in another currency than the purchase); a changed price gives its markup,
// a changed markup its price, and every later column with a formula follows
// with the values as they stand (earlier columns are never recomputed).
//
//   TDocPriceCalc c;
//   c.LastPrice = money(80); c.Columns = {{2}, {2, "CENAPRICE1*1.2"}};
//   c.Evaluate = [&](int Column, const std::string& Formula) { ... };
//   c.Start({money(100), money(120)});
//   c.MarkupLeft(1, 25);   // column 1 is 100.00, column 2 follows: 120.00

#include "platform/value/Currency.h"

#include <functional>
#include <string>
#include <vector>

struct TDocPriceCalcColumn {
    // Rounding digits of the column's edit.
    int Digits = 2;
    // The formula (rates already put in); empty: none.
    std::string Formula{};
    // The column's currency (0: the base currency) and, for a foreign one,
    // today's rate.
    int Currency = 0;
    double Rate = 0;
};

class TDocPriceCalc {
public:
    // The last purchase price, its currency (0: base) and that currency's rate.
    Currency LastPrice;
    int LastCurrency = 0;
    double LastRate = 0;
    // The base currency's id: a column or a purchase kept in it needs no rate.
    int BaseCurrency = 0;
    // Columns 1..N at index 0..N-1.
    std::vector<TDocPriceCalcColumn> Columns;
    // A column's formula with the values put in, evaluated and rounded for
    // the column.
    std::function<::Currency(int Column, const std::string& Formula)> Evaluate;
    // A sum in a currency at a rate to the base currency and back (by the
    // currency's own formula); multiplying and dividing when not set.
    std::function<double(int IdCurrency, double Sum, double Rate)> ToBaseSum, ToCurrencySum;

    // Takes the row's prices and computes the markups; the formulas get the
    // item's own last purchase price for LABELCENA.LASTCENA_P.
    void Start(const std::vector<::Currency>& Prices);

    int Count() const { return static_cast<int>(Columns.size()); }
    ::Currency BasePrice() const { return base_; }
    // Whether the last purchase was in another currency than the base one.
    bool LastForeign() const { return foreignCurrency(LastCurrency); }
    ::Currency Price(int N) const { return values_.at(static_cast<size_t>(N - 1)); }
    double Markup(int N) const { return markups_.at(static_cast<size_t>(N - 1)); }

    // False when column N has nothing to mark up: no last purchase price (in
    // the base currency too for a column kept in another currency, and a
    // rate for it).
    bool MarkupEditable(int N) const;

    // A price edit left with V: false when it is the column's value already
    // (nothing recomputed).
    bool PriceLeft(int N, ::Currency V);
    // A markup edit left with M: the price it gives, then as PriceLeft.
    bool MarkupLeft(int N, double M);

    // The program's number text of a value ("12.5").
    static std::string ValueText(::Currency V) { return V.toString(); }

private:
    bool sameCurrency(int N) const;
    bool foreign(int N) const;
    bool foreignCurrency(int IdCurrency) const { return IdCurrency > 0 && IdCurrency != BaseCurrency; }
    double toBase(int N, double V) const;
    double markupOf(int N, ::Currency V) const;
    void recomputeAfter(int N);
    ::Currency rounded(int N, double V) const;

    ::Currency base_;
    std::vector<::Currency> values_;
    std::vector<double> markups_;
    std::vector<std::string> working_;
};

// A price column's formula as the formula engine takes it: one line per "\n".
std::vector<std::string> PriceFormulaLines(const std::string& Formula);
// Whether LOOK_PRICE_COLUMN ("1,3" or "1;3", blanks ignored; empty: all)
// shows column N.
bool PriceColumnLooked(const std::string& List, int N);
