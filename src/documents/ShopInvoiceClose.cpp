// Closing orders as non-actual, reopening them, and the automatic close of
// the orders whose terms have passed (TShopInvoice). A close or a reopen is
// one transaction: the order's header row is locked first and read again
// under the lock, and any failed step rolls the whole change back.

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ReadQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopInvoice.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using OrderParams = std::vector<std::pair<std::string, qx::db::Value>>;

// A column the result lacks and a column that is NULL both come back as 0, so callers can add and
// subtract quantities without testing them first. The price is that a misspelt column name also
// reads as 0 and raises nothing.
double orderFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// The field's raw currency value goes straight into Currency with no double in between, so no
// fraction is lost on reading. A missing column or NULL gives a zero amount.
Currency orderMoney(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

qx::db::Value orderMoneyValue(Currency c) { return qx::db::Value(c); }

// A step of a close or a reopen that failed: its message; the transaction
// is rolled back.
struct OrderStepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Calls the StepProbe hook when one is set and does nothing otherwise. It is called from inside
// the change's transaction, so an exception from the hook undoes the change just as a failed
// statement would.
void orderProbe(std::string_view Step) {
    if (const auto& p = DocPostingLinks().StepProbe) p(Step);
}

// Runs a statement in the global transaction; a failure raises with Prefix
// before the database's message. Given the row it locks, a row another
// workstation holds is waited for once (StatementRetry.h).
int64_t orderExec(TqxSqlConnection& Conn, const std::string& Sql, const OrderParams& Params,
                  const std::string& Prefix, const THeldRow* Held = nullptr) {
    // Every database exception leaves here as OrderStepFailed with the database's own text kept
    // after Prefix. That text must stay in the message, because runOrderChange passes it to
    // IsChangedElsewhereError to recognise a change made by another workstation.
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&Conn);
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        // Held is passed only for the header update in lockOrderRow. The row and batch updates
        // that follow run once, and a conflict there fails the whole change.
        if (Held) return RetryOnLockConflict(Conn.Attachment(), *Held, [&] { return q.ExecSQL(); });
        return q.ExecSQL();
    } catch (const std::exception& e) {
        throw OrderStepFailed(Prefix + e.what());
    }
}

// The order's header as read under its row lock.
struct LockedOrder {
    int status = 0, idMoves = 0, idSpr2 = 0, isInvoice = 0;
    double kolInvoice = 0;
    Currency summa, summa2;
};

// Locks the header row inside the running transaction (a second workstation
// closing or reopening the same order waits here and then fails, so the
// two never interleave) and reads it again. False when the order is gone.
bool lockOrderRow(TqxSqlConnection& Conn, int IdDoc, LockedOrder& Order) {
    // Setting KolNoActual to itself changes no value, but as an update it takes the row lock and
    // keeps it until the transaction ends. Zero updated rows means that no order has this Id.
    const THeldRow header = DocHeaderRow(IdDoc);
    if (orderExec(Conn, "UPDATE Main SET KolNoActual = KolNoActual WHERE Id = :IdDoc", {{"IdDoc", IdDoc}},
                  "Ошибка при попытке обновить информацию по документу ", &header) == 0)
        return false;
    // The header is read on the same connection only after the update has the lock. Values read
    // before it could be changed by another workstation while this one waits, and the close would
    // then choose its reserve steps from an old status.
    TcsViewQuery h;
    h.SetSQLConnection(&Conn);
    h.SetSQL("SELECT Status, IdMoves, IdSpr2, IsInvoice, KolInvoice, Summa, Summa2 FROM Main WHERE Id = :IdDoc");
    h.ParamByName("IdDoc") = IdDoc;
    h.open();
    if (h.isEmpty()) return false;
    Order.status = qx::db::intOf(h, "Status");
    Order.idMoves = qx::db::intOf(h, "IdMoves");
    Order.idSpr2 = qx::db::intOf(h, "IdSpr2");
    Order.isInvoice = qx::db::intOf(h, "IsInvoice");
    Order.kolInvoice = orderFloat(h, "KolInvoice");
    Order.summa = orderMoney(h, "Summa");
    Order.summa2 = orderMoney(h, "Summa2");
    return true;
}

