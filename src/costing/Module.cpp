// Costing: cost price of goods, composition of goods items, calculation
// models of document rows.

#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "costing/CalcSum0KolCheck.h"
#include "costing/CalcSum0Process.h"
#include "costing/CalcSum0Requests.h"
#include "costing/ShopCalcSum0.h"
#include "costing/ShopCalculation.h"
#include "costing/CostingSchema.h"
#include "costing/CostPriceSchema.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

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
                 return C.Kind.Id > 0 &&
                        IdInCommaList(C.Kind.Id, C.Shop.Service<TShopCalculation>().IdMovesInFactory);
             },
         .Run =
             [](ReestrCommandContext& C) {
                 if (C.IdDoc >= 1) C.Shop.Service<TShopCalculation>().MakeOutFactoryDoc(C.IdDoc);
             },
         .Order = 28},
    };
    // The cost price of a period unattended, from scripts and from the
    // scheduler; the menu's item keeps its window with the groups' tree.
    m.Processes = {CalcSum0Process(), FullCalcSum0Process()};
    // The production settings are read once at start-up, with the goods.
    m.StartSteps = {{.Phase = "components",
                     .Order = 31,
                     .Caption = "Инициализация компонентов: Прейскурант",
                     .Run = [](StartContext&) {
                         if (MainShop) MainShop->Service<TShopCalculation>();
                     }}};
    m.ServiceHooks.push_back({.Name = "the repair of cost records and the costs object", .Install = [] {
        // The one-time task of a new version: it has asked its question
        // before; the repair makes its own service object.
        TradeCoreServices().RecalcEmptyIdRow = [] {
            TShopCalcSum0 calc;
            calc.FillEmptyRowLinks();
        };
        TradeCoreServices().ProductionCostTypeOper = [] {
            if (!MainShop) return 0;
            const TShopCalculation& production = MainShop->Service<TShopCalculation>();
            return production.UseCalculation ? production.IdTypeOperCosting : 0;
        };
    }});
    // The cost-price tables add their columns to the documents' and the
    // batches' tables, so they are made after those.
    m.Depends.push_back("documents");
    m.Schema.push_back(schema::costPriceSchema);
    m.Schema.push_back(schema::costPriceTriggers);
    // The check of the matched quantities in the data diagnostics.
    RegisterCalcSum0KolDiagnosticStep();
    // The cost price asked for by report formulas and scripts.
    RegisterCalcSum0Requests();
    RegisterModule(std::move(m));
}
