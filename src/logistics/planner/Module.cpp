// The invoice planner: shares a section's stock out over customers' open
// orders and plans supplier orders. Its runs are reached through the
// planner's hooks (see ShopInvoicePlaner.h), whose window the module
// installs with its setup dialogs; shipment planning also runs unattended
// as a process.

#include "core/data/Module.h"
#include "logistics/planner/InvoicePlanerProcess.h"
#include "logistics/planner/PlannerCatalogueChanges.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"
#include "logistics/planner/ShopInvoicePlanerSet.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_logistics_planner() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_planner";
    m.Depends = {"logistics", "documents", "stock", "goods"};
    m.Processes = {InvoicePlanerProcess(), SupplyPlanerProcess()};
    m.WindowHooks.push_back({.Name = "the planner window", .Install = InstallInvoicePlanerWindow});
    m.WindowHooks.push_back({.Name = "the planner's setup dialogs", .Install = InstallInvoicePlanerSetup});
    m.WindowHooks.push_back({.Name = "the catalogue's goods changes", .Install = InstallPlannerCatalogueChanges});
    // Each run has a planner of its own, freed when the run ends.
    m.Sections = {
        {.Code = 97,
         .Opener = "ShopInvoicePlanerExecute2",
         .Open = [](const TSectionRequest&) {
             if (!MainShop) return;
             TShopInvoicePlaner planer(*MainShop);
             planer.RunSupplyPlanning();
         },
         .Menu = {"itemK", "itemShopInvoicePlaner2", "Планирование заказов поставщику", 75},
         .Rights = {.Parent = 1, .Caption = "Планирование заказов поставщику"}},
        {.Code = 99,
         .Opener = "ShopInvoicePlanerExecute",
         .Open = [](const TSectionRequest&) {
             if (!MainShop) return;
             TShopInvoicePlaner planer(*MainShop);
             planer.RunShipmentPlanning();
         },
         .Menu = {"itemK", "itemShopInvoicePlaner", "Распределение ТМЦ по заказам", 70},
         .Rights = {.Parent = 1, .Caption = "Распределение ТМЦ по заказам"}},
    };
    RegisterModule(std::move(m));
}
