#include "platform/os/Desktop.h"

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace qx::os;
using namespace std::chrono_literals;

namespace {

std::string readRecord(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stand-in opener that records the arguments it gets, one a line, and
// ends with the given code.
class DesktopOpenTest : public ::testing::Test {
protected:
    qx::test::TempDir dir;
    std::filesystem::path record = dir / "args.txt";

    std::string opener(int exitCode, const char* extra = "")
    {
        const auto script = dir / ("opener" + std::to_string(exitCode));
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\n"
                              << extra << "exit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script.string();
    }
};

TEST_F(DesktopOpenTest, LinkArrivesAsOneUntouchedArgument)
{
    const std::string link = "https://example.com/a?b=1&c=$(touch x);rm -rf ~ `id`";
    std::string error;
    ASSERT_TRUE(openWithDesktop(link, error, {.opener = opener(0)})) << error;
    EXPECT_EQ(readRecord(record), "1\n" + link + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(DesktopOpenTest, WindowsStylePathOpensTheFileAsAnAbsolutePath)
{
    std::ofstream(dir / "Счёт 1.xls") << "x";
    std::string error;
    const std::string written = dir.path().string() + "\\Счёт 1.xls";
    ASSERT_TRUE(openWithDesktop(written, error, {.opener = opener(0)})) << error;
    EXPECT_EQ(readRecord(record), "1\n" + (dir / "Счёт 1.xls").string() + "\n");
}

TEST_F(DesktopOpenTest, FileNameStartingWithDashIsNotAnOption)
{
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::ofstream("--help") << "x";
    std::string error;
    const bool opened = openWithDesktop("--help", error, {.opener = opener(0)});
    std::filesystem::current_path(old);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(readRecord(record), "1\n" + (dir / "--help").string() + "\n");
}

TEST_F(DesktopOpenTest, FailuresReturnFalseWithAnErrorText)
{
    std::string error;
    EXPECT_FALSE(openWithDesktop((dir / "missing.pdf").string(), error, {.opener = opener(0)}));
    EXPECT_NE(error.find("missing.pdf"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(record)); // the opener never ran

    EXPECT_FALSE(openWithDesktop("", error, {.opener = opener(0)}));
    EXPECT_FALSE(error.empty());

    EXPECT_FALSE(openWithDesktop("https://example.com", error, {.opener = "/no/such/xdg-open"}));
    EXPECT_NE(error.find("/no/such/xdg-open"), std::string::npos);

    EXPECT_FALSE(openWithDesktop("https://example.com", error, {.opener = opener(4)}));
    EXPECT_NE(error.find("code 4"), std::string::npos) << error;
}

TEST_F(DesktopOpenTest, OpenerThatKeepsRunningCountsAsOpened)
{
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(openWithDesktop("mailto:shop@example.com", error,
                                {.opener = opener(0, "sleep 3\n"), .waitForResult = 100ms}))
        << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(DesktopOpener, FoundOnlyAtAnAbsolutePath)
{
    const std::string found = findDesktopOpener();
    if (!found.empty()) {
        EXPECT_EQ(found.front(), '/');
    }
}

} // namespace
