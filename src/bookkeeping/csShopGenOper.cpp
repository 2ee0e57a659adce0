#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csViewQuery.h"
#include "core/data/Module.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "documents/ShopDocPost.h"
#include "trade/core/Shop.h"

#include <stdexcept>

void TcsShopGenOper::ReadSettings(TcsCommonSetting& Settings) {
    AutoGenOperByDoc = Settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "AutoGenOperByDoc", false,
                                         "Авто - генерация проводок по документам при их изменении");
    MinStatusForGenOper = Settings.ReadChoice("ГЕНЕРАЦИЯ_ПРОВОДОК", "MinStatusForGenOper", "Черновик;Чистовик;Закрыт",
                                              1, "Минимальный статус документа для генерации проводок");
}

bool TcsShopGenOper::GenOper(const std::vector<int>& /*IdDocs*/, std::string& ErrorText) {
    ErrorText.clear();
    return true;
}

bool TcsShopGenOper::SetBuhState(int BuhState, int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("UPDATE Main SET BuhState = :BuhState, BuhState_Date = current_timestamp\n"
                 "WHERE Id = :IdDoc AND ((BuhState <> :BuhState) OR (BuhState IS NULL))");
        q.ParamByName("BuhState") = BuhState;
        q.ParamByName("IdDoc") = IdDoc;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

void InstallBookkeepingDocumentLinks() {
    TDocPostingLinks& l = DocPostingLinks();
    l.EntrySettings = [](TShop& Shop) {
        TDocEntrySettings s;
        const TcsShopGenOper& gen = Shop.Service<TcsShopGenOper>();
        s.AutoGenOperByDoc = gen.AutoGenOperByDoc;
        s.MinStatusForGenOper = gen.MinStatusForGenOper;
        s.DontEditOperByDoc = Shop.Service<TBuhOper>().DontEditOperByDoc;
        return s;
    };
    // Generated entries and hand-made ones alike may go with their document;
    // every one is checked against the dates of actuality first.
    l.DeleteEntriesByDoc = [](TShop& Shop, int IdDoc, bool SkipManual, std::string& Error) {
        return Shop.Service<TBuhOper>().DeleteByDoc(IdDoc, Error, false, SkipManual);
    };
    l.CountEntries = [](TShop& Shop, int IdDoc) { return Shop.Service<TBuhOper>().CountByDoc(IdDoc); };
    l.SetBuhState = [](TShop& Shop, int BuhState, int IdDoc, std::string& Error) {
        return Shop.Service<TcsShopGenOper>().SetBuhState(BuhState, IdDoc, Error);
    };
}

std::vector<qx::modules::DocumentStep> BookkeepingDocumentSteps() {
    using qx::modules::DocumentOperation;
    using qx::modules::DocumentStepContext;
    return {
        // A draft keeps no entries where the entries of documents may not be
        // edited (those made by hand stay).
        {.Operation = DocumentOperation::Unpost,
         .Order = 10,
         .Name = "entries",
         .Run =
             [](DocumentStepContext& C) {
                 TBuhOper& entries = C.Shop.Service<TBuhOper>();
                 if (!entries.DontEditOperByDoc) return;
                 std::string error;
                 if (!entries.DeleteByDoc(C.IdDoc, error, false, true))
                     throw std::runtime_error("Ошибка при удалении проводок: " + error);
             }},
        // A posted document gets its entries at once where the enterprise
        // asks for it (an order has none).
        {.Operation = DocumentOperation::Post,
         .Order = 90,
         .Name = "entries",
         .Run =
             [](DocumentStepContext& C) {
                 TcsShopGenOper& gen = C.Shop.Service<TcsShopGenOper>();
                 const qx::db::Field* invoice = C.Header.findField("IsInvoice");
                 if (!gen.AutoGenOperByDoc || (invoice && !invoice->isNull() && invoice->asInteger() == 1)) return;
                 std::string error;
                 if (!gen.GenOper({C.IdDoc}, error)) throw std::runtime_error("Ошибка при генерации проводок: " + error);
             }},
    };
}
