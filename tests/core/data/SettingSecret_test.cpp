/*
 * Checks how setting values are encrypted with one key held for the whole process, and how that
 * key is kept in a file. A protected value is bound to both the key and the setting's name, and
 * opening it with either one wrong gives nullopt instead of an exception. Creating or loading a
 * key file also puts its key in force, so the tests clear the key in between to see what a load
 * really did.
 */
#include "core/data/SettingSecret.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The key is global and would leak into the next test. A destructor clears it even when a failed
// ASSERT leaves the test early.
struct KeyReset {
    ~KeyReset() { SetSettingSecretKey(""); }
};

TEST(SettingSecret, ASecretOpensOnlyWithItsKeyAndForItsSetting) {
    KeyReset reset;
    SetSettingSecretKey(std::string(32, 'a'));
    const std::string stored = ProtectSettingSecret("пароль", "ПОЧТА,ПАРОЛЬ");
    EXPECT_TRUE(IsProtectedSettingSecret(stored));
    EXPECT_EQ(stored.find("пароль"), std::string::npos);
    EXPECT_NE(stored, ProtectSettingSecret("пароль", "ПОЧТА,ПАРОЛЬ"));  // a fresh nonce each time
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ПАРОЛЬ"), "пароль");
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ДРУГОЙ"), std::nullopt);

    // Changes one character and picks a letter that differs from the one there, so the text is
    // certain to be altered.
    std::string damaged = stored;
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(RevealSettingSecret(damaged, "ПОЧТА,ПАРОЛЬ"), std::nullopt);

    SetSettingSecretKey(std::string(32, 'b'));
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ПАРОЛЬ"), std::nullopt);
    SetSettingSecretKey("");
    EXPECT_EQ(RevealSettingSecret(stored, "ПОЧТА,ПАРОЛЬ"), std::nullopt);
    // Without a key, protecting fails loudly and does not hand back the clear text for storing.
    EXPECT_THROW(ProtectSettingSecret("x", "C"), std::runtime_error);
    // Nothing to hide in an empty secret, and a value from before stays readable.
    EXPECT_EQ(ProtectSettingSecret("", "C"), "");
    EXPECT_EQ(RevealSettingSecret("old clear text", "C"), "old clear text");
}

TEST(SettingSecret, AKeyFileIsCreatedForTheOwnerOnlyNeverOverAnotherAndLoadsAgain) {
    KeyReset reset;
    qx::test::TempDir dir;
    const auto file = dir.path() / "settings.key";
    std::string error;
    // Reading never makes a key of its own.
    EXPECT_FALSE(LoadSettingSecretKeyFile(file, error));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(CreateSettingSecretKeyFile(file, error)) << error;
    EXPECT_TRUE(HasSettingSecretKey());
    const auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // Written under a name of its own and linked into place: nothing else is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    // Protected under the key that creating the file put in force. Opening it after the reload
    // below proves that the file holds this same key.
    const std::string stored = ProtectSettingSecret("s", "C");

    // Depends on the key alone: it is empty without one and the same again after the reload.
    const std::string check = SettingSecretKeyCheck();
    EXPECT_EQ(check.size(), 32u);
    EXPECT_FALSE(CreateSettingSecretKeyFile(file, error));  // the key there stays
    SetSettingSecretKey("");
    EXPECT_EQ(SettingSecretKeyCheck(), "");
    ASSERT_TRUE(LoadSettingSecretKeyFile(file, error)) << error;
    EXPECT_EQ(RevealSettingSecret(stored, "C"), "s");
    EXPECT_EQ(SettingSecretKeyCheck(), check);

    std::ofstream(dir.path() / "bad.key") << "not a key\n";
    // Makes the file private to its owner, so that it is refused for its content and not for its
    // permissions.
    std::filesystem::permissions(dir.path() / "bad.key", std::filesystem::perms::owner_read);
    EXPECT_FALSE(LoadSettingSecretKeyFile(dir.path() / "bad.key", error));
    EXPECT_NE(error.find("не содержит"), std::string::npos) << error;
}

TEST(SettingSecret, AKeyFileThatOthersCanReadIsRefused) {
    KeyReset reset;
    qx::test::TempDir dir;
    const auto file = dir.path() / "settings.key";
    std::string error;
    ASSERT_TRUE(CreateSettingSecretKeyFile(file, error)) << error;
    SetSettingSecretKey("");
    // One extra permission bit at a time, so each is shown to be enough for a refusal. The key was
    // cleared before, so HasSettingSecretKey would reveal one taken from a refused file.
    for (auto extra : {std::filesystem::perms::group_read, std::filesystem::perms::others_read,
                       std::filesystem::perms::others_write}) {
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | extra);
        EXPECT_FALSE(LoadSettingSecretKeyFile(file, error));
        EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
        EXPECT_FALSE(HasSettingSecretKey());
    }
    // Nor is a link to a key somewhere else.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The target has its private permissions back, so the link itself is the reason for the
    // refusal; the last check loads the same file directly.
    std::filesystem::create_symlink(file, dir.path() / "link.key");
    EXPECT_FALSE(LoadSettingSecretKeyFile(dir.path() / "link.key", error));
    EXPECT_TRUE(LoadSettingSecretKeyFile(file, error)) << error;
}

} // namespace
