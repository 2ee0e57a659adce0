// Paid sums of documents and the allocation of payment documents to the
// documents they pay (TShopPlatByDoc).

#include "payments/PlatByDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "payments/AllocWorkTable.h"
#include "payments/DocByPlat.h"
#include "payments/PlatByDocSettings.h"
#include "payments/PlatByDocSql.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "references/csCurrency.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using payments_sql::Exec;
using payments_sql::Rows;
using qx::db::intOf;
using qx::db::moneyOf;
using LinkValue = qx::db::Value;

} // namespace

// Shared worker behind SetPaidSums and AddPaidSums, so both report failure the same way: false
// with the reason in LastError, whether the database raised or no row matched. With a row holding
// SummaOpl 100, a Sum of 30 leaves 130 when Add is true and 30 when it is false. LastError is
// cleared first, so after a true result it is empty.
bool TShopPlatByDoc::writePaidSums(int IdDoc, Currency Sum, double SumV, bool Add) {
    LastError.clear();
    // COALESCE makes a NULL sum count as 0; without it NULL + 50 would stay NULL and the payment
    // would vanish from the document. The other statement overwrites both columns, so a caller
    // setting one sum must pass the current value of the other as well.
    const std::string sql = Add ? "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :SummaOpl,\n"
                                  "  SummaOplV = COALESCE(SummaOplV, 0) + :SummaOplV WHERE Id = :IdDoc"
                                : "UPDATE Main SET SummaOpl = :SummaOpl, SummaOplV = :SummaOplV WHERE Id = :IdDoc";
    try {
        // Declared outside the lambda because the row count is judged after the change has ended.
        // The lambda assigns it rather than adding to it, so a run repeated after a conflict
        // leaves the count of the last run.
        int64_t n = 0;
        // Both sums in one statement: the row stays locked until the end of
        // the change, and a workstation that wrote it meanwhile is waited for
        // and then counted, never overwritten.
        inOperation([&] {
            n = Exec(shop_.Connection(), sql,
                     {{"SummaOpl", LinkValue(Sum)}, {"SummaOplV", LinkValue(SumV)}, {"IdDoc", LinkValue(IdDoc)}});
        });
        // An UPDATE that matches no row is not an error to the database, so a deleted document has
        // to be recognised by the count and turned into a failure here.
        if (n == 0) {
            LastError = "Документ не найден в БД (возможно удален с другой рабочей станции) Id=" + std::to_string(IdDoc);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::SetPaidSums(int IdDoc, Currency Sum, double SumV) { return writePaidSums(IdDoc, Sum, SumV, false); }

bool TShopPlatByDoc::AddPaidSums(int IdDoc, Currency Sum, double SumV) {
    // A zero change returns before the database is touched. True therefore does not prove that the
    // document exists, and LastError keeps whatever an earlier call left in it.
    if (Sum.raw() == 0 && SumV == 0) return true;
    return writePaidSums(IdDoc, Sum, SumV, true);
}

// Gives 0 both for an id that is not positive and for an object that is not found. Callers compare
// the result with kind 1 or 2, so either case simply matches no kind.
int TShopPlatByDoc::TypeKontragentOf(int IdType) {
    if (IdType <= 0) return 0;
    TcsViewQuery& t = shop_.GetTypeOper(IdType);
    // The kind is read before the query is closed: t is a reference to a query the shop hands out,
    // and its row is gone after close().
    const int kind = t.isEmpty() ? 0 : intOf(t, "TypeKontrAgent");
    t.close();
    return kind;
}

// Pays the open documents of one counterparty from one payment and returns the number of links
// added. 0 means nothing was left or nothing was owed; -1, with ErrText, means the payment is a
// draft or has no row. OnlyIdDoc above 0 narrows the listing to that document, which is how
// AllocateAdvances uses it. The order is: lock the payment, work out what is free, list debts,
// then lock and pay document by document.
int TShopPlatByDoc::allocate(int IdPlat, int Kind, bool ForOrders, int OnlyIdDoc, std::string& ErrText) {
    TqxSqlConnection& conn = shop_.Connection();
    OwnGlobalTransaction tx(conn);
    // The payment's header row, locked for the run: two allocations of one
    // payment take turns and the second sees what the first allocated.
    lockMain(IdPlat);
    int idType = 0, idSpr = 0, idCurrency = 0, platStatus = 0;
    Currency free;
    // A payment in a currency also pays the currency part of the documents
    // in that currency.
    Currency freeV;
    TDateTime datePlat;
    double cursV = 0;
    {
        TcsViewQuery p;
        p.SetSQLConnection(&conn);
        // What was allocated is summed from the links, not taken from the payment's SummaToOpl
        // columns. With Summa 1000 and links of this kind for 300, free becomes 700. The
        // subqueries do not look at IsInvoice, so links to orders use up the payment here too,
        // although they are left out of its allocated sum at the end.
        p.SetSQL("SELECT m.*, (SELECT COALESCE(SUM(l.Summa), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS Allocated,\n"
                 "  (SELECT COALESCE(SUM(l.SummaV), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS AllocatedV FROM Main m WHERE m.Id = :Id");
        p.ParamByName("Kind") = LinkValue(Kind);
        p.ParamByName("Id") = LinkValue(IdPlat);
        p.open();
        // A payment without a row is read as status 0 and so gets the same answer as a draft. The
        // status is kept because AddLink weighs it again for each link.
        platStatus = p.isEmpty() ? 0 : intOf(p, "Status");
        if (platStatus < 1) {
            ErrText = "Документы в статусе <Черновик> не обрабатываются";
            return -1;
        }
        // The payment carries a kind 1 counterparty on its side 1 and a kind 2 counterparty on its
        // side 2. The document query below looks for the same object and record on the opposite
        // side.
        idType = intOf(p, Kind == 1 ? "IdType1" : "IdType2");
        idSpr = intOf(p, Kind == 1 ? "IdSpr1" : "IdSpr2");
        idCurrency = intOf(p, "IdCurrency");
        free = moneyOf(p, "Summa") - moneyOf(p, "Allocated");
        // Without a currency freeV stays 0, so the currency part of each document below comes out
        // as 0 and the payment is spread by its base sum alone.
        if (idCurrency > 0) {
            freeV = moneyOf(p, "SummaV") - moneyOf(p, "AllocatedV");
            cursV = qx::db::floatOf(p, "CursV");
        }
        datePlat = p.fieldByName("DateDoc").asDateTime();
    }
    // The two remainders are spent separately, so the run ends early only when both are used up; a
    // payment with its base sum gone may still have currency to give.
    if (free.raw() <= 0 && freeV.raw() <= 0) {
        tx.commit();
        return 0;
    }
    // Kind 1 pays documents whose counterparty is side 2, kind 2 those whose
    // counterparty is side 1.
    const bool withSumma2 = PlatWithSumma2(Kind == 1);
    const std::string side = Kind == 1 ? "2" : "1";
    TcsViewQuery docs;
    docs.SetSQLConnection(&conn);
    // What a document owes is its sum less what was paid and what was returned: 500 - 120 - 30
    // gives 350. A document without a term of payment takes its place by its own date, and the id
    // at the end of the ordering keeps documents with equal dates in a fixed order, so a repeated
    // run pays them in the same sequence.
    docs.SetSQL(std::string("SELECT d.Id, d.DateDoc, d.Status, COALESCE(d.Summa, 0)") +
                (withSumma2 ? " + COALESCE(d.Summa2, 0)" : "") +
                " - COALESCE(d.SummaOpl, 0) - COALESCE(d.SummaBack, 0) AS Unpaid,\n"
                "  COALESCE(d.SummaV, 0) - COALESCE(d.SummaOplV, 0) - COALESCE(d.SummaBackV, 0) AS UnpaidV,\n"
                "  COALESCE(d.IdCurrency, 0) AS IdCurrency\n"
                "FROM Main d WHERE d.IdType" + side + " = :IdType AND d.IdSpr" + side + " = :IdSpr\n"
                "  AND d.Status >= 1 AND d.Id <> :IdPlat AND COALESCE(d.IsInvoice, 0) = :IsInvoice\n" +
                (OnlyIdDoc > 0 ? "  AND d.Id = :OnlyIdDoc\n" : "") +
                "ORDER BY COALESCE(d.SrokOpl, d.DateDoc), d.DateDoc, d.Id");
    docs.ParamByName("IdType") = LinkValue(idType);
    docs.ParamByName("IdSpr") = LinkValue(idSpr);
    docs.ParamByName("IdPlat") = LinkValue(IdPlat);
    docs.ParamByName("IsInvoice") = LinkValue(ForOrders ? 1 : 0);
    // The parameter stands in the statement only when one document was asked for, so it is bound
    // under the same condition that added it to the text.
    if (OnlyIdDoc > 0) docs.ParamByName("OnlyIdDoc") = LinkValue(OnlyIdDoc);
    docs.open();
    struct Target {
        int IdDoc, Status;
        TDateTime DateDoc;
        Currency Unpaid, UnpaidV;
    };
    std::vector<Target> targets;
    for (; !docs.eof(); docs.next()) {
        // An overpaid document gives a negative difference. It is raised to 0 so that it cannot
        // hand money back to the payment through the subtraction further down.
        const Currency unpaid = std::max(Currency(), moneyOf(docs, "Unpaid"));
        // The currency debt counts only when the document is in the payment's own currency.
        // Amounts in two different currencies would otherwise be compared as plain numbers.
        const Currency unpaidV = idCurrency > 0 && intOf(docs, "IdCurrency") == idCurrency
                                     ? std::max(Currency(), moneyOf(docs, "UnpaidV"))
                                     : Currency();
        if (unpaid.raw() > 0 || unpaidV.raw() > 0)
            targets.push_back({intOf(docs, "Id"), intOf(docs, "Status"), qx::db::dateOf(docs, "DateDoc"), unpaid, unpaidV});
    }
    // The list is read out in full and the query closed before the first link is written, so the
    // updates made in the loop cannot change which documents are visited.
    docs.close();
    probe("debts read");
    int added = 0;
    Currency total;
    // Target is taken by value: the loop replaces its debts with freshly read ones, and the list
    // itself stays as it was read.
    for (Target t : targets) {
        if (free.raw() <= 0 && freeV.raw() <= 0) break;
        // What the document owes is read again with its row held: another
        // workstation may have paid it since it was listed.
        lockMain(t.IdDoc);
        const TSelectedRows now = Rows(conn,
                                       std::string("SELECT COALESCE(Summa, 0)") +
                                           (withSumma2 ? " + COALESCE(Summa2, 0)" : "") +
                                           " - COALESCE(SummaOpl, 0) - COALESCE(SummaBack, 0) AS Unpaid,\n"
                                           "  COALESCE(SummaV, 0) - COALESCE(SummaOplV, 0) - COALESCE(SummaBackV, 0) "
                                           "AS UnpaidV FROM Main WHERE Id = :Id",
                                       {{"Id", LinkValue(t.IdDoc)}});
        // A document deleted after it was listed has no row any more and is passed over; the
        // payment's remainder goes on to the next one.
        if (now.Empty()) continue;
        auto money = [&](const char* Name) {
            // The value goes from asScaled4 to fromRaw without passing through a double, so the
            // comparison with free is exact. Negative debts are cut to 0 as in the listing.
            const LinkValue& v = now.First(Name);
            return std::max(Currency(), v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4()));
        };
        t.Unpaid = money("Unpaid");
        // This second read does not compare currencies. A UnpaidV of 0 from the listing may mean a
        // document in another currency, so it must stay 0 and is refreshed only when the listing
        // had accepted it.
        if (t.UnpaidV.raw() > 0) t.UnpaidV = money("UnpaidV");
        // The smaller of remainder and debt is taken, for the base and the currency sum
        // independently. With free 700 and debts of 350 and 500, the first document gets 350, the
        // second the remaining 350, and the loop then stops. One of the two parts may be 0 while
        // the other is written.
        const Currency sum = std::max(Currency(), std::min(free, t.Unpaid));
        const Currency sumV = std::max(Currency(), std::min(freeV, t.UnpaidV));
        if (sum.raw() <= 0 && sumV.raw() <= 0) continue;
        TPlatLink link;
        link.IdDoc = t.IdDoc;
        link.IdPlat = IdPlat;
        link.DateDoc = t.DateDoc;
        link.DatePlat = datePlat;
        link.DocStatus = t.Status;
        link.PlatStatus = platStatus;
        link.Summa = sum;
        link.TypeKontragent = Kind;
        link.IsInvoice = ForOrders ? 1 : 0;
        link.SummaV = sumV.toDouble();
        link.CursV = cursV;
        link.IdCurrency = idCurrency;
        // When an order is paid the link names that order twice, as the paid document and as
        // IdDocInvoice; for other documents IdDocInvoice stays 0.
        link.IdDocInvoice = ForOrders ? t.IdDoc : 0;
        std::string refused;
        // A document the restriction rules keep closed takes nothing; what
        // it would have taken stays for the next one.
        if (AddLink(link, "Разноска оплаты", true, refused) <= 0) continue;
        AddSummaOpl(t.IdDoc, sum);
        AddSummaOplV(t.IdDoc, sumV.toDouble());
        // Both remainders shrink only after the link was accepted. Subtracting earlier would lose
        // the amount a refused document did not take.
        free -= sum;
        freeV -= sumV;
        total += sum;
        ++added;
    }
    // Orders do not count in the payment's allocated sum.
    if (!ForOrders) Kind == 1 ? AddSummaToOpl1(IdPlat, total) : AddSummaToOpl2(IdPlat, total);
    // Reached with the links, the documents' paid sums and the payment's allocated sum all
    // written, so they become visible to other workstations together.
    tx.commit();
    return added;
}

// ------------------------------------------------------------------ automatic

namespace {

// Two values of one column compare equal (NULL equals only NULL).
Currency moneyV(const LinkValue& V) { return Currency::fromRaw(V.asScaled4()); }

// Values are compared as text, which works because both come from the same column of Main. NULL
// and an empty string are different here: a payment with NULL in a limit column matches only
// documents with NULL in it.
bool sameValue(const LinkValue& A, const LinkValue& B) {
    if (A.isNull() || B.isNull()) return A.isNull() && B.isNull();
    return A.asString() == B.asString();
}

// A name from the settings may be quoted for use in SQL. Without the quotes it can serve as the
// tail of an alias such as Doc_ or Main_ and as the key by which the value is looked up in a
// result.
std::string unquoted(std::string Name) {
    std::erase(Name, '"');
    return Name;
}

// Whether a document passes the limit list: each named column of the
// document (read as "Doc_" + name) equals the payment's.
bool withinLimits(const std::vector<std::string>& Limits, const TSelectedRows& Payment,
                  const std::function<const LinkValue&(const std::string&)>& Doc) {
    // With an empty limit list the loop does not run and the document passes. The payment's value
    // is found under the plain column name since its row was read with SELECT *, while the
    // document's comes under the Doc_ alias, so a statement feeding this function has to select
    // the limit columns under that alias.
    for (const std::string& name : Limits) {
        const std::string plain = unquoted(name);
        if (!sameValue(Doc("Doc_" + plain), Payment.First(plain))) return false;
    }
    return true;
}

} // namespace

bool TShopPlatByDoc::AutoAllocatePayment(int IdPlat, int Kind, std::string& ErrorText) {
    ErrorText.clear();
    LastError.clear();
    // The one refusal that leaves ErrorText empty; a caller showing the text has to allow for
    // that.
    if (IdPlat < 1) return false;
    if (Kind != 1 && Kind != 2) {
        ErrorText = "Неверно задан тип контрагента";
        return false;
    }
    const TPlatByDocSettings& s = settings();
    const std::string k = std::to_string(Kind);
    // The order setting goes into the statement only as checked columns of Main.
    std::string order;
    // Column names cannot be bound as parameters, so the setting ends up as text in ORDER BY.
    // CheckPlatOrderList either fills order or gives a reason, and a reason stops the run before
    // any row is locked.
    if (const std::string why = CheckPlatOrderList(shop_, Kind == 1 ? s.AutoPlatByDocOrder1 : s.AutoPlatByDocOrder2, order);
        !why.empty()) {
        ErrorText = why + " (ПЛАТЕЖИ/AutoPlatByDocOrder" + k + ")";
        return false;
    }
    const std::vector<std::string>& limits = Kind == 1 ? s.PlatLimitFields1 : s.PlatLimitFields2;
    // One debt for listing and paying: Summa2 counts where the side's setting says so.
    const bool withSumma2 = PlatWithSumma2(Kind == 2);
    bool result = true;
    try {
        inOperation([&] {
            // The work may run a second time after a conflict, so the text and the result of the
            // abandoned run are reset here. Everything else the run accumulates is local to the
            // lambda.
            ErrorText.clear();
            result = true;
            TqxSqlConnection& conn = shop_.Connection();
            // The payment's row is held for the run: a second workstation
            // allocating it waits and then sees what this run allocated.
            lockMain(IdPlat);
            const TSelectedRows h = Rows(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", LinkValue(IdPlat)}});
            // These refusals return from the lambda instead of raising: nothing has been written
            // yet, so the change may end normally and the caller gets false with the text.
            if (h.Empty()) {
                ErrorText = "Документ не найден в БД (возможно удален с другой рабочей станции) Id=" +
                            std::to_string(IdPlat);
                result = false;
                return;
            }
            if (intOf(h.First("Status")) == 0) {
                ErrorText = "Документы в статусе <Черновик> не обрабатываются";
                result = false;
                return;
            }
            TcsCurrency& currencies = DocCurrencies(shop_);
            int idCurrency = intOf(h.First("IdCurrency"));
            double cursV = h.First("CursV").isNull() ? 0.0 : h.First("CursV").asDouble();
            // A payment counts as being in a currency only with a currency other than the main one
            // and a positive rate. If one of these is missing, the next line clears both values,
            // the payment is spread by its base sum and its links carry no currency.
            const bool inCurrency = idCurrency >= 1 && idCurrency != currencies.IdMainCurrency && cursV > 0;
            if (!inCurrency) idCurrency = 0, cursV = 0;
            auto money = [&](const char* Name) { return moneyV(h.First(Name)); };
            // The remainder starts from the sums kept in Main rather than from the links. For
            // example 1000 received, 100 in SummaBackByDoc, 250 already allocated and 50 taken
            // back by storno leave 600. These columns must therefore be up to date before the
            // call, which is why the run over several payments recomputes SummaToOpl after its
            // removals.
            Currency rest = money("Summa") - money("SummaBackByDoc") - money(("SummaToOpl" + k).c_str()) -
                            money(("SummaToStorno" + k).c_str());
            if (withSumma2) rest += money("Summa2");
            rest = RoundMoney(rest);
            double restV = 0;
            if (inCurrency) {
                const int digits = currencies.GetExactSum(idCurrency);
                // Main keeps the payment's allocated sum in the base currency, so the currency
                // part already given is obtained from the links. Rounding to the currency's own
                // number of decimals keeps a remainder of floating point noise from counting as
                // money.
                restV = RoundToDigits(digits, (h.First("SummaV").isNull() ? 0.0 : h.First("SummaV").asDouble()) -
                                                  GetSummaToOplV(IdPlat, Kind));
            }
            // A payment in a currency is judged by its currency remainder alone, even if some base
            // sum is still left. The result stays true here, so a caller who wants to know that
            // nothing was done has to look at the text.
            if (inCurrency ? restV <= 0 : rest.raw() <= 0) {
                ErrorText = "Сумма <К оплате> равна нулю";
                return;
            }
            // The documents hold the counterparty on the side opposite to the payment's: a kind 1
            // payment has it on side 1 and its documents on side 2.
            const std::string d = Kind == 1 ? "2" : "1";
            const int idSpr = intOf(h.First("IdSpr" + k));
            std::string sql = "SELECT main.id AS IdDoc, main.DateDoc, main.Status, main.Summa, main.Summa2, "
                              "main.SummaOpl, main.SummaV, main.SummaOplV, main.IdCurrency";
            for (const std::string& name : limits) sql += ", Main." + name + " AS Doc_" + unquoted(name);
            // A payment without a counterparty record pays documents without one. Both 0 and NULL
            // mean that, and since comparing with = does not find NULL in SQL, the two are tested
            // separately; no IdSpr parameter is bound in that case.
            sql += "\nFROM Main\nWHERE " +
                   (idSpr != 0 ? "main.IdSpr" + d + " = :IdSpr"
                               : "(main.IdSpr" + d + " = 0 OR main.IdSpr" + d + " IS NULL)");
            payments_sql::Params p = {{"IdPlat", LinkValue(IdPlat)}};
            if (idSpr != 0) p.emplace_back("IdSpr", LinkValue(idSpr));
            if (Kind == 1 ? s.PlatWithTypeOper1 : s.PlatWithTypeOper2) {
                sql += " AND main.IdType" + d + " = :IdType";
                p.emplace_back("IdType", LinkValue(intOf(h.First("IdType" + k))));
            }
            const std::string debt = withSumma2 ? "COALESCE(main.Summa, 0) + COALESCE(main.Summa2, 0)"
                                                : "COALESCE(main.Summa, 0)";
            // This filter is deliberately wide: a document passes if either its base or its
            // currency sum is not fully paid, and the loop works out the real debt later. Adding 0
            // turns a column into an expression, which in Firebird keeps the optimizer from using
            // an index on it; it affects the plan, not the rows. The configured order comes first,
            // and the term, date and id settle what it leaves equal.
            sql += "\n  AND (main.Status+0 > 0) AND (COALESCE(main.typs, 0) = 0) AND (COALESCE(Main.IsInvoice, 0)+0 = 0)"
                   "\n  AND main.Id <> :IdPlat"
                   "\n  AND (" + debt + " > COALESCE(main.SummaOpl, 0) OR COALESCE(main.SummaV, 0) > "
                   "COALESCE(main.SummaOplV, 0))"
                   "\nORDER BY " + (order.empty() ? "" : order + ", ") + "Main.SrokOpl, Main.DateDoc, Main.Id";
            const TSelectedRows docs = Rows(conn, sql, p);
            probe("debts read");
            const TDateTime datePlat = payments_alloc::vdate(h.First("DateDoc"));
            const int platStatus = intOf(h.First("Status"));
            std::vector<std::string> refusals;
            // The loop watches the remainder in the payment's own measure. A payment in a currency
            // stops when restV is used up, whatever rest has become by then.
            for (size_t i = 0; i < docs.Rows.size() && (inCurrency ? restV > 0 : rest.raw() > 0); ++i) {
                if (!withinLimits(limits, h, [&](const std::string& Name) -> const LinkValue& {
                        return docs.Field(i, Name);
                    }))
                    continue;
                // The list says which documents to pay and in what order;
                // what each still owes is read again with its row held, as
                // another workstation may have paid it since.
                const int idDoc = intOf(docs.Field(i, "IdDoc"));
                lockMain(idDoc);
                // The text is the same for each document, so prepared() serves the loop with one
                // kept statement and only the id changes. The currency is read again along with
                // the sums, as the document may have been edited since the listing.
                const TSelectedRows now =
                    Rows(prepared("SELECT Summa, Summa2, SummaOpl, SummaV, SummaOplV, IdCurrency FROM Main WHERE Id = :Id"),
                         {{"Id", LinkValue(idDoc)}});
                if (now.Empty()) continue;
                auto f = [&](const std::string& Name) -> const LinkValue& { return now.First(Name); };
                auto num = [&](const char* Name) { return f(Name).isNull() ? 0.0 : f(Name).asDouble(); };
                Currency part;
                double partV = 0;
                if (inCurrency) {
                    // A payment in a currency pays the documents in that
                    // currency, in it.
                    if (intOf(f("IdCurrency")) != idCurrency) continue;
                    // With 100 in the currency and 40 paid, 60 is owed; a remainder of 50 pays 50.
                    // The base sum of the link is those 50 converted at the payment's rate, not at
                    // the document's.
                    const double owed = num("SummaV") - num("SummaOplV");
                    partV = restV > owed ? owed : restV;
                    part = Currency::fromDouble(currencies.ToBaseSum(idCurrency, partV, cursV));
                } else {
                    // With a sum of 500 and 120 paid, 380 is owed. A remainder of 600 covers it
                    // and drops to 220, while a remainder of 200 would be given whole.
                    const Currency owed =
                        RoundMoney(moneyV(f("Summa")) + (withSumma2 ? moneyV(f("Summa2")) : Currency()) -
                                   moneyV(f("SummaOpl")));
                    part = RoundMoney(owed < rest ? owed : rest);
                }
                // The fresh read may show that the document was paid in the meantime; the
                // difference is then 0 or negative and no link is made.
                if (part.raw() <= 0 && partV <= 0) continue;
                TPlatLink link;
                link.IdDoc = idDoc;
                link.IdPlat = IdPlat;
                link.DateDoc = payments_alloc::vdate(docs.Field(i, "DateDoc"));
                link.DatePlat = datePlat;
                link.DocStatus = intOf(docs.Field(i, "Status"));
                link.PlatStatus = platStatus;
                link.Summa = part;
                link.TypeKontragent = Kind;
                link.SummaV = partV;
                link.CursV = cursV;
                link.IdCurrency = idCurrency;
                std::string refused;
                // Only a link written uses up its part; a refused one leaves
                // it for the documents after it.
                if (AddLink(link, "Авто-разноска платежей в реестре платежных документов", true, refused) <= 0) {
                    // A refusal is noted and the loop goes on, so one document in a closed period
                    // does not keep the later ones from being paid.
                    refusals.push_back("Ошибка при добавлении записи в таблицу <Платежи по документу> (PlatByDoc): " +
                                       refused);
                    continue;
                }
                rest -= part;
                restV -= partV;
                if (!AddSummaOpl(link.IdDoc, part))
                    refusals.push_back("Ошибка при обновлении <Суммы оплачено по документу>");
                else if (inCurrency && !AddSummaOplV(link.IdDoc, partV))
                    refusals.push_back("Ошибка при обновлении <Суммы оплачено по документу в валюте>");
            }
            Currency allocated;
            // The allocated sum is recomputed from the links instead of being increased by what
            // this run added. It has to come after the last link, or the sum would miss some of
            // them.
            if (!CheckSummaToOpl(IdPlat, allocated, Kind, true))
                refusals.push_back("Ошибка при обновлении <Суммы разнесенной оплаты>");
            // Nothing is raised for refusals, so they do not undo the links that were accepted.
            // False from here can mean a payment that is partly allocated, with the reasons joined
            // by semicolons.
            if (!refusals.empty()) {
                result = false;
                for (const std::string& r : refusals) ErrorText += (ErrorText.empty() ? "" : "; ") + r;
            }
        });
    } catch (const std::exception& e) {
        // A raised error abandons the whole change, unlike the refusals collected above. Its text
        // goes to both places callers look at, the argument and LastError.
        ErrorText = LastError = e.what();
        return false;
    }
    return result;
}

// ------------------------------------------------------------------ by hand

namespace {

using namespace payments_alloc;

// The columns both passes read of a document, with the display list's
// ("Main_" + name) and the limit list's ("Doc_" + name): only those a row of
// the window is made of, the names of the counterparty's side (Side) among
// them. The kind of movement comes as its id; its name is looked up apart
// (movesNames).
std::string passColumns(const std::vector<std::pair<std::string, int>>& Display,
                        const std::vector<std::string>& Limits, bool AddInfo, const std::string& Side) {
    // Builds the select list used by both passes. The aliases are a contract with the reading
    // side: Main_ columns are found again for the display, Doc_ columns by withinLimits. Side is
    // the digit that completes NameType and NameSpr.
    std::string sql =
        "main.id AS IdDoc, main.datedoc, main.ndoc, main.prim, main.N_Sf,\n"
        "main.summa, main.summa2, main.summaopl, main.summaBack, main.srokopl, main.SummaNDS, main.SummaNP, \n"
        "main.summa0, main.summa10, main.summa18, main.summa20, main.summaNDS10, main.summaNDS18, main.summaNDS20, \n"
        "Main.IsInvoice, Main.NameType" + Side + ", Main.NameSpr" + Side + ", Main.IdMoves,\n"
        "Main.RecordColor, Main.RecordFont, Main.Status, \n"
        "Main.SummaOplV, Main.SummaV, Main.SummaBackV";
    for (const auto& [name, length] : Display) sql += ", Main." + name + " as Main_" + unquoted(name);
    for (const std::string& name : Limits) sql += ", Main." + name + " as Doc_" + unquoted(name);
    // The ma prefix exists only if the caller joined Main_AddInfo. Both the join and this flag
    // follow the same setting; switching one without the other gives a statement the database
    // rejects.
    if (AddInfo) sql += ", ma.N_DateDoc as Main_AddInfo_N_DateDoc,ma.N_Doc as Main_AddInfo_N_Doc";
    return sql;
}

// The names of the kinds of movement the rows name (column IdMoves), by id:
// a few reads of the reference instead of a join made for every document.
std::map<int64_t, std::string> movesNames(TqxSqlConnection& Conn, const TSelectedRows& Docs) {
    std::map<int64_t, std::string> names;
    const int c = Docs.IndexOf("IdMoves");
    // A result without the IdMoves column gives an empty map, and the rows then show an empty
    // name.
    if (c < 0) return names;
    std::set<int64_t> ids;
    for (const std::vector<LinkValue>& r : Docs.Rows)
        if (!r[static_cast<size_t>(c)].isNull()) ids.insert(r[static_cast<size_t>(c)].asInt64());
    // Keeps the number of parameters in one statement bounded: 450 different ids are read in
    // portions of 200, 200 and 50.
    constexpr size_t kPerRead = 200;
    // The outer loop has no step of its own. The inner loop moves the same iterator while it fills
    // a portion, so each outer turn takes at least one id and the loop ends.
    for (auto it = ids.begin(); it != ids.end();) {
        payments_sql::Params p;
        std::string marks;
        for (; it != ids.end() && p.size() < kPerRead; ++it) {
            const std::string n = "Id" + std::to_string(p.size());
            marks += (marks.empty() ? ":" : ", :") + n;
            p.emplace_back(n, LinkValue(*it));
        }
        const TSelectedRows r = Rows(Conn, "SELECT Id, Name FROM Moves WHERE Id IN (" + marks + ")", p);
        for (const std::vector<LinkValue>& row : r.Rows)
            if (!row[0].isNull()) names[row[0].asInt64()] = row[1].isNull() ? std::string() : Trim(row[1].asString());
    }
    return names;
}

constexpr const char* kZeroAmount = "Cумма к разнесению = 0";  // the first letter is Latin, as users know it

} // namespace

// Both procedures are needed, one for the documents already paid and one for the open ones. With
// one of them installed the count is 1 and the answer is false.
bool TShopPlatByDoc::scheduleProceduresExist() {
    const TSelectedRows r = Rows(shop_.Connection(),
                                 "SELECT COUNT(*) AS N FROM rdb$procedures WHERE rdb$procedure_name IN "
                                 "('STOWAGE_GETNEOPLDOC', 'STOWAGE_GETPLATBYDOC')",
                                 {});
    return intOf(r.First("N")) == 2;
}

// The payment is read without a lock, and no row is held while the user works in the window. The
// write step makes up for this: it locks the payment and works against a print of its links taken
// when the window was filled. Problems are shown to the user here, so a false result may also mean
// a cancelled window.
bool TShopPlatByDoc::AllocatePayment(int IdPlat, bool ToOrders, bool Silent, bool OfferDelete) {
    LastError.clear();
    if (IdPlat <= 0) return false;
    TWaitMessage& wait = GlobalWaitMessage();
    TqxSqlConnection& conn = shop_.Connection();
    TSelectedRows h;
    try {
        h = Rows(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", LinkValue(IdPlat)}});
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError(kAllocError + LastError);
        return false;
    }
    if (h.Empty()) return false;
    wait.ShowMessage("Чтение списка неоплаченных документов");
    const TPlatByDocSettings& s = settings();
    auto num = [](const LinkValue& V) { return V.isNull() ? 0.0 : V.asDouble(); };
    auto text = [](const LinkValue& V) { return V.isNull() ? std::string() : Trim(V.asString()); };
    // Kept with its sign, because the sign decides below on which side of the payment the
    // counterparty is looked for.
    const double summa = num(h.First("Summa"));
    const TDateTime datePlat = payments_alloc::vdate(h.First("DateDoc"));
    const int platStatus = intOf(h.First("Status"));
    // A database without the schedule's procedures allocates by document.
    bool schedule = s.isUseScheduleOfPayments;
    bool procedures = false;
    try {
        // If the check itself fails, the error is logged and procedures stays false, so the
        // payment is still allocated, by document. The catalogue is not queried when the setting
        // is off.
        procedures = schedule && scheduleProceduresExist();
    } catch (const std::exception& e) {
        LogSwallowedError("the procedures of the schedule of payments: " + std::string(e.what()));
    }
    if (schedule && !procedures) {
        schedule = false;
        // The flag lives as long as this object, so the user is told once and not at each payment.
        if (!scheduleToldMissing_) {
            scheduleToldMissing_ = true;
            wait.HideMessage();
            ShowInfo("График платежей не настроен в базе данных");
        }
    }
    // Gathers the documents whose entries have to be made anew at the end: those paid before the
    // window opened and those paid after it.
    std::vector<int> touched;
    // Counts the kinds that matched a side of the payment. It stays 0 when neither side holds a
    // suitable counterparty, which leads to the message at the end.
    int processed = 0;
    bool handedOver = false, wrote = false;
    for (int K : {1, 2, 3}) {
        // The side of the payment that holds the counterparty of the kind, and the sign.
        int side = 0, sign = 1;
        // A payment of -500 is one with its sides turned round: the kind 1 counterparty then
        // stands on side 2, and sign -1 turns the sum into a positive 500 to spread. Kind 3 is
        // handled for positive sums only, and a zero sum finds no side for any kind.
        if (K == 1 && summa > 0) side = 1;
        else if (K == 2 && summa > 0) side = 2;
        else if (K == 1 && summa < 0) side = 2, sign = -1;
        else if (K == 2 && summa < 0) side = 1, sign = -1;
        else if (K == 3 && summa > 0) side = 1;
        if (side == 0) continue;
        // p is the side of the payment, dSide the side of the documents. dSide depends on the kind
        // alone, so for the payment of -500 of kind 1 both are 2, whereas a positive one has 1 and
        // 2.
        const std::string p = std::to_string(side), dSide = K == 1 ? "2" : "1";
        const int idType = intOf(h.First("IdType" + p)), idSpr = intOf(h.First("IdSpr" + p));
        Opers oper;
        shop_.ReadOpers(idType, oper);
        // The sign only says where to look; the object found there must also be of the kind being
        // handled, otherwise the kind is left out.
        if (oper.TypeKontrAgent != K) continue;
        if (K == 3) {
            wait.HideMessage();
            // Kind 3 has a window and a write step of its own. It does not count as processed, so
            // this flag keeps the closing message from claiming that no kind took the payment.
            handedOver = true;
            wrote = AllocatePaymentKind3(IdPlat, Silent) || wrote;
            continue;
        }
        ++processed;
        // Errors are caught per kind: a failure with kind 1 is shown and kind 2 still gets its
        // turn. Inside the block, continue goes on to the next kind, while break ends the
        // allocation for the remaining kinds too.
        try {
            TcsCurrency& currencies = DocCurrencies(shop_);
            const int idCurrency = intOf(h.First("IdCurrency"));
            const bool inCurrency = idCurrency >= 1 && idCurrency != currencies.IdMainCurrency;
            // From here on the amounts of the window are in one unit, the payment's currency or
            // the base currency, and rnd rounds to the decimals of that unit.
            const int digits = inCurrency ? currencies.GetExactSum(idCurrency) : 2;
            auto rnd = [digits](double V) { return RoundToDigits(digits, V); };
            const double cursV = num(h.First("CursV"));
            // One debt for the payment and its documents: Summa2 counts where
            // the side's setting says so.
            const bool withSumma2 = PlatWithSumma2(K == 2);
            // With 1000 in Summa, 200 in Summa2 where it counts, and 150 in SummaBackByDoc, 1050
            // can be spread. A negative outcome is cut to 0 and is then reported as nothing to
            // allocate.
            const double amount =
                std::max(0.0, sign * (summa + (withSumma2 ? num(h.First("Summa2")) : 0.0) -
                                      num(h.First("SummaBackByDoc"))));
            const double amountV = inCurrency ? std::max(0.0, num(h.First("SummaV"))) : 0.0;

            // A payment that storno has reversed takes no new allocation; the user sees which
            // documents reversed it. The check comes before the form and the working tables are
            // made.
            std::vector<std::string> storno;
            GetStornoDocList(IdPlat, K, storno);
            if (!storno.empty()) {
                storno.insert(storno.begin(), {"Платежный документ был сторнирован ранее. Разноска платежей запрещена",
                                               "Сторнирующие документы: "});
                wait.HideMessage();
                ShowInfoMemo(storno, "Разноска платежей");
                break;
            }
            // Less than 0.01 in both measures counts as zero, which also absorbs rounding noise in
            // the doubles.
            if (amount < 0.01 && amountV < 0.01) {
                wait.HideMessage();
                ShowInfo(intOf(h.First("IdMoves")) >= 1 && num(h.First("SummaBack")) > 0
                             ? "Накладная оформлена как возвратная, сумма к разнесению = 0"
                             : kZeroAmount);
                break;
            }

            auto form = qx::ui::makeForm<TfrmDocByPlat>(nullptr);
            TfrmDocByPlat& w = *form;
            w.IsStorno = w.IsPrepayment = false;
            w.IdAnalit = idSpr;
            w.IdTypeOper = idType;
            // This button also carries the state "view only". It is switched off below when old
            // links are kept, and looked at again after the window closes, so it must be enabled
            // before those checks.
            w.BtnOk1->setEnabled(true);
            // Links of the other level (orders for documents, documents for
            // orders) go before a new allocation, or the window only shows.
            if (shop_.UseInvoice) {
                // The level is inverted on purpose: when paying orders it looks for links to
                // documents (IsInvoice 0), and when paying documents for links to orders (1).
                const TSelectedRows other =
                    Rows(conn, "SELECT IdPlat FROM PlatByDoc  WHERE IdPlat = :IdPlat AND IsInvoice=:IsInvoice",
                         {{"IdPlat", LinkValue(IdPlat)}, {"IsInvoice", LinkValue(ToOrders ? 0 : 1)}});
                if (!other.Empty()) {
                    wait.HideMessage();
                    if (AskQuestion("Разноска платежей", std::string("К документу привязаны платежи по ") +
                                                             (ToOrders ? "накладным" : "заказам") + ". " +
                                                             "Перед новой привязкой нужно удалить старую оплату. Удалить ?")) {
                        std::string refused;
                        // The removal happens now, before the window is shown, and resets the paid
                        // sums as well. Cancelling the window afterwards does not bring the old
                        // links back.
                        if (!DeleteByPlat(IdPlat, K, true, "Перепривязка платежей по накладной", true, refused))
                            ShowError("Ошибка при попытке выполнить удаление: " + refused);
                    } else {
                        w.BtnOk1->setEnabled(false);
                    }
                }
            }

            // The display list: text columns of Main; a name the table has
            // already shows that column.
            static const std::set<std::string> own = {
                "IDDOC", "SROKOPL", "IDSPR1", "IDSPR2", "DATEDOC", "NDOC", "MAIN_ADDINFO_N_DOC",
                "MAIN_ADDINFO_N_DATEDOC", "RECORDCOLOR", "RECORDFONT", "PRIM", "N_SF", "SUMMAPLAT", "SUMMA",
                "SUMMAV", "SUMMA0", "SUMMA10", "SUMMA20", "SUMMA18", "SUMMANDS10", "SUMMANDS20", "SUMMANDS18",
                "ISINVOICE", "SUMMAOPL", "SUMMABACK", "SUMMAOPLV", "SUMMABACKV", "SUMMABYOPLINVOICE", "SUMMANP",
                "SUMMANDS", "WASSUMMA", "NAMETYPE", "NAMESPR", "MOVESNAME", "ISREADONLY", "ISREADODEL",
                "PLATBYDOC_ID", "SALDODOC", "SALDODOCV", "SALDODOC2", "IDDOC2"};
            std::vector<std::pair<std::string, int>> display;
            std::string fields, displayColumns;
            for (const TPlatByDocSettings::Field& f : K == 1 ? s.PlatByDocFields1 : s.PlatByDocFields2) {
                const std::string name = unquoted(f.Name);
                int length = 0;
                // A configured name that Main does not have, or that has no length, is dropped
                // here. This keeps a mistaken setting from breaking the statements and the working
                // table built from the list.
                if (!shop_.GetFieldLength("MAIN", name, length) || length <= 0) continue;
                // The caption is recorded even for a column the working table already has, so the
                // window can show it under the configured title. Adding the column itself a second
                // time would make the table definition fail, hence the test that follows.
                fields += (fields.empty() ? "" : ",") + name + "=" + f.Caption;
                if (own.contains(UpperCaseRus(name))) continue;
                display.emplace_back(f.Name, length);
                displayColumns += ", " + name + " Char(" + std::to_string(length) + ")";
            }
            const std::vector<std::string>& limits = K == 1 ? s.PlatLimitFields1 : s.PlatLimitFields2;

            TAllocTable table(shop_, "DocByPlat");
            std::unique_ptr<TAllocTable> table2;
            // Declared after the tables and therefore destroyed before them, while the form,
            // declared earlier, outlives all three. Moving this line up would change that order on
            // each way out of the block.
            TDetachRows detach{w};
            // By terms of payment one document may appear several times, once for each term, so
            // the term becomes part of the key. Without the schedule a document has a single row.
            const std::string key = schedule ? "IdDoc, SrokOpl" : "IdDoc";
            const std::string columns =
                "IdDoc Integer, SrokOpl Date, IdSpr1 Integer, IdSpr2 Integer, DateDoc Date, NDoc Char(10), "
                "MAIN_ADDINFO_N_DOC Char(20), MAIN_ADDINFO_N_DATEDOC Date, RecordColor Char(20), RecordFont Char(20), "
                "Prim Char(100), N_SF Char(10), SummaPlat Numeric(19, 5), Summa Numeric(19, 5), SummaV Numeric(19, 5), "
                "Summa0 Numeric(19, 4), Summa10 Numeric(19, 4), Summa20 Numeric(19, 4), Summa18 Numeric(19, 4), "
                "SummaNDS10 Numeric(19, 4), SummaNDS20 Numeric(19, 4), SummaNDS18 Numeric(19, 4)" +
                displayColumns +
                ", IsInvoice Integer, SummaOpl Numeric(19, 5), SummaBack Numeric(19, 5), SummaOplV Numeric(19, 5), "
                "SummaBackV Numeric(19, 5), SummaByOplInvoice Numeric(19, 5), SummaNP Numeric(19, 2), "
                "SummaNDS Numeric(19, 2), WasSumma Numeric(19, 5), NameType Char(50), NameSpr Char(50), "
                "MovesName Char(50), IsReadOnly Integer, IsReadODel Integer, PlatByDoc_ID Integer, "
                "SaldoDoc Numeric(19, 5), SaldoDocV Numeric(19, 5), SaldoDoc2 Numeric(19, 5), PRIMARY KEY (" + key + ")";
            bool made = table.Create(columns, {"DateDoc", "SrokOpl", "NDoc", "Prim", "N_SF", "MAIN_ADDINFO_N_DATEDOC",
                                               "MAIN_ADDINFO_N_DOC"});
            // The second table pairs a document of the main list (IdDoc) with one of the other
            // level (IdDoc2), such as an order with a waybill. It is made only where orders are in
            // use, so later code must allow for table2 being null.
            if (made && shop_.UseInvoice) {
                table2 = std::make_unique<TAllocTable>(shop_, "DocByPl2");
                made = table2->Create(
                    "IdDoc Integer, SrokOpl Date, IdDoc2 Integer, IdSpr1 Integer, IdSpr2 Integer, DateDoc Date, "
                    "NDoc Char(10), MAIN_ADDINFO_N_DOC Char(20), MAIN_ADDINFO_N_DATEDOC Date, RecordColor Char(20), "
                    "RecordFont Char(20), prim Char(100), N_SF Char(10), SummaPlat Numeric(19, 5), "
                    "Summa Numeric(19, 5), SummaV Numeric(19, 5), IsInvoice Integer, SummaOpl Numeric(19, 5), "
                    "SummaBack Numeric(19, 5)" + displayColumns +
                        ", SummaOplV Numeric(19, 5), SummaBackV Numeric(19, 5), SummaByOplInvoice Numeric(19, 5), "
                        "SummaNP Numeric(19, 2), SummaNDS Numeric(19, 2), WasSumma Numeric(19, 5), "
                        "NameType Char(50), NameSpr Char(50), IsReadOnly Integer, IsReadODel Integer, "
                        "SaldoDoc Numeric(19, 5), SaldoDocV Numeric(19, 5), SaldoDoc2 Numeric(19, 5), "
                        "PRIMARY KEY (" + (schedule ? "IdDoc, SrokOpl, IdDoc2" : std::string("IdDoc, IdDoc2")) + ")",
                    {});
                if (!made) {
                    wait.HideMessage();
                    ShowError("Ошибка при создании файла '" + table2->Folder() + table2->Name + "'");
                    break;
                }
            }
            if (!made) {
                wait.HideMessage();
                ShowError("Ошибка при создании файла '" + table.Folder() + table.Name + "'");
                break;
            }
            w.lblSaldo2Note->setCaption("Общее сальдо");
            w.lblSaldo2->setCaption(oper.IdCurrency > 0
                                        ? FormatNumberByFormat("0.00###", shop_.GetCurrentSaldoV(idSpr).toDouble())
                                        : FormatNumberByFormat("0.00", shop_.GetCurrentSaldo(idSpr).toDouble()));

            // Related objects: a counterparty record naming an object of its
            // own also takes the documents of that object.
            int idTypeRow = 0, idSprRow = 0;
            if (idSpr > 0) {
                TcsViewQuery& spr = shop_.GetCommonSpr(idSpr);
                if (!spr.isEmpty() && spr.findField("IdTypeOperRow") && intOf(spr, "IdTypeOperRow") > 0) {
                    idTypeRow = intOf(spr, "IdTypeOperRow");
                    if (spr.findField("IdSprRow")) idSprRow = intOf(spr, "IdSprRow");
                }
                spr.close();
            }

            // The counterparty on the documents' side, with the object where
            // the kind's setting asks for it.
            const bool withType = K == 1 ? s.PlatWithTypeOper1 : s.PlatWithTypeOper2;
            // The condition and its parameters grow side by side, because both passes reuse cp and
            // start their parameter lists from cpParams. A placeholder added to the text needs its
            // value here too.
            payments_sql::Params cpParams;
            std::string cp;
            // With a related object, a document matches either by the payment's own counterparty
            // and object together or by the related object, narrowed to IdSprRow when one is
            // named. The outer brackets keep the OR from swallowing the conditions appended after
            // it.
            if (idTypeRow > 0) {
                cp = "((main.IdSpr" + dSide + " = :IdSpr AND main.IdType" + dSide + " = :IdType) OR (" +
                     (idSprRow > 0 ? "main.IdSpr" + dSide + " = :IdSprRow AND " : std::string()) + "main.IdType" +
                     dSide + " = :IdTypeRow))";
                cpParams = {{"IdSpr", LinkValue(idSpr)}, {"IdType", LinkValue(idType)},
                            {"IdTypeRow", LinkValue(idTypeRow)}};
                if (idSprRow > 0) cpParams.emplace_back("IdSprRow", LinkValue(idSprRow));
                // The other side among the objects over the counterparty's
                // object's reference, when there are any.
                const TSelectedRows related = Rows(conn, "SELECT Id FROM Type_oper WHERE IdSpr = :IdSpr",
                                                   {{"IdSpr", LinkValue(oper.IdSpr)}});
                if (!related.Empty()) {
                    cp += " AND Main.IdType" + p + " IN (SELECT t.Id FROM Type_oper t WHERE t.IdSpr = :RelIdSpr)";
                    cpParams.emplace_back("RelIdSpr", LinkValue(oper.IdSpr));
                }
            } else {
                cp = idSpr > 0 ? "main.IdSpr" + dSide + " = :IdSpr"
                               : "(main.IdSpr" + dSide + " = 0 OR main.IdSpr" + dSide + " IS NULL)";
                if (idSpr > 0) cpParams.emplace_back("IdSpr", LinkValue(idSpr));
                if (withType) {
                    cp += " AND main.IdType" + dSide + " = :IdType";
                    cpParams.emplace_back("IdType", LinkValue(idType));
                }
            }
            const std::string addInfoJoin =
                s.IsUseMainAddInfoTable ? " LEFT OUTER JOIN Main_AddInfo ma on ma.id = Main.Id" : "";
            const std::string docColumns = passColumns(display, limits, s.IsUseMainAddInfoTable, K == 1 ? "1" : "2");
            const std::string debt = withSumma2 ? "COALESCE(main.Summa, 0) + COALESCE(main.Summa2, 0)"
                                                : "COALESCE(main.Summa, 0)";
            std::string sql1, sql2;
            payments_sql::Params p1, p2;
            if (schedule) {
                // The procedures give the documents by terms of payment; the
                // listed columns come from Main.
                std::string extra;
                for (const auto& [name, length] : display) extra += ", Main." + name + " as Main_" + unquoted(name);
                for (const std::string& name : limits) extra += ", Main." + name + " as Doc_" + unquoted(name);
                if (s.IsUseMainAddInfoTable)
                    extra += ", ma.N_DateDoc as Main_AddInfo_N_DateDoc,ma.N_Doc as Main_AddInfo_N_Doc";
                // In this mode the procedures choose the documents from the payment, the level and
                // the kind. The counterparty condition built above is not applied, and the outer
                // join to Main merely adds the configured columns.
                auto from = [&](const char* Procedure) {
                    return "SELECT s.*" + extra + "\nFROM " + Procedure +
                           "(:IdPlat, :IsInvoice, :TypeKontragent) s LEFT OUTER JOIN Main ON Main.Id = s.IdDoc" +
                           addInfoJoin;
                };
                sql1 = from("STOWAGE_GETPLATBYDOC");
                sql2 = from("STOWAGE_GETNEOPLDOC");
                p1 = p2 = {{"IdPlat", LinkValue(IdPlat)}, {"IsInvoice", LinkValue(ToOrders ? 1 : 0)},
                           {"TypeKontragent", LinkValue(K)}};
            } else {
                // The paid documents are listed whether or not they still owe anything, so that
                // their parts can be reduced. The conditions on Main also drop links whose
                // document is missing, despite the outer join.
                sql1 = "SELECT " + docColumns +
                       ", PlatByDoc.Summa AS SummaPlat, PlatByDoc.Id AS PlatByDoc_ID, PlatByDoc.SummaV AS SummaPlatV\n"
                       "FROM PlatByDoc LEFT OUTER JOIN Main ON PlatByDoc.IdDoc = Main.Id" + addInfoJoin +
                       "\nWHERE PlatByDoc.IdPlat = :IdPlat AND PlatByDoc.TypeKontragent = :Kind\n  AND " + cp +
                       "\n  AND (Main.Status+0 > 0) AND (COALESCE(Main.typs, 0) = 0) AND (COALESCE(Main.IsInvoice, 0) = "
                       ":IsInvoice)";
                // Compares sums with paid sums without returns, so it can let through documents
                // that owe nothing; the test on each row below sorts those out.
                sql2 = "SELECT " + docColumns +
                       "\nFROM main" + addInfoJoin + "\nWHERE " + cp +
                       "\n  AND (main.Status+0 > 0) AND (COALESCE(main.typs, 0) = 0) AND (COALESCE(Main.IsInvoice, 0) = "
                       ":IsInvoice)\n  AND main.Id <> :IdPlat"
                       "\n  AND (" + debt + " > COALESCE(main.SummaOpl, 0) OR COALESCE(main.SummaV, 0) > "
                       "COALESCE(main.SummaOplV, 0))";
                p1 = cpParams;
                p1.emplace_back("IdPlat", LinkValue(IdPlat));
                p1.emplace_back("Kind", LinkValue(K));
                p1.emplace_back("IsInvoice", LinkValue(ToOrders ? 1 : 0));
                p2 = cpParams;
                p2.emplace_back("IdPlat", LinkValue(IdPlat));
                p2.emplace_back("IsInvoice", LinkValue(ToOrders ? 1 : 0));
            }

            // Pass 1: the documents this payment pays already (their links come
            // back as parts); pass 2: the documents still open. Each document
            // (and term) is listed once.
            std::map<std::pair<int, double>, std::pair<double, double>> listed;  // key -> (link, linkV)
            // Adds up the parts the payment already gives to the listed documents. The window
            // starts from this figure, so it has to grow with each row and with each further link
            // to the same document.
            double allocated = 0;
            int count = 0;
            // Read before the rows: a change of the payment's links from
            // here on refuses the confirmation.
            const std::string linksAtOpen = LinksPrintOf(conn, "IdPlat", IdPlat);
            // The order matters: a document that is paid in part comes back from both statements.
            // Pass 1 records it with its link, and pass 2 then finds it in listed and leaves it
            // alone; the other way round its existing part would be shown as 0.
            for (int pass : {1, 2}) {
                wait.ShowMessage("Открытие запроса по неоплаченным документам");
                const TSelectedRows docs = Rows(conn, pass == 1 ? sql1 : sql2, pass == 1 ? p1 : p2);
                // Where the columns the rows are read by stand (-1 where the
                // statement gives none, as the schedule's procedure may not),
                // found once per statement rather than by name for every row.
                const std::string names = K == 1 ? "1" : "2";
                auto at = [&](const std::string& Name) { return docs.IndexOf(Name); };
                const int cIdDoc = at("IdDoc"), cSummaPlat = at("SummaPlat"), cSummaPlatV = at("SummaPlatV"),
                          cSumma = at("Summa"), cSumma2 = at("Summa2"), cSummaV = at("SummaV"),
                          cSummaOpl = at("SummaOpl"), cSummaOplV = at("SummaOplV"), cSummaBack = at("SummaBack"),
                          cSummaBackV = at("SummaBackV"), cSrokOpl = at("SrokOpl"), cStatus = at("Status"),
                          cDateDoc = at("DateDoc"), cNDoc = at("NDoc"), cRecordColor = at("RecordColor"),
                          cRecordFont = at("RecordFont"), cPrim = at("Prim"), cN_SF = at("N_SF"),
                          cIsInvoice = at("IsInvoice"), cSummaNP = at("SummaNP"), cSummaNDS = at("SummaNDS"),
                          cNameType = at("NameType" + names), cNameSpr = at("NameSpr" + names),
                          cMovesName = at("MovesName"), cPlatByDocId = at("PlatByDoc_ID"),
                          cAddInfoDoc = at("Main_AddInfo_N_Doc"), cAddInfoDate = at("Main_AddInfo_N_DateDoc");
                // Without the schedule the statements give the kind of
                // movement by its id.
                const std::map<int64_t, std::string> moves =
                    schedule ? std::map<int64_t, std::string>() : movesNames(conn, docs);
                // Set to -1 for the schedule so that the row code below takes the ready name from
                // MovesName instead of looking up an id.
                const int cIdMoves = schedule ? -1 : at("IdMoves");
                static constexpr const char* kVatColumns[] = {"Summa0",     "Summa10",    "Summa18",   "Summa20",
                                                              "SummaNDS10", "SummaNDS18", "SummaNDS20"};
                std::vector<int> cVat, cDisplay;
                for (const char* c : kVatColumns) cVat.push_back(at(c));
                for (const auto& [name, length] : display) cDisplay.push_back(at("Main_" + unquoted(name)));
                // The working table's columns of a row, in the order of its values below.
                const bool addInfo = s.IsUseMainAddInfoTable && cAddInfoDoc >= 0;
                std::vector<std::string> rowNames = {
                    "IdDoc",    "SrokOpl",   "DateDoc",  "NDoc",      "RecordColor", "RecordFont", "Prim",
                    "N_SF",     "SummaPlat", "WasSumma", "Summa",     "SummaOpl",    "SummaBack",  "SaldoDoc",
                    "SaldoDoc2", "IsInvoice", "SummaNP", "SummaNDS",  "NameType",    "NameSpr",    "MovesName",
                    "PlatByDoc_ID", "IsReadOnly", "IsReadODel"};
                for (const char* c : kVatColumns) rowNames.emplace_back(c);
                if (addInfo) {
                    rowNames.emplace_back("MAIN_ADDINFO_N_DOC");
                    rowNames.emplace_back("MAIN_ADDINFO_N_DATEDOC");
                }
                for (const auto& [name, length] : display) rowNames.push_back(unquoted(name));
                for (size_t i = 0; i < docs.Rows.size(); ++i) {
                    const std::vector<LinkValue>& r = docs.Rows[i];
                    auto f = [&](const std::string& Name) -> const LinkValue& { return docs.Field(i, Name); };
                    // A column the statement must give: as docs.Field, an error without it.
                    auto need = [&](int C, const char* Name) -> const LinkValue& {
                        return C >= 0 ? r.at(static_cast<size_t>(C)) : docs.Field(i, Name);
                    };
                    // A column the schedule's procedure does not give reads as NULL.
                    auto g = [&](int C) -> const LinkValue& {
                        // The lambda returns a reference, so the NULL it gives for an absent
                        // column has to outlive the call; a local value would leave the reference
                        // dangling.
                        static const LinkValue none;
                        return C >= 0 ? r.at(static_cast<size_t>(C)) : none;
                    };
                    auto fnum = [&](int C) { return C >= 0 ? num(g(C)) : 0.0; };
                    auto ftext = [&](int C) { return C >= 0 ? text(g(C)) : std::string(); };
                    const int id = intOf(need(cIdDoc, "IdDoc"));
                    // A row without a document id cannot be paid or keyed and is skipped.
                    if (id <= 0) continue;
                    const double link = pass == 1 ? fnum(cSummaPlat) : 0.0;
                    const double linkV = pass == 1 ? fnum(cSummaPlatV) : 0.0;
                    const double S = fnum(cSumma) + (withSumma2 ? fnum(cSumma2) : 0.0);
                    // The payment's own link is put back before the debt is judged. A document of
                    // 500 paid in full, 200 of it by this payment, gives 500 - (500 - 200) = 200
                    // and counts as open, because those 200 may be given out again. Rounding first
                    // keeps differences below the last decimal from opening a document.
                    const bool open =
                        inCurrency ? rnd(fnum(cSummaV) - (fnum(cSummaOplV) - linkV) - fnum(cSummaBackV)) > 0
                                   : rnd(S - (fnum(cSummaOpl) - link) - fnum(cSummaBack)) > 0;
                    if (!(open || link > 0 || linkV > 0)) continue;
                    const TDateTime srok = vdate(g(cSrokOpl));
                    // Without the schedule the second half of the key is the same 0 for each row,
                    // so a document is identified by its id alone.
                    const std::pair<int, double> rowKey{id, schedule ? srok.Value : 0.0};
                    if (auto it = listed.find(rowKey); it != listed.end()) {
                        // A second link of the payment to the document adds to its part.
                        if (pass == 1 && (link != 0 || linkV != 0)) {
                            // Take a document of 500, fully paid, with links of 200 and 50 from
                            // this payment. The first row has part 200, paid 300 and balance 200.
                            // The second link makes them 250, 250 and 250. SaldoDoc2, the balance
                            // after the part, stays 0 because both of its terms grow equally, so
                            // it is not in the update.
                            const double more = rnd(inCurrency ? linkV : link);
                            qx::db::Params u;
                            u.set("IdDoc", id);
                            u.set("More", more);
                            std::string where = "IdDoc = :IdDoc";
                            if (schedule) {
                                // IS is used instead of = so that a row without a term of payment
                                // is found as well; = does not match NULL, and the second link
                                // would be lost from the window.
                                u.set("SrokOpl", dateParam(g(cSrokOpl)));
                                where += " AND SrokOpl IS :SrokOpl";
                            }
                            table.Db().execSql("UPDATE " + table.Name +
                                                   " SET SummaPlat = SummaPlat + :More, WasSumma = WasSumma + :More, "
                                                   "SummaOpl = SummaOpl - :More, SaldoDoc = SaldoDoc + :More WHERE " +
                                                   where,
                                               u);
                            allocated += more;
                        }
                        continue;
                    }
                    if (!withinLimits(limits, h, f)) continue;
                    wait.ShowMessage("Чтение списка неоплаченных документов: " + std::to_string(++count));
                    listed.emplace(rowKey, std::pair{link, linkV});
                    // Documents paid before the window opens are remembered now, because the user
                    // may take the payment away from them, and their entries have to follow that
                    // too.
                    if (pass == 1 && !ToOrders) touched.push_back(id);
                    // With a sum of 500, 320 in SummaOpl of which 200 comes from this payment, and
                    // 30 returned: part is 200, paid by others 120, the balance 500 - 120 - 30 =
                    // 350, and 150 remains after the part. A payment in a currency takes the same
                    // figures from the currency columns.
                    const double part = rnd(inCurrency ? linkV : link);
                    const double rowSumma = inCurrency ? rnd(fnum(cSummaV)) : rnd(S);
                    const double paid = inCurrency ? rnd(fnum(cSummaOplV) - linkV) : rnd(fnum(cSummaOpl) - link);
                    const double back = inCurrency ? rnd(fnum(cSummaBackV)) : rnd(fnum(cSummaBack));
                    const double saldo = rnd(rowSumma - paid - back);
                    const int docStatus = intOf(g(cStatus));
                    const TDateTime dateDoc = vdate(g(cDateDoc));
                    // Built in place: an initializer list would copy every value (its texts too).
                    std::vector<LinkValue> row;
                    // The values are matched to rowNames purely by position. A column added to one
                    // has to be added at the same place in the other, or the values after it land
                    // in the wrong columns.
                    row.reserve(rowNames.size());
                    row.push_back(LinkValue(id));
                    row.push_back(dateParam(g(cSrokOpl)));
                    row.push_back(dateParam(g(cDateDoc)));
                    row.push_back(LinkValue(text(g(cNDoc))));
                    row.push_back(LinkValue(ftext(cRecordColor)));
                    row.push_back(LinkValue(ftext(cRecordFont)));
                    row.push_back(LinkValue(ftext(cPrim)));
                    row.push_back(LinkValue(ftext(cN_SF)));
                    row.push_back(LinkValue(part));
                    row.push_back(LinkValue(part));
                    row.push_back(LinkValue(rowSumma));
                    row.push_back(LinkValue(paid));
                    row.push_back(LinkValue(back));
                    row.push_back(LinkValue(saldo));
                    row.push_back(LinkValue(rnd(saldo - part)));
                    row.push_back(LinkValue(intOf(g(cIsInvoice))));
                    row.push_back(LinkValue(fnum(cSummaNP)));
                    row.push_back(LinkValue(fnum(cSummaNDS)));
                    row.push_back(LinkValue(ftext(cNameType)));
                    row.push_back(LinkValue(ftext(cNameSpr)));
                    if (cIdMoves >= 0) {
                        const LinkValue& m = g(cIdMoves);
                        // A document without a kind of movement and one whose kind is missing from
                        // the reference both show an empty name.
                        const auto name = m.isNull() ? moves.end() : moves.find(m.asInt64());
                        row.push_back(LinkValue(name == moves.end() ? std::string() : name->second));
                    } else {
                        row.push_back(LinkValue(ftext(cMovesName)));
                    }
                    row.push_back(cPlatByDocId >= 0 ? LinkValue(intOf(g(cPlatByDocId))) : LinkValue());
                    // The codes of CheckRestrict are stored, not a yes or no: 0 means allowed,
                    // other values say which rule applies. The first call asks about changing the
                    // link, the second about deleting it, since the rules may differ.
                    row.push_back(LinkValue(CheckRestrict(K, docStatus, dateDoc, datePlat, platStatus, false)));
                    row.push_back(LinkValue(CheckRestrict(K, docStatus, dateDoc, datePlat, platStatus, true)));
                    for (int c : cVat) row.emplace_back(fnum(c));
                    if (addInfo) {
                        row.emplace_back(text(g(cAddInfoDoc)));
                        row.push_back(dateParam(need(cAddInfoDate, "Main_AddInfo_N_DateDoc")));
                    }
                    for (size_t d = 0; d < display.size(); ++d)
                        row.emplace_back(text(need(cDisplay[d], ("Main_" + unquoted(display[d].first)).c_str())));
                    table.Insert(rowNames, std::move(row));
                    allocated += part;
                }
            }
            wait.ShowMessage("Инициализация формы");
            // Nothing to pay for this kind is a message and not an error; the loop goes on, as the
            // payment's other side may hold a counterparty of the next kind.
            if (count == 0) {
                wait.HideMessage();
                ShowInfo("<" + oper.Name + ">: Не найдено документов к оплате");
                if (OfferDelete && intOf(h.First("IdMoves")) < 1 && AskQuestion("Разноска платежей", "Удалять текущую оплату ???"))
                    deleteUnallocatedPayment(IdPlat);
                continue;
            }
            qx::db::LocalTable& rows = table.Open();
            w.dat.setDataSet(&rows);
            w.dat2.setDataSet(table2 ? &table2->Open() : nullptr);
            w.SummaAllocated = allocated;
            // Has to be in the same unit as the rows and as SummaAllocated, so a payment in a
            // currency passes its currency sum.
            w.SummaToAllocate = inCurrency ? amountV : amount;
            w.TypeKontragent = K;
            w.IsInvoice = ToOrders;
            w.DecimalCount = digits;
            w.IdReport = K == 1 ? 45 : 46;
            w.IdLinked = IdPlat;
            w.FieldList = fields;
            std::string caption = text(h.First("NameSpr" + p)) + ". Документ оплаты " + text(h.First("NDoc")) +
                                  " от " + FormatDateTime("dd/mm/yyyy", datePlat) + " на сумму " +
                                  FormatMoneyOrEmpty(Currency::fromDouble(amount));
            if (inCurrency) caption += " в валюте: " + FormatNumberByFormat("0.00###", num(h.First("SummaV")));
            if (withType) caption = text(h.First("NameType" + p)) + ", " + caption;
            w.setCaption(caption);
            if (Silent) {
                // Silent calls the window's handlers directly, in this order and before the window
                // is shown modally. The user still has to confirm the result.
                w.FormShow();
                w.itemDelOplClick();
                w.itemAutoOplClick();
            }
            wait.HideMessage();
            // Confirming counts only while the button is enabled. In view-only mode nothing is
            // written even if the window returns Ok, and the loop moves on to the next kind.
            if (w.showModal() != qx::ui::mr::Ok || !w.BtnOk1->enabled()) continue;

            // The write step: the old links and the new ones are one change,
            // with the payment's row held.
            std::vector<std::string> refusals;
            // The documents whose links changed; those of the other level.
            std::set<int> written, written2;
            inOperation([&] {
                // The sets live outside the lambda because they are used after the change. They
                // are emptied at its start so that a repeated run does not report documents from
                // the abandoned one.
                refusals.clear();
                written.clear();
                written2.clear();
                lockMain(IdPlat);
                auto linkOf = [&](int Doc, double Part, TDateTime DateDoc) {
                    TPlatLink link;
                    link.IdDoc = Doc;
                    link.IdPlat = IdPlat;
                    link.DateDoc = DateDoc;
                    link.DatePlat = datePlat;
                    link.TypeKontragent = K;
                    link.IsInvoice = ToOrders ? 1 : 0;
                    SetLinkAmount(link, Part, inCurrency, currencies, idCurrency, cursV);
                    return link;
                };
                TLinkRewrite how;
                how.Pair = [IdPlat](int Doc) { return std::pair{Doc, IdPlat}; };
                how.DeleteNote = how.AddNote = "Перепривязка платежей (в реестре платежных документов)";
                // The print is taken again by calling this after the payment's row is locked, so
                // it shows what other workstations have committed up to that moment. LinksPrint
                // holds the state at opening to set against it.
                how.Links = [&] { return LinksPrintOf(conn, "IdPlat", IdPlat); };
                how.LinksPrint = linksAtOpen;
                how.ChangedElsewhere = kAllocatedElsewhere;
                // A document's terms come from the schedule's procedures, not
                // row by row from Main.
                if (!schedule)
                    how.RestNow = [&](int Doc) {
                        return DocumentRestNow(*this, conn, Doc, IdPlat, K, withSumma2, inCurrency, digits);
                    };
                how.Link = [&](int Doc, double Part, qx::db::DataSet& Row) {
                    return linkOf(Doc, Part, qx::db::dateOf(Row, "DateDoc"));
                };
                written = RewriteLinks(*this, rows, how);
                probe("links written");
                // The documents of the other level take the parts the window
                // passed on to them.
                if (table2) {
                    qx::db::LocalTable& rows2 = *table2->Table;
                    // Each row passes a part on to a document of the other level. In orders mode a
                    // part of 80 that order 10 hands to waybill 25 becomes a link with IdDoc 25,
                    // IsInvoice 0 and IdDocInvoice 10. In the other direction IsInvoice is 1 and
                    // the waybill's id goes into IdDocInvoiceOut.
                    for (rows2.first(); !rows2.eof(); rows2.next()) {
                        const double part = qx::db::floatOf(rows2, "SummaPlat");
                        if (part <= 0) continue;
                        const int doc2 = intOf(rows2, "IdDoc2");
                        TPlatLink link = linkOf(doc2, part, qx::db::dateOf(rows2, "DateDoc"));
                        link.PlatStatus = platStatus;
                        link.IsInvoice = ToOrders ? 0 : 1;
                        (ToOrders ? link.IdDocInvoice : link.IdDocInvoiceOut) = intOf(rows2, "IdDoc");
                        std::string refused;
                        if (AddLink(link, "Запись привязанных (НАКЛАДНАЯ/ ЗАКАЗ) оплат (разноска платежей в реестре)",
                                    true, refused) <= 0) {
                            // A refused link of the other level is reported after the change and
                            // does not undo the rest, whereas a sum that cannot be updated below
                            // raises and undoes everything.
                            refusals.push_back(refused);
                            continue;
                        }
                        written2.insert(doc2);
                    }
                }
                // The paid sums of the documents and the payment's allocated
                // sums follow the links.
                std::set<int> changed = written;
                // Both levels are joined in one set, so a document reached from several rows has
                // its sums recomputed once. This must follow the last link written, since the sums
                // are derived from the links.
                changed.insert(written2.begin(), written2.end());
                for (int doc : changed) {
                    Currency sum;
                    double sumV = 0;
                    if (!CheckSummaOpl(doc, sum, true) || !CheckSummaOplV(doc, sumV, true))
                        throw std::runtime_error("Не удается обновить <Сумма оплачено по документу>");
                }
                // Both kinds are recomputed, not just the one in hand. The variable is there
                // because the check returns the sum through it; the value is not used further.
                Currency allocatedSum;
                for (int kind : {1, 2})
                    if (!CheckSummaToOpl(IdPlat, allocatedSum, kind, true))
                        throw std::runtime_error("Ошибка при обновлении <Суммы разнесенной оплаты>");
            });
            // Set only after the change has ended without an exception, so a failed write does not
            // lead to new entries or to a true result on its own account.
            wrote = true;
            // The orders themselves get no entries: in orders mode only the
            // waybills the parts passed on to.
            std::set<int> entries = written2;
            if (!ToOrders) entries.insert(written.begin(), written.end());
            for (int doc : entries)
                if (std::find(touched.begin(), touched.end(), doc) == touched.end()) touched.push_back(doc);
            if (!refusals.empty()) {
                refusals.insert(refusals.begin(), "Оплата не привязана к документам:");
                ShowInfoMemo(refusals, "Разноска платежей");
            }
        } catch (const std::exception& e) {
            wait.HideMessage();
            LastError = e.what();
            ShowError(kAllocError + LastError);
        }
    }
    // The payment and the documents it pays get their entries anew where the
    // enterprise books them as documents change.
    const TDocPostingLinks& links = DocPostingLinks();
    // The hooks may not be installed, so they are tested before use. Entries are made once after
    // the loop over the kinds, outside the changes that wrote the links.
    if (wrote && !touched.empty() && links.EntrySettings && links.GenEntries &&
        links.EntrySettings(shop_).AutoGenOperByDoc) {
        std::vector<int> ids = touched;
        ids.push_back(IdPlat);
        std::string ignored;
        links.GenEntries(shop_, ids, ignored);
    }
    wait.HideMessage();
    if (processed == 0 && !handedOver && !Silent)
        ShowInfo("<" + text(h.First("NameType1")) + "> не является получателем денежных средств\n<" +
                 text(h.First("NameType2")) + "> не является плательщиком" + kCounterpartyKindPlace);
    return wrote;
}

// The payment is first taken back to draft and only then deleted. Whether the first step worked
// decides whether the second is tried.
void TShopPlatByDoc::deleteUnallocatedPayment(int IdPlat) {
    TWaitMessage& wait = GlobalWaitMessage();
    wait.ShowMessage("Изменение статуса у документа");
    TShopDoc& docs = ShopDocOf(shop_);
    Moves move;
    std::string error;
    docs.ChangeStatus(IdPlat, 0, move, "Удаление платежного документа", error, true);
    // The status is read back from the database instead of relying on the text ChangeStatus gives.
    // A row that has disappeared counts as a failure too, and the deletion is then not attempted.
    const TSelectedRows after = Rows(shop_.Connection(), "SELECT Status FROM Main WHERE Id = :Id", {{"Id", LinkValue(IdPlat)}});
    wait.HideMessage();
    if (after.Empty() || intOf(after.First("Status")) != 0) {
        ShowError("Ошибка при попытке изменить статус");
        return;
    }
    if (!docs.DeleteDoc(IdPlat, 0, "Автоудаление платежа, к которому не найдены документы для привязки ", error, false))
        ShowError("Ошибка при удалении документа: " + error);
}

// The reverse of allocating a payment: one document, with the unallocated payments of its
// counterparty offered to it in turn. False covers a draft or missing document, nothing added and
// a failure; only the failure leaves a text in LastError.
bool TShopPlatByDoc::AllocateAdvances(int IdDoc) {
    LastError.clear();
    try {
        TcsViewQuery h;
        h.SetSQLConnection(&shop_.Connection());
        h.SetSQL("SELECT IdType1, IdSpr1, IdType2, IdSpr2, Status FROM Main WHERE Id = :Id");
        h.ParamByName("Id") = qx::db::Value(IdDoc);
        h.open();
        if (h.isEmpty() || intOf(h, "Status") < 1) return false;
        const int type1 = intOf(h, "IdType1"), spr1 = intOf(h, "IdSpr1");
        const int type2 = intOf(h, "IdType2"), spr2 = intOf(h, "IdSpr2");
        h.close();
        int added = 0;
        // The links of all payments are one change; a conflict with another
        // workstation is waited out and the change made again.
        inOperation([&] {
        // Reset at the start of the work, or a run repeated after a conflict would count the links
        // of the abandoned one as well.
        added = 0;
        for (int kind : {1, 2}) {
            // The document's counterparty is side 2 for kind 1 and side 1 for
            // kind 2; its payments have it on the other side, facing a cash
            // desk or a bank account.
            const int type = kind == 1 ? type2 : type1, spr = kind == 1 ? spr2 : spr1;
            // Both sides of the document are tried. A side whose object is of another kind is
            // skipped, so an ordinary sale, with a buyer on side 1, looks for payments of kind 2
            // alone.
            if (TypeKontragentOf(type) != kind) continue;
            const std::string payerSide = kind == 1 ? "1" : "2", ownSide = kind == 1 ? "2" : "1";
            TcsViewQuery p;
            p.SetSQLConnection(&shop_.Connection());
            // STARTING WITH also takes in sub-accounts such as a code 50.1. The oldest payments
            // come first and are therefore used up first. What a payment still has left is not
            // tested here; allocate works it out under the lock.
            p.SetSQL("SELECT m.Id FROM Main m JOIN Type_oper t ON t.Id = m.IdType" + ownSide +
                     "\nWHERE m.IdType" + payerSide + " = :IdType AND m.IdSpr" + payerSide +
                     " = :IdSpr AND m.Status >= 1 AND m.Id <> :IdDoc\n"
                     "  AND (t.Code STARTING WITH '50' OR t.Code STARTING WITH '51')\n"
                     "ORDER BY m.DateDoc, m.Id");
            p.ParamByName("IdType") = qx::db::Value(type);
            p.ParamByName("IdSpr") = qx::db::Value(spr);
            p.ParamByName("IdDoc") = qx::db::Value(IdDoc);
            p.open();
            std::vector<int> payments;
            // The ids are collected and the query closed before allocate starts writing.
            for (; !p.eof(); p.next()) payments.push_back(intOf(p, "Id"));
            p.close();
            for (int idPlat : payments) {
                std::string error;
                // Passing IdDoc restricts each call to this document. Once it is fully paid, the
                // remaining payments find no debt and return 0, so the loop needs no test of its
                // own.
                const int n = allocate(idPlat, kind, false, IdDoc, error);
                // The listed payments were posted, so -1 means one was un-posted or deleted since.
                // Raising here undoes the links made from the earlier payments too, and the
                // document is not left half served.
                if (n < 0) throw std::runtime_error(error);
                added += n;
            }
        }
        });
        return added > 0;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// ------------------------------------------------------------------ several payments

std::vector<std::string> TShopPlatByDoc::AutoAllocatePayments(const std::vector<int>& Ids, bool WithDelete,
                                                              const std::function<bool(int, int, bool)>& Step) {
    std::vector<std::string> errors;
    // The counterparty kind of each object, read once per run.
    std::map<int, int> kinds;
    // Objects repeat across the payments of a run, so their kinds are kept in a map; an unknown
    // object is remembered as 0 in the same way.
    auto kindOf = [&](int IdType) {
        auto it = kinds.find(IdType);
        if (it == kinds.end()) it = kinds.emplace(IdType, TypeKontragentOf(IdType)).first;
        return it->second;
    };
    try {
        // The removals run over the whole list before the first allocation. If payments A and B
        // both paid the same document, A is allocated when B's old part is already gone, so it
        // sees the full debt; handling A completely before B would not give that.
        for (int pass = WithDelete ? 0 : 1; pass < 2; ++pass) {
            for (int id : Ids) {
                bool ok = false;
                if (id <= 0) {
                    errors.emplace_back("ID документа не указан");
                } else if (TSelectedRows h = Rows(shop_.Connection(), "SELECT * FROM Main WHERE Id = :Id",
                                                  {{"Id", LinkValue(id)}});
                           h.Empty()) {
                    errors.push_back("Документ не найден в БД (возможно удален с другой рабочей станции) Id=" +
                                     std::to_string(id));
                } else {
                    const std::string prefix =
                        "Док-т № " + Trim(h.First("NDoc").asString()) + " от " +
                        FormatDateTime("dd/mm/yyyy", payments_alloc::vdate(h.First("DateDoc"))) + ": ";
                    if (intOf(h.First("Status")) == 0) {
                        errors.push_back(prefix + "Документы в статусе <Черновик> не обрабатываются");
                    } else {
                        ok = true;
                        for (int side : {1, 2}) {
                            // The kind has to equal the number of the side. A payment with a
                            // supplier on side 1 and a buyer on side 2 is handled twice, once for
                            // each.
                            if (kindOf(intOf(h.First(side == 1 ? "IdType1" : "IdType2"))) != side) continue;
                            std::string error;
                            if (pass == 0) {
                                // A failed removal is noted and the run continues; the payment is
                                // still visited in the second pass, where its remainder is worked
                                // out from what is then in the database.
                                if (!DeleteByPlat(id, side, true, "Авто-разноска платежей с удалением", true, error)) {
                                    errors.push_back(prefix + "Ошибка при удалении старой разноски: " + error);
                                    ok = false;
                                }
                                continue;
                            }
                            if (WithDelete) {
                                Currency sum;
                                // AutoAllocatePayment takes the remainder from the sum kept in
                                // Main, so after the removals that sum is first brought in line
                                // with the links. The variable only receives the result.
                                CheckSummaToOpl(id, sum, side, true);
                            }
                            if (!AutoAllocatePayment(id, side, error)) {
                                errors.push_back(prefix + "Ошибка при запуске процедуры разноски платежа: " + error);
                                ok = false;
                            }
                        }
                    }
                }
                // Called for failed payments as well, so a progress count stays right. Stopping
                // returns the lines gathered so far and leaves the payments already handled as
                // they are.
                if (Step && !Step(pass, id, ok)) return errors;
            }
        }
    } catch (const std::exception& e) {
        // An exception ends the run: the payments after it are not tried, but the lines collected
        // before it are still returned.
        errors.push_back(std::string("При выполнении процедуры авто-разноски платежей возникла ошибка: ") + e.what());
    }
    return errors;
}

qx::modules::Process AutoPlatByDocProcess() {
    using namespace qx::modules;
    return {
        .Name = "AUTOPLATBYDOC",
        .Caption = "Авто-разноска платежей",
        .Params = {{.Name = "DOCS", .Caption = "Платежные документы", .Kind = ParamKind::IdList, .Required = true,
                    .Positional = true},
                   {.Name = "WITHDELETE", .Caption = "С удалением ранее разнесенной оплаты", .Kind = ParamKind::Flag}},
        .RightCode = 200,
        // Each payment is allocated in a change of its own; those done stay
        // when a later one fails.
        .Kind = ProcessKind::Own,
        .Help = {"AUTOPLATBYDOC - Авто-разноска платежей", "Параметры:",
                 "\tdocs - перечень ID платежных документов", "/WITHDELETE - с удалением ранее разнесенной оплаты",
                 "Н-р: quaxel AUTOPLATBYDOC 1201,1202 /WITHDELETE"},
        .Run =
            [](ProcessContext& C) {
                const std::vector<int> ids = C.Values.Ids("DOCS");
                const bool withDelete = C.Values.Flag("WITHDELETE");
                // Matches the number of times Step is called: three payments take 3 steps, or 6
                // with the removal pass before them.
                const int total = static_cast<int>(ids.size()) * (withDelete ? 2 : 1);
                int done = 0;
                const std::vector<std::string> errors =
                    C.Shop.Service<TShopPlatByDoc>().AutoAllocatePayments(ids, withDelete, [&](int, int, bool) {
                        if (C.Progress) C.Progress(++done, total);
                        return !(C.Cancelled && C.Cancelled());
                    });
                // The lines go to the log before either exception below, since the exceptions
                // themselves carry just a short summary.
                for (const std::string& line : errors)
                    if (C.Log) C.Log(line);
                // Cancellation is tested before the errors, so an interrupted run is reported as
                // interrupted even if some payments had failed; those are in the log by now.
                if (C.Cancelled && C.Cancelled()) throw ProcessRefused("Авто-разноска платежей прервана");
                if (!errors.empty())
                    throw std::runtime_error("Ошибки при авто разноске платежей: " + std::to_string(errors.size()));
            },
    };
}
