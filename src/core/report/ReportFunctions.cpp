#include "core/report/ReportFunctions.h"

#include "core/data/StrProc.h"
#include "platform/os/TextCase.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace qx::report {

namespace {

// Shared: a call holds its handler while a handler may register or take
// back requests.
using HandlerPtr = std::shared_ptr<const ReportFunctionHandler>;

struct Entry {
    HandlerPtr handler;
    bool beforeScripts = false;
};

std::map<std::string, Entry, std::less<>>& table() {
    static std::map<std::string, Entry, std::less<>> handlers;
    return handlers;
}

// A memo asks once per row: a plain Latin name is folded without the
// general text routines.
std::string key(std::string_view Name) {
    for (const char c : Name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u <= ' ') return UpperCaseRus(Trim(Name));
    }
    return qx::os::upperLatin(Name);
}

void registerRequest(std::string_view Name, ReportFunctionHandler Handler, bool BeforeScripts) {
    const std::string name = key(Name);
    if (name.empty() || !Handler) throw std::logic_error("Запрос отчета без имени или без обработчика");
    Entry entry{std::make_shared<const ReportFunctionHandler>(std::move(Handler)), BeforeScripts};
    if (!table().emplace(name, std::move(entry)).second)
        throw std::logic_error("Запрос отчета " + name + " зарегистрирован дважды");
}

} // namespace

void RegisterReportFunction(std::string_view Name, ReportFunctionHandler Handler) {
    registerRequest(Name, std::move(Handler), false);
}

void RegisterReportFunctionBeforeScripts(std::string_view Name, ReportFunctionHandler Handler) {
    registerRequest(Name, std::move(Handler), true);
}

bool ReportFunctionBeforeScripts(std::string_view Name) {
    auto it = table().find(key(Name));
    return it != table().end() && it->second.beforeScripts;
}

ReportFunctionHandler UnregisterReportFunction(std::string_view Name) {
    auto it = table().find(key(Name));
    if (it == table().end()) return {};
    ReportFunctionHandler handler = *it->second.handler;
    table().erase(it);
    return handler;
}

bool HasReportFunction(std::string_view Name) { return table().contains(key(Name)); }

bool CallReportFunction(std::string_view Name, std::vector<Variant>& Args, Variant& Value) {
    auto it = table().find(key(Name));
    if (it == table().end()) return false;
    const HandlerPtr handler = it->second.handler;
    (*handler)(Args, Value);
    return true;
}

Variant CallReportFunction(std::string_view Name, std::vector<Variant>& Args) {
    Variant value;
    CallReportFunction(Name, Args, value);
    return value;
}

} // namespace qx::report
