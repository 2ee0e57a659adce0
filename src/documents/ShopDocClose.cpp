// Closing, reopening and deleting documents (TShopDoc). Each runs in one
// transaction (the caller's when one is open, else its own), starts by
// locking the header and checking its status there, and rolls everything
// back on any failure.

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "core/data/Module.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/DocumentsSchema.h"
#include "documents/ShopDoc.h"
#include "trade/core/ShopScreen.h"
#include "documents/ShopDocPost.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "userfields/FieldDefinitions.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// A column that is absent from the result set and one that holds NULL both read as 0.0. In
// deleteSteps a header without a returned sum therefore passes the "> 0" refusals instead of
// raising an error.
double closeFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Calls the StepProbe hook, when one is set, with the name of the step about to run or to commit.
// The call sites sit inside open transactions and try blocks, so an exception thrown by the hook
// takes the same path as a failure of the step itself.
void closeProbe(std::string_view Step) {
    if (const auto& p = DocPostingLinks().StepProbe) p(Step);
}

// A refusal or a failed step of a deletion: its message, the transaction
// rolled back.
struct DeleteRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Moves a document from status 1 to 2. The outcome is reported through ErrorText alone: empty on
// return means closed. The status is tested twice, first on the header as read, to give a readable
// refusal, then in the WHERE of the UPDATE, which is the test that holds against other
// workstations.
void TShopDoc::CloseDoc(int IdDoc, int IdReestr, bool Lock, const std::string& Note, std::string& ErrorText) {
    ErrorText.clear();
    bool locked = false;
    try {
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (IdDoc <= 0 || h.isEmpty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc);
            if (IdDoc > 0) ErrorText += std::string("\r") + "(Возможно удален с другой рабочей станции)";
            return;
        }
        std::string caption;
        GetDocCaption(h, caption);
        if (qx::db::intOf(h, "Status") != 1) {
            ErrorText = caption + ":" + "\r" + "Обрабатываются только документы в статусе <Чистовик>";
            return;
        }
        // Nothing reads the header query after this point; the caption needed for the lock message
        // has already been built from it.
        h.close();
        if (Lock) {
            if (!shop_.LockDoc("Main", IdDoc, true, 0)) {
                ErrorText = caption + ":" + "\r" + "Документ заблокирован";
                return;
            }
            // Set after LockDoc has succeeded, so the release at the end drops a lock this call
            // took and leaves alone one that was refused or not requested.
            locked = true;
        }
        {
            // The inner block ends the transaction object before UnLockDoc runs. Whoever takes the
            // document lock next does not meet this call's unfinished work.
            OwnGlobalTransaction tx(shop_.Connection());
            int64_t moved = 0;
            const THeldRow header = DocHeaderRow(IdDoc);
            // Two stations may both have read status 1. The first UPDATE turns it into 2; the
            // second then matches no row, moved stays 0, and the caller is told that the status
            // changed elsewhere. A database error recognised by IsChangedElsewhereError gives the
            // same text, so both forms of the race look alike to the user.
            if (!exec("UPDATE Main SET Status = 2 WHERE Id = :Id AND Status = 1", {{"Id", IdDoc}}, &moved, &header)) {
                ErrorText = IsChangedElsewhereError(LastError)
                                ? std::string(kDocStatusChangedElsewhere)
                                : "Ошибка при выполнении запроса по изменению статуса в БД: \r" + LastError;
            } else if (moved == 0) {
                ErrorText = kDocStatusChangedElsewhere;
            } else {
                closeProbe("close");
                // The action is written before the commit: if writing it throws, the commit is not
                // reached and the status change does not stand without its log entry. With no User
                // the document is closed without one.
                if (shop_.User) shop_.User->WriteDocAction(IdReestr, IdDoc, 5, "Main", Note, 0);
                tx.commit();
            }
        }
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere)
                                            : "Закрытие документа завершено с ошибкой. Текст ошибки: \r" +
                                                  std::string(e.what());
    }
    if (locked) shop_.UnLockDoc("Main", IdDoc);
}

