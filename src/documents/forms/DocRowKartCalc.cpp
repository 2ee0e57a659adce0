/*
 * Turns the card's typed numbers into a consistent row, prices a newly chosen item, describes its
 * stock and decides whether the row may be written. RecalcRowKart first settles the total
 * quantity, then lets the edit just left push its value into the linked price, and last derives
 * the sums from quantity and price. The price functions get catalogue values and rounding through
 * callbacks, so the caller decides where these come from. RowKartChecks runs its tests in order
 * and returns at the first refusal. Nothing is kept between calls, and packs are counted by one
 * shared helper.
 */
#include "documents/forms/DocRowKartCalc.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/DocRowCalc.h"
#include "platform/value/FieldText.h"

#include <algorithm>
#include <cmath>

namespace {

// A free quantity above this is "no limit".
constexpr double kUnlimitedKol = 900000000000000.0;

double money4(double v) { return RoundMoney4(v).toDouble(); }

// The receipt sum of a quantity at a price, through the row calculation.
double rowKartSum(double Kol, double Cena) {
    TDocRow row;
    row.Kol = Kol;
    row.Cena = Currency::fromDouble(Cena);
    CalcDocRow(row, TDocRowCalc{});
    return row.Summa.toDouble();
}

// The sales tax of a sum at a rate, through the row calculation: the tax and
// the sum with the tax.
void rowKartSalesTax(double Kol, double Cena, double NP, bool NPInCena, double& SummaNP, double& SummaWithNP) {
    TDocRow row;
    row.Kol = Kol;
    row.Cena = Currency::fromDouble(Cena);
    row.NP = NP;
    TDocRowCalc calc;
    calc.IsNP = true;
    calc.NPInCena = NPInCena;
    CalcDocRow(row, calc);
    SummaNP = row.SummaNP.toDouble();
    SummaWithNP = row.Summa.toDouble();
}

// The quotient is rounded before floor because division can land just under a whole number: 0.3 /
// 0.1 gives 2.9999999999999996, which floor alone would make 2 packs, not 3. LargeKoef must be
// above zero; the callers test that first.
double packsOf(double Kol, double LargeKoef) { return std::floor(RoundToDigits(5, Kol / LargeKoef)); }

double byScheme(const std::function<double(double)>& Round, double V) { return Round ? Round(V) : V; }

double lessPercent(double V, double Percent) { return V - V * Percent / 100; }

} // namespace

