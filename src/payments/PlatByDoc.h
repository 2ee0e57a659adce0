#pragma once

// TShopPlatByDoc: the payment links (PlatByDoc) and the sums they keep in
// Main. A link says which part of a payment (IdPlat, itself a document)
// pays which document (IdDoc) for one kind of counterparty (TypeKontragent:
// 1 supplier, 2 customer, 3 other counterparty). A document's SummaOpl and
// SummaOplV hold what the links of its posted payments give it; a payment's
// SummaToOpl1/2 what it gives to posted documents that are not orders, by
// kind; SummaToStorno1/2 what storno payments take back of it.
//
//   TShopPlatByDoc& pay = shop.Service<TShopPlatByDoc>();
//   std::string refused;
//   TPlatLink link{.IdDoc = sale, .IdPlat = payment, .Summa = sum, .TypeKontragent = 2};
//   if (pay.AddLink(link, "Разноска", true, refused) == 0) ShowInfo(refused);   // a closed period
//   pay.AddSummaOpl(sale, sum);                                                // links change no sum
//
// Every operation is one change: it joins the connection's global
// transaction when the caller has one, else it runs in one of its own. A
// statement the database refuses raises to the caller with the database's
// text; a refusal by the restriction rules is a false (or 0) result with
// the reason in ErrorText. A writer of a document's or a payment's sums
// locks that Main row first: two workstations changing one payment take
// turns, and the second sees what the first wrote.

#include "core/data/Module.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TcsViewQuery;
class TfrmDocByPlat;
struct TPlatByDocSettings;

// One link as AddLink writes it.
struct TPlatLink {
    int IdDoc = 0;
    int IdPlat = 0;
    int IdDocTypeKontragent3 = 0;
    TDateTime DateDoc;
    TDateTime DatePlat;
    // The statuses the restriction check weighs (0 draft, 1 posted, 2 closed).
    int DocStatus = 0;
    int PlatStatus = 0;
    Currency Summa;
    int TypeKontragent = 0;
    // 1: the paid document is an order (its prepayment).
    int IsInvoice = 0;
    double SummaV = 0;
    double CursV = 0;
    int IdCurrency = 0;
    int IdDocInvoice = 0;
    int IdDocInvoiceOut = 0;
    int IdPlatForStorno = 0;
};

// The refusal of a change to a document another workstation paid since
// the change's rows were read.
inline constexpr const char* kDocPaidElsewhere = "Документ оплачен на другой рабочей станции";
// The same of a payment whose links another workstation changed.
inline constexpr const char* kAllocatedElsewhere = "Платеж разнесен на другой рабочей станции";

class TShopPlatByDoc {
public:
    explicit TShopPlatByDoc(TShop& Shop);
    ~TShopPlatByDoc();

    // ---- restrictions
    // 0 allowed; 1 both documents before the date of actuality; 2 the
    // payment is closed; 3 both documents are closed (the rules of the
    // kind's setting; kinds other than 1 and 2 only the date rule).
    int CheckRestrict(int TypeKontragent, int DocStatus, TDateTime DateDoc, TDateTime DatePlat, int PlatStatus,
                      bool ForDelete);
    // The code for deleting the existing links of the pair.
    int CheckLinkRestrict(int IdPlat, int IdDoc);
    std::string GetRestrictText(int Code);

