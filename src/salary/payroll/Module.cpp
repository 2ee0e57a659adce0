// Salary: the module object with its settings and services, the salary
// functions of scripts and reports, and the salary tables.

#include "core/data/Module.h"
#include "core/report/ReportFunctions.h"
#include "salary/payroll/SalarySchema.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreHooks.h"

#include <string>
#include <vector>

namespace {

TShopSalary* moduleSalary() { return MainShop ? ShopSalary(*MainShop) : nullptr; }

std::string reportArg(const std::vector<::Variant>& Args, size_t i) {
    return i < Args.size() && !Args[i].isEmpty() ? Args[i].toString() : std::string();
}

// The salary requests of report formulas.
void registerReportFunctions() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("GETSALARYSETTINGVALUE", [](std::vector<::Variant>& Args, ::Variant& Value) {
        TShopSalary* s = moduleSalary();
        Value = ::Variant(s ? s->GetSettingValue(reportArg(Args, 0)) : std::string());
    });
    RegisterReportFunction("GETSALARYIDSETTINGGROUP", [](std::vector<::Variant>&, ::Variant& Value) {
        TShopSalary* s = moduleSalary();
        Value = ::Variant(s ? s->GetIdSettingGroup() : 0);
    });
    RegisterReportFunction("GETSALARYREPORTSETTINGVALUE", [](std::vector<::Variant>& Args, ::Variant& Value) {
        TShopSalary* s = moduleSalary();
        Value = ::Variant(s ? s->GetReportSettingValue(reportArg(Args, 0)) : std::string());
    });
    RegisterReportFunction("GETWORKCOUNT", [](std::vector<::Variant>& Args, ::Variant& Value) {
        TShopSalary* s = moduleSalary();
        Value = ::Variant(s ? s->GetWorkerCount(reportArg(Args, 0), reportArg(Args, 1)) : 0);
    });
}

} // namespace

void QuaxelRegisterModule_salary_payroll() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_payroll";
    m.Depends = {"trade_core", "script_library"};
    m.Schema = {schema::salarySchema};
    m.ScriptClasses.push_back({.Name = "TcsSalaryFunctions", .Install = RegisterSalaryScriptFunctions});
    m.ServiceHooks.push_back({.Name = "the salary module object", .Install = [] {
        CanDeleteRecordCheck() = [](const std::string& Table, int Id) {
            TShopSalary* s = moduleSalary();
            return !s || s->CanDeleteRecord(Table, Id);
        };
        TradeCoreServices().SalarySettingGroup = [] {
            TShopSalary* s = moduleSalary();
            return s ? s->GetIdSettingGroup() : 0;
        };
    }});
    // Made once the common settings are read; every later load of the
    // settings makes it anew.
    m.StartSteps = {{.Phase = "payments", .Order = 50, .Caption = "Инициализация компонентов: Управление персоналом",
                     .Run = [](StartContext&) { moduleSalary(); }}};
    // The salary section exists where the installer made its settings
    // group; the orders and the staff schedule where the settings switch
    // them on.
    m.Conditions = {
        {.Name = "SalaryGroup",
         .Holds = [](TShop& Shop) { return ShopSalary(Shop)->GetIdSettingGroup() > 0; }},
        {.Name = "SalaryOrders",
         .Holds = [](TShop& Shop) { return ShopSalary(Shop)->Service(TSalaryServiceKind::PersonalOrders) != nullptr; }},
        {.Name = "SalaryStaffs",
         .Holds = [](TShop& Shop) { return ShopSalary(Shop)->Service(TSalaryServiceKind::Staffs) != nullptr; }},
    };
    registerReportFunctions();
    RegisterModule(std::move(m));
}
