#pragma once

// TShopInvoice: customer and supplier orders. It keeps the reserve of posted
// orders in the card index and the quantities that shipments count against
// order rows (posting and un-posting call it inside their transaction),
// closes orders that will not be shipped in full and opens them again,
// closes the orders whose terms have passed, and makes shipment documents
// from an order.
//
//   TShopInvoice& orders = shop.Service<TShopInvoice>();
//   if (!orders.UpdateKartReserve(IdOrder, IdSection, +1)) ...   // rolled back by the caller
//   std::string error;
//   if (!orders.CloseOrder(IdOrder, error)) ShowError(error);      // one transaction of its own
//
// Operations that may refuse return false (or 0) and give their reason in
// an error-text parameter; they show no box themselves.

#include <memory>
#include <string>
#include <vector>

class TShop;
class TcsCommonSetting;
class TcsViewQuery;
struct Moves;

class TShopInvoice {
public:
    explicit TShopInvoice(TShop& Shop);
    ~TShopInvoice();
    TShopInvoice(const TShopInvoice&) = delete;
    TShopInvoice& operator=(const TShopInvoice&) = delete;

    // ---- settings (section ЗАКАЗ) ----------------------------------------------------
    // A new order is reserved for this many days from its date (0: no term).
    int CountDayReservDefault = 0;
    // A shipment document is dated by the order (0) or today (1).
    int IsCurrentDateInDocOut = 0;
    // The automatic close looks at the payment term and the amount paid too.
    bool CheckSummaOpl = false;
    // The automatic close takes only the orders of reserving kinds.
    bool CLOSEONLYREZERV = false;
    // A database procedure run after the automatic close (empty: none).
    std::string PROCEDURE_CLOSEORDER;
    bool CanOpenInvoices = false;
    bool CheckPrivateDateActual = true;
    bool CheckGlobalDateActual = true;
    // Reads the settings, creating the missing ones with their defaults.
    void ReadSettings(TcsCommonSetting& Settings);
    // The same from the business object's settings store.
    void ReadSettings();

    // ---- reserve and shipped quantities -------------------------------------------------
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
    // What posted documents shipped against one order row (their link rows'
    // counts where they have one, else their quantities).
    double GetShippedKol(int IdRowDoc);
    // Whether the order's shipped quantities and sum agree with the posted
    // shipments; with DoWrite the ones that differ are written, with the
    // order's row held (the result then says whether the writes succeeded).
    bool RecalcShipped(int IdDoc, bool DoWrite);
    // What the reserve of a goods item in a section should be: the
    // remainders of the posted reserving orders plus the further reserves
    // (KARTRESERVES), to 3 decimals.
    double GetOrderReserve(int IdLabel, int IdSection);
    // Writes that value into the card when it differs; an item the section
    // has no card for gets one (quantities 0, the reserve) when the value is
    // not 0, and Added (when given) says so. False when the write failed
    // (the database's message in LastError).
    bool SetKartReserve(int IdLabel, int IdSection, bool* Added = nullptr);

    // ---- closing and reopening --------------------------------------------------------
    // Closes an order as non-actual: what its rows have not shipped (drafts
    // counted as shipped) becomes KolNoActual, the reserve or the draft
    // reservations go, the amount to pay becomes the value of what was
    // shipped. One transaction with the header locked; any failure leaves
    // everything as it was. False with the reason in ErrText.
    bool CloseOrder(int IdDoc, std::string& ErrText);
    // Undoes a close: KolNoActual back to 0, the reserve or the draft
    // reservations rebuilt, the amount to pay back to the document sum.
    bool ReopenOrder(int IdDoc, std::string& ErrText);
    // Closes every order whose reserve term (or, with CheckSummaOpl, payment
    // term) has passed, each in its own transaction, then runs
    // PROCEDURE_CLOSEORDER. Never raises: the failures are shown in a list
    // (and kept in AutoCloseErrors); the result is true when there were none.
    bool AutoCloseOrders();
    std::vector<std::string> AutoCloseErrors;
    // The number of orders the last AutoCloseOrders closed.
    int AutoClosedCount = 0;

    // ---- shipment ------------------------------------------------------------------------
    // The posted open orders between exactly these two parties, shown for
    // choice; the chosen order's Id, or -1.
    int SelectOrderForShipment(int IdType1, int IdSpr1, int IdType2, int IdSpr2);
    // Makes one draft document of kind IdMoves shipping what the order has
    // open, as far as stock allows. The new document's Id; 0 with the reason
    // in ErrText when nothing was made. A document that was made is never
    // reported as 0: when its numbering, recalculation or posting failed
    // afterwards, the Id comes back with the warning in ErrText.
    int MakeShipmentDocs(int IdDocInvoice, int IdMoves, std::string& ErrText);

    // ---- lookups -----------------------------------------------------------------------------
    // The ids of the order kinds that reserve at the workstation, each
    // followed by ","; empty when there are none. Kept until
    // ClearReservingOrderMoves (the kinds' settings window calls it).
    void GetReservingOrderMoves(std::string& List);
    void ClearReservingOrderMoves() { reservingMoves_.clear(); }
    // The numbers of the unfinished picking orders made from an order,
    // joined by " , "; false when there are none or the storehouse module is off.
    bool GetOpenPickingOrders(int IdDoc, std::string& Numbers);

    // Batch accounting is on (ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch); the
    // batch service's setting counts too.
    bool UseKartByBatch = false;
    std::string LastError;
    // The user fields of the additional register shared by the order and the
    // kind, copied from the order to a new document.
    void CopyOrderUserFields(int IdFrom, int IdTo, int IdReestrOrder, int IdReestrKind) {
        copyUserFields(IdFrom, IdTo, IdReestrOrder, IdReestrKind);
    }

private:
    bool byBatch();
    // RecalcShipped's and SetKartReserve's work, the order or the card held.
    bool recalcShipped(int IdDoc, bool DoWrite);
    bool writeKartReserve(int IdLabel, int IdSection, bool* Added);
    int makeShipment(int IdDocInvoice, Moves& Move, std::string& ErrText);
    // The fields of the additional register that the order and the kind
    // share, copied from the order to the new document.
    void copyUserFields(int IdFrom, int IdTo, int IdReestrOrder, int IdReestrKind);
    TShop& shop_;
    struct Queries;
    std::unique_ptr<Queries> queries_;
    std::string reservingMoves_;
};
