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

Variant argOf(const Args& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

// The open form, or the error box naming the request (the rows union has
// always answered under the name of the routine it runs).
TOpenDocForm* openForm(const std::string& Name) {
    TOpenDocForm* form = CurrentOpenDocForm();
    if (!form) ShowError("Ошибка при вызове функции <" + Name + ">: Открытый документ не найден");
    return form;
}

// A request that acts on the open form and may be refused by it.
void request(const char* Name, const char* NameInMessage, std::function<bool(TOpenDocForm&, Args&, std::string&)> Act) {
    const std::string shown = NameInMessage;
    qx::report::RegisterReportFunction(Name, [shown, Act](Args& A, Variant& Value) {
        Value = Variant(false);
        TOpenDocForm* form = openForm(shown);
        if (!form) return;
        std::string error;
        const bool done = Act(*form, A, error);
        if (!done && !error.empty()) ShowError(error);
        Value = Variant(done);
    });
}

} // namespace

void RegisterOpenDocRequests() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    request("SETFLAGINCURRENTOPENDOC", "SETFLAGINCURRENTOPENDOC", [](TOpenDocForm& F, Args& A, std::string& Error) {
        return F.SetOption(qx::script::toText(argOf(A, 0)), qx::script::toText(argOf(A, 1)), Error);
    });
    request("RECALCNALOGINCURRENTOPENDOC", "RECALCNALOGINCURRENTOPENDOC", [](TOpenDocForm& F, Args&, std::string&) {
        F.RecalcTaxes();
        return true;
    });
    request("SETSKIDKANOTEINCURRENTOPENDOC", "SETSKIDKANOTEINCURRENTOPENDOC", [](TOpenDocForm& F, Args& A, std::string&) {
        F.SetDiscountNote(qx::script::toText(argOf(A, 0)));
        return true;
    });
    request("REFRESHCURRENTOPENDOC", "REFRESHCURRENTOPENDOC", [](TOpenDocForm& F, Args&, std::string&) {
        F.RefreshRows();
        return true;
    });
    request("UNIONROWINCURRENTOPENDOC", "UNIONDOCROWBEFORESAVE", [](TOpenDocForm& F, Args&, std::string&) {
        F.UnionRows();
        return true;
    });
    request("CALCDISCOUNTINCURRENTOPENDOC", "CALCDISCOUNTINCURRENTOPENDOC",
            [](TOpenDocForm& F, Args& A, std::string& Error) { return F.CalcDiscount(VarToFloatSafe(argOf(A, 0)), Error); });
    request("CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", "CALCDISCOUNTBYSUMMAINCURRENTOPENDOC",
            [](TOpenDocForm& F, Args& A, std::string& Error) {
                return F.CalcDiscountBySumma(Currency::fromDouble(VarToFloatSafe(argOf(A, 0))), Error);
            });
}
