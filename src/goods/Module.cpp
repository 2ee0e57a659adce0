// Goods: the catalogue of goods, their labels and price tags, categories and
// attributes.

#include "core/data/Module.h"
#include "goods/GoodsSchema.h"
#include "goods/LabelKart.h"
#include "goods/MultiImage.h"

void QuaxelRegisterModule_goods() {
    using namespace qx::modules;
    Module m;
    m.Name = "goods";
    m.Depends = {"references", "equipment", "userfields"};
    m.Schema = {schema::goodsSchema};
    m.Sections = {
        {.Code = 305, .Opener = "itemCennicClick", .Menu = {"itemK", "itemCennic", "Печать ценников, прайс-листов", 40}},
        {.Code = 311, .Opener = "itemCloseLabelClick", .Menu = {"itemK", "itemCloseLabel", "Закрытие номенклатуры", 100}},
        {.Code = 312, .Opener = "itemLabelUnionClick", .Menu = {"itemK", "itemLabelUnion", "Объединение номенклатуры", 110}},
        {.Code = 360, .Opener = "itemSprLabelSkidkaClick", .Menu = {"itemSpr", "itemSprLabelSkidka", "Шкалы скидок на товар", 60}},
        {.Code = 364, .Opener = "itemSprAttrClick", .Menu = {"itemSpr", "itemSprAttr", "Справочники атрибутов", 100}},
        {.Code = 390, .Opener = "itemSetLabelCategoryClick", .Menu = {"itemSetting", "itemSetLabelCategory", "Категории ТМЦ", 150}},
    };
    m.Settings = {{"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК",
                   {{"USEPROCFORLABELUNION", SettingKind::Flag, "false",
                     "Использовать процедуру для объединения номенклатуры"}}}};
    m.ScriptClasses.push_back({.Name = "TLabelKartFunctions", .Install = RegisterLabelKartScriptFunctions});
    m.ScriptClasses.push_back({.Name = "TMediaFunctions", .Install = RegisterMediaScriptFunctions});
    RegisterModule(std::move(m));
}
