#pragma once

// The stock of the goods of some documents before a date (the price
// recalculations by invoice use it): quantity and cost sum per goods item
// from the posted documents (customer orders not counted) dated before the date,
// over the objects of accounting that keep rows (only the given analytic
// records when a list is given). A receipt into the set adds, an issue out
// of it subtracts, a movement inside the set counts neither.

#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <map>
#include <string>

class TShop;

struct TStockBeforeDate {
    double Kol = 0;
    Currency Seb;
};

// IdDocs / AnalyticIds: ids separated by ",". Goods of the documents
// without any movement are not in the result (their stock is 0).
std::map<int, TStockBeforeDate> CalcStockBeforeDate(TShop& Shop, const std::string& IdDocs,
                                                    const std::string& AnalyticIds, TDateTime Date);