    // ---- links (no sum changes: callers do them)
    // The new link's id, or 0 with ErrorText when the restriction check
    // (CheckRestrict, skipped for orders) refuses it.
    int AddLink(const TPlatLink& Link, const std::string& Note, bool CheckRestrict, std::string& ErrorText);
    // Deletes every link of the pair.
    bool DeleteLink(int IdDoc, int IdPlat, const std::string& Note, bool CheckRestrict, std::string& ErrorText);
    bool DeleteLinkById(int Id, const std::string& Note);
    // Deletes the links of a paid document; nothing when one of them is
    // refused. FixPlatSums recomputes the payments' SummaToOpl afterwards.
    bool DeleteByDoc(int IdDoc, bool FixPlatSums, const std::string& Note, bool CheckRestrict, std::string& ErrorText);
    // Deletes the links of a payment of one kind (0: kinds 1 and 2).
    // ResetSums first takes them out of the documents' SummaOpl(V) and sets
    // the payment's SummaToOpl<kind> to 0.
    bool DeleteByPlat(int IdPlat, int TypeKontragent, bool ResetSums, const std::string& Note, bool CheckRestrict,
                      std::string& ErrorText);
    // "SELECT * FROM PlatByDoc WHERE IdPlat = :IdPlat" / "... IdDoc = :IdDoc",
    // open on the first row (one cached query each).
    TcsViewQuery& OpenLinksByPlat(int IdPlat);
    TcsViewQuery& OpenLinksByDoc(int IdDoc);

    // ---- sums kept in Main
    bool AddSummaOpl(int IdDoc, Currency Delta);
    bool AddSummaOplV(int IdDoc, double DeltaV);
    bool AddSummaToOpl1(int IdPlat, Currency Delta);
    bool AddSummaToOpl2(int IdPlat, Currency Delta);
    bool SetSummaOpl(int IdDoc, Currency Value);
    bool SetSummaOplV(int IdDoc, double ValueV);
    bool SetSummaToOpl1(int IdPlat, Currency Value);
    bool SetSummaToOpl2(int IdPlat, Currency Value);
    // Both paid sums of a document in one statement (Add: added to what is
    // there); a workstation writing the same row at once is waited for and
    // counted. False with the reason in LastError.
    bool SetPaidSums(int IdDoc, Currency Sum, double SumV);
    bool AddPaidSums(int IdDoc, Currency Sum, double SumV);
    // Factor times each link of the payment (kind 0: kinds 1 and 2) into the
    // paid documents' SummaOpl and SummaOplV.
    bool ChangeDocSumsByPlat(int IdPlat, int TypeKontragent, int Factor);
    // Factor times each link of the document into its payments' SummaToOpl<kind>.
    bool ChangePlatSumsByDoc(int IdDoc, int Factor);

    // ---- checks: the sums recomputed from the links, compared (to two
    // decimals; the currency sum to five) with what Main holds; with Fix a
    // difference is written and the result is the write's (Written: whether
    // there was one).
    bool CheckSummaOpl(int IdDoc, Currency& Summa, bool Fix, bool* Written = nullptr);
    bool CheckSummaOplV(int IdDoc, double& SummaV, bool Fix);
    bool CheckSummaToOpl(int IdPlat, Currency& Summa, int TypeKontragent, bool Fix);
    // What the payment gives in its currency to documents of the kind (1 or
    // 2; 0 for other kinds).
    double GetSummaToOplV(int IdPlat, int TypeKontragent);
    // SummaToStorno<kind> recomputed from StornoByPlat.
    bool UpdateSummaToStorno(int IdPlat, int TypeKontragent);
    // After a document is saved its date goes into its links, as the paid
    // document and as the payment. False without the document's header.
    bool UpdateDateDoc(int IdDoc);

    // One row of the action log (ПРОТОКОЛЫ/DoProtokolPlatByDoc): Action 2
    // insert, 3 delete.
    void LogAction(int IdDoc, int IdPlat, const std::string& Note, int Action);

