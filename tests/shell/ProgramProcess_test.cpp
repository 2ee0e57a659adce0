// The real program as a user meets it: first starts in awkward homes,
// starts killed at any moment, moved homes, a second instance and the
// print queue, each with the `quaxel` executable in processes of its own.

#include "core/data/DefineBaseFile.h"
#include "platform/db/Firebird.h"
#include "platform/os/IniFile.h"
#include "shell/ProgramStart.h"
#include "support/BuildPaths.h"
#include "support/FirebirdDatabase.h"

#include "QuaxelProcess.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qx::test::ProcessSandbox;
using qx::test::QuaxelProcess;
using qx::test::runQuaxel;

namespace {

// Compares bytes, so case and blanks count. The outputs and paths searched here are UTF-8.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Options for a run that checks the home and ends by itself. The members stand in order:
// arguments, environment, text for standard input, and one more left empty here.
QuaxelProcess::Options checkIn(const fs::path& home) { return {{"--check"}, {{"QUAXEL_HOME", home.string()}}, {}, {}}; }

// A check on `home` killed with SIGKILL `after` its start.
void startAndKill(ProcessSandbox& sandbox, const fs::path& home, std::chrono::milliseconds after) {
    // SIGKILL cannot be caught, so the program gets no chance to tidy up. The wait makes sure that
    // the process is gone before a next start opens the same files. After a long delay the check
    // may have ended already, which leaves a finished home.
    QuaxelProcess first(sandbox, checkIn(home));
    std::this_thread::sleep_for(after);
    first.signal(SIGKILL);
    first.wait();
}
// Without --check the program opens its window and stays, so callers end it with a signal and then
// wait for it.
QuaxelProcess::Options desktopIn(const fs::path& home) { return {{}, {{"QUAXEL_HOME", home.string()}}, {}, {}}; }

// A home whose path has blanks, Cyrillic and other letters and is long.
fs::path awkwardHome(const ProcessSandbox& sandbox) {
    // The length is counted in bytes. "длинная папка" has 25 in UTF-8 and 26 with its slash, so a
    // shorter start ends between 230 and 255 bytes.
    fs::path home = sandbox.root() / "Документы пользователя" / "Ελληνικά και 中文";
    while (home.string().size() < 230) home /= "длинная папка";
    // No folder is created here: the program has to make the whole path itself.
    return home / "quaxel";
}

// The folder is made first, because some tests write the settings before the program has ever run
// in that home. An existing folder is left as it is.
void writeSetting(const fs::path& home, const std::string& section, const std::string& key, const std::string& value) {
    fs::create_directories(home);
    qx::os::IniFile(home / "Setting.ini").WriteString(section, key, value);
}

// Runs the same home three times: the first start creates the demo, the second must find it
// complete, and the third takes another lock folder.
TEST(ProgramProcess, FirstStartInAnAwkwardHomeMakesTheDemoAndSaysWhere) {
    ProcessSandbox sandbox;
    const fs::path home = awkwardHome(sandbox);
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "first start: the demo enterprise \"Demo\" was created")) << out;
    EXPECT_TRUE(contains(out, "configuration: " + (home / "Demo.DEF").string())) << out;
    EXPECT_TRUE(contains(out, "database: " + (home / "Demo.fdb").string() + " (created)")) << out;
    // The demo's configuration names its database relative to the home.
    std::vector<std::string> lines;
    std::string error;
    // The error text is filled by the reader and printed if the file cannot be read; without its
    // lines the searches below would be pointless.
    ASSERT_TRUE(ReadDefineBaseLines((home / "Demo.DEF").string(), lines, error)) << error;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DATABASE=Demo.fdb"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ReadOnlyTransactionSupported=TRUE"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CustomIsolationLevelSupported=TRUE"), lines.end());

    // out and err now hold the texts of this run, so the missing "first start" line speaks of the
    // second start alone.
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    EXPECT_FALSE(contains(out, "first start")) << out;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;
    // The engine's lock files are in the user's own runtime folder, unless
    // FIREBIRD_LOCK names another.
    struct stat st {};
    ASSERT_EQ(::stat((sandbox.runtime() / "firebird").c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits. 0700 lets
    // nobody but the owner in.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const fs::path chosen = sandbox.root() / "блокировки";
    fs::create_directories(chosen);
    QuaxelProcess::Options options = checkIn(home);
    options.env["FIREBIRD_LOCK"] = chosen.string();
    ASSERT_EQ(runQuaxel(sandbox, options, &out, &err), 0) << out << err;
    // is_empty throws for a folder that is not there, which is one reason to create it before the
    // start. Any entry in it proves that the engine used this folder.
    EXPECT_FALSE(fs::is_empty(chosen));
}

// QUAXEL_HOME is passed empty, so the program has to find its home from its own folder or from
// HOME. That is why the executable is copied into each folder and started there.
TEST(ProgramProcess, HomeIsTheProgramsFolderHoldingTheSettingsElseTheUsersOwn) {
    ProcessSandbox sandbox;
    // A folder named bin, in either case, hands over to its parent if the settings are there; prog
    // keeps them in itself. The last case has the same folder as the first but no settings file,
    // and the home falls back to the user's.
    const struct {
        const char* folder;
        bool settings;  // the settings file is there before the start
        const char* home;
    } cases[] = {
        {"Магазин/bin", true, "Магазин/"},
        {"Магазин/BIN", true, "Магазин/"},
        {"Магазин/prog", true, "Магазин/prog/"},
        {"Магазин/bin", false, "пользователь/quaxel/"},
    };
    for (const auto& c : cases) {
        const fs::path folder = sandbox.root() / c.folder;
        fs::create_directories(folder);
        // What counts is that the file exists before the start. It is written into the home that
        // the case expects.
        if (c.settings) writeSetting(sandbox.root() / c.home, "APPLICATION", "ONLYONEINSTANCE", "0");
        fs::copy_file(qx::test::besideTestProgram(QUAXEL_EXECUTABLE), folder / "quaxel", fs::copy_options::overwrite_existing);
        // The copy has no engine root beside it (an installation has its
        // own, tests/packaging): it is given the build's.
        QuaxelProcess::Options options{{"--check"},
                                       {{"QUAXEL_HOME", ""},
                                        {"HOME", (sandbox.root() / "пользователь").string()},
                                        {"FIREBIRD", qx::test::engineRootFolder()}},
                                       {},
                                       {},
                                       (folder / "quaxel").string()};
        std::string out, err;
        ASSERT_EQ(runQuaxel(sandbox, options, &out, &err), 0) << out << err;
        // The line break after the path is needed: without it "Магазин/" would also be found in
        // "Магазин/bin".
        EXPECT_TRUE(contains(out, "home: " + (sandbox.root() / c.home).string() + "\n")) << c.folder << "\n" << out;
        EXPECT_TRUE(fs::exists(sandbox.root() / c.home / "Demo.DEF")) << c.folder;
        // Both trees go, because settings left by one case would decide the home of the next.
        fs::remove_all(sandbox.root() / "Магазин");
        fs::remove_all(sandbox.root() / "пользователь");
    }
}

// The delays spread over the creation of the demo, from a process that has hardly begun to one
// that may be done. Which step each one hits depends on the machine, so no test line relies on it.
TEST(ProgramProcess, StartsKilledAtAnyMomentAreFinishedByTheNextStart) {
    ProcessSandbox sandbox;
    int round = 0;
    for (auto moment : {20ms, 60ms, 120ms, 250ms, 400ms, 700ms, 1000ms, 1500ms, 2200ms, 3000ms}) {
        // Every delay gets a home of its own, so one broken start cannot help or harm the next
        // round.
        const fs::path home = sandbox.root() / ("дом " + std::to_string(++round));
        startAndKill(sandbox, home, moment);
        std::string out, err;
        // One further start has to be enough; there is no second try.
        ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0)
            << "killed after " << moment.count() << " ms\n" << out << err;
        EXPECT_TRUE(contains(out, "schema: up to date")) << out;
        // The file under this name belongs to a creation under way. If it were still there, the
        // next start would not have finished the work.
        EXPECT_FALSE(fs::exists(home / "Demo.fdb.creating"));
    }
}

