#pragma once

// What the goods service asks of the subsystems above it. Prices and the
// currency rates sit above goods, so each installs its part
// at start-up (the shell's start-up does it for the program, a test program
// for itself). What is not installed behaves as each member says.

#include "core/data/DateTime.h"
#include "platform/value/Currency.h"

#include <functional>
#include <optional>
#include <string>

class TShop;
struct TSqlCondition;

struct TGoodsHooks {
    // prices: whether the group changes its price-list columns through price
    // documents, and the hand-over of one change into the group's draft price
    // document (true when it went in). Without them every group writes its
    // prices directly.
    std::function<bool(TShop& Shop, int IdShop)> WorksByPriceDocuments;
    std::function<bool(TShop& Shop, int IdShop, int IdLabel, const std::string& Remark, TDateTime Date,
                       Currency Value, const std::string& FieldName)>
        AddPriceChange;

    // references: the rate of a currency on a date; nothing when it is not
    // known. Without it only the base currency (0) has a rate, 1.
    std::function<std::optional<double>(int IdCurrency, TDateTime Date)> CurrencyRate;

    // prices: the price list opened on a goods list's condition (goods
    // under the alias L, bound parameters) under a rights code. Without it
    // the goods service has no price list to open.
    std::function<void(TShop& Shop, const TSqlCondition& Filter, bool Modal, int RightsId)> ShowPriceList;

    // documents: the user picks documents (the search card, then the list
    // of documents); IdList gets their ids joined by ",". False when
    // cancelled; without it no document can be picked.
    std::function<bool(TShop& Shop, std::string& IdList)> SelectDocuments;
};

TGoodsHooks& GoodsHooks();
