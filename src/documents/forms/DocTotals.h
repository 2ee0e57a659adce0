#pragma once

// TDocTotals: the running totals of a document's rows. The document form
// owns one; the row card and the goods-selection card work on it by
// reference. Reading adds each row as stored; the recount adds the row's
// sum rounded as a receipt sum and its markup rounded to money; the display
// rounds the totals to two decimals.
//
//   TDocTotals t;
//   t.AddRow(row, TDocTotals::Reading);
//   std::string line = DocTotalsText(t, move.ItogSummaNDS);

#include "core/data/Currency.h"

#include <string>

namespace qx::db {
class DataSet;
}

struct TDocTotals {
    enum Rule { Reading, Recount };

    int CountRow = 0;
    Currency Summa;
    Currency SummaPrice;
    Currency SummaNac;
    double SummaV = 0;
    double Kol = 0;
    double InputKolLarge = 0;
    double InputKol = 0;
    double SummaNDS = 0;
    double Weight = 0;
    double Volume = 0;
    // The last row number given (travels with the totals, not recounted).
    int LastNRow = 0;
    // The rows' goods weight and volume columns ("Label_" + the setting's
    // field); empty or missing from the rows: that total stays 0.
    std::string WeightField;
    std::string VolumeField;

    void Clear();
    Currency SummaAll() const { return Summa + SummaNac; }
    // Adds (Sign 1) or takes out (Sign -1) one row's contribution.
    void AddRow(const qx::db::DataSet& Row, Rule How, int Sign = 1);
};

// The status line under the rows: "Строк: n (large/input)" when there are
// rows, " Сумма: ..." always, " Наценка: ..." when not 0, " НДС: ..." with
// ItogSummaNds when not 0. The sums are rounded to money first.
std::string DocTotalsText(TDocTotals& Totals, bool ItogSummaNds);
// The currency sum beside it: "(" + SummaV + ")" when above 0, else empty.
std::string DocTotalsCurrencyText(const TDocTotals& Totals);
