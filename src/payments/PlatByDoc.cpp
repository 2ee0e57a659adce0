/*
 * Keeps the links that say which part of a payment pays which document, and the sums derived from
 * them in Main: SummaOpl and SummaOplV on the document, SummaToOpl1/2 and SummaToStorno1/2 on the
 * payment. Changes run through inOperation, which opens a transaction or joins the caller's and
 * remembers the rows locked in it. The usual path is to lock the Main row, read the links, change
 * them, then recompute the stored sums from the links that remain. AddLink and the single-link
 * deletions leave those sums alone, so their callers run the Check functions afterwards. Storno
 * links are ordinary links with negative sums, and the order operations at the end carry
 * prepayments between orders and waybills by share.
 */
#include "payments/PlatByDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "payments/PlatByDocSettings.h"
#include "payments/PlatByDocSql.h"
#include "platform/db/Field.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <chrono>
#include <map>
#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>

namespace payments_sql {

// Builds a new query for one run and returns what ExecSQL reports; the deletions below take a
// result above zero as a sign that something was removed and is worth logging. Statements that run
// often go through prepared() and the overload taking a query instead.
int64_t Exec(TqxSqlConnection& Conn, const std::string& Sql, const Params& P) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : P) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// The rows are read into the returned object, so nothing depends on the local query once it is
// destroyed. Callers can therefore change the same table while they walk the result.
TSelectedRows Rows(TqxSqlConnection& Conn, const std::string& Sql, const Params& P) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : P) q.ParamByName(name) = value;
    return q.OpenRows();
}

// For queries kept between calls. Pass every parameter of the statement each time, because the
// query object is the one an earlier call filled in.
int64_t Exec(TcsViewQuery& Query, const Params& P) {
    for (const auto& [name, value] : P) Query.ParamByName(name) = value;
    return Query.ExecSQL();
}

TSelectedRows Rows(TcsViewQuery& Query, const Params& P) {
    for (const auto& [name, value] : P) Query.ParamByName(name) = value;
    return OpenRows(Query);
}

// An empty date becomes NULL in the table, which dateAt turns back into an empty TDateTime. The
// time of day is dropped, so link dates compare by day.
qx::db::Value DateValue(TDateTime Date) {
    return Date.isEmptyDate() ? qx::db::Value::null() : qx::db::Value::date(Date.datePart(), DatePart::Date);
}

} // namespace payments_sql

using payments_sql::Exec;
using payments_sql::Rows;
using LinkValue = qx::db::Value;

namespace {

// NULL reads as zero. That matters for the SUM queries here: an aggregate over no links still
// returns one row, holding NULL. Values travel as integers scaled by 10000, so 12.34 has the raw
// value 123400 and no binary rounding gets in.
Currency moneyAt(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const LinkValue& v = R.Field(Row, Name);
    return v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4());
}
// NULL reads as 0, which the callers use as "no such row" for ids that come from a LEFT JOIN;
// hence their tests for ids at or below zero.
int intAt(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const LinkValue& v = R.Field(Row, Name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}
double floatAt(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const LinkValue& v = R.Field(Row, Name);
    return v.isNull() ? 0.0 : v.asDouble();
}
TDateTime dateAt(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const LinkValue& v = R.Field(Row, Name);
    return v.isNull() ? TDateTime() : v.asDateTime();
}

// Currency sums are doubles, so they are compared only after rounding to five decimals. For
// example 0.1 + 0.2 gives 0.30000000000000004, which rounds to 0.3 and then equals a stored 0.3.
double round5(double X) { return std::round(X * 100000.0) / 100000.0; }

// The links of a payment or a document, taken whole: the sums are written
// while they are walked.
struct Link {
    int Id, IdDoc, IdPlat, Kind;
    Currency Summa;
    double SummaV;
};
// Column is pasted into the statement, so it must be a column name fixed in the code; only Id is
// bound as a parameter. The order by Id makes the callers visit links, and lock the payments
// behind them, in a repeatable order.
std::vector<Link> linksOf(TqxSqlConnection& Conn, const char* Column, int Id) {
    const TSelectedRows r = Rows(Conn,
                                 std::string("SELECT Id, IdDoc, IdPlat, TypeKontragent, Summa, SummaV FROM PlatByDoc WHERE ") +
                                     Column + " = :Id ORDER BY Id",
                                 {{"Id", LinkValue(Id)}});
    std::vector<Link> links;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        links.push_back({intAt(r, i, "Id"), intAt(r, i, "IdDoc"), intAt(r, i, "IdPlat"), intAt(r, i, "TypeKontragent"),
                         moneyAt(r, i, "Summa"), floatAt(r, i, "SummaV")});
    return links;
}

} // namespace

// Queries that live as long as the object. The two link queries are handed out to callers by
// OpenLinksByPlat and OpenLinksByDoc, while the map serves prepared() and is keyed by the full
// statement text.
struct TShopPlatByDoc::Queries {
    TcsViewQuery linksByPlat, linksByDoc;
    std::map<std::string, std::unique_ptr<TcsViewQuery>> prepared;
};

TShopPlatByDoc::TShopPlatByDoc(TShop& Shop) : shop_(Shop), queries_(std::make_unique<Queries>()) {}

// Defined here, where Queries is a complete type, because unique_ptr cannot delete a type that is
// only declared.
TShopPlatByDoc::~TShopPlatByDoc() = default;

TPlatByDocSettings& TShopPlatByDoc::settings() { return shop_.Service<TPlatByDocSettings>(); }

bool TShopPlatByDoc::PlatWithSumma2(bool Customer) {
    return Customer ? settings().IsCustomerPlatWithSumma2 : settings().IsSupplierPlatWithSumma2;
}

// Runs Work in one transaction, and runs it again from the start when another workstation changed
// the same rows. Work can therefore execute several times: results it sets in the caller's
// variables have to be reset at its beginning, as the lambdas below do with ok, result and
// failure. Returning early from Work is not a rollback; the transaction still commits, so refusals
// are tested before anything is written.
void TShopPlatByDoc::inOperation(const std::function<void()>& Work) {
    TqxSqlConnection& conn = shop_.Connection();
    for (int attempt = 0;; ++attempt) {
        // Decided anew on each attempt. True means no transaction was open, so this call commits
        // and may retry; a nested call only takes part in the caller's transaction.
        const bool own = !conn.IsGlobalTransaction;
        // A change of our own starts with no row held.
        std::set<int> locked;
        // Puts the previous lock set back on every way out, including exceptions and a retry.
        // Without it lockedRows_ would keep pointing at the local set after that set is gone.
        struct Held {
            std::set<int>*& Rows;
            std::set<int>* Outer;
            ~Held() { Rows = Outer; }
        } held{lockedRows_, lockedRows_};
        // A nested call keeps the outer set, so rows locked by the outer change are not locked a
        // second time.
        if (own) lockedRows_ = &locked;
        try {
            OwnGlobalTransaction tx(conn);
            Work();
            tx.commit();
            return;
        } catch (const std::exception& e) {
            // Only a change of our own can be run again; inside the caller's
            // the conflict is the caller's.
            if (!own || attempt >= 50 || !IsChangedElsewhereError(e.what())) throw;
        }
        // Reached only after a conflict, when tx has already gone out of scope, so the wait does
        // not hold the transaction open. The pause grows by 5 ms a time, from 10 ms after the
        // first attempt to 255 ms after the fiftieth; a conflict on attempt 51 is thrown to the
        // caller.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * attempt));
    }
}

// Returns the one shared query for this statement text, prepared on first use and again when it no
// longer is. Read its rows out before calling prepared() with the same text again. Text built with
// changing values would add an entry to the map for each value, so values belong in parameters.
TcsViewQuery& TShopPlatByDoc::prepared(const std::string& Sql) {
    std::unique_ptr<TcsViewQuery>& q = queries_->prepared[Sql];
    TqxSqlConnection& conn = shop_.Connection();
    if (!q) {
        q = std::make_unique<TcsViewQuery>();
        q->SetSQL(Sql);
    }
    // The shop's connection can be a different object from the one the query was last used with,
    // so it is compared on each call.
    if (q->SQLConnection() != &conn) q->SetSQLConnection(&conn);
    if (!q->Prepared()) q->Prepare();
    return *q;
}

