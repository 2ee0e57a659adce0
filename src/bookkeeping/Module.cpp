// Bookkeeping: the journal of entries, the chart of accounts, the generation
// of entries, the opening balance and the closing of periods.

#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "bookkeeping/BuhOper.h"
#include "trade/core/Shop.h"
#include "bookkeeping/BookkeepingReestr.h"
#include "bookkeeping/BookkeepingSchema.h"
#include "bookkeeping/csShopGenOper.h"
#include "bookkeeping/GenOperProcess.h"
#include "bookkeeping/BuhClosingProcess.h"
#include "bookkeeping/BuhOperScript.h"
#include "bookkeeping/BudgetSpr.h"
#include "bookkeeping/BuhLibraryFunctions.h"

#include <memory>

namespace {

// The windows come from the module that has them; without it the item says so.
void openPlanSetting(const TSectionRequest&) {
    if (!MainShop) return;
    // Accounts added in the window reach the generator's account map with
    // the next reading of its settings.
    MainShop->Service<TcsShopGenOper>().ClearSchetMap();
    if (const auto& show = BuhOperWindows().PlanSetting) show(*MainShop);
    else ShowInfo("Модуль <Бухгалтерия: план счетов> в системе не подключен");
}

// The editor of the typical operations, one window for the program.
void openSetOper(const TSectionRequest&) {
    if (MainShop) MainShop->Service<TcsShopGenOper>().ShowSetOperForm();
}

// The menu item opens the first book's entries; a task of the rights tree
// names its book and is the register's rights code.
void openBuhOper(const TSectionRequest& r) {
    if (!MainShop) return;
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    entries.IdBook = r.Code == 320 ? 0 : r.Id1;
    entries.CodeReestr = r.Code;
    entries.ShowReestr();
}

// The menu item opens the first book's opening balance; a task of the
// rights tree names its book and is the code whose right 1 allows changes.
void openBuhSaldo(const TSectionRequest& r) {
    if (!MainShop) return;
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    entries.IdBook = r.Code == 324 ? 0 : r.Id1;
    entries.CodeReestr = r.Code;
    entries.ShowSaldo();
}

// The menu item shows every organisation's forms; a task of the rights tree
// names the organisation whose forms it sets up.
void openBuhForms(const TSectionRequest& r) {
    if (!MainShop) return;
    if (const auto& show = BuhOperWindows().BuhForms) show(*MainShop, r.Code == 327 ? 0 : r.Id1, r.Code);
    else ShowInfo("Модуль <Бухгалтерия: формы отчетности> в системе не подключен");
}

// The period dialog of the entry generation: the menu item for every
// subject of business, a task of the rights tree for its own.
void openGenOper(const TSectionRequest& r) {
    if (!MainShop) return;
    TcsShopGenOper& gen = MainShop->Service<TcsShopGenOper>();
    gen.ProtocolCaption = "Генерация проводок за период";
    if (MainShop->csCommonSetting) gen.ReadSettings(*MainShop->csCommonSetting);
    gen.ShowPeriodForm(r.Code == 322 ? 0 : r.Id1);
}

// The closing of bookkeeping periods: its dialog, then the books closed.
void openBuhClosing(const TSectionRequest&) {
    if (MainShop) MainShop->Service<TBuhOper>().CloseBuhPeriod();
}

// A book's task of the rights tree: the dates of actuality of its accounts,
// its code the section whose rights the window asks.
void openBuhDateActual(const TSectionRequest& r) {
    if (MainShop) MainShop->Service<TBuhOper>().ShowDateActual(r.Id1, r.Code);
}

// The asset analysis of the business-analysis sections.
void openAssetsAnalysis(const TSectionRequest&) {
    if (!MainShop) return;
    if (const auto& show = BuhOperWindows().AssetsAnalysis) show(*MainShop);
    else ShowInfo("Модуль <Бизнес Аналитика. Анализ активов> в системе не подключен");
}

}  // namespace

