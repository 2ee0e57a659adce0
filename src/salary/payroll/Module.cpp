// Salary: the module object with its settings and services, the salary
// functions of scripts and reports, and the salary tables.

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/SalaryGenOper.h"
#include "salary/payroll/SalarySchema.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/SalaryStaffs.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TShopSalary* moduleSalary() { return MainShop ? ShopSalary(*MainShop) : nullptr; }

std::string reportArg(const std::vector<::Variant>& Args, size_t i) {
    return i < Args.size() && !Args[i].isEmpty() ? Args[i].toString() : std::string();
}

// An argument as the caller gave it; a missing one reads as an empty text.
::Variant reportValue(const std::vector<::Variant>& Args, size_t i) {
    return i < Args.size() ? Args[i] : ::Variant(std::string());
}

// A date argument: a date value, or the date text that card scripts hand
// over for a date control.
TDateTime reportDate(const std::vector<::Variant>& Args, size_t i) { return VarToDateSafe(reportValue(Args, i)); }

// The day a report writes into the open time sheet: the date given, the
// rest from the report variables.
TTimeSheetDay timeSheetDay(const ::Variant& Date) {
    const TReportVariables& v = ReportVariables();
    TTimeSheetDay day;
    day.Date = TDateTime(Date.toFloat());
    day.Letter = v.Get("Letter").isEmpty() ? std::string() : v.Get("Letter").toString();
    day.NHour = VarToFloatSafe(v.Get("NHour"));
    day.NDay = VarToFloatSafe(v.Get("NDay"));
    day.NHourNight = VarToFloatSafe(v.Get("NHourNight"));
    day.NHourOutWork = VarToFloatSafe(v.Get("NHourOutWork"));
    day.IdSheetColumn = static_cast<int>(VarToIntSafe(v.Get("IdSheetColumn")));
    day.IdInOut = static_cast<int>(VarToIntSafe(v.Get("IdInOut")));
    return day;
}

