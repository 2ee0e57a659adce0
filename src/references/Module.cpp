// The reference books: analytic references, costs, currencies and their
// rates, the groups of objects of accounting.

#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "references/csRelation.h"
#include "references/ReferenceSettings.h"
#include "references/DesignerCardTest.h"
#include "references/ReferenceSets.h"
#include "equipment/PrintQueueSchema.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRoutes.h"
#include "references/Characteristics.h"
#include "references/AnyTablePick.h"
#include "references/DesignerSchema.h"
#include "references/DesignerWindow.h"
#include "references/DesignerDefinitions.h"
#include "core/report/ReportFunctions.h"
#include "references/SprAttrWindow.h"
#include "references/ReferencesSchema.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "references/CurrencyLibraryFunctions.h"
#include "references/CommonSprListForm.h"
#include "references/CommonSprRecords.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/UserAdmin.h"
#include "core/data/csDialog.h"
#include "references/UserReportKart.h"
#include "reports/csReport.h"
#include "core/script/Ops.h"
#include "script/library/csPanelClasses.h"
#include "script/library/csScripter.h"
#include "references/AnyTablePanelCode.h"

#include <memory>
#include "core/data/ReadQuery.h"

namespace {

using qx::modules::RightsTreeBuild;
using qx::modules::TSlotList;

// The sections of the user-defined tables shown in menus: under the group of
// their setting group (the warehouse logistics' kinds under its node), the
// system tables under the system references; the operations as the
// definition restricts them.
void UserTableSections(RightsTreeBuild& B, TSlotList& Tables) {
    auto groupId = [&](const char* name) {
        const TSelectedRows r =
            B.Rows("select id from SETTINGGROUP where upper(Name) = :Name", {{"Name", qx::db::Value(name)}});
        return r.Empty() ? 0 : B.IntAt(r, 0, "Id");
    };
    const int budgetGroup = groupId("БЮДЖЕТИРОВАНИЕ");
    const int hotelGroup = groupId("ОТЕЛЬ");
    // The salary section's tables hang under its node while it exists.
    const auto& salary = TradeCoreServices().SalarySettingGroup;
    const int salaryGroup = salary ? salary() : 0;
    const TSelectedRows r = B.Rows("SELECT * FROM DefineSprInAnyTable WHERE (HideInMenu = 0 or HideInMenu is null) and "
                                   "(IsVirtual = 0 or IsVirtual is null) and Status >= 0 ORDER BY Id");
    static const std::string kNoNode = ",ZATRAT,SHOPS,CURRENCYLIST,LABELSKIDKA,SKIDKASCALEBYDOCLIST,SKIDKASCALEBYDOCSUM,";
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = B.IntAt(r, i, "Id");
        const std::string table = UpperCaseRus(B.TextAt(r, i, "TableName"));
        const int group = B.IntAt(r, i, "IdSettingGroup");
        int parent = 0;
        if (B.IntAt(r, i, "IsSystem") < 1) {
            if (table == "STOREHOUSE_ORDERTYPES" || table == "STOREHOUSE_INCOMINGTYPES") parent = 6;
            else if (group == 10) parent = 94;
            else if (B.Shop().ISUSEBUDGET && budgetGroup > 0 && group == budgetGroup) parent = 93;
            else if (hotelGroup > 0 && group == hotelGroup) parent = 12;
            else if (salaryGroup > 0 && group == salaryGroup) parent = 4;
            else parent = 86;
        } else {
            if (kNoNode.find("," + table + ",") != std::string::npos) continue;
            parent = 88;
        }
        const std::string key = std::to_string(id);
        const int slot = Tables.SlotForKey(key, 400);
        if (slot <= 0) continue;
        const int code = 36500 + slot;
        B.Node(code, parent, B.TextAt(r, i, "Name"), id, 0, true);
        std::vector<int> ops;
        if (!B.IntAt(r, i, "IsRestrictAdd")) ops.push_back(2);
        if (!B.IntAt(r, i, "IsRestrictDelete")) ops.push_back(3);
        if (!B.IntAt(r, i, "IsRestrictEdit")) {
            ops.push_back(1);
            ops.push_back(4);
            if (B.IntAt(r, i, "ISSTATUSASDOCUMENT") == 1) ops.insert(ops.end(), {18, 17, 5, 6});
        }
        ops.push_back(24);
        B.Operations(code, ops);
        if (table == "MAGAZIN_SCHEDULE") {
            for (const auto& [op, name] : {std::pair{8001, "Функция окончательного контроля"},
                                           std::pair{8002, "Функция редактирования заказов из графика"}}) {
                try {
                    B.Exec("UPDATE OR INSERT INTO TASKS (Id, NAME, Prim) VALUES (:Id, :Name, :Prim)",
                           {{"Id", qx::db::Value(op)}, {"Name", qx::db::Value(name)}, {"Prim", qx::db::Value(name)}});
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
                B.Operations(code, {op});
            }
        }
        if (!Tables.HasKey(key)) Tables.Add(key, slot);
    }
}

} // namespace

