#include "stock/StockReportFunctions.h"

#include "platform/report/Report.h"
#include "platform/script/Registry.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"

#include <memory>

namespace {

class StockReportFunctions : public qx::report::TfrFunctionLibrary {
public:
    StockReportFunctions() { List = {"SHOPCHECKKARTBYBATCHKOLTEK"}; }
    void DoFunction(const std::string& name, std::vector<Variant>&, Variant& value) override {
        if (name == "SHOPCHECKKARTBYBATCHKOLTEK") value = Variant(RunBatchStockCheckUnattended());
    }
};

class StockScriptFunctions : public qx::script::Module {
public:
    explicit StockScriptFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "function ShopCheckKartByBatchKolTek : Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<::Variant>&) {
                return ::Variant(RunBatchStockCheckUnattended());
            },
            "Склад", "Проверка текущих остатков в параллельной картотеке");
    }
};

} // namespace

bool RunBatchStockCheckUnattended() {
    if (!MainShop) return false;
    TShopKartByBatch& batches = MainShop->Service<TShopKartByBatch>();
    if (!batches.UseKartByBatch) return true;
    std::string protocol;
    batches.CheckKolTek(false, protocol, true);
    return true;
}

void RegisterStockReportFunctions() {
    static StockReportFunctions library;
    static bool registered = false;
    if (registered) return;
    registered = true;
    qx::report::frRegisterFunctionLibrary(&library);
}

void RegisterStockScriptFunctions() {
    qx::script::registerModuleClass("TcsStockFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<StockScriptFunctions>(u); });
}
