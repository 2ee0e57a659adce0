/*
 * Exercises the Firebird layer against a real server engine: attachments, transactions, statements
 * with named parameters, cursors, and the backup and restore services. Most tests write through a
 * Statement inside a Transaction and read the result back, often in another transaction or
 * attachment, to show what was really stored. Others watch the process-wide generation counters of
 * Attachment, which tell when the schema or the rows of a table may have changed. The tests share
 * one database per suite, so tables made by one remain for the next.
 */
#include "platform/db/Firebird.h"
#include "platform/db/Services.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <utility>
#include <vector>

using namespace qx::db;

namespace {

// The database and its Goods table are created once for the suite, as making a database is slow
// next to a test. SetUp deletes the rows but not other objects, so a test that creates a table has
// to use a name of its own.
class FirebirdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new qx::test::FirebirdDatabase();
        db->exec({"CREATE TABLE Goods (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), "
                  "Code CHAR(6), Cena NUMERIC(15,4), Kol DOUBLE PRECISION, DateDoc DATE, "
                  "Note BLOB SUB_TYPE 1, Pic BLOB SUB_TYPE 0)"});
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }
    // This runs in a transaction of its own before the test body, so the test starts with an
    // empty, committed table.
    void SetUp() override { db->exec({"DELETE FROM Goods"}); }
    Attachment& att() { return db->attachment(); }

    static qx::test::FirebirdDatabase* db;
};
qx::test::FirebirdDatabase* FirebirdTest::db = nullptr;

TEST_F(FirebirdTest, DatabaseIsDialectOneWithWin1251Text) {
    EXPECT_EQ(att().databaseDialect(), 1);
    Transaction tx(att(), {.readOnly = true});
    EXPECT_EQ(selectValue(att(), tx, "SELECT rdb$character_set_name FROM rdb$database").asString(), "WIN1251");
    EXPECT_FALSE(att().serverVersion().empty());
}

// In dialect 1 double quotes enclose a string, as single quotes do, whereas dialect 3 would read a
// name there. The texts go in and come out as UTF-8 while the database stores WIN1251, and UPPER
// has to handle Cyrillic, "ё" included.
TEST_F(FirebirdTest, DialectOneLiteralsAndCyrillicUpperWorkThroughUtf8) {
    executeSql(att(), "INSERT INTO Goods (Id, Name, DateDoc) VALUES (1, \"ёлка зелёная\", '31.12.2024')");
    Transaction tx(att(), {.readOnly = true});
    Statement s(att(), "SELECT UPPER(Name), DateDoc FROM Goods WHERE DateDoc = \"31.12.2024\"");
    Cursor c = s.open(tx);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c[0].asString(), "ЁЛКА ЗЕЛЁНАЯ");
    EXPECT_EQ(c[1].asString(), "31.12.2024");
    EXPECT_FALSE(c.next());
}

