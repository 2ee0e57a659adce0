// The workstation's equipment and the way scanned codes reach the windows.

#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"
#include "trade/core/TradeCoreHooks.h"

void TShop::InitEquipment() {
    const auto& init = TradeCoreHooks().InitEquipment;
    if (!init) return;
    if (std::shared_ptr<TcsEquipment> made = init(*this)) devices_ = std::move(made);
}

void TShop::DoScanerBarCode(std::string& BarCode) { ShopScreen().DeliverBarCode(*this, BarCode); }
