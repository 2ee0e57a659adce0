#pragma once

// The fixture of the tests of the kinds of movement, shared by the trade
// core's tests and those that need the subsystems installed
// (tests/trade/integration).

#include "trade/core/MovesSetting.h"
#include "trade/core/TradeCoreFixture.h"
#include "core/data/SelectRows.h"

class MovesSettingTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves");
        exec("DELETE FROM TreeTask WHERE Id > 100");
    }
    static void addKind(int id, const std::string& name, const std::string& more = "", const std::string& values = "") {
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove" + more + ") VALUES (:Id, :Name, 0, '+'" + values + ")",
             {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(name)}});
    }
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
    void grantAdministrator() { user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ","); }
};
