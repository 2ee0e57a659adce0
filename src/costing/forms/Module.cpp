// The costing card: the calculation of a dish or of a product, opened from
// the goods catalogue's panel that shows where an item is included; the
// production bill of materials of a product, opened from the price list.

#include "core/data/Module.h"
#include "costing/ModelCalc.h"
#include "costing/ShopCalculation.h"
#include "costing/forms/LabelCalculation.h"
#include "costing/forms/ProductionDocWork.h"
#include "costing/forms/MCalcSetting.h"
#include "costing/forms/ModelCalcParSetting.h"
#include "costing/forms/RestaurantCalcs.h"
#include "goods/KartHooks.h"

void QuaxelRegisterModule_costing_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "costing_forms";
    m.Depends = {"costing", "goods", "references", "documents"};
    m.Sections = {
        {.Code = 386, .Opener = "itemSetModelCalcClick", .Open = [](const TSectionRequest&) { TModelCalc().ShowModelSettings(); },
         .Menu = {"itemSetting", "itemSetModelCalc", "Модели калькуляции", 110},
         .Rights = {.Parent = 87, .Caption = "Модели калькуляции"}},
    };
    m.WindowHooks.push_back({.Name = "the calculation model windows", .Install = [] {
                                 TModelCalc::ModelSettingsWindow() = [] { ShowModelCalcSettings(); };
                                 TModelCalc::ParamSettingsWindow() = [](int IdModel) { ShowModelParamSettings(IdModel); };
                             }});
    m.WindowHooks.push_back({.Name = "the costing card of the inclusions panel", .Install = [] {
                                 // Product calculations show the menu-planning fields; dish
                                 // calculations have no such columns.
                                 KartHooks().ShowCalculationCard = [](int IdCalc, int IdShop, bool Dish, bool Edit) {
                                     ShowRestaurantCalcKart(IdCalc, IdShop, Edit ? 2 : 1, !Dish, !Dish);
                                 };
                                 KartHooks().OffersIncludes = [] { return CalculationsKept(); };
                             }});
    // The bill of materials of a product, from the goods windows.
    m.WindowHooks.push_back({.Name = "the bill of materials window", .Install = [] {
                                 ProductionSpecification().Show = [](int IdLabel) { ShowLabelCalculation(IdLabel); };
                             }});
    // The write-off to production posts and deletes through the documents.
    m.ServiceHooks.push_back({.Name = "the documents of the write-off to production", .Install = [] {
                                  InstallProductionDocWork();
                              }});
    RegisterModule(std::move(m));
}
