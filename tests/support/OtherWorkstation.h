#pragma once

// A second workstation on the test's database: its own attachment, key
// generator, common settings and business object, so what it locks or
// writes is seen by the first as another user's.

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/Shop.h"

namespace qx::test {

struct OtherWorkstation {
    TqxSqlConnection connection{"OtherWorkstation"};
    TGenId gen;
    TcsCommonSetting settings;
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
};

} // namespace qx::test
