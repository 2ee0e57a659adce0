// Paid sums of documents and the allocation of payment documents to the
// documents they pay (TShopPlatByDoc).

#include "payments/PlatByDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDocPost.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using PayParams = std::vector<std::pair<std::string, qx::db::Value>>;

qx::db::Value payMoney(Currency c) { return qx::db::Value(c); }

using qx::db::intOf;
using qx::db::moneyOf;

int64_t payExec(TqxSqlConnection& Conn, const std::string& Sql, const PayParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// The kind's column of a paying document's allocated sum; only 1 and 2 exist.
std::string toOplColumn(int Kind) { return Kind == 2 ? "SummaToOpl2" : "SummaToOpl1"; }

} // namespace

bool TShopPlatByDoc::writePaidSums(int IdDoc, Currency Sum, double SumV, bool Add) {
    LastError.clear();
    const std::string sql = Add ? "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :SummaOpl,\n"
                                  "  SummaOplV = COALESCE(SummaOplV, 0) + :SummaOplV WHERE Id = :IdDoc"
                                : "UPDATE Main SET SummaOpl = :SummaOpl, SummaOplV = :SummaOplV WHERE Id = :IdDoc";
    // Both sums in one statement of one transaction: the row stays locked
    // until the commit, and a workstation that wrote it meanwhile is waited
    // for and then counted, never overwritten.
    for (int attempt = 0;; ++attempt) {
        try {
            OwnGlobalTransaction tx(shop_.Connection());
            const int64_t n = payExec(shop_.Connection(), sql,
                                      {{"SummaOpl", payMoney(Sum)},
                                       {"SummaOplV", qx::db::Value(SumV)},
                                       {"IdDoc", qx::db::Value(IdDoc)}});
            if (n == 0) {
                LastError = "Документ не найден в БД (возможно удален с другой рабочей станции) Id=" +
                            std::to_string(IdDoc);
                return false;
            }
            tx.commit();
            return true;
        } catch (const std::exception& e) {
            if (IsChangedElsewhereError(e.what()) && attempt < 50 && !shop_.Connection().IsGlobalTransaction) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * attempt));
                continue;
            }
            LastError = e.what();
            return false;
        }
    }
}

bool TShopPlatByDoc::SetSummaOpl(int IdDoc, Currency Sum, double SumV) { return writePaidSums(IdDoc, Sum, SumV, false); }

bool TShopPlatByDoc::AddSummaOpl(int IdDoc, Currency Sum, double SumV) {
    if (Sum.raw() == 0 && SumV == 0) return true;
    return writePaidSums(IdDoc, Sum, SumV, true);
}

double TShopPlatByDoc::GetPlatSummaV(int IdPlat, int Kind) {
    if (Kind != 1 && Kind != 2) return 0;
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT SUM(P.summaV) AS S FROM Main, PlatByDoc P \n"
             "  WHERE P.IdPlat = :IdPlat AND P.IdDoc = Main.Id AND P.IsInvoice = 0\n"
             "  AND P.TypeKontragent = :TypeKontragent");
    q.ParamByName("IdPlat") = qx::db::Value(IdPlat);
    q.ParamByName("TypeKontragent") = qx::db::Value(Kind);
    q.open();
    return q.isEmpty() || q.field(0).isNull() ? 0.0 : q.field(0).asFloat();
}

