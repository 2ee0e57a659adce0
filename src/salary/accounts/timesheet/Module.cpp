// Salary: the time sheets and the work-time schedule windows.

#include "core/data/Module.h"
#include "salary/accounts/timesheet/WorkTimeNormWindows.h"

void QuaxelRegisterModule_salary_timesheet() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_timesheet";
    m.Depends = {"salary_accounts_forms"};
    m.WindowHooks.push_back({.Name = "the work-time schedule windows", .Install = InstallWTNormWindows});
    RegisterModule(std::move(m));
}
