/*
 * Loads settings into two TShop objects over one connection and checks that password constants are
 * stored with the password type and read as unassigned through GetConst.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopLoadFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ShopLoadTest, PasswordsAreKeptAsSecretsAndNotGivenToScripts) {
    shop->LoadSettingsAndModules();
    for (const auto& [section, key] : {std::pair{"SMS", "SMSPASS"}, std::pair{"SMTP", "SMTPPass"},
                                       std::pair{"FTP", "FTP_Pass"}})
        EXPECT_EQ(stored(section, key).type, skPassword) << key;
    // Written before the second load, so the new TShop has to pick it up from the settings; the
    // lookup below also uses another letter case.
    ASSERT_TRUE(settings.WriteValue("FTP", "FTP_SERVER", "ftp.example", ""));
    TShop again;
    again.SetDatabaseName(MainConnectionName);
    again.MainDatabase = conn;
    again.User = &user;
    again.csCommonSetting = &settings;
    again.LoadSettingsAndModules();
    EXPECT_EQ(again.GetConst("ftp_server").toString(), "ftp.example");
    EXPECT_FALSE(again.GetConst("FTP_LOGIN").isUnassigned());
    EXPECT_TRUE(again.GetConst("FTP_Pass").isUnassigned());
}

} // namespace
