/*
 * Keeps one process runner for the whole program and starts processes through it, either from a
 * register's popup command or by a direct call. Both ways check that a runner is installed first
 * and otherwise give the same message, the command in a dialog and the direct call through Error.
 */
#include "core/data/ProcessReestrCommand.h"

#include "core/data/csDialog.h"

namespace qx::modules {

namespace {

ProcessRunHook& processRunHook() {
    static ProcessRunHook hook;
    return hook;
}

} // namespace

ProcessRunHook SetProcessRunHook(ProcessRunHook Hook) {
    // The moved-from hook has no definite content, so it is assigned at once; the caller may
    // install the returned one again later.
    ProcessRunHook previous = std::move(processRunHook());
    processRunHook() = std::move(Hook);
    return previous;
}

bool RunProcessByHook(const Process& P, ProcessValues Values, TShop& Shop, std::string& Error) {
    if (!processRunHook()) {
        Error = "Процесс <" + P.Caption + "> в этой версии программы не подключен";
        return false;
    }
    return processRunHook()(P, std::move(Values), Shop, Error);
}

ReestrCommand ProcessReestrCommand(const Process& P, std::string ItemName, std::string DocsParam, int Order) {
    // Copied, so the menu's check does not depend on P living on. A code of 0 or less needs no
    // right; a positive one hides the command when HasSection is not set.
    const int right = P.RightCode;
    return {.Name = std::move(ItemName),
            .Caption = P.Caption,
            .Place = ReestrPlace::Popup,
            .Visible =
                [right](const ReestrCommandContext& C) {
                    return !C.DocList.empty() && (right <= 0 || (C.HasSection && C.HasSection(right)));
                },
            .Run =
                [name = P.Name, docs = std::move(DocsParam)](ReestrCommandContext& C) {
                    // Looked up by name at each run, since the command keeps only the name.
                    const Process* p = FindProcess(name);
                    if (!p || C.DocList.empty()) return;
                    if (!processRunHook()) {
                        ShowError("Процесс <" + p->Caption + "> в этой версии программы не подключен");
                        return;
                    }
                    ProcessValues values;
                    values.Set(docs, C.DocList);
                    std::string error;
                    if (!processRunHook()(*p, std::move(values), C.Shop, error)) ShowError(error);
                },
            .Order = Order};
}

} // namespace qx::modules
