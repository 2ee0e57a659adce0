/*
 * Gives each test a TShopLabel of its own on the main connection, linked to the shop in both
 * directions. It is built after the base fixture's shop exists and released before the base tears
 * that shop down.
 */
#pragma once

// The trade core's suite database and business object, with its goods
// service initialised.

#include "goods/ShopLabel.h"
#include "trade/TradeCoreInstalled.h"

#include <memory>
#include <string_view>

class GoodsFixture : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
    }
    void TearDown() override {
        goods.reset();
        TradeCoreFixture::TearDown();
    }
    void setting(std::string_view section, std::string_view key, int type, std::string_view v) {
        // Clears the old value first, matching without regard to case.
        exec("DELETE FROM CommonSetting WHERE Upper(Section) = Upper(:S) AND Upper(VarName) = Upper(:K)",
             {{"S", qx::db::Value(std::string(section))}, {"K", qx::db::Value(std::string(key))}});
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, type, v, "test"));
    }

    std::unique_ptr<TShopLabel> goods;
};
