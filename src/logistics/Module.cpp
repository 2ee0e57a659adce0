// Logistics: warehouse orders, terminal exchange, expedition, shipment
// planning, contracts and claims.

#include "core/data/Module.h"
#include "logistics/ExpeditionSettings.h"
#include "logistics/StoreHouseSettings.h"
#include "logistics/LogisticsSchema.h"
#include "logistics/ShopExpedition.h"
#include "logistics/GetDataFromTerminal.h"
#include "logistics/ReestrDocShow.h"
#include "logistics/StoreHouseSpr.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_logistics() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics";
    m.Depends = {"documents"};
    m.Schema = {schema::logisticsSchema};
    // The register's commands of expedition and claims.
    m.ReestrCommands = LogisticsReestrCommands();
    // Documents take goods from the data-collection terminal through it.
    InstallTerminalLinesReader();
    m.ScriptClasses.push_back({.Name = "TTerminalFunctions", .Install = RegisterTerminalScriptFunctions});
    // Documents and goods filters pick documents through the search card
    // and the document list.
    m.WindowHooks.push_back({.Name = "the choice of documents", .Install = InstallSelectDocumentWindows});
    // The kinds of warehouse orders offered in the reference designer.
    InstallStoreHouseReferenceSet();
    m.RightsNodes = {
        {.Code = 6, .Parent = 0, .Caption = "Складская логистика", .Condition = "UseStoreHouse"},
        {.Code = 6002, .Parent = 6, .Caption = "Распоряжения на сборку товара", .Condition = "UseStoreHouse"},
        {.Code = 6003, .Parent = 6, .Caption = "Распоряжения на приемку товара", .Condition = "UseStoreHouse"},
    };
    m.Conditions = {{.Name = "UseStoreHouse", .Holds = [](TShop& Shop) { return Shop.UseStoreHouse; }}};
    RegisterStoreHouseSettings();
    RegisterExpeditionSettings();
    RegisterModule(std::move(m));
}
