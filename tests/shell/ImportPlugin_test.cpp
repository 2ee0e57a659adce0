/*
 * Checks how the import plugin loader turns a user's rights into a number, refuses a library it
 * will not load, and hands that number to a loaded one. The fixture swaps in a message handler
 * that records box texts, so refusals are asserted as text. The loading test runs a real test
 * library, whose own call log shows the order of calls.
 */
#include "shell/ImportPlugin.h"

#include "core/data/csDialog.h"
#include "users/User.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::string pluginLog(void* handle) {
    // dlsym gives null when the symbol is absent, which reads as an empty log. Returning
    // std::string copies the text, so it outlives the library.
    auto log = reinterpret_cast<const char* (*)()>(dlsym(handle, "TestImportPluginLog"));
    return log ? log() : "";
}

class ImportPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }
    MessageHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(ImportPluginTest, RightsMaskTable) {
    struct Case {
        const char* rights;
        // The mask is a decimal sum: 309 adds 1, 350 adds 10 and 359 adds 100, so 309 with 359
        // gives 101.
        int mask;
    } cases[] = {{"", 0}, {"3=,309,", 1}, {"3=,350,", 10}, {"3=,309,359,", 101}, {"3=,309,350,359,", 111}};
    for (const Case& c : cases) {
        TUser u;
        u.Rights.SetText(c.rights);
        EXPECT_EQ(ImportRightsMask(u), c.mask) << c.rights;
    }
}

TEST_F(ImportPluginTest, MissingOrUnsafeLibraryGivesItsMessage) {
    qx::test::TempDir dir{"quaxel-plugin"};
    TImportPluginLoader loader;
    loader.LibraryPath = (dir.path() / "QuaxelImport.dll").string();
    // The folder is still empty here, so this is the missing-file case.
    EXPECT_EQ(loader.LoadImportPlugin(1), nullptr);
    // A file others may write is not loaded either.
    std::filesystem::copy_file(qx::test::besideTestProgram(TEST_IMPORT_PLUGIN), loader.LibraryPath);
    ::chmod(loader.LibraryPath.c_str(), 0666);
    EXPECT_EQ(loader.LoadImportPlugin(1), nullptr);
    // Nor a name the system would search for.
    loader.LibraryPath = "QuaxelImport.dll";
    EXPECT_EQ(loader.LoadImportPlugin(1), nullptr);
    // One box per refusal, naming the bare file even when LibraryPath held a full path.
    EXPECT_EQ(boxes, std::vector<std::string>(3, "Не найдена DLL  \"QuaxelImport.dll\"."));
    std::string why;
    EXPECT_FALSE(SafeLibraryFile((dir.path() / "QuaxelImport.dll").string(), why));
}

TEST_F(ImportPluginTest, EveryShowGetsTheCurrentUsersMask) {
    qx::test::TempDir dir{"quaxel-plugin"};
    const std::string path = (dir.path() / "QuaxelImport.dll").string();
    std::filesystem::copy_file(qx::test::besideTestProgram(TEST_IMPORT_PLUGIN), path);
    ::chmod(path.c_str(), 0755);
    ::chmod(dir.path().c_str(), 0755);
    TImportPluginLoader loader;
    loader.LibraryPath = path;
    TUser first, second;
    first.Rights.SetText("3=,309,359,");
    second.Rights.SetText("3=,350,");
    loader.ShowSection(first);
    loader.ShowSection(second);
    ASSERT_NE(loader.LibraryHandle, nullptr);
    // The first show also loads the library, hence init, app, noconn and an extra rights=101; the
    // second only sends its mask, 10, and shows. The log must be read before Unload clears the
    // handle.
    EXPECT_EQ(pluginLog(loader.LibraryHandle), "init;app;noconn;rights=101;rights=101;show;rights=10;show;");
    EXPECT_TRUE(boxes.empty());
    loader.Unload();
    EXPECT_EQ(loader.LibraryHandle, nullptr);
}

} // namespace
