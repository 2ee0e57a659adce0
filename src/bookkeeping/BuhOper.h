#pragma once

// TBuhOper: the accounting entries (BuhOper) of documents and books. An
// entry dated before the date of actuality of its book, or of one of its
// accounts in that book (BuhActualBySchet), may be neither changed nor
// deleted. Generated entries name their document (IdMain); entries written
// by hand are marked IsManual = 1.
//
//   TBuhOper& entries = shop.Service<TBuhOper>();
//   if (!entries.DeleteByDoc(IdDoc, error, false, true)) ...   // nothing deleted

#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TShop;
class TcsShopGenOper;
class TcsCommonSetting;

namespace qx::db {
class DataSet;
}

// What CacheData keeps of one book: its chart (codes, kinds, the open
// accounts under each group) and, for the period cached, every account's
// balances and turnovers, exact to the fourth decimal.
struct TBuhBalanceCache;

class TBuhOper {
public:
    // Published as the business object's ShopBuhOper while it lives.
    explicit TBuhOper(TShop& Shop);
    ~TBuhOper();
    TBuhOper(const TBuhOper&) = delete;
    TBuhOper& operator=(const TBuhOper&) = delete;

    // ГЕНЕРАЦИЯ_ПРОВОДОК/DontEditOperByDoc: the entries of a document are
    // not edited by hand but follow the document.
    bool DontEditOperByDoc = false;
    void ReadSettings(TcsCommonSetting& Settings);

    // The current book (BuhBooks.Id, 0 none): the book the register of
    // entries opens and scripts' balances are asked of.
    int IdBook = 0;
    // The section the register of entries opens under, for its rights (320
    // from the main menu).
    int CodeReestr = 0;

    // ---- dates of actuality ---------------------------------------------------------
    // The book's date of actuality; the enterprise-wide one for a book of 0
    // or less. Kept until ClearDateActualCache.
    TDateTime GetBookDateActual(int Book);
    // The same read again in the connection's global transaction with the
    // book's row locked, as the closing of the books locks it to move the
    // date: a writer of entries that holds it writes into no period a
    // closing takes meanwhile. Read at every call (the callers keep it for
    // their run) and kept for GetBookDateActual.
    TDateTime LockBookDateActual(int Book);
    // The date of actuality of an account in a book: the later of its own
    // row and the book's date. Kept until ClearDateActualCache.
    TDateTime GetSchetDateActual(int Book, int IdSchet);
    // Whether an entry dated Date may be changed in the book (never without
    // a book); with ShowMessage the refusal is shown.
    bool CheckBookDateActual(int Book, bool ShowMessage, TDateTime Date);
    // Forgets the dates read. The checks that open a change (CheckOperById,
    // CheckByDoc, DeleteByDoc) call it first, so that a date moved on another
    // workstation counts at once.
    void ClearDateActualCache();

    // ---- entry checks and deletion ---------------------------------------------------
    // Whether the entry at the current row of a dataset of BuhOper rows may
    // be changed or deleted; the reason in ErrorText. A dataset past its end
    // (the entry is gone) passes with "Проводка уже удалена". CheckManual:
    // only entries made by hand may be.
    bool CheckOper(const qx::db::DataSet& DataSet, std::string& ErrorText, bool CheckManual);
    // The same for the entry with the id, its dates read afresh.
    bool CheckOperById(int Id, std::string& ErrorText, bool CheckManual);
    // Every entry of a document in Id order; the first refusal's reason. A
    // document id of 0 or less is false with no reason.
    bool CheckByDoc(int IdMain, std::string& ErrorText, bool CheckManual);
    // Deletes the entries of a document, those made by hand staying when
    // SkipManual. Every entry is checked first: a refusal deletes nothing
    // and gives the first refused entry's reason. Runs in the connection's
    // global transaction when one is open, else in one of its own.
    bool DeleteByDoc(int IdMain, std::string& ErrorText, bool CheckManual, bool SkipManual);
    // The number of entries of a document.
    int CountByDoc(int IdMain);

    // ---- balances and turnovers of IdBook -------------------------------------------------
    // Account arguments: Schet is an account code, SchetList a comma list of
    // account ids; exactly one of them is given, else the function's error
    // box shows and the answer is 0. A group account in a list stands for
    // itself and every open account under its code, each counted once.
    // Answers for the period of the last CacheData of the current book come
    // from the cache, all others from the entries; both agree.

