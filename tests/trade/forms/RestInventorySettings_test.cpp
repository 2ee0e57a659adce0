#include "trade/forms/RestInventorySettings.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

namespace {

class RestInventorySettingsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
    }
    static int64_t rowId(std::string_view key) {
        const TSelectedRows rows =
            SelectRows(MainConnectionName, "SELECT Id FROM CommonSetting WHERE Section = :S AND VarName = :N",
                       {{"S", qx::db::Value(UpperCaseRus("КАРТОТЕКА"))}, {"N", qx::db::Value(UpperCaseRus(key))}});
        return rows.Empty() ? -1 : rows.Rows[0][0].asInt64();
    }
};

TEST_F(RestInventorySettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    int64_t previous = rowId("IdSprIn");
    EXPECT_GT(previous, 0);
    for (const char* key : {"RESTInventoryURL", "RESTInventoryConst", "RESTInventoryHotKey", "UseKol0InKart"}) {
        EXPECT_LT(previous, rowId(key)) << key;
        previous = rowId(key);
    }
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'RESTINVENTORYHOTKEY'").asString(),
              "REST. Сочетание клавиш");

    ASSERT_TRUE(settings.WriteValue("КАРТОТЕКА", "RESTInventoryURL", "http://stock.local", ""));
    ASSERT_TRUE(settings.WriteValue("КАРТОТЕКА", "RESTInventoryHotKey", "Ctrl+R", ""));
    shop->LoadSettingsAndModules();
    const TRestInventorySettings& s = shop->Service<TRestInventorySettings>();
    EXPECT_EQ(s.RESTInventoryURL, "http://stock.local");
    EXPECT_EQ(s.RESTInventoryHotKey, "Ctrl+R");
    EXPECT_EQ(s.RESTInventoryConst, "");
}

} // namespace
