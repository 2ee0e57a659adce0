#include "stock/ShopScannerAccept.h"

#include "core/data/csDialog.h"

bool TShopScannerAccept::Run(int /*IdDoc*/) {
    // The acceptance window is not part of the program yet.
    ErrorText = "Модуль <Подтверждение количества сканером> в системе не подключен";
    ShowInfo(ErrorText);
    return false;
}
