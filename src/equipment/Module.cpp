// Trade equipment: scanners, scales, fiscal registers, label printers and
// their settings.

#include "core/data/CommonSql.h"
#include "equipment/CashDeskSettings.h"
#include "equipment/CashScriptFunctions.h"
#include "core/data/Module.h"
#include "equipment/BarCodeReportFunctions.h"
#include "equipment/CardEncoders.h"
#include "equipment/CashReportFunctions.h"
#include "equipment/CitizenCLP521ZSearch.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/KkmReceiptState.h"
#include "equipment/FelixControl.h"
#include "equipment/RstKKMMenu.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/PrintQueue.h"
#include "equipment/RstPrintJob.h"
#include "equipment/PrintersService.h"
#include "equipment/ScaleUpload.h"
#include "equipment/ShopAskChange.h"
#include "equipment/ShopKKM.h"
#include "equipment/csKKMCheckRows.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
#include "equipment/frmEquipment.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/devices/AmcLibrarySimulators.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/devices/CardEncoderSimulators.h"
#include "platform/devices/CasScaleSimulators.h"
#include "platform/devices/DisplayScaleSimulators.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/devices/ScaleDriverSimulators.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "trade/core/Shop.h"

namespace {

// The settings of every workstation over this workstation's devices.
void OpenEquipmentSettings(const TSectionRequest&) {
    TcsEquipment* devices = ProgramEquipment ? ProgramEquipment : MainShop ? MainShop->Devices : nullptr;
    if (devices) {
        ShowSettingsForm(*devices);
        return;
    }
    // Without devices of its own the workstation's row is still edited.
    auto form = qx::ui::makeForm<TfrmEquipment>(nullptr, nullptr);
    if (MainShop) {
        form->DatabaseName = MainShop->DatabaseName();
        form->CurrentComputerName = MainShop->ComputerName;
    }
    form->showModal();
}

} // namespace

