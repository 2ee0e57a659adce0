/*
 * Decides whether accounting entries may be changed, deletes a document's entries and opens the
 * bookkeeping windows. The checks compare an entry's date with the dates of actuality of its book
 * and accounts, which are kept in two maps after the first read. Methods that open a change clear
 * those maps first and then run CheckOper on each entry concerned. CheckOper itself does not clear
 * them, so a caller with its own dataset works with the dates already kept. Windows are reached
 * through one program-wide table of functions that may be empty.
 */
#include "bookkeeping/BuhOper.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// A date in a refusal's text: "dd.mm.yyyy" in double quotes, empty for the
// empty date.
std::string quotedDate(TDateTime Date) { return "\"" + DateToStrOrEmpty(Date) + "\""; }

} // namespace

// The constructor and destructor live beside the balance cache they own
// (BuhOperSaldo.cpp), where its type is complete.

void TBuhOper::ReadSettings(TcsCommonSetting& Settings) {
    DontEditOperByDoc = Settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "DontEditOperByDoc", false,
                                          "Запрет редактирования проводок по документу");
}

// ---------------------------------------------------------------------------
// Dates of actuality

TDateTime TBuhOper::GetBookDateActual(int Book) {
    // The enterprise-wide date is asked for at each call and not kept in bookDates_.
    if (Book <= 0) return ShopDocOf(shop_).GetGlobalDateActual();
    if (auto it = bookDates_.find(Book); it != bookDates_.end()) return it->second;
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM BuhBooks WHERE Id = :IdBuhBook");
    OpenByParam(&q, "IdBuhBook", Variant(Book));
    // A book table without dates (made by hand) leaves the books to the
    // enterprise-wide date.
    const TDateTime date = !q.findField("DateActual") ? ShopDocOf(shop_).GetGlobalDateActual()
                           : q.isEmpty()               ? TDateTime()
                                                       : qx::db::dateOf(q, "DateActual");
    // The fallbacks are kept as well: the enterprise-wide date for a table without the column, the
    // empty date for a book that has no row.
    bookDates_[Book] = date;
    return date;
}

TDateTime TLockedBookDates::Of(TBuhOper& Entries, int Book) {
    if (Book <= 0) return Entries.GetBookDateActual(Book);
    if (const auto it = dates_.find(Book); it != dates_.end()) return it->second;
    // The right side is evaluated first, so a lock that fails with an exception leaves no entry in
    // the map and the next call tries again.
    return dates_[Book] = Entries.LockBookDateActual(Book);
}

TDateTime TBuhOper::LockBookDateActual(int Book) {
    if (Book <= 0) return GetBookDateActual(Book);
    // Allows accepts whatever the row holds, because the lock and the date are wanted here and no
    // state of the book is a reason to refuse.
    const TSelectedRows book = RequireLockedState(
        shop_.Connection(), {.Table = "BuhBooks",
                             .KeyColumn = "Id",
                             .Key = qx::db::Value(Book),
                             .Columns = "DateActual",
                             .Allows = [](const TSelectedRows&) { return true; },
                             .Refusal = {},
                             .Busy = "Бухгалтерская книга обрабатывается на другой рабочей станции. Повторите попытку "
                                     "позже"});
    const TDateTime date =
        book.Empty() || book.First("DateActual").isNull() ? TDateTime() : book.First("DateActual").asDateTime();
    // Overwrites a date kept earlier, so later checks through GetBookDateActual see the one read
    // under the lock.
    return bookDates_[Book] = date;
}

TDateTime TBuhOper::GetSchetDateActual(int Book, int IdSchet) {
    if (Book <= 0) return ShopDocOf(shop_).GetGlobalDateActual();
    const std::pair<int, int> key{Book, IdSchet};
    if (auto it = schetDates_.find(key); it != schetDates_.end()) return it->second;
    // Stays the empty date when the account has no row of its own, and the book's date then wins
    // below.
    TDateTime own;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT DateActual FROM BuhActualBySchet WHERE IdBook = :IdBook AND IdSchet = :IdSchet");
        q.ParamByName("IdBook") = Book;
        q.ParamByName("IdSchet") = IdSchet;
        q.open();
        if (!q.isEmpty()) own = qx::db::dateOf(q, "DateActual");
    }
    // An account can only tighten the book's limit. With the book at 01.01.2025 and the account at
    // 01.03.2025 the result is 01.03.2025; an account date of 01.12.2024 gives 01.01.2025.
    const TDateTime date = std::max(own, GetBookDateActual(Book));
    schetDates_[key] = date;
    return date;
}

