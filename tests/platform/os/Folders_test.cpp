#include "platform/os/Folders.h"

#include "ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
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
    {
        // A relative home is fixed against the current folder once.
        ScopedEnvironment home("QUAXEL_HOME", "shop/../Магазин");
        EXPECT_EQ(programHomeFolder(), (std::filesystem::current_path() / "Магазин/").string());
    }
    ScopedEnvironment unset("QUAXEL_HOME", nullptr);
    // The test program's folder holds no settings file: the user's own.
    ScopedEnvironment user("HOME", "/home/кассир");
    EXPECT_EQ(programHomeFolder(), "/home/кассир/quaxel/");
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

TEST(Folders, PrivateRuntimeFolderIsTheUsersOwnAndClosedToOthers)
{
    const std::filesystem::path base = std::filesystem::path(tempFolder()) / ("quaxel-private-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", base.c_str());
        const std::string folder = privateRuntimeFolder("firebird");
        EXPECT_EQ(folder, (base / "firebird/").string());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // An existing folder opened to others is closed again.
        ::chmod(folder.c_str(), 0777);
        EXPECT_EQ(privateRuntimeFolder("firebird"), folder);
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A file in the way is refused.
        std::FILE* f = std::fopen((base / "taken").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_THROW(privateRuntimeFolder("taken"), std::runtime_error);
    }
    {
        // Without a runtime folder: the temp folder, with the user id in the name.
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
        const std::string folder = privateRuntimeFolder("quaxel-test-private");
        EXPECT_EQ(folder, tempFolder() + "quaxel-test-private-" + std::to_string(geteuid()) + "/");
        std::filesystem::remove(folder);
    }
    std::filesystem::remove_all(base);
}

} // namespace
