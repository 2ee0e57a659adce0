// Trade equipment: scanners, scales, fiscal registers, label printers and
// their settings.

#include "core/data/Module.h"
#include "equipment/BarCodeReportFunctions.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/ShopKKM.h"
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
                 // Receipts of documents go through it; without a register
                 // driver (Cash) no register is in use.
                 if (MainShop) MainShop->ShopKKM = &MainShop->Service<TShop_KKM>();
             }},
    };
    // Reports and scripts reach the scanner and the bar-code rules by name.
    RegisterBarCodeReportFunctions();
    RegisterModule(std::move(m));
}
