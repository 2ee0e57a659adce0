// Trade equipment: scanners, scales, fiscal registers, label printers and
// their settings.

#include "core/data/Module.h"
#include "equipment/BarCodeReportFunctions.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/ShopKKM.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_equipment() {
    using namespace qx::modules;
    Module m;
    m.Name = "equipment";
    m.Depends = {"trade_core"};
    m.Schema = {schema::equipmentSchema, schema::kkmPayListSchema, schema::kkmStationsSchema};
    m.Sections = {
        {.Code = 355, .Opener = "ShowPrintersService"},
        {.Code = 368, .Opener = "ShowCashAdmin"},
        {.Code = 398, .Opener = "ShowEquipmentSettings"},
    };
    m.StartSteps = {
        {.Phase = "components",
         .Order = 1,
         .Caption = "Инициализация оборудования: считыватель карт",
         .Run =
             [](StartContext&) {
                 if (MainShop) StartSmartCardReader(*MainShop);
             }},
        {.Phase = "components",
         .Order = 40,
         .Caption = "Инициализация компонентов: ККМ",
         .Run =
             [](StartContext&) {
                 if (MainShop) StartShopKKM(*MainShop);
             }},
    };
    // The register drivers' simulators, offered only when the user switches
    // simulators on.
    qx::devices::RegisterFiscalDriverSimulators();
    // Reports and scripts reach the scanner and the bar-code rules by name.
    RegisterBarCodeReportFunctions();
    RegisterModule(std::move(m));
}
