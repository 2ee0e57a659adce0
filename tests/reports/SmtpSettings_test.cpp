#include "reports/SmtpSettings.h"

#include "trade/SettingsPartFixture.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/SettingsEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SmtpSettingsTest : public SettingsPartTest {
protected:
    static TSelectedRows smtpRow(std::string_view key) {
        return settingRow("SMTP", key);
    }
};

TEST_F(SmtpSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    struct Row {
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"SMTSERVER", "", "Сервер SMTP"},
        {"SMTPLOGIN", "", "Имя пользователя сервиса SMTP"},
        {"SMTPSenderEmail", "", "Обратный адрес отправителя SMTP"},
    };
    int64_t previous = 0;
    for (const Row& r : rows) {
        const TSelectedRows found = smtpRow(r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = found.Rows[0][0].asInt64();
    }
    // Between the sections the trade core reads before and after them.
    const int64_t first = smtpRow("SMTSERVER").Rows[0][0].asInt64();
    EXPECT_LT(value("SELECT Id FROM CommonSetting WHERE VarName = 'SMSSENDERNAME'").asInt64(), first);
    EXPECT_GT(value("SELECT Id FROM CommonSetting WHERE VarName = 'FTP_SERVER'").asInt64(), first);
    EXPECT_FALSE(smtpRow("SMTPPass").Empty());
    const TSmtpSettings& s = shop->Service<TSmtpSettings>();
    EXPECT_EQ(s.SMTSERVER, "");
    EXPECT_EQ(s.SMTPPass, "");
}

TEST_F(SmtpSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("SMTP", "SMTSERVER", nullptr, skString, "mail.example:2525", "x"));
    ASSERT_TRUE(settings.AddSetting("SMTP", "SMTPSenderEmail", nullptr, skString, "shop@example.com", "x"));
    shop->LoadSettingsAndModules();
    const TSmtpSettings& s = shop->Service<TSmtpSettings>();
    EXPECT_EQ(s.SMTSERVER, "mail.example:2525");
    EXPECT_EQ(s.SMTPSenderEmail, "shop@example.com");
    const std::vector<std::string> names = editorKeys("SMTP");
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
    EXPECT_FALSE(qx::modules::HoldingConditions(*shop).contains("RightsOnModifyReport"));

    ASSERT_TRUE(settings.WriteValue("ПЕЧАТНЫЕ ФОРМЫ", "RightsOnModifyReport", "Да", ""));
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TPrintFormSettings>().RightsOnModifyReport);
    EXPECT_TRUE(qx::modules::HoldingConditions(*shop).contains("RightsOnModifyReport"));
}

} // namespace