bool TBuhOper::CheckBookDateActual(int Book, bool ShowMessage, TDateTime Date) {
    if (Book <= 0) return false;
    const TDateTime actual = GetBookDateActual(Book);
    // The date of actuality itself is still open: with 01.01.2025 an entry of that day passes and
    // one of 31.12.2024 is refused.
    if (!(Date < actual)) return true;
    if (ShowMessage) ShowWarning(BookDateActualWarning(actual));
    return false;
}

std::string BookDateActualWarning(TDateTime Actual) {
    return "Дата актуальности бухгалтерской книги " + quotedDate(Actual) + ". Нельзя менять проводки с меньшей датой";
}

// Both maps have to go together, since a kept account date already has the book's date worked into
// it.
void TBuhOper::ClearDateActualCache() {
    bookDates_.clear();
    schetDates_.clear();
}

// ---------------------------------------------------------------------------
// Entry checks and deletion

bool TBuhOper::CheckOper(const qx::db::DataSet& DataSet, std::string& ErrorText, bool CheckManual) {
    ErrorText.clear();
    // This case returns true with a text set, so callers must go by the result and not by whether
    // ErrorText is empty.
    if (!DataSet.active() || DataSet.eof()) {
        ErrorText = "Проводка уже удалена";
        return true;
    }
    if (qx::db::intOf(DataSet, "Id") <= 0) {
        ErrorText = "Записи с ID <= 0 не обрабатываются";
        return false;
    }
    if (CheckManual && qx::db::intOf(DataSet, "IsManual") == 0) {
        ErrorText = "Запрещено редактировать/ удалять проводоки, сгенерированные по документу";
        return false;
    }
    const int book = qx::db::intOf(DataSet, "IdBook");
    const TDateTime date = qx::db::dateOf(DataSet, "DateOper");
    // Called without a message box, because the reason travels in ErrorText and the caller decides
    // how to show it.
    if (!CheckBookDateActual(book, false, date)) {
        ErrorText = "Дата проводки " + quotedDate(date) + " меньше даты актуальности " +
                    quotedDate(GetBookDateActual(book));
        return false;
    }
    const struct {
        const char* column;
        const char* side;
    } sides[] = {{"DtSchet", " меньше даты актуальности счета по дебету "}, {"KtSchet", " меньше даты актуальности счета по кредиту "}};
    for (const auto& s : sides) {
        const int schet = qx::db::intOf(DataSet, s.column);
        // A one-sided entry has no account on the other side, so there is no date to compare
        // there.
        if (schet <= 0) continue;
        const TDateTime actual = GetSchetDateActual(book, schet);
        if (date < actual) {
            ErrorText = "Дата проводки " + quotedDate(date) + s.side + quotedDate(actual);
            return false;
        }
    }
    return true;
}

bool TBuhOper::CheckOperById(int Id, std::string& ErrorText, bool CheckManual) {
    ClearDateActualCache();
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM BuhOper WHERE Id = :Id");
    OpenByParam(&q, "Id", Variant(Id));
    // An id that finds no row gives an empty dataset, which CheckOper passes as already deleted.
    return CheckOper(q, ErrorText, CheckManual);
}

bool TBuhOper::CheckByDoc(int IdMain, std::string& ErrorText, bool CheckManual) {
    ErrorText.clear();
    if (IdMain <= 0) return false;
    ClearDateActualCache();
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM BuhOper WHERE BuhOper.IdMain = :IdMain ORDER BY BuhOper.Id");
    OpenByParam(&q, "IdMain", Variant(IdMain));
    // Stops at the first refusal, leaving its reason in ErrorText. A document without entries
    // never enters the loop and passes.
    for (; !q.eof(); q.next())
        if (!CheckOper(q, ErrorText, CheckManual)) return false;
    return true;
}