// The reverse of CloseDoc, from status 2 to 1, with the same double status test and the same
// reporting through ErrorText. It differs in also removing accounting entries that may exist only
// while the document is closed, so a failure there has to undo the status change too.
void TShopDoc::ReopenDoc(int IdDoc, int IdReestr, bool Lock, const std::string& Note, std::string& ErrorText) {
    ErrorText.clear();
    bool locked = false;
    // Declared outside the try so that the handler can still put the document's caption before the
    // text of an exception.
    std::string caption;
    try {
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (IdDoc <= 0 || h.isEmpty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc);
            if (IdDoc > 0) ErrorText += " (Возможно удален с другой рабочей станции)";
            return;
        }
        GetDocCaption(h, caption);
        if (qx::db::intOf(h, "Status") != 2) {
            ErrorText = caption + ":" + "\r" + "Обрабатываются только документы в статусе <Закрыт>";
            return;
        }
        h.close();
        if (Lock) {
            if (!shop_.LockDoc("Main", IdDoc, true, 0)) {
                ErrorText = caption + ":" + "\r" + "Документ заблокирован";
                return;
            }
            locked = true;
        }
        OwnGlobalTransaction tx(shop_.Connection());
        int64_t moved = 0;
        const THeldRow header = DocHeaderRow(IdDoc);
        // The WHERE on status 2 makes a second, simultaneous reopening match no row. It also keeps
        // the entry removal below from running for a document this call did not move.
        if (!exec("UPDATE Main SET Status = 1 WHERE Id = :Id AND Status = 2", {{"Id", IdDoc}}, &moved, &header)) {
            ErrorText = IsChangedElsewhereError(LastError) ? std::string(kDocStatusChangedElsewhere)
                                                 : caption + ":" + "\r" +
                                                       "Ошибка при выполнении запроса по изменению статуса в БД: " +
                                                       "\r" + LastError;
        } else if (moved == 0) {
            ErrorText = kDocStatusChangedElsewhere;
        } else {
            const TDocPostingLinks& links = DocPostingLinks();
            // When no EntrySettings link is installed the defaults of TDocEntrySettings decide
            // whether entries follow the document.
            const TDocEntrySettings entries = links.EntrySettings ? links.EntrySettings(shop_) : TDocEntrySettings{};
            std::string error;
            // Entries made only for closed documents go when the document
            // is open again, in this same transaction.
            const bool entriesFollow = entries.MinStatusForGenOper > 1 && entries.DontEditOperByDoc;
            closeProbe("entries");
            // The entries are deleted first and their state is reset after that. A link that is
            // not installed counts as nothing to do, while an installed one that returns false
            // ends the chain before the commit, so the document remains closed.
            if (entriesFollow && links.DeleteEntriesByDoc && !links.DeleteEntriesByDoc(shop_, IdDoc, true, error)) {
                ErrorText = caption + ":" + "\r" + "Ошибка при удалении проводок по документу: " + "\r" + error;
            } else if (entriesFollow && links.SetBuhState && !links.SetBuhState(shop_, 0, IdDoc, error)) {
                ErrorText = caption + ":" + "\r" + "Ошибка при изменении статуса актуальности проводок: " + "\r" + error;
            } else {
                closeProbe("reopen");
                if (shop_.User) shop_.User->WriteDocAction(IdReestr, IdDoc, 6, "Main", Note, 0);
                tx.commit();
            }
        }
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : caption + ":" + "\r" + e.what();
    }
    if (locked) shop_.UnLockDoc("Main", IdDoc);
}

