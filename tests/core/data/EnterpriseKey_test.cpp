#include "core/data/EnterpriseKey.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "ConnectionFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class EnterpriseKeyTest : public SuiteDatabaseFixture {
protected:
    static void SetUpTestSuite() { OpenSuiteDatabase({}); }
    static void TearDownTestSuite() {
        SetSettingSecretKey("");
        CloseSuiteDatabase();
    }
    qx::test::TempDir dir;
    fs::path workstation(const char* name) {
        fs::create_directories(dir.path() / name);
        return dir.path() / name / "enterprise.key";
    }
};

TEST_F(EnterpriseKeyTest, TheFirstWorkstationMakesTheKeyAndTheOthersUseOnlyThatOne) {
    std::string message;
    const fs::path first = workstation("first");
    ASSERT_TRUE(OpenEnterpriseSettingsKey(MainConnectionName, first, message)) << message;
    const std::string stored = ProtectSettingSecret("тайна", "ПОЧТА,ПАРОЛЬ");
    const std::string check = SettingSecretKeyCheck();
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SettingsKeyCheck FROM Setting WHERE Id = 1").asString(), check);

    // Opened again on the first one: the same key.
    ASSERT_TRUE(OpenEnterpriseSettingsKey(MainConnectionName, first, message)) << message;
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ПАРОЛЬ"), "тайна");

    // A new workstation makes no key of its own: secrets stay closed and it is told why.
    const fs::path second = workstation("second");
    EXPECT_FALSE(OpenEnterpriseSettingsKey(MainConnectionName, second, message));
    EXPECT_NE(message.find("нет ключа предприятия"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(HasSettingSecretKey());

    // With the administrator's copy it opens them.
    fs::copy_file(first, second);
    ASSERT_TRUE(OpenEnterpriseSettingsKey(MainConnectionName, second, message)) << message;
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ПАРОЛЬ"), "тайна");

    // A key of something else is not used (nor would it store secrets others cannot open).
    const fs::path stranger = workstation("stranger");
    std::string error;
    ASSERT_TRUE(CreateSettingSecretKeyFile(stranger, error)) << error;
    EXPECT_FALSE(OpenEnterpriseSettingsKey(MainConnectionName, stranger, message));
    EXPECT_NE(message.find("не подходит"), std::string::npos) << message;
    EXPECT_FALSE(HasSettingSecretKey());
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SettingsKeyCheck FROM Setting WHERE Id = 1").asString(), check);
}

} // namespace
