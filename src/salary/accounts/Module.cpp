// Salary: the personal-accounts and time-sheet services that the salary
// module object makes where the salary section exists.

#include "core/data/Module.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/ShopSalary.h"

#include <memory>
#include <stdexcept>
#include <string>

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
    // The balances carried again into an open period: the accounts list's
    // item, the command line, a task file and scripts run it alike.
    m.Processes.push_back({.Name = "SALARYRECALCSALDO",
                           .Caption = "Расчет сальдо на начало периода",
                           .Params = {{.Name = "SEASON",
                                       .Caption = "Период расчета зарплаты",
                                       .Kind = ParamKind::Reference,
                                       .Required = true,
                                       .Positional = true,
                                       .Table = "sl_SeasonList"}},
                           .RightCode = 4503,
                           .RightKind = 1,
                           .Kind = ProcessKind::Own,
                           .Condition = "SalaryGroup",
                           .Run = [](ProcessContext& C) {
                               TShopSalary* salary = ShopSalary(C.Shop);
                               auto* accounts = salary ? salary->Service<TSalaryPersonalAccounts>(
                                                             TSalaryServiceKind::PersonalAccounts)
                                                       : nullptr;
                               if (!accounts) throw std::runtime_error("Лицевые счета недоступны");
                               std::string error;
                               if (!accounts->RecalcSaldo(C.Values.Id("SEASON"), error) && !error.empty())
                                   throw ProcessRefused(error);
                           }});
    RegisterModule(std::move(m));
}
