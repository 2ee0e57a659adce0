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
         .Menu = {"itemSetting", "itemSetMoves", "Виды движения", 60}},
        {.Code = 382, .Opener = "itemSetTypeOperClick", .Open = [](const TSectionRequest&) { OpenTypeOperKart(); },
         .Menu = {"itemSetting", "itemSetTypeOper", "Объекты учета", 70}},
    };
    m.ScriptClasses = {{.Name = "TShopFunctions", .Install = RegisterShopScriptFunctions}};
    RegisterModule(std::move(m));
}
