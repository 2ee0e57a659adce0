/*
 * Puts five salary requests into the report function table, where report templates find them by
 * name. Each request is a lambda that reads its arguments by position from Args and leaves its
 * answer in Value. The work itself is passed on: day counts to ReportShop(), the editors to a
 * settings store, the deductions to a stored script. RegisterReportSalaryRequests has to run
 * before a template calls one of these names.
 */
#include "reports/ReportSalaryRequests.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportFunctions.h"
#include "core/script/HostObjects.h"
#include "reports/ReportDataRequests.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <string>
#include <vector>

// Named: a unity batch puts this file beside others with helpers of the
// same names.
namespace salaryRequests {

using Args = std::vector<Variant>;
constexpr auto salaryArg = TcsFunctionLibrary::Arg;
constexpr auto salaryText = TcsFunctionLibrary::TextArg;

// The salary module's settings group; 0 without the module.
int salaryGroup() {
    // The hook is tested before it is called, so an unset one gives 0. Both editor requests take a
    // group of 0 or less as "no module".
    const auto& group = TradeCoreServices().SalarySettingGroup;
    return group ? group() : 0;
}

// The object of that name on the pages of the report being run; of several
// pages holding one, the last page's.
qx::report::TfrView* lastObjectNamed(const std::string& Name) {
    // No manager or no loaded report gives nullptr, which UPDATEVICHET reports the same way as an
    // object that is not on the pages.
    const TcsReport* manager = MainReport();
    const qx::report::TfrReport* report = manager ? manager->LoadedReport() : nullptr;
    if (!report) return nullptr;
    qx::report::TfrView* found = nullptr;
    for (int i = 0; i < report->PageCount(); ++i)
        if (qx::report::TfrView* v = report->Page(i).FindObject(Name)) found = v;
    return found;
}

void registerDaysOff() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("GETOFFWORKDAYCOUNT", [](Args& A, Variant& Value) {
        // The template gives the dates first and the kinds third, while the shop takes the kinds
        // first; keep the indexes when changing either side.
        Value = Variant(
            ReportShop().GetOffWorkDayCount(salaryText(A, 2), VarToDateSafe(salaryArg(A, 0)), VarToDateSafe(salaryArg(A, 1))));
    });
    RegisterReportFunction("INCDATEWITHHOLIDAY", [](Args& A, Variant& Value) {
        // Here too the order differs: the day count is argument 1 and the date argument 0.
        const TDateTime date = ReportShop().IncDateWithHoliday(static_cast<int>(VarToIntSafe(salaryArg(A, 1))),
                                                               salaryText(A, 2), VarToDateSafe(salaryArg(A, 0)));
        // A number, as templates compare and format dates.
        Value = Variant(date.Value);
    });
}

void registerSettings() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("SALARYSHOWSETTING", [](Args& A, Variant& Value) {
        // Set before the group is looked up, so the early return below already answers True.
        Value = Variant(true);
        const int group = salaryGroup();
        if (group <= 0) return;
        ReportSettingsStore().EditSection(salaryText(A, 0), group, salaryText(A, 1));
    });
    RegisterReportFunction("SALARYSHOWREPORTSETTING", [](Args& A, Variant& Value) {
        const int group = salaryGroup();
        if (group <= 0) {
            Value = Variant(true);
            return;
        }
        // A store of its own on the same database, so that the program's
        // store keeps its table.
        const TcsCommonSetting& program = ReportSettingsStore();
        // The store is local to this request, so the switch to another table ends with it.
        TcsCommonSetting store;
        store.DatabaseName = program.DatabaseName;
        store.GenId = program.GenId;
        store.ComputerName = program.ComputerName;
        store.IdUser = program.IdUser;
        store.SetTableName("ReportSetting");
        store.EditSection("НАСТРОЙКИ ОТЧЕТОВ", group, salaryText(A, 0));
    });
}

void registerDeductions() {
    qx::report::RegisterReportFunction("UPDATEVICHET", [](Args& A, Variant& Value) {
        // The answer when an object is missing; the script's result replaces it only after both
        // were found.
        Value = Variant(false);
        std::vector<Variant> data;
        // The first name not found ends the request, so at most one message is shown and the
        // script is not called with half its arguments.
        for (size_t i = 0; i < 2; ++i) {
            const std::string name = Trim(salaryText(A, i));
            qx::report::TfrView* object = lastObjectNamed(name);
            if (!object) {
                ShowError("Не найден объект с именем: " + name);
                return;
            }
            // An object that is found but is no data component does not stop the request: the
            // script gets a reference made from a null dataset in that place.
            const auto* component = dynamic_cast<const qx::report::TfrDataComponent*>(object);
            data.push_back(qx::script::dataSetRef(component ? component->ComponentDataSet() : nullptr));
        }
        Value = ReportShop().scripter().CallScriptFunction("Zp_Utils", "UpdateVichet", std::move(data));
    });
}

} // namespace salaryRequests

void RegisterReportSalaryRequests() {
    salaryRequests::registerDaysOff();
    salaryRequests::registerSettings();
    salaryRequests::registerDeductions();
}
