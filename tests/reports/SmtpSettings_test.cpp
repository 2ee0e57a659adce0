/*
 * Checks how the shop's settings loader creates and reads mail settings and the report editing
 * right. Each test arranges rows in the settings database, calls LoadSettingsAndModules and then
 * looks at the result from two sides: the CommonSetting rows and the service object filled from
 * them. Values have to be stored before that call, because the service is examined as the load
 * left it. Row order is judged by Id.
 */
#include "reports/SmtpSettings.h"

#include "trade/SettingsPartFixture.h"
#include "core/data/Module.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

class SmtpSettingsTest : public SettingsPartTest {};

TEST_F(SmtpSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {"SMTP", "SMTSERVER", "", "Сервер SMTP"},
        {"SMTP", "SMTPLOGIN", "", "Имя пользователя сервиса SMTP"},
        {"SMTP", "SMTPSenderEmail", "", "Обратный адрес отправителя SMTP"},
    }));
    // Between the sections the trade core reads before and after them.
    const int64_t first = settingRow("SMTP", "SMTSERVER").Rows[0][0].asInt64();
    // A smaller Id means an earlier insert, so SMSSENDERNAME, SMTSERVER and FTP_SERVER must have
    // been created in that order.
    EXPECT_LT(value("SELECT Id FROM CommonSetting WHERE VarName = 'SMSSENDERNAME'").asInt64(), first);
    EXPECT_GT(value("SELECT Id FROM CommonSetting WHERE VarName = 'FTP_SERVER'").asInt64(), first);
    EXPECT_FALSE(settingRow("SMTP", "SMTPPass").Empty());
    const TSmtpSettings& s = shop->Service<TSmtpSettings>();
    EXPECT_EQ(s.SMTSERVER, "");
    EXPECT_EQ(s.SMTPPass, "");
}

TEST_F(SmtpSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    // Stored ahead of the load, so the service must show this value and not the empty default.
    ASSERT_TRUE(settings.AddSetting("SMTP", "SMTSERVER", nullptr, skString, "mail.example:2525", "x"));
    ASSERT_TRUE(settings.AddSetting("SMTP", "SMTPSenderEmail", nullptr, skString, "shop@example.com", "x"));
    shop->LoadSettingsAndModules();
    const TSmtpSettings& s = shop->Service<TSmtpSettings>();
    EXPECT_EQ(s.SMTSERVER, "mail.example:2525");
    EXPECT_EQ(s.SMTPSenderEmail, "shop@example.com");
    const std::vector<std::string> names = editorKeys("SMTP");
    // The editor's key is in capitals although the row was added as SMTPSenderEmail.
    EXPECT_NE(std::find(names.begin(), names.end(), "SMTPSENDEREMAIL"), names.end());
}

// The right to edit a prepared report: read in its old place, and the
// module's condition follows it.
TEST_F(SmtpSettingsTest, TheRightToEditAPreparedReportIsTheConditionOfItsNode) {
    shop->LoadSettingsAndModules();
    const TSelectedRows row = SelectRows(MainConnectionName,
                                         "SELECT Id, VarValue, VarNote FROM CommonSetting WHERE VarName = "
                                         "'RIGHTSONMODIFYREPORT'");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Rows[0][1].asString(), "Нет");
    EXPECT_EQ(row.Rows[0][2].asString(), "Проверять права доступа для редактирования подготовленного отчета");
    EXPECT_LT(value("SELECT Id FROM CommonSetting WHERE VarName = 'USEINSERTDOC'").asInt64(),
              row.Rows[0][0].asInt64());
    EXPECT_LT(row.Rows[0][0].asInt64(), value("SELECT Id FROM CommonSetting WHERE VarName = 'ISUSEBUDGET'").asInt64());
    // The default "Нет" reads as false, so the condition is absent here.
    EXPECT_FALSE(qx::modules::HoldingConditions(*shop).contains("RightsOnModifyReport"));

    ASSERT_TRUE(settings.WriteValue("ПЕЧАТНЫЕ ФОРМЫ", "RightsOnModifyReport", "Да", ""));
    // The changed row takes effect through a second load, which refreshes both the service and the
    // set of holding conditions.
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TPrintFormSettings>().RightsOnModifyReport);
    EXPECT_TRUE(qx::modules::HoldingConditions(*shop).contains("RightsOnModifyReport"));
}

} // namespace