std::string missingOrderText(int IdDoc) {
    return "Не найден документ (Возможно удален с другой рабочей станции) IdDoc=" + std::to_string(IdDoc);
}

// The frame both order changes share: the document locked for the
// workstation, one transaction with the order's header row locked and its
// kind of movement read, the outcome in the action log and the lock released.
// Body does the change; anything it raises rolls the transaction back.
template <class Body>
bool runOrderChange(TShop& Shop, int IdDoc, bool LockFlag, int IdAction, const std::string& ActionText,
                    std::string& ErrText, Body body) {
    // The refusals here and at LockDoc return before any transaction starts and write nothing to
    // the action log. From LockDoc on, the document lock is held and has to be given back by
    // UnLockDoc at the end, whether the change succeeded or not.
    if (IdDoc <= 0) {
        ErrText = "Не указан ID документа";
        return false;
    }
    if (!Shop.LockDoc("Main", IdDoc, LockFlag, 1)) {
        ErrText = "Документ заблокирован";
        return false;
    }
    bool result = false;
    try {
        TqxSqlConnection& conn = Shop.Connection();
        // The transaction object lives only inside the try block. When a step raises, it is
        // destroyed before the catch body runs, so the rollback is already done when the error
        // text is put together and the action is logged.
        OwnGlobalTransaction tx(conn);
        LockedOrder order;
        if (!lockOrderRow(conn, IdDoc, order)) throw OrderStepFailed(missingOrderText(IdDoc));
        Moves move;
        Shop.ReadMoves(order.idMoves, move);
        // Body reports failure only by raising: a plain return from it counts as success and is
        // committed. A new step in either caller must therefore throw when it fails.
        body(conn, order, move);
        tx.commit();
        result = true;
    } catch (const std::exception& e) {
        // A conflict with another workstation gets one fixed message in place of the database's
        // text; other errors are shown as they came.
        ErrText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
        result = false;
    }
    // Success and failure are both logged. ErrText was cleared by the caller, so after a success
    // the log entry holds the action text alone, and after a failure the reason follows it.
    if (Shop.User) Shop.User->WriteDocAction(0, IdDoc, IdAction, "Main", ActionText + ErrText, 0);
    Shop.UnLockDoc("Main", IdDoc);
    return result;
}

} // namespace

