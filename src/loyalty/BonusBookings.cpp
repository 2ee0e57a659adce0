/*
 * Sends money bookings to the bonus server through a database journal, so that a lost answer can
 * be asked for again under the same id. Under a row lock, takeRequest or takeWaiting finds who
 * holds the key, and takeRequest writes a new row when nobody does. That transaction commits
 * first; then sendFromJournal passes new and waiting requests to sendTaken, which calls the server
 * and lets settleRequest store the outcome in a second transaction. Taking a booking back is
 * driven by the caller: BookingBeingGivenBack before the cancel is sent, then BookingGivenBack or
 * BookingStands by its answer. The HOLDS column ties it together: while it is filled the key is
 * taken, and clearing it frees the key.
 */
#include "loyalty/BonusBookings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/LockedState.h"
#include "core/data/StatementRetry.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/value/DateTime.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using qx::db::Statement;
using qx::db::Transaction;

// STATE: 0 waiting for its answer, 1 booked, 2 refused by the server, 3
// taken back, 4 being taken back (the cancel's answer not come yet).
constexpr int kWaiting = 0;
// The SQL texts below write states 0 to 3 as literals, so a change of these numbers has to reach
// them too.
constexpr int kBooked = 1;
constexpr int kTakingBack = 4;

// Counted in bytes, since it is compared with std::string::size().
constexpr std::size_t kTextBytes = 250;

// Recognised by Firebird's message text: the first wording comes from a constraint, the second
// from a unique index.
bool duplicateKey(const std::exception& e) {
    const std::string_view t = e.what();
    return t.find("violation of PRIMARY or UNIQUE KEY constraint") != std::string_view::npos ||
           t.find("attempt to store duplicate value") != std::string_view::npos;
}

// Shapes a local failure like an answer of the server, so a caller has one ErrorCode to test
// whether or not anything was sent.
TBsAnswer bookingFailure(int Code, const std::string& Detail) {
    TBsAnswer a;
    a.ErrorCode = Code;
    a.ErrorMessage = BsTransportMessage(Code, Detail);
    a.NativeMessage = Detail;
    return a;
}

// Throws without a MainShop. Inside sendFromJournal that becomes a failed answer; the functions
// that mark or look up a booking let it through to their caller.
qx::db::Attachment& journalDatabase() {
    if (!MainShop) throw std::runtime_error("нет соединения с базой данных");
    return MainShop->Connection().Attachment();
}

// Looks the row up by HOLDS, so requests whose key was cleared are not found. Which states are
// acceptable is judged by the callers after the lock is taken.
TLockedState keyHolder(const std::string& Key) {
    return {.Table = "BONUS_REQUESTS",
            .KeyColumn = "HOLDS",
            .Key = qx::db::Value(Key),
            .Columns = "REQUESTID, STATE, BOOKS, PATH, BODY",
            .Allows = {},
            .Refusal = {},
            .Busy = "Эта операция регистрируется на сервере бонусной системы с другой рабочей станции. Повторите "
                    "попытку позже"};
}

std::string journalText(const qx::db::Value& v) { return v.isEmpty() ? std::string() : v.asString(); }

// From takeRequest, path and body are filled for New and Waiting alone, and books stays empty for
// New, because it names what an existing holder books.
struct Taken {
    TBsBooked::From was = TBsBooked::From::New;
    std::string id, path, body, books;
};