    // Reads the book's chart and the balances and turnovers of the period
    // (both days included).
    void CacheData(TDateTime DateBegin, TDateTime DateEnd);
    void ClearCache();
    // Net balance (debit minus credit) at the start of DateBegin / the end of DateEnd.
    Currency GetBeginSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList);
    Currency GetEndSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList);
    // Debit and credit balances: a collapsed account gives its net balance
    // (negative when it is the other side's), an expanded analytic account the
    // sums of its records' balances of that side, a group its children's
    // positive balances of that side.
    Currency GetBeginDtSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList);
    Currency GetEndDtSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList);
    Currency GetBeginKtSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList);
    Currency GetEndKtSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList);
    // Debit and credit turnovers of the period, both days included.
    Currency GetDtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet, const std::string& SchetList);
    Currency GetKtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet, const std::string& SchetList);
    // Turnover of the period from the debit accounts (Schet1 or SchetList1)
    // to the credit accounts (Schet2 or SchetList2).
    Currency GetDtKtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet1, const std::string& Schet2,
                           const std::string& SchetList1, const std::string& SchetList2);
    // Balance of the analytic record with the code on the open account.
    Currency GetBeginAnalitSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& Code);
    Currency GetEndAnalitSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& Code);

    // A comma list of ids with every group replaced by its open accounts
    // and itself, each id above 0 once in first-seen order, each followed
    // by ",".
    std::string ExpandSchetList(const std::string& List);
    // The figures of the cached period a sum is made of.
    enum class TCachedFigure { Saldo0, Saldo, DtOborot, KtOborot };
    // The cached figure summed over Schet or SchetList, expanded.
    Currency SumFromCache(TCachedFigure Figure, const std::string& Schet, const std::string& SchetList);
    // Debit or credit balance of one account at the end of DateEnd.
    Currency GetSchetEndDtSaldo(int IdSchet, TDateTime DateEnd);
    Currency GetSchetEndKtSaldo(int IdSchet, TDateTime DateEnd);
    // The balances of an account's analytic records at the end of DateEnd:
    // the sum of the debit ones and of the credit ones (as positive sums).
    std::pair<Currency, Currency> CalcAnalitSaldo(int IdSchet, TDateTime DateEnd);

    // ---- opening balances -----------------------------------------------------------
    // Replaces the opening balance of an account (and an analytic record, 0
    // for none) in a book, in one transaction: its opening entries (one-sided,
    // of no document, dated the day before the book starts) go, and one entry a side that is not zero
    // is written. Refused (false with the reason) without right 1 of the
    // section, for a book without a start date, or when the entries' day is
    // before the book's date of actuality. The change is logged.
    bool WriteOpeningSaldo(int Book, int IdSchet, int IdAnalitic, Currency Debit, Currency Credit, int Section,
                           std::string& ErrorText);

    // ---- closing of a period ------------------------------------------------------------
    // Checks the book's entries dated before Date against its chart (closed
    // or foreign accounts, missing analytic records, a balance-sheet account
    // against an off-balance one); one line per faulty entry is appended to
    // Errors, and a list that is not empty at the end is shown.
    void CheckOperByBook(int IdBook, std::vector<std::string>& Errors, TDateTime Date);
    // Closes the book's period at NewDate: the entries before it become one
    // "Вступительное сальдо" entry per account and analytic record dated the
    // day before, copied first into the archive when WriteToArc. All or
    // nothing; true when the book was closed. Errors of the check were shown
    // and the list is empty again on return; other failures are reported.
    bool CloseOperByBook(int IdBook, std::vector<std::string>& Errors, bool WriteToArc, TDateTime NewDate);
    // The user command: the dialog "Закрытие периода бухгалтерии", then each
    // chosen book closed in turn and the protocol shown.
    void CloseBuhPeriod();
    // Step lines and the progress of a closing (a run's card or protocol).
    std::function<void(const std::string& Line)> OnClosingStep;
    std::function<void(int Done, int Total)> OnClosingProgress;
    // The check and the closing each open a progress window of their own:
    // its caption, its counter text and the positions between repaints; an
    // empty caption closes it.
    std::function<void(const std::string& Caption, const std::string& Counter, int Repaint)> OnClosingWindow;
    // A line per book closed or refused since CloseBuhPeriod last cleared it.
    std::vector<std::string> ClosingProtocol;

    // ---- windows ---------------------------------------------------------------------------
    // The register of entries ("Проводки") of IdBook under CodeReestr; it
    // asks for a filter first where the book says so (AskFiltr 1). True when
    // the window initialised itself and is shown.
    bool ShowReestr();
    // The register limited to one document, without the filter question.
    bool ShowReestrByDoc(int IdMain);
    // The opening balance ("Вступительный баланс") of IdBook.
    bool ShowSaldo();
    // The modal window of dates of actuality by account of a book; its modal
    // result.
    int ShowDateActual(int Book, int IdTreeTask);

