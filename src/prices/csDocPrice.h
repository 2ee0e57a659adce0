#pragma once

// TcsDocPrice: the price documents of the groups of objects of accounting
// that change their price-list prices through them. A change of a price-list
// column of such a group goes as a row (new and old value) into the group's
// draft price document, made when the group has none; applying the document
// changes the prices.
//
//   TcsDocPrice& docs = shop.Service<TcsDocPrice>();
//   if (docs.WorksByPriceDocuments(IdShop)) docs.AddPriceChange(IdShop, IdLabel, "", today, price, "CENAPRICE2");

#include "core/data/DateTime.h"
#include "platform/value/Currency.h"

#include <string>

class TShop;
class TcsCommonSetting;

class TcsDocPrice {
public:
    explicit TcsDocPrice(TShop& Shop) : shop_(Shop) {}

    // The groups that work by price documents, ",id,id," (empty: none).
    std::string ShopListWithDocPrice;
    void ReadSettings(TcsCommonSetting& Settings);

    bool WorksByPriceDocuments(int IdShop) const;
    // Puts the change into the group's draft price document in one
    // transaction: the item's row gets the new value and the price it
    // replaces. False when the column is no price-list column.
    bool AddPriceChange(int IdShop, int IdLabel, const std::string& Remark, TDateTime Date, Currency Value,
                        const std::string& FieldName);

private:
    TShop& shop_;
};

// Lets the goods service hand price-list changes to the price documents.
void InstallDocPrice();
