/*
 * Writes and removes accounting entries in the BuhOper table. Saving and the three kinds of
 * deletion follow one path: open a transaction, lock the actuality date of the book, run the
 * checks, execute the statement, log the action and commit. The order matters, because a check
 * made before the lock could be outdated by the time the row changes. Refusals come back as values
 * or texts and leave before the commit, while a database error from a statement travels on as an
 * exception, except in the deletion by document, which turns it into a protocol line.
 */
#include "bookkeeping/BuhOperEdit.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <stdexcept>

namespace {

constexpr int kEntriesRegister = 321;
constexpr const char* kEntriesTable = "BUHOPER";

std::string operDateText(TDateTime Date) { return "\"" + DateToStrOrEmpty(Date) + "\""; }

// Without a current user nothing is logged, and the write it describes still goes ahead.
void logAction(TShop& Shop, int Id, int Action, const std::string& Text) {
    if (Shop.User) Shop.User->WriteDocAction(kEntriesRegister, Id, Action, kEntriesTable, Text, 0);
}

// One statement of the operation's transaction.
int64_t execute(TShop& Shop, const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    // The deletions of single and marked entries read a zero here as "no row matched" and then
    // skip the log.
    return q.ExecSQL();
}

// The entry's text on one line, as wide as its column.
std::string entryName(TShop& Shop, const std::string& Text) {
    // The pair is replaced first so that a Windows line break becomes one space: "a\r\nb" gives "a
    // b", where the loop below alone would give two spaces. The loop then handles lone CR or LF
    // characters.
    std::string name = ReplaceAllText(Text, "\r\n", " ");
    for (char& c : name)
        if (c == '\r' || c == '\n') c = ' ';
    // If the column width can't be found or isn't positive, the text goes on uncut.
    int width = 0;
    if (Shop.GetFieldLength("BuhOper", "Name", width) && width > 0) name = StrLeft(name, width);
    return name;
}

}  // namespace

std::optional<TBuhOperRefusal> CheckOperAccounts(const TBuhOperAccount& Dt, int DtAnalitic,
                                                 const TBuhOperAccount& Kt, int KtAnalitic) {
    using F = TBuhOperField;
    auto refuse = [](const char* Text, F Focus) { return std::optional<TBuhOperRefusal>({Text, Focus}); };
    // Negative ids are dealt with first, so the rules below see just 0 (no account) or a real id.
    if (Dt.Id < 0) return refuse("Укажите счет по дебету", F::DtSchet);
    if (Kt.Id < 0) return refuse("Укажите счет по кредиту", F::KtSchet);
    // With both sides empty the user is sent to the debit field, the first of the two.
    if (Dt.Id == 0 && Kt.Id == 0) return refuse("Укажите счет по дебету", F::DtSchet);
    // A balance account on the debit side with credit 0 is refused here, while an off-balance
    // account with credit 0 passes both this rule and its mirror below.
    if (Dt.Id > 0 && Dt.IsBalans && Kt.Id == 0) return refuse("Укажите счет по кредиту", F::KtSchet);
    if (Kt.Id > 0 && Kt.IsBalans && Dt.Id == 0) return refuse("Укажите счет по дебету", F::DtSchet);
    if (Dt.Id > 0 && Kt.Id > 0 && Dt.IsBalans != Kt.IsBalans)
        return refuse("Балансовый счет не может коореспондировать с забалансовым", Dt.IsBalans ? F::KtSchet : F::DtSchet);
    // An analytic record is demanded just when the account names an analytic reference. A record
    // id given for an account without one is not refused.
    if (Dt.Id > 0 && Dt.Analitic > 0 && DtAnalitic <= 0) return refuse("Укажите аналитику по дебету", F::DtAnalitic);
    if (Kt.Id > 0 && Kt.Analitic > 0 && KtAnalitic <= 0) return refuse("Укажите аналитику по кредиту", F::KtAnalitic);
    return std::nullopt;
}

