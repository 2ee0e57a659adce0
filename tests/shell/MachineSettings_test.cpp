/*
 * Checks how the machine's ini file is turned into the error, temporary, report and log folders,
 * and when missing folders are created. The first test runs a table of key combinations through
 * ReadDirectorySettings and compares the resulting paths. The second follows one home folder
 * through a refused and then an accepted offer to create folders. Both replace the message handler
 * through a scoped object, so the answer to a question is fixed in advance and its text can be
 * examined.
 */
#include "shell/MachineSettings.h"

#include "core/data/csDialog.h"
#include "platform/os/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Answers the questions with `answer` and records them.
struct Questions {
    // The handler captures this, so the object must stay where it was built until its destructor
    // puts the previous handler back.
    explicit Questions(int answer) {
        previous = SetMessageHandler([this, answer](const MessageRequest& r) {
            asked.push_back(r.text);
            return answer;
        });
    }
    ~Questions() { SetMessageHandler(previous); }
    std::vector<std::string> asked;
    MessageHandler previous;
};

TEST(MachineSettings, FoldersFollowTheirKeysAndDefaultsUnderTheHome) {
    qx::test::TempDir dir;
    // Ends in a separator because the expected paths are made by plain concatenation.
    const std::string home = dir.path().string() + "/";
    struct Case {
        // Each entry is section, key, value, in the order WriteString takes them.
        std::vector<std::array<const char*, 3>> keys;
        std::string errors, temp, reports, logs;
    };
    const Case cases[] = {
        {{}, home + "Errors/", home + "temp/", home + "REPORTS/", home + "LOGS/"},
        {{{{"PROTOKOLS", "ERROR_DIR", "/var/err"}}, {{"COMMON", "ERRORS", "/unused"}}, {{"COMMON", "TEMP", "/var/tmpq"}}},
         "/var/err/", "/var/tmpq/", home + "REPORTS/", home + "LOGS/"},
        // Relative folders lie under the home; TEMP_DIR wins over TEMP.
        {{{{"COMMON", "ERRORS", "Ошибки"}}, {{"COMMON", "TEMP_DIR", "tmp"}}, {{"COMMON", "TEMP", "/unused"}},
          {{"COMMON", "REPORTS", "Отчеты"}}},
         home + "Ошибки/", home + "tmp/", home + "Отчеты/", home + "LOGS/"},
        // LOG_DIR set to the home itself behaves as unset: LOGS decides.
        {{{{"PROTOKOLS", "LOG_DIR", home.c_str()}}, {{"COMMON", "LOGS", "Журналы"}}}, home + "Errors/", home + "temp/",
         home + "REPORTS/", home + "Журналы/"},
        {{{{"PROTOKOLS", "LOG_DIR", "logs2"}}}, home + "Errors/", home + "temp/", home + "REPORTS/", home + "logs2/"},
        // Trailing separators are neither doubled nor required; Windows
        // separators become this system's.
        {{{{"PROTOKOLS", "ERROR_DIR", "/var/err//"}}, {{"COMMON", "TEMP_DIR", "C:\\Shop\\Temp\\"}},
          {{"PROTOKOLS", "LOG_DIR", "/var/log/quaxel"}}},
         "/var/err/", "/Shop/Temp/", home + "REPORTS/", "/var/log/quaxel/"},
        // An empty ERROR_DIR leaves the choice to ERRORS.
        {{{{"PROTOKOLS", "ERROR_DIR", "  "}}, {{"COMMON", "ERRORS", "/var/errors"}}}, "/var/errors/", home + "temp/",
         home + "REPORTS/", home + "LOGS/"},
    };
    for (const auto& c : cases) {
        // Removed before the ini is opened, so keys of the previous row cannot leak into this one;
        // on the first pass there is nothing to remove, which is no error.
        fs::remove(dir / "Setting.ini");
        qx::os::IniFile ini(dir / "Setting.ini");
        for (const auto& k : c.keys) ini.WriteString(k[0], k[1], k[2]);
        Questions ok(2);  // "Отмена": nothing is made
        const TDirectorySettings d = ReadDirectorySettings(ini, home);
        EXPECT_EQ(d.ErrorDir, c.errors);
        EXPECT_EQ(d.TempDir, c.temp);
        EXPECT_EQ(d.ReportsDir, c.reports);
        EXPECT_EQ(d.LogDir, c.logs);
        EXPECT_FALSE(d.WriteDestroyLog);
    }
}

TEST(MachineSettings, MissingErrorAndTempFoldersAreMadeOnlyWhenTheUserSaysOk) {
    qx::test::TempDir dir;
    const std::string home = dir.path().string() + "/";
    qx::os::IniFile ini(dir / "Setting.ini");
    {
        // Answer 2 declines. The block ends before the accepting handler is installed, so the two
        // handlers are restored in reverse order.
        Questions cancel(2);
        const TDirectorySettings d = ReadDirectorySettings(ini, home);
        // One question for the error folder and one for the temporary folder; a fatal assertion,
        // since asked[0] is read next.
        ASSERT_EQ(cancel.asked.size(), 2u);
        EXPECT_EQ(cancel.asked[0], "Каталог < " + home + "Errors/ > не существует.Создать каталог?");
        EXPECT_FALSE(fs::exists(d.ErrorDir));
        EXPECT_FALSE(fs::exists(d.TempDir));
        // The log folder is made without asking.
        EXPECT_TRUE(fs::is_directory(d.LogDir));
    }
    // The refusal left both folders missing, so the second read has to offer them again, and
    // answer 1 creates them.
    Questions ok(1);
    ini.WriteString("PROTOKOLS", "WRITEDESTROYLOG", "1");
    const TDirectorySettings d = ReadDirectorySettings(ini, home);
    EXPECT_TRUE(fs::is_directory(d.ErrorDir));
    EXPECT_TRUE(fs::is_directory(d.TempDir));
    EXPECT_TRUE(d.WriteDestroyLog);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(d.DestroyLogFile.rfind(d.LogDir + "DESTROY_PROTOCOLS_", 0), 0u);
    // The time stamp varies from run to run, so only the length is compared, against a pattern as
    // long as the real name: 8 date characters, an underscore and 9 time characters.
    EXPECT_EQ(d.DestroyLogFile.size(), (d.LogDir + "DESTROY_PROTOCOLS_ddmmyyyy_hhnnsszzz.txt").size());
}

} // namespace
