#pragma once

// TShopTempKart: the stock that drafts hold at a workstation (TempKart, and
// by batch TempKartByBatch), so that two drafts do not promise the same
// goods. Posting takes a draft's reservations away; un-posting gives them
// back when the kind keeps them after the form is closed.
//
//   TShopTempKart& temp = shop.Service<TShopTempKart>();
//   if (!temp.DeleteByDoc(IdDoc, -1)) ...       // rolled back by the caller

#include <string>

class TShop;

// The check of a full start: reservations this workstation left behind for
// documents that are no longer drafts (a crash, a lost connection) are
// offered for removal, then the same by batch when the parallel card index
// is in use.
void CheckReservedOnStart(TShop& Shop);

class TShopTempKart {
public:
    explicit TShopTempKart(TShop& Shop) : shop_(Shop) {}

    // Removes the reservations of a document: DocIsOpen below 0 every row of
    // it, else the rows of that open state; IdDoc 0 the unsaved rows of this
    // workstation. Batch reservations go with them. Runs in the global
    // transaction when one is open; false with the message in LastError.
    bool DeleteByDoc(int IdDoc, int DocIsOpen);
    // Writes the reservations of a saved document again from its rows in
    // section IdSection: an order reserves what its rows have not shipped
    // yet, any other document its rows' quantities; with ByBatch its batch
    // rows reserve their batch cards too. WithOrderRows is accepted for the
    // rows taken from orders, which reserve as their own rows do.
    bool RebuildForDoc(int IdDoc, int IdSection, int DocIsOpen, bool ByBatch, bool IsInvoice, bool WithOrderRows);
    // One reservation of a document row of this workstation: Kol of the
    // goods item in section IdSection (with a batch card IdLabelByBatch
    // above 0 also by batch), naming the order row it ships. Runs in the
    // global transaction when one is open; false with the message in LastError.
    bool InsertRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol, int DocIsOpen,
                   int IdDocInvoice, int IdRowInvoice);
    std::string LastError;

private:
    bool run(const std::string& Sql, int IdDoc, int IdSection, int DocIsOpen);
    TShop& shop_;
};
