// Trade equipment: scanners, scales, fiscal registers, label printers and
// their settings.

#include "core/data/Module.h"
#include "equipment/EquipmentSchema.h"

void QuaxelRegisterModule_equipment() {
    using namespace qx::modules;
    Module m;
    m.Name = "equipment";
    m.Depends = {"trade_core"};
    m.Schema = {schema::equipmentSchema, schema::kkmPayListSchema};
    m.Sections = {
        {.Code = 355, .Opener = "ShowPrintersService"},
        {.Code = 368, .Opener = "ShowCashAdmin"},
        {.Code = 398, .Opener = "ShowEquipmentSettings"},
    };
    RegisterModule(std::move(m));
}
