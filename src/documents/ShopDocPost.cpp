// Posting and un-posting of documents (TShopDoc): the refusals, then the
// steps that apply a document to stock, batches, cells, reservations,
// orders, saldo, payments and entries, or take it back, in one transaction.

#include "documents/ShopDocPost.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/Module.h"
#include "core/data/DateTime.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopInvoice.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "script/library/csScripter.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <cmath>
#include <stdexcept>

TDocPostingLinks& DocPostingLinks() {
    static TDocPostingLinks links;
    return links;
}

namespace {

Currency postMoney(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

std::string postText(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// A step that failed: the status change stops and is rolled back.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void probe(std::string_view Step) {
    if (const auto& p = DocPostingLinks().StepProbe) p(Step);
}

// A status change that failed because its connection was lost says that,
// whatever step noticed it first (a step's own words would send the user
// looking for a fault in the document).
class LostConnectionSays {
public:
    LostConnectionSays(TqxSqlConnection& Connection, std::string& ErrorText)
        : connection_(Connection), error_(ErrorText), before_(Connection.LostConnections()) {}
    ~LostConnectionSays() {
        if (!error_.empty() && connection_.LostConnections() != before_) error_ = kStatusChangeLostConnection;
    }
    LostConnectionSays(const LostConnectionSays&) = delete;
    LostConnectionSays& operator=(const LostConnectionSays&) = delete;

private:
    TqxSqlConnection& connection_;
    std::string& error_;
    uint64_t before_;
};

} // namespace

bool TShopDoc::ExecChangeStatusInDoc(int IdDoc, int ToStatus, std::string& ErrorText) {
    ErrorText.clear();
    // The procedure changes the cards of the document's goods on both of its
    // sides (the header is the caller's, locked already).
    const THeldRow cards{"SELECT Id FROM Kart WHERE IdLabel IN (SELECT IdLabel FROM Doc WHERE IdDoc = :IdDoc) AND "
                         "(IdSection IN (SELECT IdSpr1 FROM Main WHERE Id = :IdDoc) OR IdSection IN (SELECT IdSpr2 "
                         "FROM Main WHERE Id = :IdDoc)) WITH LOCK",
                         {{"IdDoc", qx::db::Value(IdDoc)}}};
    if (exec("EXECUTE PROCEDURE ChangeStatusInDoc(:IdDoc, :ToStatus)", {{"IdDoc", IdDoc}, {"ToStatus", ToStatus}},
             nullptr, &cards))
        return true;
    ErrorText = LastError;
    shop_.WriteErrorLog("******************" + FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) +
                        "  Ошибка при выполнении StoredProc: ChangeStatusInDoc");
    shop_.WriteErrorLog(ErrorText);
    shop_.WriteErrorLog("IdDoc = " + std::to_string(IdDoc));
    shop_.WriteErrorLog("ToStatus = " + std::to_string(ToStatus));
    shop_.WriteErrorLog("");
    return false;
}

bool TShopDoc::CheckAccountPrice(int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    // Prices are compared in whole kopecks.
    q.SetSQL("SELECT FIRST 1 d.Cena_R, COALESCE(lc.Cena_R, 0) AS ListCena, l.FullName\n"
             "FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
             "LEFT OUTER JOIN LabelCena lc ON lc.IdLabel = d.IdLabel AND lc.IdShop = m.IdShop\n"
             "LEFT OUTER JOIN Label l ON l.Id = d.IdLabel\n"
             "WHERE d.IdDoc = :IdDoc\n"
             "  AND ROUND(COALESCE(d.Cena_R, 0) * 100, 0) <> ROUND(COALESCE(lc.Cena_R, 0) * 100, 0)\n"
             "ORDER BY d.Id");
    OpenByParam(&q, "IdDoc", Variant(IdDoc));
    if (q.isEmpty()) return true;
    ShowInfo("Необходимо закрыть акт переоценки\rПозиция - " + postText(q, "FullName") + "\r" +
             "Цена по документу : " + qx::db::formatNumber("0.####", postMoney(q, "Cena_R").toDouble()) + "\r" +
             "Установленная цена в прейскуранте : " + postMoney(q, "ListCena").toFixed(2));
    return false;
}

