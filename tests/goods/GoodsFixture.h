#pragma once

// A fresh enterprise database for a suite (every subsystem's schema on it),
// with "RADerovi" open as the main connection, a business object bound to
// it, its goods service initialised, and the boxes shown during a test
// collected instead of shown.

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "shell/SubsystemServices.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline const bool goodsHooksInstalled = (InstallTradeCoreHooks(), true);

class GoodsFixture : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        gen.DataBaseName = MainConnectionName;
        settings.DatabaseName = MainConnectionName;
        settings.GenId = &gen;
        csCommonSetting = &settings;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop = std::make_unique<TShop>();
        shop->SetDatabaseName(MainConnectionName);
        shop->MainDatabase = conn;
        shop->GenId = &gen;
        shop->User = &user;
        shop->csCommonSetting = &settings;
        shop->ComputerName = user.ComputerName;
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
    }
    void TearDown() override {
        goods.reset();
        shop.reset();
        csCommonSetting = nullptr;
        SetMessageHandler(previous);
    }

    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static qx::db::Value value(const std::string& sql, const TSqlParamValues& params = {}) {
        return SelectOneValue(MainConnectionName, sql, params);
    }
    void setting(std::string_view section, std::string_view key, int type, std::string_view v) {
        exec("DELETE FROM CommonSetting WHERE Upper(Section) = Upper(:S) AND Upper(VarName) = Upper(:K)",
             {{"S", qx::db::Value(std::string(section))}, {"K", qx::db::Value(std::string(key))}});
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, type, v, "test"));
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<TShop> shop;
    std::unique_ptr<TShopLabel> goods;
};