TEST_F(FirebirdTest, ValuesRoundTripThroughParameters) {
    Transaction tx(att());
    Statement ins(att(), "INSERT INTO Goods (Id, Name, Code, Cena, Kol, DateDoc, Note, Pic) "
                         "VALUES (:Id, :Name, :Code, :Cena, :Kol, :DateDoc, :Note, :Pic)");
    // Parameter names ignore case: "id" sets :Id.
    ins.set("id", 7);
    ins.set("Name", "Молоко «Домик»");
    ins.set("Code", "A1");
    ins.set("Cena", Currency::fromRaw(123456789012345));  // 12345678901.2345
    ins.set("Kol", 0.1);
    ins.set("DateDoc", Value::date(TDateTime::fromDate(2024, 2, 29), DatePart::Date));
    // "я" takes two bytes in UTF-8, which makes the 100,002 bytes expected below.
    ins.set("Note", std::string(100000, 'x') + "я");
    // The explicit length of 4 is needed because the data starts with a zero byte, where a plain C
    // string would end.
    ins.set("Pic", Blob{std::string("\0\1\2\377", 4)});
    EXPECT_EQ(ins.execute(tx), 1);
    tx.commit();

    // Reading in a new transaction after the commit shows the stored values, not something the
    // writing statement still holds.
    Transaction rt(att(), {.readOnly = true});
    Statement sel(att(), "SELECT Id, Name, Code, Cena, Kol, DateDoc, Note, Pic FROM Goods WHERE Id = :Id");
    sel.set("Id", 7);
    Cursor c = sel.open(rt);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c[0].asInt64(), 7);
    EXPECT_EQ(c[1].asString(), "Молоко «Домик»");
    EXPECT_EQ(c[2].asString(), "A1");  // CHAR comes back without its padding
    EXPECT_EQ(c[3].asScaled4(), 123456789012345);
    EXPECT_EQ(c[3].asString(), "12345678901.2345");
    EXPECT_DOUBLE_EQ(c[4].asDouble(), 0.1);
    EXPECT_EQ(c[5].asDateTime(), TDateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(c[6].asString().size(), 100002u);
    EXPECT_EQ(c[7].get<Blob>().bytes, std::string("\0\1\2\377", 4));
    EXPECT_EQ(c.columns()[3].type, ColumnType::Numeric);
    EXPECT_EQ(c.columns()[3].scale, 4);
    // The size is the declared CHAR(6), not the two characters of "A1".
    EXPECT_EQ(c.columns()[2].size, 6u);
}

TEST_F(FirebirdTest, RepeatedNamedParameterAndNullsAndTextForDate) {
    Transaction tx(att());
    // :Id stands twice in the text but is set once, and both places get the value: Cena is 5 * 2 =
    // 10, or 100000 ten-thousandths.
    Statement ins(att(), "INSERT INTO Goods (Id, Name, Cena, DateDoc) VALUES (:Id, :Name, :Id * 2, :D)");
    ins.set("Id", 5);
    ins.set("Name", Value::null());
    // The date is bound as text and turned into a DATE on its way to the column.
    ins.set("D", "01.03.2025");
    ins.execute(tx);
    Value v = selectValue(att(), tx, "SELECT Cena FROM Goods WHERE Id = 5 AND Name IS NULL AND DateDoc = '01.03.2025'");
    EXPECT_EQ(v.asScaled4(), 100000);
}

TEST_F(FirebirdTest, TwoTransactionsSeeEachOthersWorkOnlyAfterCommit) {
    Transaction writer(att());
    // The reader starts before the writer commits and still sees the row afterwards, so a
    // transaction with these options reads what is committed at the time of each statement, not a
    // snapshot from its start.
    Transaction reader(att(), {.readOnly = true});
    Statement ins(att(), "INSERT INTO Goods (Id) VALUES (1)");
    ins.execute(writer);
    EXPECT_EQ(selectValue(att(), reader, "SELECT COUNT(*) FROM Goods").asInt64(), 0);
    writer.commit();
    EXPECT_EQ(selectValue(att(), reader, "SELECT COUNT(*) FROM Goods").asInt64(), 1);
}

TEST_F(FirebirdTest, UpdateOfARowLockedByAnotherAttachmentIsALockConflict) {
    executeSql(att(), "INSERT INTO Goods (Id, Name) VALUES (1, 'a')");
    // The holder's update stays uncommitted, which keeps the row locked until the rollback at the
    // end of the test.
    Transaction holder(att());
    Statement(att(), "UPDATE Goods SET Name = 'b' WHERE Id = 1").execute(holder);

    Attachment other = db->attachAnother();
    Transaction tx(other);
    Statement upd(other, "UPDATE Goods SET Name = 'c' WHERE Id = 1");
    try {
        // This has to fail and not wait without end: the holder is released further down on this
        // same thread, so an endless wait would hang the test.
        upd.execute(tx);
        FAIL() << "the second update should have hit the lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_FALSE(e.isLostConnection());
    }
    holder.rollback();
}

