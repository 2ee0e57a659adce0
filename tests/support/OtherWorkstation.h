#pragma once

// A second workstation on the test's database: its own attachment, key
// generator, common settings and business object, so what it locks or
// writes is seen by the first as another user's.

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <string>

namespace qx::test {

struct OtherWorkstation {
    TqxSqlConnection connection{"OtherWorkstation"};
    TGenId gen;
    TcsCommonSetting settings;
    // Before the business object, which may use it to its end.
    TUser user;
    TShop shop;
    explicit OtherWorkstation(const TqxSqlConnection& First) {
        connection.Params = First.Params;
        connection.Open();
        gen.DataBaseName = "OtherWorkstation";
        settings.DatabaseName = "OtherWorkstation";
        settings.GenId = &gen;
        shop.SetDatabaseName("OtherWorkstation");
        shop.MainDatabase = &connection;
        shop.GenId = &gen;
        shop.csCommonSetting = &settings;
    }
    // Signed in as account 1 on the computer named.
    void SignIn(const std::string& Computer) {
        user.DataBaseName = "OtherWorkstation";
        user.ComputerName = Computer;
        user.UserId = 1;
        shop.User = &user;
        shop.ComputerName = Computer;
    }
};

} // namespace qx::test
