// Warehouse work that writes goods documents or uses the document forms:
// stocktaking (revisions, their commissions), the kinds of racks.

#include "core/data/Module.h"
#include "trade/core/Shop.h"
#include "warehouse/Revision.h"
#include "warehouse/ShopRevision.h"
#include "warehouse/StellageKinds.h"
#include "warehouse/WarehouseSchema.h"

void QuaxelRegisterModule_warehouse() {
    using namespace qx::modules;
    Module m;
    m.Name = "warehouse";
    m.Depends = {"stock", "documents"};
    m.Schema = {schema::revisionSchema};
    m.Sections = {
        {.Code = 306,
         .Opener = "itemRevisionClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) ShowRevisions(*MainShop, 0, 306);
         },
         .Menu = {"itemK", "itemRevision", "Ревизии", 50},
         .Rights = {.Parent = 81, .Caption = "Ревизии", .Operations = {2, 1, 3, 6, 5, 24, 30}}},
        {.Code = 353,
         .Opener = "itemSprRevKomissionClick",
         .Open = [](const TSectionRequest&) {
             if (!MainShop) return;
             TShopRevision revision(*MainShop);
             revision.ShowCommissions();
         },
         .Menu = {"itemSpr", "itemSprRevKomission", "Ревизионные комиссии", 20},
         .Rights = {.Parent = 85, .Caption = "Ревизионные комиссии", .Operations = {2, 1, 3, 24}}},
        {.Code = 361,
         .Opener = "itemSprStellageKindClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) EditStellageKinds(*MainShop);
         },
         .Menu = {"itemSpr", "itemSprStellageKind", "Виды стеллажей", 70},
         .Rights = {.Parent = 85, .Caption = "Виды стеллажей", .Operations = {2, 1, 3, 24}}},
        {.Code = 30601, .CodeTo = 30699, .Opener = "ShowRevisionForm", .Open = [](const TSectionRequest& r) {
             if (MainShop) ShowRevisions(*MainShop, r.Id1, r.Code);
         }},
    };
    RegisterModule(std::move(m));
}