std::string SchetDateActualWarning(TDateTime DateOper, bool Debit, TDateTime Actual) {
    return "Дата проводки " + operDateText(DateOper) +
           (Debit ? " меньше даты актуальности счета по дебету " : " меньше даты актуальности счета по кредиту ") +
           operDateText(Actual);
}

TBuhOperAccount ReadOperAccount(TShop& Shop, int IdSchet) {
    TBuhOperAccount a;
    a.Id = IdSchet;
    // Ids of 0 and below need no query: 0 stays "no account" and a negative id stays "unknown",
    // which is how CheckOperAccounts tells them apart.
    if (IdSchet <= 0) return a;
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT IsBalans, Analitic FROM BuhPlanSchet WHERE Id = :Id");
    OpenByParam(&q, "Id", Variant(IdSchet));
    if (q.isEmpty()) {
        // Turning a missing row into -1 makes CheckOperAccounts refuse it just like a mistyped
        // code.
        a.Id = -1;
        return a;
    }
    a.IsBalans = qx::db::intOf(q, "IsBalans") == 1;
    a.Analitic = qx::db::intOf(q, "Analitic");
    return a;
}

namespace {

// The book of a stored entry held in the running transaction, as the
// closing of the books holds it: an entry is changed or deleted only while
// no closing moves the book's date past it.
void holdBookOf(TShop& Shop, int IdEntry) {
    const qx::db::Value book =
        SelectOneValue(Shop.DatabaseName(), "SELECT IdBook FROM BuhOper WHERE Id = :Id", {{"Id", qx::db::Value(IdEntry)}});
    // No book found, for example because the entry has already gone, means no lock and no error;
    // the caller's own checks decide what follows. A failure to lock is thrown, and the callers
    // turn it into a refusal text.
    if (!book.isNull() && book.asInt64() > 0) Shop.Service<TBuhOper>().LockBookDateActual(int(book.asInt64()));
}

} // namespace

