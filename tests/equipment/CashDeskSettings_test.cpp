#include "equipment/CashDeskSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

namespace {

class CashDeskSettingsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
    }
    static TSelectedRows settingRow(std::string_view key) {
        return SelectRows(
            MainConnectionName,
            "SELECT Id, VarType, VarValue, VarNote FROM CommonSetting WHERE Section = :S AND VarName = :N",
            {{"S", qx::db::Value(UpperCaseRus("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ"))}, {"N", qx::db::Value(UpperCaseRus(key))}});
    }
};

TEST_F(CashDeskSettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    int64_t previous = 0;
    for (const char* key : {"KPM_PRINTCHECKBYIDSUBJECT", "IsHideAskChangeinReturn", "KPM_SHOWONLYMAINCOL",
                            "KPM_LockBarCodeEvent", "KPM_MaxRoundError", "KPM_FreeDisplayText1",
                            "KPM_FreeDisplayText2", "KPM_BeepIfFound"}) {
        const TSelectedRows found = settingRow(key);
        ASSERT_FALSE(found.Empty()) << key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << key;
        previous = found.Rows[0][0].asInt64();
    }
    const TSelectedRows rounding = settingRow("KPM_MaxRoundError");
    EXPECT_EQ(rounding.Rows[0][1].asInt64(), static_cast<int64_t>(skCurrency));
    EXPECT_EQ(rounding.Rows[0][2].asString(), "0.03");
    EXPECT_EQ(rounding.Rows[0][3].asString(), "Максимально допустимая сумма ошибки округления, списываемая как скидка");
    const TCashDeskSettings& s = shop->Service<TCashDeskSettings>();
    EXPECT_EQ(s.KPM_MaxRoundError, StrToMoney("0.03"));
    EXPECT_EQ(s.KPM_FreeDisplayText1, "Свободная касса");

    ASSERT_TRUE(settings.WriteValue("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "IsHideAskChangeinReturn", "Да", ""));
    ASSERT_TRUE(settings.WriteValue("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_FreeDisplayText2", "Добро пожаловать", ""));
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(s.IsHideAskChangeinReturn);
    EXPECT_EQ(s.KPM_FreeDisplayText2, "Добро пожаловать");
}

} // namespace
