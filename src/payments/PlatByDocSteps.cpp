// What documents' posting, un-posting, saving, deleting and checking do to
// their payment links and paid sums.

#include "payments/PlatByDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "payments/PlatByDocSql.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <functional>
#include <stdexcept>

namespace {

using LinkValue = qx::db::Value;

// One check of a document: asked before the fix, the fix a change of its
// own, its failure told.
void offerFix(const std::string& Caption, const std::string& Note, const std::string& Failure,
              const std::function<bool()>& Fix) {
    if (AnyDialog(Caption, Note, "Да(bkOk);?Нет(bkCancel)") != 1) return;
    bool ok = false;
    try {
        ok = Fix();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) ShowInfo(Failure);
}

Currency storedMoney(TShop& Shop, const std::string& Column, int Id) {
    const TSelectedRows r =
        payments_sql::Rows(Shop.Connection(), "SELECT " + Column + " FROM Main WHERE Id = :Id", {{"Id", LinkValue(Id)}});
    return r.Empty() || r.Rows[0][0].isNull() ? Currency() : Currency::fromRaw(r.Rows[0][0].asScaled4());
}

bool headerFlag(const qx::db::DataSet& Header, const char* Column) {
    const qx::db::Field* f = Header.findField(Column);
    return f && !f->isNull() && f->asInteger() == 1;
}

// Posting: the payment's links count in the documents it pays, and the
// document's links (it is no order) in the payments that pay it.
void postPayments(qx::modules::DocumentStepContext& C) {
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    p.ChangeDocSumsByPlat(C.IdDoc, 0, 1);
    if (!headerFlag(C.Header, "IsInvoice")) p.ChangePlatSumsByDoc(C.IdDoc, 1);
}

// Un-posting: the payment's links go with their sums, so do its storno
// links in both roles, and the document leaves its payments' sums.
void unpostPayments(qx::modules::DocumentStepContext& C) {
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    std::string error;
    if (!p.DeleteByPlat(C.IdDoc, 0, true, "Изменение статуса плат/ документа на <Черновик> ", true, error))
        throw std::runtime_error("Ошибка при удалении платежей по документу: " + error);
    // As a storno payment it gives back what it reversed; as a reversed
    // payment it loses the storno records and the links that reverse it.
    if (!p.DeleteStornoByStorno(C.IdDoc, 0, "Изменение статуса плат/ документа на <Черновик> ", true) ||
        !p.DeleteStornoByPlat(C.IdDoc, 0, "Изменение статуса плат/ документа на <Черновик> ", true))
        throw std::runtime_error("Ошибка при удалении платежей по документу: " + p.LastError);
    if (!headerFlag(C.Header, "IsInvoice")) p.ChangePlatSumsByDoc(C.IdDoc, -1);
}

// Posting or un-posting, once everything else is done: payments between an
// order and the documents that ship it follow the document (a shipment takes
// over the payments of its order; an order's own are linked anew).
void orderPayments(qx::modules::DocumentStepContext& C) {
    const qx::db::Field* idMoves = C.Header.findField("IdMoves");
    if (!C.Shop.UseInvoice || !idMoves || idMoves->isNull() || idMoves->asInteger() <= 0) return;
    Moves move;
    if (!C.Shop.ReadMoves(static_cast<int>(idMoves->asInteger()), move) || move.Id <= 0) return;
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    const int kind = move.TypeMove == "+" ? 1 : 2;
    const bool ok = move.IsInvoice ? p.RelinkInvoicePlat(C.IdDoc, kind) : p.MovePlatFromInvoice(C.IdDoc, kind);
    if (!ok) throw std::runtime_error("Ошибка при переносе платежей по заказу: " + p.LastError);
}

void savePayments(qx::modules::DocumentStepContext& C) {
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    if (!p.UpdateDateDoc(C.IdDoc)) throw std::runtime_error("Ошибка при процедуре разноски платежей. Текст ошибки: " + p.LastError);
}

// Deleting a (draft) document: its links as a payment go; nothing counted
// them while it was a draft.
void deletePayments(qx::modules::DocumentStepContext& C) {
    TShopPlatByDoc& p = C.Shop.Service<TShopPlatByDoc>();
    std::string error;
    if (!p.DeleteByPlat(C.IdDoc, 0, false, "Удаление документа", true, error))
        throw std::runtime_error("Ошибка при удалении привязанных платежей " + error);
}

} // namespace