void QuaxelRegisterModule_equipment() {
    using namespace qx::modules;
    Module m;
    m.Name = "equipment";
    m.ServiceHooks = {
        {.Name = "the business object's equipment", .Install = InstallShopEquipment},
    };
    m.Depends = {"trade_core"};
    m.Schema = {schema::equipmentSchema, schema::kkmPayListSchema, schema::kkmStationsSchema,
                schema::kkmReceiptStateSchema};
    m.Sections = {
        {.Code = 355,
         .Opener = "ShowPrintersService",
         .Open = [](const TSectionRequest&) { ShowPrintersService(); },
         .Rights = {.Parent = 94, .Caption = "Сервис принтеров чеков"}},
        // The cashier's register windows: the reports of the workstation's
        // register, and the administrator of the registers on the print queue.
        {.Code = 340, .Opener = "ShowCashControlForm", .Open = [](const TSectionRequest&) { ShowCashControlForm(); },
         .Menu = {"itemSetting", "itemCashControl", "Кассовый аппарат", 192},
         .Rights = {.Parent = 87, .Caption = "Кассовый аппарат"}},
        {.Code = 368, .Opener = "ShowCashAdmin", .Open = [](const TSectionRequest&) { ShowRstKKMMenu(); },
         .Condition = "PrintQueue",
         .ConditionOffText = "Справочники очереди печати не сформированы (\"Формирование справочников для чековых принтеров\")",
         .Menu = {"itemSetting", "itemRstKKMMenu", "Администратор ККМ", 194},
         .Rights = {.Parent = 94, .Caption = "Кассовые аппараты, подключенные к очереди"}},
        {.Code = 398, .Opener = "ShowEquipmentSettings", .Open = OpenEquipmentSettings,
         .Menu = {"itemSetting", "itemSetEquipment", "Настройка параметров внешнего оборудования", 190},
         .Rights = {.Parent = 87, .Caption = "Настройка параметров внешнего оборудования"}},
        // The power-relay controller's service window; each call opens a new one.
        {.Code = 8004, .Opener = "ShowPowerForm", .Open = [](const TSectionRequest&) { TcsEquipment::ShowPowerForm(); },
         .Menu = {"itemSetting", "itemSetPowerForm", "Контроллер управления силовыми нагрузками (освещением)", 200},
         .Rights = {.Parent = 87, .Caption = "Контроллер управления силовыми нагрузками (освещением)"}},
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
         .Order = 2,
         .Caption = "Инициализация оборудования: считыватели и кодировщики карт",
         .Run =
             [](StartContext&) {
                 if (MainShop) StartRestaurantWaiter(*MainShop);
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
    qx::devices::RegisterDisplayScaleSimulators();
    qx::devices::RegisterTerminalDriverSimulators();
    qx::devices::RegisterCardEncoderSimulators();
    // The settings window's "Параметры весов" opens the scale driver's own dialog.
    EquipmentScaleSettings = [](TcsScale& Scale) { Scale.ShowSettings(); };
    // Reports and scripts reach the scanner and the bar-code rules by name.
    RegisterBarCodeReportFunctions();
    // PRINTQUEUESTART of reports and PrintQueueStart of scripts.
    RegisterPrintQueueFunctions();
    // The print server prints its jobs on registers and ESC/POS printers.
    SetPrintJobPrinter(PrintRstJob);
    // The equipment settings' label printer search.
    EquipmentLabelPrinterSearch = ShowCitizenCLP521ZSearch;
    m.ScriptClasses.push_back({.Name = "TPrintQueueFunctions", .Install = RegisterPrintQueueScriptFunctions});

    // ... and the fiscal register's text printing and numbers.
    RegisterCashReportFunctions();
    m.ScriptClasses.push_back({.Name = "TCasherUploadFunctions", .Install = RegisterCasherUploadScriptFunction});

    // The bank payment terminal: the banks' software simulated on request,
    // its operations offered to scripts.
    qx::devices::RegisterBankTerminalSimulators();
    m.Schema.push_back(schema::bankTerminalSchema);
    m.ScriptClasses.push_back({.Name = "TBankTerminalFunctions", .Install = RegisterBankTerminalScriptFunctions});

    // Goods lists uploaded to label-printing scales from scripts and reports,
    // with the CAS servers' simulators for a workstation without them.
    m.ScriptClasses.push_back({.Name = "TScaleUploadFunctions", .Install = RegisterScaleUploadScriptFunctions});
    RegisterScaleUploadReportFunctions();
    qx::devices::RegisterCasScaleSimulators();
    qx::devices::RegisterScaleDriverSimulators();
    // The payment dialog for scripts.
    m.ScriptClasses.push_back({.Name = "TAskChangeFunctions", .Install = RegisterAskChangeScriptFunctions});
    // The AMC registers' libraries, simulated for a workstation without them.
    qx::devices::RegisterAmcLibrarySimulators();

    // Receipts of documents for scripts.
    m.ScriptClasses.push_back({.Name = "TKKMReceiptFunctions", .Install = RegisterReceiptScriptFunctions});

    // The register's reports and its control tape in the database.
    m.Schema.push_back(schema::kkmKlDataSchema);
    m.ScriptClasses.push_back({.Name = "TKKMReportFunctions", .Install = RegisterRegisterReportScriptFunctions});

    // Free receipts built by scripts.
    m.ScriptClasses.push_back({.Name = "TcsKKMCheckRows", .Install = RegisterCheckRowsScriptClasses});
    // The receipt header, free text, cash in and out and the register driver
    // for scripts; the scanner and bar-code rules as reports see them.
    m.ScriptClasses.push_back({.Name = "TKKMCashFunctions", .Install = RegisterCashScriptFunctions});
    m.ScriptClasses.push_back({.Name = "TBarCodeFunctions", .Install = RegisterBarCodeScriptFunctions});
    // Scripts reach the certificate object of the workstation's equipment.
    SetWorkstationSaleCertSource([]() -> TcsQuaxelSaleCert* {
        TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
        return devices ? devices->SaleCert : nullptr;
    });
    // The loyalty sections reach the bonus object the same way.
    SetWorkstationBonusSource([]() -> TcsQuaxelBonus* {
        TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
        return devices ? devices->Bonus : nullptr;
    });
    // The registers on the print queue are administered only where the
    // queue's tables were made (by their reference set).
    m.Conditions.push_back({.Name = "PrintQueue", .Holds = [](TShop& Shop) {
                                return !CatalogueFields(Shop.Connection(), "RESTAURANT_PRINTERS").empty();
                            }});
    RegisterCashDeskSettings();
    RegisterModule(std::move(m));
}
