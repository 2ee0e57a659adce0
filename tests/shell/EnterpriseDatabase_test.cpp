#include "shell/EnterpriseDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(EnterpriseDatabaseTest, NewDatabaseIsMadeWholeUnderItsOwnNameOnlyOnce) {
    qx::test::TempDir dir;
    qx::db::ConnectParams p;
    p.database = (dir / "Документы и базы" / "Демо база.fdb").string();
    // A half-made file of a killed start is replaced.
    fs::create_directories(dir / "Документы и базы");
    std::ofstream(halfMadeDatabaseName(p.database)) << "half a database";

    const schema::Report made = createEnterpriseDatabase(p);
    EXPECT_FALSE(made.created.empty());
    EXPECT_TRUE(fs::exists(p.database));
    EXPECT_FALSE(fs::exists(halfMadeDatabaseName(p.database)));
    {
        qx::db::Attachment att = qx::db::Attachment::attach(p);
        EXPECT_EQ(att.databaseDialect(), 1);
        // Made without waiting for the disk, kept with it.
        qx::db::Transaction tx(att, {.readOnly = true});
        EXPECT_EQ(qx::db::selectValue(att, tx, "select mon$forced_writes from mon$database").asInt64(), 1);
    }
    EXPECT_THROW(createEnterpriseDatabase(p), std::runtime_error);
    p.database = "server:/db/shop.fdb";
    EXPECT_THROW(createEnterpriseDatabase(p), std::runtime_error);
}

TEST(EnterpriseDatabaseTest, HalfMadeDatabasesOfAFolderAreRemoved) {
    qx::test::TempDir dir;
    std::ofstream(dir / "Demo.fdb.creating") << "x";
    std::ofstream(dir / "Demo.fdb") << "a real one stays";
    removeHalfMadeDatabases(dir.path().string());
    EXPECT_FALSE(fs::exists(dir / "Demo.fdb.creating"));
    EXPECT_TRUE(fs::exists(dir / "Demo.fdb"));
}

TEST(EnterpriseDatabaseTest, ServerPathsAreNotLocal) {
    EXPECT_TRUE(isLocalDatabase("/var/db/shop.fdb"));
    EXPECT_TRUE(isLocalDatabase("shop.fdb"));
    EXPECT_TRUE(isLocalDatabase("/var/db/a:b.fdb"));
    EXPECT_FALSE(isLocalDatabase("server:/var/db/shop.fdb"));
    EXPECT_FALSE(isLocalDatabase("server/3051:/var/db/shop.fdb"));
    EXPECT_FALSE(isLocalDatabase("localhost:shop"));
}

} // namespace
