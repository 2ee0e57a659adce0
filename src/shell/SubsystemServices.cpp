#include "shell/SubsystemServices.h"

#include "documents/ShopDoc.h"
#include "equipment/csScaner.h"
#include "prices/csDocPrice.h"
#include "references/csRelation.h"
#include "reports/csInterpretator.h"
#include "script/library/csScripter.h"
#include "bookkeeping/csShopGenOper.h"
#include "payments/PlatByDoc.h"
#include "bookkeeping/BookkeepingReestr.h"

void InstallTradeCoreHooks() {
    InstallDocumentService();
    InstallRelationRegistry();
    InstallShopScripter();
    InstallShopInterpretator();
    InstallShopEquipment();
    InstallDocPrice();
    InstallPaymentsDocumentLinks();
    InstallBookkeepingDocumentLinks();
    InstallBookkeepingReestrLinks();
}
