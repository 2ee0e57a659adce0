/*
 * Checks how configuration lines become connection settings and how those lines are kept on disk.
 * The parser tests feed line lists straight to ParseDefineBase or ApplyDbxParams and look at the
 * alias, the main connection, the extra connections and what toConnectParams hands to the database
 * layer. The file tests work on real files in a temporary folder, because the outcome there
 * depends on the file's name, permission bits and size. Failures come back as an error text, a
 * message box or an exception, depending on the function called.
 */
#include "core/data/DefineBaseFile.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "support/TempDir.h"

#include "MessageLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// One configuration read by several tests. It mixes key case, blanks around keys and values, a
// comment, an empty line and an unknown key, so those tests also show that such things do no harm.
// The first three sections are found by position, the DBEXPRESS ones by name.
const Lines kFullConfig = {
    "; written by the installer",
    "[COMMON]",
    "dbase = /srv/Shop/Data",
    "Reports=Reports",
    "",
    "[ALIAS]",
    "  Alias=SHOPBASE ",
    "Driver = INTRBASE",
    "Login=1",
    "[PARAMS]",
    "  SERVER NAME=srv:/db/shop.fdb  ",
    "USER NAME=SYSDBA",
    "[DBEXPRESS_PARAMS]",
    "Database=srv:/db/shop.fdb",
    "user_name=CASHIER",
    "Password=secret",
    "RoleName=SELLER",
    "SQLDialect=1",
    "ReadOnlyTransactionSupported=true",
    "CustomIsolationLevelSupported=FALSE",
    "Unknown=ignored",
    "[DBEXPRESS_PARAMS_Stock]",
    "DATABASE=/db/stock.fdb",
    "[DBEXPRESS_PARAMS_ARCHIVE]",
    "DATABASE=arch:/db/archive.fdb",
    "USER_NAME=ARCH",
};

} // namespace

TEST(DefineBaseParser, PositionalSectionsGiveCommonValuesAndAlias) {
    DefineBaseConfig c = ParseDefineBase(kFullConfig);
    // Keys are upper-cased and the blanks around the equals sign go, while values keep their case:
    // "dbase = /srv/Shop/Data" becomes "DBASE=/srv/Shop/Data". The comment before the first
    // section leaves no entry.
    EXPECT_EQ(c.common, (Lines{"DBASE=/srv/Shop/Data", "REPORTS=Reports"}));
    EXPECT_EQ(c.commonValue("dbase"), "/srv/Shop/Data");
    // A key that is not there gives an empty string, not an error.
    EXPECT_EQ(c.commonValue("USER_DIR"), "");
    EXPECT_TRUE(c.bde.valid);
    EXPECT_EQ(c.bde.aliasName, "SHOPBASE");
    EXPECT_EQ(c.bde.driverName, "INTRBASE");
    EXPECT_TRUE(c.bde.loginPrompt);
    EXPECT_EQ(c.bde.params, (Lines{"SERVER NAME=srv:/db/shop.fdb", "USER NAME=SYSDBA"}));
}

TEST(DefineBaseParser, AliasSectionMustHoldExactlyThreeLines) {
    struct Case {
        Lines lines;
        bool valid;
    };
    // Blank lines do not count, so the second case still holds three lines, while one line too few
    // or too many makes the alias invalid. The section names are arbitrary here because only their
    // position matters.
    const Case cases[] = {
        {{"[C]", "DBASE=x", "[A]", "Alias=a", "Driver=d", "Login=0"}, true},
        {{"[C]", "[A]", "Alias=a", "", "Driver=d", "Login=0", "  "}, true},
        {{"[C]", "[A]", "Alias=a", "Driver=d"}, false},
        {{"[C]", "[A]", "Alias=a", "Driver=d", "Login=0", "Extra=1"}, false},
        {{"Alias=a", "Driver=d", "Login=0"}, false},  // before the first section: skipped
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDefineBase(c.lines).bde.valid, c.valid) << c.lines.size();
    EXPECT_FALSE(ParseDefineBase({"[C]", "[A]", "Alias=a", "Driver=d", "Login=0"}).bde.loginPrompt);
}

