// The reference books: analytic references, costs, currencies and their
// rates, the groups of objects of accounting.

#include "core/data/Module.h"
#include "references/ReferencesSchema.h"

void QuaxelRegisterModule_references() {
    using namespace qx::modules;
    Module m;
    m.Name = "references";
    m.Depends = {"trade_core"};
    m.Schema = {schema::referencesSchema};
    m.Sections = {
        {.Code = 351, .Opener = "itemSprAnalitClick", .Menu = {"itemSpr", "itemSprAnalit", "Аналитические справочники", 10}},
        {.Code = 356, .Opener = "itemSprZatratClick", .Menu = {"itemSpr", "itemSprZatrat", "Затраты", 30}},
        {.Code = 357, .Opener = "itemSprCurrencyClick", .Menu = {"itemSpr", "itemSprCurrency", "Справочник валют", 40}},
        {.Code = 358, .Opener = "itemSprCurrencyCursClick", .Menu = {"itemSpr", "itemSprCurrencyCurs", "Справочник курсов валют", 50}},
        {.Code = 363, .Opener = "itemSprShopClick", .Menu = {"itemSpr", "itemSprShop", "Группы объектов материального учета", 90}},
        {.Code = 383, .Opener = "itemSetDefineSprClick", .Menu = {"itemSetting", "itemSetDefineSpr", "Аналитические справочники", 90}},
        {.Code = 35101, .CodeTo = 35299, .Opener = "ShowCommonSprList", .OpenerCaption = "аналитический справочник", .Ids = SectionIds::DefineSpr},
    };
    RegisterModule(std::move(m));
}
