/*
 * Keeps the handlers in one table for the whole process. Registering, removing, asking and calling
 * all pass the name through key first, so "fr_SaveReport" and "FR_SAVEREPORT" reach the same
 * entry.
 */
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

// Built at first use, so modules may register from static initialisers in whatever order these
// run.
std::map<std::string, HandlerPtr, std::less<>>& table() {
    static std::map<std::string, HandlerPtr, std::less<>> handlers;
    return handlers;
}

// A memo asks once per row: a plain Latin name is folded without the
// general text routines.
std::string key(std::string_view Name) {
    // A blank, a control character or a byte outside ASCII sends the whole name down the slower
    // path, which trims as well.
    for (const char c : Name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u <= ' ') return UpperCaseRus(Trim(Name));
    }
    return qx::os::upperLatin(Name);
}

} // namespace

void RegisterReportFunction(std::string_view Name, ReportFunctionHandler Handler) {
    const std::string name = key(Name);
    if (name.empty() || !Handler) throw std::logic_error("Запрос отчета без имени или без обработчика");
    // emplace leaves an existing entry alone, so the first handler survives the throw.
    if (!table().emplace(name, std::make_shared<const ReportFunctionHandler>(std::move(Handler))).second)
        throw std::logic_error("Запрос отчета " + name + " зарегистрирован дважды");
}

ReportFunctionHandler UnregisterReportFunction(std::string_view Name) {
    auto it = table().find(key(Name));
    if (it == table().end()) return {};
    ReportFunctionHandler handler = *it->second;
    table().erase(it);
    return handler;
}

bool HasReportFunction(std::string_view Name) { return table().contains(key(Name)); }

bool CallReportFunction(std::string_view Name, std::vector<Variant>& Args, Variant& Value) {
    auto it = table().find(key(Name));
    if (it == table().end()) return false;
    // Without this copy, a handler taking back its own request would be destroyed while it runs.
    const HandlerPtr handler = it->second;
    (*handler)(Args, Value);
    return true;
}

Variant CallReportFunction(std::string_view Name, std::vector<Variant>& Args) {
    Variant value;
    CallReportFunction(Name, Args, value);
    return value;
}

} // namespace qx::report
