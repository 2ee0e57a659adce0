/*
 * Checks that the cash desk's settings are written to a new database in a fixed order under one
 * section, and that stored values reach the settings object. The fixture's shop loads the
 * settings, which creates the missing rows; the test then changes two rows and loads again.
 */
#include "equipment/CashDeskSettings.h"

#include "core/data/CommonUtil.h"
#include "trade/SettingsPartFixture.h"

namespace {

class CashDeskSettingsTest : public SettingsPartTest {};

TEST_F(CashDeskSettingsTest, ANewDatabaseGetsThemInTheirOldPlaceAndValuesStoredBeforeAreRead) {
    shop->LoadSettingsAndModules();
    const char* const section = "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ";
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {section, "KPM_PRINTCHECKBYIDSUBJECT"},
        {section, "IsHideAskChangeinReturn"},
        {section, "KPM_SHOWONLYMAINCOL"},
        {section, "KPM_LockBarCodeEvent"},
        {section, "KPM_MaxRoundError"},
        {section, "KPM_FreeDisplayText1"},
        {section, "KPM_FreeDisplayText2"},
        {section, "KPM_BeepIfFound"},
    }));
    // In the row, column 1 holds the value as text, column 2 the description and column 3 the
    // kind.
    const TSelectedRows rounding = settingRow(section, "KPM_MaxRoundError");
    EXPECT_EQ(rounding.Rows[0][3].asInt64(), static_cast<int64_t>(skCurrency));
    EXPECT_EQ(rounding.Rows[0][1].asString(), "0.03");
    EXPECT_EQ(rounding.Rows[0][2].asString(), "Максимально допустимая сумма ошибки округления, списываемая как скидка");
    // This reference is kept across the second load, so the reload must refresh the same object.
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
