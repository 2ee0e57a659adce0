// What follows the save of a document when its form closes with OK
// (TShopDoc::AfterSave): the receipt printed on saving, posting on saving,
// payments of the order and the payment of a paid-at-once document.

#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "platform/os/NameValue.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TDocPaymentHooks& paymentHooksSlot() {
    static TDocPaymentHooks slot;
    return slot;
}

std::unique_ptr<TcsViewQuery> mainRow(TShop& Shop, int IdDoc) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&Shop.Connection());
    q->SetSQL("SELECT * FROM Main WHERE Id = :Id");
    q->ParamByName("Id") = qx::db::Value(IdDoc);
    q->open();
    return q;
}

using qx::db::intOf;

bool emptyDate(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return !f || f->isNull() || f->asDateTime().isEmptyDate();
}

int64_t execIn(TShop& Shop, const std::string& Sql, int IdDoc, int Extra = 0) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    if (Sql.find(":X") != std::string::npos) q.ParamByName("X") = qx::db::Value(Extra);
    return q.ExecSQL();
}

// The document service's own posting and deletion, with all their refusals
// and the steps the modules add to them. Posting reads the direction from
// the document's status, so a document already where it is asked to go is
// left as it is.
bool ownStatusChange(TShop& Shop, int IdDoc, int ToStatus, const Moves& DocMove, int IdReestr, const std::string& Note,
                     std::string& Text) {
    const qx::db::Value status =
        SelectOneValue(Shop.Connection().Name(), "SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    if (status.isNull()) {
        Text = "Не опреден ID документа или определен неправильно (Id=" + std::to_string(IdDoc) + ")";
        return false;
    }
    if (status.asInt64() == ToStatus) return true;
    Moves move = DocMove;
    ShopDocOf(Shop).ChangeStatus(IdDoc, IdReestr, move, Note, Text, true);
    return Text.empty();
}

bool ownDelete(TShop& Shop, int IdDoc, int IdReestr, const std::string& Note, std::string& Text) {
    return ShopDocOf(Shop).DeleteDoc(IdDoc, IdReestr, Note, Text, false);
}

void reopen(qx::db::DataSet& Header) {
    if (auto* q = dynamic_cast<TcsViewQuery*>(&Header)) {
        q->close();
        q->open();
    }
}

} // namespace

bool ChangeSavedDocStatus(TShop& Shop, int IdDoc, int ToStatus, const Moves& DocMove, int IdReestr,
                          const std::string& Note, std::string& Text) {
    Text.clear();
    try {
        return ownStatusChange(Shop, IdDoc, ToStatus, DocMove, IdReestr, Note, Text);
    } catch (const std::exception& e) {
        Text = e.what();
        return false;
    }
}

bool DeleteSavedDoc(TShop& Shop, int IdDoc, int IdReestr, const std::string& Note, std::string& Text) {
    Text.clear();
    try {
        return ownDelete(Shop, IdDoc, IdReestr, Note, Text);
    } catch (const std::exception& e) {
        Text = e.what();
        return false;
    }
}

void SetDocPaymentHooks(TDocPaymentHooks Hooks) { paymentHooksSlot() = std::move(Hooks); }

const TDocPaymentHooks& DocPaymentHooks() { return paymentHooksSlot(); }

bool TShopDoc::MakePlatByDoc(qx::db::DataSet& Header, const Moves& DocMove, const Opers& Oper) {
    const TDocPaymentHooks& hooks = DocPaymentHooks();
    std::string error;
    if (!hooks.MakePlatByDoc) {
        ShowError("Формирование оплаты по документу: модуль платежей не подключен");
        return false;
    }
    if (!hooks.MakePlatByDoc(shop_, intOf(Header, "Id"), DocMove, Oper, error)) {
        ShowError("Формирование оплаты по документу: " + error);
        return false;
    }
    return true;
}

