// Bookkeeping: the journal of entries, the chart of accounts, the generation
// of entries, the opening balance and the closing of periods.

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "bookkeeping/BuhOper.h"
#include "trade/core/Shop.h"
#include "bookkeeping/BookkeepingReestr.h"
#include "bookkeeping/BookkeepingSchema.h"
#include "bookkeeping/csShopGenOper.h"
#include "bookkeeping/GenOperProcess.h"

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

// The menu item shows every organisation's forms; a task of the rights tree
// names the organisation whose forms it sets up.
void openBuhForms(const TSectionRequest& r) {
    if (!MainShop) return;
    if (const auto& show = BuhOperWindows().BuhForms) show(*MainShop, r.Code == 327 ? 0 : r.Id1, r.Code);
    else ShowInfo("Модуль <Бухгалтерия: формы отчетности> в системе не подключен");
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
        {.Code = 320, .Opener = "itemBuhBookClick", .Menu = {"itemBuh", "itemBuhBook", "Книга проводок", 10},
         .Rights = {.Parent = 82, .Caption = "Книга проводок", .Operations = {2, 1, 3, 24}}},
        {.Code = 321, .Opener = "itemBuhSchetClick", .Open = openPlanSetting,
         .Menu = {"itemBuh", "itemBuhSchet", "Настройка плана счетов", 20},
         .Rights = {.Parent = 82, .Caption = "Настройка плана счетов", .Operations = {2, 1, 3, 24}}},
        {.Code = 323, .Opener = "itemSetOperClick", .Menu = {"itemBuh", "itemSetOper", "Настройка типовых операций", 40},
         .Rights = {.Parent = 82, .Caption = "Настройка типовых операций", .Operations = {2, 1, 3, 24}}},
        {.Code = 324, .Opener = "itemBuhSaldoClick", .Menu = {"itemBuh", "itemBuhSaldo", "Вступительный баланс", 50},
         .Rights = {.Parent = 82, .Caption = "Вступительный баланс"}},
        {.Code = 325, .Opener = "ClosePeriod", .Rights = {.Parent = 82, .Caption = "Закрытие периода"}},
        {.Code = 327, .Opener = "ShowBuhForms", .Open = openBuhForms,
         .Menu = {"itemBuh", "itemBuhForms", "Настройка форм бухгалтерской отчетности", 60},
         .Rights = {.Parent = 82, .Caption = "Настройка форм бухгалтерской отчетности", .Operations = {2, 4, 1, 3, 24}}},
        {.Code = 32001, .CodeTo = 32099, .Opener = "ShowBuhOper"},
        {.Code = 32201, .CodeTo = 32299, .Opener = "ShowGenOperForm"},
        {.Code = 32701, .CodeTo = 32799, .Opener = "ShowBuhForms", .Open = openBuhForms},
        {.Code = 32601, .CodeTo = 32699, .Opener = "ShowBuhDateActual"},
        {.Code = 32401, .CodeTo = 32499, .Opener = "ShowOpeningBalance"},
    };
    // Its menu card (section 322), its command and its script function.
    m.Processes = {GenOperProcess()};
    m.RightsNodes = {
        {.Code = 82, .Parent = 0, .Caption = "Бухгалтерия"},
    };
    m.DocumentSteps = BookkeepingDocumentSteps();
    // The document register's entries and budget information.
    m.ReestrCommands = BookkeepingReestrCommands();
    RegisterGenOperSettings();
    RegisterModule(std::move(m));
}