TEST_F(FirebirdTest, KeptSavepointStatementsCountNoRowsAndUndoOnlyTheirStatement) {
    Transaction tx(att());
    // Both savepoint statements are prepared once and run in each round. ONLY releases S1 itself
    // and no savepoint made after it.
    Statement take(att(), "SAVEPOINT S1"), release(att(), "RELEASE SAVEPOINT S1 ONLY");
    Statement ins(att(), "INSERT INTO Goods (Id) VALUES (:Id)");
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(take.execute(tx), 0);
        ins.set("Id", int64_t(id));
        EXPECT_EQ(ins.execute(tx), 1);
        // Rolling back to S1 undoes the insert of Id 2 but leaves the savepoint in place, so the
        // release below still succeeds. Rows 1 and 3 are what the commit keeps.
        if (id == 2) att().executeImmediate(tx, "ROLLBACK TO SAVEPOINT S1");
        EXPECT_EQ(release.execute(tx), 0);
    }
    tx.commit();
    Transaction reader(att(), {.readOnly = true});
    EXPECT_EQ(selectValue(att(), reader, "SELECT COUNT(*) FROM Goods").asInt64(), 2);
    EXPECT_EQ(selectValue(att(), reader, "SELECT COUNT(*) FROM Goods WHERE Id = 2").asInt64(), 0);
}

TEST_F(FirebirdTest, AParameterNullInSomeRowsAndNotInOthersKeepsEachRowsValue) {
    Transaction tx(att());
    Statement ins(att(), "INSERT INTO Goods (Id, Name, Note) VALUES (:Id, :Name, :Note)");
    // The nulls move between the two columns from row to row, and the last name is longer than
    // those before, so a null flag or length left over from an earlier run would show up in the
    // result.
    const std::vector<std::pair<Value, Value>> rows = {{Value::null(), Value("первая заметка")},
                                                       {Value("b"), Value::null()},
                                                       {Value::null(), Value::null()},
                                                       {Value("длиннее прежних"), Value("x")}};
    for (size_t i = 0; i < rows.size(); ++i) {
        ins.set("Id", int64_t(i + 1));
        ins.set("Name", rows[i].first);
        ins.set("Note", rows[i].second);
        ins.execute(tx);
    }
    Statement read(att(), "SELECT Name, Note FROM Goods ORDER BY Id");
    Cursor c = read.open(tx);
    for (const auto& [name, note] : rows) {
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.row()[0].isNull(), name.isNull());
        if (!name.isNull()) {
            EXPECT_EQ(c.row()[0].asString(), name.asString());
        }
        EXPECT_EQ(c.row()[1].isNull(), note.isNull());
        if (!note.isNull()) {
            EXPECT_EQ(c.row()[1].asString(), note.asString());
        }
    }
    EXPECT_FALSE(c.next());
}

TEST_F(FirebirdTest, ASingletonSelectGivesItsRowNoneOrAnError) {
    db->exec({"INSERT INTO Goods (Id, Name) VALUES (1, 'Чай')", "INSERT INTO Goods (Id, Name) VALUES (2, 'Кофе')"});
    Transaction tx(att());
    Statement one(att(), "SELECT Name, Id FROM Goods WHERE Id = :Id");
    // Id 2 comes back after Id 1, which proves that the output row is filled anew on each run and
    // that the statement can be run again without being prepared again.
    for (const auto& [id, name] : std::vector<std::pair<int64_t, std::string>>{{2, "Кофе"}, {1, "Чай"}, {2, "Кофе"}}) {
        one.set("Id", id);
        ASSERT_TRUE(one.selectSingleton(tx));
        ASSERT_EQ(one.outputRow().size(), 2u);
        EXPECT_EQ(one.outputRow()[0].asString(), name);
        EXPECT_EQ(one.outputRow()[1].asInt64(), id);
    }
    one.set("Id", int64_t(3));
    // No match is an ordinary answer and not an error; the row of the previous run must not remain
    // visible.
    EXPECT_FALSE(one.selectSingleton(tx));
    EXPECT_TRUE(one.outputRow().empty());
    Statement all(att(), "SELECT Id FROM Goods");
    // Goods has two rows here, and more than one row is a database error.
    EXPECT_THROW(all.selectSingleton(tx), DbError);
    Statement write(att(), "DELETE FROM Goods");
    // A statement that returns no rows at all is a mistake in the calling code, so it raises
    // logic_error instead of DbError.
    EXPECT_THROW(write.selectSingleton(tx), std::logic_error);
}

