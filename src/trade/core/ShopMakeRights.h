#pragma once

// TShopMakeRights: the writer of rows of the rights tree (table TreeTask),
// held by the business object.

class TShop;

class TShopMakeRights {
public:
    explicit TShopMakeRights(TShop& Shop) : shop_(Shop) {}
    TShop& Shop() const { return shop_; }

private:
    TShop& shop_;
};
