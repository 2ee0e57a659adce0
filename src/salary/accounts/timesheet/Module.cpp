// Salary: the time sheets and the work-time schedule windows.

#include "core/data/Module.h"

void QuaxelRegisterModule_salary_timesheet() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_timesheet";
    m.Depends = {"salary_accounts_forms"};
    RegisterModule(std::move(m));
}