bool TBuhOper::DeleteByDoc(int IdMain, std::string& ErrorText, bool CheckManual, bool SkipManual) {
    ErrorText.clear();
    if (IdMain <= 0) return false;
    ClearDateActualCache();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // Every entry is checked before the first goes, so that a refusal
        // leaves the document's entries whole.
        std::vector<int> ids;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("SELECT * FROM BuhOper WHERE IdMain = :IdMain ORDER BY Id");
            OpenByParam(&q, "IdMain", Variant(IdMain));
            for (; !q.eof(); q.next()) {
                // Skipping comes before the check, so a manual entry that stays cannot block the
                // deletion, even when its date is closed. With entries 5, 6 and 7 where 6 is
                // manual, SkipManual collects 5 and 7.
                if (SkipManual && qx::db::intOf(q, "IsManual") == 1) continue;
                if (!CheckOper(q, ErrorText, CheckManual)) return false;
                ids.push_back(qx::db::intOf(q, "Id"));
            }
        }
        TcsViewQuery del;
        del.SetSQLConnection(&shop_.Connection());
        del.SetSQL("DELETE FROM BuhOper WHERE Id = :Id");
        // Deletes just the ids that passed the check, not everything under IdMain, which would
        // take the skipped manual entries as well.
        for (int id : ids) {
            del.ParamByName("Id") = id;
            del.ExecSQL();
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // A failure in reading, deleting or committing ends here as false with its text, so
        // callers handle it like a refusal.
        ErrorText = e.what();
        return false;
    }
}

int TBuhOper::CountByDoc(int IdMain) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT COUNT(*) AS Cnt FROM BuhOper WHERE IdMain = :IdMain");
    OpenByParam(&q, "IdMain", Variant(IdMain));
    return q.isEmpty() ? 0 : q["Cnt"].asInteger();
}

// ---------------------------------------------------------------------------
// Windows

TBuhOperWindows& BuhOperWindows() {
    // One table for the whole program, made on first use; a module fills in the openers it has and
    // the others stay empty.
    static TBuhOperWindows windows;
    return windows;
}

bool TBuhOper::openReestr(bool AskFiltr, int IdMain) {
    const TBuhOperWindows& w = BuhOperWindows();
    if (!w.Reestr) {
        ShowInfo("Модуль <Бухгалтерия: журнал проводок> в системе не подключен");
        return false;
    }
    // The book and section are copied into the request, so changing IdBook or CodeReestr
    // afterwards does not alter the request already passed.
    return w.Reestr(shop_, {.AskFiltr = AskFiltr, .IdMain = IdMain, .IdBook = IdBook, .CodeReestr = CodeReestr});
}

bool TBuhOper::ShowReestr() {
    bool ask = false;
    // The filter setting belongs to a book, so with no current book, or one whose row is gone, the
    // register opens without asking.
    if (IdBook > 0) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT AskFiltr FROM BuhBooks WHERE Id = :Id");
        OpenByParam(&q, "Id", Variant(IdBook));
        ask = !q.isEmpty() && qx::db::intOf(q, "AskFiltr") == 1;
    }
    return openReestr(ask, 0);
}

bool TBuhOper::ShowReestrByDoc(int IdMain) { return openReestr(false, IdMain); }

bool TBuhOper::ShowSaldo() {
    const TBuhOperWindows& w = BuhOperWindows();
    if (!w.Saldo) {
        ShowInfo("Модуль <Бухгалтерия: вступительный баланс> в системе не подключен");
        return false;
    }
    return w.Saldo(shop_, IdBook);
}

int TBuhOper::ShowDateActual(int Book, int IdTreeTask) {
    const TBuhOperWindows& w = BuhOperWindows();
    if (!w.DateActual) {
        ShowInfo("Модуль <Бухгалтерия: даты актуальности> в системе не подключен");
        // 0 stands in for the modal result when there is no window to run.
        return 0;
    }
    // Uses the book passed in, unlike ShowSaldo and the register, which go by the current IdBook.
    return w.DateActual(shop_, Book, IdTreeTask);
}
