// Costing: cost price of goods, composition of goods items, calculation
// models of document rows.

#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "costing/ShopCalculation.h"
#include "costing/CostingSchema.h"
#include "costing/CostPriceSchema.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_costing() {
    using namespace qx::modules;
    Module m;
    m.Name = "costing";
    // The calculations' procedures read the goods tables, so they are made
    // after the goods.
    m.Depends = {"references", "reports", "goods"};
    m.Schema = {schema::costingSchema};
    // The document register's write-off to production, for the kinds that
    // receive from production.
    m.ReestrCommands = {
        {.Name = "itemMakeFactoryDoc",
         .Caption = "Сформировать документ \"Списание в производство\"",
         .Visible =
             [](const ReestrCommandContext& C) {
                 std::string kinds;
                 if (C.Shop.csCommonSetting)
                     C.Shop.csCommonSetting->ReadString("ПРОИЗВОДСТВО", "IdMovesInFactory", kinds, "",
                                                        "Виды движения поступления из производства");
                 return C.Kind.Id > 0 && IdInCommaList(C.Kind.Id, kinds);
             },
         .Run =
             [](ReestrCommandContext& C) {
                 if (C.IdDoc >= 1) TShopCalculation().MakeFactoryDoc(C.IdDoc);
             },
         .Order = 28},
    };
    // The cost-price tables add their columns to the documents' and the
    // batches' tables, so they are made after those.
    m.Depends.push_back("documents");
    m.Schema.push_back(schema::costPriceSchema);
    m.Schema.push_back(schema::costPriceTriggers);
    RegisterModule(std::move(m));
}