    // ---- storno of payments
    // A storno payment (a posted payment document of the counterparty with
    // the sides turned round) reverses earlier payments: the amounts are
    // chosen in the allocation window, each is recorded in StornoByPlat and
    // what a reversed payment had already allocated is taken back from its
    // documents by negative links of the storno payment (IdPlatForStorno
    // names the reversed payment). The records, links and sums of one
    // confirmation are one change. True when the user confirmed.
    bool StornoPayment(int IdPlatStorno);
    // The new StornoByPlat id, or -1 when the database refused the row.
    int AddStornoLink(int IdPlatStorno, int IdPlat, int TypeKontragent, Currency Summa);
    // Amount taken back from the documents of IdPlat as negative links of
    // IdPlatStorno, in proportion to what each document still holds of
    // IdPlat; the documents' paid sums follow the links.
    bool AddStornoDocLinks(int IdPlat, int IdPlatStorno, int TypeKontragent, Currency Amount);
    // Removes what a storno payment recorded: its links (of the kind; 0 both)
    // and its StornoByPlat rows; FixSums puts the links' sums back and
    // recomputes SummaToStorno of the payments it reversed.
    bool DeleteStornoByStorno(int IdPlatStorno, int TypeKontragent, const std::string& Note, bool FixSums);
    // Removes the storno records in which IdPlat is the reversed payment,
    // with exactly the storno links that reverse IdPlat (those of the same
    // storno payment reversing other payments stay).
    bool DeleteStornoByPlat(int IdPlat, int TypeKontragent, const std::string& Note, bool FixSums);
    // One line per storno record reversing IdPlat: "Док-т № ... (Сумма сторно = ...)".
    void GetStornoDocList(int IdPlat, int TypeKontragent, std::vector<std::string>& List);
    // Those lines, then the lines of the records in which IdPlat is the storno payment.
    void GetStornoLinksText(int IdPlat, int TypeKontragent, std::vector<std::string>& List);

    // ---- orders
    // A waybill takes over the prepayments of the orders it ships, each in
    // the part of the order it ships (Doc.SummaByInvoice against the
    // order's SummaInvoiceToOpl) and at most what the payment has left to
    // allocate; what it took over before is taken back first, so saving it
    // again does not add up. False for kinds other than 1 and 2 or with
    // LastError on a failure.
    bool MovePlatFromInvoice(int IdDoc, int TypeKontragent);
    // Spreads one new link over the other level: a payment of a waybill is
    // linked to the orders it ships, a payment of an order to the waybills
    // already shipped from it. False for another kind, a missing link or
    // one made by carrying.
    bool SpreadLinkByInvoice(int IdLink, int TypeKontragent);
    // After an order is posted: each of its own payment links is spread
    // over the waybills shipped from it.
    bool RelinkInvoicePlat(int IdDoc, int TypeKontragent);

    // ---- allocation of payments
    // Whether the payments of a side count Main.Summa2 (Customer: buyers').
    bool PlatWithSumma2(bool Customer);
    // Spreads a posted payment by hand over the documents of its
    // counterparty (orders with ToOrders), kind by kind: the documents it
    // pays already and the open ones are listed in the allocation window,
    // and the parts confirmed replace the payment's links in one change. A
    // payment of a counterparty of the third kind goes to
    // AllocatePaymentKind3. Silent brings the window up with the payment
    // spread already and says nothing about a payment no kind takes;
    // OfferDelete offers to delete a payment (of no kind of movement) for
    // which no document is found. True when a distribution was written.
    bool AllocatePayment(int IdPlat, bool ToOrders, bool Silent = false, bool OfferDelete = false);
    // Allocates what a posted payment of kind 1 or 2 has not allocated yet to
    // the open posted documents of its counterparty (not orders), after the
    // order setting of the kind, then the oldest term of payment and date
    // first; a payment in a currency pays the documents in that currency.
    // Links, paid sums and the payment's allocated sum are one change. False
    // with the reasons in ErrorText when a link was refused or a sum could
    // not be written; ErrorText "Сумма <К оплате> равна нулю" (true) when
    // nothing is left.
    bool AutoAllocatePayment(int IdPlat, int Kind, std::string& ErrorText);
    // The automatic allocation of several payments, each for the kinds its
    // sides hold (a supplier on side 1, a buyer on side 2); WithDelete first
    // takes away what each had allocated (a pass over all of them). Step is
    // told each payment as it ends (Pass 0 the removals, 1 the allocation)
    // and may stop the run by returning false. The lines of what went wrong.
    std::vector<std::string> AutoAllocatePayments(const std::vector<int>& Ids, bool WithDelete,
                                                  const std::function<bool(int Pass, int IdDoc, bool Ok)>& Step);
    // Allocates the unallocated posted payments of the document's
    // counterparty (documents facing a cash desk or a bank account, codes
    // "50" and "51") to it; true when links were added.
    bool AllocateAdvances(int IdDoc);
    // The counterparty kind of an object of accounting (Type_oper).
    int TypeKontragentOf(int IdType);
    // A payment (positive) of a counterparty of the third kind, on side 1:
    // the posted open documents that carry it on side 2 are listed in the
    // allocation window, each with the first document it pays itself, and
    // the parts confirmed become links of kind 3 (links, removals and the
    // documents' paid sums in one change). Silent presents the window with
    // the payment spread already. True when a distribution was written.
    bool AllocatePaymentKind3(int IdPlat, bool Silent);
    // The advances of the document's counterparty (its posted payments with
    // something left to allocate, and those linked to it) taken for the
    // document in the allocation window; the links, removals and the
    // recomputed sums of both sides in one change. True when confirmed.
    bool AllocateAdvance(int IdDoc);
    // The allocation window of the advances, made on first use and kept.
    TfrmDocByPlat& AdvanceWindow();