bool TShopInvoice::CloseOrder(int IdDoc, std::string& ErrText) {
    ErrText.clear();
    std::string numbers;
    // Unfinished picking orders refuse the close before the document is locked, so this refusal
    // leaves no entry in the action log. The numbers found go into the message.
    if (GetOpenPickingOrders(IdDoc, numbers)) {
        ErrText = "Найдены незавершенные распоряжения на сборку № ( " + numbers + " )";
        return false;
    }
    return runOrderChange(shop_, IdDoc, false, 23, "Закрытие заказа ", ErrText,
                          [&](TqxSqlConnection& conn, const LockedOrder& order, const Moves& move) {
        const bool outgoing = move.TypeMove == "-";
        // A draft and a posted order keep their reserve in different places. With status 0 the
        // temporary reserve rows are deleted as a whole below; with status above 0 the KolInvoice
        // of each goods item in Kart is lowered row by row, and only for kinds that reserve. The
        // two conditions exclude each other.
        const bool lowerReserve = outgoing && order.status > 0 && move.DoReserveInInvoice;
        if (outgoing && order.status == 0) {
            TShopTempKart& temp = shop_.Service<TShopTempKart>();
            if (!temp.DeleteByDoc(IdDoc, 0))
                throw OrderStepFailed("Ошибка при попытке удалить информацию о резерве по документу - черновику");
        }
        // What the documents made from the order hold per order row, drafts
        // included: a draft shipment still goes out.
        std::map<int, double> shipped;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("select Doc.Id, Doc.IdRowInvoice, Doc.Kol, DocInvoice.Kol as DocInvoice_Kol, DocInvoice.IdRow as "
                     "DocInvoice_IdRow\n"
                     "from Doc left outer join DocInvoice on DocInvoice.IdRow=Doc.Id\n"
                     "where Doc.IdDocInvoice = :IdDoc");
            q.ParamByName("IdDoc") = IdDoc;
            q.open();
            for (; !q.eof(); q.next()) {
                // A document row with a DocInvoice record counts by the quantity of that record,
                // not by its own: Doc.Kol 5 linked with DocInvoice.Kol 3 adds 3. The test is on
                // the joined IdRow, because a NULL there means that no link exists, while a NULL
                // quantity in an existing link has to count as 0.
                const bool linked = !q["DocInvoice_IdRow"].isNull();
                shipped[qx::db::intOf(q, "IdRowInvoice")] += linked ? orderFloat(q, "DocInvoice_Kol") : orderFloat(q, "Kol");
            }
        }
        struct OrderRow {
            int id, idLabel;
            double kol, kolNoActual, kolInvoiceOut;
            Currency cena;
        };
        // The rows are read in full before the first update. The loop below needs KolNoActual as
        // it was before the close, and it overwrites that column in the database before it works
        // out the reserve.
        std::vector<OrderRow> rows;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("select d1.Id, d1.Kol, d1.IdLabel, d1.KolNoActual, d1.Cena, d1.KolInvoiceOut\n"
                     "from Doc d1\nwhere d1.IdDoc = :IdDoc order by d1.Id");
            q.ParamByName("IdDoc") = IdDoc;
            q.open();
            for (; !q.eof(); q.next())
                rows.push_back({qx::db::intOf(q, "Id"), qx::db::intOf(q, "IdLabel"), orderFloat(q, "Kol"),
                                orderFloat(q, "KolNoActual"), orderFloat(q, "KolInvoiceOut"), orderMoney(q, "Cena")});
        }
        Currency toPay;
        double shippedTotal = 0;
        for (const OrderRow& r : rows) {
            const auto found = shipped.find(r.id);
            // Order rows that nothing was made from are absent from the map and count as 0.
            // Rounding to 4 digits removes the tail that adding doubles leaves, so that it does
            // not end up in KolNoActual.
            const double s = found == shipped.end() ? 0.0 : RoundToDigits(4, found->second);
            // The amount to pay comes from the row's stored KolInvoiceOut, while the quantities
            // written back use s from the linked documents. With Cena 12.50 and KolInvoiceOut 4
            // the row adds 50.00. The two quantities are not interchangeable.
            toPay += Currency::fromDouble(r.cena.toDouble() * r.kolInvoiceOut);
            shippedTotal += s;
            // KolNoActual is set from Kol, not added to, so closing an order again does not double
            // it. For Kol 10 with 4 shipped it becomes 6. The second close would set 6 again and,
            // in the reserve step below, take off 10 - 4 - 6 = 0.
            orderExec(conn, "UPDATE Doc SET KolNoActual = Kol - :KolInvoiceOut WHERE Id = :IdRow",
                      {{"KolInvoiceOut", s}, {"IdRow", r.id}},
                      "Ошибка при попытке обновить информацию по строкам документа ");
            // The reserve held what the row had left before; now it holds
            // only what drafts still take.
            if (lowerReserve && r.idLabel > 0 && order.idSpr2 > 0)
                orderExec(conn,
                          "UPDATE Kart SET KolInvoice = KolInvoice - :KolInvoice\n"
                          "WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                          {{"KolInvoice", r.kol - s - r.kolNoActual}, {"IdLabel", r.idLabel}, {"IdSection", order.idSpr2}},
                          "Ошибка при попытке обновить информацию по строкам документа ");
            // A batch row is tied to the order row by IdRowDoc or, where that is NULL, by IdRow.
            // Its open rest is counted from its own Kol and KolInvoiceOut, not from s.
            if (byBatch())
                orderExec(conn,
                          "UPDATE DocByBatch SET KolNoActual = Kol - KolInvoiceOut "
                          "WHERE COALESCE(IdRowDoc, IdRow) = :IdRow AND IdDoc = :IdDoc",
                          {{"IdRow", r.id}, {"IdDoc", IdDoc}},
                          "Ошибка при попытке обновить информацию по строкам партии документа ");
            orderProbe("close order row");
        }
        // The header is written last because both totals are complete only after the loop. With
        // KolInvoice 30 and 12 shipped over all rows, KolNoActual becomes 18.
        orderExec(conn,
                  "UPDATE Main\nSET KolNoActual = KolInvoice - :KolInvoiceOut, SummaInvoiceToOpl = :S\nWHERE Id = :IdDoc",
                  {{"KolInvoiceOut", shippedTotal}, {"S", orderMoneyValue(RoundMoney(toPay))}, {"IdDoc", IdDoc}},
                  "Ошибка при попытке обновить информацию по документу ");
        orderProbe("close order");
                          });
}