TRowKartResult RecalcRowKart(TRowKartEdits e, const TRowKartRules& r, RowKartSender s, bool modified) {
    using S = RowKartSender;
    const double L = r.LargeKoef;
    double Q = e.Kol + e.KolLarge * L;
    // Packs made automatically, unless the quantity is above the free one
    // where red stock is forbidden (the writing refuses or cuts it).
    if (!(r.Outgoing && r.RedKolForbidden && Q > r.KolFree) && L > 0 && r.AutoMakeLarge) {
        // Loose units are turned into packs too: Q 25 with packs of 10 becomes KolLarge 2 and Kol
        // 5. The rest is rounded to five digits to drop the noise of the subtraction.
        e.KolLarge = packsOf(Q, L);
        e.Kol = RoundToDigits(5, Q - e.KolLarge * L);
    }
    TRowKartResult out;
    out.RowKol = Q;
    out.KolText = qx::db::formatNumber("0.###", Q) + " " + r.Ed;

    // Currency links, only from an edit that was changed.
    const bool currency = r.CursDoc > 0 && r.ToBaseSum && r.ToCurrencySum;
    if (modified) {
        if (s == S::CurrencyCena && currency) e.Cena = money4(r.ToBaseSum(e.CurrencyCena));
        if (s == S::CurrencySum && currency) {
            e.Summa = money4(r.ToBaseSum(e.CurrencySum));
            if (Q > 0) {
                e.CurrencyCena = money4(e.CurrencySum / Q);
                e.Cena = money4(e.Summa / Q);
            }
        }
        if (s == S::Cena && currency) e.CurrencyCena = money4(r.ToCurrencySum(e.Cena));
        // The typed sum survives only through the price taken from it, because Summa is computed
        // again below from Q and Cena.
        if (s == S::Summa) {
            if (currency) e.CurrencySum = money4(r.ToCurrencySum(e.Summa));
            if (Q > 0) {
                e.Cena = money4(e.Summa / Q);
                e.CurrencyCena = money4(e.CurrencySum / Q);
            }
        }
    }
    // The markup corridor keeps the accounting price while the purchase
    // price stays inside it; outside, the item's own markup applies.
    if ((s == S::Cena || s == S::Summa) && modified && r.TypeCena2New == 5) {
        // With Cena 100 and limits 10 and 30 the corridor is 110 to 130. An ItemCenaR of 120 is
        // kept; 140 lies outside, so an ItemNacenka of 20 gives Cena_all 120 instead. Both limits
        // belong to the corridor.
        const double low = RoundMoney(e.Cena * (r.ItemNacenka1 + 100) / 100).toDouble();
        const double high = RoundMoney(e.Cena * (r.ItemNacenka2 + 100) / 100).toDouble();
        if (low > r.ItemCenaR || high < r.ItemCenaR) e.Cena_all = money4(e.Cena * (r.ItemNacenka + 100) / 100);
        else e.Cena_all = r.ItemCenaR;
    }
    if (r.MarkupShown && r.SecondPriceShown) {
        // The two prices and the markup are tied: leaving Nacenka sets the second price (200 at 15
        // percent gives 230), any other sender derives the markup from the prices. Both prices
        // must be above zero for that, which also keeps the division valid.
        if (s == S::Nacenka) e.Cena_all = money4(e.Cena * (e.Nacenka + 100) / 100);
        else if (e.Cena > 0 && e.Cena_all > 0) e.Nacenka = RoundMoney((e.Cena_all - e.Cena) / e.Cena * 100).toDouble();
        // A zero markup makes the prices equal by changing the first one, except after Goods, Kol
        // or Cena, where the first price stands.
        if (e.Cena_all > 0 && e.Nacenka == 0 && s != S::Goods && s != S::Kol && s != S::Cena) e.Cena = e.Cena_all;
    }
    // Sums, and the prices they give back.
    e.Summa = rowKartSum(Q, e.Cena);
    e.CurrencySum = rowKartSum(Q, e.CurrencyCena);
    if (Q > 0) {
        // The row calculation may round the sum, so the price is divided back from it to keep the
        // two in step. This must come before the tax, which is computed from the final price.
        const double cena = money4(e.Summa / Q);
        if (cena != e.Cena) e.Cena = cena;
        const double currencyCena = money4(e.CurrencySum / Q);
        if (currencyCena != e.CurrencyCena) e.CurrencyCena = currencyCena;
    }
    rowKartSalesTax(Q, e.Cena, e.NP, r.NPInCena, e.SummaNP, e.SummaWithNP);
    if (currency) {
        // Replaces the currency sum computed above. With the tax outside the price it is added
        // after conversion: SummaNP worth 10 in currency and 10 units at 5 give 60.
        if (!r.NPInCena && e.SummaNP > 0) e.CurrencySum = money4(r.ToCurrencySum(e.SummaNP) + e.CurrencyCena * Q);
        else e.CurrencySum = money4(e.CurrencyCena * Q);
    }
    if (r.SecondPriceShown) {
        e.Summa_all = rowKartSum(Q, e.Cena_all);
        e.Summa_nac = money4(e.Summa_all - e.Summa);
    } else {
        e.Nacenka = e.Cena_all = e.Summa_nac = e.Summa_all = 0;
    }
    out.Edits = e;
    return out;
}

TRowKartFirstPrice RowKartFirstPrice(const TRowKartPriceRules& r, const RowKartCatalogField& catalog,
                                     double currentCena, int idLastCurrency,
                                     const std::function<double(double)>& roundCena1,
                                     const std::function<double(double)>& roundScheme,
                                     const std::function<int(int)>& columnCurrency) {
    TRowKartFirstPrice out;
    const std::string field = UpperCaseAnsi(Trim(r.FieldCenaInDoc));
    int column = 0;
    if (field.rfind("CENAPRICE", 0) == 0) column = StrToIntSafe(field.substr(9));
    out.IdCurrency = column > 0 && columnCurrency ? columnCurrency(column) : 0;
    out.Price = currentCena;
    auto read = [&](const std::string& name) -> double {
        const std::optional<double> v = catalog ? catalog(name) : std::nullopt;
        if (!v && out.Warning.empty())
            out.Warning = "В таблице цен товаров нет колонки " + name + ". Цена принята равной 0.";
        return v.value_or(0);
    };
    // The discount branch gives way to a contract price, and needs either a discount column within
    // 1..NPrice or TypeCena1 0.
    if (r.UseSkidka >= 2 && !r.IsCenaFromContract &&
        ((r.DiscountNPrice >= 1 && r.DiscountNPrice <= r.NPrice) || r.TypeCena1 == 0)) {
        double p = r.TypeCena1 == 0 && r.DiscountNPrice == 0 ? read("Cena_R")
                                                              : read("CenaPrice" + std::to_string(r.DiscountNPrice));
        // The column price is rounded before the discount and the result once more at the end: a
        // rounded 200 less 5 percent goes on as 190.
        p = byScheme(roundCena1, p);
        out.Price = lessPercent(p, r.DiscountPercent);
        out.IdCurrency = columnCurrency ? columnCurrency(r.DiscountNPrice) : 0;
        out.Filled = true;
    } else if (!field.empty()) {
        if (field == "LASTCENA_P") out.IdCurrency = idLastCurrency;
        if (r.IsCenaFromContract) out.Price = r.ContractCena;
        else if (r.HasPrice1Field) out.Price = r.Price1FieldValue;
        else out.Price = read(Trim(r.FieldCenaInDoc));
        out.Filled = true;
    }
    if (!out.Filled) return out;
    // ItemNP is a percentage on top of the net price, so the share is taken from the gross: 120 at
    // 20 percent loses 120 * 20 / 120 and leaves 100.
    if (r.NPInCena && !r.NPShown && r.ChangeCenaIfOutNP)
        out.Price -= out.Price * r.ItemNP / (r.ItemNP + 100);
    out.Price = money4(byScheme(roundScheme, out.Price));
    return out;
}

