#pragma once

// The document register's payment commands: the payments of a document,
// entering a payment, allocating a payment over documents, its storno, the
// advances, the automatic allocation over the marked documents and the
// bank-statement import. The payments module declares them for every
// register (PaymentsReestrCommands): the popup's submenu "Платежи" and a
// button of the bar. A run works on the register it was called from.
//
//   TPaymentReestrCommands pay(reestr);
//   pay.itemDocIsOplClick();

#include "core/data/Module.h"
#include "platform/value/Currency.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>
#include <vector>

class TfrmReestr;

// What the register hands the payment card.
struct TPaymentCardInput {
    int IdDoc = 0;
    Moves Kind;
    Opers Oper;
    bool AllowAnySumma = false;
    bool FromRegister = true;
    Currency SummaToPay;
    double SummaToPayV = 0;
};

// The sum still to pay of a document for the payment card: U = S - paid -
// returned, less what the document has already allocated as a payment to
// other documents (not below 0), the same in currency.
struct TSumToPayInput {
    Currency S, SummaOpl, SummaBack, Allocated;
    double SummaV = 0, SummaOplV = 0, SummaBackV = 0, AllocatedV = 0;
};
struct TSumToPay {
    bool FullyPaid = false;
    Currency ToPay;
    double ToPayV = 0;
};
TSumToPay ReestrSumToPay(const TSumToPayInput& In);

// The document's sum S the register's payments count: its Summa and, for a
// buyer's document when the payments count it (IsCustomerPlatWithSumma2),
// its markup Summa2. A markup below zero adds nothing: rows whose second
// price was never filled in carry their whole sum as a negative markup, and
// a shipment would owe nothing at all.
Currency ReestrDocSum(Currency Summa, Currency Summa2, bool WithSumma2);

class TPaymentReestrCommands {
public:
    explicit TPaymentReestrCommands(TfrmReestr& Reestr);
    TfrmReestr& R;

    // The payment windows; the program's unless set (tests answer them).
    // The payments of a document (modal): the document, its kind and
    // object, caption and sum; after it the paid sums and whether payments
    // were added. False when the window could not be shown.
    std::function<bool(int IdDoc, const Moves& Kind, const Opers& Oper, const std::string& Caption, Currency DocSumma,
                       Currency& PaidSum, double& PaidSumV, bool& Changed)>
        PaymentsWindow;
    // The payment card (modal): true on OK with the part of the payment
    // linked to the document; the card writes the payment, its link and the
    // document's paid sums itself.
    std::function<bool(const TPaymentCardInput& In, Currency& PaidSum, double& PaidSumV)> PaymentCard;

    void itemPlatByDocClick();
    void ShowPlatByDoc();
    void itemDocIsOplClick();
    // "itemDocByPlatInvoice" allocates over orders.
    void itemDocByPlatClick(const std::string& ItemName);
    void itemPlatByStornoClick();
    void itemAvansClick();
    void itemAutoPlatByDocClick();
    void itemAutoPlatByDocWithDeleteClick();
    void btnImportBankPPClick();
    // Set while the register allocates a payment by itself after a save.
    bool AutoPlatByDoc = false;
    // Lines of the last automatic allocation.
    std::vector<std::string> PayErrors;

private:
    void autoAllocate(bool WithDelete);
};

// The commands the payments add to the document registers.
std::vector<qx::modules::ReestrCommand> PaymentsReestrCommands();
