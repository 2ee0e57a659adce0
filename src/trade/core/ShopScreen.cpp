#include "trade/core/ShopScreen.h"

namespace {

// Never freed: a business object that goes while the program ends still
// finds a screen side to tell.
std::unique_ptr<TShopScreen>& installedScreen() {
    static auto* screen = new std::unique_ptr<TShopScreen>(std::make_unique<TShopScreen>());
    return *screen;
}

} // namespace

TShopScreen& ShopScreen() { return *installedScreen(); }

std::unique_ptr<TShopScreen> SetShopScreen(std::unique_ptr<TShopScreen> Screen) {
    std::unique_ptr<TShopScreen> previous = std::move(installedScreen());
    installedScreen() = Screen ? std::move(Screen) : std::make_unique<TShopScreen>();
    return previous;
}
