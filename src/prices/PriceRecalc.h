#pragma once

// "Пересчет цен в прайсе" (every listed item) and "... по отмеченным
// позициям" (the marked items, later columns seeing this run's prices of
// earlier ones): every price column with a formula is recalculated for the
// items and written through the goods price writer (price rows, their log,
// or the group's price-change document). Every question comes first (the
// rates of the columns' currencies, the group's current price-change
// document), then all prices are written in one transaction: a cancelled
// rate or a failure writes nothing.
//
//   TPriceRecalc r(shop, IdShop);
//   r.AskRate = [](int IdCurrency) { ... };
//   if (r.Prepare()) r.Run(ids, /*Marked*/ true);

#include <functional>
#include <map>
#include <string>
#include <vector>

class TShop;

class TPriceRecalc {
public:
    TPriceRecalc(TShop& Shop, int IdShop) : shop_(Shop), idShop_(IdShop) {}

    // The rate of a currency for today, as the user confirms it (0: none or
    // cancelled). Not set: the currency dialog.
    std::function<double(int IdCurrency)> AskRate;
    // Told the column being recalculated (Done 0 at its start) and the items
    // done of Count.
    std::function<void(int Column, int Done, int Count)> Progress;

    // The column formulas with the rates put in, the questions asked; false
    // after "Не установлен курс" (or without a price-change document where
    // one is needed).
    bool Prepare();
    // Writes the prices of the items; false after the error box, with
    // nothing written.
    bool Run(const std::vector<int>& Ids, bool Marked);
    // Column -> formula text as Prepare left it.
    const std::map<int, std::string>& Formulas() const { return formulas_; }
    // Prices changed by the last Run.
    int Written = 0;
    // Prices the last Run left as they were because the item's formula could
    // not be evaluated or gave a price of zero or below, with the reason.
    struct TRefusedPrice {
        int IdLabel = 0;
        int Column = 0;
        std::string Reason;
    };
    std::vector<TRefusedPrice> Refused;
    // The closing message of a run: how many prices changed, how many were
    // refused and which items with their reasons.
    std::string Report() const;
    std::string LastError;

private:
    TShop& shop_;
    int idShop_;
    std::map<int, std::string> formulas_;
};
