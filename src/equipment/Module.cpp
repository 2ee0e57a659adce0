// Trade equipment: scanners, scales, fiscal registers, label printers and
// their settings.

#include "core/data/Module.h"
#include "equipment/BarCodeReportFunctions.h"
#include "equipment/CashReportFunctions.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/ShopAskChange.h"
#include "equipment/ShopKKM.h"
#include "equipment/csKKMCheckRows.h"
#include "equipment/csPlatTerminal.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_equipment() {
    using namespace qx::modules;
    Module m;
    m.Name = "equipment";
    m.Depends = {"trade_core"};
    m.Schema = {schema::equipmentSchema, schema::kkmPayListSchema, schema::kkmStationsSchema};
    m.Sections = {
        {.Code = 355, .Opener = "ShowPrintersService", .Rights = {.Parent = 94, .Caption = "Сервис принтеров чеков"}},
        {.Code = 368, .Opener = "ShowCashAdmin",
         .Rights = {.Parent = 94, .Caption = "Кассовые аппараты, подключенные к очереди"}},
        {.Code = 398, .Opener = "ShowEquipmentSettings",
         .Rights = {.Parent = 87, .Caption = "Настройка параметров внешнего оборудования"}},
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
    m.RightsNodes = {
        {.Code = 94, .Parent = 0, .Caption = "Чековые принтеры"},
    };
    // The register drivers' simulators, offered only when the user switches
    // simulators on.
    qx::devices::RegisterFiscalDriverSimulators();
    // Reports and scripts reach the scanner and the bar-code rules by name.
    RegisterBarCodeReportFunctions();

    // ... and the fiscal register's text printing and numbers.
    RegisterCashReportFunctions();

    // The bank payment terminal: the banks' software simulated on request,
    // its operations offered to scripts.
    qx::devices::RegisterBankTerminalSimulators();
    m.Schema.push_back(schema::bankTerminalSchema);
    m.ScriptClasses.push_back({.Name = "TBankTerminalFunctions", .Install = RegisterBankTerminalScriptFunctions});

    // The payment dialog for scripts.
    m.ScriptClasses.push_back({.Name = "TAskChangeFunctions", .Install = RegisterAskChangeScriptFunctions});

    // Receipts of documents for scripts.
    m.ScriptClasses.push_back({.Name = "TKKMReceiptFunctions", .Install = RegisterReceiptScriptFunctions});

    // The register's reports and its control tape in the database.
    m.Schema.push_back(schema::kkmKlDataSchema);
    m.ScriptClasses.push_back({.Name = "TKKMReportFunctions", .Install = RegisterRegisterReportScriptFunctions});

    // Free receipts built by scripts.
    m.ScriptClasses.push_back({.Name = "TcsKKMCheckRows", .Install = RegisterCheckRowsScriptClasses});
    RegisterModule(std::move(m));
}