std::optional<TBuhOperRefusal> SaveBuhOper(TShop& Shop, TBuhOperRecord& Oper, bool IsNew) {
    using F = TBuhOperField;
    TBuhOper& entries = Shop.Service<TBuhOper>();
    OwnGlobalTransaction tx(Shop.Connection());
    // Cached dates are dropped before the checks, so that a date moved elsewhere since the last
    // read is seen.
    entries.ClearDateActualCache();
    const int book = Oper.IdBook;
    if (book <= 0) return TBuhOperRefusal{std::string("Не настроен список бухгалтерских книг") + kBooksPlace, F::DateOper};
    try {
        entries.LockBookDateActual(book);
        // The stored entry may belong to another book than the one Oper names, so the book of the
        // stored row is held as well.
        if (!IsNew) holdBookOf(Shop, Oper.Id);
    } catch (const std::exception& e) {
        return TBuhOperRefusal{e.what(), F::None};
    }
    if (!entries.CheckBookDateActual(book, false, Oper.DateOper))
        return TBuhOperRefusal{BookDateActualWarning(entries.GetBookDateActual(book)), F::DateOper};
    for (const auto& [schet, debit] : {std::pair{Oper.DtSchet, true}, {Oper.KtSchet, false}}) {
        // A side that is empty or unknown has no date to compare; whether it is acceptable is left
        // to CheckOperAccounts below.
        if (schet <= 0) continue;
        const TDateTime actual = entries.GetSchetDateActual(book, schet);
        // The comparison is strict: with an account actual from 10 March, an entry of 10 March
        // passes and one of 9 March is refused.
        if (Oper.DateOper < actual)
            return TBuhOperRefusal{SchetDateActualWarning(Oper.DateOper, debit, actual), F::DateOper};
    }
    if (auto refusal = CheckOperAccounts(ReadOperAccount(Shop, Oper.DtSchet), Oper.DtAnalitic,
                                         ReadOperAccount(Shop, Oper.KtSchet), Oper.KtAnalitic))
        return refusal;
    if (!IsNew) {
        // The entry as it is stored now: it may have gone, or a date of
        // actuality may have passed it since the change began.
        TcsViewQuery stored;
        stored.SetSQLConnection(&Shop.Connection());
        stored.SetSQL("SELECT * FROM BuhOper WHERE Id = :Id");
        OpenByParam(&stored, "Id", Variant(Oper.Id));
        if (stored.isEmpty()) return TBuhOperRefusal{"Проводка уже удалена", F::None};
        std::string reason;
        if (!entries.CheckOper(stored, reason, entries.DontEditOperByDoc)) return TBuhOperRefusal{reason, F::None};
    }

    // Done after the last refusal, so a refused record keeps its name as the user typed it.
    Oper.Name = entryName(Shop, Oper.Name);
    // These values serve both statements. The dates lose their time because the balance queries
    // compare DateOper with whole days: an entry stored at 15:00 on 31 March would fall outside
    // "DateOper <= 31 March".
    const std::vector<std::pair<std::string, qx::db::Value>> edited = {
        {"Id", Oper.Id},
        {"DateOper", Oper.DateOper.datePart()},
        {"DateDoc", Oper.DateDoc.datePart()},
        {"NDoc", Oper.NDoc},
        {"Name", Oper.Name},
        {"Description", Oper.Description},
        {"DtSchet", Oper.DtSchet},
        {"KtSchet", Oper.KtSchet},
        {"DtAnalitic", Oper.DtAnalitic},
        {"KtAnalitic", Oper.KtAnalitic},
        {"Summa", Oper.Summa}};
    if (IsNew) {
        auto params = edited;
        // Book, document, manual mark and currency figures are set at insertion and are absent
        // from the UPDATE, so a change can't move an entry to another book or document.
        params.insert(params.end(), {{"IdBook", Oper.IdBook},
                                     {"IdMain", Oper.IdMain},
                                     {"IsManual", Oper.IsManual},
                                     {"SummaV", Oper.SummaV},
                                     {"CursV", Oper.CursV},
                                     {"IdValuta", Oper.IdValuta}});
        execute(Shop,
                "INSERT INTO BuhOper (Id, IdBook, IdMain, IsManual, DateOper, DateDoc, NDoc, Name, Description, "
                "DtSchet, KtSchet, DtAnalitic, KtAnalitic, Summa, SummaV, CursV, IdValuta) VALUES (:Id, :IdBook, "
                ":IdMain, :IsManual, :DateOper, :DateDoc, :NDoc, :Name, :Description, :DtSchet, :KtSchet, "
                ":DtAnalitic, :KtAnalitic, :Summa, :SummaV, :CursV, :IdValuta)",
                params);
    } else {
        execute(Shop,
                "UPDATE BuhOper SET DateOper = :DateOper, DateDoc = :DateDoc, NDoc = :NDoc, Name = :Name, "
                "Description = :Description, DtSchet = :DtSchet, KtSchet = :KtSchet, DtAnalitic = :DtAnalitic, "
                "KtAnalitic = :KtAnalitic, Summa = :Summa WHERE Id = :Id",
                edited);
    }
    // In the calls here the action code is 2 for an added entry, 1 for a changed one and 3 for a
    // deleted one.
    logAction(Shop, Oper.Id, IsNew ? 2 : 1,
              IsNew ? "Добавлена проводка в реестре" : "Отредактирована проводка в реестре");
    tx.commit();
    return std::nullopt;
}