void QuaxelRegisterModule_references() {
    using namespace qx::modules;
    Module m;
    m.Name = "references";
    m.ServiceHooks = {
        {.Name = "the relations of references", .Install = InstallRelationRegistry},
        // A printer deleted with jobs still waiting leaves them without a
        // printer: the user is told before answering.
        {.Name = "the question before a receipt printer is deleted", .Install = [] {
             SetAnyTableDeleteQuestion("RESTAURANT_PRINTERS", PrinterDeletionQuestion);
         }},
    };
    m.Depends = {"trade_core", "reports", "script_library"};
    // Scripts set the table and the extra filter of a user table's code panel.
    m.ScriptClasses.push_back({.Name = "TcsAnyTablePanelCodeMembers", .Install = [] {
        auto panel = [](TcsPanelCode& p) -> TShopAnyTableSprPanelCode& {
            auto* k = dynamic_cast<TShopAnyTableSprPanelCode*>(&p);
            if (!k) qx::script::raiseError("Панель " + p.className() + " не выбирает записи по виду", "EAccessViolation");
            return *k;
        };
        RegisterKindPanelMembers({.ClassName = "TcsAnyTablePanelCode",
                                  .GetKind = [panel](TcsPanelCode& p) { return panel(p).IdTypeSpr(); },
                                  .SetKind = [panel](TcsPanelCode& p, int Id) { panel(p).SetIdTypeSpr(Id); },
                                  .GetFilter = [panel](TcsPanelCode& p) { return panel(p).AddFilterText(); },
                                  .SetFilter = [panel](TcsPanelCode& p, const std::string& T) { panel(p).SetAddFilterText(T); }});
    }});
    m.Schema = {schema::referencesSchema, schema::referencesTriggers, schema::designerSchema};
    m.Sections = {
        {.Code = 351, .Opener = "itemSprAnalitClick", .Open = OpenCommonSprListSection, .Menu = {"itemSpr", "itemSprAnalit", "Аналитические справочники", 10},
         .Rights = {.Parent = 11, .Caption = "Аналитические справочники", .Operations = {2, 1, 3, 4, 24}}},
        {.Code = 356, .Opener = "itemSprZatratClick",
         .Open = [](const TSectionRequest&) { ShowAnyTableSprList(0, "ZATRAT", 356); }, .Menu = {"itemSpr", "itemSprZatrat", "Затраты", 30},
         .Rights = {.Parent = 85, .Caption = "Затраты", .Operations = {2, 1, 3, 24}}},
        {.Code = 357, .Opener = "itemSprCurrencyClick", .Open = [](const TSectionRequest&) { TcsCurrency::ShowCurrencyList(); }, .Menu = {"itemSpr", "itemSprCurrency", "Справочник валют", 40},
         .Rights = {.Parent = 85, .Caption = "Справочник валют", .Operations = {2, 1, 3, 24}}},
        {.Code = 358, .Opener = "itemSprCurrencyCursClick", .Open = [](const TSectionRequest&) { TcsCurrency::ShowRates(); }, .Menu = {"itemSpr", "itemSprCurrencyCurs", "Справочник курсов валют", 50},
         .Rights = {.Parent = 85, .Caption = "Справочник курсов валют", .Operations = {2, 1, 3, 24}}},
        {.Code = 363, .Opener = "itemSprShopClick", .Open = [](const TSectionRequest&) { ShowAnyTableSprList(0, "Shops", 363); },
         .Menu = {"itemSpr", "itemSprShop", "Группы объектов материального учета", 90},
         .Rights = {.Parent = 85, .Caption = "Группы объектов материального учета", .Operations = {2, 1, 3, 24}}},
        {.Code = 383, .Opener = DefineSprOpener, .Open = OpenDefineSprSection,
         .Menu = {"itemSetting", "itemSetDefineSpr", "Аналитические справочники", 90},
         .Rights = {.Parent = 87, .Caption = "Аналитические справочники"}},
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
                 // The runner refuses (and says why) without the right to
                 // edit scripts or without a screen.
                 manager->onDesignScript = [](int IdScript) {
                     if (MainShop && IdScript > 0) MainShop->scripter().DesignScriptById(IdScript);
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
                                   .Install =
                                       [](TShop& Shop) {
                                           const TShopMakeRights::TTreeNodes before = Shop.ShopMakeRights()->TreeNodes();
                                           CreateSystemAnyTables(Shop, true);
                                           // The new tables get their sections, the administrator
                                           // who keeps every right gets them, and the menus show them.
                                           if (RebuildRightsTree()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(before);
                                       }});
    // The analytic record card behind the analytic pick lists.
    InstallCommonSprCommands();
    m.RightsNodes = {
        {.Code = 7, .Parent = 0, .Caption = "Справочники"},
        {.Code = 11, .Parent = 7, .Caption = "Аналитические справочники"},
        {.Code = 85, .Parent = 7, .Caption = "Справочники"},
        {.Code = 86, .Parent = 7, .Caption = "Справочники пользователя. "},
        {.Code = 88, .Parent = 7, .Caption = "Системные справочники"},
        {.Code = 12, .Parent = 0, .Caption = "Отель", .Condition = "Hotel"},
        {.Code = 93, .Parent = 0, .Caption = "Бюджетирование", .Condition = "UseBudget"},
    };
    m.Conditions = {
        // The hotel's user-defined tables come with their settings group.
        {.Name = "Hotel",
         .Holds =
             [](TShop& Shop) {
                 return !SelectOneValue(Shop.DatabaseName(), "SELECT FIRST 1 Id FROM SettingGroup WHERE UPPER(Name) = :Name",
                                        {{"Name", qx::db::Value("ОТЕЛЬ")}})
                             .isNull();
             }},
        {.Name = "UseBudget", .Holds = [](TShop& Shop) { return Shop.ISUSEBUDGET; }},
    };
    RegisterReferenceSettings();
    // A section per analytic reference and per user-defined table shown in
    // menus, their slots kept in the definitions' rows; the page menu offers
    // the tables' sections on the page of the references.
    struct Lists {
        TSlotList references, tables;
    };
    auto lists = std::make_shared<Lists>();
    m.DataSections.push_back(
        {.Name = "Справочники",
         .Order = 70,
         .Collect =
             [lists](RightsTreeBuild& B) {
                 lists->references = TSlotList{};
                 B.CollectStored("SELECT Id, IdTreeTask FROM DefineSpr", "IdTreeTask", lists->references);
                 B.SlotsFromOldTree(35100, 35300, lists->references);
             },
         .Build =
             [lists](RightsTreeBuild& B) {
                 const TSelectedRows r = B.Rows("SELECT * FROM DefineSpr WHERE Status>= 0 ORDER BY Id");
                 for (size_t i = 0; i < r.Rows.size(); ++i) {
                     const int id = B.IntAt(r, i, "Id");
                     B.Family(lists->references, std::to_string(id), 200, 35100, 11,
                              "Аналитические справочники. " + B.TextAt(r, i, "Name"), id, 0, {2, 3, 1, 24, 4});
                 }
             },
         .Store = [lists](RightsTreeBuild& B) { B.StoreSlots("DefineSpr", "IdTreeTask", lists->references); }});
    m.DataSections.push_back(
        {.Name = "Справочники пользователя",
         .Order = 80,
         .Collect =
             [lists](RightsTreeBuild& B) {
                 lists->tables = TSlotList{};
                 B.CollectStored("SELECT Id, IdTreeTask FROM DefineSprInAnyTable WHERE (HideInMenu = 0 or HideInMenu is "
                                 "null) and (IsVirtual = 0 or IsVirtual is null) and Status >= 0",
                                 "IdTreeTask", lists->tables);
                 B.SlotsFromOldTree(36500, 36900, lists->tables);
             },
         .Build = [lists](RightsTreeBuild& B) { UserTableSections(B, lists->tables); },
         .Store = [lists](RightsTreeBuild& B) { B.StoreSlots("DefineSprInAnyTable", "IdTreeTask", lists->tables); },
         .Page = "Справочники",
         .CodeFrom = 36500,
         .CodeTo = 36900});
    // Conversions of sums between currencies for report formulas.
    InstallCurrencyLibraryFunctions();
    // The free branch of the rights tree for a new user report.
    qx::report::RegisterReportFunction("GETFREEIDTREETASKFORREPORT", [](std::vector<::Variant>& Args, ::Variant& Value) {
        Value = ::Variant(0);
        if (MainShop) Value = ::Variant(GetFreeIdTreeTaskForReport(*MainShop, Args.empty() ? 0 : int(Args[0].asIntOr(0))));
    });
    RegisterModule(std::move(m));
}