TEST(DefineBaseParser, DbExpressSectionGivesMainConnectionInFixedOrder) {
    DbxConnectionParams p = ParseDefineBase(kFullConfig).main;
    EXPECT_EQ(p.connectionName, "IB");
    EXPECT_FALSE(p.builtInDriver);
    EXPECT_EQ(p.readOnlyTransactionSupported, true);
    EXPECT_EQ(p.customIsolationLevelSupported, false);
    EXPECT_TRUE(p.errors.empty());
    // The comparison is exact in order: the five keys taken from the file come first, upper-cased,
    // and the fixed driver lines follow. "Unknown=ignored" leaves neither a line nor an error, and
    // the two support flags go to their own fields instead of this list.
    EXPECT_EQ(p.paramLines, (Lines{"DATABASE=srv:/db/shop.fdb", "USER_NAME=CASHIER", "PASSWORD=secret",
                                   "ROLENAME=SELLER", "SQLDIALECT=1", "TRIM CHAR=True", "BlobSize=-1",
                                   "CommitRetain=False", "ErrorResourceFile=", "ServerCharSet=win1251",
                                   "Interbase TransIsolation=ReadCommited", "WaitOnLocks=False"}));
    qx::db::ConnectParams cp = p.toConnectParams();
    EXPECT_EQ(cp.database, "srv:/db/shop.fdb");
    EXPECT_EQ(cp.user, "CASHIER");
    EXPECT_EQ(cp.password, "secret");
    EXPECT_EQ(cp.role, "SELLER");
    EXPECT_EQ(cp.dialect, 1);
    // The charset handed to the database layer is UTF8 even though the lines above carry
    // ServerCharSet=win1251, so that line does not steer the connection.
    EXPECT_EQ(cp.charset, "UTF8");
}

// Each support flag has three states: true, false and unsaid. A missing key and an unreadable
// value both leave it unsaid, but only the unreadable one is added to the errors; "yes" is not
// taken for true.
TEST(DefineBaseParser, SupportFlagsAreUnsaidWithoutKeysAndBadValuesAreReported) {
    DbxConnectionParams p = ApplyDbxParams({"DATABASE=/db/a.fdb"}, "IB");
    EXPECT_FALSE(p.readOnlyTransactionSupported.has_value());
    EXPECT_FALSE(p.customIsolationLevelSupported.has_value());
    EXPECT_EQ(p.paramLines.front(), "DATABASE=/db/a.fdb");
    // Second place shows two things: the dialect is supplied when the input names none, and the
    // absent user, password and role add no empty lines before it.
    EXPECT_EQ(p.paramLines[1], "SQLDIALECT=1");

    p = ApplyDbxParams({"ReadOnlyTransactionSupported=yes", "CustomIsolationLevelSupported=true"}, "IB");
    EXPECT_FALSE(p.readOnlyTransactionSupported.has_value());
    EXPECT_EQ(p.customIsolationLevelSupported, true);
    EXPECT_EQ(p.errors, (Lines{"Недопустимое значение параметра ReadOnlyTransactionSupported=yes"}));
}

// A [DBEXPRESS_PARAMS] section with nothing but a blank line counts as absent, and the values then
// come from [DBASE_PARAMS] under other key names: SERVER NAME turns into Database and USER NAME
// into User_Name. Both support flags are true on this path.
TEST(DefineBaseParser, WithoutDbExpressLinesFallsBackToBuiltInDriver) {
    DefineBaseConfig c = ParseDefineBase({"[C]", "[A]", "Alias=a", "Driver=d", "Login=0", "[P]",
                                          "[DBEXPRESS_PARAMS]", "", "[DBASE_PARAMS]", "SERVER NAME=/db/shop.fdb",
                                          "USER NAME=SYSDBA", "PASSWORD=masterkey", "server name=ignored"});
    const DbxConnectionParams& p = c.main;
    EXPECT_TRUE(p.builtInDriver);
    EXPECT_EQ(p.readOnlyTransactionSupported, true);
    EXPECT_EQ(p.customIsolationLevelSupported, true);
    // The first "SERVER NAME" wins over the later lower-case repeat. The fixed order differs from
    // the one a filled DBEXPRESS section gives.
    EXPECT_EQ(p.paramLines, (Lines{"TRIM CHAR=TRUE", "BlobSize=-1", "CommitRetain=False", "Database=/db/shop.fdb",
                                   "DriverName=DevartInterBase", "ErrorResourceFile=", "Password=masterkey",
                                   "ServerCharSet=win1251", "SQLDialect=1", "Interbase TransIsolation=ReadCommited",
                                   "User_Name=SYSDBA", "WaitOnLocks=False"}));
    EXPECT_EQ(p.toConnectParams().database, "/db/shop.fdb");
}

