// Stock: the card index, storage cells and warehouses, re-sorting and the
// cost price.

#include "core/data/Module.h"
#include "stock/KartByCellHooks.h"
#include "stock/KartCheckStages.h"
#include "trade/core/TradeCoreHooks.h"
#include "stock/ShopKartByCell.h"
#include "stock/ShopTempKart.h"
#include "stock/StockReportFunctions.h"
#include "stock/StockSchema.h"
#include "stock/ShopKartByBatch.h"
#include "core/data/ModifySettingU.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"

#include <memory>

void QuaxelRegisterModule_stock() {
    using namespace qx::modules;
    Module m;
    m.Name = "stock";
    m.Depends = {"goods"};
    m.Schema = {schema::stockSchema, schema::stockReservesSchema, schema::stockProceduresSchema};
    m.Sections = {
        {.Code = 392, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetFieldsBatch", "Настройка полей параллельной картотеки", 160},
         .Rights = {.Parent = 87, .Caption = "Настройка полей параллельной картотеки"}},
    };
    m.StartSteps = {
        {.Phase = "components",
         .Order = 10,
         .Caption = "Инициализация компонентов: Картотека",
         .Run = [](StartContext&) {
             if (MainShop) MainShop->Service<TShopKart>();
         }},
        {.Phase = "components",
         .Order = 20,
         .Caption = "Инициализация компонентов: Места хранения",
         .Run = [](StartContext&) {
             static std::unique_ptr<TShopKartByCell> cells;
             if (!MainShop) return;
             cells = std::make_unique<TShopKartByCell>(MainShop->Connection());
             MainShop->ShopKartByCell = cells.get();
         }},
        {.Phase = "checks",
         .Order = 20,
         .Caption = "Проверка зарезервированного количества",
         .Run = [](StartContext&) {
             if (MainShop) CheckReservedOnStart(*MainShop);
         }},
    };
    m.Settings = {{"МЕСТА_ХРАНЕНИЯ",
                   {{"MIN_KOL_LABEL", SettingKind::Number, "0", "Минимальное количество товара"},
                    {"IsCellInSpr", SettingKind::Flag, "false", "Описания ячеек хранятся в справочниках"}}}};
    // The card index reaches the storage cells, racks and move requirements
    // through these.
    m.WindowHooks.push_back({.Name = "KartByCell", .Install = InstallKartByCellHooks, .Unattended = true});
    m.RightsNodes = {
        {.Code = 314, .Parent = 81, .Caption = "Номенклатурный справочник по партиям", .Operations = {2, 1, 3, 4, 24}, .Condition = "UseKartByBatch"},
        {.Code = 316, .Parent = 81, .Caption = "Картотека по партиям", .Operations = {3}, .MenuItem = false, .Condition = "UseKartByBatch"},
    };
    m.Conditions = {{.Name = "UseKartByBatch", .Holds = [](TShop& Shop) {
                         return Shop.csCommonSetting &&
                                Shop.csCommonSetting->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false,
                                                               "Использовать параллельную картотеку");
                     }}};
    RegisterDiagnosticStep(
        {.Name = "KARTBYBATCHKOLTEK",
         .Page = TDiagnosticPage::Kart,
         .CheckBox = "chbCheckKoltekByBatch",
         .Caption = "Проверка текущих остатков по партиям в картотеке (если применяется партионный учет)",
         .TabOrder = 8,
         .RunOrder = 3,
         .ListOrder = 8,
         .UsesAutoCorrect = true,
         .UsesExclusive = true,
         // The check stores its protocol in the action log itself.
         .StoresProtocol = false,
         .Shown = [](TShop& Shop) { return Shop.Service<TShopKartByBatch>().UseKartByBatch; },
         .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
             TShopKartByBatch& batches = Shop.Service<TShopKartByBatch>();
             if (!batches.UseKartByBatch) {
                 Protocol.Lines.push_back("Параллельная картотека не используется");
                 return true;
             }
             const TShopKartByBatch::TCheckResult r = batches.CheckKolTek(
                 !Options.AutoCorrect && !Options.Unattended, Protocol.File, Options.Exclusive || Options.Unattended);
             Protocol.Lines.push_back("Обработано позиций: " + std::to_string(r.Positions) +
                                      ". Обнаружено ошибок: " + std::to_string(r.Errors.size()));
             Protocol.Lines.push_back("Протокол: " + Protocol.File);
             return true;
         }});
    // The card index's stock check goes on to the cells and batches.
    TradeCoreHooks().CheckStockStages = CheckStockStages;
    RegisterStockReportFunctions();
    m.ScriptClasses.push_back({.Name = "TcsStockFunctions", .Install = RegisterStockScriptFunctions});
    RegisterDiagnosticStep({.Name = "TEMPKART",
                            .Page = TDiagnosticPage::Kart,
                            .CheckBox = "chbCheckTempKart",
                            .Caption = "Восстановление резерва по документам-черновикам",
                            .TabOrder = 10,
                            .RunOrder = 6,
                            .ListOrder = 12,
                            .UsesExclusive = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return CheckTempKart(Shop, Options, Protocol.Lines);
                            }});
    RegisterModule(std::move(m));
}
