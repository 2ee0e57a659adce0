#include "payments/PlatByDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ModifySettingU.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "core/data/Module.h"
#include "trade/core/Shop.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The condition on the counterparty kind: 0 stands for both.
std::string kindCondition(const char* Alias, int Kind) {
    const std::string column = std::string(Alias) + "TypeKontragent";
    return Kind == 0 ? column + " IN (1, 2)" : column + " = :Kind";
}

// What the posted paying documents allocate to a document (Column: Summa
// or SummaV of the links).
const char* paidSql(bool Currency) {
    return Currency ? "SELECT COALESCE(SUM(p.SummaV), 0) FROM PlatByDoc p JOIN Main pm ON pm.Id = p.IdPlat\n"
                      "WHERE p.IdDoc = :Id AND p.TypeKontragent IN (1, 2) AND pm.Status >= 1"
                    : "SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p JOIN Main pm ON pm.Id = p.IdPlat\n"
                      "WHERE p.IdDoc = :Id AND p.TypeKontragent IN (1, 2) AND pm.Status >= 1";
}

// What a paying document allocates to posted documents of one kind.
const char* toPaySql() {
    return "SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p JOIN Main dm ON dm.Id = p.IdDoc\n"
           "WHERE p.IdPlat = :Id AND p.TypeKontragent = :Kind AND dm.Status >= 1";
}

Currency moneyOf(TShop& Shop, const std::string& Sql, int Id, int Kind) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    q.ParamByName("Id") = Id;
    if (Sql.find(":Kind") != std::string::npos) q.ParamByName("Kind") = Kind;
    q.open();
    return q.isEmpty() || q.field(0).isNull() ? Currency() : Currency::fromRaw(q.field(0).asCurrency());
}

} // namespace

struct TShopPlatByDoc::Queries {
    TcsViewQuery links;
};

TShopPlatByDoc::TShopPlatByDoc(TShop& Shop) : shop_(Shop), queries_(std::make_unique<Queries>()) {}

TShopPlatByDoc::~TShopPlatByDoc() = default;

void TShopPlatByDoc::ReadSumma2Settings() {
    if (!shop_.csCommonSetting) return;
    TcsCommonSetting& settings = *shop_.csCommonSetting;
    IsCustomerPlatWithSumma2 = settings.ReadBool("ПЛАТЕЖИ", "IsCustomerPlatWithSumma2", true,
                                                 "Разноска платежей на документы покупателя с учетом поля MAIN.SUMMA2");
    IsSupplierPlatWithSumma2 = settings.ReadBool("ПЛАТЕЖИ", "IsSupplierPlatWithSumma2", true,
                                                 "Разноска платежей поставщика с учетом поля MAIN.SUMMA2");
}

bool TShopPlatByDoc::PlatWithSumma2(bool Customer) {
    ReadSumma2Settings();
    return Customer ? IsCustomerPlatWithSumma2 : IsSupplierPlatWithSumma2;
}

