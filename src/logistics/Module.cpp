// Logistics: warehouse orders, terminal exchange, expedition, shipment
// planning, contracts and claims.

#include "core/data/Module.h"
#include "logistics/LogisticsSchema.h"
#include "logistics/ShopExpedition.h"
#include "logistics/GetDataFromTerminal.h"

void QuaxelRegisterModule_logistics() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics";
    m.Depends = {"documents"};
    m.Schema = {schema::logisticsSchema};
    // The register's commands of expedition and claims.
    InstallLogisticsReestrLinks();
    // Documents take goods from the data-collection terminal through it.
    InstallTerminalLinesReader();
    RegisterModule(std::move(m));
}
