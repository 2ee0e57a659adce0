/*
 * Drives ensureSchema against a Firebird database and judges it by the Report it returns and by
 * queries run afterwards. A schema::Unit describes what should be there, from tables, columns and
 * generators to indexes, other objects and seed rows. The run compares that with the catalogue and
 * makes what is missing. The tests start from an empty, an old, a half-updated or a conflicting
 * database, and several run ensureSchema again to see that finished work is not repeated. Each
 * test opens its own database, so nothing carries over between them.
 */
#include "core/data/Schema.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

// The parts depend on each other: the procedure and the seed both need Goods to exist, and the
// generator is expected to start from the Id of the seeded row.
schema::Unit sampleUnit() {
    schema::Unit u;
    u.name = "sample";
    u.tables.push_back({"Goods", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(40)"}}, "Id"});
    u.generators.push_back({"Goods", "Goods"});
    u.indexes.push_back({"Goods_Name", "Goods", "Name", false});
    u.objects.push_back({"domain", "DBoolean", "CREATE DOMAIN DBoolean AS SMALLINT DEFAULT 0"});
    // Firebird resolves the tables a procedure names when the procedure is created, so this fails
    // unless Goods has been made first.
    u.objects.push_back({"procedure", "GoodsCount",
                         "CREATE PROCEDURE GoodsCount RETURNS (N INTEGER) AS BEGIN "
                         "SELECT COUNT(*) FROM Goods INTO :N; SUSPEND; END"});
    // A seed is a name, a counting query and an insert that runs when the count is 0. With Id 7
    // instead of 1, a generator found at 7 must have been set from the row, not merely stepped
    // once.
    u.seeds.push_back({"Goods", "SELECT COUNT(*) FROM Goods", "INSERT INTO Goods (Id, Name) VALUES (7, 'x')"});
    return u;
}

TEST(SchemaTest, RunningTwiceChangesNothing) {
    qx::test::FirebirdDatabase db;
    const auto units = std::vector<schema::Unit>{schema::coreDataSchema(), sampleUnit()};
    const schema::Report first = schema::ensureSchema(db.attachment(), units);
    EXPECT_FALSE(first.upToDate());
    const schema::Report second = schema::ensureSchema(db.attachment(), units);
    // The streamed text is evaluated only when the check fails, so front() is not called on the
    // empty list of a passing run.
    EXPECT_TRUE(second.upToDate()) << second.created.front();

    Transaction tx(db.attachment());
    // Both runs dealt with the Setting seed, so a count of 1 shows that the second run did not
    // insert it again.
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Setting").asInt64(), 1);
    // The generator starts at the seeded row's id, so the next id is free.
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT GEN_ID(Goods, 0) FROM rdb$database").asInt64(), 7);
    // Selecting from the procedure works because it ends in SUSPEND. It also shows that the domain
    // and procedure step ran and that Goods still holds one row.
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT N FROM GoodsCount").asInt64(), 1);
}

// Firebird numbers its transactions in rising order, read-only ones included. The difference
// between two calls is therefore the number of transactions started in between plus one for the
// second call itself.
int64_t currentTransaction(Attachment& att) {
    Transaction tx(att, {.readOnly = true});
    return selectValue(att, tx, "SELECT CURRENT_TRANSACTION FROM rdb$database").asInt64();
}

// A check of an up-to-date database reads the catalogue and probes its seeds
// in two transactions however many seeds there are; rows a seed stands for,
// taken away since, are still put back.
TEST(SchemaTest, AnUpToDateCheckProbesItsSeedsTogetherAndStillPutsBackWhatIsMissing) {
    qx::test::FirebirdDatabase db;
    schema::Unit marks = sampleUnit();
    // Only the shape of sampleUnit is reused: its table is replaced and its other parts are
    // emptied, which leaves a unit of one table and twelve seeds.
    marks.name = "marks";
    marks.tables = {{"Marks", {{"Id", "INTEGER NOT NULL"}}, "Id"}};
    marks.generators.clear();
    marks.indexes.clear();
    marks.objects.clear();
    marks.seeds.clear();
    // Each seed probes for its own Id, so one missing row is noticed even while the table still
    // holds the others.
    for (int id = 1; id <= 12; ++id)
        marks.seeds.push_back({"Marks " + std::to_string(id), "SELECT COUNT(*) FROM Marks WHERE Id = " + std::to_string(id),
                               "INSERT INTO Marks (Id) VALUES (" + std::to_string(id) + ")"});
    const auto units = std::vector<schema::Unit>{schema::coreDataSchema(), sampleUnit(), marks};
    ASSERT_FALSE(schema::ensureSchema(db.attachment(), units).upToDate());

    // Taken after the creating run, so that only the check is measured. If this returns 100, the
    // check uses 101 and 102 and the next look-up reads 103, a difference of 3. One transaction
    // per seed would add at least twelve.
    const int64_t before = currentTransaction(db.attachment());
    EXPECT_TRUE(schema::ensureSchema(db.attachment(), units).upToDate());
    EXPECT_EQ(currentTransaction(db.attachment()) - before, 3);  // the catalogue, the probes, and this look-up

    // Rows go from two different units while Goods stays whole, so the next run has to pick out
    // the missing ones.
    db.exec({"DELETE FROM Marks WHERE Id IN (5, 12)", "DELETE FROM Setting"});
    const schema::Report again = schema::ensureSchema(db.attachment(), units);
    // The whole list is compared, order included: units in the order given, then seeds in the
    // order of their unit. An entry for Goods or for a Marks row still present would fail it.
    EXPECT_EQ(again.created, (std::vector<std::string>{"rows Setting (its one row)", "rows Marks 5", "rows Marks 12"}));
    Transaction tx(db.attachment());
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Marks").asInt64(), 12);
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Setting").asInt64(), 1);
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Goods").asInt64(), 1);
}

// The old table has only its key column and one row whose Id is not the seed's, so upgrading it
// must neither lose that row nor add the sample one.
TEST(SchemaTest, MissingColumnsAndGeneratorsAreAddedToAnOldDatabase) {
    qx::test::FirebirdDatabase db;
    db.exec({"CREATE TABLE Goods (Id INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO Goods (Id) VALUES (41)"});
    const schema::Report r = schema::ensureSchema(db.attachment(), {sampleUnit()});
    // Searched for instead of comparing the whole list, because this run has the unit's other
    // parts to create as well.
    EXPECT_NE(std::find(r.created.begin(), r.created.end(), "column Goods.Name"), r.created.end());

    Transaction tx(db.attachment());
    // GEN_ID with a step of 1 returns the value after the step, so 42 means the new generator had
    // been set to 41, the Id already in the table.
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT GEN_ID(Goods, 1) FROM rdb$database").asInt64(), 42);
    // The seed is only for an empty table.
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Goods").asInt64(), 1);
}

// The third member of a column is its fill, the value for rows that were there before the column.
// In Lists the row already took 0 from the default, so what marks the fill as unfinished is the
// default still standing in the catalogue.
TEST(SchemaTest, ColumnWithAFillGivesTheOldRowsItsValueAndAnUnfinishedFillIsFinished) {
    qx::test::FirebirdDatabase db;
    db.exec({"CREATE TABLE Reports (Id INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO Reports (Id) VALUES (1)",
             // A previous run added Status and was killed before its fill.
             "CREATE TABLE Lists (Id INTEGER NOT NULL PRIMARY KEY, Status INTEGER DEFAULT 0)",
             "INSERT INTO Lists (Id) VALUES (1)"});
    schema::Unit u;
    u.tables.push_back({"Reports", {{"Id", "INTEGER NOT NULL"}, {"Status", "INTEGER", "0"}}, "Id"});
    u.tables.push_back({"Lists", {{"Id", "INTEGER NOT NULL"}, {"Status", "INTEGER", "0"}}, "Id"});
    const schema::Report first = schema::ensureSchema(db.attachment(), {u});
    // The two states are reported differently: a column that was added and filled, and a column
    // already there that only had its fill completed.
    EXPECT_EQ(first.created, (std::vector<std::string>{"column Reports.Status", "rows column Lists.Status"}));
    EXPECT_TRUE(schema::ensureSchema(db.attachment(), {u}).upToDate());

    Transaction tx(db.attachment());
    // The catalogue stores unquoted names in upper case, so the second query must look for STATUS,
    // REPORTS and LISTS, while the first can use the names as written.
    for (const char* table : {"Reports", "Lists"}) {
        EXPECT_EQ(selectValue(db.attachment(), tx, std::string("SELECT Status FROM ") + table).asInt64(), 0) << table;
        // The fill value is no default for later rows.
        EXPECT_TRUE(selectValue(db.attachment(), tx,
                                "SELECT rdb$default_source FROM rdb$relation_fields WHERE rdb$relation_name = :T "
                                "AND rdb$field_name = 'STATUS'",
                                {{"T", std::string(table) == "Reports" ? "REPORTS" : "LISTS"}})
                        .isNull())
            << table;
    }
}

TEST(SchemaTest, AFailedStepIsRecordedAndTheNextOneRunsWhenAskedToGoOn) {
    qx::test::FirebirdDatabase db;
    schema::Unit u;
    u.tables.push_back({"Broken", {{"Id", "NO_SUCH_DOMAIN"}}, ""});
    u.tables.push_back({"Fine", {{"Id", "INTEGER"}}, ""});
    u.objects.push_back({"domain", "Bad", "CREATE DOMAIN Bad AS NOTHING"});
    // Without the third argument the first failing step raises. Fine is still new to the next run,
    // which shows that this one did not get as far as creating it.
    EXPECT_THROW(schema::ensureSchema(db.attachment(), {u}), DbError);

    const schema::Report r = schema::ensureSchema(db.attachment(), {u}, schema::OnFailure::Continue);
    ASSERT_EQ(r.failures.size(), 2u);
    // Failures stand in the order of the steps, tables before objects, each with its object, the
    // SQL that was tried and the error text.
    EXPECT_EQ(r.failures[0].object, "table Broken");
    EXPECT_NE(r.failures[0].statement.find("CREATE TABLE Broken"), std::string::npos);
    EXPECT_FALSE(r.failures[0].message.empty());
    EXPECT_EQ(r.failures[1].object, "domain Bad");
    EXPECT_EQ(r.created, (std::vector<std::string>{"table Fine"}));
    EXPECT_FALSE(r.upToDate());
}

// A unique index that rows already there refuse stops nothing, not even a
// run that raises on failures: the doubled keys and their rows are reported,
// the rows stay, and a later run makes the index once they are gone.
TEST(SchemaTest, AUniqueIndexTheRowsRefuseIsReportedWithItsDoubledKeysAndMadeOnceTheyAreGone) {
    qx::test::FirebirdDatabase db;
    db.exec({"CREATE TABLE Origins (Id INTEGER NOT NULL PRIMARY KEY, Owner INTEGER, InOwner INTEGER)"});
    db.exec({"INSERT INTO Origins VALUES (1, 7, 100)", "INSERT INTO Origins VALUES (2, 7, 100)",
             "INSERT INTO Origins VALUES (3, 7, 101)", "INSERT INTO Origins VALUES (4, 7, 101)",
             "INSERT INTO Origins VALUES (5, 7, 101)", "INSERT INTO Origins VALUES (6, 7, 102)",
             // A key of NULLs alone may stand any number of times.
             "INSERT INTO Origins VALUES (7, NULL, NULL)", "INSERT INTO Origins VALUES (8, NULL, NULL)"});
    schema::Unit u;
    u.name = "origins";
    // Origins already exists and is not declared in the unit. The refused index comes first, so
    // finding Origins_Id among the created ones shows that the run went on after it.
    u.indexes.push_back({.name = "Origins_Key", .table = "Origins", .columns = "Owner, InOwner", .unique = true});
    u.indexes.push_back({.name = "Origins_Id", .table = "Origins", .columns = "Id"});
    const schema::Report r = schema::ensureSchema(db.attachment(), {u});
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(r.created, (std::vector<std::string>{"index Origins_Id"}));
    ASSERT_EQ(r.doubled.size(), 1u);
    const schema::Doubled& d = r.doubled.front();
    EXPECT_EQ(d.object, "index Origins_Key");
    EXPECT_EQ(d.keys, (std::vector<std::pair<std::string, int64_t>>{{"7, 100", 2}, {"7, 101", 3}}));
    EXPECT_EQ(d.keyCount, 2);
    // Counts all rows that share a doubled key, 2 for "7, 100" and 3 for "7, 101", not just the
    // surplus ones, which would be 3. The single "7, 102" and the NULL keys are left out.
    EXPECT_EQ(d.rowCount, 5);
    EXPECT_NE(d.message().find("7, 100 (строк: 2); 7, 101 (строк: 3)"), std::string::npos) << d.message();
    EXPECT_NE(d.message().find("Origins_Key не создан"), std::string::npos) << d.message();
    EXPECT_FALSE(r.upToDate());
    {
        Transaction tx(db.attachment());
        EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM Origins").asInt64(), 8);
    }

    // Reported again while the doubles are there; made once they are gone.
    EXPECT_EQ(schema::ensureSchema(db.attachment(), {u}).doubled.size(), 1u);
    // Leaves rows 1, 3 and 6 with the keys 100, 101 and 102, one row each, so the unique index can
    // now be built.
    db.exec({"DELETE FROM Origins WHERE Id IN (2, 4, 5)"});
    const schema::Report again = schema::ensureSchema(db.attachment(), {u});
    EXPECT_TRUE(again.doubled.empty());
    EXPECT_EQ(again.created, (std::vector<std::string>{"index Origins_Key"}));
    // Id 9 is free, so the primary key has no objection. Only the new index can refuse this row,
    // because row 1 holds the same key.
    EXPECT_THROW(db.exec({"INSERT INTO Origins VALUES (9, 7, 100)"}), DbError);
}

} // namespace