TEST(DefineBaseParser, ExtraSectionsBecomeNamedConnectionsWithTheirOwnLines) {
    DefineBaseConfig c = ParseDefineBase(kFullConfig);
    ASSERT_EQ(c.extra.size(), 2u);
    // The part of the section name after the prefix becomes the connection name in upper case, so
    // "Stock" is reached as "STOCK".
    EXPECT_EQ(c.extra[0].connectionName, "STOCK");
    EXPECT_EQ(c.extra[0].database, "/db/stock.fdb");
    // A key missing from an extra section stays unset and does not inherit the main connection's
    // CASHIER.
    EXPECT_FALSE(c.extra[0].userName);
    EXPECT_EQ(c.extra[1].connectionName, "ARCHIVE");
    EXPECT_EQ(c.extra[1].database, "arch:/db/archive.fdb");
    EXPECT_EQ(c.extra[1].userName, "ARCH");
    // The extra sections are not part of the main connection.
    EXPECT_EQ(c.main.database, "srv:/db/shop.fdb");
}

TEST(DefineBaseParser, DatabaseInWindowsFormBecomesLocalPath) {
    // Without a server the drive letter is cut off and the slashes are turned. With a server in
    // front, the path belongs to that machine and passes unchanged, as the next check shows.
    EXPECT_EQ(ApplyDbxParams({"DATABASE=C:\\Shop\\Base.gdb"}, "IB").toConnectParams().database, "/Shop/Base.gdb");
    EXPECT_EQ(ApplyDbxParams({"DATABASE=srv:C:\\Shop\\Base.gdb"}, "IB").toConnectParams().database,
              "srv:C:\\Shop\\Base.gdb");
    // A missing user falls back to SYSDBA, but a missing database has no default and raises an
    // exception.
    EXPECT_EQ(ApplyDbxParams({"DATABASE=/var/db/b.fdb"}, "IB").toConnectParams().user, "SYSDBA");
    EXPECT_THROW(ApplyDbxParams({"USER_NAME=A"}, "IB").toConnectParams(), std::runtime_error);
    // A relative file is taken from the folder of the configuration files,
    // whatever the current folder is; a server path is left alone.
    const struct {
        const char* database;
        const char* expected;
    } relative[] = {
        {"Demo.fdb", "/home/anna/Документы/quaxel/Demo.fdb"},
        {"data/../Базы/shop.fdb", "/home/anna/Документы/quaxel/Базы/shop.fdb"},
        {"/var/db/b.fdb", "/var/db/b.fdb"},
        {"srv:shop.fdb", "srv:shop.fdb"},
    };
    // In the second row the path is also normalised after joining: "data/.." cancels out, which
    // leaves "Базы/shop.fdb" under the given folder.
    for (const auto& c : relative)
        EXPECT_EQ(ApplyDbxParams({std::string("DATABASE=") + c.database}, "IB")
                      .toConnectParams("/home/anna/Документы/quaxel/")
                      .database,
                  c.expected)
            << c.database;
    // A database is given here, so the exception can only come from the dialect.
    EXPECT_THROW(ApplyDbxParams({"DATABASE=/a", "SQLDIALECT=2"}, "IB").toConnectParams(), std::runtime_error);
}