void TShopDoc::ChangeStatus(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText,
                            bool /*OwnTransaction*/) {
    // Own transaction or not, a status change is one transaction: the
    // caller's when one is open, else one of its own.
    ErrorText.clear();
    LostConnectionSays says(shop_.Connection(), ErrorText);
    try {
        TcsViewQuery h;
        h.SetSQLConnection(&shop_.Connection());
        h.SetSQL("SELECT * FROM main\nWHERE id = :IdDoc");
        probe("header read");
        OpenByParam(&h, "IdDoc", Variant(IdDoc));
        if (h.isEmpty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc) + ")";
            return;
        }
        std::string caption;
        GetDocCaption(h, caption);
        const int status = qx::db::intOf(h, "Status");
        const int idMoves = qx::db::intOf(h, "IdMoves");
        if (idMoves != Move.Id && Move.Id > 0) shop_.ReadMoves(idMoves, Move);

        // The status script of the kind may refuse the change.
        if (Move.RunScriptBeforeChangeStatus > 0) {
            shop_.SetConst("OldStatus", Variant(status));
            shop_.SetConst("NewStatus", Variant(status == 0 ? 1 : status == 1 ? 0 : 1));
            shop_.SetConst("StopChangeStatus", Variant(false));
            shop_.SetConst("IdDoc", Variant(IdDoc));
            shop_.SetConst("IdReestr", Variant(IdReestr));
            shop_.SetConst("IdMoves", Variant(Move.Id));
            shop_.SetConst("ErrorMessage", Variant(std::string()));
            // Scripts read the register under both names.
            ReportVariables().Set("IdDoc", Variant(IdDoc));
            ReportVariables().Set("IdReestr", Variant(IdReestr));
            ReportVariables().Set("IdReest", Variant(IdReestr));
            ReportVariables().Set("IdMoves", Variant(Move.Id));
            TcsScripter& scripter = shop_.scripter();
            std::string why;
            if (!scripter.RunScriptByIdEx(Move.RunScriptBeforeChangeStatus, false, why)) {
                ErrorText = ScriptFailureText(why);
                return;
            }
            if (shop_.GetConst("StopChangeStatus").asBoolOr(false)) {
                const std::string message = shop_.GetConst("ErrorMessage").asString();
                if (!message.empty()) ErrorText = message;
                return;
            }
        }

        // The status script may have changed the document; without one the
        // header read above is the one the checks look at.
        const bool scripted = Move.RunScriptBeforeChangeStatus > 0;
        if (scripted) probe("header read");
        TcsViewQuery& header = scripted ? OpenHeader(IdDoc) : h;
        if (header.isEmpty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc) + ")";
            return;
        }
        if (qx::db::intOf(header, "IdMoves") != Move.Id) {
            ErrorText = caption + ":" + "\r" +
                        "Документы, связанные с движением ТМЦ и услуг должны изменяться в реестрах по видам движения";
            return;
        }
        const int isInvoice = qx::db::intOf(header, "IsInvoice");
        const TDateTime date = header["DateDoc"].asDateTime();
        const int idType1 = qx::db::intOf(header, "IdType1"), idSpr1 = qx::db::intOf(header, "IdSpr1"),
                  idType2 = qx::db::intOf(header, "IdType2"), idSpr2 = qx::db::intOf(header, "IdSpr2");
        // The dates of actuality the document's date must not be before:
        // whether they allow the change (ErrorText empty) or not.
        auto datesAllow = [&] {
            const DateRefusal refusal = DateActualRefusal(isInvoice, date, idType1, idSpr1, idType2, idSpr2);
            if (refusal != DateRefusal::None) ErrorText = caption + ":" + "\r" + DateActualRefusalText(refusal);
            return refusal == DateRefusal::None;
        };
        if (!datesAllow()) return;
        if (status >= 2) return;
        if (status == 0 && qx::db::intOf(header, "CountRow") > 0 && shop_.HasShopsKindCena0 && isInvoice != 1) {
            const int idShop = qx::db::intOf(header, "IdShop");
            Shops group;
            const bool found = idShop > 0 && shop_.ReadShops(idShop, group);
            const bool kindCena0 = !found || group.KindCena == 0;
            const bool ownBase = !shop_.User || shop_.User->IdOwnerBaseFrom == 0;
            if (ownBase && postText(header, "TypeMove") == "+" && kindCena0 && !CheckAccountPrice(IdDoc)) {
                ErrorText = caption + ":" + "\r" + "Несоответствие учетных цен";
                return;
            }
        }

        OwnGlobalTransaction tx(shop_.Connection());
        if (!statusSteps(IdDoc, IdReestr, Move, Note, ErrorText, status == 0)) return;
        // The dates were read before the transaction; another workstation
        // may have moved them since. Read again now that the steps hold a
        // slot of the closing's gate, which the window of the enterprise's
        // dates, the cards of kinds and analytic records and the closing of a
        // revision (its section's date) hold whole while they move a date:
        // it was written before this read, or its writer waits until this
        // change is in.
        if (!datesAllow()) return;
        probe("dates read again");
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
    }
}