// The salary requests of report formulas over the personal accounts and the
// time sheets.
void registerAccountsReportFunctions() {
    using qx::report::RegisterReportFunction;
    // The working days of a schedule over the period.
    RegisterReportFunction("GETWORKDAY", [](std::vector<::Variant>& Args, ::Variant& Value) {
        const TDateTime from = reportDate(Args, 0);
        const TDateTime to = reportDate(Args, 1);
        const int schedule = static_cast<int>(VarToIntSafe(reportValue(Args, 2)));
        TShopSalary* s = moduleSalary();
        auto* sheet = s ? s->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
        Value = ::Variant(sheet ? sheet->GetWorkDays(schedule, "", from, to) : Currency());
    });
    // The working hours of a schedule over the period (the order cards count
    // the work time of an accrual kept in hours with it).
    RegisterReportFunction("GETWORKHOUR", [](std::vector<::Variant>& Args, ::Variant& Value) {
        const TDateTime from = reportDate(Args, 0);
        const TDateTime to = reportDate(Args, 1);
        const int schedule = static_cast<int>(VarToIntSafe(reportValue(Args, 2)));
        TShopSalary* s = moduleSalary();
        auto* sheet = s ? s->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
        Value = ::Variant(sheet ? sheet->GetWorkHours(schedule, "", from, to) : Currency());
    });
    // The card's standing accruals from its pay category (-1: its own) or,
    // where the settings say so, from its own staff unit.
    RegisterReportFunction("SALARYMAKECONSTIOLISTBYKART", [](std::vector<::Variant>& Args, ::Variant& Value) {
        const int kart = static_cast<int>(reportValue(Args, 0).toInt());
        const int category = static_cast<int>(reportValue(Args, 1).toInt());
        const bool ask = VarToBoolSafe(reportValue(Args, 2));
        Value = ::Variant(false);
        TShopSalary* s = moduleSalary();
        auto* accounts = s ? s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
        if (!accounts) return;
        const qx::db::Value staff = SelectOneValue(s->Shop().DatabaseName(),
                                                   "select IdStaff from sl_EmployeeKart where Id = :Id",
                                                   {{"Id", qx::db::Value(kart)}});
        std::string error;
        const bool done = accounts->MakeConstIOListByKart(kart, category, staff.isEmpty() ? 0 : int(staff.asInt64()),
                                                          ask, error);
        if (!done && !error.empty()) ShowError(error);
        Value = ::Variant(done);
    });
    // The result stays as the caller had it.
    RegisterReportFunction("SETTIMEINSHEET", [](std::vector<::Variant>& Args, ::Variant&) {
        TSalaryTimeSheetService::SetTimeInSheet(timeSheetDay(reportValue(Args, 0)));
    });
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
    m.Depends = {"trade_core", "script_library", "bookkeeping"};
    m.Schema = {schema::salarySchema};
    m.ScriptClasses.push_back({.Name = "TSalaryPersonalOrder", .Install = RegisterPersonalOrderScriptClass});
    m.ScriptClasses.push_back({.Name = "TSalaryStaff", .Install = RegisterStaffScriptClass});
    m.ScriptClasses.push_back({.Name = "TSalaryCalculation", .Install = RegisterSalaryCalculationScriptClass});
    m.ScriptClasses.push_back({.Name = "TSalarySeasons", .Install = RegisterSalarySeasonsScriptClass});
    m.ScriptClasses.push_back({.Name = "TSalaryGenOper", .Install = RegisterSalaryGenOperScriptClass});
    m.ScriptClasses.push_back({.Name = "TcsSalaryFunctions", .Install = RegisterSalaryScriptFunctions});
    m.ServiceHooks.push_back({.Name = "the salary module object", .Install = [] {
        CanDeleteRecordCheck() = [](const std::string& Table, int Id) {
            TShopSalary* s = moduleSalary();
            return !s || s->CanDeleteRecord(Table, Id);
        };
        SalaryServiceFactory(TSalaryServiceKind::Calculation) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryCalculation>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::Seasons) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalarySeasons>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::GenOper) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryGenOper>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::PersonalOrders) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryPersonalOrders>(Salary));
        };
        SalaryServiceFactory(TSalaryServiceKind::Staffs) = [](TShopSalary& Salary) {
            return std::unique_ptr<TSalaryService>(std::make_unique<TSalaryStaffs>(Salary));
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
        {.Name = "SalaryGenOper",
         .Holds = [](TShop& Shop) { return ShopSalary(Shop)->Service(TSalaryServiceKind::GenOper) != nullptr; }},
        {.Name = "SalaryStaffs",
         .Holds = [](TShop& Shop) { return ShopSalary(Shop)->Service(TSalaryServiceKind::Staffs) != nullptr; }},
    };
    // The opening of a pay period: the register's item asks the user first,
    // the command line, a task file and scripts run it as it is.
    m.Processes.push_back(
        {.Name = "SALARYSEASONOPEN",
         .Caption = "Открытие периода",
         .Params = {{.Name = "SEASON",
                     .Caption = "Период расчета зарплаты",
                     .Kind = ParamKind::Reference,
                     .Required = true,
                     .Positional = true,
                     .Table = "sl_SeasonList"}},
         .RightCode = 4203,
         .Kind = ProcessKind::Own,
         .Condition = "SalaryGroup",
         .Run =
             [](ProcessContext& C) {
                 // Opening asks operation 6 of the register, by every way in.
                 if (!C.Shop.User || !C.Shop.User->HasRight(4203, 6))
                     throw ProcessRefused("Уточните свои права у администратора!!!");
                 TShopSalary* salary = ShopSalary(C.Shop);
                 TSalarySeasons* seasons = salary ? SalarySeasonsOf(*salary) : nullptr;
                 if (!seasons) throw std::runtime_error("Периоды расчета зарплаты недоступны");
                 seasons->IdSeason = C.Values.Id("SEASON");
                 if (!seasons->OpenSeason()) throw std::runtime_error(seasons->ErrorMessage);
             }});
    // The payroll of a period (of the cards listed, else all): the
    // register's item, the command line, a task file and scripts run it
    // alike.
    m.Processes.push_back(
        {.Name = "SALARYCALC",
         .Caption = "Расчет заработной платы",
         .Params = {{.Name = "SEASON",
                     .Caption = "Период расчета зарплаты",
                     .Kind = ParamKind::Reference,
                     .Required = true,
                     .Positional = true,
                     .Table = "sl_SeasonList"},
                    {.Name = "KARTS",
                     .Caption = "Лицевые счета периода",
                     .Kind = ParamKind::Text,
                     .Check =
                         [](const std::string& Value) {
                             return Value.find_first_not_of("0123456789, ") == std::string::npos
                                        ? std::string()
                                        : std::string("ожидается список кодов через запятую");
                         }}},
         .RightCode = 4203,
         .Kind = ProcessKind::Own,
         .Condition = "SalaryGroup",
         .Run =
             [](ProcessContext& C) {
                 if (!C.Shop.User || !C.Shop.User->HasRight(4203, kSalaryCalcOperation))
                     throw ProcessRefused("Уточните свои права у администратора!!!");
                 TShopSalary* salary = ShopSalary(C.Shop);
                 TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
                 if (!calc) throw std::runtime_error("Расчет заработной платы недоступен");
                 if (!calc->CalculateSeason(C.Values.Text("KARTS"), C.Values.Id("SEASON")))
                     throw std::runtime_error("Расчет заработной платы не выполнен");
             }});
    // The postings of a period: the register's items, the command line, a
    // task file and scripts run them alike; /CLOSED takes a period that is
    // not "В работе" (after the question).
    m.Processes.push_back(
        {.Name = "SALARYGENOPER",
         .Caption = "Генерация проводок по зарплате",
         .Params = {{.Name = "SEASON",
                     .Caption = "Период расчета зарплаты",
                     .Kind = ParamKind::Reference,
                     .Required = true,
                     .Positional = true,
                     .Table = "sl_SeasonList"},
                    {.Name = "CLOSED", .Caption = "Генерация проводок по закрытым периодам", .Kind = ParamKind::Flag}},
         .RightCode = 4203,
         .Kind = ProcessKind::Own,
         .Condition = "SalaryGenOper",
         .Run =
             [](ProcessContext& C) {
                 const bool closed = C.Values.Flag("CLOSED");
                 if (!C.Shop.User || !C.Shop.User->HasRight(4203, kSalaryGenOperOperation) ||
                     (closed && !C.Shop.User->HasRight(4203, 4)))
                     throw ProcessRefused("Уточните свои права у администратора!!!");
                 TShopSalary* salary = ShopSalary(C.Shop);
                 TSalaryGenOper* gen = salary ? SalaryGenOperOf(*salary) : nullptr;
                 if (!gen) throw std::runtime_error("Генерация проводок недоступна");
                 if (closed && !gen->CanGOByClosedSeason)
                     throw ProcessRefused("Генерация проводок по закрытым периодам не разрешена");
                 gen->SetSeason(C.Values.Id("SEASON"));
                 if (!gen->GenOper(!closed)) throw std::runtime_error("Генерация проводок не выполнена");
             }});
    registerReportFunctions();
    registerAccountsReportFunctions();
    RegisterModule(std::move(m));
}
