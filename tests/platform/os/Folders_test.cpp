#include "platform/os/Folders.h"

#include "ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace qx::os;

namespace {

TEST(Folders, HomeFolderStepsOverATrailingBinFolder)
{
    const struct {
        const char* program;
        const char* home;
    } cases[] = {
        {"/opt/Shop/bin/quaxel", "/opt/Shop/"},
        {"/opt/Shop/BIN/quaxel", "/opt/Shop/"},
        {"/opt/Shop/prog/quaxel", "/opt/Shop/prog/"},
        {"/opt/cabin/quaxel", "/opt/cabin/"}, // a name ending in "bin" is not the bin folder
        {"/opt/bin/Shop/quaxel", "/opt/bin/Shop/"},
        {"/bin/quaxel", "/"},
        {"quaxel", "./"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeFolderForProgram(c.program), c.home) << c.program;
}

TEST(Folders, QuaxelHomeOverridesTheProgramFolder)
{
    {
        ScopedEnvironment home("QUAXEL_HOME", "/srv/shop");
        EXPECT_EQ(programHomeFolder(), "/srv/shop/");
    }
    ScopedEnvironment unset("QUAXEL_HOME", nullptr);
    EXPECT_EQ(programHomeFolder(), homeFolderForProgram(executablePath()));
    EXPECT_TRUE(std::filesystem::is_directory(programHomeFolder()));
}

TEST(Folders, AppDataIsXdgConfigHomeElseDotConfig)
{
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/home/anna/cfg");
        EXPECT_EQ(appDataFolder(), "/home/anna/cfg/");
    }
    ScopedEnvironment home("HOME", "/home/anna");
    {
        ScopedEnvironment relative("XDG_CONFIG_HOME", "cfg"); // not absolute: ignored
        EXPECT_EQ(appDataFolder(), "/home/anna/.config/");
    }
    ScopedEnvironment unset("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(appDataFolder(), "/home/anna/.config/");
}

TEST(Folders, AppDataWithoutHomeIsUnderTheAccountsHome)
{
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment home("HOME", nullptr);
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(appDataFolder(), std::filesystem::path(pw->pw_dir) / ".config/");
}

TEST(Folders, TempAndRuntimeFoldersExistAndEndWithSeparator)
{
    EXPECT_EQ(tempFolder().back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(tempFolder()));
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/no/such/folder");
        EXPECT_EQ(runtimeFolder(), tempFolder());
    }
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", tempFolder().c_str());
    EXPECT_EQ(runtimeFolder(), tempFolder());
}

} // namespace
