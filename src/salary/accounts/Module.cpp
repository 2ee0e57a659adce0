// Salary: the personal-accounts and time-sheet services that the salary
// module object makes where the salary section exists.

#include "core/data/Module.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccount.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <memory>
#include <stdexcept>
#include <string>

// Describes the module in a local Module and hands it over on the last line. The service hook and
// the two processes are only stored here as functions; their bodies run later, when the program
// calls them.
void QuaxelRegisterModule_salary_accounts() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_accounts";
    // The code below works on TShopSalary and the pay periods, which come from the payroll side,
    // so that module is named as a dependency.
    m.Depends = {"salary_payroll"};
    m.ScriptClasses.push_back({.Name = "TSalaryPersonalAccount", .Install = RegisterPersonalAccountScriptClass});
    m.ServiceHooks.push_back({.Name = "the personal accounts and time sheets", .Install = [] {
        // The factory for a kind is a slot that this assignment fills. The service is built for
        // the TShopSalary passed in, and the caller owns it through the returned pointer.
        SalaryServiceFactory(TSalaryServiceKind::PersonalAccounts) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryPersonalAccounts>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::WorkTimeSheet) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryWorkTimeSheet>(Salary));
        };
        // The lists of a period ask the pay periods for it.
        SalarySeasonSelector() = [](TShopSalary& Salary, int IdDivision, bool OnlyOpen) {
            TSalarySeasons* seasons = SalarySeasonsOf(Salary);
            // Without a pay periods object the answer is 0, as there is nothing to ask for a
            // season.
            return seasons ? seasons->SelectSeason(IdDivision, OnlyOpen) : 0;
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
                           .Kind = ProcessKind::Own,
                           .Condition = "SalaryGroup",
                           .Run = [](ProcessContext& C) {
                               // Operation 1 of the accounts' list, by every way in.
                               if (!C.Shop.User || !C.Shop.User->HasRight(4503, 1))
                                   throw ProcessRefused("Уточните свои права у администратора!!!");
                               // The salary object may be absent, and so may its accounts service;
                               // both cases end in the one null test below, before accounts is
                               // used.
                               TShopSalary* salary = ShopSalary(C.Shop);
                               auto* accounts = salary ? salary->Service<TSalaryPersonalAccounts>(
                                                             TSalaryServiceKind::PersonalAccounts)
                                                       : nullptr;
                               // A missing service is a plain runtime error, while lacking rights
                               // and a recalculation turned down with a message are thrown as
                               // ProcessRefused.
                               if (!accounts) throw std::runtime_error("Лицевые счета недоступны");
                               std::string error;
                               // The season comes from the required SEASON parameter. RecalcSaldo
                               // reports through both its result and the error text, and a refusal
                               // is thrown only when it returns false and has given a text.
                               if (!accounts->RecalcSaldo(C.Values.Id("SEASON"), error) && !error.empty())
                                   throw ProcessRefused(error);
                           }});
    // The schedules and rates of the cards into the accounts listed: the
    // accounts list's item, the command line, a task file and scripts run it
    // alike, under operation 1 of the list.
    m.Processes.push_back({.Name = "SALARYUPDATEFROMKART",
                           .Caption = "Обновление данных из картотеки",
                           .Params = {{.Name = "KARTS",
                                       .Caption = "Лицевые счета периода",
                                       .Kind = ParamKind::IdList,
                                       .Required = true,
                                       .Positional = true}},
                           .RightCode = 4503,
                           .Kind = ProcessKind::Own,
                           .Condition = "SalaryGroup",
                           .Run = [](ProcessContext& C) {
                               // A run without a user is refused just like one whose user lacks
                               // operation 1 of right 4503. The test stands before the service is
                               // looked up, so a refused run touches no accounts.
                               if (!C.Shop.User || !C.Shop.User->HasRight(4503, 1))
                                   throw ProcessRefused("Уточните свои права у администратора!!!");
                               // The same two-step lookup as in the recalculation: no salary
                               // object or no accounts service both give null.
                               TShopSalary* salary = ShopSalary(C.Shop);
                               auto* accounts = salary ? salary->Service<TSalaryPersonalAccounts>(
                                                             TSalaryServiceKind::PersonalAccounts)
                                                       : nullptr;
                               if (!accounts) throw std::runtime_error("Лицевые счета недоступны");
                               std::string list, error;
                               // Every id is followed by a comma, the last one included: 12 and 15
                               // become "12,15,". No ids give an empty string, which is still
                               // passed on.
                               for (int id : C.Values.Ids("KARTS")) list += std::to_string(id) + ",";
                               // The right's number goes along with the list. Unlike the
                               // recalculation, a false result is always an error here: if no text
                               // came back, the message says that no accounts were chosen.
                               if (!accounts->UpdateDataFromKart(list, 4503, error))
                                   throw std::runtime_error(error.empty() ? "Не выбраны лицевые счета" : error);
                           }});
    // The description is moved away, so m must be complete by now and is not used afterwards.
    RegisterModule(std::move(m));
}
