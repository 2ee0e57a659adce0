#include "logistics/ShopExpedition.h"

#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "logistics/ExpeditionSettings.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"

#include <cstdlib>

bool TShopExpedition::AskMakeDocByInvoice(const std::string& /*List*/, int /*IdTypeSection*/) {
    ShowInfo("Модуль <Экспедиция> в системе не подключен");
    return false;
}

void ReestrExpedition(TfrmReestr& R, const std::function<bool(const std::string& List, int IdTypeSection)>& Ask) {
    if (!MainShop || !MainShop->Service<TExpeditionSettings>().UseExpedition) return;
    std::string list;
    if (R.Marks->GetMarkedCount() > 0 || R.CurrentId() <= 0) {
        for (const std::string& m : R.Marks->Marks())
            if (const int id = std::atoi(m.c_str()); id > 0) list += std::to_string(id) + ",";
    } else {
        list = std::to_string(R.CurrentId()) + ",";
    }
    if (Ask) Ask(list, R.Move.IdTypeSection);
    R.Marks->UnmarkAll();
    R.navBtnRefresh();
}

std::vector<qx::modules::ReestrCommand> LogisticsReestrCommands() {
    using qx::modules::ReestrCommandContext;
    return {
        // Customer orders of an enterprise with an expedition.
        {.Name = "itemExpedition",
         .Caption = "Формирование документов  на отдел экспедиции",
         .Visible = [](const ReestrCommandContext& C) {
             return C.Shop.Service<TExpeditionSettings>().UseExpedition && C.Kind.Id > 0 && C.Kind.TypeMove == "-" && C.Kind.IsInvoice;
         },
         .Run = [](ReestrCommandContext& C) {
             if (C.Reestr)
                 ReestrExpedition(*C.Reestr, [](const std::string& List, int IdTypeSection) {
                     return TShopExpedition().AskMakeDocByInvoice(List, IdTypeSection);
                 });
         },
         .Order = 27},
    };
}
