// The common services and data layer: the settings table, the id generators
// and the other objects every subsystem's schema builds on.

#include "core/data/Module.h"
#include "core/data/Schema.h"

void QuaxelRegisterModule_core_data() {
    using namespace qx::modules;
    Module m;
    m.Name = "core_data";
    m.Depends = {};
    m.Schema = {schema::coreDataSchema};
    RegisterModule(std::move(m));
}
