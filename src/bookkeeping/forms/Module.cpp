// The bookkeeping windows: the chart of accounts and the setup of the
// bookkeeping report forms, opened from the Бухгалтерия menu and from the
// tasks of the rights tree.

#include "bookkeeping/forms/BuhForms.h"
#include "bookkeeping/forms/BuhPlanSchet.h"
#include "core/data/Module.h"

namespace {

// One opener serves the menu item (every organisation) and the tasks of the
// rights tree, each of which names the organisation whose forms it sets up.
void openBuhForms(const TSectionRequest& r) { ShowBuhForms(r.Code == 327 ? 0 : r.Id1, r.Code); }

}  // namespace

void QuaxelRegisterModule_bookkeeping_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "bookkeeping_forms";
    m.Depends = {"bookkeeping"};
    m.Sections = {
        {.Code = 321, .Opener = "itemBuhSchetClick",
         .Open = [](const TSectionRequest&) { MainBuhPlanSchet().ShowPlanSetting(); },
         .Menu = {"itemBuh", "itemBuhSchet", "Настройка плана счетов", 20},
         .Rights = {.Parent = 82, .Caption = "Настройка плана счетов", .Operations = {2, 1, 3, 24}}},
        {.Code = 327, .Opener = "ShowBuhForms",
         .Open = openBuhForms,
         .Menu = {"itemBuh", "itemBuhForms", "Настройка форм бухгалтерской отчетности", 60},
         .Rights = {.Parent = 82, .Caption = "Настройка форм бухгалтерской отчетности", .Operations = {2, 4, 1, 3, 24}}},
        {.Code = 32701, .CodeTo = 32799, .Opener = "ShowBuhForms",
         .Open = openBuhForms},
    };
    RegisterModule(std::move(m));
}
