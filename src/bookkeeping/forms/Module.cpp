// The bookkeeping windows: the register of entries, the chart of accounts
// and the setup of the bookkeeping report forms, which the sections of the
// bookkeeping module open.

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/BAAssets.h"
#include "bookkeeping/forms/BudgetForm.h"
#include "bookkeeping/forms/BuhCloseOperKart.h"
#include "bookkeeping/forms/BuhDateActual.h"
#include "bookkeeping/forms/BuhForms.h"
#include "bookkeeping/forms/BuhPlanSchet.h"
#include "bookkeeping/forms/FrmBuhOper.h"
#include "bookkeeping/forms/GenOper.h"
#include "bookkeeping/csShopGenOper.h"
#include "bookkeeping/forms/PlanShetSaldo.h"
#include "bookkeeping/forms/SetOper.h"
#include "core/data/Module.h"

// Fills the slots through which the bookkeeping code opens its windows, so that code can call a
// window without including its form. Each hook pairs a readable name with an install function.
// Some install functions are named ones from the form's own header, others are lambdas that assign
// to BuhOperWindows() or to the static members of TcsShopGenOper. No window is opened here.
void QuaxelRegisterModule_bookkeeping_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "bookkeeping_forms";
    m.Depends = {"bookkeeping"};
    m.WindowHooks.push_back({.Name = "the register of entries", .Install = InstallBuhOperReestr});
    m.WindowHooks.push_back({.Name = "the chart of accounts and the report forms", .Install = [] {
                                 BuhOperWindows().PlanSetting = [](TShop&) { MainBuhPlanSchet().ShowPlanSetting(); };
                                 // The shop argument is dropped: ShowBuhForms takes just the firm
                                 // and the tree task.
                                 BuhOperWindows().BuhForms = [](TShop&, int IdFirm, int IdTreeTask) {
                                     ShowBuhForms(IdFirm, IdTreeTask);
                                 };
                             }});
    m.WindowHooks.push_back({.Name = "the opening balance", .Install = InstallPlanShetSaldo});
    m.WindowHooks.push_back({.Name = "the typical operations", .Install = [] {
                                 TcsShopGenOper::SetOperWindow = [](TcsShopGenOper& G) { ShowSetOperWindow(G); };
                             }});
    m.WindowHooks.push_back({.Name = "the entry generation for a period", .Install = [] {
                                 // The slot is static and shared by all generators, so the one to
                                 // work on comes in as G and nothing is captured.
                                 TcsShopGenOper::PeriodWindow = [](TcsShopGenOper& G, int IdFirm) {
                                     ShowGenOperWindow(G, IdFirm);
                                 };
                                 InstallGenOperProgress();
                             }});
    m.WindowHooks.push_back({.Name = "the budget information", .Install = InstallBudgetWindows});
    m.WindowHooks.push_back({.Name = "the asset analysis", .Install = InstallAssetsAnalysis});
    m.WindowHooks.push_back({.Name = "the period closing and the dates of actuality", .Install = [] {
                                 InstallBuhCloseOperKart();
                                 InstallBuhDateActual();
                             }});
    // The module is moved away here, so a new hook has to be pushed before this call; after it, m
    // no longer holds the list.
    RegisterModule(std::move(m));
}