// Every setting of a home's database: section, name, kind and value.
std::vector<std::string> settingRows(const fs::path& home) {
    // Reads the file directly, without the program. It needs a home with the demo database in it,
    // and attaching fails if there is none.
    qx::db::ConnectParams p;
    p.database = (home / "Demo.fdb").string();
    qx::db::Attachment att = qx::db::Attachment::attach(p);
    qx::db::Transaction tx(att, {.readOnly = true});
    // The fixed order makes two lists comparable as a whole: a missing, doubled or changed setting
    // shows as a difference.
    qx::db::Statement st(att, "select Section, VarName, VarType, VarValue from CommonSetting order by Section, VarName");
    std::vector<std::string> rows;
    qx::db::Cursor c = st.open(tx);
    // One text per row, such as "SECTION/NAME (TYPE) = VALUE", so a failed comparison prints
    // readable lines.
    while (c.next())
        rows.push_back(c[0].asString() + "/" + c[1].asString() + " (" + c[2].asString() + ") = " + c[3].asString());
    return rows;
}

// A home that was never disturbed gives the expected list. The homes of the killed starts must end
// up with exactly the same one, which also means that no setting may hold the path of its home.
TEST(ProgramProcess, AStartKilledWhileWritingItsSettingsLeavesThemWholeAfterTheNextStart) {
    ProcessSandbox sandbox;
    const fs::path whole = sandbox.root() / "целый";
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, checkIn(whole), &out, &err), 0) << out << err;
    const std::vector<std::string> expected = settingRows(whole);
    // Guards the comparisons below: two empty or barely filled lists would be equal as well.
    ASSERT_GT(expected.size(), 100u);
    // A second start finds every setting and adds or changes none.
    ASSERT_EQ(runQuaxel(sandbox, checkIn(whole), &out, &err), 0) << out << err;
    EXPECT_EQ(settingRows(whole), expected);

    int round = 0;
    // These delays begin later than those for the creation as a whole, since the settings need a
    // database to be written to.
    for (auto moment : {150ms, 300ms, 450ms, 600ms, 900ms}) {
        const fs::path home = sandbox.root() / ("дом " + std::to_string(++round));
        startAndKill(sandbox, home, moment);
        ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0)
            << "killed after " << moment.count() << " ms\n" << out << err;
        // A successful exit is not enough here, as a setting could be absent without stopping the
        // start.
        EXPECT_EQ(settingRows(home), expected) << "killed after " << moment.count() << " ms";
    }
}