TEST_F(FirebirdTest, ErrorsCarryServerTextAndRollBackOnDestruction) {
    {
        Transaction tx(att());
        Statement(att(), "INSERT INTO Goods (Id) VALUES (1)").execute(tx);
    }  // not committed: rolled back
    Transaction tx(att());
    // The destructor of the first transaction has undone its insert, so the table is empty again.
    EXPECT_EQ(selectValue(att(), tx, "SELECT COUNT(*) FROM Goods").asInt64(), 0);
    try {
        Statement(att(), "SELECT Nonexistent FROM Goods").open(tx);
        FAIL();
    } catch (const DbError& e) {
        // The server's message names the column in upper case, as unquoted names are folded.
        EXPECT_NE(std::string(e.what()).find("NONEXISTENT"), std::string::npos) << e.what();
        EXPECT_FALSE(e.isLockConflict());
    }
}

TEST_F(FirebirdTest, LongTextEitherFitsOrFailsWithTruncation) {
    // 65,566 bytes would wrap to 30 (which fits) if the length were kept in 16 bits.
    for (size_t size : {size_t{41}, size_t{40000}, size_t{65566}, size_t{131082}}) {
        // The transaction ends with the loop body uncommitted, so Id 1 can be used again for the
        // next size.
        Transaction tx(att());
        Statement ins(att(), "INSERT INTO Goods (Id, Name) VALUES (1, :Name)");
        ins.set("Name", std::string(size, 'x'));
        try {
            ins.execute(tx);
            ADD_FAILURE() << size << " bytes were stored in VARCHAR(40)";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("truncat"), std::string::npos) << size << ": " << e.what();
        }
    }
    // Text that fits goes in whole, also when long; a long value reaches a blob whole.
    Transaction tx(att());
    Statement ins(att(), "INSERT INTO Goods (Id, Name, Note) VALUES (2, :Name, :Note)");
    // Exactly 40 characters, the most that the column takes.
    const std::string name(40, 'y');
    std::string note(70000, 'z');
    note += "я";
    ins.set("Name", name);
    ins.set("Note", note);
    ins.execute(tx);
    EXPECT_EQ(selectValue(att(), tx, "SELECT Name FROM Goods WHERE Id = 2").asString(), name);
    EXPECT_EQ(selectValue(att(), tx, "SELECT Note FROM Goods WHERE Id = 2").asString(), note);
}

