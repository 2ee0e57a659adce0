// Salary: the windows of the personal accounts and the time sheets.

#include "core/data/Module.h"
#include "salary/accounts/forms/SalaryAccountsWindows.h"

void QuaxelRegisterModule_salary_accounts_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_accounts_forms";
    m.Depends = {"salary_accounts", "references"};
    m.WindowHooks.push_back({.Name = "the personal accounts and time sheets windows",
                             .Install = InstallSalaryAccountsWindows});
    RegisterModule(std::move(m));
}
