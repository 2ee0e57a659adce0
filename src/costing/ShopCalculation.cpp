#include "costing/ShopCalculation.h"

#include "core/data/csDialog.h"

bool TShopCalculation::MakeFactoryDoc(int /*IdDoc*/) {
    // Production by composition is not part of the program yet.
    ErrorText = "Модуль <Производство> в системе не подключен";
    ShowInfo(ErrorText);
    return false;
}

TProductionSpecification& ProductionSpecification() {
    static TProductionSpecification spec;
    return spec;
}
