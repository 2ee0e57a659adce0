/*
 * Works out the money fields of one document row in passes over the same TDocRow. CalcDocRow first
 * runs computeSums, then lets the optional model override the price and VAT, and last derives the
 * sums in the document's currency. computeSums settles prices and rates before it splits the row
 * sum into taxes, because the later figures are built on them. The row is both input and output:
 * new values are compared with the stored ones on the way, which gives the returned flag.
 */
#include "documents/DocRowCalc.h"

#include "core/data/CommonUtil.h"

namespace {

Currency mul(double kol, Currency price) { return RoundReceiptSum(kol * price.toDouble()); }

// The TaxRate callback, when set, wins over the item's own rate.
double rateOf(const TDocRowCalc& c, const std::string& tax, const std::optional<double>& own) {
    if (c.TaxRate) return c.TaxRate(tax);
    return own.value_or(0);
}

// The sums of the row from its prices and rates (the row computation
// proper); Changed for the values that count.
bool computeSums(TDocRow& r, const TDocRowCalc& c, bool recalcRates) {
    bool changed = false;
    if (c.RoundCena1) {
        const Currency v = c.RoundCena1(r.Cena);
        if (v != r.Cena) changed = true, r.Cena = v;
    }
    if (c.RoundCena2) {
        const Currency v = c.RoundCena2(r.Cena_R);
        if (v != r.Cena_R) changed = true, r.Cena_R = v;
    }
    double nds = r.NDS;
    // Without recalcRates the stored VAT rate stays; with it, a document without VAT gets rate 0.
    if (recalcRates) {
        nds = c.UseNDS ? rateOf(c, "NDS", r.LabelNDS) : 0;
        if (nds != r.NDS) changed = true;
    }
    double np = r.NP;
    double reread = 0;
    if (recalcRates || (c.IsNP && c.UseNP)) {
        // Kept apart from np, since the branch that takes sales tax out of the sum needs the rate
        // after np has become 0.
        reread = rateOf(c, "NP", r.LabelNP);
        np = c.IsNP ? reread : 0;
    }
    if (c.LastPurchasePrice) {
        const Currency p = *c.LastPurchasePrice;
        // Markup over the purchase price in percent: 150 against 100 gives 50. A purchase price of
        // zero or below gives 0 and avoids the division.
        const Currency markup =
            p.raw() > 0 ? RoundMoney4((r.Cena.toDouble() - p.toDouble()) / p.toDouble() * 100) : Currency();
        if (r.CenaP != p || r.Nakidka != markup) changed = true, r.CenaP = p, r.Nakidka = markup;
    }
    if (c.KeepDiscount) {
        Currency discount;
        if (r.CenaPrice.raw() > 0)
            discount = !r.Cena.isZero()
                           ? RoundMoney4((r.CenaPrice.toDouble() - r.Cena.toDouble()) / r.CenaPrice.toDouble() * 100)
                           : Currency(100);
        r.Skidka = discount;
    }
    if (!c.IsNP) np = 0;

    const Currency s = mul(r.Kol, r.Cena);
    const Currency w = c.NalogFromCena2 ? mul(r.Kol, r.Cena_R) : s;
    Currency summa, summaNP, base;
    if (c.IsNP && c.NPInCena) {
        // Tax contained in the sum: w 105 at 5 percent gives x 5 and base 100. The next branch
        // adds the tax on top instead: w 100 gives 5 and summa 105.
        const Currency x = RoundMoney(w.toDouble() * np / (np + 100));
        base = w - x;
        summaNP = x;
        summa = w;
    } else if (c.IsNP) {
        summaNP = RoundMoney(w.toDouble() * np / 100);
        base = w;
        summa = w + summaNP;
    } else if (c.NPInCena && c.ChangeCenaIfOutNP) {
        summa = w - RoundMoney(w.toDouble() * reread / (reread + 100));
        base = summa;
    } else {
        base = summa = w;
    }
    // With NalogFromCena2 the taxes come from the sum at Cena_R, while Summa is still the sum at
    // Cena.
    if (c.NalogFromCena2) summa = s;
    else base = summa - summaNP;

    auto roundVat = [&](double v) { return c.Vat4Digits ? RoundMoney4(v) : RoundMoney(v); };
    const Currency summaNDS = c.UseNDS ? roundVat(base.toDouble() * nds / (nds + 100)) : Currency();
    const Currency summaOutNDS = base - summaNDS;
    // A zero quantity leaves the whole sum as the price, so nothing is divided by zero.
    const Currency cenaOutNDS = r.Kol != 0 ? roundVat(summaOutNDS.toDouble() / r.Kol) : summaOutNDS;
    Currency summaNac, cenaNac;
    double procNac = 0;
    if (c.UseCena2) {
        summaNac = RoundReceiptSum((RoundMoney(r.Kol * r.Cena_R.toDouble()) - summa).toDouble());
        if (r.Cena.raw() > 0) {
            // Cena 100 and Cena_R 130 give 30 percent and a difference of 30; with Cena at zero or
            // below both stay 0.
            procNac = RoundMoney((r.Cena_R.toDouble() - r.Cena.toDouble()) / r.Cena.toDouble() * 100).toDouble();
            cenaNac = r.Cena_R - r.Cena;
        }
    }
    if (np != r.NP || nds != r.NDS || summa != r.Summa || summaNDS != r.SummaNDS || summaNP != r.SummaNP) {
        changed = true;
        r.NP = np;
        r.NDS = nds;
        r.Summa = summa;
        r.SummaNDS = summaNDS;
        r.SummaNP = summaNP;
    }
    if (cenaOutNDS != r.CenaOutNDS || summaOutNDS != r.SummaOutNDS || base != r.SummaOutNP ||
        summaNac != r.Summa_Nac || procNac != r.Proc_Nac || cenaNac != r.Cena_Nac)
        changed = true;
    r.CenaOutNDS = cenaOutNDS;
    r.SummaOutNDS = summaOutNDS;
    r.SummaOutNP = base;
    r.Summa_Nac = summaNac;
    r.Proc_Nac = procNac;
    r.Cena_Nac = cenaNac;
    return changed;
}

} // namespace

