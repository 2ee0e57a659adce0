// Goods: the catalogue of goods, their labels and price tags, categories and
// attributes.

#include "references/AnyTableList.h"
#include "goods/GoodsSettings.h"
#include "core/data/Module.h"
#include "goods/MediaSettings.h"
#include "core/data/csDialog.h"
#include "goods/CloseLabel.h"
#include "goods/GoodsDiagnostics.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsSchema.h"
#include "goods/LabelUnion.h"
#include "goods/Kart.h"
#include "goods/KartHooks.h"
#include "goods/LabelKart.h"
#include "goods/MultiImage.h"
#include "goods/PacketInputGoods.h"
#include "goods/PriceScriptFunctions.h"
#include "goods/GoodsReportRequests.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "core/script/Ops.h"
#include "script/library/csPanelClasses.h"
#include "references/AnyTableRecords.h"
#include "references/DesignerCardTest.h"
#include "trade/core/Shop.h"

void InstallGoodsKartHooks() {
    // The card index reaches the goods card and the goods filter dialog.
    TKartHooks& kart = KartHooks();
    kart.EditLabelKart = [](int IdLabel) { return EditLabelById(IdLabel, "", true); };
    kart.ViewLabelKart = [](int IdLabel) { ::ViewLabelKart(IdLabel); };
    kart.ShowLabelFilterDialog = [](TKartFilterRequest& r) {
        // The card index query joins the goods receipts when the condition
        // names them, so its filter offers the suppliers.
        return ShowLabelFilterDialog(r.Condition, r.Caption, r.KartTableName, r.CenaFieldName, r.LabelCategories,
                                     true);
    };
    // Records of user-defined tables (the dish card of the inclusions).
    kart.ShowAnyTableRecord = [](const std::string& Table, int IdDefine, int Id, bool Edit) {
        if (Edit) EditAnyTableRecord(Table, IdDefine, Id, 0, false);
        else ViewAnyTableRecord(Table, IdDefine, Id);
    };
}

void QuaxelRegisterModule_goods() {
    using namespace qx::modules;
    Module m;
    m.Name = "goods";
    m.Depends = {"references", "equipment", "userfields"};
    m.Schema = {schema::goodsSchema};
    m.Sections = {
        {.Code = 311, .Opener = "itemCloseLabelClick", .Open = [](const TSectionRequest&) { ShowCloseLabel(); }, .Menu = {"itemK", "itemCloseLabel", "Закрытие номенклатуры", 100},
         .Rights = {.Parent = 81, .Caption = "Закрытие номенклатуры"}},
        {.Code = 312, .Opener = "itemLabelUnionClick", .Open = [](const TSectionRequest&) { ShowLabelUnion(); }, .Menu = {"itemK", "itemLabelUnion", "Объединение номенклатуры", 110},
         .Rights = {.Parent = 81, .Caption = "Объединение номенклатуры"}},
        {.Code = 360, .Opener = "itemSprLabelSkidkaClick", .Open = [](const TSectionRequest&) { ShowAnyTableSprList(0, "LabelSkidka", 360); },
         .Menu = {"itemSpr", "itemSprLabelSkidka", "Шкалы скидок на товар", 60},
         .Rights = {.Parent = 85, .Caption = "Шкалы скидок на товар", .Operations = {2, 1, 3, 24}}},
        {.Code = 364, .Opener = "itemSprAttrClick", .Menu = {"itemSpr", "itemSprAttr", "Справочники атрибутов", 100},
         .Rights = {.Parent = 85, .Caption = "Справочники атрибутов", .Operations = {2, 1, 3, 24}}},
        {.Code = 390, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetLabelCategory", "Категории ТМЦ", 150},
         .Rights = {.Parent = 87, .Caption = "Категории ТМЦ"}},
        // The card index: from the menu for any object, from a code of the
        // range for the object of its rights-tree row.
        {.Code = 301,
         .Opener = "itemKartClick",
         .Open = [](const TSectionRequest&) {
             if (MainShop) ShowKartForm(*MainShop, 0, 301);
         },
         .Menu = {"itemK", "itemKart", "Картотека", 10},
         .Rights = {.Parent = 81, .Caption = "Картотека", .Operations = {2, 3, 12, 24}}},
        {.Code = 30101, .CodeTo = 30199, .Opener = "ShowKartForm", .Open = [](const TSectionRequest& r) {
             if (MainShop) ShowKartForm(*MainShop, r.Id1, r.Code);
         }},
    };
    m.Settings = {{"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК",
                   {{"USEPROCFORLABELUNION", SettingKind::Flag, "false",
                     "Использовать процедуру для объединения номенклатуры"}}}};
    m.ScriptClasses.push_back({.Name = "TLabelKartFunctions", .Install = RegisterLabelKartScriptFunctions});
    m.ScriptClasses.push_back({.Name = "TMediaFunctions", .Install = RegisterMediaScriptFunctions});
    m.ScriptClasses.push_back({.Name = "TPriceFunctions", .Install = RegisterPriceScriptFunctions});
    // Scripts set the kind and the extra filter of an analytic reference's code panel.
    m.ScriptClasses.push_back({.Name = "TcsCommonSprPanelCodeMembers", .Install = [] {
        auto panel = [](TcsPanelCode& p) -> TShopCommonSprPanelCode& {
            auto* k = dynamic_cast<TShopCommonSprPanelCode*>(&p);
            if (!k) qx::script::raiseError("Панель " + p.className() + " не выбирает записи по виду", "EAccessViolation");
            return *k;
        };
        RegisterKindPanelMembers({.ClassName = "TcsCommonSprPanelCode",
                                  .GetKind = [panel](TcsPanelCode& p) { return panel(p).IdTypeSpr(); },
                                  .SetKind = [panel](TcsPanelCode& p, int Kind) { panel(p).SetIdTypeSpr(Kind); },
                                  .GetFilter = [panel](TcsPanelCode& p) { return panel(p).ExtraFilter(); },
                                  .SetFilter = [panel](TcsPanelCode& p, const std::string& T) { panel(p).SetExtraFilter(T); }});
    }});
    InstallGoodsKartHooks();
    InstallKartReportHooks();
    InstallPieceUnitCacheHook();
    // The restaurant price list's "Сервисы" panel.
    InstallAnyTableServicesPanel();
    // User fields of kind 20 show the record's pictures.
    RegisterMultiImageFrame();
    // Packet input of user-defined tables lists goods too.
    InstallPacketInputGoods();
    InstallUserFieldGoodsPicker();
    // The reference designer tries a goods category's fields out on the goods card.
    InstallGoodsCardTest();
    InstallGoodsVocabularyCaptions();
    // ... and lays them out on it: installed after the user fields' card
    // designer, which keeps every other kind.
    m.WindowHooks.push_back({.Name = "the goods card's layout mode", .Install = InstallGoodsCardDesign});
    m.RightsNodes = {
        {.Code = 81, .Parent = 0, .Caption = "Картотека"},
        {.Code = 317, .Parent = 81, .Caption = "Просмотр цены последнего прихода", .MenuItem = false},
        {.Code = 328, .Parent = 81, .Caption = "Просмотр движения товара", .MenuItem = false},
    };
    RegisterMediaSettings();
    RegisterGoodsSettings();
    // Prices and full names for report formulas.
    RegisterGoodsReportRequests();
    // The goods' copies of names and prices restored in the data diagnostics.
    RegisterGoodsDiagnosticSteps();
    RegisterModule(std::move(m));
}
