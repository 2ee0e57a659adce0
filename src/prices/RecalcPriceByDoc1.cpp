#include "prices/RecalcPriceByDoc1.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "prices/csDocPrice.h"

#include <cmath>

std::string TRecalcByDoc1::DefaultBasicFormula() {
    return UpperCaseRus("LabelCena.LastCena_P*Curs(LabelCena.IdLastCurrency) * (100 + Label.Nacenka)/ 100");
}

TRecalcByDocResult TRecalcByDoc1::Compute(const TRecalcByDocRow& Row) const {
    TRecalcByDocResult r;
    const bool fromDoc = LastFromDoc();
    int lastCurrency = 0;
    if (fromDoc) {
        r.LP = LastCenaPWithCast ? Row.DocCenaSeb : Row.DocCena;
        r.Rate = 1;
        r.LPB = r.LP;
    } else {
        r.LP = Row.LastCenaP;
        lastCurrency = Row.IdLastCurrency;
        if (lastCurrency == 0 || lastCurrency == BaseCurrency) {
            r.Rate = 1;
            r.LPB = r.LP;
        } else {
            r.Rate = Row.LastRate;
            r.LPB = Currency::fromDouble(ToBaseSum ? ToBaseSum(lastCurrency, r.LP.toDouble(), r.Rate)
                                                   : r.LP.toDouble() * r.Rate);
        }
    }
    const size_t n = Columns.size();
    r.NewPrices.assign(n, Currency());
    r.Markups.assign(n, 0.0);
    for (size_t i = 0; i < n && i < Row.Stored.size(); ++i) r.NewPrices[i] = Row.Stored[i];

    auto markupOf = [&](size_t i) {
        const TRecalcByDocColumn& c = Columns[i];
        const Currency p = r.NewPrices[i];
        double m = 0;
        if (c.Currency == lastCurrency) {
            if (!r.LP.isZero()) m = (p - r.LP).toDouble() / r.LP.toDouble() * 100;
        } else {
            const double pb = c.Rate > 0 ? RoundToDigits(4, ToBaseSum ? ToBaseSum(c.Currency, p.toDouble(), c.Rate)
                                                                     : p.toDouble() * c.Rate)
                                         : p.toDouble();
            if (!r.LPB.isZero()) m = (pb - r.LPB.toDouble()) / r.LPB.toDouble() * 100;
        }
        return RoundToDigits(3, m);
    };
    for (size_t i = 0; i < n; ++i) r.Markups[i] = markupOf(i);

    for (size_t i = 0; i < n; ++i) {
        const int column = static_cast<int>(i + 1);
        const TRecalcByDocColumn& c = Columns[i];
        std::string formula = UpperCaseRus(Trim(c.Formula));
        const bool own = !formula.empty();
        if (!own && column == NPriceBasic) formula = DefaultBasicFormula();
        if (formula.empty()) continue;
        // This row's new prices of the earlier columns, whole words only.
        for (size_t j = 0; j < i; ++j) {
            const std::string value = TcsDocPrice::FormatPrice(r.NewPrices[j]);
            formula = ReplaceWholeWordCase("LABELCENA.CENAPRICE" + std::to_string(j + 1), formula, value);
            formula = ReplaceWholeWordCase("CENAPRICE" + std::to_string(j + 1), formula, value);
        }
        if (fromDoc) {
            const std::string lp = TcsDocPrice::FormatPrice(r.LP);
            formula = ReplaceWholeWordCase("LABELCENA.LASTCENA_P*CURS(LABELCENA.IDLASTCURRENCY)", formula, lp);
            formula = ReplaceWholeWordCase("LABELCENA.LASTCENA_P", formula, lp);
        }
        Currency price = Evaluate ? Evaluate(column, formula) : Currency();
        // The basic column priced by the default formula, kept in a currency.
        if (c.Currency > 0 && !own && c.Currency != BaseCurrency && c.Rate > 0) {
            const double v = ToCurrencySum ? ToCurrencySum(c.Currency, price.toDouble(), c.Rate) : price.toDouble() / c.Rate;
            price = Round ? Round(column, Currency::fromDouble(v)) : Currency::fromDouble(v);
        }
        r.NewPrices[i] = price;
        r.Markups[i] = markupOf(i);
        if (column == NPriceBasic) {
            double l1 = (100 + Row.Nacenka1) * r.LP.toDouble() / 100, l2 = (100 + Row.Nacenka2) * r.LP.toDouble() / 100;
            if (c.Rate > 0) {
                l1 = ToCurrencySum ? ToCurrencySum(c.Currency, l1, c.Rate) : l1 / c.Rate;
                l2 = ToCurrencySum ? ToCurrencySum(c.Currency, l2, c.Rate) : l2 / c.Rate;
            }
            const Currency old = i < Row.Stored.size() ? Row.Stored[i] : Currency();
            r.Marked = (old.toDouble() < l1 || old.toDouble() > l2) && old != price;
        }
    }
    return r;
}
