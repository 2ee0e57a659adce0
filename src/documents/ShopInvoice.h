#pragma once

// TShopInvoice: the reserve of posted orders in the card index and the
// quantities that shipments count against order rows. Posting and
// un-posting call it for every order and every document whose rows ship
// an order; both run inside the caller's transaction.
//
//   TShopInvoice& orders = shop.Service<TShopInvoice>();
//   if (!orders.UpdateKartReserve(IdOrder, IdSection, +1)) ...   // rolled back by the caller

#include <string>

class TShop;

class TShopInvoice {
public:
    explicit TShopInvoice(TShop& Shop) : shop_(Shop) {}

    // Koef times each order row's remainder (Kol - KolInvoiceOut -
    // KolNoActual) to the reserve of its goods item in section IdSection
    // (Kart.KolInvoice, the card made when missing); with batch accounting
    // the same for the order's batch rows of that section (KartByBatch).
    // False with the database's message in LastError.
    bool UpdateKartReserve(int IdDoc, int IdSection, int Koef);
    // Counts the rows of shipment IdDoc against the order rows they name:
    // posted (Koef 1) a row counts its quantity, at most what its order row
    // has left (the smaller count kept in DocInvoice); un-posted (Koef -1)
    // the count is taken back. The order rows' and headers' shipped
    // quantities and sums follow, and with UpdateReserve the reserve of a
    // posted reserving order drops by what was counted. IdInvoice above 0
    // limits the rows to that order. The form for an order itself (IdDoc 0)
    // changes nothing. False with the message in LastError.
    bool UpdateShipped(int IdDoc, int IdInvoice, int Koef, bool UpdateReserve);
    // Batch accounting is on (ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch).
    bool UseKartByBatch = false;
    std::string LastError;

private:
    TShop& shop_;
};
