/*
 * Makes currency conversion, rate lookup and rounding callable by name from report formulas. Each
 * registered function converts its script arguments to numbers, ids or dates and passes them to a
 * TcsCurrency method. WithProgramCurrency supplies the object it works on.
 */
#include "references/CurrencyLibraryFunctions.h"

#include "core/script/Ops.h"
#include "references/csCurrency.h"
#include "reports/TcsFunctionLibrary.h"
#include "trade/core/Shop.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<Variant>;
using L = TcsFunctionLibrary;

double number(const Args& A, size_t I) { return qx::script::toFloat(L::Arg(A, I)); }
int id(const Args& A, size_t I) { return static_cast<int>(qx::script::toInt(L::Arg(A, I))); }
TDateTime date(const Args& A, size_t I) { return qx::script::toDate(L::Arg(A, I)); }

// F is captured by value because the registered function is called long after this one has
// returned.
void install(const char* Name, std::function<double(TcsCurrency&, const Args&)> F) {
    L::RegisterLibraryFunction(Name, [F](L&, Args& A, Variant& Value) {
        Value = Variant(WithProgramCurrency([&](TcsCurrency& C) { return F(C, A); }));
    });
}

} // namespace

double WithProgramCurrency(const std::function<double(TcsCurrency&)>& Work) {
    if (MainShop && MainShop->csCurrency) return Work(*MainShop->csCurrency);
    // This service lives only for the one call, and its main currency is loaded before Work uses
    // it.
    TcsCurrency own(MainShop ? MainShop->Connection().Name() : std::string("RADerovi"));
    own.LoadMainCurrency();
    return Work(own);
}

void InstallCurrencyLibraryFunctions() {
    // The flag makes repeated calls harmless: only the first one registers the functions.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Argument positions count from 0 and differ between functions: the currency id is third here
    // but second in the variants that take a date.
    install("CURRENCYCALCSUM", [](TcsCurrency& C, const Args& A) { return C.ToBaseSum(id(A, 2), number(A, 0), number(A, 1)); });
    install("CURRENCYCALCSUMONDATE",
            [](TcsCurrency& C, const Args& A) { return C.ToBaseSumByDate(id(A, 1), number(A, 0), date(A, 2)); });
    install("CURRENCYCALCSUMV",
            [](TcsCurrency& C, const Args& A) { return C.ToCurrencySum(id(A, 2), number(A, 0), number(A, 1)); });
    install("CURRENCYCALCSUMVONDATE",
            [](TcsCurrency& C, const Args& A) { return C.ToCurrencySumByDate(id(A, 1), number(A, 0), date(A, 2)); });
    install("CURRENCYGETCURS", [](TcsCurrency& C, const Args& A) { return C.GetRate(id(A, 0), date(A, 1)); });
    install("CURRENCYROUNDSUM", [](TcsCurrency& C, const Args& A) { return C.RoundSum(id(A, 1), number(A, 0)); });
}