void CheckDocumentPayments(TShop& Shop, int IdDoc) {
    TShopPlatByDoc& p = Shop.Service<TShopPlatByDoc>();
    Currency computed;
    if (!p.CheckSummaOpl(IdDoc, computed, false))
        offerFix("Проверка суммы оплачено",
                 "Сумма оплачено по документу: " + FormatMoneyOrEmpty(storedMoney(Shop, "SummaOpl", IdDoc)) +
                     " не равна вычисленной: " + FormatMoneyOrEmpty(computed) + " Исправлять ?",
                 "Ошибка при обновлении <Сумма оплачено> по документу",
                 [&] { return p.CheckSummaOpl(IdDoc, computed, true); });
    double computedV = 0;
    if (!p.CheckSummaOplV(IdDoc, computedV, false))
        offerFix("Проверка суммы оплачено",
                 "Сумма оплачено в валюте по документу: " +
                     qx::db::formatScaled4("0.00###", storedMoney(Shop, "SummaOplV", IdDoc).raw()) +
                     " не равна вычисленной: " +
                     qx::db::formatScaled4("0.00###", Currency::fromDouble(computedV).raw()) + " Исправлять ?",
                 "Ошибка при обновлении <Сумма оплачено в валюте> по документу",
                 [&] { return p.CheckSummaOplV(IdDoc, computedV, true); });
    for (int kind : {1, 2})
        if (!p.CheckSummaToOpl(IdDoc, computed, kind, false))
            offerFix("Проверка суммы 'К оплате'",
                     "Сумма 'К оплате' по документу: " +
                         FormatMoneyOrEmpty(storedMoney(Shop, "SummaToOpl" + std::to_string(kind), IdDoc)) +
                         " не равна вычисленной: " + FormatMoneyOrEmpty(computed) + " Исправлять ?",
                     "Ошибка при обновлении 'Сумма к оплате' по документу",
                     [&] { return p.CheckSummaToOpl(IdDoc, computed, kind, true); });
}

void InstallPaymentsDocumentLinks() {
    SetDocumentPaymentChecks(CheckDocumentPayments);
    TDocPostingLinks& l = DocPostingLinks();
    auto pay = [](TShop& Shop) -> TShopPlatByDoc& { return Shop.Service<TShopPlatByDoc>(); };
    // The links of a document being deleted go with the payments' document
    // step (deletePayments).
    l.DeleteByPlat = nullptr;
    l.MovePlatFromInvoice = [pay](TShop& Shop, int IdDoc, int Kind, std::string& Error) {
        TShopPlatByDoc& p = pay(Shop);
        const bool ok = p.MovePlatFromInvoice(IdDoc, Kind);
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
    // The register deletes a document paid only by drafts: their links go
    // one by one, unchecked; a posted payment keeps every link.
    l.UnlinkDraftPayments = [pay](TShop& Shop, int IdDoc, bool& PostedLinked, std::string& Error) {
        PostedLinked = false;
        Error.clear();
        try {
            const TSelectedRows links =
                payments_sql::Rows(Shop.Connection(),
                                   "SELECT DISTINCT p.IdPlat, m.Status FROM PlatByDoc p LEFT OUTER JOIN Main m ON m.Id = p.IdPlat\n"
                                   "WHERE p.IdDoc = :IdDoc",
                                   {{"IdDoc", LinkValue(IdDoc)}});
            for (size_t i = 0; i < links.Rows.size(); ++i) {
                const LinkValue& status = links.Field(i, "Status");
                if (!status.isNull() && status.asInt64() >= 1) PostedLinked = true;
            }
            if (PostedLinked) return true;
            TShopPlatByDoc& p = pay(Shop);
            for (size_t i = 0; i < links.Rows.size(); ++i) {
                std::string refused;
                p.DeleteLink(IdDoc, static_cast<int>(links.Field(i, "IdPlat").asInt64()),
                             "Удаление документа, к которому привязаны платежи", false, refused);
            }
            return true;
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
    };
}

std::vector<qx::modules::DocumentStep> PaymentsDocumentSteps() {
    using qx::modules::DocumentOperation;
    return {{.Operation = DocumentOperation::Post, .Order = 20, .Name = "payments", .Run = postPayments},
            {.Operation = DocumentOperation::Unpost, .Order = 20, .Name = "payments", .Run = unpostPayments},
            {.Operation = DocumentOperation::Post, .Order = 95, .Name = "payments of orders", .Run = orderPayments},
            {.Operation = DocumentOperation::Unpost, .Order = 95, .Name = "payments of orders", .Run = orderPayments},
            // After the document's own work: the links take the date saved.
            {.Operation = DocumentOperation::Save, .Order = 60, .Name = "payment dates", .Run = savePayments},
            {.Operation = DocumentOperation::Delete, .Order = 20, .Name = "payments", .Run = deletePayments}};
}
