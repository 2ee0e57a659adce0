#pragma once

// Posting, un-posting, closing, reopening and deleting documents touch the
// payments and the bookkeeping, which sit above the documents. Their part
// is reached through the links here: the payments and the bookkeeping
// install them when the program starts (InstallPaymentsDocumentLinks,
// InstallBookkeepingDocumentLinks). A link left empty stands for a
// subsystem that is not there: no payments and no entries, so nothing to
// apply, withdraw or refuse.
//
//   TShopDoc& doc = ShopDocOf(shop);
//   std::string error;
//   doc.ChangeStatus(IdDoc, IdReestr, move, "", error, true);   // draft <-> posted, one transaction
//   if (!error.empty()) ShowError(error);

#include "core/data/LockedState.h"
#include "core/data/StatementRetry.h"
#include "trade/core/DocStatusRow.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
namespace qx::modules {
enum class DocumentOperation;
struct DocumentStepContext;
} // namespace qx::modules

// The bookkeeping's settings that posting, reopening and deleting follow.
struct TDocEntrySettings {
    // Entries are generated when a document is posted.
    bool AutoGenOperByDoc = false;
    // The entries of a document follow it: un-posting or reopening deletes
    // them (the ones made by hand stay).
    bool DontEditOperByDoc = false;
    // The least status whose documents get entries (0 draft, 1 posted, 2 closed).
    int MinStatusForGenOper = 1;
};

struct TDocPostingLinks {
    // ---- payments ----
    // Removes the links of a paying document (its allocations are withdrawn
    // while it is posted), resetting its sums to pay when asked.
    std::function<bool(TShop&, int IdPlat, int TypeKontragent, bool ResetToOpl, const std::string& Note, bool Check,
                       std::string& Error)>
        DeleteByPlat;
    // Payments of the order a new shipment was made from go over to it
    // (posting reaches the payments through their document steps).
    std::function<bool(TShop&, int IdDoc, int TypeKontragent, std::string& Error)> MovePlatFromInvoice;
    // Whether payments are linked to the document.
    std::function<bool(TShop&, int IdDoc)> HasPaymentLinks;
    // Removes the links of a document about to be deleted to payments that
    // are still drafts, inside the caller's transaction; a link to a posted
    // payment stays and sets PostedLinked (then nothing is removed).
    std::function<bool(TShop&, int IdDoc, bool& PostedLinked, std::string& Error)> UnlinkDraftPayments;
    // ---- bookkeeping ----
    std::function<TDocEntrySettings(TShop&)> EntrySettings;
    // Deletes the entries of a document (SkipManual: those made by hand stay).
    std::function<bool(TShop&, int IdDoc, bool SkipManual, std::string& Error)> DeleteEntriesByDoc;
    std::function<int(TShop&, int IdDoc)> CountEntries;
    std::function<bool(TShop&, int BuhState, int IdDoc, std::string& Error)> SetBuhState;
    // Generates the entries of the documents (a payment and what it pays);
    // false when a document had an error, Error set only when the run failed.
    std::function<bool(TShop&, const std::vector<int>& IdDocs, std::string& Error)> GenEntries;
    // Generates the entries of the documents of Main that Condition (SQL
    // over Main, e.g. "Main.Id=15") selects; false when a document had an
    // error or the run stopped.
    std::function<bool(TShop&, const std::string& Condition)> GenEntriesWhere;
    // ---- diagnostics ----
    // Called with the name of each step of a status change, a deletion or a
    // repair of what returns took before it runs; a step that must not run
    // raises. Empty in the program; the tests use it to make a step fail or
    // to act as another workstation at that moment.
    std::function<void(std::string_view Step)> StepProbe;
    // Whether the payments of a side count Summa2 too (Customer: the
    // documents of buyers); without the payments, only Summa.
    std::function<bool(TShop&, bool Customer)> PlatWithSumma2;
};

TDocPostingLinks& DocPostingLinks();

// The order number of a document's own work among the steps modules add to
// posting, saving or deleting it (qx::modules::DocumentStep): lower numbers
// run before it.
inline constexpr int kDocumentOwnStepsOrder = 50;

// Runs the steps the modules add to Operation: those before the document's
// own work (BeforeOwnWork) or those after it, by their numbers, inside the
// caller's transaction. The test probe hears each step's name first. What a
// failing step throws reaches the caller (its text is what the user reads).
void RunModuleDocumentSteps(qx::modules::DocumentOperation Operation, bool BeforeOwnWork,
                            qx::modules::DocumentStepContext& Context);
// Whether any module adds a step there (the header need not be read for
// none).
bool HasModuleDocumentSteps(qx::modules::DocumentOperation Operation, bool BeforeOwnWork);

// The message of a status change that lost to another workstation.
inline constexpr const char* kDocStatusChangedElsewhere =
    "Статус документа, вероятно, изменен на другой рабочей станции";
// The message of a posting whose stock another workstation kept changing
// while the stock statement was tried again.
inline constexpr const char* kGoodsChangedElsewhere =
    "Остатки этих товаров сейчас изменяет другая рабочая станция, повторите действие позже";
// The message of a status change whose connection to the database was lost
// before it was committed: nothing of it stays, and it is done again once
// the connection is back.
inline constexpr const char* kStatusChangeLostConnection =
    "Потеряна связь с сервером БД: статус документа не изменен, повторите, когда связь восстановится";
// Whether a database error says another workstation changed or holds the
// same rows (an update or lock conflict, a deadlock).
bool IsChangedElsewhereError(const std::string& Text);
// The header row of a document (Main, or another header table with an Id)
// that a status write waits for once when another workstation holds it: a
// workstation that died holding it lets it go only to a request that waits.
// The write's own condition reads the status again, so one attempt after
// the wait is enough.
//
//   RetryOnLockConflict(att, DocHeaderRow(IdDoc), [&] { return update.ExecSQL(); });
THeldRow DocHeaderRow(int IdDoc, const char* Table = "Main");
