/*
 * Registers the functions through which a report or script creates run-time objects, runs or opens
 * stored scripts and starts shop tasks. RegisterReportRunRequests puts each handler in the table
 * under its name in capitals; a handler gets the arguments and a Value to fill with its result.
 * Scripts and shop tasks go through MainShop and are skipped when there is none, while new objects
 * go into the report CurrentEngineReport finds.
 */
#include "reports/ReportRunRequests.h"

#include "core/data/csDialog.h"
#include "core/report/CallingReport.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/os/TextCase.h"
#include "reports/csReport.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopRightsTree.h"

#include <string>
#include <vector>

namespace runRequests {

using Args = std::vector<::Variant>;

// A missing argument reads as an empty string, so handlers need not check how many were passed.
std::string text(const Args& A, size_t I) { return I < A.size() ? A[I].asString() : std::string(); }

int number(const Args& A, size_t I) { return I < A.size() ? int(A[I].asIntOr(0)) : 0; }

// The registered class whose name matches in capitals, in its own letter
// case; empty when none does.
std::string registeredClass(const std::string& Name) {
    // Both sides are put in capitals, so "tfrmemoview" finds TfrMemoView, and the registered
    // spelling is what Create receives.
    const std::string wanted = qx::os::upperLatin(Name);
    for (const std::string& c : qx::report::ObjectRegistry::Instance().ClassNames())
        if (qx::os::upperLatin(c) == wanted) return c;
    return {};
}

void createNew(Args& A, ::Variant& Value) {
    // Set first because every failure below throws: a caller that gets a result gets True.
    Value = ::Variant(true);
    const std::string given = text(A, 0);
    const std::string className = registeredClass(given);
    std::unique_ptr<qx::report::TfrView> view =
        className.empty() ? nullptr : qx::report::ObjectRegistry::Instance().Create(className);
    // An unknown name and a class that Create gives nothing for end in the same error, which
    // quotes the name as it was passed.
    if (!view) throw qx::report::ReportError("Класс " + given + " не найден");
    view->Name = text(A, 1);
    qx::report::TfrReport* report = CurrentEngineReport(true);
    if (!report) throw qx::report::ReportError("Нет отчета для объекта " + view->Name);
    // A report with no current page takes its first one, or a new page when it has none, so the
    // object's Parent is never null.
    if (!report->CurPage) report->CurPage = report->PageCount() > 0 ? &report->Page(0) : &report->AddPage();
    // The object belongs to the page's report but is placed on none of its
    // pages: it is not printed, only found by name.
    view->Parent = report->CurPage;
    // Ownership passes to the report here and view is empty afterwards, so Name and Parent have to
    // be set before.
    report->AddRunTimeObject(std::move(view));
}

TcsScripter* scripter() { return MainShop ? &MainShop->scripter() : nullptr; }

void callFunction(Args& A, ::Variant& Value) {
    const std::string script = text(A, 0);
    const std::string function = text(A, 1);
    Value = ::Variant();
    // The function is passed exactly one parameter, an empty Variant when the call gave none.
    if (TcsScripter* s = scripter()) Value = s->CallScriptFunction(script, function, {A.size() > 2 ? A[2] : ::Variant()});
    // Value is also still empty when there is no scripter, so the message appears then too.
    if (Value.isEmpty()) {
        Value = ::Variant();
        ShowError("Функция \"" + function + "\" не найдена в скрипте \"" + script + "\" или ее результат равен null.");
    }
}

} // namespace runRequests

qx::report::TfrReport* CurrentEngineReport(bool Make) {
    // The calling report comes first, so a function works on the report that called it even when
    // the manager holds another.
    if (qx::report::TfrReport* calling = qx::report::frCallingReport()) return calling;
    TcsReport* manager = MainReport();
    if (!manager) return nullptr;
    return Make ? &manager->EngineReport() : manager->LoadedReport();
}

void RegisterReportRunRequests() {
    using namespace runRequests;
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("CREATENEW", createNew);
    RegisterReportFunction("RUNSCRIPT", [](Args& A, ::Variant& Value) {
        TcsScripter* s = scripter();
        // False without a scripter, otherwise what RunScriptByName answers.
        Value = ::Variant(s && s->RunScriptByName(text(A, 0), true));
    });
    // Scripts are debugged from their editor; from a report nothing runs.
    RegisterReportFunction("RUNSCRIPTINDEBUG", [](Args& A, ::Variant& Value) {
        Value = ::Variant(true);
        if (TcsScripter* s = scripter()) s->RunScriptInDebug(text(A, 0));
    });
    RegisterReportFunction("CALLFUNCTIONFROMSCRIPT", callFunction);
    // Value is left untouched: this request gives no result of its own.
    RegisterReportFunction("EDITSCRIPTBYID", [](Args& A, ::Variant&) {
        if (TcsScripter* s = scripter()) s->DesignScriptById(number(A, 0));
    });
    RegisterReportFunction("SHOPRETREETASK", [](Args&, ::Variant& Value) {
        // Without a shop the rebuild is skipped and the answer is still True, so True does not
        // prove that it ran.
        if (MainShop) ReTreeTask(*MainShop);
        Value = ::Variant(true);
    });
    RegisterReportFunction("CHECKFIELDSSETTING", [](Args&, ::Variant& Value) {
        if (MainShop) MainShop->CheckFieldsSetting(true, false);
        Value = ::Variant(true);
    });
}