TEST(ProgramProcess, UpgradeKilledAtAnyMomentIsFinishedByTheNextStart) {
    ProcessSandbox sandbox;
    // An enterprise of an older installation: its database has none of the
    // program's tables yet.
    qx::test::FirebirdDatabase old("old.fdb");
    // The file is copied in each round, so the engine must have let go of it first.
    old.attachment().detach();
    const fs::path home = sandbox.root() / "home";
    fs::create_directories(home);
    int round = 0;
    for (auto moment : {50ms, 150ms, 300ms, 500ms, 800ms, 1200ms}) {
        // Each round needs a database that has not been upgraded. The copy of the round before is
        // finished by then and would have nothing left to interrupt.
        const fs::path copy = home / ("old" + std::to_string(++round) + ".fdb");
        fs::copy_file(old.params().database, copy);
        // The same configuration is written anew each round and names just the new copy, relative
        // to the home.
        WriteDefineBaseFile((home / "Old.DEF").string(),
                            {"[COMMON]", "[ALIAS]", "ALIAS=Old", "DRIVER=INTRBASE", "LOGIN=0", "[PARAMS]",
                             "[DBEXPRESS_PARAMS]", "DATABASE=" + copy.filename().string()});
        startAndKill(sandbox, home, moment);
        std::string out, err;
        // The first check finishes the upgrade. The second one overwrites out, so "up to date"
        // below is said by a start that had no upgrade left to do.
        ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << moment.count() << " ms\n" << out << err;
        ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
        EXPECT_TRUE(contains(out, "schema: up to date")) << moment.count() << " ms\n" << out;
    }
}