// Takes the row lock that orders competing changes of one document or payment. It has to come
// before the reads that a new sum is computed from, otherwise a link committed in between is
// missing from that sum. Call it inside inOperation, since the lock lasts only as long as the
// transaction.
void TShopPlatByDoc::lockMain(int Id) {
    // A row this change holds already stays held to its end.
    if (lockedRows_ && lockedRows_->contains(Id)) return;
    // Fetched, so that the engine takes the lock (an open cursor alone does not).
    Rows(prepared("SELECT Id FROM Main WHERE Id = :Id WITH LOCK"), {{"Id", LinkValue(Id)}});
    // Recorded only after the statement succeeded, so a lock that failed is not taken for one that
    // is held.
    if (lockedRows_) lockedRows_->insert(Id);
}

// ---------------------------------------------------------------- restrictions

int TShopPlatByDoc::CheckRestrict(int TypeKontragent, int DocStatus, TDateTime DateDoc, TDateTime DatePlat,
                                  int PlatStatus, bool ForDelete) {
    // Returns 0 when the change is allowed, otherwise the code GetRestrictText explains. The date
    // test comes first and applies to every kind of counterparty. Both days must be earlier than
    // DateActual: a document from the day before it, paid on DateActual itself, passes this test.
    const TDateTime actual = shop_.DateActual.datePart();
    if (DateDoc.datePart() < actual && DatePlat.datePart() < actual) return 1;
    const TPlatByDocSettings& s = settings();
    int rule = 0;
    if (TypeKontragent == 1) rule = ForDelete ? s.KindRestrictDeleteplat1 : s.KindRestrictReplat1;
    else if (TypeKontragent == 2) rule = ForDelete ? s.KindRestrictDeleteplat2 : s.KindRestrictReplat2;
    else return 0;
    // Status 2 is the closed state the texts speak of. Rule 1 refuses as soon as the payment is
    // closed, whatever the document's status; rule 2 refuses only when both are closed. With any
    // other rule value, kinds 1 and 2 are limited by the dates alone.
    if (rule == 1 && PlatStatus == 2) return 2;
    if (rule == 2 && DocStatus == 2 && PlatStatus == 2) return 3;
    return 0;
}

// Applies the deletion rules to a link that exists, with dates and statuses taken from the Main
// rows as they are now and not from the copies in the link. If the pair has several links, the one
// with the lowest Id decides.
int TShopPlatByDoc::CheckLinkRestrict(int IdPlat, int IdDoc) {
    const TSelectedRows r = Rows(shop_.Connection(),
                                 "SELECT P.TypeKontragent, PM.Status AS Plat_Status, DM.Status AS Doc_Status,\n"
                                 "  PM.DateDoc AS DatePlat, DM.DateDoc\n"
                                 "FROM PlatByDoc P LEFT JOIN Main PM ON PM.Id = P.IdPlat LEFT JOIN Main DM ON DM.Id = P.IdDoc\n"
                                 "WHERE P.IdPlat = :IdPlat AND P.IdDoc = :IdDoc ORDER BY P.Id",
                                 {{"IdPlat", LinkValue(IdPlat)}, {"IdDoc", LinkValue(IdDoc)}});
    // Without a link there is no kind, so only the date test can refuse, here with two empty
    // dates.
    if (r.Empty()) return CheckRestrict(0, 0, TDateTime(), TDateTime(), 0, true);
    return CheckRestrict(intAt(r, 0, "TypeKontragent"), intAt(r, 0, "Doc_Status"), dateAt(r, 0, "DateDoc"),
                         dateAt(r, 0, "DatePlat"), intAt(r, 0, "Plat_Status"), true);
}

