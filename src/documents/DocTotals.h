#pragma once

// The header totals of a draft summed from its rows the way the tax
// recalculation (TShopDoc::RecalcNalog) sums them: each row first takes the
// rates of its goods item and is calculated again, then its sums are added,
// its VAT into the bucket of its rate. A writer that has the rows in hand
// (the closing's balance documents) sums them here as it writes them, and
// the header gets the same totals without reading the rows back.
//
//   TDocTotals totals(move, false, vat4);
//   for (TDocRow& r : rows) if (totals.Add(r)) ...;   // r now as stored
//   totals.Finish();
//   shopDoc.WriteRowTotals(idDoc, totals, error);

#include "core/data/Currency.h"
#include "documents/DocRowCalc.h"

struct Moves;

class TDocTotals {
public:
    TDocTotals(const Moves& Move, bool IsNP, bool Vat4);

    // The row calculation's settings (the caller adds a model's hook).
    const TDocRowCalc& RowCalc() const { return calc_; }
    // Puts the goods item's rates (LabelNDS with the movement's VAT, LabelNP
    // on a document with sales tax; 0 otherwise) into Row, calculates it with
    // Calc and adds it; true when a value of the row changed.
    bool Add(TDocRow& Row, const TDocRowCalc& Calc);
    bool Add(TDocRow& Row) { return Add(Row, calc_); }
    // A cost row: its sum and its VAT at the cost item's rate.
    void AddCost(double Rate, Currency Summa, Currency Vat);
    // The VAT buckets kept to four decimals are rounded; once, at the end.
    void Finish();

    const bool IsNP;
    Currency SumNDS, SumNP, SumSumma, SumNac, SumV, CostNDS, CostSum;
    double SumKol = 0;
    int Count = 0;
    Currency Summa0, Summa10, Summa18, Summa20, NDS10, NDS18, NDS20;

private:
    // The base and the VAT of a rate into its bucket (0, 10, 18, 20; any
    // other rate is in none).
    void bucket(double Rate, Currency Base, Currency Nds);
    TDocRowCalc calc_;
    bool calcNDS_, nalogFromCena2_, useZatrat_;
};