TEST(ProgramProcess, AnUpgradeThatDidNotFinishIsFollowedByARebuiltDatabase) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    // The database is complete and whole; only the mark added next makes the program believe in a
    // broken upgrade. The rebuild can therefore be tested without a damaged file.
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home)), 0);
    // The mark that a killed upgrade leaves beside its database.
    std::ofstream(home / "Demo.fdb.upgrading") << "\n";
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "the database was rebuilt after an upgrade that did not finish")) << out;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;
    // The mark, the new database and the backup are all gone after a good rebuild. A mark left
    // behind would set off the same work at the next start.
    for (const char* left : {"Demo.fdb.upgrading", "Demo.fdb.rebuilt", "Demo.fdb.rebuild.fbk"})
        EXPECT_FALSE(fs::exists(home / left)) << left;
    // The next start has nothing to rebuild.
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    EXPECT_FALSE(contains(out, "rebuilt")) << out;
}

TEST(ProgramProcess, MovedHomeKeepsWorkingAndAMissingDatabaseIsAnErrorNotANewFile) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "старый дом";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home)), 0);
    const fs::path moved = sandbox.root() / "новый дом";
    // The folder moves with configuration and database together, so a name relative to the home
    // still fits while an absolute one would point to the old place.
    fs::rename(home, moved);
    std::string out, err;
    // Started from another current folder: the configuration's relative
    // path is taken from the home, not from there.
    QuaxelProcess::Options options = checkIn(moved);
    options.workingFolder = sandbox.tmp();
    ASSERT_EQ(runQuaxel(sandbox, options, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "database: " + (moved / "Demo.fdb").string())) << out;

    fs::remove(moved / "Demo.fdb");
    // The configuration still names the file, so this is a failed start with exit code 1 and not a
    // first start that may create a demo.
    EXPECT_EQ(runQuaxel(sandbox, options, &out, &err), 1);
    EXPECT_TRUE(contains(err, "Не найден файл базы данных \"" + (moved / "Demo.fdb").string() + "\"")) << err;
    // A new file could turn up in three places: the moved home, the old one, or the current folder
    // if the relative name were taken from there. None of them may have it.
    EXPECT_FALSE(fs::exists(moved / "Demo.fdb"));
    EXPECT_FALSE(fs::exists(home));
    EXPECT_FALSE(fs::exists(sandbox.tmp() / "Demo.fdb"));
    // No line of the terminal is overwritten by a bare carriage return.
    EXPECT_FALSE(contains(err, "\r")) << err;
}

TEST(ProgramProcess, ConfigurationWithoutAliasSectionIsRefused) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home)), 0);
    // Only the section is lacking: the database is in place and named correctly, so the refusal
    // can have no other cause.
    WriteDefineBaseFile((home / "Demo.DEF").string(), {"[DBEXPRESS_PARAMS]", "DATABASE=Demo.fdb"});
    std::string out, err;
    EXPECT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 1);
    EXPECT_TRUE(contains(err, "Ошибка при подключении к базе.")) << err;
    // The start must stop before it gets to the schema of the database.
    EXPECT_FALSE(contains(out, "schema:")) << out;
}

TEST(ProgramProcess, EnterprisesAreAddedAndCreatedFromTheCommandLine) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home)), 0);
    const fs::path elsewhere = sandbox.root() / "базы" / "Магазин.fdb";
    fs::create_directories(elsewhere.parent_path());
    // The file can be copied here because runQuaxel returns the exit code, so the program that
    // made it has already ended.
    fs::copy_file(home / "Demo.fdb", elsewhere);

    std::string out, err;
    // The name has a blank and the database lies outside the home, so both the file name of the
    // configuration and the absolute path are put to the test.
    ASSERT_EQ(runQuaxel(sandbox, {{"--add-enterprise", "Магазин 2", elsewhere.string()}, {{"QUAXEL_HOME", home.string()}}, {}, {}},
                        &out, &err),
              0)
        << out << err;
    EXPECT_TRUE(fs::exists(home / "Магазин 2.DEF"));
    // Adding an enterprise does not select it in this test. LAST_BASE does, and without this line
    // the check could open Demo, which is in the same home.
    writeSetting(home, "LAST_BASE", "NAME", "Магазин 2");
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "enterprise: Магазин 2")) << out;
    EXPECT_TRUE(contains(out, "database: " + elsewhere.string())) << out;

    // A database that is not there is refused; the new one is made on asking.
    EXPECT_EQ(runQuaxel(sandbox, {{"--add-enterprise", "Склад", "нет.fdb"}, {{"QUAXEL_HOME", home.string()}}, {}, {}}, &out,
                        &err),
              1);
    // A refused enterprise leaves no configuration behind, so the same name is free for the
    // creation that follows.
    EXPECT_FALSE(fs::exists(home / "Склад.DEF"));
    ASSERT_EQ(runQuaxel(sandbox, {{"--create-enterprise", "Склад"}, {{"QUAXEL_HOME", home.string()}}, {}, {}}, &out, &err),
              0)
        << out << err;
    writeSetting(home, "LAST_BASE", "NAME", "Склад");
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;
    // Created without a path, the database goes into the home under the name of the enterprise.
    EXPECT_TRUE(contains(out, "database: " + (home / "Склад.fdb").string())) << out;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;
}

