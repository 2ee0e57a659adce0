// The reference books: analytic references, costs, currencies and their
// rates, the groups of objects of accounting.

#include "core/data/Module.h"
#include "references/AnyTableList.h"
#include "references/ReferencesSchema.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"

#include <memory>

void QuaxelRegisterModule_references() {
    using namespace qx::modules;
    Module m;
    m.Name = "references";
    m.Depends = {"trade_core"};
    m.Schema = {schema::referencesSchema, schema::referencesTriggers};
    m.Sections = {
        {.Code = 351, .Opener = "itemSprAnalitClick", .Menu = {"itemSpr", "itemSprAnalit", "Аналитические справочники", 10}},
        {.Code = 356, .Opener = "itemSprZatratClick", .Menu = {"itemSpr", "itemSprZatrat", "Затраты", 30}},
        {.Code = 357, .Opener = "itemSprCurrencyClick", .Menu = {"itemSpr", "itemSprCurrency", "Справочник валют", 40}},
        {.Code = 358, .Opener = "itemSprCurrencyCursClick", .Menu = {"itemSpr", "itemSprCurrencyCurs", "Справочник курсов валют", 50}},
        {.Code = 363, .Opener = "itemSprShopClick", .Menu = {"itemSpr", "itemSprShop", "Группы объектов материального учета", 90}},
        {.Code = 383, .Opener = "itemSetDefineSprClick", .Menu = {"itemSetting", "itemSetDefineSpr", "Аналитические справочники", 90}},
        {.Code = 35101, .CodeTo = 35299, .Opener = "ShowCommonSprList", .OpenerCaption = "аналитический справочник", .Ids = SectionIds::DefineSpr},
        // The generic list of a user-defined table: TreeTask.Id1 of the code names its definition.
        {.Code = 36501,
         .CodeTo = 36899,
         .Opener = "ShowAnyTableSprList",
         .Open = OpenAnyTableSprListSection,
         .OpenerCaption = "дополнительный справочник"},
    };
    m.StartSteps = {
        {.Phase = "components",
         .Order = 45,
         .Caption = "Инициализация компонентов: Валюты",
         .Run =
             [](StartContext&) {
                 // One currency service for the program's business object, kept until the next start.
                 static std::unique_ptr<TcsCurrency> currency;
                 if (!MainShop) return;
                 currency = std::make_unique<TcsCurrency>(MainShop->Connection().Name());
                 currency->LoadMainCurrency();
                 MainShop->csCurrency = currency.get();
                 // The one-time upgrade tasks write the built-in user-defined tables through the catalogue.
                 InstallSystemAnyTables();
             }},
    };
    RegisterModule(std::move(m));
}
