/*
 * Runs the loading of the payment order settings against a test database and checks what is
 * stored, in what order, and what the service object then holds. Both tests put rows into the
 * settings table first, then call LoadSettingsAndModules, then look at the rows or at
 * TPayOrderSettings. The order matters, since the values a test expects must be stored before the
 * load that reads them.
 */
#include "payments/PayOrderSettings.h"

#include "trade/SettingsPartFixture.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

class PayOrderSettingsTest : public SettingsPartTest {};

TEST_F(PayOrderSettingsTest, ReadOnlyWhereSwitchedOnThenCreatedWithDefaultsAndCaptionsInTheirOldPlace) {
    // The first load runs without the section's IDOPERS row, and isCommonNumber must not appear in
    // the table.
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(settingRow("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isCommonNumber").Empty());
    exec("DELETE FROM CommonSetting");  // a new database where it is switched on
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", nullptr, skTableSet, "12", "x"));
    shop->LoadSettingsAndModules();
    const char* const section = "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ";
    // This Id is the lower bound for the rows below. The helper returns the Id it reached, so last
    // can be compared with the next section's row afterwards.
    int64_t last = settingRow(section, "IDREESTRFIELDS").Rows.at(0)[0].asInt64();
    ASSERT_NO_FATAL_FAILURE(last = expectStoredInOrder(
        {
            {section, "isCommonNumber", "Нет", "Единая нумерация в пределах года"},
            {section, "isOnly2LinePrimInPlatBank", "Нет", "Вводить только две строки примечания в ПП"},
            {section, "isUseSprAccount", "Нет", "Использовать для реквизитов справочник расчетных счетов"},
            {section, "idDefaultPol", "0", "Получатель \"по умолчанию\""},
            {section, "NDocByIdSubject", "Нет", "Сквозная нумерация по СХ"},
            {section, "KindPlat", "Почтой,Электронно,Телеграфом", "Варианты \"Вида платежа\" (через запятую)"},
        },
        last));
    // The closing bound: the six rows must lie between IDREESTRFIELDS and this setting of another
    // section.
    EXPECT_LT(last, settingRow("РЕВИЗИЯ", "AUTOADD_ONLY_NOTZEROLABEL").Rows.at(0)[0].asInt64());
    const TPayOrderSettings& s = shop->Service<TPayOrderSettings>();
    EXPECT_FALSE(s.isCommonNumber);
    EXPECT_EQ(s.idDefaultPol, 0);
}

TEST_F(PayOrderSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", nullptr, skTableSet, "12", "x"));
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isCommonNumber", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "idDefaultPol", nullptr, skTableValue, "12", "x"));
    shop->LoadSettingsAndModules();
    const TPayOrderSettings& s = shop->Service<TPayOrderSettings>();
    EXPECT_TRUE(s.isCommonNumber);
    EXPECT_EQ(s.idDefaultPol, 12);
    const std::vector<std::string> names = editorKeys("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    // The editor's keys are compared in capitals, although the setting was stored as
    // isCommonNumber.
    EXPECT_NE(std::find(names.begin(), names.end(), "ISCOMMONNUMBER"), names.end());
}

} // namespace
