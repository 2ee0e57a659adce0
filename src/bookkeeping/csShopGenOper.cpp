#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csViewQuery.h"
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
    l.DeleteEntriesByDoc = [](TShop& Shop, int IdDoc, bool SkipManual, std::string& Error) {
        return Shop.Service<TBuhOper>().DeleteByDoc(IdDoc, Error, true, SkipManual, "");
    };
    l.CountEntries = [](TShop& Shop, int IdDoc) { return Shop.Service<TBuhOper>().CountByDoc(IdDoc); };
    l.GenOper = [](TShop& Shop, int IdDoc, std::string& Error) {
        return Shop.Service<TcsShopGenOper>().GenOper({IdDoc}, Error);
    };
    l.SetBuhState = [](TShop& Shop, int BuhState, int IdDoc, std::string& Error) {
        return Shop.Service<TcsShopGenOper>().SetBuhState(BuhState, IdDoc, Error);
    };
}
