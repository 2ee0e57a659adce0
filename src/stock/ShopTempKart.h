#pragma once

// TShopTempKart: the stock that documents hold back before they are posted
// (TempKart by goods item and section, TempKartByBatch by batch card while the
// parallel card index is on): rows of a document open in a form, drafts whose
// kind keeps its reservations, the open remainder of orders and the draft
// shipments made from them. Every workstation sees every reservation.
//
//   TShopTempKart& temp = shop.Service<TShopTempKart>();
//   if (!temp.DeleteByDoc(IdDoc, -1)) ...       // logged; LastError says why
//
// A failing statement goes to the error log and the operation answers
// false; it shows nothing. Each statement runs in the connection's global
// transaction when one is open, else in its own short one. Statements are
// prepared once per object.

#include <memory>
#include <string>
#include <vector>

class TShop;
struct TDiagnosticOptions;
class TcsExecSQLQuery;
class TcsViewQuery;

// The check of a full start: reservations this workstation left behind for
// documents that are not saved drafts (a crash, a lost connection) are
// offered for removal, then the same by batch when the parallel card index
// is in use.
void CheckReservedOnStart(TShop& Shop);

// The diagnostics step TEMPKART: the reservations that drafts keep are
// written anew (with Exclusive every reservation goes first, also those of
// documents open in forms). One transaction; raises on failure.
bool CheckTempKart(TShop& Shop, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol);

class TShopTempKart {
public:
    explicit TShopTempKart(TShop& Shop);
    ~TShopTempKart();
    TShopTempKart(const TShopTempKart&) = delete;
    TShopTempKart& operator=(const TShopTempKart&) = delete;

    // One reservation of a document row (IdDoc 0: a document of this
    // workstation not yet written). An order's own row (IdDocInvoice equal to
    // IdDoc) reserves Kol less what shipments made from that order row
    // already reserve. With a batch card (IdLabelByBatch above 0) and the
    // parallel card index on, the batch card is reserved too.
    bool InsertRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol, int DocIsOpen,
                   int IdDocInvoice, int IdRowInvoice);
    // The row's reservation takes the new quantity, section and goods item
    // (and batch card). The row is the document's row IdRow; for IdDoc 0 the
    // unsaved row of this workstation only.
    bool UpdateRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol, int DocIsOpen);
    // Removes the reservation of a row (IdDoc 0: of this workstation).
    bool DeleteRow(int IdDoc, int IdLabel, int IdRow);
    // Removes the reservations of a document: IdDoc 0 every unsaved one of
    // this workstation; DocIsOpen below 0 every one of the document and those
    // that shipments took from it as an order; else those of that open state.
    bool DeleteByDoc(int IdDoc, int DocIsOpen);
    // Marks every reservation of the document open (1) or kept (0).
    bool SetDocIsOpen(int IdDoc, int DocIsOpen);
    // Writes the reservations of a saved document again from its rows in
    // section IdSection with the given open state; the document's earlier
    // reservations of that state go first, so a second run changes nothing.
    // A plain document reserves the rows not made from orders, and with
    // WithInvoiceRows also the rows made from orders for what the order does
    // not hold itself; an order (IsInvoice) gives its draft shipments their
    // share of each order row and reserves the rest itself. With ByBatch the
    // batch rows reserve their batch cards too. One transaction: its own,
    // rolled back on failure (false); inside a caller's transaction a failure
    // raises, so the caller's work goes back whole.
    bool RebuildForDoc(int IdDoc, int IdSection, int DocIsOpen, bool ByBatch, bool IsInvoice, bool WithInvoiceRows);

    // What is reserved, by every workstation and in both open states: by one
    // document; by everybody; by everybody but one row; of a batch card by
    // everybody but one row.
    double GetReservedKolInDoc(int IdSection, int IdLabel, int IdDoc);
    double GetReservedKol(int IdSection, int IdLabel);
    double GetReservedKolExceptRow(int IdSection, int IdLabel, int IdRow);
    double GetReservedKolByBatch(int IdSection, int IdLabelByBatch, int IdRowDoc);

    // The text of the last failure.
    std::string LastError;

private:
    bool byBatch();
    TcsExecSQLQuery& statement(std::unique_ptr<TcsExecSQLQuery>& Slot, const std::string& Sql);
    TcsViewQuery& query(std::unique_ptr<TcsViewQuery>& Slot, const std::string& Sql);
    bool exec(TcsExecSQLQuery& Query);
    bool execText(const std::string& Sql, const std::vector<std::pair<std::string, int>>& Params);
    double sum(TcsViewQuery& Query);
    bool insert(int IdDoc, int IdSection, int IdLabel, int IdRow, double Kol, int DocIsOpen, int IdDocInvoice,
                int IdRowInvoice, const std::string& IdMachine);
    bool rebuildPlain(int IdDoc, int IdSection, int DocIsOpen, bool WithInvoiceRows);
    bool rebuildOrder(int IdDoc, int IdSection, int DocIsOpen);
    bool rebuildBatches(int IdDoc, int IdSection, int DocIsOpen, bool IsInvoice);

    TShop& shop_;
    std::unique_ptr<TcsViewQuery> reservedSum_, reservedExceptRow_, reservedByBatch_, shippedSum_;
    std::unique_ptr<TcsExecSQLQuery> insert_, insertBatch_;
    // By shape: [0] a saved document's row, [1] an unsaved row of this workstation.
    std::unique_ptr<TcsExecSQLQuery> deleteRow_[2], deleteRowBatch_[2], update_[2], updateBatch_[2];
};
