#include "shell/EnterpriseDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(EnterpriseDatabaseTest, FirstOpenCreatesTheDatabaseAndTheSecondReusesIt) {
    qx::test::TempDir dir;
    qx::db::ConnectParams p;
    p.database = (dir / "data" / "Demo.fdb").string();

    {
        OpenedDatabase first = openEnterpriseDatabase(p);
        EXPECT_TRUE(first.created);
        EXPECT_FALSE(first.schema.upToDate());
        EXPECT_EQ(first.attachment.databaseDialect(), 1);
    }
    OpenedDatabase second = openEnterpriseDatabase(p);
    EXPECT_FALSE(second.created);
    EXPECT_TRUE(second.schema.upToDate());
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