std::string TShopPlatByDoc::GetRestrictText(int Code) {
    switch (Code) {
    case 1:
        return "Оба документа имеют дату ранее даты актуальности: " +
               (shop_.DateActual.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", shop_.DateActual)) + ". ";
    case 2:
        return "Платежный документ закрыт. ";
    case 3:
        return "Оба документа: Платежный и документ поставки/ отгрузки закрыты. ";
    default:
        return {};
    }
}

// ---------------------------------------------------------------- action log

void TShopPlatByDoc::LogAction(int IdDoc, int IdPlat, const std::string& Note, int Action) {
    // Writes nothing when the protocol is switched off or no user is set. Callers pass action 2
    // for an added link and 3 for a removed one; a zero id marks a removal of all links of the
    // other side.
    if (!shop_.DoProtokolPlatByDoc || !shop_.User) return;
    shop_.User->WriteDocAction(0, IdDoc, Action, "PlatByDoc", Note, IdPlat);
}

// ---------------------------------------------------------------- links

int TShopPlatByDoc::AddLink(const TPlatLink& L, const std::string& Note, bool Check, std::string& ErrorText) {
    // Returns the new link's Id, or 0 with ErrorText filled when the rules refuse it; a failed
    // INSERT is thrown instead. The paid and allocated sums in Main are not touched, so the caller
    // has to follow with the Check functions for both sides as needed.
    ErrorText.clear();
    // Links to orders (IsInvoice other than 0) skip the restriction rules even when Check is set.
    if (Check && L.IsInvoice == 0) {
        const int code = CheckRestrict(L.TypeKontragent, L.DocStatus, L.DateDoc, L.DatePlat, L.PlatStatus, false);
        if (code > 0) {
            ErrorText = GetRestrictText(code);
            return 0;
        }
    }
    int id = 0;
    std::string failure;
    inOperation([&] {
        failure.clear();
        id = static_cast<int>(shop_.idGenerator().NextId("PlatByDoc"));
        try {
            Exec(prepared(
                     "INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, IDDOC_TYPEKONTRAGENT3, DateDoc, DatePlat, Summa,\n"
                     "  TypeKontragent, IsInvoice, SummaV, CursV, IdCurrency, IdDocInvoice, IdDocInvoiceOut, IdPlatForStorno)\n"
                     "VALUES (:Id, :IdDoc, :IdPlat, :IdDocTypeKontragent3, :DateDoc, :DatePlat, :Summa, :TypeKontragent,\n"
                     "  :IsInvoice, :SummaV, :CursV, :IdCurrency, :IdDocInvoice, :IdDocInvoiceOut, :IdPlatForStorno)"),
                 {{"Id", LinkValue(id)},
                  {"IdDoc", LinkValue(L.IdDoc)},
                  {"IdPlat", LinkValue(L.IdPlat)},
                  {"IdDocTypeKontragent3", LinkValue(L.IdDocTypeKontragent3)},
                  {"DateDoc", payments_sql::DateValue(L.DateDoc)},
                  {"DatePlat", payments_sql::DateValue(L.DatePlat)},
                  {"Summa", LinkValue(L.Summa)},
                  {"TypeKontragent", LinkValue(L.TypeKontragent)},
                  {"IsInvoice", LinkValue(L.IsInvoice)},
                  {"SummaV", LinkValue(L.SummaV)},
                  {"CursV", LinkValue(L.CursV)},
                  {"IdCurrency", LinkValue(L.IdCurrency)},
                  {"IdDocInvoice", LinkValue(L.IdDocInvoice)},
                  {"IdDocInvoiceOut", LinkValue(L.IdDocInvoiceOut)},
                  {"IdPlatForStorno", LinkValue(L.IdPlatForStorno)}});
        } catch (const std::exception& e) {
            // The engine undid the statement alone: the log row still goes
            // in, and the failure then reaches the caller.
            failure = e.what();
        }
        LogAction(L.IdDoc, L.IdPlat, failure.empty() ? Note : Note + " (Ошибка)", 2);
    });
    // Thrown only after inOperation has returned, so in a transaction of our own the log row is
    // already committed. Thrown inside the lambda, it would roll that row back. Within a caller's
    // transaction the row shares the fate of that transaction.
    if (!failure.empty()) throw std::runtime_error(failure);
    return id;
}

// Removes every link between the two, not just one, and leaves the sums in Main to the caller.
// False means the rules refused and nothing was deleted; finding no link to delete still counts as
// success and is logged.
bool TShopPlatByDoc::DeleteLink(int IdDoc, int IdPlat, const std::string& Note, bool Check, std::string& ErrorText) {
    ErrorText.clear();
    bool ok = true;
    inOperation([&] {
        ok = true;
        if (Check) {
            const int code = CheckLinkRestrict(IdPlat, IdDoc);
            if (code > 0) {
                ErrorText = GetRestrictText(code);
                ok = false;
                return;
            }
        }
        Exec(shop_.Connection(), "DELETE FROM PlatByDoc WHERE IdDoc = :IdDoc AND IdPlat = :IdPlat",
             {{"IdDoc", LinkValue(IdDoc)}, {"IdPlat", LinkValue(IdPlat)}});
        LogAction(IdDoc, IdPlat, Note, 3);
    });
    return ok;
}

// Asks no restriction rules, so callers that must respect them check first, as DeleteStornoByPlat
// does. The sums in Main also stay as they were.
bool TShopPlatByDoc::DeleteLinkById(int Id, const std::string& Note) {
    inOperation([&] {
        // Read before the delete because the log needs both ids and the row is gone afterwards.
        const TSelectedRows r =
            Rows(shop_.Connection(), "SELECT IdDoc, IdPlat FROM PlatByDoc WHERE Id = :Id", {{"Id", LinkValue(Id)}});
        Exec(shop_.Connection(), "DELETE FROM PlatByDoc WHERE Id = :Id", {{"Id", LinkValue(Id)}});
        if (!r.Empty()) LogAction(intAt(r, 0, "IdDoc"), intAt(r, 0, "IdPlat"), Note, 3);
    });
    return true;
}

// Removes all links of a document. With FixPlatSums the payments behind them get their allocated
// sums recomputed; the document's own SummaOpl is not written here. With Check, one refused link
// keeps all of them, because the whole list is tested before the first write.
bool TShopPlatByDoc::DeleteByDoc(int IdDoc, bool FixPlatSums, const std::string& Note, bool Check,
                                 std::string& ErrorText) {
    ErrorText.clear();
    bool ok = true;
    inOperation([&] {
        ok = true;
        // The document's row before its links are read: an allocation on
        // another workstation links a document under its lock, so the links
        // read are all those the delete below takes, and each of their
        // payments has its sum recomputed. Read before the lock, a link
        // committed meanwhile went with the delete while its payment kept
        // the sum it had given.
        lockMain(IdDoc);
        const std::vector<Link> links = linksOf(shop_.Connection(), "IdDoc", IdDoc);
        if (Check)
            for (const Link& l : links)
                if (const int code = CheckLinkRestrict(l.IdPlat, IdDoc); code > 0) {
                    ErrorText = GetRestrictText(code);
                    ok = false;
                    return;
                }
        // The payments' allocated sums are recomputed, not lowered by every
        // link: links of orders and of drafts never counted there.
        std::set<std::pair<int, int>> payments;
        if (FixPlatSums)
            for (const Link& l : links)
                if (l.Kind == 1 || l.Kind == 2) {
                    // The payments are locked before the delete and stay locked until their sums
                    // are written below.
                    lockMain(l.IdPlat);
                    payments.insert({l.IdPlat, l.Kind});
                }
        probe("links read");
        const int64_t n =
            Exec(shop_.Connection(), "DELETE FROM PlatByDoc WHERE IdDoc = :IdDoc", {{"IdDoc", LinkValue(IdDoc)}});
        if (n > 0) LogAction(IdDoc, 0, Note, 3);
        // Has to follow the delete, since the sum is counted from the links that remain. A payment
        // with 600.00 on another posted document and 400.00 on this one ends with 600.00. The set
        // holds each payment and kind once, so several links of one payment cost one recount.
        for (const auto& [idPlat, kind] : payments) {
            Currency sum;
            CheckSummaToOpl(idPlat, sum, kind, true);
        }
    });
    return ok;
}

// Works inside the caller's operation. With ResetSums the order matters: the documents give back
// their sums while the links can still be read, then the payment's allocated sum is cleared, and
// only then are the links deleted. Without ResetSums just the links go.
bool TShopPlatByDoc::deleteByPlatKind(int IdPlat, int Kind, bool ResetSums, const std::string& Note) {
    if (ResetSums) {
        // The payment's row before its links are read: its links are added
        // under that lock (an allocation of it on another workstation), so
        // the links read are all those the delete below takes, and each
        // document gives back what they gave it. Read before the lock, a
        // link committed meanwhile went with the delete while its document
        // kept the sum it had paid.
        lockMain(IdPlat);
        if (!ChangeDocSumsByPlat(IdPlat, Kind, -1)) return false;
        probe("links given back");
        Exec(shop_.Connection(), "UPDATE Main SET SummaToOpl" + std::to_string(Kind) + " = 0 WHERE Id = :Id",
             {{"Id", LinkValue(IdPlat)}});
    }
    const int64_t n = Exec(shop_.Connection(),
                           "DELETE FROM PlatByDoc WHERE PlatByDoc.IdPlat = :IdPlat AND PlatByDoc.TypeKontragent = :Kind",
                           {{"IdPlat", LinkValue(IdPlat)}, {"Kind", LinkValue(Kind)}});
    if (n > 0) LogAction(0, IdPlat, Note, 3);
    return true;
}

// With Check, the links of all kinds are tested before anything is deleted, even when only one
// kind is to go, so a single refused link keeps the payment's links whole. ErrorText then holds
// the reason.
bool TShopPlatByDoc::DeleteByPlat(int IdPlat, int TypeKontragent, bool ResetSums, const std::string& Note, bool Check,
                                  std::string& ErrorText) {
    ErrorText.clear();
    LastError.clear();
    bool ok = true;
    inOperation([&] {
        ok = true;
        if (Check)
            for (const Link& l : linksOf(shop_.Connection(), "IdPlat", IdPlat))
                if (const int code = CheckLinkRestrict(IdPlat, l.IdDoc); code > 0) {
                    ErrorText = GetRestrictText(code);
                    ok = false;
                    return;
                }
        // Kind 0 stands for both kinds and succeeds only when both did.
        if (TypeKontragent == 0) {
            // The call stands to the left of && on purpose: written the other way round, a failure
            // for kind 1 would skip kind 2.
            for (int kind : {1, 2}) ok = deleteByPlatKind(IdPlat, kind, ResetSums, Note) && ok;
        } else {
            ok = deleteByPlatKind(IdPlat, TypeKontragent, ResetSums, Note);
        }
    });
    return ok;
}

// Returns an open query owned by this object. The next call closes and reopens the same one, so a
// caller must finish with the rows, or copy them, before asking for another payment's links.
TcsViewQuery& TShopPlatByDoc::OpenLinksByPlat(int IdPlat) {
    TcsViewQuery& q = queries_->linksByPlat;
    if (q.SQLText().empty()) {
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM PlatByDoc WHERE IdPlat = :IdPlat");
    }
    q.close();
    q.ParamByName("IdPlat") = LinkValue(IdPlat);
    q.open();
    return q;
}

// Shared in the same way as the query of OpenLinksByPlat, but a separate object, so one of each
// can be open at once.
TcsViewQuery& TShopPlatByDoc::OpenLinksByDoc(int IdDoc) {
    TcsViewQuery& q = queries_->linksByDoc;
    if (q.SQLText().empty()) {
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM PlatByDoc WHERE IdDoc = :IdDoc");
    }
    q.close();
    q.ParamByName("IdDoc") = LinkValue(IdDoc);
    q.open();
    return q;
}

// ---------------------------------------------------------------- sums

bool TShopPlatByDoc::addColumn(int Id, const char* Column, const Currency* Money, double Value, bool Add) {
    // Adding zero would change nothing, so no statement runs and the row is not locked. An
    // assignment of zero does go through, because it may clear an old value.
    if (Add && (Money ? Money->isZero() : Value == 0)) return true;
    const std::string column(Column);
    // COALESCE is needed because NULL plus a number is NULL in SQL, and a field never filled in
    // would swallow the increment. Column goes into the text unbound, so the wrappers below pass
    // only fixed names.
    const std::string sql = Add ? "UPDATE Main SET " + column + " = COALESCE(" + column + ", 0) + :S WHERE Id = :Id"
                                : "UPDATE Main SET " + column + " = :S WHERE Id = :Id";
    inOperation([&] {
        // An increment locks the row by itself; an assignment of a value
        // computed by the caller was computed under the caller's lock.
        Exec(prepared(sql), {{"S", Money ? LinkValue(*Money) : LinkValue(Value)}, {"Id", LinkValue(Id)}});
    });
    return true;
}

// The wrappers choose the column and the type. Money goes by pointer as Currency, while currency
// sums pass nullptr and use the double. The Add forms change the stored value relatively, the Set
// forms overwrite it and expect the caller to hold the row's lock from before it computed the
// value.
bool TShopPlatByDoc::AddSummaOpl(int IdDoc, Currency Delta) { return addColumn(IdDoc, "SummaOpl", &Delta, 0, true); }
bool TShopPlatByDoc::AddSummaOplV(int IdDoc, double DeltaV) {
    return addColumn(IdDoc, "SummaOplV", nullptr, DeltaV, true);
}
bool TShopPlatByDoc::AddSummaToOpl1(int IdPlat, Currency Delta) {
    return addColumn(IdPlat, "SummaToOpl1", &Delta, 0, true);
}
bool TShopPlatByDoc::AddSummaToOpl2(int IdPlat, Currency Delta) {
    return addColumn(IdPlat, "SummaToOpl2", &Delta, 0, true);
}
bool TShopPlatByDoc::SetSummaOpl(int IdDoc, Currency Value) { return addColumn(IdDoc, "SummaOpl", &Value, 0, false); }
bool TShopPlatByDoc::SetSummaOplV(int IdDoc, double ValueV) {
    return addColumn(IdDoc, "SummaOplV", nullptr, ValueV, false);
}
bool TShopPlatByDoc::SetSummaToOpl1(int IdPlat, Currency Value) {
    return addColumn(IdPlat, "SummaToOpl1", &Value, 0, false);
}
bool TShopPlatByDoc::SetSummaToOpl2(int IdPlat, Currency Value) {
    return addColumn(IdPlat, "SummaToOpl2", &Value, 0, false);
}

// Adds the payment's links to the paid sums of their documents, multiplied by Factor: 1 counts
// them and -1 gives them back. A link of 300.00 with Factor -1 lowers SummaOpl by 300.00. No
// status is looked at, unlike in CheckSummaOpl, so the caller must know whether the documents
// count these links already.
bool TShopPlatByDoc::ChangeDocSumsByPlat(int IdPlat, int TypeKontragent, int Factor) {
    inOperation([&] {
        for (const Link& l : linksOf(shop_.Connection(), "IdPlat", IdPlat)) {
            // Kind 0 takes links of kinds 1 and 2 and passes over the rest; any other value takes
            // exactly that kind.
            if (TypeKontragent == 0 ? (l.Kind != 1 && l.Kind != 2) : l.Kind != TypeKontragent) continue;
            AddSummaOpl(l.IdDoc, Currency::fromRaw(l.Summa.raw() * Factor));
            if (l.SummaV != 0) AddSummaOplV(l.IdDoc, Factor * l.SummaV);
        }
    });
    return true;
}

// The counterpart for the other side: the document's links raise or lower the allocated sums of
// their payments. The link's kind picks SummaToOpl1 or SummaToOpl2, and links of other kinds
// change nothing.
bool TShopPlatByDoc::ChangePlatSumsByDoc(int IdDoc, int Factor) {
    inOperation([&] {
        for (const Link& l : linksOf(shop_.Connection(), "IdDoc", IdDoc)) {
            const Currency delta = Currency::fromRaw(l.Summa.raw() * Factor);
            if (l.Kind == 1) AddSummaToOpl1(l.IdPlat, delta);
            else if (l.Kind == 2) AddSummaToOpl2(l.IdPlat, delta);
        }
    });
    return true;
}

// Counts the paid sum from the links and compares it with the stored SummaOpl. Summa receives the
// counted value either way. True means the two agree or Fix has made them agree; Written tells
// whether a correction was needed and made. A document that does not exist gives zero on both
// sides and therefore true.
bool TShopPlatByDoc::CheckSummaOpl(int IdDoc, Currency& Summa, bool Fix, bool* Written) {
    bool ok = true;
    if (Written) *Written = false;
    inOperation([&] {
        // The lock comes before the count, so that no other change can slip in between the SUM and
        // the value written from it.
        if (Fix) lockMain(IdDoc);
        // Only payments with a status above zero count. With links of 500.00 from a posted payment
        // and 200.00 from a draft and a stored 700.00, the count is 500.00: false without Fix,
        // corrected to 500.00 with it. Storno links are negative and lower the sum. The +0 keeps
        // the engine from choosing an index on Status.
        const TSelectedRows r = Rows(prepared("SELECT (SELECT SUM(P.summa) AS S FROM Main, PlatByDoc P "
                                              "WHERE P.IdDoc = :IdDoc AND P.IdPlat = Main.Id AND Main.Status+0 > 0) AS S,\n"
                                              "  D.SummaOpl FROM Main D WHERE D.Id = :IdDoc"),
                                     {{"IdDoc", LinkValue(IdDoc)}});
        Summa = r.Empty() ? Currency() : RoundMoney(moneyAt(r, 0, "S"));
        const Currency stored = r.Empty() ? Currency() : RoundMoney(moneyAt(r, 0, "SummaOpl"));
        probe("paid sum counted");
        if (Written) *Written = stored != Summa && Fix;
        ok = stored == Summa || (Fix && SetSummaOpl(IdDoc, Summa));
    });
    return ok;
}

bool TShopPlatByDoc::CheckSummaOplV(int IdDoc, double& SummaV, bool Fix) {
    bool ok = true;
    inOperation([&] {
        if (Fix) lockMain(IdDoc);
        const TSelectedRows r = Rows(prepared("SELECT (SELECT SUM(P.summaV) AS S FROM Main, PlatByDoc P "
                                              "WHERE P.IdDoc = :IdDoc AND P.IdPlat = Main.Id AND Main.Status+0 > 0) AS S,\n"
                                              "  D.SummaOplV FROM Main D WHERE D.Id = :IdDoc"),
                                     {{"IdDoc", LinkValue(IdDoc)}});
        SummaV = r.Empty() ? 0.0 : round5(floatAt(r, 0, "S"));
        const double stored = r.Empty() ? 0.0 : round5(floatAt(r, 0, "SummaOplV"));
        // Exact comparison works here because both sides have been through round5; without it,
        // tiny differences from adding doubles would cause a rewrite each time.
        ok = stored == SummaV || (Fix && SetSummaOplV(IdDoc, SummaV));
    });
    return ok;
}

// Recounts what a payment has allocated for one kind and compares or corrects SummaToOpl1 or
// SummaToOpl2. It differs from the document side in its filter: links to orders are left out, and
// the document must be posted and not itself an order. An allocation to a draft therefore leaves
// the payment's free remainder untouched. Other kinds return false, with Summa unchanged.
bool TShopPlatByDoc::CheckSummaToOpl(int IdPlat, Currency& Summa, int TypeKontragent, bool Fix) {
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    const std::string column = "SummaToOpl" + std::to_string(TypeKontragent);
    bool ok = true;
    inOperation([&] {
        if (Fix) lockMain(IdPlat);
        const TSelectedRows r =
            Rows(shop_.Connection(),
                 "SELECT (SELECT SUM(P.summa) AS S FROM Main, PlatByDoc P "
                 "WHERE P.IdPlat = :IdPlat AND P.IdDoc = Main.Id AND P.IsInvoice = 0 "
                 "AND P.TypeKontragent = :TypeKontragent and Main.Status+0 > 0 and Main.IsInvoice+0 = 0) AS S,\n"
                 "  M." + column + " AS Stored FROM Main M WHERE M.Id = :IdPlat",
                 {{"IdPlat", LinkValue(IdPlat)}, {"TypeKontragent", LinkValue(TypeKontragent)}});
        Summa = r.Empty() ? Currency() : RoundMoney(moneyAt(r, 0, "S"));
        const Currency stored = r.Empty() ? Currency() : RoundMoney(moneyAt(r, 0, "Stored"));
        ok = stored == Summa ||
             (Fix && (TypeKontragent == 1 ? SetSummaToOpl1(IdPlat, Summa) : SetSummaToOpl2(IdPlat, Summa)));
    });
    return ok;
}

// Counted from the links on each call and returned unrounded; nothing is stored. The document's
// status is not tested, so links to drafts are included, unlike in CheckSummaToOpl. Kinds other
// than 1 and 2 give 0.
double TShopPlatByDoc::GetSummaToOplV(int IdPlat, int TypeKontragent) {
    if (TypeKontragent != 1 && TypeKontragent != 2) return 0;
    const TSelectedRows r = Rows(shop_.Connection(),
                                 "SELECT SUM(P.summaV) AS S FROM Main, PlatByDoc P "
                                 "WHERE P.IdPlat = :IdPlat AND P.IdDoc = Main.Id AND P.IsInvoice = 0 "
                                 "AND P.TypeKontragent = :TypeKontragent",
                                 {{"IdPlat", LinkValue(IdPlat)}, {"TypeKontragent", LinkValue(TypeKontragent)}});
    return r.Empty() ? 0.0 : floatAt(r, 0, "S");
}

// Sets the payment's reversed sum from its StornoByPlat rows. Call it after those rows were added
// or deleted. When none are left the SUM is NULL, which moneyAt turns into zero, so the field is
// cleared too.
bool TShopPlatByDoc::UpdateSummaToStorno(int IdPlat, int TypeKontragent) {
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    inOperation([&] {
        lockMain(IdPlat);
        const TSelectedRows r = Rows(shop_.Connection(),
                                     "SELECT SUM(Summa) AS S FROM StornoByPlat WHERE IdPlat = :IdPlat AND "
                                     "TypeKontragent = :TypeKontragent",
                                     {{"IdPlat", LinkValue(IdPlat)}, {"TypeKontragent", LinkValue(TypeKontragent)}});
        Exec(shop_.Connection(),
             "UPDATE main SET SummaToStorno" + std::to_string(TypeKontragent) + " = :SummaToStorno WHERE Id = :IdPlat",
             {{"SummaToStorno", LinkValue(r.Empty() ? Currency() : moneyAt(r, 0, "S"))}, {"IdPlat", LinkValue(IdPlat)}});
    });
    return true;
}

// Copies the header's date into its links. IdDoc may be a paid document or a payment, so both
// sides are updated: DateDoc where it is paid, DatePlat where it pays. An empty date is written as
// NULL, and an unknown id gives false with LastError.
bool TShopPlatByDoc::UpdateDateDoc(int IdDoc) {
    LastError.clear();
    bool found = true;
    inOperation([&] {
        const TSelectedRows h =
            Rows(shop_.Connection(), "SELECT DateDoc FROM Main WHERE Id = :Id", {{"Id", LinkValue(IdDoc)}});
        found = !h.Empty();
        if (!found) return;
        const LinkValue date = payments_sql::DateValue(dateAt(h, 0, "DateDoc"));
        Exec(shop_.Connection(), "UPDATE PlatByDoc SET DateDoc = :Dat WHERE IdDoc = :IdDoc",
             {{"Dat", date}, {"IdDoc", LinkValue(IdDoc)}});
        Exec(shop_.Connection(), "UPDATE PlatByDoc SET DatePlat = :Dat WHERE IdPlat = :IdDoc",
             {{"Dat", date}, {"IdDoc", LinkValue(IdDoc)}});
    });
    if (!found) LastError = "Не найден документ " + std::to_string(IdDoc);
    return found;
}

// ---------------------------------------------------------------- storno links and orders

int TShopPlatByDoc::AddStornoLink(int IdPlatStorno, int IdPlat, int TypeKontragent, Currency Summa) {
    // Records only how much the storno payment takes back of the other one. The sum in
    // SummaToStorno1/2 is brought up to date separately by UpdateSummaToStorno, and the links to
    // documents come from AddStornoDocLinks.
    int id = -1;
    try {
        inOperation([&] {
            id = static_cast<int>(shop_.idGenerator().NextId("StornoByPlat"));
            Exec(shop_.Connection(),
                 "INSERT INTO StornoByPlat (Id, IdPlatStorno, IdPlat, Summa, TypeKontragent)\n"
                 "VALUES (:Id, :IdPlatStorno, :IdPlat, :Summa, :TypeKontragent)",
                 {{"Id", LinkValue(id)},
                  {"IdPlatStorno", LinkValue(IdPlatStorno)},
                  {"IdPlat", LinkValue(IdPlat)},
                  {"Summa", LinkValue(Summa)},
                  {"TypeKontragent", LinkValue(TypeKontragent)}});
        });
    } catch (const std::exception& e) {
        // By now a transaction opened by inOperation itself has ended, so IsGlobalTransaction
        // tells whether a caller has one open. If so the exception goes on, because the caller
        // must not commit half of its work; otherwise -1 and LastError report the failure.
        LastError = e.what();
        // Inside the caller's change the failure is the caller's.
        if (shop_.Connection().IsGlobalTransaction) throw;
        return -1;
    }
    return id;
}

// Spreads the reversed Amount over the documents the payment was allocated to, in proportion to
// what each still holds, and writes a negative link from the storno payment for each. True is
// returned as well when there was nothing to do: a zero or negative Amount, another kind, a
// missing row or an empty allocation.
bool TShopPlatByDoc::AddStornoDocLinks(int IdPlat, int IdPlatStorno, int TypeKontragent, Currency Amount) {
    if (Amount.raw() <= 0 || (TypeKontragent != 1 && TypeKontragent != 2)) return true;
    inOperation([&] {
        TqxSqlConnection& conn = shop_.Connection();
        const TSelectedRows storno =
            Rows(conn, "SELECT * FROM Main WHERE Id = :IdPlatStorno", {{"IdPlatStorno", LinkValue(IdPlatStorno)}});
        const TSelectedRows plat = Rows(conn, "SELECT * FROM Main WHERE Id = :IdPlat", {{"IdPlat", LinkValue(IdPlat)}});
        if (storno.Empty() || plat.Empty()) return;
        const Currency platSumma = moneyAt(plat, 0, "Summa");
        // The base of the proportion. It starts from the payment's allocated sum and is lowered
        // below by what earlier stornos took back.
        Currency v = moneyAt(plat, 0, "SummaToOpl" + std::to_string(TypeKontragent));
        const TSelectedRows links =
            Rows(conn,
                 "SELECT PlatByDoc.*, Main.Status AS Main_Status, Main.DateDoc AS Main_DateDoc\n"
                 "FROM PlatByDoc LEFT OUTER JOIN Main ON Main.Id = PlatByDoc.IdDoc\n"
                 "WHERE PlatByDoc.IdPlat = :IdPlat AND PlatByDoc.TypeKontragent = :TypeKontragent ORDER BY PlatByDoc.Id",
                 {{"IdPlat", LinkValue(IdPlat)}, {"TypeKontragent", LinkValue(TypeKontragent)}});
        // What each document still holds of the payment: its links less what
        // storno payments took back of them before.
        auto takenBack = [&](int IdDoc) {
            const TSelectedRows r = Rows(conn,
                                         "SELECT Sum(PlatByDoc.Summa) AS S FROM PlatbyDoc WHERE IdDoc = :IdDoc AND "
                                         "IdPLatForStorno = :IdPLatForStorno",
                                         {{"IdDoc", LinkValue(IdDoc)}, {"IdPLatForStorno", LinkValue(IdPlat)}});
            return r.Empty() ? Currency() : moneyAt(r, 0, "S");
        };
        // These sums are zero or negative, since storno links are stored with a minus; adding them
        // therefore reduces both the base and each document's portion.
        std::vector<Currency> held(links.Rows.size());
        for (size_t i = 0; i < links.Rows.size(); ++i) {
            held[i] = takenBack(intAt(links, i, "IdDoc"));
            if (platSumma.raw() > 0 && v.raw() > 0) v += held[i];
        }
        if (platSumma.raw() <= 0 || v.raw() <= 0) return;
        const int idCurrency = intAt(storno, 0, "IdCurrency");
        const double cursV = floatAt(storno, 0, "CursV");
        const TDateTime dateStorno = dateAt(storno, 0, "DateDoc");
        const int statusStorno = intAt(storno, 0, "Status");
        for (size_t i = 0; i < links.Rows.size(); ++i) {
            // Suppose 1000.00 is allocated as 600.00 to A and 400.00 to B, and an earlier storno
            // took 100.00 from A. The base is 900.00, so an Amount of 450.00 gives A (600 - 100) *
            // 450 / 900 = 250.00 and B 400 * 450 / 900 = 200.00. Each part is rounded by itself,
            // so with uneven shares the total can differ slightly from Amount.
            const Currency part = RoundMoney((held[i] + moneyAt(links, i, "Summa")).toDouble() * Amount.toDouble() /
                                             v.toDouble());
            if (part.raw() <= 0) continue;
            // Stays zero unless the storno payment names both a currency and a rate above zero.
            double partV = 0;
            if (idCurrency > 0 && cursV > 0)
                partV = DocCurrencies(shop_).ToCurrencySum(idCurrency, part.toDouble(), cursV);
            TPlatLink l;
            l.IdDoc = intAt(links, i, "IdDoc");
            l.IdPlat = IdPlatStorno;
            l.DateDoc = dateAt(links, i, "Main_DateDoc");
            l.DatePlat = dateStorno;
            l.DocStatus = intAt(links, i, "Main_Status");
            l.PlatStatus = statusStorno;
            // The minus makes the plain SUM in CheckSummaOpl lower the document's paid sum with no
            // special case for stornos.
            l.Summa = -part;
            l.TypeKontragent = intAt(links, i, "TypeKontragent");
            l.SummaV = -partV;
            l.CursV = cursV;
            l.IdCurrency = idCurrency;
            // Names the reversed payment. takenBack finds earlier reversals by it, and
            // DeleteStornoByPlat uses it to remove only the links that belong to this payment.
            l.IdPlatForStorno = IdPlat;
            std::string refused;
            // A link the restriction rules refuse is passed over.
            if (AddLink(l, "Запись сторно платежа", true, refused) <= 0) continue;
            Currency paid;
            double paidV = 0;
            CheckSummaOpl(l.IdDoc, paid, true);
            CheckSummaOplV(l.IdDoc, paidV, true);
        }
    });
    return true;
}

// Undoes a storno payment from its own side: first its negative links to documents, then its
// StornoByPlat rows, each followed by a recount of the reversed payment's SummaToStorno. Kind 0
// covers both kinds. If the rules refuse the links, LastError gets the reason and the StornoByPlat
// rows stay.
bool TShopPlatByDoc::DeleteStornoByStorno(int IdPlatStorno, int TypeKontragent, const std::string&, bool FixSums) {
    bool result = false;
    inOperation([&] {
        std::string error;
        result = DeleteByPlat(IdPlatStorno, TypeKontragent, FixSums, "Удаление связи сторно платежа", true, error);
        if (!result) LastError = error;
        payments_sql::Params p = {{"IdPlatStorno", LinkValue(IdPlatStorno)}};
        // Bound only when the statement below contains it; both conditions have to stay the same.
        if (TypeKontragent > 0) p.emplace_back("TypeKontragent", LinkValue(TypeKontragent));
        const TSelectedRows rows = Rows(shop_.Connection(),
                                        std::string("SELECT * FROM StornoByPlat WHERE IdPlatStorno = :IdPlatStorno ") +
                                            (TypeKontragent > 0 ? "AND TypeKontragent = :TypeKontragent" : ""),
                                        p);
        for (size_t i = 0; i < rows.Rows.size() && result; ++i) {
            const int idPlat = intAt(rows, i, "IdPlat"), kind = intAt(rows, i, "TypeKontragent");
            Exec(shop_.Connection(),
                 "DELETE FROM StornoByPlat WHERE IdPlatStorno = :IdPlatStorno AND TypeKontragent = :TypeKontragent "
                 "AND IdPlat = :IdPlat",
                 {{"IdPlatStorno", LinkValue(IdPlatStorno)}, {"TypeKontragent", LinkValue(kind)}, {"IdPlat", LinkValue(idPlat)}});
            // After the delete, so that the recount no longer includes the row just removed.
            if (FixSums) result = UpdateSummaToStorno(idPlat, kind) && result;
        }
    });
    return result;
}

// Undoes the stornos from the side of the reversed payment, whichever storno payments made them.
// Each link is checked and removed on its own and its document's paid sums are recounted at once.
// The StornoByPlat rows go last, and only if no link was refused.
bool TShopPlatByDoc::DeleteStornoByPlat(int IdPlat, int TypeKontragent, const std::string& Note, bool FixSums) {
    bool result = true;
    inOperation([&] {
        result = true;
        TqxSqlConnection& conn = shop_.Connection();
        payments_sql::Params p = {{"IdPlat", LinkValue(IdPlat)}};
        if (TypeKontragent > 0) p.emplace_back("TypeKontragent", LinkValue(TypeKontragent));
        // Only the links that reverse this payment: the storno payment's links
        // reversing other payments stay with it.
        const TSelectedRows rows = Rows(conn,
                                        std::string("SELECT StornoByPlat.IdPlatStorno, StornoByPlat.TypeKontragent, "
                                                    "PlatByDoc.Id AS IdLink, PlatByDoc.IdDoc FROM StornoByPlat\n"
                                                    "LEFT OUTER JOIN PlatByDoc ON PlatByDoc.IdPlat = StornoByPlat.IdPlatStorno "
                                                    "AND PlatByDoc.IdPlatForStorno = StornoByPlat.IdPlat\n"
                                                    "WHERE StornoByPlat.IdPlat = :IdPlat ") +
                                            (TypeKontragent > 0 ? "AND StornoByPlat.TypeKontragent = :TypeKontragent" : ""),
                                        p);
        // Gathered from all rows, including those where the join found no link, so that a storno
        // recorded without document links is removed too.
        std::set<int> kinds;
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int idDoc = intAt(rows, i, "IdDoc"), idLink = intAt(rows, i, "IdLink");
            const int stornoPlat = intAt(rows, i, "IdPlatStorno");
            kinds.insert(intAt(rows, i, "TypeKontragent"));
            if (idDoc <= 0 || idLink <= 0) continue;
            if (const int code = CheckLinkRestrict(stornoPlat, idDoc); code > 0) {
                LastError = GetRestrictText(code);
                result = false;
                continue;
            }
            DeleteLinkById(idLink, Note);
            Currency paid;
            double paidV = 0;
            CheckSummaOpl(idDoc, paid, true);
            CheckSummaOplV(idDoc, paidV, true);
        }
        for (int kind : kinds) {
            if (!result) break;
            Exec(conn, "DELETE FROM StornoByPlat WHERE IdPlat = :IdPlat AND TypeKontragent = :TypeKontragent",
                 {{"IdPlat", LinkValue(IdPlat)}, {"TypeKontragent", LinkValue(kind)}});
            if (FixSums) result = UpdateSummaToStorno(IdPlat, kind) && result;
        }
    });
    return result;
}

