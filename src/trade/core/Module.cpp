// The trade core: the business object TShop with its common settings, the
// objects of accounting and the kinds of movement.

#include "core/data/Module.h"
#include "trade/core/ShopScriptFunctions.h"
#include "trade/core/TradeCoreSchema.h"
#include "trade/core/AccountingSettingsSchema.h"
#include "trade/core/TypeOperKart.h"
#include "trade/core/MovesSet.h"

void QuaxelRegisterModule_trade_core() {
    using namespace qx::modules;
    Module m;
    m.Name = "trade_core";
    m.Depends = {"users"};
    m.Schema = {schema::tradeCoreSchema, schema::accountingSettingsSchema};
    m.Sections = {
        {.Code = 378, .Opener = "itemSetMovesClick", .Open = [](const TSectionRequest&) { OpenMovesSet(); },
         .Menu = {"itemSetting", "itemSetMoves", "Виды движения", 60},
         .Rights = {.Parent = 87, .Caption = "Виды движения", .Operations = {1, 2, 3, 24}}},
        {.Code = 382, .Opener = "itemSetTypeOperClick", .Open = [](const TSectionRequest&) { OpenTypeOperKart(); },
         .Menu = {"itemSetting", "itemSetTypeOper", "Объекты учета", 70},
         .Rights = {.Parent = 87, .Caption = "Объекты учета", .Operations = {1, 2, 3, 24}}},
    };
    m.ScriptClasses = {{.Name = "TShopFunctions", .Install = RegisterShopScriptFunctions}};
    m.RightsNodes = {
        {.Code = 1, .Parent = 0, .Caption = "Реестры документов по движению ТМЦ"},
        {.Code = 2, .Parent = 0, .Caption = "Реестры документов по объектам учета"},
        {.Code = 3, .Parent = 0, .Caption = "Прочие режимы"},
    };
    RegisterModule(std::move(m));
}