bool TShopPlatByDoc::CheckSummaToOpl(int IdPlat, Currency& Sum, bool Correct, int Kind) {
    LastError.clear();
    if (Kind != 1 && Kind != 2) return false;
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p JOIN Main d ON d.Id = p.IdDoc\n"
                 "          WHERE p.IdPlat = m.Id AND p.TypeKontragent = :Kind AND d.Status >= 1\n"
                 "            AND COALESCE(d.IsInvoice, 0) = 0) AS Computed,\n"
                 "       m." + toOplColumn(Kind) + " AS Stored\n"
                 "FROM Main m WHERE m.Id = :IdPlat");
        q.ParamByName("Kind") = qx::db::Value(Kind);
        q.ParamByName("IdPlat") = qx::db::Value(IdPlat);
        q.open();
        if (q.isEmpty()) {
            LastError = "Документ не найден в БД (возможно удален с другой рабочей станции) Id=" + std::to_string(IdPlat);
            return false;
        }
        Sum = moneyOf(q, "Computed");
        const Currency stored = moneyOf(q, "Stored");
        q.close();
        if (stored == Sum) return true;
        if (!Correct) return false;
        OwnGlobalTransaction tx(shop_.Connection());
        payExec(shop_.Connection(), "UPDATE Main SET " + toOplColumn(Kind) + " = :S WHERE Id = :IdPlat",
                {{"S", payMoney(Sum)}, {"IdPlat", qx::db::Value(IdPlat)}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

int TShopPlatByDoc::TypeKontragentOf(int IdType) {
    if (IdType <= 0) return 0;
    TcsViewQuery& t = shop_.GetTypeOper(IdType);
    const int kind = t.isEmpty() ? 0 : intOf(t, "TypeKontrAgent");
    t.close();
    return kind;
}

int TShopPlatByDoc::allocate(int IdPlat, int Kind, bool ForOrders, int OnlyIdDoc, std::string& ErrText) {
    TqxSqlConnection& conn = shop_.Connection();
    OwnGlobalTransaction tx(conn);
    // The payment's header row, locked for the run: two allocations of one
    // payment take turns and the second sees what the first allocated.
    const std::string column = toOplColumn(Kind);
    if (payExec(conn, "UPDATE Main SET " + column + " = COALESCE(" + column + ", 0) WHERE Id = :Id AND Status >= 1",
                {{"Id", qx::db::Value(IdPlat)}}) == 0) {
        ErrText = "Документы в статусе <Черновик> не обрабатываются";
        return -1;
    }
    int idType = 0, idSpr = 0, idCurrency = 0;
    Currency free;
    // A payment in a currency also pays the currency part of the documents
    // in that currency.
    Currency freeV;
    TDateTime datePlat;
    {
        TcsViewQuery p;
        p.SetSQLConnection(&conn);
        p.SetSQL("SELECT m.*, (SELECT COALESCE(SUM(l.Summa), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS Allocated,\n"
                 "  (SELECT COALESCE(SUM(l.SummaV), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS AllocatedV FROM Main m WHERE m.Id = :Id");
        p.ParamByName("Kind") = qx::db::Value(Kind);
        p.ParamByName("Id") = qx::db::Value(IdPlat);
        p.open();
        idType = intOf(p, Kind == 1 ? "IdType1" : "IdType2");
        idSpr = intOf(p, Kind == 1 ? "IdSpr1" : "IdSpr2");
        idCurrency = intOf(p, "IdCurrency");
        free = moneyOf(p, "Summa") - moneyOf(p, "Allocated");
        if (idCurrency > 0) freeV = moneyOf(p, "SummaV") - moneyOf(p, "AllocatedV");
        datePlat = p.fieldByName("DateDoc").asDateTime();
    }
    if (free.raw() <= 0 && freeV.raw() <= 0) {
        tx.commit();
        return 0;
    }
    // Kind 1 pays documents whose counterparty is side 2, kind 2 those whose
    // counterparty is side 1.
    const bool withSumma2 = Kind == 1 ? IsCustomerPlatWithSumma2 : IsSupplierPlatWithSumma2;
    const std::string side = Kind == 1 ? "2" : "1";
    TcsViewQuery docs;
    docs.SetSQLConnection(&conn);
    docs.SetSQL(std::string("SELECT d.Id, COALESCE(d.Summa, 0)") + (withSumma2 ? " + COALESCE(d.Summa2, 0)" : "") +
                " - COALESCE(d.SummaOpl, 0) - COALESCE(d.SummaBack, 0) AS Unpaid,\n"
                "  COALESCE(d.SummaV, 0) - COALESCE(d.SummaOplV, 0) - COALESCE(d.SummaBackV, 0) AS UnpaidV,\n"
                "  COALESCE(d.IdCurrency, 0) AS IdCurrency\n"
                "FROM Main d WHERE d.IdType" + side + " = :IdType AND d.IdSpr" + side + " = :IdSpr\n"
                "  AND d.Status >= 1 AND d.Id <> :IdPlat AND COALESCE(d.IsInvoice, 0) = :IsInvoice\n" +
                (OnlyIdDoc > 0 ? "  AND d.Id = :OnlyIdDoc\n" : "") +
                "ORDER BY COALESCE(d.SrokOpl, d.DateDoc), d.DateDoc, d.Id");
    docs.ParamByName("IdType") = qx::db::Value(idType);
    docs.ParamByName("IdSpr") = qx::db::Value(idSpr);
    docs.ParamByName("IdPlat") = qx::db::Value(IdPlat);
    docs.ParamByName("IsInvoice") = qx::db::Value(ForOrders ? 1 : 0);
    if (OnlyIdDoc > 0) docs.ParamByName("OnlyIdDoc") = qx::db::Value(OnlyIdDoc);
    docs.open();
    struct Target {
        int IdDoc;
        Currency Unpaid, UnpaidV;
    };
    std::vector<Target> targets;
    for (; !docs.eof(); docs.next()) {
        const Currency unpaid = std::max(Currency(), moneyOf(docs, "Unpaid"));
        const Currency unpaidV = idCurrency > 0 && intOf(docs, "IdCurrency") == idCurrency
                                     ? std::max(Currency(), moneyOf(docs, "UnpaidV"))
                                     : Currency();
        if (unpaid.raw() > 0 || unpaidV.raw() > 0) targets.push_back({intOf(docs, "Id"), unpaid, unpaidV});
    }
    docs.close();
    int added = 0;
    Currency total;
    for (const Target& t : targets) {
        if (free.raw() <= 0 && freeV.raw() <= 0) break;
        const int idDoc = t.IdDoc;
        const Currency sum = std::max(Currency(), std::min(free, t.Unpaid));
        const Currency sumV = std::max(Currency(), std::min(freeV, t.UnpaidV));
        if (sum.raw() <= 0 && sumV.raw() <= 0) continue;
        payExec(conn,
                "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa, SummaV, IsInvoice, IdDocInvoice, "
                "IdDocInvoiceOut, DatePlat)\n"
                "VALUES (:Id, :IdPlat, :IdDoc, :Kind, :Summa, :SummaV, :IsInvoice, :IdDocInvoice, 0, :DatePlat)",
                {{"Id", qx::db::Value(shop_.idGenerator().NextId("PlatByDoc"))},
                 {"IdPlat", qx::db::Value(IdPlat)},
                 {"IdDoc", qx::db::Value(idDoc)},
                 {"Kind", qx::db::Value(Kind)},
                 {"Summa", payMoney(sum)},
                 {"SummaV", payMoney(sumV)},
                 {"IsInvoice", qx::db::Value(ForOrders ? 1 : 0)},
                 {"IdDocInvoice", qx::db::Value(ForOrders ? idDoc : 0)},
                 {"DatePlat", qx::db::Value::date(datePlat.datePart(), DatePart::Date)}});
        payExec(conn,
                "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :S, SummaOplV = COALESCE(SummaOplV, 0) + :SV "
                "WHERE Id = :Id",
                {{"S", payMoney(sum)}, {"SV", payMoney(sumV)}, {"Id", qx::db::Value(idDoc)}});
        free -= sum;
        freeV -= sumV;
        total += sum;
        ++added;
    }
    // Orders do not count in the payment's allocated sum.
    if (!ForOrders && total.raw() != 0)
        payExec(conn, "UPDATE Main SET " + column + " = COALESCE(" + column + ", 0) + :S WHERE Id = :Id",
                {{"S", payMoney(total)}, {"Id", qx::db::Value(IdPlat)}});
    tx.commit();
    return added;
}

bool TShopPlatByDoc::AutoAllocateDoc(int IdPlat, int Kind, std::string& ErrText, bool ForOrders) {
    ErrText.clear();
    LastError.clear();
    if (Kind != 1 && Kind != 2) {
        ErrText = "Неверно задан тип контрагента";
        return false;
    }
    ReadSumma2Settings();
    try {
        return allocate(IdPlat, Kind, ForOrders, 0, ErrText) >= 0;
    } catch (const std::exception& e) {
        ErrText = LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::AllocatePayment(int IdPlat, bool ForOrders, bool AskDeletePlatOutDoc, bool Quiet) {
    LastError.clear();
    ReadSumma2Settings();
    try {
        TcsViewQuery h;
        h.SetSQLConnection(&shop_.Connection());
        h.SetSQL("SELECT IdType1, IdType2, (SELECT COUNT(*) FROM PlatByDoc p WHERE p.IdPlat = Main.Id) AS Links\n"
                 "FROM Main WHERE Id = :Id");
        h.ParamByName("Id") = qx::db::Value(IdPlat);
        h.open();
        if (h.isEmpty()) return false;
        const int type1 = intOf(h, "IdType1"), type2 = intOf(h, "IdType2");
        const bool linked = intOf(h, "Links") > 0;
        h.close();
        // The object of accounting may offer to take back what the payment
        // allocated before, so that it is allocated afresh; asked before the
        // change begins, and the removal and the new allocation are one change.
        const bool again = AskDeletePlatOutDoc && !Quiet && linked &&
                           AskQuestion("Разноска оплаты", "По платежному документу уже разнесена оплата. Удалить ранее "
                                                          "разнесенную оплату и разнести платеж заново ?");
        OwnGlobalTransaction tx(shop_.Connection());
        int added = 0;
        std::string error;
        if (again) {
            if (!DeleteByPlat(IdPlat, 0, true, "Разноска оплаты", false, error)) throw std::runtime_error(error);
            ++added;
        }
        if (TypeKontragentOf(type1) == 1) {
            const int n = allocate(IdPlat, 1, ForOrders, 0, error);
            if (n < 0) throw std::runtime_error(error);
            added += n;
        }
        if (TypeKontragentOf(type2) == 2) {
            const int n = allocate(IdPlat, 2, ForOrders, 0, error);
            if (n < 0) throw std::runtime_error(error);
            added += n;
        }
        tx.commit();
        return added > 0;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::StornoPayment(int IdPlat) {
    LastError.clear();
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = :Id");
        q.ParamByName("Id") = qx::db::Value(IdPlat);
        q.open();
        const bool any = !q.isEmpty() && q.field(0).asInteger() > 0;
        q.close();
        if (!any) return false;
        OwnGlobalTransaction tx(shop_.Connection());
        std::string error;
        if (!DeleteByPlat(IdPlat, 0, true, "Сторнирование оплаты", false, error)) throw std::runtime_error(error);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::AllocateAdvances(int IdDoc) {
    LastError.clear();
    ReadSumma2Settings();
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
        OwnGlobalTransaction tx(shop_.Connection());
        int added = 0;
        for (int kind : {1, 2}) {
            // The document's counterparty is side 2 for kind 1 and side 1 for
            // kind 2; its payments have it on the other side, facing a cash
            // desk or a bank account.
            const int type = kind == 1 ? type2 : type1, spr = kind == 1 ? spr2 : spr1;
            if (TypeKontragentOf(type) != kind) continue;
            const std::string payerSide = kind == 1 ? "1" : "2", ownSide = kind == 1 ? "2" : "1";
            TcsViewQuery p;
            p.SetSQLConnection(&shop_.Connection());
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
            for (; !p.eof(); p.next()) payments.push_back(intOf(p, "Id"));
            p.close();
            for (int idPlat : payments) {
                std::string error;
                const int n = allocate(idPlat, kind, false, IdDoc, error);
                if (n < 0) throw std::runtime_error(error);
                added += n;
            }
        }
        tx.commit();
        return added > 0;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