void TShopDoc::MakeStatusClean(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText) {
    ErrorText.clear();
    LostConnectionSays says(shop_.Connection(), ErrorText);
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        if (statusSteps(IdDoc, IdReestr, Move, Note, ErrorText, true)) tx.commit();
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
    }
}

void TShopDoc::MakeStatusDraft(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        if (statusSteps(IdDoc, IdReestr, Move, Note, ErrorText, false)) tx.commit();
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
    }
}

// The steps of posting (Post) or un-posting inside the caller's transaction.
// Every step that fails stops the change with its message (false): the
// transaction is then rolled back whole, so a failure is never committed
// half-done nor reported as success.
bool TShopDoc::statusSteps(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText,
                           bool Post) {
    ErrorText.clear();
    const int koef = Post ? 1 : -1;
    // The header is read once, under the lock the status update takes, into
    // a dataset of the change's own: every step below and every module's
    // step sees this one row, and a step that opens the service's shared
    // header for another document changes nothing of what the others see.
    TcsViewQuery h;
    h.SetSQLConnection(&shop_.Connection());
    h.SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
    try {
        // The first statement moves the status and locks the header row: a
        // second workstation changing the same document waits here and then
        // finds the status moved; a header held by a workstation that died
        // is waited for once and then free.
        int64_t moved = 0;
        const THeldRow header = DocHeaderRow(IdDoc);
        if (!exec("UPDATE Main SET Status = :New WHERE Id = :Id AND Status = :Old",
                  {{"New", Post ? 1 : 0}, {"Id", IdDoc}, {"Old", Post ? 0 : 1}}, &moved, &header)) {
            ErrorText = IsChangedElsewhereError(LastError) ? std::string(kDocStatusChangedElsewhere) : LastError;
            return false;
        }
        if (moved == 0) {
            ErrorText = kDocStatusChangedElsewhere;
            return false;
        }
        probe("header read");
        OpenByParam(&h, "IdDoc", Variant(IdDoc));
        struct HeaderValues {
            int id, idMoves, isInvoice, idType1, idSpr1, idType2, idSpr2;
            Currency summa, summa2, summaV, summaOpl;
            bool kkmPrinted;
        } hv{qx::db::intOf(h, "Id"), qx::db::intOf(h, "IdMoves"), qx::db::intOf(h, "IsInvoice"), qx::db::intOf(h, "IdType1"),
             qx::db::intOf(h, "IdSpr1"), qx::db::intOf(h, "IdType2"), qx::db::intOf(h, "IdSpr2"), postMoney(h, "Summa"),
             postMoney(h, "Summa2"), postMoney(h, "SummaV"), postMoney(h, "SummaOpl"), false};
        {
            const qx::db::Field* kkm = h.findField("DateTime_KKM");
            hv.kkmPrinted = kkm && !kkm->isNull() && kkm->asDateTime().Value != 0.0;
        }
        auto fail = [&](const std::string& Message) { throw StepFailed(Message); };
        auto step = [&](std::string_view Name) { probe(Name); };
        std::string error;

        step("action log");
        if (shop_.User)
            shop_.User->WriteDocAction(IdReestr, hv.id, 4, "Main",
                                       Note + (Post ? " Изменили статус на <Чистовик>" : " Изменили статус на <Черновик>"),
                                       0);
        // The steps other modules add (payments, entries), before the
        // document's own work and after it.
        const qx::modules::DocumentOperation operation =
            Post ? qx::modules::DocumentOperation::Post : qx::modules::DocumentOperation::Unpost;
        qx::modules::DocumentStepContext context{shop_, IdDoc, h};
        auto runModuleSteps = [&](bool Before) {
            try {
                RunModuleDocumentSteps(operation, Before, context);
            } catch (const std::exception& e) {
                fail(e.what());
            }
        };
        runModuleSteps(true);
        if (hv.idMoves != Move.Id) shop_.ReadMoves(hv.idMoves, Move);
        // Whether the document is an order is what its header says, for
        // every step alike: stock, batches, returns and saldo move together
        // or not at all, in the client form as in the server procedure (which
        // reads the header too), also when orders have been switched off
        // since the document was written.
        const bool order = hv.isInvoice == 1;

        if (Move.Id > 0) {
            if (!Post && Move.KKM_DontChangeDoc && hv.kkmPrinted) fail("Запрещено изменять чеки, проведенные на ККМ");
            const bool server = DocumentSettingsOf(shop_).UseSTPForChangeStatus;
            TShopKartByBatch& batches = shop_.ShopKartByBatch ? *shop_.ShopKartByBatch : shop_.Service<TShopKartByBatch>();
            batches.DatabaseName = shop_.Connection().Name();
            TShopInvoice& orders = shop_.Service<TShopInvoice>();
            orders.UseKartByBatch = batches.UseKartByBatch;
            TShopTempKart& temp = shop_.Service<TShopTempKart>();
            const bool outgoing = Move.TypeMove == "-";

            if (server) {
                // Stock and the supplier pairs; the rest follows below as in
                // the client form.
                step("stock");
                // The procedure has logged the engine's text.
                if (!ExecChangeStatusInDoc(IdDoc, Post ? 1 : 0, error))
                    fail(IsChangedElsewhereError(error) ? std::string(kGoodsChangedElsewhere) : error);
            } else if (Post && Move.MakeLabelIn) {
                step("supplier pairs");
                if (!UpdateLabelIn(IdDoc)) fail("Ошибка при обновлении связи ТМЦ и поставщиков: " + LastError);
            }
            if (!Post && Move.RememberTempKartByExit) {
                step("reservations");
                if (!temp.RebuildForDoc(IdDoc, hv.idSpr2, 0, Move.TypeKart == 2 || Move.TypeKart == 3,
                                        hv.isInvoice == 1, true))
                    fail("Ошибка при восстановлении резерва по документу: " + temp.LastError);
            }
            if (shop_.UseDateSebInLabel && (!Post || !order)) {
                step("cost dates");
                if (!MarkLabelDateSeb(IdDoc)) fail("Ошибка при обновлении даты редактирования ТМЦ");
            }
            if (!order) {
                if (batches.UseKartByBatch) {
                    step("batches");
                    if (!batches.PostDoc(h, koef))
                        fail("Ошибка при обновлении текущих остатков параллельной картотеки");
                    if (Post && !exec("DELETE FROM TempKartByBatch WHERE TempKartByBatch.IdDoc = :IdDoc", {{"IdDoc", IdDoc}}))
                        fail("Ошибка при обновлении текущих остатков параллельной картотеки: " + LastError);
                }
                if (!server) {
                    step("stock");
                    const bool ok = Post ? PostStock(h) : UnpostStock(h);
                    if (!ok) {
                        // The user reads what to do; the log keeps the engine's text.
                        shop_.WriteErrorLog("Ошибка при обновлении текущих остатков (IdDoc = " +
                                            std::to_string(IdDoc) + "): " + LastError);
                        fail(IsChangedElsewhereError(LastError) ? std::string(kGoodsChangedElsewhere)
                                                                : "Ошибка при обновлении текущих остатков: " + LastError);
                    }
                }
                step("returns");
                if (!UpdateBackKol(IdDoc, koef, Move)) fail("Ошибка при обновлении количества возврата: " + LastError);
            } else if (outgoing && Move.DoReserveInInvoice) {
                step("reserve");
                if (!orders.UpdateKartReserve(IdDoc, hv.idSpr2, koef))
                    fail("Ошибка при обновлении <Количество зарезервировано>");
            }
            if (shop_.UseInvoice && (Move.LetInvoiceOut || Move.IsInvoice)) {
                step("shipped");
                const bool ok = Move.LetInvoiceOut ? orders.UpdateShipped(IdDoc, 0, koef, outgoing)
                                                   : orders.UpdateShipped(0, IdDoc, koef, outgoing);
                if (!ok) fail("Ошибка при обновлении <Количество отгружено по заказу>");
            }
            if (Post && Move.RememberTempKartByExit) {
                step("reservations");
                if (!temp.DeleteByDoc(IdDoc, -1)) fail("Ошибка при удалении резерва по документу: " + temp.LastError);
            }
            if (shop_.UseKartByCell) {
                step("cells");
                if (!UpdateKolTekInKartByCell(IdDoc, koef)) fail("Ошибка при обновлении текущих остатков мест хранения");
                if (Post) {
                    if (!exec("DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc", {{"IdDoc", IdDoc}}))
                        fail("Ошибка при обновлении текущих остатков мест хранения: " + LastError);
                } else if (Move.RememberTempKartByExit &&
                           !exec("INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, "
                                 "IdStellage, IdCell, Kol) SELECT IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, "
                                 "IdStellage, IdCell, Kol FROM DocByCell WHERE IdDoc = :IdDoc AND TypeMove = '-'",
                                 {{"IdDoc", IdDoc}})) {
                    fail("Ошибка при обновлении текущих остатков мест хранения: " + LastError);
                }
            }
        }
        if (!order) {
            step("saldo");
            const bool ok = Post ? shop_.AddSprSaldo(hv.idType1, hv.idSpr1, hv.summa + hv.summa2, hv.summaV) &&
                                       shop_.SubSprSaldo(hv.idType2, hv.idSpr2, hv.summa, hv.summaV)
                                 : shop_.SubSprSaldo(hv.idType1, hv.idSpr1, hv.summa + hv.summa2, hv.summaV) &&
                                       shop_.AddSprSaldo(hv.idType2, hv.idSpr2, hv.summa, hv.summaV);
            if (!ok) fail("Ошибка при обновлении текущего сальдо справочников");
        }
        runModuleSteps(false);
        return true;
    } catch (const StepFailed& e) {
        std::string caption;
        if (h.active() && !h.isEmpty()) GetDocCaption(h, caption);
        ErrorText = caption.empty() ? std::string(e.what()) : caption + ":" + "\r" + e.what();
        return false;
    }
}

