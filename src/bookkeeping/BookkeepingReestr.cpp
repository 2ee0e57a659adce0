#include "bookkeeping/BookkeepingReestr.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/csDialog.h"
#include "documents/ReestrCommands.h"
#include "trade/core/Shop.h"

#include <fstream>

namespace {

constexpr const char* kEntriesWindowMissing = "Модуль <Бухгалтерия: журнал проводок> в системе не подключен";

} // namespace

bool TBuhOper::ShowDocOpers(int /*IdDoc*/) {
    ShowInfo(kEntriesWindowMissing);
    return false;
}

int TcsShopGenOper::FindTypicalOper(const std::string& DebitCode, const std::string& CreditCode, TDateTime /*Date*/,
                                    int& LetManual, std::string& Explanation) {
    // Typical operations by account pair are not kept yet: none is found.
    LetManual = 0;
    Explanation = "Модуль <Бухгалтерия: типовые операции> в системе не подключен (" + DebitCode + " - " + CreditCode + ")";
    return 0;
}

bool ShowBudgetInfo(int /*IdDoc*/) {
    ShowInfo("Модуль <Бюджетирование> в системе не подключен");
    return false;
}

void InstallBookkeepingReestrLinks() {
    TReestrLinks& l = ReestrLinks();
    l.GenOper = [](const std::vector<int>& IdDocs, const std::string& ProtocolFile, const std::string& Title,
                   std::vector<int>& Done) {
        if (!MainShop) return false;
        TcsShopGenOper& gen = MainShop->Service<TcsShopGenOper>();
        if (MainShop->csCommonSetting) gen.ReadSettings(*MainShop->csCommonSetting);
        std::string error;
        const bool ok = gen.GenOper(IdDocs, error);
        if (ok) {
            Done = IdDocs;
            return true;
        }
        std::ofstream out(ProtocolFile, std::ios::app);
        out << Title << "\n" << error << "\n";
        return false;
    };
    l.FindTypicalOper = [](const std::string& Debit, const std::string& Credit, TDateTime Date, int& LetManual,
                           std::string& Explanation) {
        if (!MainShop) return 0;
        return MainShop->Service<TcsShopGenOper>().FindTypicalOper(Debit, Credit, Date, LetManual, Explanation);
    };
    l.ShowDocOpers = [](int IdDoc, int IdBuhBook, int Mode) {
        if (!MainShop) return false;
        TBuhOper& entries = MainShop->Service<TBuhOper>();
        entries.IdBuhBook = IdBuhBook;
        entries.EntryMode = Mode;
        return entries.ShowDocOpers(IdDoc);
    };
    l.ShowBudgetInfo = ShowBudgetInfo;
}