    std::string LastError;
    // Told each step of an allocation by name before it runs ("debts read"
    // when the automatic allocations have listed the debts they will pay);
    // tests widen the windows between the steps through it.
    std::function<void(std::string_view Step)> StepProbe;

    // Takes the lock of a Main row for the change under way: a second
    // workstation changing it waits until that change ends.
    void LockMainRow(int Id) { lockMain(Id); }
    // A statement of the shop's connection kept prepared (see prepared()).
    TcsViewQuery& Prepared(const std::string& Sql) { return prepared(Sql); }

private:
    TPlatByDocSettings& settings();
    void probe(std::string_view Step) {
        if (StepProbe) StepProbe(Step);
    }
    // Runs Work as one change (see above); in a change of its own, a
    // conflict with another workstation is waited out and Work run again.
    void inOperation(const std::function<void()>& Work);
    void lockMain(int Id);
    // A statement run once per link or per document on the shop's
    // connection, prepared on its first run and kept for the next ones.
    TcsViewQuery& prepared(const std::string& Sql);
    bool addColumn(int Id, const char* Column, const Currency* Money, double Value, bool Add);
    bool deleteByPlatKind(int IdPlat, int Kind, bool ResetSums, const std::string& Note);
    bool writePaidSums(int IdDoc, Currency Sum, double SumV, bool Add);
    int allocate(int IdPlat, int Kind, bool ForOrders, int OnlyIdDoc, std::string& ErrText);
    bool scheduleProceduresExist();
    // Un-posts and deletes a payment no document was found for.
    void deleteUnallocatedPayment(int IdPlat);
    // The database lacks the schedule's procedures, and the user was told.
    bool scheduleToldMissing_ = false;
    // The Main rows the change of our own under way holds (inOperation):
    // a row is locked once per change, the lock lasting to its end.
    std::set<int>* lockedRows_ = nullptr;
    TShop& shop_;
    struct Queries;
    std::unique_ptr<Queries> queries_;
    std::shared_ptr<TfrmDocByPlat> advanceWindow_;
};

// The payments' part of the check of a document: each sum that differs
// from the links is asked about and then fixed in a change of its own.
void CheckDocumentPayments(TShop& Shop, int IdDoc);

// The automatic allocation of payments as a process of the module
// ("AUTOPLATBYDOC" with the payments' ids and /WITHDELETE).
qx::modules::Process AutoPlatByDocProcess();

// Installs the payments' answers into the documents' hook table.
void InstallPaymentsDocumentLinks();
// The payments' steps of posting, un-posting, saving and deleting a document.
std::vector<qx::modules::DocumentStep> PaymentsDocumentSteps();