bool TShopPlatByDoc::exec(const std::string& Sql, int Id, int Kind, int Koef) {
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        q.ParamByName("Id") = Id;
        if (Sql.find(":Kind") != std::string::npos) q.ParamByName("Kind") = Kind;
        if (Sql.find(":Koef") != std::string::npos) q.ParamByName("Koef") = Koef;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopPlatByDoc::ApplyPlatToDocs(int IdPlat, int TypeKontragent, int Koef) {
    LastError.clear();
    return exec("UPDATE Main m SET\n"
                "  SummaOpl = COALESCE(m.SummaOpl, 0) + :Koef * (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p\n"
                "    WHERE p.IdPlat = :Id AND p.IdDoc = m.Id AND " +
                    kindCondition("p.", TypeKontragent) +
                    "),\n"
                    "  SummaOplV = COALESCE(m.SummaOplV, 0) + :Koef * (SELECT COALESCE(SUM(p.SummaV), 0) FROM "
                    "PlatByDoc p\n"
                    "    WHERE p.IdPlat = :Id AND p.IdDoc = m.Id AND " +
                    kindCondition("p.", TypeKontragent) +
                    ")\n"
                    "WHERE m.Id IN (SELECT p.IdDoc FROM PlatByDoc p WHERE p.IdPlat = :Id AND " +
                    kindCondition("p.", TypeKontragent) + ")",
                IdPlat, TypeKontragent, Koef);
}

bool TShopPlatByDoc::ApplyDocToPlats(int IdDoc, int Koef) {
    LastError.clear();
    for (int kind : {1, 2}) {
        const std::string column = "SummaToOpl" + std::to_string(kind);
        if (!exec("UPDATE Main m SET " + column + " = COALESCE(m." + column +
                      ", 0) + :Koef * (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p\n"
                      "    WHERE p.IdDoc = :Id AND p.IdPlat = m.Id AND p.TypeKontragent = :Kind)\n"
                      "WHERE m.Id IN (SELECT p.IdPlat FROM PlatByDoc p WHERE p.IdDoc = :Id AND p.TypeKontragent = :Kind)",
                  IdDoc, kind, Koef))
            return false;
    }
    return true;
}

bool TShopPlatByDoc::DeleteByPlat(int IdPlat, int TypeKontragent, bool ResetToOpl, const std::string& /*Note*/,
                                  bool /*Check*/, std::string& ErrorText) {
    LastError.clear();
    ErrorText.clear();
    bool ok = true;
    // A posted paying document counts in the paid documents: that goes first.
    int status = 0;
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT Status FROM Main WHERE Id = :Id");
        OpenByParam(&q, "Id", Variant(IdPlat));
        status = q.isEmpty() || q["Status"].isNull() ? 0 : q["Status"].asInteger();
    } catch (const std::exception& e) {
        ErrorText = LastError = e.what();
        return false;
    }
    if (status >= 1) ok = ApplyPlatToDocs(IdPlat, TypeKontragent, -1);
    ok = ok && exec("DELETE FROM PlatByDoc WHERE IdPlat = :Id AND " + kindCondition("", TypeKontragent), IdPlat,
                    TypeKontragent, 0);
    if (ok && ResetToOpl)
        for (int kind : {1, 2})
            if (TypeKontragent == 0 || TypeKontragent == kind)
                ok = ok && exec("UPDATE Main SET SummaToOpl" + std::to_string(kind) + " = 0 WHERE Id = :Id", IdPlat,
                                kind, 0);
    if (!ok) ErrorText = LastError;
    return ok;
}

bool TShopPlatByDoc::DeleteStornoOfPlat(int IdPlatStorno, int TypeKontragent) {
    LastError.clear();
    return exec("DELETE FROM StornoByPlat WHERE IdPlatStorno = :Id AND " + kindCondition("", TypeKontragent),
                IdPlatStorno, TypeKontragent, 0);
}

bool TShopPlatByDoc::DeleteStornoByPlat(int IdPlat, int TypeKontragent) {
    LastError.clear();
    return exec("DELETE FROM StornoByPlat WHERE IdPlat = :Id AND " + kindCondition("", TypeKontragent), IdPlat,
                TypeKontragent, 0);
}

bool TShopPlatByDoc::MovePlatFromInvoice(int IdDoc, int TypeKontragent) {
    LastError.clear();
    return exec("UPDATE PlatByDoc SET IdDocInvoiceOut = :Id\n"
                "WHERE TypeKontragent = :Kind AND IdDocInvoice > 0 AND COALESCE(IdDocInvoiceOut, 0) = 0\n"
                "  AND IdDocInvoice IN (SELECT d.IdDocInvoice FROM Doc d WHERE d.IdDoc = :Id AND d.IdDocInvoice > 0)",
                IdDoc, TypeKontragent, 0);
}

bool TShopPlatByDoc::RelinkInvoicePlat(int /*IdDoc*/, int /*TypeKontragent*/) {
    LastError.clear();
    return true;
}

