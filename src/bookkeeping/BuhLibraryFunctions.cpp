/*
 * Adds an account lookup to the report function library, answered by the entry generator of the
 * main shop.
 */
#include "bookkeeping/BuhLibraryFunctions.h"

#include "bookkeeping/csShopGenOper.h"
#include "core/script/Ops.h"
#include "reports/TcsFunctionLibrary.h"
#include "trade/core/Shop.h"

#include <string>
#include <vector>

void InstallBuhLibraryFunctions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    using L = TcsFunctionLibrary;
    L::RegisterLibraryFunction("GETBUHSCHETBYID", [](L&, std::vector<Variant>& A, Variant& Value) {
        const int id = static_cast<int>(qx::script::toInt(L::Arg(A, 0)));
        std::string schet;
        // Without a main shop the text stays empty, so the report gets an empty string and not an
        // error.
        if (MainShop) MainShop->Service<TcsShopGenOper>().GetSchetById(id, schet);
        Value = Variant(schet);
    });
}