namespace {

// Appends one line for each StornoByPlat row whose Column equals Id. Main is joined by
// IdPlatStorno whichever column filters, so number, date and sum describe the storno payment, and
// the last figure is what that row takes back. Column must be a fixed name, as it goes into the
// text unbound.
void stornoLines(TqxSqlConnection& Conn, const char* Column, int Id, std::vector<std::string>& List) {
    const TSelectedRows r =
        Rows(Conn,
             std::string("SELECT Main.Id, Main.NDoc, main.prim, Main.DateDoc, Main.NameType1, Main.NameType2, "
                         "Main.NameSpr2, Main.NameSpr1, Main.Summa, StornoByPlat.Summa AS StornoByPlat_Summa\n"
                         "FROM StornoByPlat\n"
                         "LEFT OUTER JOIN Main ON Main.Id = StornoByPlat.IdPlatStorno\n"
                         "WHERE StornoByPlat.") +
                 Column + " = :Id ORDER BY StornoByPlat.Id",
             {{"Id", LinkValue(Id)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const LinkValue& n = r.Field(i, "NDoc");
        const TDateTime d = dateAt(r, i, "DateDoc");
        List.push_back("Док-т № " + (n.isNull() ? std::string() : Trim(n.asString())) + " от " +
                       (d.isEmptyDate() ? std::string() : FormatDateTime("dd/mm/yyyy", d)) + " на сумму " +
                       FormatMoneyOrEmpty(moneyAt(r, i, "Summa")) + " (Сумма сторно = " +
                       FormatMoneyOrEmpty(moneyAt(r, i, "StornoByPlat_Summa")) + ")");
    }
}

} // namespace

void TShopPlatByDoc::GetStornoDocList(int IdPlat, int, std::vector<std::string>& List) {
    stornoLines(shop_.Connection(), "IdPlat", IdPlat, List);
}

// Adds the rows where the payment is reversed first, then those where it is itself the storno.
// List is appended to and not cleared.
void TShopPlatByDoc::GetStornoLinksText(int IdPlat, int, std::vector<std::string>& List) {
    stornoLines(shop_.Connection(), "IdPlat", IdPlat, List);
    stornoLines(shop_.Connection(), "IdPlatStorno", IdPlat, List);
}

namespace {

constexpr const char* kMoveNote = "Отгрузка по оплаченному ЗАКАЗУ => оплата привязывается к накладной";

// The header fields the order operations read: the date, status, base sums
// and the counterparty on the side of the kind (2 for kind 1, 1 for kind 2).
struct OrderHeader {
    // Stays false when the row does not exist; the other fields are then zeros and empty dates and
    // must not be used.
    bool Found = false;
    TDateTime DateDoc;
    int Status = 0, IdType = 0, IdSpr = 0;
    // SummaToOpl holds the field of the requested kind, so for a payment Summa - SummaToOpl is
    // what it still has free. SummaInvoiceToOpl serves as the base when an order is split into
    // shares.
    Currency Summa, SummaInvoiceToOpl, SummaToOpl;
};
OrderHeader orderHeader(TqxSqlConnection& Conn, int Id, int Kind) {
    const std::string side = Kind == 1 ? "2" : "1";
    const TSelectedRows r = Rows(Conn,
                                 "SELECT DateDoc, Status, Summa, SummaInvoiceToOpl, SummaToOpl" + std::to_string(Kind) +
                                     " AS SummaToOpl, IdType" + side + " AS IdType, IdSpr" + side +
                                     " AS IdSpr FROM Main WHERE Id = :Id",
                                 {{"Id", LinkValue(Id)}});
    OrderHeader h;
    if (r.Empty()) return h;
    h.Found = true;
    h.DateDoc = dateAt(r, 0, "DateDoc");
    h.Status = intAt(r, 0, "Status");
    h.IdType = intAt(r, 0, "IdType");
    h.IdSpr = intAt(r, 0, "IdSpr");
    h.Summa = moneyAt(r, 0, "Summa");
    h.SummaInvoiceToOpl = moneyAt(r, 0, "SummaInvoiceToOpl");
    h.SummaToOpl = moneyAt(r, 0, "SummaToOpl");
    return h;
}

// Sum / Base to four decimals, 0 without a base.
double shareOf(Currency Sum, Currency Base) {
    if (Base.raw() <= 0) return 0;
    // Shares are rounded before they are multiplied: 100.00 of 300.00 gives 0.3333, and a payment
    // of 900.00 then yields 299.97 and not 300.00. The result is not limited to 1; the callers cap
    // the resulting sum by the payment.
    return std::round(double(Sum.raw()) / double(Base.raw()) * 10000.0) / 10000.0;
}

} // namespace

// Gives a waybill its part of the prepayments made on the orders it ships. Links carried by an
// earlier run are removed and built again, so it can be repeated after the waybill changes. For
// each order the share shipped is applied to each prepayment of the same counterparty. A failure
// comes back as false with LastError.
bool TShopPlatByDoc::MovePlatFromInvoice(int IdDoc, int TypeKontragent) {
    LastError.clear();
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    const int k = TypeKontragent;
    try {
        inOperation([&] {
            TqxSqlConnection& conn = shop_.Connection();
            const OrderHeader doc = orderHeader(conn, IdDoc, k);
            if (!doc.Found) return;
            lockMain(IdDoc);
            // What was carried before goes first; the payments' allocated
            // sums are taken from the links that stay, so that taking back
            // counts only what carrying added (a draft's links never did).
            std::set<int> touched;
            bool changed = false;
            const TSelectedRows old = Rows(conn,
                                           "SELECT * FROM PlatByDoc\n"
                                           "WHERE IdDoc = :IdDoc AND IdDocInvoice > 0 AND\n"
                                           "IdDocInvoiceOut = 0 AND TypeKontragent = :TypeKontragent",
                                           {{"IdDoc", LinkValue(IdDoc)}, {"TypeKontragent", LinkValue(k)}});
            for (size_t i = 0; i < old.Rows.size(); ++i) {
                DeleteLinkById(intAt(old, i, "Id"), kMoveNote);
                touched.insert(intAt(old, i, "IdPlat"));
                changed = true;
            }
            // Must happen before new links are made, because the free remainder is read from the
            // stored SummaToOpl. If a payment of 500.00 was wholly carried to this posted waybill,
            // it would otherwise still look used up and nothing would be carried again.
            for (int idPlat : touched) {
                Currency sum;
                CheckSummaToOpl(idPlat, sum, k, true);
            }
            // The plan names the index D_IDDOC, so that index has to exist under this name while
            // the setting is on.
            const std::string plan = shop_.ExcludeIndexInOrder ? "\nPLAN (DOC INDEX (D_IDDOC))" : "";
            const TSelectedRows shipped = Rows(conn,
                                               "SELECT IdDocInvoice, SUM(SummaByInvoice) AS S\n"
                                               "FROM Doc WHERE IdDoc = :IdDoc\n"
                                               "GROUP BY IdDocInvoice" + plan,
                                               {{"IdDoc", LinkValue(IdDoc)}});
            for (size_t i = 0; i < shipped.Rows.size(); ++i) {
                const int idOrder = intAt(shipped, i, "IdDocInvoice");
                if (idOrder <= 0) continue;
                const OrderHeader order = orderHeader(conn, idOrder, k);
                if (!order.Found) continue;
                const double share = shareOf(moneyAt(shipped, i, "S"), order.SummaInvoiceToOpl);
                const std::string side = k == 1 ? "2" : "1";
                // Takes the order's payment links except those derived from a waybill
                // (IdDocInvoiceOut above zero), which would otherwise be carried back to where
                // they came from. The counterparty of the order has to match that of the waybill.
                const TSelectedRows prepaid =
                    Rows(conn,
                         "SELECT PlatByDoc.* \n"
                         "FROM PlatByDoc LEFT OUTER JOIN main ON main.id = PlatByDoc.IdDoc\n"
                         "WHERE PlatByDoc.IdDoc = :IdDoc AND PlatByDoc.IsInvoice = 1 AND \n"
                         "PlatByDoc.IdDocInvoiceOut = 0\n"
                         "AND Main.IdType" + side + " = :IdTypeOper AND Main.IdSpr" + side + " = :IdAnalit\n"
                         "ORDER BY PlatByDoc.Id",
                         {{"IdDoc", LinkValue(idOrder)}, {"IdTypeOper", LinkValue(doc.IdType)},
                          {"IdAnalit", LinkValue(doc.IdSpr)}});
                for (size_t j = 0; j < prepaid.Rows.size(); ++j) {
                    const int idPlat = intAt(prepaid, j, "IdPlat");
                    lockMain(idPlat);
                    const OrderHeader plat = orderHeader(conn, idPlat, k);
                    if (!plat.Found) continue;
                    // If the order's base is 1000.00 and the waybill ships 400.00, the share is
                    // 0.4 and a prepayment of 500.00 gives 200.00. If that payment has only 150.00
                    // free, the link is cut to 150.00; with nothing free it is passed over.
                    Currency part = RoundMoney(moneyAt(prepaid, j, "Summa").toDouble() * share);
                    const Currency rest = plat.Summa - plat.SummaToOpl;
                    if (part > rest) part = rest;
                    if (part.raw() <= 0) continue;
                    TPlatLink l;
                    l.IdDoc = IdDoc;
                    l.IdPlat = idPlat;
                    l.DateDoc = doc.DateDoc;
                    l.DatePlat = plat.DateDoc;
                    l.DocStatus = doc.Status;
                    l.PlatStatus = plat.Status;
                    l.Summa = part;
                    l.TypeKontragent = intAt(prepaid, j, "TypeKontragent");
                    // Marks the link as carried from this order. The next run finds the links it
                    // has to replace by this field, and SpreadLinkByInvoice uses it to leave them
                    // alone.
                    l.IdDocInvoice = idOrder;
                    std::string refused;
                    if (AddLink(l, kMoveNote, true, refused) <= 0) continue;
                    touched.insert(idPlat);
                    changed = true;
                    // The payment counts it as allocated while the waybill is posted.
                    Currency sum;
                    // Done after each link and not once at the end, since the same payment may
                    // come up again for another order, and its remainder must already be reduced
                    // by then.
                    CheckSummaToOpl(idPlat, sum, k, true);
                }
            }
            // The waybill's paid sums follow its links where carrying
            // changed them.
            if (changed) {
                Currency paid;
                double paidV = 0;
                CheckSummaOpl(IdDoc, paid, true);
                CheckSummaOplV(IdDoc, paidV, true);
            }
        });
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Carries one payment link along the tie between orders and waybills, in either direction: from an
// order to the waybills shipped from it, or from a waybill to the orders its rows come from. The
// original link stays. False with an empty LastError means there was nothing to carry: the link is
// missing, was itself made by carrying, or its document does not exist.
bool TShopPlatByDoc::SpreadLinkByInvoice(int IdLink, int TypeKontragent) {
    LastError.clear();
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    const int k = TypeKontragent;
    bool result = false;
    try {
        inOperation([&] {
            result = false;
            TqxSqlConnection& conn = shop_.Connection();
            const TSelectedRows link =
                Rows(conn, "SELECT * FROM PlatByDoc WHERE Id = :Id", {{"Id", LinkValue(IdLink)}});
            // A link made by carrying is not carried on.
            if (link.Empty() || intAt(link, 0, "IdDocInvoice") >= 1 || intAt(link, 0, "IdDocInvoiceOut") >= 1) return;
            const int idDoc = intAt(link, 0, "IdDoc");
            const int idPlat = intAt(link, 0, "IdPlat");
            // True when the link pays an order and its targets are waybills; false when it pays a
            // waybill and the targets are orders. The statement, the base, the cap and the marks
            // of the new link all depend on it.
            const bool toOrder = intAt(link, 0, "IsInvoice") == 1;
            const Currency linkSumma = moneyAt(link, 0, "Summa");
            const double linkCurs = floatAt(link, 0, "CursV");
            const int linkCurrency = intAt(link, 0, "IdCurrency");
            const OrderHeader d = orderHeader(conn, idDoc, k);
            if (!d.Found) return;
            // The base has to match the sums in the statement below: SummaByInvoice is measured
            // against the order's SummaInvoiceToOpl, the rows' Summa against the waybill's Summa.
            // With 600.00 paid on an order of 1000.00, waybills shipping 250.00 and 500.00 get
            // 0.25 and 0.5, which is 150.00 and 300.00.
            const Currency base = toOrder ? d.SummaInvoiceToOpl : d.Summa;
            const std::string side = k == 1 ? "2" : "1";
            const bool exclude = shop_.ExcludeIndexInOrder;
            const TSelectedRows targets =
                toOrder ? Rows(conn,
                               "SELECT Doc.IdDoc AS Target, SUM(Doc.SummaByInvoice) AS S, Sum(Doc.SummaV) as S_V\n"
                               "FROM Doc LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc\n"
                               "WHERE Doc.IdDocInvoice = :IdDoc AND Doc.IdDocInvoice + 0 > 0\n"
                               "AND Main.IdType" + side + " + 0  = :IdTypeOper AND Main.IdSpr" + side +
                                   " + 0  = :IdAnalit\n"
                                   "GROUP BY Doc.IdDoc",
                               {{"IdDoc", LinkValue(idDoc)}, {"IdTypeOper", LinkValue(d.IdType)},
                                {"IdAnalit", LinkValue(d.IdSpr)}})
                        : Rows(conn,
                               std::string(exclude ? "SELECT Doc.IdDocInvoice + 0 as Target"
                                                   : "SELECT Doc.IdDocInvoice AS Target") +
                                   ", SUM(Doc.Summa) AS S, Sum(Doc.SummaV) as S_V\n"
                                   "FROM Doc LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc\n"
                                   "WHERE Doc.IdDoc = :IdDoc AND Doc.IdDocInvoice + 0 > 0\n"
                                   "AND Main.IdType" + side + " + 0  = :IdTypeOper AND Main.IdSpr" + side +
                                   " + 0 = :IdAnalit\n" +
                                   (exclude ? "GROUP BY Doc.IdDocInvoice + 0" : "GROUP BY Doc.IdDocInvoice"),
                               {{"IdDoc", LinkValue(idDoc)}, {"IdTypeOper", LinkValue(d.IdType)},
                                {"IdAnalit", LinkValue(d.IdSpr)}});
            std::set<int> docs;
            for (size_t i = 0; i < targets.Rows.size(); ++i) {
                const int target = intAt(targets, i, "Target");
                const double share = shareOf(moneyAt(targets, i, "S"), base);
                if (target <= 0 || share <= 0) continue;
                // The lock is taken once and then found in lockedRows_, but the header is read
                // again for every target, because the links added in this loop use up the
                // payment's remainder.
                lockMain(idPlat);
                const OrderHeader plat = orderHeader(conn, idPlat, k);
                if (!plat.Found) continue;
                // Spread once: a pair already carried this way keeps its link.
                const TSelectedRows same =
                    Rows(conn,
                         toOrder ? "SELECT COUNT(*) AS N FROM PlatByDoc WHERE IdDoc = :Target AND IdPlat = :IdPlat "
                                   "AND IdDocInvoice = :IdDoc"
                                 : "SELECT COUNT(*) AS N FROM PlatByDoc WHERE IdDoc = :Target AND IdPlat = :IdPlat "
                                   "AND IdDocInvoiceOut = :IdDoc",
                         {{"Target", LinkValue(target)}, {"IdPlat", LinkValue(idPlat)}, {"IdDoc", LinkValue(idDoc)}});
                if (intAt(same, 0, "N") > 0) continue;
                Currency part = RoundMoney(linkSumma.toDouble() * share);
                // A waybill can get only what the payment still has free. Links to orders are not
                // counted in SummaToOpl, so for them the whole payment is the limit.
                const Currency cap = toOrder ? plat.Summa - plat.SummaToOpl : plat.Summa;
                if (part > cap) part = cap;
                double partV = 0;
                if (linkCurs > 0) {
                    partV = DocCurrencies(shop_).ToCurrencySum(linkCurrency, part.toDouble(), linkCurs);
                    // The converted part must not exceed the currency sum of the rows that tie the
                    // two documents together.
                    partV = std::min(partV, floatAt(targets, i, "S_V"));
                }
                if (part.raw() <= 0) continue;
                TPlatLink l;
                l.IdDoc = target;
                l.IdPlat = idPlat;
                l.DateDoc = d.DateDoc;
                l.DatePlat = plat.DateDoc;
                l.DocStatus = d.Status;
                l.PlatStatus = plat.Status;
                l.Summa = part;
                l.TypeKontragent = intAt(link, 0, "TypeKontragent");
                // A link to an order is marked as a prepayment, which keeps it out of the
                // payment's allocated sum; a link to a waybill counts as a normal one.
                l.IsInvoice = toOrder ? 0 : 1;
                l.SummaV = partV;
                l.CursV = linkCurs;
                l.IdCurrency = linkCurrency;
                (toOrder ? l.IdDocInvoice : l.IdDocInvoiceOut) = idDoc;
                std::string refused;
                if (AddLink(l, toOrder ? "Оплачиваем ЗАКАЗ => оплата привязывается к накладной"
                                       : "Оплачиваем НАКЛАДНУЮ => оплата привязывается к ЗАКАЗУ",
                            true, refused) <= 0)
                    continue;
                docs.insert(target);
                // A payment of an order counts what it pays of the posted
                // waybills as allocated.
                if (toOrder) {
                    Currency sum;
                    CheckSummaToOpl(idPlat, sum, k, true);
                }
            }
            // Only targets that received a link are recounted, after all of them are in place.
            for (int id : docs) {
                Currency paid;
                double paidV = 0;
                CheckSummaOpl(id, paid, true);
                CheckSummaOplV(id, paidV, true);
            }
            // Also reached when no target took a link, so true means the link was examined, not
            // that something was added.
            result = true;
        });
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    return result;
}

// Brings an order's prepayments to waybills that were shipped after the payment was entered. It
// opens no transaction around the loop: without one from the caller, each link is spread in its
// own, and those finished before a failure remain.
bool TShopPlatByDoc::RelinkInvoicePlat(int IdDoc, int TypeKontragent) {
    LastError.clear();
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    try {
        // Each own payment link of the order is spread over the waybills
        // shipped from it (pairs spread before are passed over).
        const TSelectedRows links = Rows(shop_.Connection(),
                                         "SELECT Id FROM PlatByDoc WHERE IdDoc = :IdDoc AND IsInvoice = 1 AND\n"
                                         "COALESCE(IdDocInvoice, 0) = 0 AND COALESCE(IdDocInvoiceOut, 0) = 0 ORDER BY Id",
                                         {{"IdDoc", LinkValue(IdDoc)}});
        for (size_t i = 0; i < links.Rows.size(); ++i) {
            SpreadLinkByInvoice(intAt(links, i, "Id"), TypeKontragent);
            // LastError is tested and not the return value, because SpreadLinkByInvoice also
            // returns false when a link simply has nothing to carry. It clears LastError at its
            // start, so the text belongs to the link just processed.
            if (!LastError.empty()) return false;
        }
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
