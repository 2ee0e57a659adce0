/*
 * Checks how TcsSelectBase finds .DEF configurations in a folder, offers them for choice,
 * remembers the choice in Setting.ini and connects the main connection from the one chosen. The
 * fixture replaces the choice window with a callback that records what was offered and answers
 * from its own fields, so a test sets those fields and calls Execute or OpenBase. Results come
 * back through the public fields of the selector, the global connection list, the recorded message
 * boxes and a memo presenter that some tests swap in. Tests that connect use a real Firebird
 * database, or an address or path where none can be opened.
 */
#include "core/data/csSelectBase.h"
#include "core/data/MainConnectionName.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/IniFile.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"

#include "MessageLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A configuration with the three positional sections and a main connection.
Lines configFor(const std::string& database, const Lines& more = {}) {
    // Entries in more follow DATABASE directly, so those before the first new heading still belong
    // to [DBEXPRESS_PARAMS]. That is how ReadOnlyTransactionSupported=TRUE reaches the main
    // connection, while a following [DBEXPRESS_PARAMS_A] starts a section of its own.
    Lines lines = {"[COMMON]", "DBASE=/srv/shop/Data", "[ALIAS]", "Alias=SHOP", "Driver=INTRBASE", "Login=0",
                   "[PARAMS]", "[DBEXPRESS_PARAMS]", "DATABASE=" + database};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The callbacks set in SetUp capture this and work on the fields below, so a test changes the
// answer by assigning pick, answerOk or answerAskAlways before it calls Execute. The folder is
// declared before the selector and is therefore destroyed after it.
class SelectBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        sb.SetDirectory(dir.path().string());
        // With the first two values blank the workstation name comes from the third, upper-cased:
        // shop1 gives SHOP1. The filter test and the expected error texts rely on that name.
        sb.Environment = [] { return WorkstationEnvironment{"", "", "shop1", "anna", ""}; };
        sb.ShowChoice = [this](SelectBaseChoice& c) {
            // The copy is taken before the answer is written in, so shownChoices holds what was
            // offered, including the preselected entry, and not what was picked.
            shownChoices.push_back(c);
            if (pick >= 0) c.selected = pick;
            c.askAlways = answerAskAlways;
            return answerOk;
        };
        sb.AfterExecute = [this] { ++afterExecute; };
    }
    // WriteDefineBaseFile ties the content to the file name, so a file must be written under the
    // name it will be opened by.
    void writeDef(const std::string& name, const Lines& lines) { WriteDefineBaseFile((dir / name).string(), lines); }

    qx::test::TempDir dir;
    TcsSelectBase sb;
    std::vector<SelectBaseChoice> shownChoices;
    // A negative value accepts whatever entry the selector had preselected.
    int pick = -1;
    bool answerOk = true;
    bool answerAskAlways = true;
    int afterExecute = 0;
    MessageLog boxes;
};

