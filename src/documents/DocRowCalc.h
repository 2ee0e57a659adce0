#pragma once

// The money values of one document row: price rounding, tax rates, sales
// tax, VAT, prices and sums without taxes, markup, discount, the overrides
// of a calculation model and the sums in a currency. A pure computation
// over the row's values; TShopDoc::CalcRow reads a row into it and writes
// the results back (or into parameters).
//
//   TDocRow row; row.Kol = 2; row.Cena = Currency(100); row.NDS = 20;
//   TDocRowCalc calc; calc.UseNDS = true;
//   bool changed = CalcDocRow(row, calc);   // row.SummaNDS 33.33, row.Summa 200

#include "core/data/Currency.h"
#include "core/data/Variant.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

struct TDocRow {
    double Kol = 0;
    Currency Cena, Cena_R, CenaPrice, CenaP;
    double NP = 0, NDS = 0;
    Currency Summa, SummaNP, SummaNDS, SummaOutNDS, SummaOutNP, CenaOutNDS;
    Currency Summa_Nac, Cena_Nac, Skidka, Nakidka, CenaV, SummaV;
    double Proc_Nac = 0;
    // The goods item's own rates, when the row carries them.
    std::optional<double> LabelNDS, LabelNP;
};

struct TDocRowCalc {
    // The kind of movement.
    bool NPInCena = false;
    bool ChangeCenaIfOutNP = false;
    bool NalogFromCena2 = false;
    bool UseCena2 = false;
    bool UseNP = false;
    // The discount percent is kept in the row (UseSkidka or
    // SHOWCOLUMNSKIDKABYROW).
    bool KeepDiscount = false;
    // The document and the call.
    bool IsNP = false;
    bool UseNDS = false;
    bool RecalcRates = false;
    // VAT to four decimals (ДОКУМЕНТ/isCalcNDSW4Digit).
    bool Vat4Digits = false;
    // The price rounding schemes of the kind; none: prices stay.
    std::function<Currency(Currency)> RoundCena1, RoundCena2;
    // A rate re-read for the row ("NDS" or "NP") from the tax history; none:
    // the row's LabelNDS / LabelNP (0 without them).
    std::function<double(const std::string& Tax)> TaxRate;
    // The last purchase price, when the markup over it is kept.
    std::optional<Currency> LastPurchasePrice;
    // The calculation model: fills "DOC.CENA", "DOC.NDS", "DOC.SUMMANDS"
    // from the row when its script sets them.
    std::function<void(const TDocRow& Row, std::map<std::string, Variant>& Results)> Model;
    // The currency of the document: Foreign with a rate other than 0 and 1;
    // ToCurrency converts a sum, RoundCurrency rounds one for the currency.
    bool Foreign = false;
    double Rate = 0;
    // The currency of the document (0: none): the row's currency price and
    // sum follow its price at Rate (TShopDoc::CalcRowSums).
    int IdCurrency = 0;
    std::function<Currency(Currency)> ToCurrency, RoundCurrency;
};

// Computes the row; true when a computed value differs from the stored one
// (a changed discount alone does not count).
bool CalcDocRow(TDocRow& Row, const TDocRowCalc& Calc);