// The request to send: the one that holds the key, or this one written to
// the journal first. Runs in a short transaction of its own, committed
// before anything is sent; a workstation that writes the same key at the
// same moment is waited for, and its request is the one taken.
Taken takeRequest(const TBsBooking& b, bool takeHeld) {
    qx::db::Attachment& att = journalDatabase();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(att);
            // Locks the holder's row, so its state cannot change between being read and being
            // judged here.
            const TSelectedRows held = LockStateRow(tx, keyHolder(b.Key));
            Taken t;
            if (!held.Empty()) {
                t.books = journalText(held.First("BOOKS"));
                const int state = static_cast<int>(held.First("STATE").asIntOr(kWaiting));
                const bool booked = state == kBooked;
                // The order of these tests matters. A holder being taken back is reported as such
                // only to a caller with takeHeld, even if it books something else. Next, different
                // Books, or KeepsKey without takeHeld, gives Held, so a waiting payment is not
                // resent unasked. What remains books the same thing: state 1 gives Booked,
                // otherwise Waiting.
                if (state == kTakingBack && takeHeld) {
                    t.was = TBsBooked::From::TakingBack;
                } else if (t.books != b.Books || (b.KeepsKey && !takeHeld) || state == kTakingBack) {
                    t.was = TBsBooked::From::Held;
                } else if (booked) {
                    t.was = TBsBooked::From::Booked;
                } else {
                    t.was = TBsBooked::From::Waiting;
                    // The stored path and body are sent again rather than rebuilt from b, so the
                    // id keeps standing for the same content.
                    t.path = journalText(held.First("PATH"));
                    t.body = journalText(held.First("BODY"));
                }
                t.id = journalText(held.First("REQUESTID"));
                // Ends the row lock before the network call, which may last for the whole timeout.
                tx.commit();
                return t;
            }
            // A generator step is not undone by a rollback, so a retry draws a new number: ids may
            // have gaps but do not repeat.
            const std::int64_t n = qx::db::selectValue(att, tx, "SELECT GEN_ID(BONUS_REQUESTS, 1) FROM RDB$DATABASE").asInt64();
            t.id = b.Books + ":" + std::to_string(n);
            // "ManualOper" and "Apply" give "ManualOper.Apply". sendTaken cuts at the first dot,
            // so Object must not contain one.
            t.path = b.Object + "." + b.Method;
            TBsRequest r;
            // Taken from the workstation's link even when the caller passes a Link of its own;
            // that one serves only for the sending.
            r.Station = WorkstationBonusLink().Station;
            r.RequestId = t.id;
            r.Records = b.Records;
            t.body = EncodeBsRequest(r);
            // Refused rather than cut: a shortened id or key could coincide with that of another
            // booking.
            if (t.id.size() > kTextBytes || b.Key.size() > kTextBytes)
                throw std::length_error("слишком длинный номер запроса: " + t.id);
            Statement ins(att, "INSERT INTO BONUS_REQUESTS (ID, REQUESTID, BOOKS, HOLDS, PATH, BODY, STATE, IDDOC, "
                               "COMPUTERNAME, OPERATORNAME, DATESENT) VALUES (:ID, :REQUESTID, :BOOKS, :HOLDS, :PATH, "
                               ":BODY, 0, :IDDOC, :COMPUTERNAME, :OPERATORNAME, CURRENT_TIMESTAMP)");
            ins.set("ID", qx::db::Value(n));
            ins.set("REQUESTID", qx::db::Value(t.id));
            ins.set("BOOKS", qx::db::Value(b.Books));
            ins.set("HOLDS", qx::db::Value(b.Key));
            ins.set("PATH", qx::db::Value(t.path));
            ins.set("BODY", qx::db::Value(t.body));
            ins.set("IDDOC", qx::db::Value(b.IdDoc));
            const TUser* user = MainShop ? MainShop->User : nullptr;
            // WaitingKeyOf compares with the name cut to the same 60 bytes; the two cuts must stay
            // equal or it finds nothing for longer names.
            ins.set("COMPUTERNAME", qx::db::Value(user ? user->ComputerName.substr(0, 60) : std::string()));
            ins.set("OPERATORNAME", qx::db::Value(user ? user->UserName.substr(0, 100) : std::string()));
            // With no holder there was no row to lock, so two workstations can both get here with
            // one key. The loser gets a duplicate key error, and its next attempt finds the
            // winner's row.
            ins.execute(tx);
            tx.commit();
            return t;
        } catch (const std::exception& e) {
            // Another workstation wrote the key a moment ago: read it again.
            if (attempt >= kStatementConflictAttempts || !(duplicateKey(e) || IsLockConflict(e))) throw;
        }
        // Waits 20 ms after the first attempt, 40 ms after the second and so on. It stands outside
        // the try block, so the failed transaction is gone before the pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
}

