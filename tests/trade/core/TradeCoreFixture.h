#pragma once

// A fresh enterprise database for a suite, with "RADerovi" open as the main
// connection, a TShop bound to it and the boxes shown during a test
// collected instead of shown. The database is a copy of the program's own
// empty enterprise database, which the build makes with every module's
// schema: the trade core's tests link none of the subsystems above it, and
// the business object works without their services unless a test program
// installs them (tests/trade/integration).

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "users/User.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TradeCoreFixture : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase("test.fdb", qx::test::FirebirdDatabase::CopyOf{made});
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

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
    void TearDown() override {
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
    // The stored setting of the section and key (either case): its Id,
    // VarValue, VarNote and VarType, or no row.
    static TSelectedRows settingRow(std::string_view section, std::string_view key) {
        return SelectRows(MainConnectionName,
                          "SELECT Id, VarValue, VarNote, VarType FROM CommonSetting WHERE Section = :S AND VarName = :N",
                          {{"S", qx::db::Value(UpperCaseRus(section))}, {"N", qx::db::Value(UpperCaseRus(key))}});
    }
    // The stored setting's Id, or -1 when it is not stored.
    static int64_t settingId(std::string_view section, std::string_view key) {
        const TSelectedRows row = settingRow(section, key);
        return row.Empty() ? -1 : row.Rows[0][0].asInt64();
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<TShop> shop;
};