// One prepared statement run again and again keeps its input message while
// the parameters travel alike; each run whose values change type, turn null,
// or grow longer than the text before must still store exactly its values.
TEST_F(FirebirdTest, ARepeatedStatementStoresEachRunsValuesWhateverTheirTypes) {
    // The first four fields are bound as parameters; the stored ones are what must be read back
    // from the row. A null storedName marks the run in which all four columns are null.
    struct Run {
        Value name, cena, kol, date;
        const char* storedName;
        int64_t storedCena;
        double storedKol;
        const char* storedDate;
    };
    // The same columns get money, floats, integers and text in turn, and the column's type decides
    // what is stored. In Cena the integer 7 becomes 70000 ten-thousandths and the text "12.5"
    // becomes 125000; in Kol the money 25000 becomes 2.5. The last run follows one of nulls, so
    // leftover null flags would be noticed.
    const Run runs[] = {
        {"a", Currency::fromRaw(12345), 1.5, "01.03.2025", "a", 12345, 1.5, "01.03.2025"},
        {"bbbb", Currency::fromRaw(1), 2.25, "02.03.2025", "bbbb", 1, 2.25, "02.03.2025"},
        // Longer text than the message held so far, then shorter again.
        {std::string(40, 'c'), int64_t{7}, int64_t{3}, Value::date(TDateTime::fromDate(2025, 3, 3), DatePart::Date),
         "cccccccccccccccccccccccccccccccccccccccc", 70000, 3, "03.03.2025"},
        {"d", "12.5", "0.5", "04.03.2025", "d", 125000, 0.5, "04.03.2025"},
        {Value::null(), Value::null(), Value::null(), Value::null(), nullptr, 0, 0, nullptr},
        {"ё", 4.75, Currency::fromRaw(25000), "05.03.2025", "ё", 47500, 2.5, "05.03.2025"},
    };
    Transaction tx(att());
    Statement ins(att(), "INSERT INTO Goods (Id, Name, Cena, Kol, DateDoc) VALUES (:Id, :Name, :Cena, :Kol, :DateDoc)");
    Statement sel(att(), "SELECT Name, Cena, Kol, DateDoc FROM Goods WHERE Id = :Id");
    int id = 0;
    for (const Run& r : runs) {
        // Both statements live outside the loop on purpose: repeated runs of the same prepared
        // statement are what is being tested.
        ins.set("Id", ++id);
        ins.set("Name", r.name);
        ins.set("Cena", r.cena);
        ins.set("Kol", r.kol);
        ins.set("DateDoc", r.date);
        ASSERT_EQ(ins.execute(tx), 1) << id;
        sel.set("Id", id);
        Cursor c = sel.open(tx);
        ASSERT_TRUE(c.next()) << id;
        if (!r.storedName) {
            for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(c[k].isNull()) << id << " column " << k;
            continue;
        }
        EXPECT_EQ(c[0].asString(), r.storedName) << id;
        EXPECT_EQ(c[1].asScaled4(), r.storedCena) << id;
        EXPECT_DOUBLE_EQ(c[2].asDouble(), r.storedKol) << id;
        EXPECT_EQ(c[3].asString(), r.storedDate) << id;
    }
}

// Money bound to a NUMERIC kept as a double is stored as its count of
// ten-thousandths divided by 10000: a writer that skips a column whose
// stored double is that quotient leaves exactly what writing it would.
TEST_F(FirebirdTest, MoneyInADoubleNumericIsItsRawCountOverTenThousand) {
    std::vector<int64_t> raws = {1, 7, 700, 11000, 12345, -33333, 999999999, 123456789012345, -5, 30000001};
    // And a spread of amounts with all four decimals in use.
    uint64_t seed = 12345;
    for (int k = 0; k < 300; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Shifting leaves 40 bits, so the cast cannot turn negative; the remainder less
        // 5,000,000,000 gives amounts from -500000.0000 to 499999.9999.
        raws.push_back(static_cast<int64_t>(seed >> 24) % 10000000000LL - 5000000000LL);
    }
    Transaction tx(att());
    Statement ins(att(), "INSERT INTO Goods (Id, Cena) VALUES (:Id, :Cena)");
    // The cast returns the stored double itself, without the money conversion that a NUMERIC
    // column would get on reading.
    Statement sel(att(), "SELECT CAST(Cena AS DOUBLE PRECISION) FROM Goods WHERE Id = :Id");
    int id = 0;
    for (int64_t raw : raws) {
        ins.set("Id", ++id);
        ins.set("Cena", Currency::fromRaw(raw));
        ins.execute(tx);
        sel.set("Id", id);
        Cursor c = sel.open(tx);
        ASSERT_TRUE(c.next());
        // The comparison is exact on purpose: a tolerance would hide a difference in the last bit,
        // which is what the rule above is about.
        EXPECT_EQ(c[0].asDouble(), static_cast<double>(raw) / 10000.0) << raw;
    }
}

// Dialect 1 keeps NUMERIC(15,4) as a double, and the engine adds doubles:
// the sum of a money column comes back as the exact money it is, not as
// the 69.99999999999966 the engine's addition gives for 1,000 rows of 0.07.
TEST_F(FirebirdTest, TheSumOfAMoneyColumnIsExactMoney) {
    // The loop runs inside the server in one statement, so a thousand rows need no thousand round
    // trips.
    db->exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
              "INSERT INTO Goods (Id, Cena) VALUES (:I, 0.07); I = I + 1; END END"});
    Transaction tx(att());
    // COALESCE wraps the sum in another expression, and its result must still be recognised as
    // money.
    for (const char* sql : {"SELECT SUM(Cena) FROM Goods", "SELECT COALESCE(SUM(Cena), 0) FROM Goods"}) {
        const Value v = selectValue(att(), tx, sql);
        EXPECT_TRUE(v.is<Currency>()) << sql;
        // 1,000 * 0.07 is 70, or 700000 ten-thousandths.
        EXPECT_EQ(v.asScaled4(), 700000) << sql;
    }
}

} // namespace

