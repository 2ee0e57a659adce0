// Logistics: warehouse orders, terminal exchange, expedition, shipment
// planning, contracts and claims.

#include "core/data/Module.h"
#include "logistics/LogisticsSchema.h"

void QuaxelRegisterModule_logistics() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics";
    m.Depends = {"documents"};
    m.Schema = {schema::logisticsSchema};
    RegisterModule(std::move(m));
}
