#include "prices/PriceByDoc.h"

#include "core/data/csDialog.h"
#include "documents/ReestrCommands.h"

bool RecalcPriceByDoc(const std::string& /*DocList*/, int /*IdShop*/, const Moves& /*Move*/) {
    ShowInfo("Модуль <Пересчет цен прайса по накладной> в системе не подключен");
    return false;
}

bool SetPriceMarkupByDoc(int /*IdDoc*/, const std::string& /*ItemName*/) {
    ShowInfo("Модуль <Наценка цен прайса по накладной> в системе не подключен");
    return false;
}

void InstallPricesReestrLinks() {
    TReestrLinks& l = ReestrLinks();
    l.RecalcPriceByDoc = RecalcPriceByDoc;
    l.SetPriceMarkupByDoc = SetPriceMarkupByDoc;
}
