// The window of a warehouse order: the lists of picking and receiving
// orders open their records in it.

#include "core/data/Module.h"
#include "logistics/storehouse/StoreHouseOrder.h"
#include "references/AnyTableRoutes.h"

void QuaxelRegisterModule_logistics_storehouse() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_storehouse";
    m.Depends = {"logistics", "references"};
    // Enter, a double click, "Просмотр документа" and editing in the lists
    // of orders (and any caller of the record card) show the order window;
    // an edit comes with the record locked by the caller.
    m.ServiceHooks.push_back({.Name = "the card of warehouse orders", .Install = [] {
        SetAnyTableCardRoute("STOREHOUSE_ORDERS", [](const TAnyTableCardRequest& R) {
            return R.Id > 0 ? ShowStoreHouseOrder(R.IdTypeSpr, R.Id, R.ViewOnly ? 1 : 2, R.TableName, R.TaskId) : 0;
        });
        SetAnyTableCardRoute("STOREHOUSE_INCOMINGS", [](const TAnyTableCardRequest& R) {
            return R.Id > 0 ? ShowStoreHouseIn(R.IdTypeSpr, R.Id, R.ViewOnly ? 1 : 2, R.TableName, R.TaskId) : 0;
        });
    }});
    RegisterModule(std::move(m));
}