TRowKartSecondPrice RowKartSecondPrice(const TRowKartSecondRules& r, const RowKartCatalogField& catalog,
                                       const std::function<double(double)>& roundScheme) {
    auto field = [&](const std::string& name) { return catalog ? catalog(name).value_or(0) : 0.0; };
    auto discounted = [&](double v) { return r.ApplyDiscountAllCena ? lessPercent(v, r.DiscountPercent) : v; };
    TRowKartSecondPrice out;
    switch (r.TypeCena2New) {
    case 0: out.Cena_all = byScheme(roundScheme, field("Cena_R")); break;
    case 1: out.Cena_all = byScheme(roundScheme, r.LastPurchasePrice); break;
    // Nacenka is set in this case alone, which tells the caller to fill the markup edit; the price
    // itself starts at zero.
    case 5:
        out.Cena_all = 0;
        out.Nacenka = r.ItemNacenka;
        break;
    case 3: {
        const double v = r.HasPrice2Field ? r.Price2FieldValue : field("CenaPrice" + std::to_string(r.NPriceCena2));
        out.Cena_all = byScheme(roundScheme, discounted(v));
        break;
    }
    case 4: {
        const double v = r.KontrNPrice > 0 ? field("CenaPrice" + std::to_string(r.KontrNPrice)) : 0;
        out.Cena_all = byScheme(roundScheme, discounted(v));
        break;
    }
    default: out.Cena_all = r.RowCenaR; break;
    }
    out.Cena_all = money4(out.Cena_all);
    return out;
}

TRowKartStock RowKartStockText(double kartKolTek, double kolReserve, double kolOther, double kolFree,
                               double largeKoef, const std::string& edLarge, const std::string& ed) {
    auto n = [](double v) { return qx::db::formatNumber("0.###", v); };
    TRowKartStock out;
    if (kolFree > kUnlimitedKol) return out;
    out.Line = "Текущее количество: " + n(kartKolTek) + ". ";
    if (kolReserve > 0) out.Line += "Резерв: " + n(kolReserve) + ". ";
    out.Line += "Выписано на др. рабочих станциях: " + n(kolOther) + ". " + "Свободно для выписки: " + n(kolFree) + ". ";
    if (largeKoef > 0) {
        const double k = packsOf(kolFree, largeKoef);
        out.FreePacks = "(" + edLarge + ": " + qx::db::formatNumber("0", k) + " / " + ed + ": " +
                        n(RoundToDigits(5, kolFree - k * largeKoef)) + ")";
    }
    return out;
}

bool RowKartCategoryListed(const std::string& list, int idCategory) {
    // The commas around the id stop 3 from matching inside ",13,", so the first and last entries
    // need them as well. Category 0 means none and never matches.
    return idCategory != 0 && list.find("," + std::to_string(idCategory) + ",") != std::string::npos;
}

namespace {

// Compares at four decimals, so that noise in a sum of quantities can't turn an equal stock into a
// shortage.
bool rowKartAtLeast4(double a, double b) { return RoundMoney4(a) >= RoundMoney4(b); }

TRowKartCheck refuse(int n, std::string message, RowKartFocus focus) {
    TRowKartCheck c;
    c.Number = n;
    c.Message = std::move(message);
    c.Focus = focus;
    return c;
}

} // namespace