bool TShopInvoice::ReopenOrder(int IdDoc, std::string& ErrText) {
    ErrText.clear();
    return runOrderChange(shop_, IdDoc, true, 0, "Открыт не актуальный заказ ", ErrText,
                          [&](TqxSqlConnection& conn, const LockedOrder& order, const Moves& move) {
        const bool outgoing = move.TypeMove == "-";
        // The same three conditions as in CloseOrder decide whether Kart holds a reserve for the
        // order, so a reopen puts a reserve back only for the orders whose reserve a close lowers.
        const bool reserves = outgoing && order.status > 0 && move.DoReserveInInvoice;
        const TDocPostingLinks& links = DocPostingLinks();
        const bool customerSide = move.TypeMove == "-" || move.TypeMove == "*";
        // PlatWithSumma2 is an optional hook. When it is not set, the amount to pay is restored
        // from Summa alone.
        const bool withSumma2 = links.PlatWithSumma2 && links.PlatWithSumma2(shop_, customerSide);
        // UpdateKartReserve runs with -1 while the rows still carry the KolNoActual of the close,
        // and with 1 at the end, when it is 0 again. Both calls have to stay on their own side of
        // the row updates.
        if (reserves && !UpdateKartReserve(IdDoc, order.idSpr2, -1))
            throw OrderStepFailed("Ошибка при обновлении <Количество зарезервировано>: " + LastError);
        TShopTempKart& temp = shop_.Service<TShopTempKart>();
        // A draft's temporary reserve is cleared first even though it may be rebuilt below, so old
        // rows do not remain beside the new ones.
        if (outgoing && order.status == 0 && !temp.DeleteByDoc(IdDoc, 0))
            throw OrderStepFailed("Ошибка при попытке удалить информацию о резерве по документу - черновику");
        orderExec(conn, "UPDATE Doc SET KolNoActual = 0 WHERE IdDoc = :IdDoc", {{"IdDoc", IdDoc}},
                  "Ошибка при попытке обновить информацию по строкам документа ");
        if (byBatch())
            orderExec(conn, "UPDATE DocByBatch SET KolNoActual = 0 WHERE IdDoc = :IdDoc", {{"IdDoc", IdDoc}},
                      "Ошибка при попытке обновить информацию по строкам партии документа ");
        // The amount to pay goes back to the order's full sum, not to what it was just before the
        // close. With Summa 100 and Summa2 20 it becomes 120 when Summa2 counts for payment and
        // 100 when it does not.
        orderExec(conn,
                  std::string("UPDATE Main ") +
                      (withSumma2 ? "SET KolNoActual = 0, SummaInvoiceToOpl = Summa + Summa2"
                                  : "SET KolNoActual = 0, SummaInvoiceToOpl = Summa") +
                      " WHERE Id = :IdDoc",
                  {{"IdDoc", IdDoc}}, "Ошибка при попытке обновить информацию по документу ");
        orderProbe("reopen order");
        // At most one branch runs: a posted order that reserves gets its Kart reserve back, and an
        // outgoing draft gets its temporary reserve rebuilt only if its kind has
        // RememberTempKartByExit. Without that setting the draft reopens with no temporary
        // reserve.
        if (reserves) {
            if (!UpdateKartReserve(IdDoc, order.idSpr2, 1))
                throw OrderStepFailed("Ошибка при обновлении <Количество зарезервировано>: " + LastError);
        } else if (move.RememberTempKartByExit && outgoing && order.status == 0) {
            if (!temp.RebuildForDoc(IdDoc, order.idSpr2, 0, move.TypeKart == 2 || move.TypeKart == 3,
                                    order.isInvoice == 1, true))
                throw OrderStepFailed("Ошибка при попытке добавить информацию о резерве по документу - черновику");
        }
                          });
}

