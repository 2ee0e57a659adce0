// Periodical issues: the customers' ordered quantities of an issue.

#include "core/data/Module.h"
#include "logistics/StoreHouseSpr.h"
#include "logistics/periodicals/MagazinOrders.h"
#include "logistics/periodicals/MagazinScheduleSpr.h"
#include "logistics/periodicals/PeriodicalsSchema.h"

void QuaxelRegisterModule_logistics_periodicals() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_periodicals";
    m.Depends = {"logistics", "references"};
    m.Schema = {schema::periodicalsSchema};
    // The issues' schedule is written with the set of warehouse logistics.
    AddStoreHouseSprPart(CreateMagazinScheduleSpr);
    // "Подробно" of the issues' list.
    m.WindowHooks.push_back({.Name = "the customers' orders of a periodical issue", .Install = InstallMagazinOrdersWindow});
    RegisterModule(std::move(m));
}