TEST(DefineBaseFile, WrittenFileReadsBackAndIsOwnerOnly) {
    qx::test::TempDir dir;
    const std::string path = (dir / "Магазин.DEF").string();
    const Lines lines = {"[COMMON]", "DBASE=/srv/Магазин", "[ALIAS]", "Alias=a", "Driver=d", "Login=0"};
    WriteDefineBaseFile(path, lines);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Enciphered on disk: the text does not show.
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(raw.find("DBASE"), std::string::npos);

    std::vector<std::string> back;
    std::string error;
    ASSERT_TRUE(ReadDefineBaseLines(path, back, error)) << error;
    EXPECT_EQ(back, lines);

    // The key is the file's own name: under another name it reads as noise.
    fs::copy_file(path, dir / "Other.DEF");
    // Success only means that the file was read: a wrong key is not reported as an error, so a
    // caller has to judge the lines themselves.
    ASSERT_TRUE(ReadDefineBaseLines((dir / "Other.DEF").string(), back, error));
    EXPECT_NE(back, lines);
}

TEST(DefineBaseFile, APasswordThatOthersCanReadIsReportedInTheLog) {
    qx::test::TempDir dir;
    std::vector<std::string> logged;
    // Catches log lines in a vector and keeps the previous writer, which has to be put back
    // because the writer is shared by the whole process.
    ErrorLogWriter previous = SetErrorLogWriter([&](const std::string& line) { logged.push_back(line); });
    const std::string withPassword = (dir / "Shop.DEF").string();
    const std::string without = (dir / "Plain.DEF").string();
    WriteDefineBaseFile(withPassword, {"[DBEXPRESS_PARAMS]", "DATABASE=/db/shop.fdb", "Password=secret"});
    WriteDefineBaseFile(without, {"[DBEXPRESS_PARAMS]", "DATABASE=/db/shop.fdb", "PASSWORD="});
    Lines back;
    std::string error;
    ASSERT_TRUE(ReadDefineBaseLines(withPassword, back, error));  // 0600: nothing to say
    EXPECT_TRUE(logged.empty());
    ::chmod(withPassword.c_str(), 0644);
    ::chmod(without.c_str(), 0644);
    // Others may read this file too, but its password value is empty, so there is nothing to
    // report.
    ASSERT_TRUE(ReadDefineBaseLines(without, back, error));
    EXPECT_TRUE(logged.empty());
    // The warning does not stop the reading. It names the file and its mode, but must not repeat
    // the password itself.
    ASSERT_TRUE(ReadDefineBaseLines(withPassword, back, error));  // still read
    SetErrorLogWriter(previous);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(withPassword), std::string::npos);
    EXPECT_NE(logged[0].find("644"), std::string::npos);
    EXPECT_EQ(logged[0].find("secret"), std::string::npos);
}

TEST(DefineBaseFile, MissingFileShowsBoxAndGivesNothing) {
    qx::test::TempDir dir;
    // Must exist before the call, since ReadDefineBaseFile reports through a message box where
    // ReadDefineBaseLines fills an error text.
    MessageLog boxes;
    const std::string path = (dir / "None.DEF").string();
    EXPECT_FALSE(ReadDefineBaseFile(path));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Ошибка открытия файла " + path + ".");
}

TEST(DefineBaseFile, LongerFileIsRefusedAndNotWritten) {
    qx::test::TempDir dir;
    const std::string path = (dir / "Big.DEF").string();
    {
        std::ofstream out(path, std::ios::binary);
        // One byte over the limit, the smallest size that has to be refused.
        out << std::string(kDefineBaseFileMaxSize + 1, 'x');
    }
    std::vector<std::string> lines;
    std::string error;
    EXPECT_FALSE(ReadDefineBaseLines(path, lines, error));
    EXPECT_NE(error.find(std::to_string(kDefineBaseFileMaxSize)), std::string::npos);

    MessageLog boxes;
    EXPECT_FALSE(ReadDefineBaseFile(path));
    EXPECT_EQ(boxes.shown.size(), 1u);

    // Writing keeps the same limit as reading, and a refused write leaves no file behind.
    EXPECT_THROW(WriteDefineBaseFile((dir / "Too.DEF").string(), {std::string(kDefineBaseFileMaxSize + 1, 'y')}),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "Too.DEF"));
}
