// The module installer: the standard references of the restaurant, the
// resources and the receipt printers, a process offered in the reference
// designer by two items.

#include "core/data/Module.h"
#include "install/HotelSprCreating.h"
#include "install/RestaurantSprCreating.h"

void QuaxelRegisterModule_module_install() {
    using namespace qx::modules;
    Module m;
    m.Name = "module_install";
    m.Depends = {"references", "equipment"};
    m.Processes = {ReferenceSetProcess(RestaurantReferenceSet()), HotelReferenceSetProcess()};
    // The receipt printers' item offers that part of the set alone.
    RegisterReceiptPrintersItem();
    RegisterModule(std::move(m));
}
