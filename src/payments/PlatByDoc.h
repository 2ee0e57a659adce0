#pragma once

// TShopPlatByDoc: the payments allocated to documents (PlatByDoc). A row
// links a paying document (IdPlat, a document of payment) with a document
// it pays (IdDoc) for one counterparty kind (TypeKontragent 1 or 2), with
// the allocated sum in money and in currency. While the paying document is
// posted, its allocations count in the paid documents' SummaOpl and
// SummaOplV, and the paid documents count in the paying document's
// SummaToOpl1 or SummaToOpl2.
//
//   TShopPlatByDoc& pay = shop.Service<TShopPlatByDoc>();
//   if (!pay.ApplyPlatToDocs(IdPlat, 0, +1)) ...     // rolled back by the caller
//
// Every operation runs in the connection's global transaction when one is
// open; a failure gives false with the database's message in LastError.

#include "platform/value/Currency.h"

#include <memory>
#include <string>
#include "core/data/Module.h"

class TShop;
class TcsCommonSetting;
class TcsViewQuery;

class TShopPlatByDoc {
public:
    explicit TShopPlatByDoc(TShop& Shop);
    ~TShopPlatByDoc();

    // Koef times the sums the paying document allocates to the paid
    // documents' SummaOpl and SummaOplV (TypeKontragent 0: kinds 1 and 2).
    bool ApplyPlatToDocs(int IdPlat, int TypeKontragent, int Koef);
    // Koef times the sums allocated to the paid document to the paying
    // documents' SummaToOpl<kind>.
    bool ApplyDocToPlats(int IdDoc, int Koef);
    // Removes the links of a paying document for one counterparty kind (0:
    // both): its allocations are withdrawn from the paid documents first
    // while it is posted, and with ResetToOpl its SummaToOpl<kind> become 0.
    // Check is accepted for the checks of the paid documents, which allow
    // every removal so far. Note is not stored.
    bool DeleteByPlat(int IdPlat, int TypeKontragent, bool ResetToOpl, const std::string& Note, bool Check,
                      std::string& ErrorText);
    // The storno links of a paying document: those that storno it, and those
    // it stornos.
    bool DeleteStornoOfPlat(int IdPlatStorno, int TypeKontragent);
    bool DeleteStornoByPlat(int IdPlat, int TypeKontragent);
    // The links that pay the orders a document ships (TypeKontragent 1 or 2,
    // not carried yet) are marked as carried over to it (IdDocInvoiceOut).
    bool MovePlatFromInvoice(int IdDoc, int TypeKontragent);
    // Re-links payments between an order and the documents that ship it;
    // nothing to re-link so far.
    bool RelinkInvoicePlat(int IdDoc, int TypeKontragent);
    // After a document is saved its date is carried into its links, both as
    // a paid document and as a paying one. False without the document's
    // header or when a statement fails (LastError).
    bool UpdateDateDoc(int IdDoc);
    // "SELECT * FROM PlatByDoc WHERE IdDoc = :IdDoc", open.
    TcsViewQuery& OpenLinksByDoc(int IdDoc);

    // The paid sums of a document against the allocations of its posted
    // paying documents: true when Main.SummaOpl (SummaOplV in the currency)
    // agrees; Stored and Computed get both. The Repair routines write the
    // computed value (in the connection's global transaction when one is
    // open).
    bool CheckSummaOpl(int IdDoc, Currency& Stored, Currency& Computed);
    bool CheckSummaOplV(int IdDoc, Currency& Stored, Currency& Computed);
    bool RepairSummaOpl(int IdDoc);
    bool RepairSummaOplV(int IdDoc);
    // The sum a paying document allocates to posted documents of the
    // counterparty kind (1 or 2) against its SummaToOpl<kind>.
    bool CheckSummaToOpl(int IdDoc, int TypeKontragent, Currency& Stored, Currency& Computed);
    bool RepairSummaToOpl(int IdDoc, int TypeKontragent);

    std::string LastError;

    // ПЛАТЕЖИ: the buyers' and the suppliers' documents are paid with
    // Main.Summa2 included. Read when first asked, not with the service, so
    // that posting reads no settings: ReadSumma2Settings reads both from the
    // business object's settings (kept as they are when it has none), and
    // PlatWithSumma2 reads them and answers the one of a side.
    bool IsCustomerPlatWithSumma2 = true;
    bool IsSupplierPlatWithSumma2 = true;
    void ReadSumma2Settings();
    bool PlatWithSumma2(bool Customer);

    // ---- paid sums of a document and allocation of payments
    // The paid sums of a document: SummaOpl and SummaOplV written together
    // in one transaction with the header row locked; Add adds them to what
    // is there. A second workstation writing the same document at once is
    // waited for and its sums kept. False with the reason in LastError.
    bool SetSummaOpl(int IdDoc, Currency Sum, double SumV);
    bool AddSummaOpl(int IdDoc, Currency Sum, double SumV);
    // What a paying document has allocated in currency to documents of one
    // counterparty kind (1 or 2; 0 for any other kind).
    double GetPlatSummaV(int IdPlat, int Kind);
    // Sum: what the paying document has allocated for the kind to posted
    // documents that are not orders; true when its SummaToOpl<kind> agrees,
    // or, with Correct, was rewritten.
    bool CheckSummaToOpl(int IdPlat, Currency& Sum, bool Correct, int Kind);
    // Allocates what a posted paying document has not allocated yet to the
    // open posted documents of its counterparty (orders with ForOrders),
    // oldest payment date first, as links and paid sums in one transaction.
    // The counterparty kind is that of the payment's sides (side 1 of kind
    // 1, else side 2 of kind 2). A payment in a currency also pays the
    // currency part of the documents in the same currency (SummaOplV).
    // With AskDeletePlatOutDoc, and unless Quiet, a payment that has
    // allocated before is offered to be allocated afresh: its old links go
    // in the same transaction. True when allocations changed.
    bool AllocatePayment(int IdPlat, bool ForOrders, bool AskDeletePlatOutDoc = false, bool Quiet = false);
    // The same for one counterparty kind; false with the reason in ErrText.
    bool AutoAllocateDoc(int IdPlat, int Kind, std::string& ErrText, bool ForOrders = false);
    // Removes every allocation of a paying document in one transaction;
    // true when there were some.
    bool StornoPayment(int IdPlat);
    // Allocates the unallocated posted payments of the document's
    // counterparty to it (payments: documents whose own side is a cash desk
    // or a bank account, codes "50" and "51"); true when links were added.
    bool AllocateAdvances(int IdDoc);
    // The counterparty kind of the object of accounting (Type_oper).
    int TypeKontragentOf(int IdType);

private:
    bool exec(const std::string& Sql, int Id, int Kind, int Koef);
    bool writePaidSums(int IdDoc, Currency Sum, double SumV, bool Add);
    int allocate(int IdPlat, int Kind, bool ForOrders, int OnlyIdDoc, std::string& ErrText);
    TShop& shop_;
    struct Queries;
    std::unique_ptr<Queries> queries_;
};

// The payments' part of the check of a posted document: each sum that
// differs from the links is asked about and then repaired in a short
// transaction of its own.
void CheckDocumentPayments(TShop& Shop, int IdDoc);

// Installs the payments' part of document posting, closing and deletion
// into the document service.
void InstallPaymentsDocumentLinks();
// The payments' steps of posting a document and of taking it back to draft.
std::vector<qx::modules::DocumentStep> PaymentsDocumentSteps();
