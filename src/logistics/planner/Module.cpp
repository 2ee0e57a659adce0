// The invoice planner: shares a section's stock out over customers' open
// orders and plans supplier orders. Its runs are reached through the
// planner's hooks (see ShopInvoicePlaner.h), whose window the module
// installs; shipment planning also runs unattended as a process.

#include "core/data/Module.h"
#include "logistics/planner/InvoicePlanerProcess.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"

void QuaxelRegisterModule_logistics_planner() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_planner";
    m.Depends = {"logistics", "documents", "stock", "goods"};
    m.Processes = {InvoicePlanerProcess()};
    m.WindowHooks.push_back({.Name = "the planner window", .Install = InstallInvoicePlanerWindow});
    RegisterModule(std::move(m));
}