// Code 0 books, a positive code is a refusal and frees the key, a negative one is only noted:
// state and key stay, so the request can be sent again. A booked request gives up its key unless
// keepsKey.
void settleRequest(const std::string& id, bool keepsKey, const TBsAnswer& a) {
    try {
        qx::db::Attachment& att = journalDatabase();
        Transaction tx(att);
        const bool booked = a.ErrorCode == 0;
        const bool refused = a.ErrorCode > 0;
        Statement st(att, booked    ? (keepsKey ? "UPDATE BONUS_REQUESTS SET STATE = 1, ERRORCODE = 0, "
                                                  "DATEANSWER = CURRENT_TIMESTAMP WHERE REQUESTID = :ID"
                                                : "UPDATE BONUS_REQUESTS SET STATE = 1, ERRORCODE = 0, HOLDS = NULL, "
                                                  "DATEANSWER = CURRENT_TIMESTAMP WHERE REQUESTID = :ID")
                          : refused ? "UPDATE BONUS_REQUESTS SET STATE = 2, ERRORCODE = :CODE, HOLDS = NULL, "
                                      "DATEANSWER = CURRENT_TIMESTAMP WHERE REQUESTID = :ID"
                                    : "UPDATE BONUS_REQUESTS SET ERRORCODE = :CODE WHERE REQUESTID = :ID");
        st.set("ID", qx::db::Value(id));
        // The two texts for a booked request have no :CODE parameter.
        if (!booked) st.set("CODE", qx::db::Value(a.ErrorCode));
        RetryOnLockConflict([&] { return st.execute(tx); });
        tx.commit();
    } catch (const std::exception& e) {
        // The answer stands; the request stays waiting and a later booking
        // of the same sends it again, which the server answers as before.
        ReportError("BookAtBonusServer", "settle", e.what(), false);
    }
}

// Sends the journal's request as it was written and settles it by its
// answer. The first sending's station goes again: the request is the same.
TBsAnswer sendTaken(const Taken& t, bool keepsKey, const TBonusServerLink* Link) {
    TBsRequest r;
    std::string why;
    const std::size_t dot = t.path.find('.');
    // An unreadable row is neither sent nor settled; it keeps its state and its key.
    if (dot == std::string::npos || !DecodeBsRequest(t.body, r, &why))
        return bookingFailure(kBsBadAnswer, "запрос журнала не читается: " + why);
    TBsAnswer a = CallBonusServer(Link ? *Link : WorkstationBonusLink(), t.path.substr(0, dot), t.path.substr(dot + 1), r);
    settleRequest(t.id, keepsKey, a);
    return a;
}

} // namespace

namespace {

// The waiting request that holds the key, to be sent again; Held, with
// nothing to send, when what holds it is no waiting request.
Taken takeWaiting(const std::string& Key) {
    // Unlike takeRequest this writes no row and compares no Books. With no holder the result is
    // Held with an empty id.
    qx::db::Attachment& att = journalDatabase();
    Transaction tx(att);
    const TSelectedRows held = LockStateRow(tx, keyHolder(Key));
    Taken t;
    t.was = TBsBooked::From::Held;
    if (!held.Empty()) {
        t.id = journalText(held.First("REQUESTID"));
        t.books = journalText(held.First("BOOKS"));
        t.path = journalText(held.First("PATH"));
        t.body = journalText(held.First("BODY"));
        if (held.First("STATE").asIntOr(kWaiting) == kWaiting) t.was = TBsBooked::From::Waiting;
    }
    tx.commit();
    return t;
}

// The request Take finds in the journal, sent when it is new or waits.
TBsBooked sendFromJournal(const std::function<Taken()>& Take, bool KeepsKey, const TBonusServerLink* Link) {
    TBsBooked out;
    Taken t;
    try {
        t = Take();
    } catch (const TStateRefused& e) {
        // The refusal's own text is shown alone, without the sentence about the journal used
        // below.
        out.Answer = bookingFailure(kBsUnreachable, e.what());
        out.Answer.ErrorMessage = e.what();
        return out;
    } catch (const std::exception& e) {
        // Nothing is sent that the journal does not hold.
        out.Answer = bookingFailure(kBsUnreachable, e.what());
        out.Answer.ErrorMessage =
            std::string("Запрос к серверу бонусной системы не отправлен: он не записан в журнал базы данных (") +
            e.what() + ")";
        return out;
    }
    out.RequestId = t.id;
    out.Was = t.was;
    out.HeldBooks = t.books;
    // Nothing was sent here and Answer is as constructed, so the caller has to look at Was before
    // reading Answer as a result.
    if (t.was != TBsBooked::From::New && t.was != TBsBooked::From::Waiting) return out;
    out.Answer = sendTaken(t, KeepsKey, Link);
    return out;
}

} // namespace

