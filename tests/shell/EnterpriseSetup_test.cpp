/*
 * Checks how an enterprise is set up in a home folder: its name, its DEF configuration, its
 * database and its folders with print forms. The rules for names, stored paths and default
 * settings are tested on plain strings, the rest on files in a temporary folder. The thread
 * through the file tests is that repeating a step must keep what is already there, be it foreign
 * lines of a configuration, a finished database or a changed print form.
 */
#include "shell/EnterpriseSetup.h"

#include "core/data/DefineBaseFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// A failed read marks the test as failed with the error text but does not stop it, so the caller
// still compares whatever lines were returned.
Lines readDef(const std::string& path) {
    Lines lines;
    std::string error;
    EXPECT_TRUE(ReadDefineBaseLines(path, lines, error)) << error;
    return lines;
}

TEST(EnterpriseSetup, DatabaseInsideTheHomeIsWrittenRelativeToIt) {
    const struct {
        // The path with .. has to be resolved before it is cut to базы/Магазин.fdb. /srv/quaxel2
        // shares only its first letters with the home and stays absolute, and server names pass
        // through unchanged.
        const char* database;
        const char* stored;
    } cases[] = {
        {"/srv/quaxel/Demo.fdb", "Demo.fdb"},
        {"/srv/quaxel/базы/../базы/Магазин.fdb", "базы/Магазин.fdb"},
        {"/srv/other/Shop.fdb", "/srv/other/Shop.fdb"},
        {"/srv/quaxel2/Shop.fdb", "/srv/quaxel2/Shop.fdb"},
        {"server:/db/shop.fdb", "server:/db/shop.fdb"},
        {"server/3051:shop", "server/3051:shop"},
    };
    for (const auto& c : cases) EXPECT_EQ(DatabaseForDefine("/srv/quaxel/", c.database), c.stored) << c.database;
}

TEST(EnterpriseSetup, NamesThatAreNoPlainFileNamesAreRefused) {
    // Refused are an empty name, a leading space, either kind of slash, a leading dot and a
    // control character. Inner spaces, № and brackets are fine.
    for (const char* bad : {"", " Shop", "a/b", "a\\b", ".hidden", "tab\there"})
        EXPECT_THROW(CheckEnterpriseName(bad), std::invalid_argument) << bad;
    EXPECT_NO_THROW(CheckEnterpriseName("Магазин №2 (розница)"));
}

TEST(EnterpriseSetup, ChangingAnEnterpriseKeepsEveryOtherLineOfItsConfiguration) {
    qx::test::TempDir dir;
    const std::string home = dir.path().string();
    const std::string file = (dir / "Shop.DEF").string();
    WriteDefineBaseFile(file, {"[COMMON]", "DBASE=/data", "[ALIAS]", "ALIAS=x", "DRIVER=d", "LOGIN=0", "[P]",
                               "[DBEXPRESS_PARAMS]", "DATABASE=old:/a.fdb", "ROLENAME=SELLER", "",
                               "[DBEXPRESS_PARAMS_STOCK]", "DATABASE=stock:/s.fdb"});
    TEnterpriseDatabase db{"srv:/new.fdb", "CASHIER", std::string("secret")};
    // The name is given as shop while the file is Shop.DEF, so the lookup has to ignore case.
    // Otherwise a second configuration would appear beside the first on a case-sensitive disk.
    EXPECT_EQ(WriteEnterpriseDefinition(home, "shop", db), file);  // the name as stored on disk
    // DATABASE is replaced where it stands, while the missing USER_NAME and PASSWORD go after the
    // section's last entry and before its blank line. The STOCK section has a DATABASE key of its
    // own, so the section name must match as a whole.
    EXPECT_EQ(readDef(file), (Lines{"[COMMON]", "DBASE=/data", "[ALIAS]", "ALIAS=x", "DRIVER=d", "LOGIN=0", "[P]",
                                    "[DBEXPRESS_PARAMS]", "DATABASE=srv:/new.fdb", "ROLENAME=SELLER",
                                    "USER_NAME=CASHIER", "PASSWORD=secret", "", "[DBEXPRESS_PARAMS_STOCK]",
                                    "DATABASE=stock:/s.fdb"}));
}

TEST(EnterpriseSetup, NewConfigurationOpensItsDatabaseWithPacketsOfRows) {
    // Only the database is given, so the user name checked below is a default, and the password
    // must stay unset.
    const DefineBaseConfig c = ParseDefineBase(EnterpriseDefineLines("Склад", {"Склад.fdb"}));
    EXPECT_TRUE(c.bde.valid);
    EXPECT_EQ(c.main.database, "Склад.fdb");
    EXPECT_EQ(c.main.userName, "SYSDBA");
    EXPECT_FALSE(c.main.password);
    EXPECT_EQ(c.main.readOnlyTransactionSupported, true);
    EXPECT_EQ(c.main.customIsolationLevelSupported, true);
    EXPECT_EQ(c.commonValue("USER_DIR"), "USERS");
}

TEST(EnterpriseSetup, ACompleteDemoDatabaseLeftWithoutItsConfigurationIsKept) {
    qx::test::TempDir dir;
    const std::string home = dir.path().string();
    const TNewEnterprise first = CreateDemoEnterprise(home);
    EXPECT_TRUE(first.databaseCreated);
    // A start killed after the database took its place and before the
    // configuration was written.
    fs::remove(first.defineFile);
    // The database found in place is adopted, so databaseCreated is false while the configuration
    // is written anew.
    const TNewEnterprise again = CreateDemoEnterprise(home);
    EXPECT_FALSE(again.databaseCreated);
    EXPECT_TRUE(fs::exists(again.defineFile));
    for (const char* folder : {"Errors", "temp", "LOGS", "REPORTS", "USERS"}) EXPECT_TRUE(fs::is_directory(dir / folder));
    // Unlike the demo call, which may be repeated, CreateEnterprise throws for a name already in
    // use.
    EXPECT_THROW(CreateEnterprise(home, "Demo"), std::runtime_error);
    // The report folder has the goods invoice shipped with the program.
    EXPECT_TRUE(fs::is_regular_file(dir / "REPORTS" / "Накладная.frf")) << StandardReportsFolder();
    EXPECT_TRUE(fs::is_regular_file(dir / "REPORTS" / "Ценники.frf")) << StandardReportsFolder();
}

TEST(EnterpriseSetup, ShippedPrintFormsNeverOverwriteTheEnterprisesOwn) {
    qx::test::TempDir dir;
    // Without shipped forms nothing would be copied, and the check for the unchanged file would
    // pass without proving anything.
    ASSERT_FALSE(StandardReportsFolder().empty());
    const fs::path reports = dir / "REPORTS";
    fs::create_directories(reports);
    std::ofstream(reports / "Накладная.frf") << "changed";
    EXPECT_GE(CopyStandardReports(reports.string()), 0);
    std::ifstream in(reports / "Накладная.frf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "changed");
    // An empty folder gets every shipped form.
    const fs::path empty = dir / "other";
    // The folder does not exist yet, so CopyStandardReports has to create it as well as fill it.
    EXPECT_GE(CopyStandardReports(empty.string()), 1);
    EXPECT_TRUE(fs::is_regular_file(empty / "Накладная.frf"));
}

} // namespace
