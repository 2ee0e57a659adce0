// The reference books: analytic references, costs, currencies and their
// rates, the groups of objects of accounting.

#include "core/data/Module.h"
#include "references/DesignerCardTest.h"
#include "references/ReferenceSets.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableList.h"
#include "references/Characteristics.h"
#include "references/AnyTablePick.h"
#include "references/DesignerSchema.h"
#include "references/DesignerWindow.h"
#include "references/SprAttrWindow.h"
#include "references/ReferencesSchema.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "references/CommonSprListForm.h"
#include "references/CommonSprRecords.h"
#include "trade/core/Shop.h"
#include "core/data/csDialog.h"
#include "references/UserReportKart.h"
#include "reports/csReport.h"
#include "script/library/csScripter.h"

#include <memory>

void QuaxelRegisterModule_references() {
    using namespace qx::modules;
    Module m;
    m.Name = "references";
    m.Depends = {"trade_core", "reports", "script_library"};
    m.Schema = {schema::referencesSchema, schema::referencesTriggers, schema::designerSchema};
    m.Sections = {
        {.Code = 351, .Opener = "itemSprAnalitClick", .Open = OpenCommonSprListSection, .Menu = {"itemSpr", "itemSprAnalit", "Аналитические справочники", 10}},
        {.Code = 356, .Opener = "itemSprZatratClick", .Menu = {"itemSpr", "itemSprZatrat", "Затраты", 30}},
        {.Code = 357, .Opener = "itemSprCurrencyClick", .Open = [](const TSectionRequest&) { TcsCurrency::ShowCurrencyList(); }, .Menu = {"itemSpr", "itemSprCurrency", "Справочник валют", 40}},
        {.Code = 358, .Opener = "itemSprCurrencyCursClick", .Open = [](const TSectionRequest&) { TcsCurrency::ShowRates(); }, .Menu = {"itemSpr", "itemSprCurrencyCurs", "Справочник курсов валют", 50}},
        {.Code = 363, .Opener = "itemSprShopClick", .Open = [](const TSectionRequest&) { ShowAnyTableSprList(0, "Shops", 363); },
         .Menu = {"itemSpr", "itemSprShop", "Группы объектов материального учета", 90}},
        {.Code = 383, .Opener = DefineSprOpener, .Open = OpenDefineSprSection,
         .Menu = {"itemSetting", "itemSetDefineSpr", "Аналитические справочники", 90}},
        {.Code = 35101, .CodeTo = 35299, .Opener = "ShowCommonSprList", .Open = OpenCommonSprListSection, .OpenerCaption = "аналитический справочник", .Ids = SectionIds::DefineSpr},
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
        {.Phase = "components",
         .Order = 21,
         .Caption = "Инициализация компонентов: Отчеты",
         .Run =
             [](StartContext&) {
                 // Dialog and script rows of the report list: a dialog row
                 // opens its user report's parameters, a script row runs
                 // the stored script.
                 TcsReport* manager = MainReport();
                 if (!manager) return;
                 manager->onShowUserDialog = [](int IdDialog) { RunUserReportDialog(IdDialog); };
                 manager->onRunScript = [](int IdScript) {
                     if (MainShop && IdScript > 0) MainShop->scripter().RunScriptById(IdScript);
                 };
                 manager->onDesignScript = [](int) {
                     ShowWarning("Редактор скриптов в этой версии программы не подключен");
                 };
             }},
        {.Phase = "components",
         .Order = 46,
         .Caption = "Инициализация компонентов: Характеристики",
         .Run = [](StartContext&) { ResetPropertyCache(); }},
    };
    // The attribute dictionaries window: its menu item and right (364) belong
    // to the goods section list; the window answers its opener by name.
    m.Sections.push_back({.Code = -364, .Opener = "itemSprAttrClick",
                          .Open = [](const TSectionRequest&) { ShowSprAttrWindow(); }, .Ids = SectionIds::None});
    // Cards show the characteristics of their record on a page of their own.
    RegisterCharacteristicsFrame();
    // The pick lists behind the reference fields' panels and id-list grids.
    InstallPickLists();
    // The detail rows of user fields of type 12.
    InstallAnyTableDetailPanel();
    // The cards the designer can try out.
    InstallReferenceCardTests();
    // The built-in user-defined tables, offered in the designer of user-defined tables.
    RegisterReferenceSetInstaller({.ItemName = "itemSystemSprInAnyTable",
                                   .Caption = "Формирование записей по системным справочникам",
                                   .AnyTableOnly = true,
                                   .Install = [](TShop& Shop) { CreateSystemAnyTables(Shop, true); }});
    // The analytic record card behind the analytic pick lists.
    InstallCommonSprCommands();
    RegisterModule(std::move(m));
}