bool DeleteBuhOper(TShop& Shop, int Id, bool CheckManual, std::string& ErrorText) {
    TBuhOper& entries = Shop.Service<TBuhOper>();
    OwnGlobalTransaction tx(Shop.Connection());
    try {
        // The lock comes before CheckOperById, so the book's date can't move between the check and
        // the deletion.
        holdBookOf(Shop, Id);
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    if (!entries.CheckOperById(Id, ErrorText, CheckManual)) return false;
    if (execute(Shop, "DELETE FROM BuhOper WHERE Id = :Id", {{"Id", Id}}) != 0)
        logAction(Shop, Id, 3, "Удалена проводка из реестра");
    tx.commit();
    return true;
}

TBuhOperBatchResult DeleteBuhOpers(TShop& Shop, const std::vector<int>& Ids, bool CheckManual,
                                   const std::function<void(int Processed, int Deleted)>& Progress) {
    TBuhOper& entries = Shop.Service<TBuhOper>();
    TBuhOperBatchResult r;
    OwnGlobalTransaction tx(Shop.Connection());
    for (int id : Ids) {
        // Called before the counter moves: for three ids the callback sees Processed as 0, 1 and
        // 2. The final totals are in the result alone.
        if (Progress) Progress(r.Processed, r.Deleted);
        ++r.Processed;
        std::string reason;
        try {
            holdBookOf(Shop, id);
        } catch (const std::exception& e) {
            r.Errors.push_back(e.what());
            // A failed lock costs just this entry; the loop goes on with the next.
            continue;
        }
        if (!entries.CheckOperById(id, reason, CheckManual)) {
            r.Errors.push_back(reason);
            continue;
        }
        // An entry that matched no row is neither deleted nor an error, so Processed can exceed
        // Deleted plus the size of Errors.
        if (execute(Shop, "DELETE FROM BuhOper WHERE Id = :Id", {{"Id", id}}) == 0) continue;
        logAction(Shop, id, 3, "Удалена проводка из реестра");
        ++r.Deleted;
        r.DeletedIds.push_back(id);
    }
    // One commit covers the whole batch. An exception from a deletion leaves the function before
    // this point.
    tx.commit();
    return r;
}

std::vector<int> BuhOperIdsByDoc(TShop& Shop, int IdMain, int IdBook) {
    std::vector<int> ids;
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("Select Id from BuhOper where idMain = :IdMain and IdBook = :IdBook ORDER BY Id");
    q.ParamByName("IdMain") = IdMain;
    q.ParamByName("IdBook") = IdBook;
    q.open();
    for (; !q.eof(); q.next()) ids.push_back(qx::db::intOf(q, "Id"));
    return ids;
}

TBuhOperDocResult DeleteBuhOpersByDoc(TShop& Shop, int IdMain, int IdBook, bool CheckManual) {
    TBuhOper& entries = Shop.Service<TBuhOper>();
    TBuhOperDocResult r;
    OwnGlobalTransaction tx(Shop.Connection());
    // All the ids come from this one book, so a single lock replaces the lock per entry used by
    // the other deletions.
    if (IdBook > 0) {
        try {
            entries.LockBookDateActual(IdBook);
        } catch (const std::exception& e) {
            r.Protocol.push_back(e.what());
            return r;
        }
    }
    // Read after the lock. The order by Id gives each entry the number it carries in the protocol.
    const std::vector<int> ids = BuhOperIdsByDoc(Shop, IdMain, IdBook);
    auto line = [](size_t Number, int Id, const std::string& Text) {
        return "Проводка # " + std::to_string(Number) + "(ID = " + std::to_string(Id) + ").  " + Text;
    };
    // Every entry is checked before the first goes: a document keeps all
    // its entries or loses them all.
    for (size_t i = 0; i < ids.size(); ++i) {
        std::string reason;
        // The loop doesn't stop at the first refusal, so the protocol lists all the refused
        // entries at once.
        if (!entries.CheckOperById(ids[i], reason, CheckManual)) r.Protocol.push_back(line(i + 1, ids[i], reason));
    }
    if (!r.Protocol.empty()) return r;
    for (size_t i = 0; i < ids.size(); ++i) {
        try {
            execute(Shop, "DELETE FROM BuhOper WHERE Id = :Id", {{"Id", ids[i]}});
        } catch (const std::exception&) {
            // Undoes the deletions already made in this loop. If the third of five entries fails,
            // Deleted drops from 2 to 0 and the protocol holds one line, for number 3.
            tx.rollback();
            r.Deleted = 0;
            r.Protocol = {line(i + 1, ids[i], "Ошибка при выполнении запроса на удаление проводки.")};
            return r;
        }
        logAction(Shop, ids[i], 3, "Удалена проводка из реестра по кл. Ctrl+F8");
        ++r.Deleted;
    }
    tx.commit();
    return r;
}
