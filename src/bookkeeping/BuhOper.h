#pragma once

// TBuhOper: the accounting entries (BuhOper) of documents and books. An
// entry dated before the date of actuality of its book, or of one of its
// accounts in that book (BuhActualBySchet), may be neither changed nor
// deleted. Generated entries name their document (IdMain); entries written
// by hand are marked IsManual = 1.
//
//   TBuhOper& entries = shop.Service<TBuhOper>();
//   if (!entries.DeleteByDoc(IdDoc, error, false, true)) ...   // nothing deleted

#include "platform/value/DateTime.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

class TShop;
class TcsCommonSetting;

namespace qx::db {
class DataSet;
}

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

    TShop& shop_;
    std::map<int, TDateTime> bookDates_;
    std::map<std::pair<int, int>, TDateTime> schetDates_;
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
};

TBuhOperWindows& BuhOperWindows();
