/*
 * Turns actions on the document form into report functions that look the form up at the moment of
 * the call. openDocRequest wraps a small action into a handler, which finds the current form,
 * passes it the call's arguments and reports the outcome as True or False. The actions keep no
 * state of their own: the form does the work and, where it takes an error string, can give the
 * reason for a refusal.
 */
#include "documents/OpenDocRequests.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "documents/DocFormLinks.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<Variant>;

// An argument the caller left out reads as an empty Variant, so a short call still reaches the
// form instead of indexing past the end of the list.
Variant openDocArg(const Args& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

// The open form, or the error box naming the request (the rows union has
// always answered under the name of the routine it runs).
TOpenDocForm* openDocForm(const std::string& Name) {
    TOpenDocForm* form = CurrentOpenDocForm();
    if (!form) ShowError("Ошибка при вызове функции <" + Name + ">: Открытый документ не найден");
    return form;
}

// A request that acts on the open form and may be refused by it.
void openDocRequest(const char* Name, const char* NameInMessage, std::function<bool(TOpenDocForm&, Args&, std::string&)> Act) {
    // The handler outlives this call, so it holds the shown name and Act as its own copies and not
    // as references to the parameters.
    const std::string shown = NameInMessage;
    qx::report::RegisterReportFunction(Name, [shown, Act](Args& A, Variant& Value) {
        // The answer is False from the start, so the early return without a form needs no
        // assignment of its own.
        Value = Variant(false);
        TOpenDocForm* form = openDocForm(shown);
        if (!form) return;
        std::string error;
        const bool done = Act(*form, A, error);
        // A refusal that comes without a text is answered with a plain False and no box.
        if (!done && !error.empty()) ShowError(error);
        Value = Variant(done);
    });
}

} // namespace

void RegisterOpenDocRequests() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    openDocRequest("SETFLAGINCURRENTOPENDOC", "SETFLAGINCURRENTOPENDOC", [](TOpenDocForm& F, Args& A, std::string& Error) {
        return F.SetOption(qx::script::toText(openDocArg(A, 0)), qx::script::toText(openDocArg(A, 1)), Error);
    });
    openDocRequest("RECALCNALOGINCURRENTOPENDOC", "RECALCNALOGINCURRENTOPENDOC", [](TOpenDocForm& F, Args&, std::string&) {
        F.RecalcTaxes();
        return true;
    });
    openDocRequest("SETSKIDKANOTEINCURRENTOPENDOC", "SETSKIDKANOTEINCURRENTOPENDOC", [](TOpenDocForm& F, Args& A, std::string&) {
        F.SetDiscountNote(qx::script::toText(openDocArg(A, 0)));
        return true;
    });
    openDocRequest("REFRESHCURRENTOPENDOC", "REFRESHCURRENTOPENDOC", [](TOpenDocForm& F, Args&, std::string&) {
        F.RefreshRows();
        return true;
    });
    openDocRequest("UNIONROWINCURRENTOPENDOC", "UNIONDOCROWBEFORESAVE", [](TOpenDocForm& F, Args&, std::string&) {
        F.UnionRows();
        return true;
    });
    openDocRequest("CALCDISCOUNTINCURRENTOPENDOC", "CALCDISCOUNTINCURRENTOPENDOC",
            [](TOpenDocForm& F, Args& A, std::string& Error) { return F.CalcDiscount(VarToFloatSafe(openDocArg(A, 0)), Error); });
    openDocRequest("CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", "CALCDISCOUNTBYSUMMAINCURRENTOPENDOC",
            [](TOpenDocForm& F, Args& A, std::string& Error) {
                return F.CalcDiscountBySumma(Currency::fromDouble(VarToFloatSafe(openDocArg(A, 0))), Error);
            });
}