bool TShopPlatByDoc::UpdateDateDoc(int IdDoc) {
    LastError.clear();
    try {
        TcsViewQuery header;
        header.SetSQLConnection(&shop_.Connection());
        header.SetSQL("SELECT DateDoc FROM Main WHERE Id = :Id");
        header.ParamByName("Id") = IdDoc;
        header.open();
        if (header.isEmpty()) {
            LastError = "Не найден документ " + std::to_string(IdDoc);
            return false;
        }
        const Variant date = header.field(0).isNull() ? Variant() : Variant(header.field(0).asDateTime());
        for (const char* sql : {"UPDATE PlatByDoc SET DateDoc = :Dat WHERE IdDoc = :IdDoc",
                                "UPDATE PlatByDoc SET DatePlat = :Dat WHERE IdPlat = :IdDoc"}) {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL(sql);
            q.ParamByName("Dat") = date;
            q.ParamByName("IdDoc") = IdDoc;
            q.ExecSQL();
        }
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

TcsViewQuery& TShopPlatByDoc::OpenLinksByDoc(int IdDoc) {
    TcsViewQuery& q = queries_->links;
    if (q.SQLText().empty()) {
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM PlatByDoc WHERE IdDoc = :IdDoc");
    }
    OpenByParam(&q, "IdDoc", Variant(IdDoc));
    return q;
}

bool TShopPlatByDoc::CheckSummaOpl(int IdDoc, Currency& Stored, Currency& Computed) {
    Stored = moneyOf(shop_, "SELECT COALESCE(SummaOpl, 0) FROM Main WHERE Id = :Id", IdDoc, 0);
    Computed = moneyOf(shop_, paidSql(false), IdDoc, 0);
    return Stored == Computed;
}

bool TShopPlatByDoc::CheckSummaOplV(int IdDoc, Currency& Stored, Currency& Computed) {
    Stored = moneyOf(shop_, "SELECT COALESCE(SummaOplV, 0) FROM Main WHERE Id = :Id", IdDoc, 0);
    Computed = moneyOf(shop_, paidSql(true), IdDoc, 0);
    return Stored == Computed;
}

bool TShopPlatByDoc::CheckSummaToOpl(int IdDoc, int TypeKontragent, Currency& Stored, Currency& Computed) {
    if (TypeKontragent != 1 && TypeKontragent != 2) throw std::invalid_argument("Недопустимый вид контрагента");
    Stored = moneyOf(shop_, "SELECT COALESCE(SummaToOpl" + std::to_string(TypeKontragent) + ", 0) FROM Main WHERE Id = :Id",
                     IdDoc, 0);
    Computed = moneyOf(shop_, toPaySql(), IdDoc, TypeKontragent);
    return Stored == Computed;
}

bool TShopPlatByDoc::RepairSummaOpl(int IdDoc) {
    LastError.clear();
    return exec(std::string("UPDATE Main SET SummaOpl = (") + paidSql(false) + ") WHERE Id = :Id", IdDoc, 0, 0);
}

bool TShopPlatByDoc::RepairSummaOplV(int IdDoc) {
    LastError.clear();
    return exec(std::string("UPDATE Main SET SummaOplV = (") + paidSql(true) + ") WHERE Id = :Id", IdDoc, 0, 0);
}

bool TShopPlatByDoc::RepairSummaToOpl(int IdDoc, int TypeKontragent) {
    LastError.clear();
    if (TypeKontragent != 1 && TypeKontragent != 2) return false;
    return exec("UPDATE Main SET SummaToOpl" + std::to_string(TypeKontragent) + " = (" + toPaySql() + ") WHERE Id = :Id",
                IdDoc, TypeKontragent, 0);
}

namespace {

// One check of a saved document: asked before the fix, the fix in its own
// short transaction, its failure told.
void offerFix(TShop& Shop, const std::string& Caption, const std::string& Note, const std::string& Failure,
              const std::function<bool()>& Fix) {
    if (AnyDialog(Caption, Note, "Да(bkOk);?Нет(bkCancel)") != 1) return;
    bool ok = false;
    try {
        OwnGlobalTransaction tx(Shop.Connection());
        ok = Fix();
        if (ok) tx.commit();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) ShowInfo(Failure);
}

} // namespace

void CheckDocumentPayments(TShop& Shop, int IdDoc) {
    TShopPlatByDoc& p = Shop.Service<TShopPlatByDoc>();
    Currency stored, computed;
    if (!p.CheckSummaOpl(IdDoc, stored, computed))
        offerFix(Shop, "Проверка суммы оплачено",
                 "Сумма оплачено по документу: " + FormatMoneyOrEmpty(stored) + " не равна вычисленной: " +
                     FormatMoneyOrEmpty(computed) + " Исправлять ?",
                 "Ошибка при обновлении <Сумма оплачено> по документу", [&] { return p.RepairSummaOpl(IdDoc); });
    if (!p.CheckSummaOplV(IdDoc, stored, computed))
        offerFix(Shop, "Проверка суммы оплачено",
                 "Сумма оплачено в валюте по документу: " + qx::db::formatScaled4("0.00###", stored.raw()) +
                     " не равна вычисленной: " + qx::db::formatScaled4("0.00###", computed.raw()) + " Исправлять ?",
                 "Ошибка при обновлении <Сумма оплачено в валюте> по документу",
                 [&] { return p.RepairSummaOplV(IdDoc); });
    for (int kind : {1, 2})
        if (!p.CheckSummaToOpl(IdDoc, kind, stored, computed))
            offerFix(Shop, "Проверка суммы 'К оплате'",
                     "Сумма 'К оплате' по документу: " + FormatMoneyOrEmpty(stored) + " не равна вычисленной: " +
                         FormatMoneyOrEmpty(computed) + " Исправлять ?",
                     "Ошибка при обновлении 'Сумма к оплате' по документу",
                     [&] { return p.RepairSummaToOpl(IdDoc, kind); });
}

void InstallPaymentsDocumentLinks() {
    SetDocumentPaymentChecks(CheckDocumentPayments);
    TDocPostingLinks& l = DocPostingLinks();
    auto pay = [](TShop& Shop) -> TShopPlatByDoc& { return Shop.Service<TShopPlatByDoc>(); };
    l.DeleteByPlat = [pay](TShop& Shop, int IdPlat, int Kind, bool ResetToOpl, const std::string& Note, bool Check,
                           std::string& Error) {
        return pay(Shop).DeleteByPlat(IdPlat, Kind, ResetToOpl, Note, Check, Error);
    };
    l.MovePlatFromInvoice = [pay](TShop& Shop, int IdDoc, int Kind, std::string& Error) {
        TShopPlatByDoc& p = pay(Shop);
        const bool ok = p.MovePlatFromInvoice(IdDoc, Kind);
        Error = p.LastError;
        return ok;
    };
    l.RelinkInvoicePlat = [pay](TShop& Shop, int IdDoc, int Kind, std::string& Error) {
        TShopPlatByDoc& p = pay(Shop);
        const bool ok = p.RelinkInvoicePlat(IdDoc, Kind);
        Error = p.LastError;
        return ok;
    };
    l.PlatWithSumma2 = [pay](TShop& Shop, bool Customer) { return pay(Shop).PlatWithSumma2(Customer); };
    l.HasPaymentLinks = [pay](TShop& Shop, int IdDoc) {
        TcsViewQuery& q = pay(Shop).OpenLinksByDoc(IdDoc);
        const bool any = !q.isEmpty();
        q.close();
        return any;
    };
    l.UnlinkDraftPayments = [](TShop&, int IdDoc, bool& PostedLinked, std::string& Error) {
        PostedLinked = false;
        Error.clear();
        try {
            // A payment in draft has applied no sums yet: its link goes with
            // nothing to withdraw.
            const TSelectedRows links =
                SelectRows(MainConnectionName,
                           "SELECT p.Id, m.Status FROM PlatByDoc p LEFT OUTER JOIN Main m ON m.Id = p.IdPlat\n"
                           "WHERE p.IdDoc = :IdDoc",
                           {{"IdDoc", qx::db::Value(IdDoc)}});
            for (size_t i = 0; i < links.Rows.size(); ++i) {
                const qx::db::Value& status = links.Field(i, "Status");
                if (!status.isNull() && status.asInt64() >= 1) PostedLinked = true;
            }
            if (PostedLinked) return true;
            ExecStatement(MainConnectionName, "DELETE FROM PlatByDoc WHERE IdDoc = :IdDoc",
                          {{"IdDoc", qx::db::Value(IdDoc)}});
            return true;
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
    };
}

namespace {

// Payments made by a document count while it is posted, and so do the
// sums it has paid to others; taken back to draft it loses its payment
// links that are not posted elsewhere.
void paymentsOfDocument(qx::modules::DocumentStepContext& C, bool Post) {
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    const int koef = Post ? 1 : -1;
    if (!p.ApplyPlatToDocs(C.IdDoc, 0, koef))
        throw std::runtime_error("Ошибка при обновлении платежей по документу: " + p.LastError);
    if (!Post) {
        std::string error;
        if (!p.DeleteByPlat(C.IdDoc, 0, true, "Изменение статуса плат/ документа на <Черновик> ", true, error))
            throw std::runtime_error("Ошибка при удалении платежей по документу: " + error);
        if (!p.DeleteStornoOfPlat(C.IdDoc, 0) || !p.DeleteStornoByPlat(C.IdDoc, 0))
            throw std::runtime_error("Ошибка при удалении платежей по документу: " + p.LastError);
    }
    const qx::db::Field* paid = C.Header.findField("SummaOpl");
    const qx::db::Field* invoice = C.Header.findField("IsInvoice");
    const bool hasPaid = paid && !paid->isNull() && Currency::fromRaw(paid->asCurrency()) > Currency();
    const bool isInvoice = invoice && !invoice->isNull() && invoice->asInteger() == 1;
    if (hasPaid && !isInvoice && !p.ApplyDocToPlats(C.IdDoc, koef))
        throw std::runtime_error("Ошибка при обновлении платежей по документу: " + p.LastError);
}

} // namespace

std::vector<qx::modules::DocumentStep> PaymentsDocumentSteps() {
    using qx::modules::DocumentOperation;
    return {{.Operation = DocumentOperation::Post,
             .Order = 20,
             .Name = "payments",
             .Run = [](qx::modules::DocumentStepContext& C) { paymentsOfDocument(C, true); }},
            {.Operation = DocumentOperation::Unpost,
             .Order = 20,
             .Name = "payments",
             .Run = [](qx::modules::DocumentStepContext& C) { paymentsOfDocument(C, false); }}};
}
