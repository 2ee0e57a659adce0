#pragma once

// A fresh enterprise database for a suite (every subsystem's schema on it),
// with "RADerovi" open as the main connection, a TShop bound to it whose
// document service is TShopDoc, and the boxes shown during a test collected
// instead of shown.

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "shell/SubsystemServices.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline const bool documentsHooksInstalled = (InstallTradeCoreHooks(), true);

class DocumentsFixture : public EnterpriseDatabaseFixture {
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
        makeShop();
    }
    void TearDown() override {
        shop.reset();
        csCommonSetting = nullptr;
        SetMessageHandler(previous);
    }
    // A new business object (after a change of the tables it caches).
    void makeShop() {
        shop.reset();
        shop = std::make_unique<TShop>();
        shop->SetDatabaseName(MainConnectionName);
        shop->MainDatabase = conn;
        shop->GenId = &gen;
        shop->User = &user;
        shop->csCommonSetting = &settings;
        shop->ComputerName = user.ComputerName;
    }
    TShopDoc& doc() { return ShopDocOf(*shop); }

    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static qx::db::Value value(const std::string& sql, const TSqlParamValues& params = {}) {
        return SelectOneValue(MainConnectionName, sql, params);
    }
    static TDateTime date(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }

    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<TShop> shop;
};
