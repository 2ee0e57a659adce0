// Logistics: warehouse orders, terminal exchange, expedition, shipment
// planning, contracts and claims.

#include "core/data/AppExceptionHandler.h"
#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "logistics/DeliverySchema.h"
#include "logistics/DocRegistrate.h"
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

#include <memory>

void QuaxelRegisterModule_logistics() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics";
    m.Depends = {"documents"};
    m.Schema = {schema::logisticsSchema, schema::deliverySchema, schema::deliveryTriggers};
    // The register's command of the expedition.
    m.ReestrCommands = LogisticsReestrCommands();
    // Documents take goods from the data-collection terminal through it.
    InstallTerminalLinesReader();
    RegisterTerminalReportFunctions();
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
    // A section per kind of picking and of receiving orders, its slot kept
    // in the kind's RightInfo; a kind added in its list makes the tree again,
    // and the page menu offers the kind's section on the page of the
    // warehouse logistics.
    struct Kinds {
        TSlotList orders, incomings;
    };
    auto kinds = std::make_shared<Kinds>();
    m.DataSections = {
        {.Name = "Складская логистика",
         .Order = 10,
         .Condition = "UseStoreHouse",
         .Collect =
             [kinds](RightsTreeBuild& B) {
                 *kinds = Kinds{};
                 B.CollectRightInfo("SELECT * FROM STOREHOUSE_INCOMINGTYPES WHERE Status >= 0", kinds->incomings, true);
                 B.CollectRightInfo("SELECT * FROM STOREHOUSE_ORDERTYPES WHERE Status >= 0", kinds->orders, true);
             },
         .Build =
             [kinds](RightsTreeBuild& B) {
                 const std::vector<int> ops = {2, 3, 1, 18, 17, 5, 6, 24};
                 const TSelectedRows o = B.Rows("SELECT * FROM STOREHOUSE_ORDERTYPES WHERE Status >= 0 ORDER BY Name");
                 for (size_t i = 0; i < o.Rows.size(); ++i) {
                     const int id = B.IntAt(o, i, "Id");
                     B.Family(kinds->orders, std::to_string(id) + "_0", 1000, 6002000, 6002,
                              "Распоряжения на сборку товара. " + B.TextAt(o, i, "Name"), id, 0, ops);
                 }
                 const TSelectedRows n =
                     B.Rows("SELECT * FROM STOREHOUSE_INCOMINGTYPES WHERE Status >= 0 ORDER BY Name");
                 for (size_t i = 0; i < n.Rows.size(); ++i) {
                     const int id = B.IntAt(n, i, "Id");
                     B.Family(kinds->incomings, std::to_string(id) + "_0", 1000, 6003000, 6003,
                              "Распоряжения на приемку товара. " + B.TextAt(n, i, "Name"), id, 0, ops);
                 }
             },
         .Store =
             [kinds](RightsTreeBuild& B) {
                 B.WriteRightInfo("select * from STOREHOUSE_ORDERTYPES where Status >= 0", "STOREHOUSE_ORDERTYPES",
                                  kinds->orders);
                 try {
                     B.WriteRightInfo("select * from STOREHOUSE_INCOMINGTYPES where Status >= 0",
                                      "STOREHOUSE_INCOMINGTYPES", kinds->incomings);
                 } catch (...) {
                     LogSwallowedError("the slots of the receiving order types were not written");
                 }
             },
         .Tables = {"STOREHOUSE_ORDERTYPES", "STOREHOUSE_INCOMINGTYPES"},
         .Page = "Складская логистика",
         .CodeFrom = 6002000,
         .CodeTo = 6004000},
    };
    m.TreeOperations = {
        {25, "Формировать распоряжения на сборку", "Формировать распоряжения на сборку"},
        {26, "Формировать документы на отгрузку по приходу", "Сформировать документы на отгрузку на отгрузку"},
        {29, "Формировать распоряжения на приемку", "Формировать распоряжения на приемку"},
    };
    // The order lists of one kind each (the kind in the section's Id1; 0
    // or less for all kinds).
    m.Sections = {
        // The registration stations of the warehouse, the check point and
        // accounting.
        {.Code = 335, .Opener = "ShowDocRegistrateForm",
         .Open = [](const TSectionRequest& R) {
             if (MainShop) ShowDocRegistrateForm(*MainShop, R.Code);
         },
         .Ids = SectionIds::None,
         .Rights = {.Parent = 96, .Caption = "Регистрация на складе", .Operations = {2}}},
        {.Code = 336, .Opener = "ShowDocRegistrateForm",
         .Open = [](const TSectionRequest& R) {
             if (MainShop) ShowDocRegistrateForm(*MainShop, R.Code);
         },
         .Ids = SectionIds::None,
         .Rights = {.Parent = 96, .Caption = "Регистрация на КПП", .Operations = {2}}},
        {.Code = 337, .Opener = "ShowDocRegistrateForm",
         .Open = [](const TSectionRequest& R) {
             if (MainShop) ShowDocRegistrateForm(*MainShop, R.Code);
         },
         .Ids = SectionIds::None,
         .Rights = {.Parent = 96, .Caption = "Регистрация в бухгалтерии", .Operations = {2}}},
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
