// Work-table names of the local folder: each call a name of its own.

#include "core/data/LocalWorkTables.h"

#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// Both calls pass the same prefix and number, so only what the function itself adds can make the
// names differ. The first name then goes through CREATE TABLE unquoted, proving it a valid
// identifier for a real table.
TEST(LocalWorkTables, EachCallGivesANameOfItsOwnWithRoomForIt) {
    qx::test::TempDir dir{"quaxel-worktables"};
    qx::db::LocalDatabase db(dir.path() / "DBTEMP");
    const std::string first = NewLocalWorkTableName(db, "slpa_", 7);
    const std::string second = NewLocalWorkTableName(db, "slpa_", 7);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("slpa_", 0), 0u);
    EXPECT_NE(first.find("_7_"), std::string::npos);
    db.execSql("CREATE TABLE " + first + " (Id Integer)");
    EXPECT_TRUE(db.tableExists(first));
}