#ifdef QUAXEL_WITH_QT

TEST(ProgramProcess, WithoutADisplayThePasswordIsSetFromTheConsoleAndCommandsNameTheirEnterprise) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home), &out, &err), 0) << out << err;

    // No display: the program says how to run unattended instead of aborting.
    QuaxelProcess::Options screen = desktopIn(home);
    // All three are emptied, because the test itself may run with a display or a Qt platform set,
    // and the program would then find a screen.
    screen.env["QT_QPA_PLATFORM"] = "";
    screen.env["DISPLAY"] = "";
    screen.env["WAYLAND_DISPLAY"] = "";
    // A missing display has an exit code of its own, 2, while the other refusals in these tests
    // give 1.
    EXPECT_EQ(runQuaxel(sandbox, screen, &out, &err), 2);
    EXPECT_TRUE(contains(err, "--set-password USER --password-stdin")) << err;

    // The first administrator's password from standard input; the account
    // then logs in unattended.
    QuaxelProcess::Options set{{"--set-password", "ADMIN", "--password-stdin"},
                               {{"QUAXEL_HOME", home.string()}},
                               "пароль администратора\n",
                               {}};
    // The password comes through standard input, closed by a line break. The same text without the
    // break is later used in the credentials file.
    ASSERT_EQ(runQuaxel(sandbox, set, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "password of ADMIN set (Demo)")) << out;
    const fs::path credentials = sandbox.root() / "admin-account";
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before its permissions change and the program reads it.
    std::ofstream(credentials) << "code=ADMIN\npassword=пароль администратора\n";
    ::chmod(credentials.c_str(), 0600);
    // "demo" is written in small letters and must still find Demo.
    QuaxelProcess::Options login{{"--check", "--credentials", credentials.string(), "--enterprise", "demo"},
                                 {{"QUAXEL_HOME", home.string()}},
                                 {},
                                 {}};
    ASSERT_EQ(runQuaxel(sandbox, login, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "login: logged in as ADMIN")) << out;
    // The options stand before the check or after it alike, and before a command.
    QuaxelProcess::Options before = login;
    // Starts from a copy of login and changes only the arguments, so the environment is the same
    // and a difference can come from their order alone.
    before.args = {"--credentials", credentials.string(), "--check", "--enterprise", "demo"};
    ASSERT_EQ(runQuaxel(sandbox, before, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "login: logged in as ADMIN")) << out;
    before.args = {"HELP", "--credentials", credentials.string()};
    ASSERT_EQ(runQuaxel(sandbox, before, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "quaxel EXECUTE ~/quaxel/tasks.qx")) << out;
    EXPECT_FALSE(contains(out, ".exe")) << out;
    // An account that is not there, an enterprise that is not there.
    set.args[1] = "NOBODY";
    // Only the account name was exchanged; the password and the home are still the ones that
    // worked above.
    EXPECT_EQ(runQuaxel(sandbox, set, &out, &err), 1);
    EXPECT_TRUE(contains(err, "учетная запись \"NOBODY\" не найдена")) << err;
    // The enterprise is the last argument of this command, so back() replaces "demo".
    login.args.back() = "Склад";
    EXPECT_EQ(runQuaxel(sandbox, login, &out, &err), 1);
    EXPECT_TRUE(contains(err, "предприятие \"Склад\" не найдено")) << err;
}

