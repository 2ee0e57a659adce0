// The trade core: the business object TShop with its common settings, the
// objects of accounting and the kinds of movement.

#include "core/data/Module.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopRightsTree.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/UserAdmin.h"
#include "trade/core/ShopScriptFunctions.h"
#include "trade/core/TradeCoreSchema.h"
#include "trade/core/AccountingSettingsSchema.h"

void QuaxelRegisterModule_trade_core() {
    using namespace qx::modules;
    Module m;
    m.Name = "trade_core";
    m.Depends = {"users"};
    m.Schema = {schema::tradeCoreSchema, schema::accountingSettingsSchema};
    m.ScriptClasses = {{.Name = "TShopFunctions", .Install = RegisterShopScriptFunctions}};
    m.RightsNodes = {
        {.Code = 1, .Parent = 0, .Caption = "Реестры документов по движению ТМЦ"},
        {.Code = 2, .Parent = 0, .Caption = "Реестры документов по объектам учета"},
        {.Code = 3, .Parent = 0, .Caption = "Прочие режимы"},
    };
    // The sections its objects of accounting, goods groups, kinds of
    // movement and registers define.
    m.DataSections = TradeCoreRightsFamilies();
    // The rebuild of the rights tree the windows run (the accounts window,
    // the menu page designer, the reference designer); the menus made from
    // the tree are made again after it.
    m.WindowHooks = {
        {.Name = "the rebuild of the rights tree",
         .Install =
             [] {
                 SetRightsTreeRebuild([] {
                     if (!MainShop) return;
                     ReTreeTask(*MainShop);
                     NotifyRegistersChanged(0, 0);
                 });
             },
         .Unattended = true},
    };
    m.StartSteps = {
        {.Phase = "payments",
         .Order = 90,
         .Caption = "Проверка дерева прав",
         .Run =
             [](StartContext& c) {
                 if (!MainShop) return;
                 const std::string done = RightsTreeAtStart(*MainShop, c.SchemaChanged);
                 if (!done.empty() && c.Progress) c.Progress(done);
             }},
    };
    m.TreeOperations = TradeCoreTreeOperations();
    RegisterTradeCoreDiagnosticSteps();
    RegisterModule(std::move(m));
}