void QuaxelRegisterModule_bookkeeping() {
    using namespace qx::modules;
    Module m;
    m.Name = "bookkeeping";
    m.ServiceHooks = {
        {.Name = "the documents' entry links", .Install = InstallBookkeepingDocumentLinks},
        {.Name = "entries of closed documents", .Install = InstallBookkeepingReestrLinks},
    };
    m.Depends = {"documents"};
    m.Schema = {schema::bookkeepingSchema, schema::bookkeepingEntriesSchema};
    m.Sections = {
        {.Code = 320, .Opener = "itemBuhBookClick", .Open = openBuhOper, .Menu = {"itemBuh", "itemBuhBook", "Книга проводок", 10},
         .Rights = {.Parent = 82, .Caption = "Книга проводок", .Operations = {2, 1, 3, 24}}},
        {.Code = 321, .Opener = "itemBuhSchetClick", .Open = openPlanSetting,
         .Menu = {"itemBuh", "itemBuhSchet", "Настройка плана счетов", 20},
         .Rights = {.Parent = 82, .Caption = "Настройка плана счетов", .Operations = {2, 1, 3, 24}}},
        {.Code = 323, .Opener = "itemSetOperClick", .Open = openSetOper, .Menu = {"itemBuh", "itemSetOper", "Настройка типовых операций", 40},
         .Rights = {.Parent = 82, .Caption = "Настройка типовых операций", .Operations = {2, 1, 3, 24}}},
        {.Code = 324, .Opener = "itemBuhSaldoClick", .Open = openBuhSaldo, .Menu = {"itemBuh", "itemBuhSaldo", "Вступительный баланс", 50},
         .Rights = {.Parent = 82, .Caption = "Вступительный баланс", .Operations = {1}}},
        {.Code = 325, .Opener = "ClosePeriod", .Open = openBuhClosing,
         .Menu = {"itemBuh", "itemBuhClosePeriod", "Закрытие периода бухгалтерии", 55},
         .Rights = {.Parent = 82, .Caption = "Закрытие периода", .Operations = {1}}},
        {.Code = 327, .Opener = "ShowBuhForms", .Open = openBuhForms,
         .Menu = {"itemBuh", "itemBuhForms", "Настройка форм бухгалтерской отчетности", 60},
         .Rights = {.Parent = 82, .Caption = "Настройка форм бухгалтерской отчетности", .Operations = {2, 4, 1, 3, 24}}},
        {.Code = 32001, .CodeTo = 32099, .Opener = "ShowBuhOper", .Open = openBuhOper},
        {.Code = 322, .Opener = "itemGenOperClick", .Open = openGenOper, .Menu = {"itemBuh", "itemGenOper", "Генерация проводок", 30},
         .Rights = {.Parent = 82, .Caption = "Генерация проводок"}},
        {.Code = 32201, .CodeTo = 32299, .Opener = "ShowGenOperForm", .Open = openGenOper},
        {.Code = 32701, .CodeTo = 32799, .Opener = "ShowBuhForms", .Open = openBuhForms},
        {.Code = 32601, .CodeTo = 32699, .Opener = "ShowBuhDateActual", .Open = openBuhDateActual},
        {.Code = 32401, .CodeTo = 32499, .Opener = "ShowOpeningBalance", .Open = openBuhSaldo},
        {.Code = 8009, .Opener = "ShowAssetsAnalysis", .Open = openAssetsAnalysis,
         .Menu = {"itemBuh", "itemBAAssets", "Анализ активов", 70},
         .Rights = {.Parent = 8008, .Caption = "Бизнес Аналитика. Анализ активов"}},
    };
    // Its menu card (section 322), its command and its script function.
    m.Processes = {GenOperProcess(), BuhClosingProcess()};
    m.ScriptClasses.push_back({.Name = "TBuhOper", .Install = RegisterBuhOperScriptClass});
    m.RightsNodes = {
        {.Code = 82, .Parent = 0, .Caption = "Бухгалтерия"},
    };
    m.DocumentSteps = BookkeepingDocumentSteps();
    // The document register's entries and budget information.
    m.ReestrCommands = BookkeepingReestrCommands();
    // A section per accounting book (entries, opening balance, date of
    // actuality) and, with more than one business owner, per owner (entry
    // generation, forms of the accounting reports); their slots are kept in
    // the books' and owners' rows.
    struct Books {
        TSlotList books, owners;
    };
    auto books = std::make_shared<Books>();
    m.DataSections.push_back(
        {.Name = "Бухгалтерия",
         .Order = 50,
         .Collect =
             [books](RightsTreeBuild& B) {
                 *books = Books{};
                 B.CollectStored("SELECT Id, IdTreeTask FROM CommonSpr WHERE Id_Type=" +
                                     std::to_string(B.Shop().IdTypeSprOfOwners),
                                 "IdTreeTask", books->owners);
                 B.CollectStored("SELECT Id, IdTreeTask FROM BuhBooks", "IdTreeTask", books->books);
                 B.SlotsFromOldTree(32200, 32300, books->owners);
                 B.SlotsFromOldTree(32000, 32100, books->books);
             },
         .Build =
             [books](RightsTreeBuild& B) {
                 const TSelectedRows b = B.Rows("SELECT * FROM BuhBooks WHERE Status >= 0 ORDER BY Id");
                 for (size_t i = 0; i < b.Rows.size(); ++i) {
                     const int id = B.IntAt(b, i, "Id");
                     const std::string key = std::to_string(id), name = B.TextAt(b, i, "Name");
                     const int slot = books->books.SlotForKey(key, 100);
                     if (slot <= 0) continue;
                     B.Node(32000 + slot, 82, "Проводки по книге: " + name, id, 0, true);
                     B.Operations(32000 + slot, {2, 3, 1, 24});
                     B.Node(32400 + slot, 82, "Вступительный баланс по книге: " + name, id, 0, true);
                     B.Operations(32400 + slot, {1});
                     B.Node(32600 + slot, 82, "Установка даты актуальности счетов по книге: " + name, id, 0, true);
                     B.Operations(32600 + slot, {1});
                     if (!books->books.HasKey(key)) books->books.Add(key, slot);
                 }
                 const TSelectedRows o = B.Rows("SELECT * FROM CommonSpr WHERE Status >= 0 AND Id_Type = :T",
                                                {{"T", qx::db::Value(B.Shop().IdTypeSprOfOwners)}});
                 if (o.Rows.size() <= 1) return;
                 for (size_t i = 0; i < o.Rows.size(); ++i) {
                     const int id = B.IntAt(o, i, "Id");
                     const std::string key = std::to_string(id), name = B.TextAt(o, i, "Name");
                     const int slot = books->owners.SlotForKey(key, 100);
                     if (slot <= 0) continue;
                     B.Node(32200 + slot, 82, "Генерация проводок. " + name, id, 0, true);
                     B.Node(32700 + slot, 82, "Настройка форм бухгалтерской отчетности. " + name, id, 0, true);
                     B.Operations(32700 + slot, {2, 4, 1, 3, 24});
                     if (!books->owners.HasKey(key)) books->owners.Add(key, slot);
                 }
             },
         .Store =
             [books](RightsTreeBuild& B) {
                 B.StoreSlots("CommonSpr", "IdTreeTask", books->owners);
                 B.StoreSlots("BuhBooks", "IdTreeTask", books->books);
             }});
    RegisterGenOperSettings();
    InstallBudgetReferenceSet();
    // The text of an account for report formulas.
    InstallBuhLibraryFunctions();
    RegisterModule(std::move(m));
}