void RunModuleDocumentSteps(qx::modules::DocumentOperation Operation, bool BeforeOwnWork,
                            qx::modules::DocumentStepContext& Context) {
    for (const qx::modules::DocumentStep* s : qx::modules::ModuleDocumentSteps(Operation)) {
        if ((s->Order < kDocumentOwnStepsOrder) != BeforeOwnWork || !s->Run) continue;
        probe(s->Name);
        s->Run(Context);
    }
}

bool HasModuleDocumentSteps(qx::modules::DocumentOperation Operation, bool BeforeOwnWork) {
    for (const qx::modules::DocumentStep* s : qx::modules::ModuleDocumentSteps(Operation))
        if ((s->Order < kDocumentOwnStepsOrder) == BeforeOwnWork && s->Run) return true;
    return false;
}

THeldRow DocHeaderRow(int IdDoc, const char* Table) {
    THeldRow row{std::string("SELECT Id FROM ") + Table + " WHERE Id = :Id WITH LOCK", {{"Id", qx::db::Value(IdDoc)}}};
    row.AttemptsAfterTheWait = 1;
    return row;
}

bool IsChangedElsewhereError(const std::string& Text) {
    return Text.find("update conflicts") != std::string::npos || Text.find("lock conflict") != std::string::npos ||
           Text.find("deadlock") != std::string::npos;
}