// Answers whether deletion is refused, changing nothing; on true ErrorText is empty. The answer
// can go stale as soon as it is given, so deleteSteps asks again inside its own transaction, after
// the header has been locked.
bool TShopDoc::CheckCanDelete(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TcsViewQuery h;
        h.SetSQLConnection(&shop_.Connection());
        h.SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
        OpenByParam(&h, "IdDoc", Variant(IdDoc));
        if (IdDoc <= 0 || h.isEmpty()) {
            ErrorText = "Документ не найден в базе данных (IdDoc=" + std::to_string(IdDoc);
            return false;
        }
        // Status 1 passes here and is refused later by deleteSteps, which requires 0. A caller
        // must not take true to mean that the document is a draft.
        if (qx::db::intOf(h, "Status") >= 2) {
            ErrorText = "Документ в статусе <Закрыт>";
            return false;
        }
        const int isInvoice = qx::db::intOf(h, "IsInvoice");
        ErrorText = deleteDateRefusal(h);
        if (!ErrorText.empty()) return false;
        // An order is held back while warehouse shipping orders refer to it and are unfinished. A
        // missing status counts as 0, hence unfinished; 2 and above no longer block. Numbers are
        // gathered into one message, so two orders 12 and 15 read "12 , 15".
        if (isInvoice == 1 && shop_.UseStoreHouse) {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("select distinct s.NDoc from StoreHouse_OrderRows r\n"
                     "left outer join StoreHouse_Orders s on s.id = r.IdOrder\n"
                     "where r.IDDOCINVOICE = :IdDoc and coalesce(s.status,0) < 2");
            OpenByParam(&q, "IdDoc", Variant(IdDoc));
            std::string numbers;
            for (; !q.eof(); q.next()) numbers += (numbers.empty() ? "" : " , ") + Trim(q.field(0).asString());
            if (!numbers.empty()) {
                ErrorText = "\rНайдены незавершенные распоряжения на отгрузку № ( " + numbers + " )";
                return false;
            }
        }
        const TDocPostingLinks& links = DocPostingLinks();
        // Without a CountEntries link the count is 0 and entries do not hold the deletion back.
        const int entries = links.CountEntries ? links.CountEntries(shop_, IdDoc) : 0;
        if (entries > 0) {
            ErrorText = "По документу сфомировано " + std::to_string(entries) + " проводок";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Returns the reason the document's date forbids deletion, or an empty string when it does not.
// The document's own values come from H, whereas the limits are looked up at the time of the call.
// That is what lets deleteSteps call it a second time with the same header and get a fresh answer.
std::string TShopDoc::deleteDateRefusal(const qx::db::DataSet& H) {
    const TDateTime date = H["DateDoc"].asDateTime();
    const DateRefusal refusal = DateActualRefusal(qx::db::intOf(H, "IsInvoice"), date, qx::db::intOf(H, "IdType1"),
                                                  qx::db::intOf(H, "IdSpr1"), qx::db::intOf(H, "IdType2"),
                                                  qx::db::intOf(H, "IdSpr2"));
    // The global limit is worded here because its message shows both the document's date and the
    // limit; the other refusals take their text from DateActualRefusalText.
    if (refusal == DateRefusal::Global)
        return "Дата документа \"" + FormatDateTime("dd/mm/yyyy", date) + "\" меньше " + "даты актуальности \"" +
               FormatDateTime("dd/mm/yyyy", GetGlobalDateActual()) + "\"";
    return DateActualRefusalText(refusal);
}

// Archives the header by copying the columns Main and Del_Main share. If Main has ID, NDOC and
// EXTRA while Del_Main has ID and NDOC, the list is "ID, NDOC". A column added to Main alone is
// therefore dropped silently from the archive. Failures are thrown, not returned.
void TShopDoc::CopyHeaderToDelMain(int IdDoc) {
    TqxSqlConnection& conn = shop_.Connection();
    // The columns both tables have (Main may have grown link columns that
    // the copies do not keep).
    std::vector<std::string> del;
    for (const TCatalogueField& f : CatalogueFields(conn, "DEL_MAIN")) del.push_back(f.Name);
    std::string columns;
    // The list is built once and used for both the INSERT and the SELECT, so each value lands in
    // the column of the same name even when the two tables order their columns differently.
    for (const TCatalogueField& f : CatalogueFields(conn, "MAIN"))
        if (std::find(del.begin(), del.end(), f.Name) != del.end()) columns += (columns.empty() ? "" : ", ") + f.Name;
    // An empty list would produce a malformed INSERT, so it is stopped here with a message that
    // names the cause.
    if (columns.empty()) throw std::runtime_error("Del_Main: нет общих полей с Main");
    if (!exec("INSERT INTO Del_Main (" + columns + ")\nSELECT " + columns + " FROM Main WHERE Id = :Id AND Id <> 0",
              {{"Id", IdDoc}}))
        throw std::runtime_error(LastError);
}

// Deletes the document's rows from its detail tables, leaving the header. On false the reason is
// in LastError. Called from deleteSteps it works within the transaction DeleteDoc opened, and some
// of the tables are already empty by then, which is harmless because a DELETE that matches nothing
// still succeeds.
bool TShopDoc::DeleteDocRows(int IdDoc) {
    LastError.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // The table names are fixed literals, which is why they can be joined into the SQL text;
        // the id is passed as a parameter. The first failure returns before the commit, with
        // LastError left as exec set it.
        for (const char* table :
             {"doc", "doc_Z", "DocByBatch", "DocByCell", "TempKartByCell", "TempKart", "TempKartByBatch"})
            if (!exec(std::string("DELETE FROM ") + table + "\nWHERE IdDoc = :IdDoc", {{"IdDoc", IdDoc}})) return false;
        // Kept out of the loop because this table refers to the document through IdMain instead of
        // IdDoc.
        if (!exec("DELETE FROM ModelCalcValue\nWHERE IdMain = :IdDoc", {{"IdDoc", IdDoc}})) return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Owns the transaction, the wait window and the error reporting of a deletion, while deleteSteps
// holds the rules and the work. It returns true after a successful commit; otherwise ErrorText
// carries the reason.
bool TShopDoc::DeleteDoc(int IdDoc, int IdReestr, const std::string& Note, std::string& ErrorText,
                         bool ShowProgress) {
    ErrorText.clear();
    TqxSqlConnection& conn = shop_.Connection();
    bool result = false;
    std::string caption;
    try {
        OwnGlobalTransaction tx(conn);
        // The header is locked first while it is a draft: a posting or a
        // deletion on another workstation now waits, or this one does.
        int64_t locked = 0;
        const THeldRow header = DocHeaderRow(IdDoc);
        // The UPDATE changes no value; it is there to take the row. Matching no row is not an
        // error at this point: deleteSteps then reads the header and refuses with a proper
        // message, whether the document is missing or is no longer a draft.
        if (!exec("UPDATE Main SET Status = Status WHERE Id = :Id AND Status = 0", {{"Id", IdDoc}}, &locked, &header)) {
            if (IsChangedElsewhereError(LastError)) throw DeleteRefused(kDocStatusChangedElsewhere);
            throw std::runtime_error(LastError);
        }
        // The steps of the deletion in a wait window, when the caller asks.
        const std::unique_ptr<TShopWait> wait = ShowProgress ? ShopScreen().Wait() : nullptr;
        // deleteWait_ is a plain pointer to a window owned by this block. It has to be cleared on
        // both the normal and the exceptional way out, before the window is destroyed, or a later
        // message would go through a dangling pointer.
        deleteWait_ = wait.get();
        try {
            result = deleteSteps(IdDoc, IdReestr, Note, caption);
        } catch (...) {
            deleteWait_ = nullptr;
            throw;
        }
        deleteWait_ = nullptr;
        // If the commit itself throws, the handlers below set result back to false, so true is not
        // returned for a deletion that was not stored.
        if (result) tx.commit();
    } catch (const DeleteRefused& e) {
        // Must stand before the handler for std::exception, from which DeleteRefused derives. Its
        // text is already complete, so neither the caption nor the general error prefix is added
        // to it.
        ErrorText = e.what();
        result = false;
    } catch (const std::exception& e) {
        ErrorText += (IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere)
                                              : caption + " Ошибка при удалении документа: " + e.what());
        result = false;
    }
    // The attempt is logged after the rollback, in a transaction of its own
    // (in the caller's when it owns one).
    if (!result && shop_.User) {
        // A failure to log the attempt is swallowed so that it cannot replace the reason already
        // held in ErrorText.
        try {
            shop_.User->WriteDocAction(IdReestr, IdDoc, 3, "Main", "Ошибка при попытке удалить документ", 0);
        } catch (const std::exception&) {
        }
    }
    return result;
}

// The refusals and the steps of a deletion inside its transaction: true when
// the document is gone; a refusal or a failed step raises DeleteRefused.
bool TShopDoc::deleteSteps(int IdDoc, int IdReestr, const std::string& Note, std::string& Caption) {
    // The header is read after DeleteDoc has tried to lock it, and the query stays open to the
    // end: the module steps and the final date check still use it once the row is gone from Main.
    TcsViewQuery h;
    h.SetSQLConnection(&shop_.Connection());
    h.SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
    OpenByParam(&h, "IdDoc", Variant(IdDoc));
    if (h.isEmpty()) throw DeleteRefused("Документ не найден (Id=" + std::to_string(IdDoc) + ")");
    // Filled before the refusals that follow, and handed back through the parameter so that
    // DeleteDoc can name the document in errors that are not refusals.
    Caption = "Док. № " + Trim(h["NDoc"].asString()) + " от " +
                                FormatDateTime("dd.mm.yyyy", h["DateDoc"].asDateTime()) +
                                " (ID=" + std::to_string(IdDoc) + ")";
    const int idMoves = qx::db::intOf(h, "IdMoves");
    const int isInvoice = qx::db::intOf(h, "IsInvoice");
    const int status = qx::db::intOf(h, "Status");
    const int idReestrFields = qx::db::intOf(h, "IdReestrFields");
    const int idReestrFieldsInDoc = qx::db::intOf(h, "IdReestrFieldsInDoc");
    const double summaBack = closeFloat(h, "SummaBack");
    const double kolInvoiceOut = closeFloat(h, "KolInvoiceOut");
    const TDateTime date = h["DateDoc"].asDateTime();
    // Without a kind of movement nothing is read and move keeps its default values.
    Moves move;
    if (idMoves > 0) shop_.ReadMoves(idMoves, move);
    const std::string& caption = Caption;
    // Leaves by exception, so the checks below need no return after calling it.
    auto refuse = [&](const std::string& Text) { throw DeleteRefused(caption + Text); };
    // The SQL passed in must contain :IdDoc, as the document's id is bound under that name.
    auto exists = [&](const std::string& Sql) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        OpenByParam(&q, "IdDoc", Variant(IdDoc));
        return !q.isEmpty();
    };

    std::string check;
    if (!CheckCanDelete(IdDoc, check)) throw DeleteRefused(check);
    if (status != 0) refuse(": Удалять можно только документ со статусом <Черновик>");
    if (!IsGlobalDateActual(isInvoice, date))
        refuse(": Нельзя удалять документы ранее '" + FormatDateTime("dd.mm.yyyy", GetGlobalDateActual()) + "'");
    if (idMoves > 0 && summaBack > 0)
        refuse(": По данной накладной оформлен возврат на сумму " + Currency::fromDouble(summaBack).toFixed(2) +
               " Запрещено удалять документ");
    // Two checks guard an order: this one looks at the quantity kept in the header, and the one on
    // IdDocInvoice looks for rows that really point to it. Either is enough to refuse.
    if (idMoves > 0 && isInvoice == 1 && kolInvoiceOut > 0) refuse(": К заказу привязан документ. Запрещено удалять заказ");
    if (idMoves > 0 && isInvoice != 1 && exists("SELECT FIRST 1 Id FROM Doc WHERE IdDocBack = :IdDoc"))
        refuse(": По данной накладной оформлен возврат. Запрещено удалять документ");
    if (idMoves > 0 && isInvoice == 1 && exists("SELECT FIRST 1 Id FROM Doc WHERE IdDocInvoice = :IdDoc"))
        refuse(": К заказу привязан документ. Запрещено удалять заказ");
    // A kind of movement can name its own link column. A suffix "act" is trimmed and upper-cased,
    // and the rows are searched by IdDocACT. BACK is skipped here, since IdDocBack has its own
    // check and message above for documents that are not orders.
    if (move.DoUse) {
        const std::string suffix = UpperCaseRus(Trim(move.DoFieldNameSuffiks));
        if (!suffix.empty() && suffix != "BACK") {
            // The suffix becomes part of a column name.
            if (!IsValidLinkSuffix(suffix)) refuse(": Недопустимый суффикс полей связи документов: <" + suffix + ">");
            if (exists("SELECT FIRST 1 Id FROM Doc WHERE IdDoc" + suffix + " = :IdDoc"))
                refuse(": По данной накладной оформлен " + move.DoPrim + ". Запрещено удалять документ");
        }
    }
    const TDocPostingLinks& links = DocPostingLinks();
    if (links.HasPaymentLinks && links.HasPaymentLinks(shop_, IdDoc)) refuse(": К документу привязаны платежи");
    const int entries = links.CountEntries ? links.CountEntries(shop_, IdDoc) : 0;
    if (entries >= 1)
        refuse(std::string(": По документу сформировано ") + std::to_string(entries) +
               " проводок. Перед удалением документа удалите проводки");
    // The delete scripts of both field definitions run after the built-in refusals and before
    // anything is removed, so a script still sees the whole document. Setting stop refuses the
    // deletion, with a default text when the script gives no message.
    for (int idDefinition : {idReestrFields, idReestrFieldsInDoc}) {
        if (idDefinition <= 0) continue;
        std::string message;
        bool stop = false;
        shop_.RunOnDeleteScript(IdDoc, "Main", message, stop, idDefinition);
        if (stop) refuse(": " + (message.empty() ? std::string("Отказ от удаления записи") : message));
    }

    // The deletion, step by step; a step that fails names itself.
    auto step = [&](std::string_view Name, const std::string& Failure, const std::function<bool()>& Work) {
        try {
            closeProbe(Name);
            if (!Work()) throw std::runtime_error(LastError);
        } catch (const DeleteRefused&) {
            throw;
        } catch (const std::exception& e) {
            throw DeleteRefused(caption + Failure + e.what());
        }
    };
    auto statement = [&](const std::string& Sql) { return exec(Sql, {{"IdDoc", IdDoc}}); };
    // The steps other modules add, before the deletion and after it; they
    // see the header as it was read above.
    auto moduleSteps = [&](bool Before) {
        try {
            qx::modules::DocumentStepContext context{shop_, IdDoc, h};
            RunModuleDocumentSteps(qx::modules::DocumentOperation::Delete, Before, context);
        } catch (const std::exception& e) {
            throw DeleteRefused(caption + ": " + e.what());
        }
    };
    // Does nothing when DeleteDoc was called without ShowProgress, as deleteWait_ is then null.
    auto say = [&](const char* Text) {
        if (deleteWait_) deleteWait_->ShowMessage(Text);
    };
    moduleSteps(true);
    say("Удаление документа ... ");
    say("Удаление документа ... Запись в архив");
    // Has to come before the header is deleted, because the archive copy is selected from the live
    // row in Main.
    step("archive", ": Ошибка при записи документа в архив: ", [&] {
        if (shop_.User) shop_.User->WriteDocAction(IdReestr, IdDoc, 3, "Main", Note, 0);
        CopyHeaderToDelMain(IdDoc);
        return true;
    });
    say("Удаление документа ... Очистка буфера проводок");
    step("entry buffer", ": Ошибка при удалении проводок из буфера проводок: ",
         [&] { return statement("DELETE FROM BuhOperBuffer WHERE IdMain = :IdDoc"); });
    say("Удаление документа ... Очистка данных по платежам ККМ");
    step("receipt payments", ": Ошибка при удалении данных по платежам ККМ: ",
         [&] { return statement("DELETE FROM main_kkmpaylist WHERE IdMain = :IdDoc"); });
    say("Удаление документа ... Удаление платежей");
    // DeleteByPlat reports through its own string, which is moved into LastError so that step can
    // show it.
    step("payments", ": Ошибка при удалении привязанных платежей ", [&] {
        std::string error;
        if (links.DeleteByPlat && !links.DeleteByPlat(shop_, IdDoc, 0, false, "Удаление документа", true, error)) {
            LastError = error;
            return false;
        }
        return true;
    });
    say("Удаление документа ... Удаление значений калькуляции");
    step("calculation values", ": Ошибка при удалении значений калькуляции: ",
         [&] { return statement("DELETE FROM ModelCalcValue WHERE IdMain = :IdDoc"); });
    if (shop_.UseKartByCell) say("Удаление документа ... Места хранения");
    if (shop_.UseKartByCell)
        step("cells", ": Ошибка при удалении строк документа распределения по местам хранения: ", [&] {
            return statement("DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc") &&
                   statement("DELETE FROM DocByCell WHERE IdDoc = :IdDoc");
        });
    say("Удаление документа ... Параллельная картотека");
    // The && stops at the first failing statement, so LastError still describes that one.
    step("batches", ": Ошибка при удалении строк документа параллельной картотеки: ", [&] {
        return statement("DELETE FROM TempKartByBatch WHERE IdDoc = :IdDoc") &&
               statement("DELETE FROM DocByBatch WHERE IdDoc = :IdDoc");
    });
    if (idMoves > 0) say("Удаление документа ... Резерв");
    // Reservations are released through TShopTempKart before DeleteDocRows clears what is left in
    // TempKart by plain SQL. Documents without a kind of movement skip this stage. The service
    // keeps a LastError of its own, which is copied over for the message.
    if (idMoves > 0)
        step("reservations", ": Ошибка при удалении зарезервированного ТМЦ (<TempKart>) ", [&] {
            TShopTempKart& temp = shop_.Service<TShopTempKart>();
            if (temp.DeleteByDoc(IdDoc, -1)) return true;
            LastError = temp.LastError;
            return false;
        });
    say("Удаление строк в дополнительных таблицах");
    step("user fields", ": Ошибка при удалении строк в дополнительных таблицах: ", [&] {
        for (int idDefinition : {idReestrFields, idReestrFieldsInDoc})
            if (idDefinition > 0) DeleteUserFieldValues(shop_.Connection(), "Main", idDefinition, IdDoc);
        return true;
    });
    say("Удаление строк документа по затратам");
    step("cost rows", ": Ошибка при удалении строк документа по затратам: ",
         [&] { return statement("DELETE FROM Doc_Z WHERE IdDoc = :IdDoc"); });
    say("Удаление строк документа");
    // The commit inside DeleteDocRows does not make the deletion final; DeleteDoc's transaction is
    // still open and a later failure undoes these rows as well.
    step("rows", ": Ошибка при удалении строк документа ", [&] { return DeleteDocRows(IdDoc); });
    say("Удаление документа ... ");
    // The header goes after its dependent rows. When the statement succeeds but removes nothing,
    // exec has no error to report, so the reason is set by hand; without it the message would
    // carry no cause of its own.
    step("header", ": Ошибка при удалении документа: ", [&] {
        int64_t gone = 0;
        if (!exec("DELETE FROM Main WHERE Id = :IdDoc", {{"IdDoc", IdDoc}}, &gone)) return false;
        if (gone == 0) LastError = "документ не найден";
        return gone == 1;
    });
    moduleSteps(false);
    // The dates were read before the steps held a slot of the closing's
    // gate; another workstation may have moved them since. Read again now:
    // the window of the enterprise's dates, the cards of kinds and
    // analytic records and the closing of a revision hold the whole gate
    // while they move a date, so it was written before this read or its
    // writer waits until the deletion is in.
    if (const std::string why = deleteDateRefusal(h); !why.empty()) throw DeleteRefused(why);
    // Nothing is final yet: DeleteDoc commits on this result.
    return true;
}
