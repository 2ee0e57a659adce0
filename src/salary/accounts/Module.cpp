// Salary: the personal-accounts and time-sheet services that the salary
// module object makes where the salary section exists.

#include "core/data/Module.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/ShopSalary.h"

#include <memory>

void QuaxelRegisterModule_salary_accounts() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_accounts";
    m.Depends = {"salary_payroll"};
    m.ServiceHooks.push_back({.Name = "the personal accounts and time sheets", .Install = [] {
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryPersonalAccounts>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::WorkTimeSheet) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryWorkTimeSheet>(Salary));
        };
    }});
    RegisterModule(std::move(m));
}
