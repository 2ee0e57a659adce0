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
#include "payments/PlatByDocSql.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using payments_sql::Exec;
using qx::db::intOf;
using qx::db::moneyOf;
using LinkValue = qx::db::Value;

} // namespace

bool TShopPlatByDoc::writePaidSums(int IdDoc, Currency Sum, double SumV, bool Add) {
    LastError.clear();
    const std::string sql = Add ? "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :SummaOpl,\n"
                                  "  SummaOplV = COALESCE(SummaOplV, 0) + :SummaOplV WHERE Id = :IdDoc"
                                : "UPDATE Main SET SummaOpl = :SummaOpl, SummaOplV = :SummaOplV WHERE Id = :IdDoc";
    try {
        int64_t n = 0;
        // Both sums in one statement: the row stays locked until the end of
        // the change, and a workstation that wrote it meanwhile is waited for
        // and then counted, never overwritten.
        inOperation([&] {
            n = Exec(shop_.Connection(), sql,
                     {{"SummaOpl", LinkValue(Sum)}, {"SummaOplV", LinkValue(SumV)}, {"IdDoc", LinkValue(IdDoc)}});
        });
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
    if (Sum.raw() == 0 && SumV == 0) return true;
    return writePaidSums(IdDoc, Sum, SumV, true);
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
        p.SetSQL("SELECT m.*, (SELECT COALESCE(SUM(l.Summa), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS Allocated,\n"
                 "  (SELECT COALESCE(SUM(l.SummaV), 0) FROM PlatByDoc l WHERE l.IdPlat = m.Id\n"
                 "  AND l.TypeKontragent = :Kind) AS AllocatedV FROM Main m WHERE m.Id = :Id");
        p.ParamByName("Kind") = LinkValue(Kind);
        p.ParamByName("Id") = LinkValue(IdPlat);
        p.open();
        platStatus = p.isEmpty() ? 0 : intOf(p, "Status");
        if (platStatus < 1) {
            ErrText = "Документы в статусе <Черновик> не обрабатываются";
            return -1;
        }
        idType = intOf(p, Kind == 1 ? "IdType1" : "IdType2");
        idSpr = intOf(p, Kind == 1 ? "IdSpr1" : "IdSpr2");
        idCurrency = intOf(p, "IdCurrency");
        free = moneyOf(p, "Summa") - moneyOf(p, "Allocated");
        if (idCurrency > 0) {
            freeV = moneyOf(p, "SummaV") - moneyOf(p, "AllocatedV");
            cursV = qx::db::floatOf(p, "CursV");
        }
        datePlat = p.fieldByName("DateDoc").asDateTime();
    }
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
    if (OnlyIdDoc > 0) docs.ParamByName("OnlyIdDoc") = LinkValue(OnlyIdDoc);
    docs.open();
    struct Target {
        int IdDoc, Status;
        TDateTime DateDoc;
        Currency Unpaid, UnpaidV;
    };
    std::vector<Target> targets;
    for (; !docs.eof(); docs.next()) {
        const Currency unpaid = std::max(Currency(), moneyOf(docs, "Unpaid"));
        const Currency unpaidV = idCurrency > 0 && intOf(docs, "IdCurrency") == idCurrency
                                     ? std::max(Currency(), moneyOf(docs, "UnpaidV"))
                                     : Currency();
        if (unpaid.raw() > 0 || unpaidV.raw() > 0)
            targets.push_back({intOf(docs, "Id"), intOf(docs, "Status"), qx::db::dateOf(docs, "DateDoc"), unpaid, unpaidV});
    }
    docs.close();
    int added = 0;
    Currency total;
    for (const Target& t : targets) {
        if (free.raw() <= 0 && freeV.raw() <= 0) break;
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
        link.IdDocInvoice = ForOrders ? t.IdDoc : 0;
        std::string refused;
        // A document the restriction rules keep closed takes nothing; what
        // it would have taken stays for the next one.
        if (AddLink(link, "Разноска оплаты", true, refused) <= 0) continue;
        AddSummaOpl(t.IdDoc, sum);
        AddSummaOplV(t.IdDoc, sumV.toDouble());
        free -= sum;
        freeV -= sumV;
        total += sum;
        ++added;
    }
    // Orders do not count in the payment's allocated sum.
    if (!ForOrders) Kind == 1 ? AddSummaToOpl1(IdPlat, total) : AddSummaToOpl2(IdPlat, total);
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
    try {
        // A second workstation allocating the same payment waits for the
        // first and then allocates only what the first left.
        int n = 0;
        inOperation([&] { n = allocate(IdPlat, Kind, ForOrders, 0, ErrText); });
        return n >= 0;
    } catch (const std::exception& e) {
        ErrText = LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::AllocatePayment(int IdPlat, bool ForOrders, bool AskDeletePlatOutDoc, bool Quiet) {
    LastError.clear();
    try {
        TcsViewQuery h;
        h.SetSQLConnection(&shop_.Connection());
        h.SetSQL("SELECT IdType1, IdType2, Summa,\n"
                 "  (SELECT COUNT(*) FROM PlatByDoc p WHERE p.IdPlat = Main.Id AND p.TypeKontragent IN (1, 2)) AS Links\n"
                 "FROM Main WHERE Id = :Id");
        h.ParamByName("Id") = qx::db::Value(IdPlat);
        h.open();
        if (h.isEmpty()) return false;
        const int type1 = intOf(h, "IdType1"), type2 = intOf(h, "IdType2");
        const bool linked = intOf(h, "Links") > 0;
        const bool positive = moneyOf(h, "Summa").raw() > 0;
        h.close();
        // The object of accounting may offer to take back what the payment
        // allocated before, so that it is allocated afresh; asked before the
        // change begins, and the removal and the new allocation are one change.
        const bool again = AskDeletePlatOutDoc && !Quiet && linked &&
                           AskQuestion("Разноска оплаты", "По платежному документу уже разнесена оплата. Удалить ранее "
                                                          "разнесенную оплату и разнести платеж заново ?");
        int added = 0;
        inOperation([&] {
            added = 0;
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
        });
        // The payment and the documents it now pays get their entries anew
        // where the enterprise books them as documents change; what fails
        // there is in the run's protocol, and the allocation stays.
        const TDocPostingLinks& links = DocPostingLinks();
        if (added > 0 && links.EntrySettings && links.GenEntries && links.EntrySettings(shop_).AutoGenOperByDoc) {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("SELECT DISTINCT IdDoc FROM PlatByDoc WHERE IdPlat = :Id");
            q.ParamByName("Id") = qx::db::Value(IdPlat);
            q.open();
            std::vector<int> ids;
            for (; !q.eof(); q.next()) ids.push_back(intOf(q, "IdDoc"));
            q.close();
            ids.push_back(IdPlat);
            std::string ignored;
            links.GenEntries(shop_, ids, ignored);
        }
        // A positive payment of an other counterparty (the third kind, on
        // side 1) is spread by hand in the allocation window.
        bool third = false;
        if (positive && TypeKontragentOf(type1) == 3) third = AllocatePaymentKind3(IdPlat, Quiet);
        return added > 0 || third;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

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
