// The trade core: the business object TShop with its common settings, the
// objects of accounting and the kinds of movement.

#include "core/data/Module.h"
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
    RegisterModule(std::move(m));
}
