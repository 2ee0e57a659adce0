#include "logistics/ShopExpedition.h"

#include "core/data/csDialog.h"
#include "documents/ReestrCommands.h"

bool TShopExpedition::AskMakeDocByInvoice(const std::string& /*List*/, int /*IdTypeSection*/) {
    ShowInfo("Модуль <Экспедиция> в системе не подключен");
    return false;
}

bool ShowPretensionByDoc(int /*IdDoc*/, int /*Flag*/) {
    ShowInfo("Модуль <Договоры и претензии> в системе не подключен");
    return false;
}

void InstallLogisticsReestrLinks() {
    TReestrLinks& l = ReestrLinks();
    l.AskMakeDocByInvoice = [](const std::string& List, int IdTypeSection) {
        TShopExpedition expedition;
        return expedition.AskMakeDocByInvoice(List, IdTypeSection);
    };
    l.ShowPretensionByDoc = ShowPretensionByDoc;
}
