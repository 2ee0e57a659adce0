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
#include "logistics/ShopStoreHouse.h"
#include "references/AnyTableRoutes.h"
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
    // The order lists of one kind each (the kind in the section's Id1; 0
    // or less for all kinds).
    m.Sections = {
        {.Code = 6002001, .CodeTo = 6002999, .Opener = "ShowStoreHouseOrders",
         .Open = [](const TSectionRequest& R) {
             if (TShopStoreHouse* s = MainShop ? ShopStoreHouse(*MainShop) : nullptr) s->ShowOrderList(R.Id1, R.Code, 0);
         },
         .Condition = "UseStoreHouse"},
        {.Code = 6003001, .CodeTo = 6003999, .Opener = "ShowStoreHouseIncomings",
         .Open = [](const TSectionRequest& R) {
             if (TShopStoreHouse* s = MainShop ? ShopStoreHouse(*MainShop) : nullptr) s->ShowIncomingList(R.Id1, R.Code, 0);
         },
         .Condition = "UseStoreHouse"},
    };
    // The generic deletion of a record hands orders to the module, which
    // deletes their parts and rows with them.
    m.ServiceHooks.push_back({.Name = "the deletion of warehouse orders", .Install = [] {
        SetAnyTableDeleteRoute("STOREHOUSE_ORDERS", [](TShop& Shop, int Id, std::string& Error) {
            TShopStoreHouse* s = ShopStoreHouse(Shop);
            return s && s->DeleteOrder(Id, false, Error);
        });
        SetAnyTableDeleteRoute("STOREHOUSE_INCOMINGS", [](TShop& Shop, int Id, std::string& Error) {
            TShopStoreHouse* s = ShopStoreHouse(Shop);
            return s && s->DeleteIncoming(Id, false, Error);
        });
    }});
    RegisterStoreHouseSettings();
    RegisterExpeditionSettings();
    RegisterModule(std::move(m));
}