// The rows that end in SRV-ANNA join the third and fourth values with a hyphen, whatever the flag
// and the second value say. Otherwise a usable second value wins, unless the flag is set: the same
// environment gives PC7 with false and SRV with true. Blanks or the word Console do not count as a
// usable second value, and the fifth value serves when the second and third are empty.
TEST(WorkstationName, FollowsTerminalAndConsoleRules) {
    struct Case {
        WorkstationEnvironment env;
        bool canWorkFromTerminal;
        std::string expected;
    };
    const Case cases[] = {
        {{"RDP-Tcp#5 TELMORA#1", "PC7", "srv", "anna", "srv-sys"}, false, "SRV-ANNA"},
        {{"telmora#2", "", "srv", "anna", ""}, true, "SRV-ANNA"},
        {{"RDP-Tcp#5", "pc7", "SRV", "ANNA", ""}, false, "PC7"},
        {{"RDP-Tcp#5", "PC7", "SRV", "ANNA", ""}, true, "SRV"},
        {{"Console", "Console", "shop1", "anna", ""}, false, "SHOP1"},
        {{"", "  ", "shop1", "anna", ""}, false, "SHOP1"},
        // Latin letters are upper-cased, others keep their case.
        {{"", "", "", "anna", "кассa2"}, false, "кассA2"},
        {{"", "", "касса1", "anna", ""}, false, "касса1"},
        {{"", "Касса-pc", "srv", "anna", ""}, false, "Касса-PC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkstationNameFrom(c.env, c.canWorkFromTerminal), c.expected) << c.env.sessionName;
}

// The setting is looked up on every call: flipping it changes the next result without a new
// Execute. Having no settings file gives the same name as having the setting off.
TEST_F(SelectBaseTest, WorkstationNameReadsCanWorkFromTerminalFromTheSettingsFile) {
    sb.Environment = [] { return WorkstationEnvironment{"RDP-Tcp#5", "pc7", "srv", "anna", ""}; };
    EXPECT_EQ(sb.GetWorkstationName(), "PC7");
    qx::os::IniFile ini(dir / "Setting.ini");
    sb.IniFile = &ini;
    EXPECT_EQ(sb.GetWorkstationName(), "PC7");
    ini.WriteBool("COMMON", "CANWORKFROMTERMINAL", true);
    EXPECT_EQ(sb.GetWorkstationName(), "SRV");
    ini.WriteBool("COMMON", "CANWORKFROMTERMINAL", false);
    EXPECT_EQ(sb.GetWorkstationName(), "PC7");
}

TEST_F(SelectBaseTest, FilterByWorkstationOffersOnlyItsFilesWithoutExtension) {
    // Only the first two names should pass the filter: SHOP1 may stand at either end and in any
    // case. SHOP1.txt matches by name but has the wrong extension, while Other.def shows that a
    // lower-case extension is accepted.
    for (const char* n : {"Shop1_Main.DEF", "Main_SHOP1.DEF", "Shop2.DEF", "Other.def", "SHOP1.txt"})
        writeDef(n, configFor("/none.fdb"));
    qx::os::IniFile ini(dir / "Setting.ini");
    ini.WriteBool("COMMON", "FILTERDEFFILESBYCOMPUTERNAME", true);
    sb.IniFile = &ini;
    // A cancelled window makes Execute return false and skips AfterExecute, which is why the
    // counter is still zero after two runs.
    answerOk = false;
    EXPECT_FALSE(sb.Execute(false));
    ASSERT_EQ(shownChoices.size(), 1u);
    EXPECT_EQ(shownChoices[0].bases, (Lines{"Main_SHOP1", "Shop1_Main"}));

    ini.WriteBool("COMMON", "FILTERDEFFILESBYCOMPUTERNAME", false);
    EXPECT_FALSE(sb.Execute(false));
    // The unfiltered list is sorted by name, not kept in the order of writing, so indexes in the
    // other tests can be relied on: Alpha is 0 and Beta is 1.
    EXPECT_EQ(shownChoices[1].bases, (Lines{"Main_SHOP1", "Other", "Shop1_Main", "Shop2"}));
    EXPECT_EQ(afterExecute, 0);
}

TEST_F(SelectBaseTest, RememberedEnterpriseOpensWithoutWindowWhenNotAskingAlways) {
    writeDef("Alpha.DEF", configFor("/none.fdb"));
    writeDef("Beta.DEF", configFor("/none.fdb"));
    qx::os::IniFile ini(dir / "Setting.ini");
    // The blanks around the name must be trimmed before the lookup, otherwise Beta would count as
    // gone and the window would appear.
    ini.WriteString("LAST_BASE", "NAME", " Beta ");
    ini.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
    sb.IniFile = &ini;
    EXPECT_TRUE(sb.Execute(false));
    EXPECT_TRUE(shownChoices.empty());
    EXPECT_EQ(sb.BaseName, "Beta");
    // The section is kept without its heading, as raw key=value lines.
    EXPECT_EQ(sb.S_Common, (Lines{"DBASE=/srv/shop/Data"}));
    EXPECT_EQ(afterExecute, 1);

    // Asked for explicitly, the window comes with the remembered entry selected.
    EXPECT_TRUE(sb.Execute(true));
    ASSERT_EQ(shownChoices.size(), 1u);
    EXPECT_EQ(shownChoices[0].selected, 1);
    EXPECT_TRUE(shownChoices[0].askAlwaysVisible);
}

// ASK_ALWAYS=false opens silently only while the remembered name still exists. Here it does not,
// so the window comes up with entry 0 selected, and pick = 1 then moves the choice to Beta.
TEST_F(SelectBaseTest, RememberedNameThatIsGoneShowsWindowWithFirstEntryAndOkIsRemembered) {
    writeDef("Alpha.DEF", configFor("/none.fdb"));
    writeDef("Beta.DEF", configFor("/none.fdb"));
    qx::os::IniFile ini(dir / "Setting.ini");
    ini.WriteString("LAST_BASE", "NAME", "Gone");
    ini.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
    sb.IniFile = &ini;
    pick = 1;
    answerAskAlways = false;
    EXPECT_TRUE(sb.Execute(false));
    ASSERT_EQ(shownChoices.size(), 1u);
    EXPECT_EQ(shownChoices[0].selected, 0);
    EXPECT_EQ(sb.BaseName, "Beta");
    // A second object on the same path shows what reached the disk. The two flags are read with a
    // default of true, so a key that was not stored would fail the check.
    qx::os::IniFile reread(dir / "Setting.ini");
    EXPECT_EQ(reread.ReadString("LAST_BASE", "NAME", ""), "Beta");
    EXPECT_FALSE(reread.ReadBool("LAST_BASE", "ASK_ALWAYS", true));
    // Nothing in the test sets this key, so false against a default of true means that it was
    // stored along the way.
    EXPECT_FALSE(reread.ReadBool("COMMON", "FILTERDEFFILESBYCOMPUTERNAME", true));
}

// Without a settings file there is nowhere to keep the answer, so the option to stop asking is
// hidden as well.
TEST_F(SelectBaseTest, WithoutSettingsFileWindowIsAlwaysShown) {
    writeDef("Alpha.DEF", configFor("/none.fdb"));
    EXPECT_TRUE(sb.Execute(false));
    ASSERT_EQ(shownChoices.size(), 1u);
    EXPECT_FALSE(shownChoices[0].askAlwaysVisible);
    EXPECT_EQ(afterExecute, 1);
}

TEST_F(SelectBaseTest, ConnectsMainConnectionToEmbeddedDatabaseFromDefFile) {
    qx::test::FirebirdDatabase db;
    db.exec({"CREATE TABLE Probe (Id INTEGER)", "INSERT INTO Probe VALUES (7)"});
    writeDef("Shop.DEF", configFor(db.params().database,
                                   {"ReadOnlyTransactionSupported=TRUE", "[DBEXPRESS_PARAMS_A]",
                                    "DATABASE=" + db.params().database, "[DBEXPRESS_PARAMS_B]",
                                    "DATABASE=srv:/db/b.fdb", "USER_NAME=B"}));
    TqxSqlConnection main(MainConnectionName);
    sb.DBEDatabase = &main;
    EXPECT_TRUE(sb.Execute(false));
    EXPECT_EQ(sb.LastConnectError, "");
    ASSERT_TRUE(main.Connected());
    EXPECT_TRUE(main.IsROSupported);
    EXPECT_FALSE(main.IsCustomSupported);
    // IsCustomSupported stays false above because the configuration has no line for it, while the
    // read-only flag was given as TRUE.
    EXPECT_FALSE(main.IsBuiltInDriver);
    EXPECT_EQ(sb.DBaseDir, "/srv/shop/Data");
    {
        // The inner block ends this transaction before the second Execute below works on the same
        // connection.
        qx::db::Transaction tx(main.Attachment());
        EXPECT_EQ(qx::db::selectValue(main.Attachment(), tx, "SELECT Id FROM Probe").asInt64(), 7);
    }

    ASSERT_EQ(sb.ExtraConnections().size(), 2u);
    // The lookup ignores case: "a" finds the connection whose name is A.
    TqxSqlConnection* a = FindConnection("a");
    TqxSqlConnection* b = FindConnection("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "A");
    EXPECT_FALSE(a->Connected());
    EXPECT_EQ(a->Params.database, db.params().database);
    EXPECT_EQ(b->Params.database, "srv:/db/b.fdb");
    EXPECT_EQ(b->Params.user, "B");

    // A second run makes the extra connections anew instead of failing on
    // the names already taken.
    EXPECT_TRUE(sb.Execute(false));
    EXPECT_EQ(sb.LastConnectError, "");
    EXPECT_EQ(sb.ExtraConnections().size(), 2u);
    EXPECT_TRUE(main.Connected());
    main.Close();
}

TEST_F(SelectBaseTest, ConnectionFailureIsShownWithFileAndWorkstation) {
    writeDef("Shop.DEF", configFor((dir / "missing.fdb").string()));
    std::vector<std::string> memo;
    // The presenter is global and this one captures a local variable, so the previous one is put
    // back before the first ASSERT could leave the test early.
    InfoMemoPresenter previous = SetInfoMemoPresenter([&](const Lines& lines, const std::string&) {
        memo = lines;
        return 1;
    });
    TqxSqlConnection main(MainConnectionName);
    sb.DBEDatabase = &main;
    // Execute reports that a configuration was chosen, not that the connection succeeded. Callers
    // have to look at Connected or LastConnectError, and AfterExecute runs in both cases.
    EXPECT_TRUE(sb.Execute(false));
    SetInfoMemoPresenter(previous);
    EXPECT_FALSE(main.Connected());
    EXPECT_NE(sb.LastConnectError, "");
    ASSERT_EQ(memo.size(), 1u);
    // An rfind limited to position 0 tests for a prefix. The whole message is one memo entry with
    // \r inside it, hence the size of 1.
    EXPECT_EQ(memo[0].rfind("Ошибка при подключении к базе данных.\r Конфигурационный файл \"", 0), 0u);
    EXPECT_NE(memo[0].find("Имя компьютера: \"SHOP1\"\r" + sb.LastConnectError), std::string::npos);
    // The data directory is taken over only after a successful connection, although the file does
    // name one.
    EXPECT_EQ(sb.DBaseDir, "");
    EXPECT_EQ(afterExecute, 1);
}

TEST_F(SelectBaseTest, AServerThatCannotBeReachedIsNamedWithItsPortPathAndAnswer) {
    // Port 1 of this computer: nothing listens there.
    writeDef("Remote.DEF", configFor("127.0.0.1/1:/srv/base/shop.fdb"));
    InfoMemoPresenter previous = SetInfoMemoPresenter([](const Lines&, const std::string&) { return 1; });
    TqxSqlConnection main(MainConnectionName);
    sb.DBEDatabase = &main;
    sb.BaseName = "Remote";
    sb.Execute(false);
    SetInfoMemoPresenter(previous);
    EXPECT_NE(sb.LastConnectError.find("Сервер БД: 127.0.0.1, порт 1; база данных: /srv/base/shop.fdb"),
              std::string::npos)
        << sb.LastConnectError;
    EXPECT_NE(sb.LastConnectError.find("Ответ сервера: Unable to complete network request to host \"127.0.0.1\"."),
              std::string::npos)
        << sb.LastConnectError;
    // Without a /port part the text gives 3050. Only the first colon separates the server from the
    // path, so the one in C:/ stays in the path.
    EXPECT_EQ(ServerPlaceText("db.local:C:/base/a.fdb"), "Сервер БД: db.local, порт 3050; база данных: C:/base/a.fdb");
}

TEST_F(SelectBaseTest, BadAliasSectionAndMissingFileAreReported) {
    // The [ALIAS] section is read by position and has one entry here where configFor writes three,
    // which is enough to reject the file before any connection is tried.
    writeDef("Bad.DEF", {"[COMMON]", "[ALIAS]", "Alias=a", "[PARAMS]", "[DBEXPRESS_PARAMS]", "DATABASE=/x.fdb"});
    sb.OpenBase("Bad");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, "Ошибка при подключении к базе. \r  Конфигурационный файл \"" +
                                       (dir / "Bad.DEF").string() + "\"\rИмя компьютера: \"SHOP1\"");
    sb.OpenBase("None");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Не найден файл " + (dir / "None.DEF").string());
    // The plain message, not one of the program's information boxes.
    EXPECT_EQ(boxes.shown[1].icon, -1);
    EXPECT_EQ(boxes.shown[1].caption, ApplicationTitle);
}

TEST_F(SelectBaseTest, ARenamedOrPlainConfigurationSaysWhy) {
    writeDef("Shop.DEF", configFor("/x.fdb"));
    // The content was written under the key Shop, so after the rename the name no longer fits it.
    // Plain.DEF fails differently: it bypasses WriteDefineBaseFile and is recognised as readable
    // text.
    std::filesystem::rename(dir / "Shop.DEF", dir / "Renamed.DEF");
    {
        std::ofstream plain(dir / "Plain.DEF", std::ios::binary);
        for (const std::string& line : configFor("/x.fdb")) plain << line << "\r\n";
    }
    sb.OpenBase("Renamed");
    sb.OpenBase("Plain");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[0].text.find("Файл не расшифровывается: ключ шифра - имя файла"), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[1].text.find("Файл записан открытым текстом"), std::string::npos) << boxes.shown[1].text;
}

TEST_F(SelectBaseTest, BadSupportFlagKeepsTheConnectionsValueAndIsReported) {
    qx::test::FirebirdDatabase db;
    writeDef("Shop.DEF", configFor(db.params().database,
                                   {"ReadOnlyTransactionSupported=да", "CustomIsolationLevelSupported=TRUE"}));
    TqxSqlConnection main(MainConnectionName);
    EXPECT_FALSE(main.IsROSupported);  // a new connection starts with both off
    EXPECT_FALSE(main.IsCustomSupported);
    // Set to true, the opposite of the starting value, so that keeping the old value can be told
    // apart from a reset to false. The valid flag on the next line of the file must still be
    // applied.
    main.IsROSupported = true;
    sb.DBEDatabase = &main;
    EXPECT_TRUE(sb.Execute(false));
    EXPECT_TRUE(main.Connected());
    EXPECT_TRUE(main.IsROSupported);
    EXPECT_TRUE(main.IsCustomSupported);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, "Недопустимое значение параметра ReadOnlyTransactionSupported=да");
    main.Close();
}