// Each order is closed in a transaction of its own, so one refusal is collected in AutoCloseErrors
// and the rest go on. False therefore does not mean that nothing was closed; AutoClosedCount tells
// how many were.
bool TShopInvoice::AutoCloseOrders() {
    AutoCloseErrors.clear();
    AutoClosedCount = 0;
    try {
        TProgressForm progress;
        progress.Caption = "Авто-закрытие неактуальных заказов";
        progress.Msg = "Обработано %D из %D ";
        progress.ShowTime = false;
        progress.StepTimeRefresh = 3;
        progress.SetStepPositionRefresh(50);
        TqxSqlConnection& conn = shop_.Connection();
        bool skip = false;
        std::string kinds;
        if (CLOSEONLYREZERV) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT id from moves where IsInvoice = 1 and moves.doreserveininvoice = 1 order by id");
            q.open();
            for (; !q.eof(); q.next()) kinds += (kinds.empty() ? "" : ",") + std::to_string(q.field(0).asInteger());
            // With CLOSEONLYREZERV on and no kind that reserves, the closing must be skipped
            // outright. An empty list adds no condition to the query below, so without this flag
            // orders of every kind would be selected.
            skip = kinds.empty();
        }
        if (!skip) {
            struct Candidate {
                int id;
                std::string ndoc;
                TDateTime dateDoc;
                std::optional<TDateTime> dateInvoice, srokOpl;
                Currency summaOpl;
            };
            // The list is complete and its query gone before the first close, so CloseOrder never
            // changes rows that an open query is still walking through.
            std::vector<Candidate> candidates;
            {
                std::string sql = "SELECT Id, NDoc, DateDoc, IdMoves, IsInvoice, DateInvoice, Summaopl, SrokOpl FROM "
                                  "Main WHERE IsInvoice = 1\n"
                                  "AND ((Main.KolInvoice - COALESCE(Main.KolInvoiceOut, 0) - COALESCE(Main.KolNoActual, 0)) > 0.001)\n";
                // With CheckSummaOpl an unpaid order is also selected once SrokOpl has passed,
                // even if DateInvoice is still ahead. A NULL date fails its comparison in SQL, so
                // an order with no DateInvoice can come in only by that unpaid branch.
                sql += CheckSummaOpl ? "AND ((SrokOpl < :Dat and COALESCE(Main.Summaopl, 0) = 0)\nOR (DateInvoice < :Dat))\n"
                                     : "AND DateInvoice < :Dat\n";
                TSqlCondition byKind;
                if (!kinds.empty()) {
                    byKind = SQLWhereFromCommaString(kinds, "idMoves");
                    sql += "AND " + byKind.Text + "\n";
                }
                // CloseOrder refuses an order with open picking orders, and here each refusal
                // becomes an error line. Leaving out the orders with a warehouse order of status
                // below 2 spares those attempts.
                if (shop_.UseStoreHouse)
                    sql += "and not exists\n (select s.id from StoreHouse_OrderRows r\n"
                           "left outer join StoreHouse_Orders s on s.id = r.IdOrder\n"
                           "where r.IDDOCINVOICE = Main.Id and s.status < 2)\n";
                sql += "ORDER BY Id";
                TcsViewQuery q;
                q.SetSQLConnection(&conn);
                q.SetSQL(sql);
                byKind.ApplyTo(q);
                // The limit is the current moment, not the date. A term stored as today's date
                // without a time is already below it during the day, so orders whose last day is
                // today get into the list and are looked at again in the loop.
                q.ParamByName("Dat") =
                    qx::db::Value(TDateTime::now());
                q.open();
                auto date = [&](const char* name) -> std::optional<TDateTime> {
                    const qx::db::Field& f = q[name];
                    if (f.isNull()) return std::nullopt;
                    return f.asDateTime();
                };
                for (; !q.eof(); q.next())
                    candidates.push_back({qx::db::intOf(q, "Id"), q["NDoc"].isNull() ? "" : Trim(q["NDoc"].asString()),
                                          *date("DateDoc"), date("DateInvoice"), date("SrokOpl"),
                                          orderMoney(q, "Summaopl")});
            }
            progress.SetMaxValue(int(candidates.size()));
            progress.Show();
            const TDateTime today = TDateTime::today();
            for (const Candidate& c : candidates) {
                bool close = true;
                // The reserve term still runs: the payment decides.
                if (c.dateInvoice && c.dateInvoice->datePart() == *c.dateInvoice && *c.dateInvoice >= today) {
                    const bool paymentTermRuns = c.srokOpl && *c.srokOpl >= today;
                    close = !(paymentTermRuns || c.summaOpl != Currency());
                }
                if (close) {
                    std::string error;
                    if (CloseOrder(c.id, error))
                        ++AutoClosedCount;
                    else
                        AutoCloseErrors.push_back("Док-т № " + c.ndoc + " от " + FormatDateTime("dd/mm/yyyy", c.dateDoc) +
                                                  ": " + error);
                }
                progress.SetPosition(progress.Position() + 1);
            }
            progress.Close();
        }
        // The procedure runs after the orders, also when the closing was skipped, and in its own
        // transaction. If it fails, the closes already committed stay.
        if (!PROCEDURE_CLOSEORDER.empty()) {
            // The name comes from a setting: it runs only as a procedure the
            // database has, quoted as an identifier.
            const std::string name = UpperCaseRus(Trim(PROCEDURE_CLOSEORDER));
            // Firebird pads names in its system tables with blanks and keeps unquoted ones in
            // upper case, hence the TRIM in the query and the upper-casing of the setting.
            const qx::db::Value found = SelectOneValue(
                conn.Name(), "SELECT COUNT(*) FROM rdb$procedures WHERE TRIM(rdb$procedure_name) = :Name",
                {{"Name", name}});
            if (found.isNull() || found.asInt64() == 0 || !qx::db::isPlainIdentifier(name)) {
                AutoCloseErrors.push_back("Процедура закрытия заказов <" + PROCEDURE_CLOSEORDER +
                                          "> не найдена в базе данных");
            } else {
                OwnGlobalTransaction tx(conn);
                TcsViewQuery q;
                q.SetSQLConnection(&conn);
                q.SetSQL("Execute Procedure " + qx::db::sqlIdentifier(name));
                q.ExecSQL();
                tx.commit();
            }
        }
    } catch (const std::exception& e) {
        // This error ends the run and is the only one shown at once; the refusals gathered before
        // it stay in AutoCloseErrors for the caller.
        AutoCloseErrors.push_back("Авто-закрытие неактуальных заказов. Текст ошибки: " + std::string(e.what()));
        ShowInfo(AutoCloseErrors.back());
        return false;
    }
    if (!AutoCloseErrors.empty()) {
        // The memo gets a copy, so whatever it does with the lines, the return value below still
        // depends on the full list.
        std::vector<std::string> lines = AutoCloseErrors;
        ShowInfoMemo(lines, "Ошибки при автозакрытии заказов");
    }
    return AutoCloseErrors.empty();
}
