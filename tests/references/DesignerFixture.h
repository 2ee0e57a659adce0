#pragma once

// The enterprise database of the reference designer's tests: every
// subsystem's schema, the main connection, a business object with the
// subsystems' services installed, the boxes collected and answered.

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>

class DesignerFixture : public ReferencesFixture {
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
        shop->GenId = &gen;
        shop->User = &user;
        shop->csCommonSetting = &settings;
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable", "UserReportList", "ListReports",
                              "ReestrListFields", "AdditionReestrDoc", "CommonVariables"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        shop.reset();
        csCommonSetting = nullptr;
        ReferencesFixture::TearDown();
    }
    static int intValue(const std::string& sql, const TSqlParamValues& params = {}) {
        const qx::db::Value v = value(sql, params);
        return v.isNull() ? 0 : int(v.asInt64());
    }

    int answer = 1;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<TShop> shop;
};