TRowKartCheck RowKartChecks(const TRowKartCheckInput& in) {
    using F = RowKartFocus;
    auto n = [](double v) { return qx::db::formatNumber("0.###", v); };
    const double q = in.Q;
    if (q - in.RowKol <= 0.00001 && !in.CanDeleteRow)
        return refuse(1, "Запрещено уменьшать количество и удалять строки в документе", F::Kol);
    if (!in.GoodsChosen)
        return refuse(2,
                      "Код ТМЦ должен быть выбран из справочника\r\r\r(Условие фильтра по категориям:" +
                          in.CategoryFilter + ")",
                      F::Goods);
    if (in.LabelNotUnique)
        return refuse(3,
                      "По виду движения <" + in.MoveName + "> стоит настройка <Товар в документе можно " +
                          "вводить не более одного раза>. ",
                      F::None);
    if (in.BatchMissing) return refuse(4, "Код партии должен быть выбран из справочника", F::Batch);
    if (in.Blocked) return refuse(5, "Товар заблокирован для выписки в документах", F::None);
    if (in.BackOnlyByDoc && in.NewRow && in.IdRowBack <= 0)
        return refuse(6,
                      "Разрешен возврат только с привязкой к документам (режим вызывается по клавише <Ctrl+B>, "
                      "<Shift+Ins>)",
                      F::Cancel);
    if (q == 0 && in.NewRow) return refuse(7, "Укажите количество", F::Kol);
    if (in.KolBack > 0 && in.KolBack > q)
        return refuse(8, "По данной позиции прошел возврат. Количество не может быть меньше " + n(in.KolBack), F::Kol);
    if (in.MaxReturnKol > 0 && RoundToDigits(3, in.MaxReturnKol) < RoundToDigits(3, q))
        return refuse(9, "Количество возвращено не может быть больше " + n(in.MaxReturnKol), F::Kol);
    // The prices are compared as text with up to five decimals, so a difference beyond them isn't
    // taken as a change.
    if (in.KolBack > 0 &&
        qx::db::formatNumber("0.#####", in.OldRowCena) != qx::db::formatNumber("0.#####", in.Cena))
        return refuse(10, "По данной позиции прошел возврат. Запрещено менять цену", F::Cena);
    if (in.RestrictZeroCena1 && in.Cena == 0)
        return refuse(11, "Установлен запрет на выписку товара с нулевой ценой", F::Cena);
    if (in.RestrictZeroCena2 && in.Cena_all == 0)
        return refuse(11, "Установлен запрет на выписку товара с нулевой ценой", F::CenaAll);

    TRowKartCheck out;
    const bool red = in.Outgoing && in.RedKolCheck && !in.UserMayRedKol && !in.IsService;
    const double t = in.LetRedKol;
    if (red && in.RedKolForbidden && q != 0) {
        // LetRedKol is a margin on the free quantity: with 10 free and a margin of 2, 12 passes
        // and 13 does not. Otherwise an edited row passes if it doesn't exceed its old quantity
        // and the setting allows that.
        const bool passes =
            rowKartAtLeast4(in.KolFree, q - t) || (q <= in.OldRowKol && in.KeepOrLowerAllowed);
        if (!passes) {
            const double f = std::max(0.0, in.KolFree);
            const std::string message = "Количество (" + n(q) + " " + in.Ed + ") " +
                                        "не может быть больше свободного для выписки количества (" + n(f) + " " +
                                        in.Ed + ") ";
            if (in.ShowMessageInZeroKol) return refuse(12, message, F::Kol);
            if (f <= 0 && in.OldRowKol <= 0) return refuse(12, message, F::Kol);
            // An edited row may keep what it already held: asked for 12 with 5 free, an old
            // quantity of 8 gives 8, an old quantity of 4 gives 5.
            const double v = in.OldRowKol > 0 && in.OldRowKol > f ? std::min(q, in.OldRowKol) : f;
            // Number stays 0 on this path, so the caller has to look at Cut before taking the row
            // as accepted.
            out.Cut = true;
            out.Message = message;
            if (in.OnlyLargeInDoc && in.LargeKoef > 0) {
                out.KolLarge = packsOf(v, in.LargeKoef);
                out.Kol = 0;
            } else {
                out.KolLarge = 0;
                out.Kol = v;
                if (in.KolLargeShown && in.LargeKoef > 0) {
                    out.KolLarge = packsOf(v, in.LargeKoef);
                    out.Kol = RoundToDigits(5, v - out.KolLarge * in.LargeKoef);
                }
            }
            return out;
        }
    }
    // True when red stock is merely warned about, or when the row passed above by keeping or
    // lowering its quantity.
    if (red && q != 0 && !rowKartAtLeast4(in.KolFree, q - t))
        out.Notice = "Внимание!!! Количество (" + n(q) + " " + in.Ed + ") " + "больше текущего остатка (" +
                     n(in.KolFree) + " " + in.Ed + ") ";
    return out;
}