bool CalcDocRow(TDocRow& Row, const TDocRowCalc& Calc) {
    bool changed = computeSums(Row, Calc, Calc.RecalcRates);
    if (Calc.Model) {
        std::map<std::string, Variant> results;
        Calc.Model(Row, results);
        if (auto it = results.find("DOC.CENA"); it != results.end() && !it->second.isEmpty()) {
            const Currency cena = Currency::fromDouble(it->second.toFloat());
            if (cena != Row.Cena) {
                changed = true;
                Row.Cena = cena;
                // The new price needs new sums, but the VAT rate of the first pass stays. This run
                // must come before the VAT overrides below, because it would overwrite SummaNDS.
                computeSums(Row, Calc, false);
            }
        }
        if (Calc.UseNDS) {
            if (auto it = results.find("DOC.NDS"); it != results.end() && !it->second.isEmpty()) {
                const double nds = it->second.toFloat();
                if (nds != Row.NDS) changed = true, Row.NDS = nds;
            }
            if (auto it = results.find("DOC.SUMMANDS"); it != results.end() && !it->second.isEmpty()) {
                const Currency v = Currency::fromDouble(it->second.toFloat());
                if (v != Row.SummaNDS) changed = true, Row.SummaNDS = v;
            }
        }
    }
    // The sums in the currency of the document.
    if (Calc.Foreign && Calc.Rate > 0 && Calc.Rate != 1 && Calc.ToCurrency) {
        const Currency cenaV = Calc.ToCurrency(Row.Cena);
        Currency summaV = Currency::fromDouble(Row.Kol * cenaV.toDouble());
        // Sales tax on top is not in the price, so it is converted and added; with NPInCena the
        // price already holds it.
        if (!Calc.NPInCena && Row.SummaNP.raw() > 0) summaV += Calc.ToCurrency(Row.SummaNP);
        if (Calc.RoundCurrency) summaV = Calc.RoundCurrency(summaV);
        if (cenaV != Row.CenaV || summaV != Row.SummaV) changed = true, Row.CenaV = cenaV, Row.SummaV = summaV;
    }
    return changed;
}