TEST_F(SelectBaseTest, RelativeDatabaseIsTakenFromTheDirectoryAndAMissingOneIsNotCreated) {
    qx::test::FirebirdDatabase db;
    // The copy lies in the selector's directory and the configuration gives only its file name, so
    // connecting proves that a relative path is resolved there and not against the working
    // directory.
    fs::copy_file(db.params().database, dir / "Копия базы.fdb");
    writeDef("Shop.DEF", configFor("Копия базы.fdb"));
    writeDef("Gone.DEF", configFor("Нет такой.fdb"));
    TqxSqlConnection main(MainConnectionName);
    sb.DBEDatabase = &main;
    sb.OpenBase("Shop");
    EXPECT_TRUE(main.Connected()) << sb.LastConnectError;
    EXPECT_EQ(main.Params.database, (dir / "Копия базы.fdb").string());
    main.Close();

    std::vector<std::string> memo;
    InfoMemoPresenter previous = SetInfoMemoPresenter([&](const Lines& lines, const std::string&) { memo = lines; });
    sb.OpenBase("Gone");
    SetInfoMemoPresenter(previous);
    EXPECT_FALSE(main.Connected());
    // A failed open must leave no new empty database behind, as that would hide a mistyped name.
    EXPECT_FALSE(fs::exists(dir / "Нет такой.fdb"));
    EXPECT_NE(sb.LastConnectError.find((dir / "Нет такой.fdb").string()), std::string::npos) << sb.LastConnectError;
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_NE(memo[0].find(sb.LastConnectError), std::string::npos);
}

TEST_F(SelectBaseTest, StoredCaseOfFileNameIsTheKey) {
    writeDef("shop.def", configFor("/none.fdb"));
    // The file is found regardless of case, but its content is read with the name as stored, shop,
    // and not as asked for, SHOP. Using the latter would give an error box instead of the database
    // path.
    sb.OpenBase("SHOP");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(sb.Config().main.database, "/none.fdb");
}

}  // namespace
