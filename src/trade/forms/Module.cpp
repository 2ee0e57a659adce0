// The trade core's windows: the settings of kinds of movement and of objects
// of accounting, and the screen side of the business object.

#include "core/data/Module.h"
#include "trade/forms/MovesSet.h"
#include "trade/forms/RestInventorySettings.h"
#include "trade/forms/ShopFormsScreen.h"
#include "trade/forms/TypeOperKart.h"

void QuaxelRegisterModule_trade_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "trade_forms";
    m.Depends = {"trade_core"};
    m.Sections = {
        {.Code = 378, .Opener = "itemSetMovesClick", .Open = [](const TSectionRequest&) { OpenMovesSet(); },
         .Menu = {"itemSetting", "itemSetMoves", "Виды движения", 60},
         .Rights = {.Parent = 87, .Caption = "Виды движения", .Operations = {1, 2, 3, 24}}},
        {.Code = 382, .Opener = "itemSetTypeOperClick", .Open = [](const TSectionRequest&) { OpenTypeOperKart(); },
         .Menu = {"itemSetting", "itemSetTypeOper", "Объекты учета", 70},
         .Rights = {.Parent = 87, .Caption = "Объекты учета", .Operations = {1, 2, 3, 24}}},
    };
    RegisterRestInventorySettings();
    RegisterModule(std::move(m));
    // Every program with the windows gets their screen side from its start:
    // the business objects made before any window opens name the price
    // columns, and the first settings read set the grids' look.
    InstallShopFormsScreen();
}
