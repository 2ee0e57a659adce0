#pragma once

// The fixture of the tests of the business object's loading of the common
// settings, shared by the trade core's tests and those that need the
// subsystems installed (tests/trade/integration).

#include "trade/core/Shop.h"
#include "core/data/MainConnectionName.h"
#include "trade/core/TradeCoreFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/ReportVariables.h"
#include <gtest/gtest.h>

struct Stored {
    bool found = false;
    int type = -1;
    std::string value, note;
};

class ShopLoadTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        SetSettingSecretKey(std::string(32, 's'));
    }
    static void TearDownTestSuite() {
        SetSettingSecretKey("");
        TradeCoreFixture::TearDownTestSuite();
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM Shops");
        answer = 2;  // no new price columns unless a test says so
    }
    static Stored stored(std::string_view section, std::string_view key) {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT VarType, VarValue, VarNote FROM CommonSetting WHERE Section = :S AND VarName = :N");
        q.ParamByName("S") = qx::db::Value(UpperCaseRus(section));
        q.ParamByName("N") = qx::db::Value(UpperCaseRus(key));
        const TSelectedRows rows = OpenRows(q);
        Stored s;
        if (rows.Empty()) return s;
        s.found = true;
        s.type = static_cast<int>(rows.Rows[0][0].asInt64());
        s.value = rows.Rows[0][1].asString();
        s.note = rows.Rows[0][2].asString();
        return s;
    }
    void set(std::string_view section, std::string_view key, int type, std::string_view value) {
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, type, value, "test"));
    }
};
