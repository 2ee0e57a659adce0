#include "core/report/ReportFunctions.h"

#include "core/data/StrProc.h"

#include <map>
#include <stdexcept>

namespace qx::report {

namespace {

std::map<std::string, ReportFunctionHandler, std::less<>>& table() {
    static std::map<std::string, ReportFunctionHandler, std::less<>> handlers;
    return handlers;
}

std::string key(std::string_view Name) { return UpperCaseRus(Trim(Name)); }

} // namespace

void RegisterReportFunction(std::string_view Name, ReportFunctionHandler Handler) {
    const std::string name = key(Name);
    if (name.empty() || !Handler) throw std::logic_error("Запрос отчета без имени или без обработчика");
    if (!table().emplace(name, std::move(Handler)).second)
        throw std::logic_error("Запрос отчета " + name + " зарегистрирован дважды");
}

ReportFunctionHandler UnregisterReportFunction(std::string_view Name) {
    auto it = table().find(key(Name));
    if (it == table().end()) return {};
    ReportFunctionHandler handler = std::move(it->second);
    table().erase(it);
    return handler;
}

bool HasReportFunction(std::string_view Name) { return table().contains(key(Name)); }

bool CallReportFunction(std::string_view Name, std::vector<Variant>& Args, Variant& Value) {
    auto it = table().find(key(Name));
    if (it == table().end()) return false;
    // A copy: a handler may register or take back requests while it runs.
    const ReportFunctionHandler handler = it->second;
    handler(Args, Value);
    return true;
}

Variant CallReportFunction(std::string_view Name, std::vector<Variant>& Args) {
    Variant value;
    CallReportFunction(Name, Args, value);
    return value;
}

} // namespace qx::report
