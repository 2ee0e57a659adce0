#pragma once

// The fixture of the tests of the objects of accounting, shared by the trade
// core's tests and those that need the subsystems installed
// (tests/trade/integration).

#include "trade/core/TypeOperSetting.h"
#include "trade/core/TradeCoreFixture.h"
#include "core/data/SelectRows.h"

class TypeOperSettingTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM TreeTask WHERE Id > 200");
    }
    static void addObject(int id, const std::string& code, const std::string& name, const std::string& more = "",
                          const std::string& values = "") {
        exec("INSERT INTO Type_oper (Id, Code, Name, Status" + more + ") VALUES (:Id, :Code, :Name, 0" + values + ")",
             {{"Id", qx::db::Value(id)}, {"Code", qx::db::Value(code)}, {"Name", qx::db::Value(name)}});
    }
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
};
