/*
 * Checks TcsTable on a LocalDatabase kept in a temporary folder, and the helpers that refresh a
 * data set and switch its controls off and on. Rows go in through the table itself or through a
 * second database object on the same folder, and are then looked up by index or seen again after a
 * refresh.
 */
#include "core/data/csTable.h"

#include "core/data/CommonUtilDataSet.h"

#include "platform/db/ClientDataSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using qx::db::Value;

TEST(CsTable, TableWithAnIndexSurvivesReopeningAndFindKeyFindsRows) {
    qx::test::TempDir dir{"quaxel-cstable"};
    const auto folder = dir.path() / "DBTEMP";
    {
        // The inner scope closes the database, so the reads below depend on what was saved in the
        // folder.
        qx::db::LocalDatabase db(folder);
        db.execSql("CREATE TABLE Marked (Id INTEGER PRIMARY KEY, Code VARCHAR(10), Name VARCHAR(40))");
        db.execSql("CREATE UNIQUE INDEX ByCode ON Marked (Code)");
        TcsTable t(db, "Marked");
        t.open();
        // Deliberately out of order, so that index order (0010 first) differs from the order of
        // insertion (0030 first).
        const char* codes[] = {"0030", "0010", "0020"};
        for (int i = 0; i < 3; ++i) {
            t.append();
            t["Id"].setAsInteger(i + 1);
            t["Code"].setAsString(codes[i]);
            t["Name"].setAsString(std::string("товар ") + codes[i]);
            t.post();
        }
        t.close();
    }
    qx::db::LocalDatabase db(folder);
    TcsTable t(db, "Marked");
    t.setIndexName("ByCode");
    t.open();
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t["Code"].asString(), "0010");
    ASSERT_TRUE(t.findKey({Value("0020")}));
    EXPECT_EQ(t["Name"].asString(), "товар 0020");
    // findKey needs an exact match, while findNearest moves on to the next greater key: 0025 is
    // absent, so it lands on 0030.
    EXPECT_FALSE(t.findKey({Value("0025")}));
    t.findNearest({Value("0025")});
    EXPECT_EQ(t["Code"].asString(), "0030");
}

// A refresh sees rows written by another connection and stays on the row it
// was on; a closed table is opened, an empty one opened again.
TEST(CsTable, RefreshDataSetSafeKeepsThePlace) {
    qx::test::TempDir dir{"quaxel-cstable"};
    const auto folder = dir.path() / "DBTEMP";
    qx::db::LocalDatabase db(folder);
    db.execSql("CREATE TABLE Marked (Id INTEGER PRIMARY KEY, Name VARCHAR(40))");
    TcsTable t(db, "Marked");
    RefreshDataSetSafe(t);
    ASSERT_TRUE(t.active());
    EXPECT_TRUE(t.bof() && t.eof());
    {
        qx::db::LocalDatabase other(folder);
        other.execSql("INSERT INTO Marked VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    }
    RefreshDataSetSafe(t);
    ASSERT_EQ(t.recordCount(), 3);
    t.next();
    ASSERT_EQ(t["Id"].asInteger(), 2);
    {
        // One changed row and one new row: the refresh has to fetch both and still return to Id 2
        // instead of the first row.
        qx::db::LocalDatabase other(folder);
        other.execSql("UPDATE Marked SET Name = 'bb' WHERE Id = 2");
        other.execSql("INSERT INTO Marked VALUES (4, 'd')");
    }
    RefreshDataSetSafe(t);
    EXPECT_EQ(t.recordCount(), 4);
    EXPECT_EQ(t["Id"].asInteger(), 2);
    EXPECT_EQ(t["Name"].asString(), "bb");
}

// Plain disables nest, so three of them need a full undo. DisableControlsOnce does not add to an
// existing disable, so after two calls a single enable is enough.
TEST(DataSetControls, EnableFullyUndoesEveryDisable) {
    qx::db::ClientDataSet d;
    d.disableControls();
    d.disableControls();
    d.disableControls();
    EnableControlsFully(d);
    EXPECT_FALSE(d.controlsDisabled());
    DisableControlsOnce(d);
    DisableControlsOnce(d);
    d.enableControls();
    EXPECT_FALSE(d.controlsDisabled());
}

} // namespace
