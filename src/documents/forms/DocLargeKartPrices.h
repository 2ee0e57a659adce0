#pragma once

// The prices of a row that the goods-selection card adds: the contract price,
// the document's price field of the catalogue (in the base currency), or the
// discount column less the document's discount; the list price beside it and
// the second price by its kind. A plain function over the catalogue row of
// the goods item, so that the rules are checked without the card.

#include "documents/forms/DocRowKartCalc.h"

#include <functional>
#include <optional>
#include <string>

struct TLargeKartPriceRules {
    // The document's price field ("CENAPRICE<n>", "LASTCENA_P", "CENA_R"; empty:
    // none).
    std::string CenaFieldName;
    // Prices from the contract: the first price is the goods list's contract
    // price.
    bool ContractPrices = false;
    double ContractCena = 0;
    // Discount by a price column: UseSkidka 2/3 with the document's column
    // (1..NPrice), or the accounting price when TypeCena1 is 0.
    int UseSkidka = 0, TypeCena1 = 0;
    int DiscountColumn = 0, NPrice = 0;
    double DiscountPercent = 0;
    bool IsGetCenaForZeroCenaPrice = false;
    // The second price.
    bool UseCena2 = false;
    int TypeCena2New = 0, NPriceCena2 = 0;
    // The counterparty's price column (0: none) and the item's markup.
    int KontrNPrice = 0;
    double ItemNacenka = 0;
    bool Incoming = false;
    // The catalogue row's currency of its last purchase price.
    int IdLastCurrency = 0;
};

struct TLargeKartRowPrices {
    double Cena = 0, CenaPrice = 0, Cena_R = 0;
    // Set only where the rule writes them.
    std::optional<int> NPrice;
    std::optional<double> CenaP, Skidka, Nakidka;
};

// ToBase(IdCurrency, X): X of that currency in the base one (the caller
// leaves X as it is for 0, a currency below 1 or the base currency);
// ColumnCurrency(n): the currency of price column n; RoundCena1/RoundCena2:
// the two rounding schemes of the kind.
TLargeKartRowPrices LargeKartRowPrices(const TLargeKartPriceRules& Rules, const RowKartCatalogField& Catalog,
                                       const std::function<double(int, double)>& ToBase,
                                       const std::function<int(int)>& ColumnCurrency,
                                       const std::function<double(double)>& RoundCena1,
                                       const std::function<double(double)>& RoundCena2);
