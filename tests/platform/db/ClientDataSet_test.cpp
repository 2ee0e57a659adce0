/*
 * Exercises a client-side record set that reads a query, keeps edits in a log of changes and
 * writes them to the source only when applyUpdates runs. The server tests go through FbQuerySource
 * to one Firebird database that is built once and lives for the whole suite, so SetUp puts its
 * tables back to three goods before a test starts. What reached the database is read back past the
 * record set, by rows() on the server and by selectValue on a local database. The LocalQuery tests
 * need no server: they hand a LocalDatabase in a temporary directory to the record set as its
 * source. Expected counts and sums depend on the seeded rows, so a change in SetUp shifts many of
 * them.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/FbQuerySource.h"
#include "platform/value/FieldText.h"
#include "platform/db/LocalDatabase.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

class ClientDataSetTest : public ::testing::Test {
protected:
    // Runs once before the first test. The tables made here outlive a single test, which is why
    // SetUp deletes rows instead of creating tables again.
    static void SetUpTestSuite() {
        fb = new qx::test::FirebirdDatabase("cds.fdb");
        fb->exec({"CREATE TABLE Goods (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Cena NUMERIC(15,4), "
                  "Summa NUMERIC(15,2), Kol DOUBLE PRECISION, DateDoc DATE, Note BLOB SUB_TYPE 1)",
                  "CREATE TABLE Doc (Id INTEGER NOT NULL PRIMARY KEY, NumDoc VARCHAR(10))",
                  "CREATE TABLE DocRow (Id INTEGER NOT NULL PRIMARY KEY, IdDoc INTEGER, Kol INTEGER)"});
    }
    static void TearDownTestSuite() {
        delete fb;
        fb = nullptr;
    }
    void SetUp() override {
        // The deletes come first because rows of the previous test are still there and would clash
        // with the primary keys 1 to 3. Kol, Summa, DateDoc and Note are left null, and later
        // tests rely on that.
        fb->exec({"DELETE FROM Goods", "DELETE FROM DocRow", "DELETE FROM Doc",
                  "INSERT INTO Goods (Id, Name, Cena) VALUES (1, 'Молоко', 45.5)",
                  "INSERT INTO Goods (Id, Name, Cena) VALUES (2, 'Хлеб', 30)",
                  "INSERT INTO Goods (Id, Name, Cena) VALUES (3, 'Масло', 120.1234)"});
    }
    Attachment& att() { return fb->attachment(); }

    // What the database holds now, seen through a fresh transaction.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // A transaction of its own sees committed data only, so a change that was rolled back or
        // is still held by the record set does not show up here.
        Transaction tx(att(), {.readOnly = true});
        Statement s(att(), "SELECT Id, Name, Cena FROM Goods ORDER BY Id");
        Cursor c = s.open(tx);
        while (c.next()) out.push_back(c[0].asString() + "|" + c[1].asString() + "|" + c[2].asString());
        return out;
    }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite, and shared by
    // all tests of the fixture in between.
    static qx::test::FirebirdDatabase* fb;
};
qx::test::FirebirdDatabase* ClientDataSetTest::fb = nullptr;

TEST_F(ClientDataSetTest, AppliesInsertUpdateAndDeleteByKeyOnly) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id, Name, Cena, Kol FROM Goods ORDER BY Id");
    std::vector<std::string> log;
    // Collects the text of the statements as they are run, so that their order and their column
    // lists can be compared below.
    q.onStatement = [&](const std::string& sql, const Params&) { log.push_back(sql); };
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    q.first();
    q.edit();
    q["Name"].setAsString("Кефир");
    q.post();
    q.next();
    q.deleteRecord();
    q.append();
    q["Id"].setAsInteger(4);
    q["Name"].setAsString("Сыр");
    // Currency is passed as an integer scaled by 10000, so 5000001 is 500.0001, the text expected
    // from rows() below.
    q["Cena"].setAsCurrency(5000001);
    q.post();
    EXPECT_EQ(q.changeCount(), 3);
    EXPECT_EQ(rows().size(), 3u);  // nothing written before ApplyUpdates

    // The edits were made as update, delete, insert, but the statements go out as delete, update,
    // insert. The update names NAME alone since nothing else changed, and the insert leaves out
    // KOL, which was never given a value.
    EXPECT_EQ(q.applyUpdates(), 3);
    // The server names the columns in upper case; only the key is in WHERE.
    EXPECT_EQ(log, (std::vector<std::string>{"DELETE FROM Goods WHERE ID = :Old_ID",
                                             "UPDATE Goods SET NAME = :New_NAME WHERE ID = :Old_ID",
                                             "INSERT INTO Goods (ID, NAME, CENA) VALUES (:New_ID, :New_NAME, :New_CENA)"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|Кефир|45.5", "3|Масло|120.1234", "4|Сыр|500.0001"}));
    // A successful apply empties the log, so a second call has nothing to write and returns 0.
    EXPECT_EQ(q.changeCount(), 0);
    EXPECT_EQ(q.applyUpdates(), 0);
}

// A null column is left out of the INSERT, so records with different nulls need different texts.
// Alternating the two kinds shows that text and parameters stay matched to their record.
TEST_F(ClientDataSetTest, InsertsOfDifferentNullColumnsEachNameTheirOwnColumnsAndValues) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id, Name, Cena FROM Goods ORDER BY Id");
    std::vector<std::string> log;
    // The key's value is logged next to the text, which ties a statement to the record it was made
    // for.
    q.onStatement = [&](const std::string& sql, const Params& p) { log.push_back(sql + " " + p.get("New_ID").asString()); };
    q.open();
    // Interleaved: a text made for one record is not taken by the next of another kind.
    q.appendRecord({Value(11), Value("Мёд"), Value(Currency::fromRaw(10000))});
    q.appendRecord({Value(12), Value::null(), Value(Currency::fromRaw(20000))});
    q.appendRecord({Value(13), Value("Чай"), Value(Currency::fromRaw(30000))});
    q.appendRecord({Value(14), Value::null(), Value(Currency::fromRaw(40000))});
    EXPECT_EQ(q.applyUpdates(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"INSERT INTO Goods (ID, NAME, CENA) VALUES (:New_ID, :New_NAME, :New_CENA) 11",
                                             "INSERT INTO Goods (ID, CENA) VALUES (:New_ID, :New_CENA) 12",
                                             "INSERT INTO Goods (ID, NAME, CENA) VALUES (:New_ID, :New_NAME, :New_CENA) 13",
                                             "INSERT INTO Goods (ID, CENA) VALUES (:New_ID, :New_CENA) 14"}));
    const std::vector<std::string> all = rows();
    // The seeded ids 1 to 3 sort before 11 to 14, so the last four rows are the added ones. A raw
    // 10000 reads back as 1, and the omitted Name as an empty text between the bars.
    const std::vector<std::string> added(all.end() - 4, all.end());
    EXPECT_EQ(added, (std::vector<std::string>{"11|Мёд|1", "12||2", "13|Чай|3", "14||4"}));
}

TEST_F(ClientDataSetTest, AChangedKeyIsFoundByItsOldValue) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT * FROM Goods ORDER BY Id");
    q.open();
    q.locate("Id", 3);
    q.edit();
    // The row is still stored under 3, so the WHERE has to carry the old key while the SET carries
    // 30. Searching by the new value would match no row.
    q["Id"].setAsInteger(30);
    q.post();
    q.applyUpdates();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|Молоко|45.5", "2|Хлеб|30", "30|Масло|120.1234"}));
}

TEST_F(ClientDataSetTest, ExcludedAndForeignFieldsAreNotWritten) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT g.Id, g.Name, g.Cena, UPPER(g.Name) AS UpName FROM Goods g ORDER BY g.Id");
    // Names the table to write to. UpName is an expression and has no column in Goods, so writing
    // it would make the statement fail.
    q.setMainTableName("Goods");
    // The list allows a blank after the semicolon and a name the query does not select: Kol is no
    // field here and does no harm.
    q.setNoUpdateFields("Cena; Kol");
    q.open();
    q.first();
    q.edit();
    q["Name"].setAsString("Ряженка");
    // Raw 1 is 0.0001. The record set accepts the edit, but the excluded field never reaches the
    // UPDATE, so the database keeps 45.5.
    q["Cena"].setAsCurrency(1);
    q["UpName"].setAsString("ЧТО УГОДНО");
    q.post();
    q.applyUpdates();
    EXPECT_EQ(rows()[0], "1|Ряженка|45.5");
}

TEST_F(ClientDataSetTest, ARefusedChangeRollsBackTheWholeApplyAndKeepsTheLog) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT * FROM Goods ORDER BY Id");
    q.open();
    q.locate("Id", 1);
    // This delete would succeed on its own. It is there to prove that it is undone when the update
    // after it is refused.
    q.deleteRecord();
    q.locate("Id", 2);
    q.edit();
    q["Name"].setAsString("Батон");
    q.post();
    fb->exec({"DELETE FROM Goods WHERE Id = 2"});  // another workstation was faster

    try {
        q.applyUpdates();
        FAIL() << "the apply should have been refused";
    } catch (const ApplyUpdatesError& e) {
        EXPECT_EQ(e.error().kind, ReconcileError::Kind::Update);
        // The UPDATE itself ran without a server error but matched no row, because row 2 is gone.
        // Zero rows is treated as a refusal, and not as a lock conflict.
        EXPECT_EQ(e.error().rowsAffected, 0);
        EXPECT_FALSE(e.lockConflict());
        EXPECT_EQ(q.lastErrorText(), e.what());
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|Молоко|45.5", "3|Масло|120.1234"}));  // the delete was rolled back
    EXPECT_EQ(q.changeCount(), 2);
    // The records go back to the values they were fetched with, from memory and not from the
    // server. That is why three records return, with row 2 among them, although the table now
    // holds two.
    q.cancelUpdates();
    EXPECT_EQ(q.changeCount(), 0);
    EXPECT_EQ(q.recordCount(), 3);
    q.locate("Id", 2);
    EXPECT_EQ(q["Name"].asString(), "Хлеб");
}

TEST_F(ClientDataSetTest, ALockedRowComesBackAsALockConflict) {
    // A second connection is needed, because a lock conflict arises between transactions that both
    // change the same row.
    Attachment other = fb->attachAnother();
    Transaction otherTx(other);
    executeSql(other, "UPDATE Goods SET Name = 'x' WHERE Id = 3");  // committed: no lock
    Statement lock(other, "UPDATE Goods SET Cena = 1 WHERE Id = 1");
    lock.execute(otherTx);  // held, not committed

    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT * FROM Goods ORDER BY Id");
    q.open();
    // After opening, the first record is current. That is Id 1, the row the other transaction
    // holds.
    q.edit();
    q["Name"].setAsString("Йогурт");
    q.post();
    try {
        q.applyUpdates();
        FAIL() << "the row is locked";
    } catch (const ApplyUpdatesError& e) {
        EXPECT_TRUE(e.lockConflict());
        // A conflict reported by the server keeps its original error as the cause.
        EXPECT_TRUE(e.error().cause);
    }
    // The failed apply leaves the change in the log, so the same call can simply be repeated once
    // the row is free.
    EXPECT_EQ(q.changeCount(), 1);
    // This must come before the second apply, which would otherwise meet the same lock. It also
    // drops the other side's Cena = 1, so the price below is still 45.5.
    otherTx.rollback();
    EXPECT_EQ(q.applyUpdates(), 1);  // waited out, tried again
    EXPECT_EQ(rows()[0], "1|Йогурт|45.5");
}

TEST_F(ClientDataSetTest, NumericsKeepFourDecimalsAndCyrillicRoundTrips) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT * FROM Goods WHERE Id >= :From ORDER BY Id");
    // The seeded ids end at 3, so the query opens empty. The field types must be known all the
    // same, since they come from the statement and not from rows.
    q.setParam("From", 10);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q["Cena"].type(), FieldType::Currency);
    EXPECT_EQ(q["Summa"].type(), FieldType::Currency);
    const std::string name = "Ёжик в тумане — «ё», ЪЫЬ";
    q.append();
    q["Id"].setAsInteger(10);
    q["Name"].setAsString(name);
    q["Cena"].setAsString("12345678901.2345");
    // 0.07 is held as 0.07 * 10000 = 700, with four decimals like Cena, though the column itself
    // has two.
    q["Summa"].setAsString("0.07");
    q["Kol"].setAsFloat(0.1);
    // The time of day is expected back, so DATE has to store one here, as it does in Firebird's
    // SQL dialect 1. In dialect 3 a DATE holds the day alone.
    q["DateDoc"].setAsDateTime(makeDateTime(2024, 2, 29, 13, 45, 10));
    q["Note"].setAsString("примечание\r\nвторая строка");
    q.post();
    q.applyUpdates();
    // Closing and opening again makes the values below come from the server and not from the
    // records just typed in.
    q.close();
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["Name"].asString(), name);
    EXPECT_EQ(q["Cena"].asCurrency(), 123456789012345);
    EXPECT_EQ(q["Cena"].asString(), "12345678901.2345");
    EXPECT_EQ(q["Summa"].asCurrency(), 700);
    EXPECT_DOUBLE_EQ(q["Kol"].asFloat(), 0.1);
    EXPECT_EQ(q["DateDoc"].asString(), "29.02.2024 13:45:10");
    EXPECT_EQ(q["Note"].asString(), "примечание\r\nвторая строка");
    // Matches only if Upper handles Cyrillic, Ё included: the stored name begins with "Ёжик".
    q.setFilter("Upper(Name) like 'ЁЖИК%'");
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(ClientDataSetTest, PacketsAreFetchedWhenNeeded) {
    // Adds the ids 100 to 219, 120 rows, which makes 123 with the seeded three. In packets of 50
    // they arrive as 50, 100 and 123.
    fb->exec({"EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < 220) DO BEGIN "
              "INSERT INTO Goods (Id, Name) VALUES (:i, 'g' || :i); i = i + 1; END END"});
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id FROM Goods ORDER BY Id");
    q.open();
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_FALSE(q.allFetched());
    // Row 50 is the last one held, so the next step has to fetch the second packet before it can
    // move.
    q.setRecNo(50);
    q.next();
    EXPECT_EQ(q.recNo(), 51);
    EXPECT_EQ(q.recordCount(), 100);
    Bookmark b = q.bookmark();
    // The end is known only when the rows have been read to the last one, so this fetches the
    // remaining 23.
    q.last();
    EXPECT_EQ(q.recordCount(), 123);
    EXPECT_TRUE(q.allFetched());
    q.gotoBookmark(b);
    // Row 51 is Id 147: three seeded rows, then 100 onwards. The bookmark taken before has to stay
    // equal although the records were read anew.
    q.refresh();  // back at the same row after reopening
    EXPECT_EQ(q.bookmark(), b);
    EXPECT_EQ(q.recNo(), 51);
    EXPECT_TRUE(q.fetchAll());
    EXPECT_EQ(q.recordCount(), 123);
}

TEST_F(ClientDataSetTest, ADetailQueryFollowsItsMaster) {
    fb->exec({"INSERT INTO Doc VALUES (1, 'A-1')", "INSERT INTO Doc VALUES (2, 'A-2')",
              "INSERT INTO DocRow VALUES (1, 1, 5)", "INSERT INTO DocRow VALUES (2, 1, 7)",
              "INSERT INTO DocRow VALUES (3, 2, 9)"});
    FbQuerySource src(att());
    ClientDataSet docs(&src), rowsQ(&src);
    docs.setSql("SELECT * FROM Doc ORDER BY Id");
    // The parameter :Id has the name of a field of the master, and that is how it gets its value,
    // with no setParam.
    rowsQ.setSql("SELECT * FROM DocRow WHERE IdDoc = :Id ORDER BY Id");
    DataSource master(&docs);
    rowsQ.setMasterSource(&master);
    docs.open();
    rowsQ.open();
    EXPECT_EQ(rowsQ.recordCount(), 2);
    // Moving the master reopens the detail with the new Id: document 1 has two rows, document 2
    // has one.
    docs.next();
    EXPECT_EQ(rowsQ.recordCount(), 1);
    EXPECT_EQ(rowsQ["Kol"].asInteger(), 9);
    docs.append();  // a new master record has no rows yet
    EXPECT_TRUE(rowsQ.isEmpty());
    // The master falls back to document 2, and its single row returns without any call on the
    // detail.
    docs.cancel();
    EXPECT_EQ(rowsQ.recordCount(), 1);
}

TEST_F(ClientDataSetTest, ExecSqlRunsTheStatementWithItsParameters) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("UPDATE Goods SET Cena = Cena * 2 WHERE Id <= :MaxId");
    // Parameters are known as soon as the text is set, before anything is run. They are found
    // regardless of case, and an unknown name gives a null pointer instead of an error.
    EXPECT_NE(q.paramByName("maxid"), nullptr);
    EXPECT_EQ(q.paramByName("Other"), nullptr);
    q.setParam("MaxId", 2);
    // Returns the number of rows changed: ids 1 and 2. The price of row 2 goes from 30 to 60.
    EXPECT_EQ(q.execSql(), 2);
    EXPECT_EQ(rows()[1], "2|Хлеб|60");
}

TEST(LocalQuery, AppliesItsChangesIntoALocalTableAllOrNothing) {
    qx::test::TempDir dir("quaxel-localquery");
    LocalDatabase db(dir.path());
    db.execSql("CREATE TABLE Sel (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Summa MONEY)");
    for (int i = 1; i <= 3; ++i) {
        Params p;
        p.set("Id", i);
        // The sums are 1.5, 3 and 4.5. With Min at 1.5 and a strict comparison, the query below
        // finds the ids 2 and 3.
        p.set("Summa", Currency::fromRaw(i * 15000));
        db.execSql("INSERT INTO Sel (Id, Name, Summa) VALUES (:Id, 'стр', :Summa)", p);
    }
    ClientDataSet q(&db);
    q.setSql("SELECT * FROM Sel WHERE Summa > :Min ORDER BY Id");
    q.setParam("Min", Currency::fromRaw(15000));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    q.edit();
    q["Summa"].setAsString("0.0001");
    q.post();
    // The values are given in field order, and the record is posted at once, with no edit or post
    // call.
    q.appendRecord({Value(9), Value("новая"), Value(Currency::fromRaw(70000))});
    q.applyUpdates();
    EXPECT_EQ(db.selectValue("SELECT Summa FROM Sel WHERE Id = 2").asScaled4(), 1);
    EXPECT_EQ(db.selectValue("SELECT Name FROM Sel WHERE Id = 9").asString(), "новая");

    q.locate("Id", 3);
    q.deleteRecord();
    // The second batch pairs a delete that would work with an edit of row 9.
    q.locate("Id", 9);
    q.edit();
    q["Name"].setAsString("правка");
    q.post();
    // Takes row 9 away behind the record set's back, so its update matches nothing and the whole
    // batch fails. The table is left with 1, 2 and 3; had the delete of 3 stayed, the count would
    // be 2.
    db.execSql("DELETE FROM Sel WHERE Id = 9");
    EXPECT_THROW(q.applyUpdates(), ApplyUpdatesError);
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM Sel").asInt64(), 3);  // the delete of 3 was rolled back
    EXPECT_EQ(q.changeCount(), 2);
}

TEST(LocalQuery, ChangesUndoneBeforeApplyingWriteNothingAndEditsOfNewRowsInsertOnce) {
    qx::test::TempDir dir("quaxel-localquery");
    LocalDatabase db(dir.path());
    db.execSql("CREATE TABLE Sel (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
    db.execSql("INSERT INTO Sel (Id, Name) VALUES (1, 'один')");
    ClientDataSet q(&db);
    q.setSql("SELECT * FROM Sel");
    std::vector<std::string> log;
    q.onStatement = [&](const std::string& sql, const Params&) { log.push_back(sql); };
    q.open();
    q.appendRecord({Value(2), Value("два")});
    q.deleteRecord();  // inserted and deleted: nothing to write
    q.appendRecord({Value(3), Value("три")});
    // The record is not in the table yet, so an edit cannot become an UPDATE. It is merged into
    // the pending insert, which then carries the final name.
    q.edit();
    q["Name"].setAsString("три!");
    q.post();
    q.first();
    q.edit();
    // The table still knows this row as 1. The delete that follows must look for 1; with 10 it
    // would match nothing.
    q["Id"].setAsInteger(10);
    q.post();
    q.deleteRecord();  // changed key, then deleted: deleted by the key it had
    // Record 2 has cancelled itself out. What remains is the insert of 3 and the delete of 1.
    EXPECT_EQ(q.changeCount(), 2);
    q.applyUpdates();
    // Unlike the server's upper case names, the local ones keep their case and are quoted.
    EXPECT_EQ(log, (std::vector<std::string>{"DELETE FROM \"Sel\" WHERE \"Id\" = :Old_Id",
                                             "INSERT INTO \"Sel\" (\"Id\", \"Name\") VALUES (:New_Id, :New_Name)"}));
    EXPECT_EQ(db.selectValue("SELECT group_concat(Id || ':' || Name) FROM Sel").asString(), "3:три!");
}

TEST(LocalQuery, AColumnNamedLikeAKeyParameterKeepsItsOwnValue) {
    qx::test::TempDir dir("quaxel-localquery");
    LocalDatabase db(dir.path());
    // "Old_Id" is a column; the key's old value is a parameter of its own.
    db.execSql("CREATE TABLE Sel (Id INTEGER PRIMARY KEY, Old_Id INTEGER, P1 INTEGER, \"Кол-во\" INTEGER)");
    // All four values differ, so a parameter that took its neighbour's value would show in the
    // result.
    db.execSql("INSERT INTO Sel VALUES (1, 100, 200, 300)");
    ClientDataSet q(&db);
    q.setSql("SELECT * FROM Sel");
    q.open();
    q.edit();
    q["Old_Id"].setAsInteger(101);
    q["P1"].setAsInteger(201);
    q["Кол-во"].setAsInteger(301);
    // Changing the key as well brings the old key value 1 into the WHERE. It must not be mixed up
    // with the column Old_Id, which goes from 100 to 101 in the same statement. The hyphen in the
    // last column's name must not break its parameter either.
    q["Id"].setAsInteger(2);
    q.post();
    q.applyUpdates();
    EXPECT_EQ(db.selectValue("SELECT Id || '/' || Old_Id || '/' || P1 || '/' || \"Кол-во\" FROM Sel").asString(),
              "2/101/201/301");
}

TEST(LocalQuery, KeysAreTheNamedFieldsThatExist) {
    qx::test::TempDir dir("quaxel-localquery");
    LocalDatabase db(dir.path());
    db.execSql("CREATE TABLE Sel (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
    db.execSql("INSERT INTO Sel VALUES (1, 'a')");
    db.execSql("INSERT INTO Sel VALUES (2, 'b')");
    ClientDataSet q(&db);
    q.setSql("SELECT * FROM Sel");
    // Names that are no field are dropped from the key, so here Id alone identifies the row.
    q.setKeyFields("Id; IdShop");  // IdShop is no field of this data set
    std::vector<std::string> log;
    q.onStatement = [&](const std::string& sql, const Params&) { log.push_back(sql); };
    q.open();
    q.edit();
    q["Name"].setAsString("x");
    q.post();
    q.applyUpdates();
    EXPECT_EQ(log, std::vector<std::string>{"UPDATE \"Sel\" SET \"Name\" = :New_Name WHERE \"Id\" = :Old_Id"});
    EXPECT_EQ(db.selectValue("SELECT group_concat(Name) FROM Sel").asString(), "x,b");

    // Now none of the names exists. An update without a key would have no WHERE to limit it, so
    // the apply is refused with a message that lists the names.
    q.setKeyFields("Code; IdShop");
    q.edit();
    q["Name"].setAsString("y");
    q.post();
    try {
        q.applyUpdates();
        FAIL() << "applied without a key";
    } catch (const DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("Code, IdShop"), std::string::npos) << e.what();
    }
    // The refusal happens without losing the edit: it is still waiting in the log.
    EXPECT_EQ(q.changeCount(), 1);
}

// Totals of a query that is still fetching: the server totals the
// statement, and changes not applied yet count as well.
TEST_F(ClientDataSetTest, TotalsOfAFetchingQueryCoverEveryRowAndTheLog) {
    // Cena is i * 1.0001 and Kol is i / 4. The sum of 1 to 1000 is 500500, so Cena totals 500500 *
    // 10001 in raw units, and the largest Kol is 250.
    fb->exec({"DELETE FROM Goods",
              "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1000) DO BEGIN "
              "INSERT INTO Goods (Id, Name, Cena, Kol) VALUES (:i, 'g' || :i, :i * 1.0001, :i / 4.0); "
              "i = i + 1; END END"});
    FbQuerySource src(att());
    ClientDataSet q(&src);
    // Id is selected twice on purpose, so the total has to cope with two columns of one name, and
    // with a parameter and an ORDER BY.
    q.setSql("SELECT g.Id, g.Name, g.Cena, g.Kol, g.Id FROM Goods g WHERE g.Id > :Low ORDER BY g.Id");
    q.setParam("Low", 0);
    q.open();
    ASSERT_EQ(q.recordCount(), 50);
    // The number is the field's position in the query: 2 is Cena, 0 the first Id, 3 is Kol.
    const std::vector<AggregateAsk> asks = {{AggregateKind::Sum, 2}, {AggregateKind::Count, 2},
                                            {AggregateKind::Sum, 0}, {AggregateKind::Max, 3}};
    auto totals = q.aggregates(asks);
    EXPECT_EQ(q.recordCount(), 50);  // nothing more fetched
    Transaction tx(att(), {.readOnly = true});
    Statement s(att(), "SELECT SUM(Cena), COUNT(Cena), SUM(Id), MAX(Kol) FROM Goods");
    Cursor c = s.open(tx);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(valueText(totals[0]), valueText(c[0]));
    EXPECT_EQ(totals[0].asScaled4(), 500500LL * 10001);
    EXPECT_EQ(totals[1].asInt64(), 1000);
    EXPECT_EQ(totals[2].asInt64(), 500500);
    EXPECT_DOUBLE_EQ(totals[3].asDouble(), 250.0);

    q.first();
    q.edit();
    q["Cena"].setAsString("1");  // was 1.0001
    q.post();
    q.next();
    q.deleteRecord();            // 2.0002 goes
    q.append();                  // fetches everything: the rows here count from now on
    // Both columns are called Id, so they can be told apart only by position: 0 and 4.
    q.field(0).setAsInteger(5000);
    q.field(4).setAsInteger(5000);
    q["Cena"].setAsString("3");
    q.post();
    totals = q.aggregates(asks);
    // The log adds its differences to the sum: 1.0001 to 1 takes off 1 raw unit, the deleted row
    // 20002, and the new row brings 30000. One row gone and one added leave the count at 1000.
    EXPECT_EQ(totals[0].asScaled4(), 500500LL * 10001 - 1 - 20002 + 30000);
    EXPECT_EQ(totals[1].asInt64(), 1000);

    // Closing drops the three changes that were never applied; the total after reopening contains
    // none of them.
    q.close();
    q.setParam("Low", 10);
    q.open();
    q.edit();
    q["Cena"].setAsString("0");  // was 11.0011
    q.post();
    totals = q.aggregates({{AggregateKind::Sum, 2}});
    // Ids 1 to 10 add up to 55 and are outside the query now. The first row is Id 11, whose 110011
    // raw units went to 0.
    EXPECT_EQ(totals[0].asScaled4(), (500500LL - 55) * 10001 - 110011);
    EXPECT_FALSE(q.allFetched());  // the server's total and the log were enough
    // A sum can be corrected by a difference, a maximum cannot: if the highest row was changed,
    // the next highest is unknown until the rows are read. So everything is fetched.
    totals = q.aggregates({{AggregateKind::Max, 2}});  // a max with a log is counted here
    EXPECT_EQ(valueText(totals[0]), "1000.1");
    EXPECT_TRUE(q.allFetched());
}

TEST_F(ClientDataSetTest, AListOpenedAtItsEndReadsOnlyItsLastRowsUntilMovedUp) {
    fb->exec({"EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < 220) DO BEGIN "
              "INSERT INTO Goods (Id, Name) VALUES (:i, 'g' || :i); i = i + 1; END END"});
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id FROM Goods ORDER BY Id");
    // Has to be set before opening, since it decides which packet is read first.
    q.setOpenAtEnd(true);
    q.open();
    // The last packet, in the list's own order, and the last row at hand.
    EXPECT_TRUE(q.readsFromEnd());
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_EQ(q.displayValue(0, 0).asInt64(), 170);
    q.last();
    EXPECT_EQ(q["Id"].asInteger(), 219);
    EXPECT_EQ(q.recordCount(), 50);
    // Asking for more rows looks forward only, and the list already ends at its last row.
    EXPECT_EQ(q.ensureRows(500), 50);  // nothing comes after the last row
    const Bookmark last = q.bookmark();
    // Moving up past the first row held brings the packet before it.
    q.setRecNo(1);
    // From Id 170 up to 169: the packet 120 to 169 is put before the rows held, which makes 100.
    q.prior();
    EXPECT_EQ(q["Id"].asInteger(), 169);
    EXPECT_EQ(q.recordCount(), 100);
    q.refresh();  // the same row after reopening
    EXPECT_EQ(q["Id"].asInteger(), 169);
    // Adds the 23 rows still missing at the front. Record numbers shift by that much, so the
    // current row has to be followed by identity and not by number.
    q.fetchAllRows();  // the rows before it come in; the current row stays
    EXPECT_EQ(q["Id"].asInteger(), 169);
    EXPECT_EQ(q.recordCount(), 123);
    q.first();
    EXPECT_EQ(q["Id"].asInteger(), 1);
    EXPECT_EQ(q.recordCount(), 123);
    EXPECT_TRUE(q.locate("Id", Value(2)));
    // The bookmark was taken when 50 rows were held and still finds its row after others were put
    // in front.
    q.gotoBookmark(last);
    EXPECT_EQ(q["Id"].asInteger(), 219);
    // A row appended by code comes after the ones read.
    q.append();
    q["Id"].setAsInteger(300);
    q.post();
    q.last();
    EXPECT_EQ(q["Id"].asInteger(), 300);
    q.cancelUpdates();
    // A new text opens from its start again.
    q.setSql("SELECT Id FROM Goods WHERE Id > 0 ORDER BY Id");
    q.open();
    // The setting belongs to the text it was made for; setSql cleared it, so reading starts at Id
    // 1 again.
    EXPECT_FALSE(q.readsFromEnd());
    EXPECT_EQ(q["Id"].asInteger(), 1);
}

// Calculated fields added to an open query: the records held are computed
// with them where they stand, the packets still to come as they arrive, and
// the query is not read again; not while a change waits to be applied.
TEST_F(ClientDataSetTest, CalculatedFieldsAddedWhileOpenComputeTheRecordsHeldWithoutReadingAgain) {
    fb->exec({"EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < 220) DO BEGIN "
              "INSERT INTO Goods (Id, Name) VALUES (:i, 'g' || :i); i = i + 1; END END"});
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id, Name FROM Goods ORDER BY Id");
    int opens = 0;
    // Fires once per opening, so the counter stays at 1 as long as the query is not read again.
    q.beforeOpen = [&](DataSet&) { ++opens; };
    q.open();
    ASSERT_EQ(q.recordCount(), 50);
    q.setRecNo(7);
    // Must be in place before the fields are added, because the records already held are computed
    // during that call. Row 7 is Id 103, after three seeded rows and 100 to 102, hence g103#103
    // and 206.
    q.onCalcFields = [](DataSet& d) {
        d["Label"].setAsString(d["Name"].asString() + "#" + d["Id"].asString());
        d["Twice"].setAsInteger(d["Id"].asInteger() * 2);
    };
    ASSERT_TRUE(q.addCalculatedFieldsOpen({{"Label", FieldType::String, 60, false}, {"Twice", FieldType::Integer, 0, false}}));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(q.fieldCount(), 4);
    EXPECT_EQ(q.recNo(), 7) << "the current record stays";
    EXPECT_EQ(q["Label"].asString(), "g103#103");
    EXPECT_EQ(q["Twice"].asInteger(), 206);
    EXPECT_EQ(q["Label"].kind(), FieldKind::Calculated);
    q.first();
    EXPECT_EQ(q["Label"].asString(), "Молоко#1");
    // Brings in 73 more rows, which are computed as they arrive.
    q.last();  // the packets read after it
    EXPECT_EQ(q.recordCount(), 123);
    EXPECT_EQ(q["Label"].asString(), "g219#219");
    EXPECT_EQ(opens, 1);

    // A change not yet applied keeps its values as they were: the query says so.
    q.first();
    q.edit();
    q["Name"].setAsString("Молоко 3,2%");
    q.post();
    // With a change pending the call returns false and leaves the fields as they were. The
    // existing Label still follows the edit.
    EXPECT_FALSE(q.addCalculatedFieldsOpen({{"More", FieldType::Integer, 0, false}}));
    EXPECT_EQ(q.fieldCount(), 4);
    EXPECT_EQ(q["Label"].asString(), "Молоко 3,2%#1");
    q.cancelUpdates();
    q.close();
    EXPECT_TRUE(q.addCalculatedFieldsOpen({{"More", FieldType::Integer, 0, false}})) << "closed, it takes them for the opening";
    q.open();
    // Label and Twice survive the close, and More joins them at the opening.
    EXPECT_EQ(q.fieldCount(), 5);
    EXPECT_EQ(q["Label"].asString(), "Молоко#1");
}

// A row read keeps its values however it is written again: longer than its
// place, shorter, with a text too long for a row's own slot, and back to the
// values as fetched when the log is cancelled; a computed field's rows, read
// before it could be computed, carry its values from the opening on.
TEST_F(ClientDataSetTest, RowsReadKeepTheirValuesWrittenAgainLongerShorterAndBack) {
    FbQuerySource src(att());
    ClientDataSet q(&src);
    q.setSql("SELECT Id, Name, Note FROM Goods ORDER BY Id");
    q.addCalculatedField("Label", FieldType::String, 60);
    q.onCalcFields = [](DataSet& d) { d["Label"].setAsString(d["Name"].asString() + "#" + d["Id"].asString()); };
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q["Label"].asString(), "Молоко#1");
    const std::string longNote(70000, 'n');  // past what a row's slot holds
    // recNo counts from 1 and equals the Id here, since the rows are 1 to 3 in order. The label
    // check uses that.
    struct Step {
        int recNo;
        std::string name, note;
    };
    const std::vector<Step> steps = {
        {2, "Хлеб ржаной нарезной", longNote},  // longer, with a text kept aside
        {2, "Х", ""},                           // shorter again, once moved out
        {1, "Мол", "коротко"},                  // shorter, in its own place
        {3, "Масло сливочное высшего сорта", "и снова длиннее"},
    };
    for (const Step& s : steps) {
        q.setRecNo(s.recNo);
        q.edit();
        q["Name"].setAsString(s.name);
        q["Note"].setAsString(s.note);
        q.post();
        EXPECT_EQ(q["Name"].asString(), s.name);
        EXPECT_EQ(q["Note"].asString(), s.note);
        EXPECT_EQ(q["Label"].asString(), s.name + "#" + std::to_string(s.recNo));
    }
    q.setRecNo(2);
    q.edit();
    q["Note"].setAsString(longNote);
    q.post();
    // Looks at a neighbour after row 2 was written again, to see that its own values were not
    // touched.
    q.setRecNo(1);
    EXPECT_EQ(q["Name"].asString(), "Мол");
    q.setRecNo(2);
    EXPECT_EQ(q["Note"].asString(), longNote);
    q.setRecNo(3);
    q.deleteRecord();
    // There were five edits and a delete, but the log counts records: 1, 2 and 3.
    EXPECT_EQ(q.changeCount(), 3);

    q.cancelUpdates();
    EXPECT_EQ(q.changeCount(), 0);
    ASSERT_EQ(q.recordCount(), 3);
    const std::vector<std::string> names = {"Молоко", "Хлеб", "Масло"};
    for (int r = 1; r <= 3; ++r) {
        q.setRecNo(r);
        EXPECT_EQ(q["Name"].asString(), names[size_t(r - 1)]);
        // Null and not an empty text: the notes were null when fetched, and that has to come back
        // too.
        EXPECT_TRUE(q["Note"].isNull());
        EXPECT_EQ(q["Label"].asString(), names[size_t(r - 1)] + "#" + std::to_string(r));
    }
}

// Shows how much room the store of records has, to see whether it was copied.
class StoreRoom : public ClientDataSet {
public:
    using ClientDataSet::ClientDataSet;
    // Changes only when the store is allocated anew, so a changed value between two appends means
    // the records were moved.
    size_t room() const { return records().capacity(); }
};

TEST_F(ClientDataSetTest, FillingRecordByRecordGrowsTheStoreAsAVectorDoesNotPerRecord) {
    FbQuerySource src(att());
    StoreRoom read(&src);
    read.setSql("SELECT Id, Name FROM Goods");
    read.open();
    StoreRoom made;
    made.addFieldDef("Id", FieldType::Integer);
    made.addFieldDef("Name", FieldType::String, 40);
    made.createDataSet();
    constexpr int kRecords = 3000;
    // The same filling runs on a store that came from a query and on one that never had a source.
    for (StoreRoom* q : {&read, &made}) {
        SCOPED_TRACE(q == &read ? "read from the server" : "made in memory");
        // Three records for the query, none for the table made in memory.
        const int before = q->recordCount();
        int changes = 0;
        size_t room = q->room();
        for (int i = 0; i < kRecords; ++i) {
            q->appendRecord({Value(1000 + i), Value("g" + std::to_string(i))});
            if (q->room() != room) ++changes;
            room = q->room();
        }
        // Doubling takes about a dozen steps for this many; a copy per record would take thousands.
        EXPECT_LE(changes, 16);
        EXPECT_EQ(q->recordCount(), before + kRecords);
        q->last();
        // The ids run from 1000 to 3999, and the last one appended has to be the last in the view.
        EXPECT_EQ(q->fieldByName("Id").asInteger(), 1000 + kRecords - 1);
    }
}

}  // namespace