private:
    bool openReestr(bool AskFiltr, int IdMain);

    // The cache of the current book, its chart read when none is cached.
    TBuhBalanceCache& chart();
    // The cache when it holds the current book's period.
    const TBuhBalanceCache* periodCache() const;
    // SchetList, or the id of the code Schet; ids as they stand.
    std::vector<int> listOrSchet(const std::string& Schet, const std::string& SchetList);
    std::vector<int> expanded(const std::vector<int>& Ids);
    Currency endSaldoOf(TDateTime DateEnd, const std::vector<int>& Ids);
    Currency sideSaldo(int IdSchet, TDateTime DateEnd, bool Debit, int Depth);
    Currency endSideSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList, bool Debit);
    Currency oborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet, const std::string& SchetList,
                    bool Debit);

    TShop& shop_;
    std::unique_ptr<TBuhBalanceCache> BalanceCache;
    std::map<int, TDateTime> bookDates_;
    std::map<std::pair<int, int>, TDateTime> schetDates_;
};

// The dates of actuality of the books a run of entries writes into, each
// read with its book's row locked the first time the run asks (a book of 0
// or less as it stands), and kept for the run.
class TLockedBookDates {
public:
    TDateTime Of(TBuhOper& Entries, int Book);
    void Clear() { dates_.clear(); }

private:
    std::map<int, TDateTime> dates_;
};

// The refusal of a change dated before the book's date of actuality.
std::string BookDateActualWarning(TDateTime Actual);

// What the register of entries is opened with.
struct TBuhOperReestrRequest {
    bool AskFiltr = false;
    // The one document whose entries are shown; 0 for the whole book.
    int IdMain = 0;
    int IdBook = 0;
    int CodeReestr = 0;
};

// The bookkeeping's windows, installed by the module that has them; an
// opener without its window says that the window is not part of the program.
struct TBuhOperWindows {
    // Makes and initialises the register of entries; true when it
    // initialised itself and is shown (not modally), else it is freed.
    std::function<bool(TShop&, const TBuhOperReestrRequest&)> Reestr;
    // Shows the opening balance of a book (not modally); true when shown.
    std::function<bool(TShop&, int IdBook)> Saldo;
    // Runs the dates of actuality by account of a book; the modal result.
    std::function<int(TShop&, int IdBook, int IdTreeTask)> DateActual;
    // Shows the chart-of-accounts window of the main window (not modally).
    std::function<void(TShop&)> PlanSetting;
    // Shows the list of report forms, of one organisation when IdFirm > 0.
    std::function<void(TShop&, int IdFirm, int IdTreeTask)> BuhForms;
    // The budget information of a document ("Информация для бюджета"),
    // modal; true when the user confirmed it with OK.
    std::function<bool(int IdDoc)> BudgetInfo;
    // Shows the asset analysis "Анализ активов" (not modally).
    std::function<void(TShop&)> AssetsAnalysis;
    // The period closing dialog "Закрытие периода бухгалтерии", modal:
    // true on OK with the chosen books, the new start and the archive flag.
    std::function<bool(TShop&, std::vector<int>& Books, TDateTime& NewDate, bool& WriteToArc)> CloseOper;
    // Runs the closing of the chosen books (Work) with its progress windows.
    std::function<void(TBuhOper&, const std::function<void()>& Work)> ClosingProgress;
    // Runs a generation of entries (Work) with its progress window, whose
    // first line is PeriodLine with the date of the document at hand (an
    // empty line, the register's run, stays empty).
    std::function<void(TcsShopGenOper&, const std::string& PeriodLine, const std::function<void()>& Work)>
        GenOperProgress;
};

TBuhOperWindows& BuhOperWindows();