namespace {

TEST_F(FirebirdTest, AnImmediateChangeOfRowsKeepsTheSchemaWhereDdlDoesNot) {
    // The counters are static and run for the whole process, so a test compares them with values
    // taken beforehand and not with fixed numbers.
    const uint64_t before = Attachment::schemaGeneration();
    {
        Transaction tx(att());
        att().executeImmediate(tx, "DELETE FROM Goods WHERE Id = -1");
        // The leading blanks and the lower-case verb check that the kind of statement is
        // recognised however it is written. Id = -1 matches no row, as the data does not matter
        // here.
        att().executeImmediate(tx, "  update Goods set Name = Name where Id = -1");
        tx.commit();
    }
    EXPECT_EQ(Attachment::schemaGeneration(), before);
    {
        Transaction tx(att());
        att().executeImmediate(tx, "CREATE TABLE Spare (Id INTEGER)");
        tx.commit();
    }
    EXPECT_GT(Attachment::schemaGeneration(), before);
}

// The row counters allow cached rows to be reused while a table's count stands still. They may
// rise without need, but must not stay put when rows could have changed. The steps below go from a
// plain insert to an update, a rollback, DDL, a read-only transaction and a block, each compared
// with a count taken just before it.
TEST_F(FirebirdTest, TheRowsOfATableCountAsChangedByWhatNamesItAndByARollback) {
    db->exec({"CREATE TABLE Notes (Id INTEGER NOT NULL PRIMARY KEY, Txt VARCHAR(20))"});
    const uint64_t goods = Attachment::rowsGeneration("GOODS"), notes = Attachment::rowsGeneration("NOTES");
    // An insert only adds rows: the count of rewrites stays.
    const RowsCount goodsRows("GOODS");
    const uint64_t goodsRewrites = Attachment::rewritesGeneration(goodsRows);
    {
        Transaction tx(att());
        // The bracket follows the table name directly, so the name has to be found without a blank
        // after it.
        Statement ins(att(), "insert into Goods(Id, Name) values (:Id, 'a')");
        ins.set("Id", 1);
        ins.execute(tx);
        // A SELECT names Notes as well, but reading must not raise its count.
        Statement read(att(), "SELECT COUNT(*) FROM Notes");
        read.open(tx);
        tx.commit();
    }
    EXPECT_GT(Attachment::rowsGeneration("GOODS"), goods);
    // Asking with a prepared RowsCount and asking by name must give the same count.
    EXPECT_EQ(Attachment::rowsGeneration(goodsRows), Attachment::rowsGeneration("GOODS"));
    EXPECT_EQ(Attachment::rewritesGeneration(goodsRows), goodsRewrites);
    EXPECT_EQ(Attachment::rowsGeneration("NOTES"), notes);

    const uint64_t afterInsert = Attachment::rowsGeneration("GOODS");
    {
        Transaction tx(att());
        // Notes is empty, so no row is touched; its count rises because the statement names the
        // table, while the count of Goods stays where it was.
        Statement upd(att(), "UPDATE Notes SET Txt = 'b' WHERE Id = 1");
        upd.execute(tx);
        tx.commit();
    }
    EXPECT_EQ(Attachment::rowsGeneration("GOODS"), afterInsert);
    EXPECT_GT(Attachment::rowsGeneration("NOTES"), notes);

    // What a rolled back transaction changed comes back: every table counts as changed.
    const uint64_t notesNow = Attachment::rowsGeneration("NOTES");
    {
        Transaction tx(att());
        Statement del(att(), "DELETE FROM Goods");
        del.execute(tx);
        // The count of rewrites has already risen here, before the transaction ends; unlike an
        // insert, a delete affects rows that others may have read.
        EXPECT_GT(Attachment::rewritesGeneration(goodsRows), goodsRewrites);
        tx.rollback();
    }
    // The transaction touched Goods alone, yet the count of Notes rises too, because a rollback is
    // not traced to single tables.
    EXPECT_GT(Attachment::rowsGeneration("NOTES"), notesNow);

    // A generator or an index holds no rows: making one changes none; other DDL may change any.
    const uint64_t beforeDdl = Attachment::rowsGeneration("NOTES");
    db->exec({"CREATE GENERATOR NOTES_ID", "CREATE INDEX NOTES_TXT ON Notes (Txt)"});
    EXPECT_EQ(Attachment::rowsGeneration("NOTES"), beforeDdl);
    db->exec({"ALTER TABLE Notes ADD Extra INTEGER DEFAULT 0"});
    EXPECT_GT(Attachment::rowsGeneration("NOTES"), beforeDdl);

    // A read-only transaction rolled back changes nothing; a procedure may change anything.
    const uint64_t before = Attachment::rowsGeneration("NOTES");
    {
        Transaction tx(att(), {.readOnly = true});
        Statement read(att(), "SELECT COUNT(*) FROM Goods");
        // The transaction is never committed, so its destructor rolls it back; being read-only, it
        // leaves the counts alone.
        read.open(tx);
    }
    EXPECT_EQ(Attachment::rowsGeneration("NOTES"), before);
    {
        Transaction tx(att());
        Statement block(att(), "EXECUTE BLOCK AS BEGIN UPDATE Goods SET Name = 'c'; END");
        block.execute(tx);
        tx.commit();
    }
    // The block updates Goods, but its body is not searched for table names, so Notes counts as
    // changed too.
    EXPECT_GT(Attachment::rowsGeneration("NOTES"), before);
}

// The engine looks for ICU by guessing its names; the names no folder of the
// loader holds are answered without a search, and the engine still finds the
// installed ICU: the collation version it stores for a Unicode collation is
// the one that ICU gives.
TEST_F(FirebirdTest, TheEngineFindsTheInstalledIcuWithoutSearchingForGuessedNames) {
    // Creating the collation makes the engine load ICU and store that library's collation version
    // among the attributes read below.
    executeSql(att(), "CREATE COLLATION QX_UNICODE FOR UTF8 FROM UNICODE");
    std::string attributes;
    {
        Transaction tx(att(), {.readOnly = true});
        attributes = selectValue(att(), tx,
                                 "SELECT CAST(RDB$SPECIFIC_ATTRIBUTES AS VARCHAR(200)) FROM RDB$COLLATIONS "
                                 "WHERE RDB$COLLATION_NAME = 'QX_UNICODE'")
                         .asString();
    }
    // The collation is dropped before the checks, so a failed one does not leave it in the shared
    // database.
    executeSql(att(), "DROP COLLATION QX_UNICODE");
    EXPECT_GT(IcuNamesAnsweredUnsearched(), 0u);

    // ICU's own collation version, from the library the engine loaded.
    struct Found {
        std::string path, suffix;
    } found;
    // Walks the libraries already loaded into the process; returning 1 stops the walk at the first
    // match and 0 goes on.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const size_t at = name.find("libicui18n.so.");
            if (at == std::string::npos) return 0;
            auto& f = *static_cast<Found*>(data);
            f.path = name;
            // The searched name is 14 characters long, and the suffix runs from there to the next
            // dot: "libicui18n.so.74.2" gives "74". Without another dot the count becomes huge,
            // and substr takes the rest of the name.
            f.suffix = name.substr(at + 14, name.find('.', at + 14) - at - 14);
            return 1;
        },
        &found);
    ASSERT_FALSE(found.path.empty());
    // RTLD_NOLOAD gives a handle to a library only if it is already loaded, so the test asks the
    // engine's own ICU and cannot bring in another.
    void* icu = dlopen(found.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(icu, nullptr);
    using Open = void* (*)(const char*, int*);
    using Version = void (*)(const void*, std::uint8_t*);
    using Text = void (*)(const std::uint8_t*, char*);
    // ICU adds its major version to the names of its exported functions, so the suffix from the
    // file name is needed to find them.
    auto open = reinterpret_cast<Open>(dlsym(icu, ("ucol_open_" + found.suffix).c_str()));
    auto version = reinterpret_cast<Version>(dlsym(icu, ("ucol_getVersion_" + found.suffix).c_str()));
    auto close = reinterpret_cast<void (*)(void*)>(dlsym(icu, ("ucol_close_" + found.suffix).c_str()));
    auto text = reinterpret_cast<Text>(dlsym(icu, ("u_versionToString_" + found.suffix).c_str()));
    // u_versionToString belongs to the common library of ICU, so if the lookup through the first
    // handle fails it is sought in libicuuc of the same version.
    if (!text) {
        void* uc = dlopen(("libicuuc.so." + found.suffix).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (uc) text = reinterpret_cast<Text>(dlsym(uc, ("u_versionToString_" + found.suffix).c_str()));
    }
    ASSERT_TRUE(open && version && close && text);
    // ICU reads the status as well as writing it, and does nothing if it holds an error on entry,
    // so it must start at zero.
    int status = 0;
    void* collator = open("", &status);
    ASSERT_NE(collator, nullptr);
    // An ICU version is four bytes; its text form of four dotted numbers fits easily into the 32
    // characters below.
    std::uint8_t v[4] = {};
    version(collator, v);
    close(collator);
    char shown[32] = {};
    text(v, shown);
    dlclose(icu);
    // An empty version would make the search below match any stored version, so it is ruled out
    // first.
    ASSERT_NE(shown[0], '\0');
    EXPECT_NE(attributes.find(std::string("COLL-VERSION=") + shown), std::string::npos) << attributes;
}

// Takes a small database through backup and restore and then opens the copy. This test stands
// outside the fixture because it needs a database of its own, which it detaches and copies as a
// file.
TEST(FirebirdService, BackupAndRestoreGiveANewFileWithTheRecordsAndDefinitions) {
    qx::test::FirebirdDatabase source("source.fdb");
    source.exec({"CREATE TABLE Doc (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))",
                 "CREATE INDEX Doc_Name ON Doc (Name)"});
    executeSql(source.attachment(), "INSERT INTO Doc (Id, Name) VALUES (1, 'ёлка')");
    // From here on the source is reached through its connection parameters alone.
    source.attachment().detach();

    // A Cyrillic folder: the service takes its file names as UTF-8.
    const std::filesystem::path folder = source.folder() / "копия";
    std::filesystem::create_directories(folder);
    const std::string backup = (folder / "source.fbk").string();
    backupDatabase(source.params(), backup);
    // The copy keeps the source's connection settings and differs just in the database path.
    ConnectParams copy = source.params();
    copy.database = (folder / "copy.fdb").string();
    restoreDatabase(copy, backup);

    Attachment att = Attachment::attach(copy);
    Transaction tx(att, {.readOnly = true});
    EXPECT_EQ(selectValue(att, tx, "SELECT Name FROM Doc WHERE Id = 1").asString(), "ёлка");
    // The index was created as Doc_Name, but the system tables hold unquoted names in upper case.
    EXPECT_EQ(selectValue(att, tx, "SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'DOC_NAME'").asInt64(), 1);
    EXPECT_EQ(att.databaseDialect(), 1);
    tx.commit();
    // The copy is closed again before the second restore, so what stands in its way is the
    // existing file and not this attachment.
    att.detach();

    // An existing file is never overwritten, and a missing source is an error.
    EXPECT_THROW(restoreDatabase(copy, backup), DbError);
    ConnectParams missing = source.params();
    missing.database = (folder / "none.fdb").string();
    EXPECT_THROW(backupDatabase(missing, (folder / "none.fbk").string()), DbError);
}

} // namespace
