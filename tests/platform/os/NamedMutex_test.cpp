/*
 * Checks a named lock backed by a file, first between two objects of one process and then between
 * processes made with fork. Each case that takes a lock works in a temporary folder of its own, so
 * cases do not meet over one lock file. A child reports what it saw through its exit code.
 */
#include "platform/os/NamedMutex.h"

#include "platform/os/Folders.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx::os;

namespace {

const char* const kName = "{EC5AACCB-84EC-426D-BCD0-4EC7351A2269}Анна";

// Runs `body` in a child process and returns its exit code.
template <class Body>
int inChild(Body body)
{
    const pid_t pid = fork();
    // _exit skips static destructors and exit handlers and keeps the child from running on into
    // the parent's remaining tests.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedMutex, SecondHolderSeesItTakenUntilTheFirstGoesAway)
{
    qx::test::TempDir dir;
    auto first = std::make_unique<NamedMutex>(kName, dir.path().string());
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(first->owned());

    NamedMutex second(kName, dir.path().string());
    std::string error;
    EXPECT_FALSE(second.tryLock(error));
    EXPECT_NE(error.find("held by another process"), std::string::npos) << error;
    EXPECT_FALSE(second.owned());

    // No unlock() here: destroying the holder must be enough to free the name for an object that
    // was refused before.
    first.reset();
    EXPECT_TRUE(second.tryLock(error)) << error;
}

TEST(NamedMutex, AnotherProcessSeesItTaken)
{
    qx::test::TempDir dir;
    const std::string folder = dir.path().string();
    NamedMutex held(kName, folder);
    ASSERT_TRUE(held.tryLock());
    EXPECT_EQ(inChild([&] { return NamedMutex(kName, folder).tryLock() ? 1 : 0; }), 0);
    EXPECT_EQ(inChild([&] { return NamedMutex("other name", folder).tryLock() ? 1 : 0; }), 1);
    held.unlock();
    EXPECT_EQ(inChild([&] { return NamedMutex(kName, folder).tryLock() ? 1 : 0; }), 1);
}

TEST(NamedMutex, EndedProcessLeavesItFree)
{
    qx::test::TempDir dir;
    const std::string folder = dir.path().string();
    // The child takes the lock and ends without releasing it.
    EXPECT_EQ(inChild([&] {
                  // Static, because a plain local would be destroyed when the lambda returns and
                  // could release the lock itself. Here only the end of the process can free it.
                  static NamedMutex leaked(kName, folder);
                  return leaked.tryLock() ? 1 : 0;
              }),
              1);
    NamedMutex mutex(kName, folder);
    EXPECT_TRUE(mutex.tryLock());
}

TEST(NamedMutex, NameStaysInsideItsFolder)
{
    qx::test::TempDir dir;
    NamedMutex odd("../../etc/x\\y", dir.path().string());
    EXPECT_EQ(std::filesystem::path(odd.lockFilePath()).parent_path(), dir.path());
    EXPECT_TRUE(odd.tryLock());
    EXPECT_TRUE(std::filesystem::exists(odd.lockFilePath()));

    // With no folder given the file goes to tempFolder(), and the "Global\" prefix does not reach
    // the file name.
    NamedMutex global("Global\\{F638B7F0-9AC4-4130-A804-8E3E809F7FAC}");
    EXPECT_EQ(global.lockFilePath(), tempFolder() + "quaxel-{F638B7F0-9AC4-4130-A804-8E3E809F7FAC}.lock");
}

TEST(NamedMutex, MissingFolderIsReportedNotThrown)
{
    NamedMutex mutex("x", "/no/such/folder");
    std::string error;
    EXPECT_FALSE(mutex.tryLock(error));
    EXPECT_NE(error.find("/no/such/folder"), std::string::npos);
}

} // namespace
