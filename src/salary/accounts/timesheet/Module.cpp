// Salary: the time sheets and the work-time schedule windows.

#include "core/data/Module.h"
#include "salary/accounts/timesheet/WorkTimeSheet.h"
#include "salary/accounts/timesheet/WorkTimeSheetByDayForm.h"
#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"

void QuaxelRegisterModule_salary_timesheet() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_timesheet";
    m.Depends = {"salary_accounts_forms"};
    // After the accounts' windows: the sheets wrap their screen.
    m.WindowHooks.push_back({.Name = "the time sheets' windows", .Install = InstallWorkTimeSheetWindows});
    m.WindowHooks.push_back({.Name = "the time sheet by sheet columns",
                             .Install = [] { WorkTimeSheetOpeners().Sheet = ShowWorkTimeSheetWindow; }});
    m.WindowHooks.push_back({.Name = "the time sheet by days", .Install = InstallWorkTimeSheetByDayWindow});
    RegisterModule(std::move(m));
}