// Both programs run as one user but in different homes, so the limit must hold across homes. Each
// start goes by the setting in its own home.
TEST(ProgramProcess, OnlyOneInstanceOfAUserWhenTheSettingSaysOneAndYesReadsAsOff) {
    ProcessSandbox sandbox;
    const fs::path first = sandbox.root() / "first", second = sandbox.root() / "second";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(first)), 0);
    ASSERT_EQ(runQuaxel(sandbox, checkIn(second)), 0);
    writeSetting(first, "APPLICATION", "ONLYONEINSTANCE", "1");
    QuaxelProcess running(sandbox, desktopIn(first));
    // The second start has to wait until the first is really up; otherwise the two would race and
    // either could be the one refused.
    ASSERT_TRUE(running.waitForOutput("is open")) << running.out() << running.err();

    writeSetting(second, "APPLICATION", "ONLYONEINSTANCE", "1");
    std::string out, err;
    EXPECT_EQ(runQuaxel(sandbox, checkIn(second), &out, &err), 1);
    EXPECT_TRUE(contains(err, kAlreadyRunningText)) << err;
    // The refusal comes before the program says anything about its home.
    EXPECT_FALSE(contains(out, "home:")) << out;

    // The first instance is still running, so a success here shows that "yes" does not switch the
    // limit on.
    writeSetting(second, "APPLICATION", "ONLYONEINSTANCE", "yes");
    EXPECT_EQ(runQuaxel(sandbox, checkIn(second), &out, &err), 0) << out << err;

    // The same embedded database is shared: a check (which opens it for
    // writing to upgrade it) runs while the first instance works on it.
    writeSetting(first, "APPLICATION", "ONLYONEINSTANCE", "0");
    EXPECT_EQ(runQuaxel(sandbox, checkIn(first), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;

    // SIGTERM ends an open program in good order with exit code 0, unlike SIGKILL, and 0 also
    // shows that the check beside it did no harm.
    running.signal(SIGTERM);
    EXPECT_EQ(running.wait(), 0) << running.err();
}

// The queue has one host at a time. Waiting for the first window before starting the second makes
// it certain which of the two that is.
TEST(ProgramProcess, PrintQueueMovesToTheSecondInstanceWhenTheFirstEnds) {
    ProcessSandbox sandbox;
    const fs::path first = sandbox.root() / "first", second = sandbox.root() / "second";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(first)), 0);
    ASSERT_EQ(runQuaxel(sandbox, checkIn(second)), 0);
    QuaxelProcess a(sandbox, desktopIn(first));
    ASSERT_TRUE(a.waitForOutput("is open")) << a.out() << a.err();
    EXPECT_TRUE(contains(a.out(), "print queue: hosted by this instance")) << a.out();
    QuaxelProcess b(sandbox, desktopIn(second));
    ASSERT_TRUE(b.waitForOutput("is open")) << b.out() << b.err();
    // The second instance stays silent about the queue as long as another one hosts it, so the
    // same line appearing later must mean a takeover.
    EXPECT_FALSE(contains(b.out(), "print queue")) << b.out();

    // Killed this way, the first instance cannot hand the queue over. The second has to notice by
    // itself that the host is gone.
    a.signal(SIGKILL);
    a.wait();
    EXPECT_TRUE(b.waitForOutput("print queue: hosted by this instance")) << b.out();
    b.signal(SIGTERM);
    EXPECT_EQ(b.wait(), 0) << b.err();
}

TEST(ProgramProcess, OnScreenAStartErrorWaitsInABoxAndEndsWithAFailure) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    ASSERT_EQ(runQuaxel(sandbox, checkIn(home)), 0);
    // The home is complete but for its database, so the start fails after the configuration was
    // found.
    fs::remove(home / "Demo.fdb");
    QuaxelProcess p(sandbox, desktopIn(home));
    // The error box waits for the person: the program does not end by itself.
    EXPECT_FALSE(p.wait(4s)) << p.out() << p.err();
    p.signal(SIGTERM);
    // The same signal gives 0 for a program that had opened properly; after a failed start the
    // code must stay 1, so that a caller can tell them apart.
    EXPECT_EQ(p.wait(), 1);
    EXPECT_TRUE(contains(p.err(), "Не найден файл базы данных")) << p.err();
}

#endif

} // namespace
