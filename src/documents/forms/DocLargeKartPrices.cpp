/*
 * Computes the prices of one added row from the rules and the catalogue row, with currency
 * conversion and rounding passed in as functions. The first price comes from the contract, the
 * price field or the discount column; the list price, the last-purchase case and the second price
 * follow. The order matters, because later steps read or overwrite what earlier ones put in the
 * result.
 */
#include "documents/forms/DocLargeKartPrices.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

namespace {

// A missing lookup and a missing field both count as a price of 0.
double largeKartCatalog(const RowKartCatalogField& Catalog, const std::string& Name) {
    return Catalog ? Catalog(Name).value_or(0) : 0;
}

double largeKartRounded(const std::function<double(double)>& Round, double V) { return Round ? Round(V) : V; }

} // namespace

TLargeKartRowPrices LargeKartRowPrices(const TLargeKartPriceRules& R, const RowKartCatalogField& Catalog,
                                       const std::function<double(int, double)>& ToBase,
                                       const std::function<int(int)>& ColumnCurrency,
                                       const std::function<double(double)>& RoundCena1,
                                       const std::function<double(double)>& RoundCena2) {
    TLargeKartRowPrices out;
    // " cenaprice3" becomes "CENAPRICE3", and the text after the nine-letter prefix gives column
    // 3.
    const std::string field = UpperCaseRus(Trim(R.CenaFieldName));
    const bool columnField = field.rfind("CENAPRICE", 0) == 0;
    const int column = columnField ? StrToIntSafe(field.substr(9)) : 0;
    // The currency of the document's price field.
    const int currency = field == "LASTCENA_P" ? R.IdLastCurrency : (column > 0 && ColumnCurrency ? ColumnCurrency(column) : 0);
    // With no currency or no converter the amount passes unchanged.
    auto inBase = [&](double X) { return currency > 0 && ToBase ? ToBase(currency, X) : X; };
    double x = 0;
    const bool discountColumn =
        R.UseSkidka >= 2 && ((R.DiscountColumn >= 1 && R.DiscountColumn <= R.NPrice) || R.TypeCena1 == 0);
    if (R.ContractPrices) {
        out.Cena = R.ContractCena;
        x = field.empty() ? R.ContractCena : inBase(largeKartCatalog(Catalog, R.CenaFieldName));
    } else if (!discountColumn) {
        if (!field.empty()) {
            x = inBase(largeKartCatalog(Catalog, R.CenaFieldName));
            out.Cena = largeKartRounded(RoundCena1, x);
        }
    } else {
        x = R.TypeCena1 == 0 && R.DiscountColumn == 0
                ? largeKartCatalog(Catalog, "Cena_R")
                : largeKartCatalog(Catalog, "CenaPrice" + std::to_string(R.DiscountColumn));
        const double rounded = largeKartRounded(RoundCena1, x);
        // The column price is rounded before the discount is taken: 200 less 15 percent is 200 -
        // 200 * 15 / 100 = 170.
        out.Cena = RoundMoney4(rounded - rounded * R.DiscountPercent / 100).toDouble();
        out.Skidka = R.DiscountPercent;
    }
    // The list price keeps the value before rounding, while the first price is rounded.
    out.CenaPrice = x;
    if (!(x > 0) && R.IsGetCenaForZeroCenaPrice) out.CenaPrice = out.Cena;
    if (columnField) out.NPrice = column;
    // The first price is a purchase price here, so it is also stored as CenaP, and the list price,
    // discount and markup set above are replaced by zeros.
    if (field == "LASTCENA_P") {
        out.NPrice = 0;
        out.CenaPrice = 0;
        out.CenaP = out.Cena;
        out.Skidka = 0;
        out.Nakidka = 0;
    }
    // Kinds not handled below, and kind 4 without a counterparty column, leave the second price at
    // 0.
    if (R.UseCena2) {
        std::string second;
        switch (R.TypeCena2New) {
        case 0: second = "Cena_R"; break;
        case 1: second = "LastCena_P"; break;
        case 3: second = "CenaPrice" + std::to_string(R.NPriceCena2); break;
        case 4:
            if (R.KontrNPrice >= 1) second = "CenaPrice" + std::to_string(R.KontrNPrice);
            break;
        default: break;
        }
        // The markup is a percentage over the first price: 100 with a markup of 25 gives 100 * 125
        // / 100 = 125 before rounding.
        if (R.TypeCena2New == 5)
            out.Cena_R = largeKartRounded(RoundCena2, out.Cena * (R.ItemNacenka + 100) / 100);
        else if (!second.empty())
            out.Cena_R = largeKartRounded(RoundCena2, largeKartCatalog(Catalog, second));
    }
    // An incoming kind priced by the accounting price on both sides takes the
    // catalogue's second price as its first. Without a price field there is
    // no first price yet (it is typed): the accounting price stays where the
    // posting checks it.
    if (R.Incoming && R.TypeCena1 == 0 && R.TypeCena2New == 0 && !field.empty()) std::swap(out.Cena, out.Cena_R);
    return out;
}