// KeepsKey counts twice: in deciding whether a held key may be taken, and in whether the key
// survives the settling.
TBsBooked BookAtBonusServer(const TBsBooking& b, bool takeHeld, const TBonusServerLink* Link) {
    return sendFromJournal([&] { return takeRequest(b, takeHeld); }, b.KeepsKey, Link);
}

// The journal row does not record KeepsKey, so the caller must pass the value of the first
// booking; false would free a payment's key once it is booked.
TBsBooked SendWaiting(const std::string& Key, bool KeepsKey, const TBonusServerLink* Link) {
    return sendFromJournal([&] { return takeWaiting(Key); }, KeepsKey, Link);
}

// With HOLDS cleared, the next booking of this key becomes a new request with a new id. A failure
// here is thrown, not just reported as in settleRequest.
void BookingGivenBack(const std::string& RequestId) {
    qx::db::Attachment& att = journalDatabase();
    Transaction tx(att);
    Statement st(att, "UPDATE BONUS_REQUESTS SET STATE = 3, HOLDS = NULL, DATEANSWER = CURRENT_TIMESTAMP "
                      "WHERE REQUESTID = :ID");
    st.set("ID", qx::db::Value(RequestId));
    RetryOnLockConflict([&] { return st.execute(tx); });
    tx.commit();
}

namespace {

// Leaves HOLDS as it is, so the key stays taken through both changes of state that use this.
void setState(const std::string& RequestId, int State) {
    qx::db::Attachment& att = journalDatabase();
    Transaction tx(att);
    Statement st(att, "UPDATE BONUS_REQUESTS SET STATE = :STATE WHERE REQUESTID = :ID");
    st.set("STATE", qx::db::Value(State));
    st.set("ID", qx::db::Value(RequestId));
    RetryOnLockConflict([&] { return st.execute(tx); });
    tx.commit();
}

} // namespace

void BookingBeingGivenBack(const std::string& RequestId) { setState(RequestId, kTakingBack); }

void BookingStands(const std::string& RequestId) { setState(RequestId, kBooked); }

// Gives the oldest match, by ID. Requests of other computers are left out, though
// BookAtBonusServer would take them by key.
std::string WaitingKeyOf(const std::string& Books, const std::string& KeyPrefix) {
    qx::db::Attachment& att = journalDatabase();
    Transaction tx(att, {.readOnly = true});
    Statement st(att, "SELECT FIRST 1 HOLDS FROM BONUS_REQUESTS WHERE STATE = 0 AND BOOKS = :BOOKS AND HOLDS STARTING "
                      "WITH :PREFIX AND COMPUTERNAME = :COMPUTERNAME ORDER BY ID");
    st.set("BOOKS", qx::db::Value(Books));
    st.set("PREFIX", qx::db::Value(KeyPrefix));
    const TUser* user = MainShop ? MainShop->User : nullptr;
    st.set("COMPUTERNAME", qx::db::Value(user ? user->ComputerName.substr(0, 60) : std::string()));
    std::string key;
    if (st.selectSingleton(tx)) key = journalText(st.outputRow().at(0));
    tx.commit();
    return key;
}

// Reads without a lock, so the answer may be out of date at once; takeRequest decides again under
// its lock.
TBsHolding BookingHolding(const std::string& Key) {
    qx::db::Attachment& att = journalDatabase();
    Transaction tx(att, {.readOnly = true});
    TBsHolding h;
    Statement st(att, "SELECT STATE, BOOKS FROM BONUS_REQUESTS WHERE HOLDS = :KEY");
    st.set("KEY", qx::db::Value(Key));
    // Refused and taken back requests have lost their HOLDS, so a row found here is waiting,
    // booked or being taken back. No row leaves State at None.
    if (st.selectSingleton(tx)) {
        const auto state = st.outputRow().at(0).asIntOr(kWaiting);
        // A booking being taken back stands until the server says it went.
        h.State = state == kBooked || state == kTakingBack ? TBsHolding::Booked : TBsHolding::Waiting;
        h.Books = journalText(st.outputRow().at(1));
    }
    tx.commit();
    return h;
}
