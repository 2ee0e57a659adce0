// Costing: cost price of goods, composition of goods items and calculation
// models of document rows.

#include "core/data/Module.h"

void QuaxelRegisterModule_costing() {
    using namespace qx::modules;
    Module m;
    m.Name = "costing";
    m.Depends = {"trade_core"};
    RegisterModule(std::move(m));
}
