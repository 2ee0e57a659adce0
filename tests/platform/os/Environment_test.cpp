#include "platform/os/Environment.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace qx::os;

namespace {

TEST(Environment, UserNameIsUsernameVariableElseLoginName)
{
    {
        ScopedEnvironment user("USERNAME", "Анна");
        EXPECT_EQ(userName(), "Анна");
        EXPECT_EQ(windowsEnvironmentVariable("USERNAME"), "Анна");
    }
    ScopedEnvironment unset("USERNAME", nullptr);
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(userName(), pw->pw_name);
    EXPECT_EQ(windowsEnvironmentVariable("USERNAME"), pw->pw_name);
    EXPECT_FALSE(environmentVariable("USERNAME"));
}

TEST(Environment, CurrentUserAccountIsThePasswordDatabaseEntry)
{
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    const UserAccount account = currentUserAccount();
    EXPECT_EQ(account.name, pw->pw_name);
    EXPECT_EQ(account.home, pw->pw_dir);
    // Asked again (as the program does for every line it logs): the same entry.
    EXPECT_EQ(currentUserAccount().name, account.name);
    EXPECT_EQ(currentUserAccount().home, account.home);
}

TEST(Environment, ComputerNameIsComputernameVariableElseShortHostName)
{
    {
        ScopedEnvironment computer("COMPUTERNAME", "SHOP1");
        EXPECT_EQ(computerName(), "SHOP1");
        EXPECT_EQ(windowsEnvironmentVariable("COMPUTERNAME"), "SHOP1");
    }
    ScopedEnvironment unset("COMPUTERNAME", nullptr);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string full(host);
    EXPECT_EQ(computerName(), full.substr(0, full.find('.')));
    EXPECT_FALSE(computerName().empty());
}

TEST(Environment, SessionVariablesAreAbsentUnlessSet)
{
    {
        ScopedEnvironment session("SESSIONNAME", nullptr);
        ScopedEnvironment client("CLIENTNAME", nullptr);
        EXPECT_FALSE(sessionName());
        EXPECT_FALSE(clientName());
        EXPECT_EQ(windowsEnvironmentVariable("CLIENTNAME"), "");
    }
    ScopedEnvironment session("SESSIONNAME", "RDP-Tcp#3");
    ScopedEnvironment client("CLIENTNAME", "PC7");
    EXPECT_EQ(sessionName(), "RDP-Tcp#3");
    EXPECT_EQ(clientName(), "PC7");
}

TEST(Environment, AppdataMapsToTheConfigFolder)
{
    ScopedEnvironment config("XDG_CONFIG_HOME", "/home/anna/cfg/");
    ScopedEnvironment appdata("APPDATA", "C:\\Users\\Anna\\AppData\\Roaming");
    EXPECT_EQ(windowsEnvironmentVariable("APPDATA"), "/home/anna/cfg");
}

TEST(Environment, OtherVariablesReadAsTheyStand)
{
    ScopedEnvironment set("QX_TEST_VALUE", " a b ");
    ScopedEnvironment empty("QX_TEST_EMPTY", "");
    ScopedEnvironment unset("QX_TEST_UNSET", nullptr);
    EXPECT_EQ(environmentVariable("QX_TEST_VALUE"), " a b ");
    EXPECT_EQ(environmentVariable("QX_TEST_EMPTY"), "");
    EXPECT_FALSE(environmentVariable("QX_TEST_UNSET"));
    EXPECT_EQ(windowsEnvironmentVariable("QX_TEST_UNSET"), "");
}

} // namespace