void TShopDoc::AfterSave(qx::db::DataSet& Header, int Mode, const Moves& DocMove, const Opers& Oper) {
    const int idDoc = intOf(Header, "Id");
    if (idDoc <= 0) return;
    std::string text;
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    if (wait && DocMove.DefaultStatus == 1) wait->ShowMessage("Изменение статуса у документа");
    // A posting that is refused is told, and the document stays a draft.
    auto post = [&](int id) {
        if (!ChangeSavedDocStatus(shop_, id, 1, DocMove, 0, "", text)) ShowError(text);
    };
    if (DocMove.Id > 0) {
        // A draft is spread over storage cells and batches (a reservation
        // while it stays a draft, none when it is posted on saving); with
        // cell or batch stock off there is nothing to spread.
        const bool reserve = DocMove.DefaultStatus != 1;
        std::string error;
        if (DocMove.AutoDocByCell && intOf(Header, "Status") == 0 && shop_.UseKartByCell) {
            TShopKartByCell cells(shop_.Connection());
            if (!cells.AssignCellsForDoc(idDoc, reserve, error)) ShowError(error);
        }
        if (intOf(Header, "Status") == 0 && DocMove.TypeKart != 2 && DocMove.TypeKart != 3) {
            // Outgoing drafts and transfers of either sign take their
            // batches from the giving side's stock.
            TShopKartByBatch& batches =
                shop_.ShopKartByBatch ? *shop_.ShopKartByBatch : shop_.Service<TShopKartByBatch>();
            const bool split =
                batches.UseKartByBatch &&
                (DocMove.TypeMove == "-" ||
                 (batches.SideOf(intOf(Header, "IdType1"), intOf(Header, "IdSpr1")).KeepsStock &&
                  batches.SideOf(intOf(Header, "IdType2"), intOf(Header, "IdSpr2")).KeepsStock));
            if (split && !batches.AssignBatchesForDocOut(idDoc, reserve, error)) ShowError(error);
        }
        std::shared_ptr<TDocCashRegister> kkm = DocCashRegister();
        if (shop_.UseKKM && DocMove.IsKKM == 2 && intOf(Header, "IsKKM") == 0 && kkm) {
            if (DocMove.KindChekKKM == 2)
                kkm->PrintReturnCheckByDoc(intOf(Header, "IdSpr1"), idDoc, DocMove);
            // Nobody took the payment of a document saved in its form: the
            // cashier counts it in the payment dialog, unless the kind's
            // receipt is a sale paid otherwise than in cash ("Продажа безнал").
            else if (DocMove.KindChekKKM == 1 || DocMove.KindChekKKM == 3)
                kkm->PrintCheckByDoc(intOf(Header, "IdSpr2"), idDoc, DocMove.KindChekKKM, DocMove,
                                     DocMove.KindChekKKM != 3, 0);
            reopen(Header);
        }
        const std::string printed = DocSaveState(shop_).PrintedDocs;
        const bool printQueue = DocMove.UsePrintQueue && kkm && kkm->UsePrintQueue();
        if (!printed.empty() && printed != std::to_string(idDoc)) {
            const int subject = shop_.KPM_PRINTCHECKBYIDSUBJECT;
            std::vector<int> ids;
            std::string list = printed;
            for (char& ch : list)
                if (ch == ';') ch = ',';
            for (const std::string& part : SplitText(list, ',')) {
                const std::string id = Trim(qx::os::splitNameValue(part).name);
                if (StrToIntSafe(id) > 0) ids.push_back(StrToIntSafe(id));
            }
            for (int id : ids) {
                auto d = mainRow(shop_, id);
                if (d->isEmpty()) continue;
                const bool otherSubject = subject > 0 && d->findField("IdSubject") && intOf(*d, "IdSubject") != subject;
                if (DocMove.IsKKM == 2 && emptyDate(*d, "DateTime_KKM") && !otherSubject) {
                    if (printQueue) post(id);
                } else if (DocMove.DefaultStatus == 1 && intOf(*d, "Status") == 0) {
                    post(id);
                }
            }
            reopen(Header);
        } else if (DocMove.IsKKM == 2 && emptyDate(Header, "DateTime_KKM")) {
            if (printQueue) {
                post(idDoc);
                reopen(Header);
            }
        } else if (DocMove.DefaultStatus == 1 && intOf(Header, "Status") == 0) {
            post(idDoc);
            reopen(Header);
        } else if (DocMove.IsKKM == 2 && intOf(Header, "Status") == 0) {
            // The receipt is printed but the kind keeps its documents as
            // drafts: the cashier must know the sale is not posted yet.
            ShowInfo("Чек напечатан, документ остался черновиком: вид движения сохраняет документы со статусом "
                     "\"Черновик\" (\"Настройка\" > \"Виды движения\" > страница \"Общие\" > \"Статус документа по "
                     "умолчанию\"). Проведите документ в реестре");
        }
    } else if (Oper.DefaultStatus == 1 && intOf(Header, "Status") == 0) {
        post(idDoc);
        reopen(Header);
    }

    const TDocPaymentHooks& hooks = DocPaymentHooks();
    if (shop_.UseInvoice && DocMove.Id > 0 && !DocMove.IsInvoice && hooks.MovePlatFromInvoice) {
        Opers other;
        shop_.ReadOpers(intOf(Header, "IdType1") == Oper.Id ? intOf(Header, "IdType2") : intOf(Header, "IdType1"), other);
        const auto counterparty = [](int t) { return t == 1 || t == 2; };
        if (counterparty(Oper.TypeKontrAgent) || counterparty(other.TypeKontrAgent))
            hooks.MovePlatFromInvoice(shop_, idDoc, DocMove.TypeMove == "+" ? 1 : 2);
    }

    if (Mode == 4 || intOf(Header, "IdMoves") <= 0 || !DocMove.CashReal || DocMove.PlatOperByDefault <= 0) return;
    auto h = mainRow(shop_, idDoc);
    if (h->isEmpty()) return;
    if (intOf(*h, "Status") == 0) {
        std::string caption;
        GetDocCaption(*h, caption);
        ShowError("Документ " + caption + "\r" + " в статусе <Черновик>. Оплата по нему не будет сформирована");
        return;
    }
    // Old payments go and the new one comes in one transaction: a payment
    // that cannot be un-posted keeps the document's payments as they were.
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        if (Mode == 2) {
            std::vector<int> plats;
            {
                TcsViewQuery q;
                q.SetSQLConnection(&conn);
                q.SetSQL("SELECT PlatByDoc.IdPlat FROM PlatByDoc WHERE PlatByDoc.IdDoc = :Id");
                q.ParamByName("Id") = qx::db::Value(idDoc);
                q.open();
                for (; !q.eof(); q.next()) plats.push_back(q.fieldByName("IdPlat").asInteger());
            }
            const std::string note = "Переформирование оплаты по документу: Удаление платежа";
            for (int idPlat : plats) {
                auto p = mainRow(shop_, idPlat);
                bool ok = true;
                if (!p->isEmpty() && intOf(*p, "Status") != 0)
                    ok = ChangeSavedDocStatus(shop_, idPlat, 0, DocMove, DocMove.IdRights, note, text);
                if (ok && !p->isEmpty()) ok = DeleteSavedDoc(shop_, idPlat, DocMove.IdRights, note, text);
                if (!ok) {
                    ShowError("Формирование оплаты по документу: " + text);
                    return;
                }
            }
        }
        if (wait) wait->ShowMessage("Формирование оплаты по документу");
        std::string error;
        if (hooks.DeleteByDoc && !hooks.DeleteByDoc(shop_, idDoc, error)) {
            ShowError("Ошибка при удалении ранее сформированных платежных документов: \r" + error);
            return;
        }
        if (!MakePlatByDoc(*h, DocMove, Oper)) return;
        // The document counts as paid only together with its payment.
        execIn(shop_, "UPDATE Main SET SummaOpl = Summa WHERE Id = :Id", idDoc);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при обновлении суммы по документу: ") + e.what());
    }
    reopen(Header);
}
