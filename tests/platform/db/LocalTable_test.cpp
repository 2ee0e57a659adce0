/*
 * Drives LocalTable and LocalDatabase against real SQLite files in a temporary folder, from plain
 * editing to refused openings. The fixture creates an indexed table and closes its connection,
 * after which each test opens a LocalDatabase of its own on the same folder, usually fills the
 * table through the data-set calls, and checks the outcome through the table, a second table
 * object or SQL. Two of the tests concern avoiding a read: one asks when the records held still
 * match the file, the other compares opening over rows just written with an ordinary read.
 */
#include "platform/db/LocalTable.h"

#include "platform/value/FieldText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace qx::db;

namespace {

// Members are initialised in the order declared, so dir must stay above folder, whose initialiser
// calls dir.path().
struct LocalTables : ::testing::Test {
    qx::test::TempDir dir{"quaxel-localtable"};
    std::filesystem::path folder = dir.path() / "DBTEMP";

    // The database object is local, so it is destroyed before the test body opens its own. The
    // table starts with no rows; the primary key and the two named indexes make the three
    // definitions that the index test counts.
    void SetUp() override {
        LocalDatabase db(folder);
        db.execSql("CREATE TABLE DocRow (Id INTEGER PRIMARY KEY, Code VARCHAR(10), Name VARCHAR(60), "
                   "Kol FLOAT, Cena NUMERIC(15,4), DateDoc DATE, Note TEXT, Done BOOLEAN)");
        db.execSql("CREATE UNIQUE INDEX ByCode ON DocRow (Code)");
        db.execSql("CREATE INDEX ByNameDesc ON DocRow (Name DESC, Id)");
    }

    // Needs an open table without rows of these Ids or Codes. The rows go in as 3, 1, 2, so a walk
    // giving 1, 2, 3 proves that an index set the order and not the insertion. The Id also serves
    // as the day of March and picks the one row with Done set.
    static void fill(LocalTable& t) {
        struct Row { int id; const char* code; const char* name; const char* cena; };
        Row rows[] = {{3, "0030", "Молоко «Домик»", "45.5"},
                      {1, "0010", "Ёрш", "0.0001"},
                      {2, "0020", "апельсины", "123456789.1234"}};
        for (auto& r : rows) {
            t.append();
            t["Id"].setAsInteger(r.id);
            t["Code"].setAsString(r.code);
            t["Name"].setAsString(r.name);
            t["Cena"].setAsString(r.cena);
            t["Kol"].setAsFloat(1.5);
            t["DateDoc"].setAsDateTime(makeDateTime(2024, 3, r.id));
            t["Note"].setAsString("строка 1\nстрока 2");
            t["Done"].setAsBoolean(r.id == 2);
            t.post();
        }
    }

    // Walks in whatever order, range and filter the table has at the moment. The cursor is left at
    // the end, so a caller must position it again before reading a field.
    std::vector<int> ids(DataSet& t) {
        std::vector<int> out;
        for (t.first(); !t.eof(); t.next()) out.push_back(t["Id"].asInteger());
        return out;
    }
};

TEST_F(LocalTables, RowsSurviveClosingAndReopening) {
    {
        LocalDatabase db(folder);
        LocalTable t(db, "DocRow");
        t.open();
        fill(t);
        // The edit moves Kol of row 3 from 1.5 to 2.25 and the deletion takes row 1, so the
        // reopened file has to show an insert, an update and a delete at once: rows 2 and 3.
        t.locate("Id", 3);
        t.edit();
        t["Kol"].setAsFloat(2.25);
        t.post();
        t.locate("Id", 1);
        t.deleteRecord();
        t.close();
    }
    LocalDatabase db(folder);
    // Lower case on purpose: the name must find the table created as DocRow.
    LocalTable t(db, "docrow");
    t.open();
    EXPECT_EQ(ids(t), (std::vector<int>{2, 3}));  // primary-key order
    t.first();
    EXPECT_EQ(t["Name"].asString(), "апельсины");
    // Money is compared as a whole number of ten-thousandths: 123456789.1234 becomes
    // 1234567891234, and 45.5 below becomes 455000. A detour through fewer digits would show here.
    EXPECT_EQ(t["Cena"].asCurrency(), 1234567891234);
    EXPECT_TRUE(t["Done"].asBoolean());
    EXPECT_EQ(t["DateDoc"].asString(), "02.03.2024");
    EXPECT_EQ(t["Note"].asString(), "строка 1\nстрока 2");
    t.next();
    EXPECT_EQ(t["Name"].asString(), "Молоко «Домик»");
    EXPECT_DOUBLE_EQ(t["Kol"].asFloat(), 2.25);
    EXPECT_EQ(t["Cena"].asCurrency(), 455000);
}

TEST_F(LocalTables, RowsSurviveACrashOfTheProgram) {
    // SetUp has already closed its connection and both processes open theirs after the fork, so no
    // SQLite handle is carried across it, which SQLite forbids.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        LocalDatabase db(folder);
        LocalTable t(db, "DocRow");
        t.open();
        fill(t);
        _exit(0);  // no destructors, no close: as if the program died
    }
    int status = 0;
    // Waiting first means the file is read only once the writer is gone. WIFEXITED merely rules
    // out death by a signal; the count of 3 at the end is what shows that the child posted every
    // row.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    LocalDatabase db(folder);
    LocalTable t(db, "DocRow");
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(LocalTables, NamedIndexesOrderAndFindKey) {
    LocalDatabase db(folder);
    LocalTable t(db, "DocRow");
    t.open();
    fill(t);
    // An assertion rather than an expectation, because the lines below index into the list. The
    // primary key comes first under the name PRIMARY, then the indexes as they were created; a
    // descending field carries DESC in the field list.
    ASSERT_EQ(t.indexDefs().size(), 3u);
    EXPECT_EQ(t.indexDefs()[0].name, "PRIMARY");
    EXPECT_EQ(t.indexDefs()[1].name, "ByCode");
    EXPECT_EQ(t.indexDefs()[2].fields, "Name DESC;Id");

    t.setIndexName("ByCode");
    EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3}));
    // findKey wants an exact match, while findNearest settles on the next key up: 0025 is absent,
    // so it lands on 0030, which is Id 3.
    EXPECT_TRUE(t.findKey({Value("0020")}));
    EXPECT_EQ(t["Id"].asInteger(), 2);
    EXPECT_FALSE(t.findKey({Value("0025")}));
    t.findNearest({Value("0025")});
    EXPECT_EQ(t["Id"].asInteger(), 3);
    // The bounds need not exist as keys and the upper one is included: 0015 to 0030 takes in 0020
    // and 0030, leaving out 0010.
    t.setRange({Value("0015")}, {Value("0030")});
    EXPECT_EQ(ids(t), (std::vector<int>{2, 3}));
    t.cancelRange();

    t.setIndexName("ByNameDesc");
    // Alphabetical order regardless of case, turned round: Молоко, Ёрш, апельсины. Comparing bare
    // character codes would put the lower-case апельсины first and give 2, 3, 1.
    EXPECT_EQ(ids(t), (std::vector<int>{3, 1, 2}));
    EXPECT_THROW(t.setIndexName("Nope"), DataSetError);

    // Prices 45.5 and 0.0001 pass and 123456789.1234 does not. The result still runs by descending
    // name, so the refused index name above left the current index in place.
    t.setFilter("Cena < 100");
    t.setFiltered(true);
    EXPECT_EQ(ids(t), (std::vector<int>{3, 1}));
}

TEST_F(LocalTables, ADuplicateKeyKeepsTheRecordInInsert) {
    LocalDatabase db(folder);
    LocalTable t(db, "DocRow");
    t.open();
    fill(t);
    t.append();
    t["Id"].setAsInteger(4);
    // Code 0010 already belongs to row 1, so the unique index ByCode refuses the post, although Id
    // 4 is free.
    t["Code"].setAsString("0010");
    EXPECT_THROW(t.post(), LocalDbError);
    // The record being entered survives the refusal, so correcting Code alone is enough and Id 4
    // need not be set again. The final count of 4 shows that the failed attempt left no row
    // behind.
    EXPECT_EQ(t.state(), DataSetState::Insert);
    t["Code"].setAsString("0040");
    t.post();
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM DocRow").asInt64(), 4);
}

TEST_F(LocalTables, ExclusiveOpeningKeepsOthersOut) {
    LocalDatabase db(folder);
    // Both tables share one connection, so the exclusion has to work between table objects and not
    // just between connections. Dropping the table counts as a use that an exclusive opening
    // blocks.
    LocalTable a(db, "DocRow"), b(db, "DocRow");
    a.setExclusive(true);
    a.open();
    EXPECT_THROW(b.open(), LocalDbError);
    EXPECT_THROW(db.dropTable("DocRow"), LocalDbError);
    a.close();
    a.setExclusive(false);
    a.open();
    b.open();  // shared with shared is fine
    // The rule holds the other way too: an exclusive opening is refused while shared ones exist.
    LocalTable c(db, "DocRow");
    c.setExclusive(true);
    EXPECT_THROW(c.open(), LocalDbError);
}

TEST_F(LocalTables, EmptyTableDeletesEveryRow) {
    LocalDatabase db(folder);
    LocalTable t(db, "DocRow");
    t.open();
    fill(t);
    // Checked twice below, since the held records and the file's rows are separate: isEmpty looks
    // at the table object, the SQL count at the file.
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM DocRow").asInt64(), 0);
}

// Opening again may be left out only while the records held are the file's:
// writes through the table keep it so, any other write does not.
TEST_F(LocalTables, CurrentOnlyWhileNothingElseWroteTheFile) {
    // act is run on an open, filled and current table; current is the answer expected afterwards.
    struct Case {
        const char* what;
        std::function<void(LocalDatabase&, LocalTable&)> act;
        bool current;
    };
    const std::vector<Case> cases = {
        {"nothing", [](LocalDatabase&, LocalTable&) {}, true},
        {"an edit through the table",
         [](LocalDatabase&, LocalTable& t) {
             t.locate("Id", 2);
             t.edit();
             t["Kol"].setAsFloat(7);
             t.post();
         },
         true},
        {"edits through the table in a committed transaction",
         [](LocalDatabase& db, LocalTable& t) {
             db.startTransaction({"DocRow"});
             // Kol belongs to no index, so posting does not move the record and the walk still
             // meets each row once.
             for (t.first(); !t.eof(); t.next()) {
                 t.edit();
                 t["Kol"].setAsFloat(3);
                 t.post();
             }
             db.commit();
         },
         true},
        {"a deletion through the table",
         [](LocalDatabase&, LocalTable& t) {
             t.first();
             t.deleteRecord();
         },
         true},
        {"local SQL on the same connection",
         [](LocalDatabase& db, LocalTable&) { db.execSql("UPDATE DocRow SET Kol = 9 WHERE Id = 1"); }, false},
        {"edits through the table rolled back",
         [](LocalDatabase& db, LocalTable& t) {
             // The table's edit set Kol to 5 and the rollback returned the file to 1.5, so the
             // held records can no longer be taken for the file's.
             db.startTransaction({"DocRow"});
             t.first();
             t.edit();
             t["Kol"].setAsFloat(5);
             t.post();
             db.rollback();
         },
         false},
        {"another table object of the file",
         [](LocalDatabase& db, LocalTable&) {
             LocalTable other(db, "DocRow");
             other.open();
             other.first();
             other.edit();
             other["Kol"].setAsFloat(4);
             other.post();
         },
         false},
        {"another connection",
         [this](LocalDatabase&, LocalTable&) {
             // A second connection to the same folder, so the change has to be noticed even though
             // this connection did not make it.
             LocalDatabase other(folder);
             other.execSql("DELETE FROM DocRow WHERE Id = 3");
         },
         false},
        {"another table of the folder dropped",
         [](LocalDatabase& db, LocalTable&) {
             // DocRow itself is untouched, yet the answer is no: the check may err towards reading
             // again, never towards keeping stale records.
             db.dropTable("Other");
         },
         false},
        {"closed", [](LocalDatabase&, LocalTable& t) { t.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalDatabase db(folder);
        // SetUp runs once for the whole test, so the cases share one file. Without this, fill
        // would collide with the Ids left by the case before. Both statements precede the opening
        // and so do not count against the table.
        db.execSql("DELETE FROM DocRow");
        db.execSql("CREATE TABLE Other (Id INTEGER PRIMARY KEY)");
        LocalTable t(db, "DocRow");
        t.open();
        fill(t);
        // Establishes the starting point; otherwise a case expecting false could pass without its
        // action having done anything.
        EXPECT_TRUE(t.current());
        c.act(db, t);
        EXPECT_EQ(t.current(), c.current);
        if (c.current) {
            // What the table holds is what reading the file gives.
            std::map<int, double> held, read;
            for (t.first(); !t.eof(); t.next()) held[t["Id"].asInteger()] = t["Kol"].asFloat();
            LocalTable again(db, "DocRow");
            again.open();
            for (again.first(); !again.eof(); again.next()) read[again["Id"].asInteger()] = again["Kol"].asFloat();
            EXPECT_EQ(held, read);
        }
        db.execSql("DROP TABLE IF EXISTS Other");
    }
}

// A rows file of the folder that never ends (a view giving rows without end,
// or one that never gives its first) is refused within the read's bounds and
// leaves the table closed; an ordinary table still opens.
// A working table opened over the rows just written gives what a read of the
// file gives, in its order; where the rows may no longer be the file's (a
// statement after them, a value the engine stores otherwise, a row the file
// lacks), it reads the file.
TEST_F(LocalTables, OpenedOverWrittenRowsAsAReadOfTheFile) {
    struct Case {
        const char* what;
        const char* note;  // the memo (numeric affinity) of the second row
        bool update, extraRow;
    };
    // SQLite gives a column declared MEMO numeric affinity, so the text 12.50 is stored as the
    // number 12.5 while строка stays text. Rows kept in memory would still say 12.50.
    const Case cases[] = {{"as written", "строка", false, false},
                          {"a statement after the rows", "строка", true, false},
                          {"a memo that reads as a number", "12.50", false, false},
                          {"a row the file does not hold", "строка", false, true}};
    // Flattens a table into comparable strings, cursor order included. The kind is printed with
    // the text so that a number and a text that look alike still differ, and %a shows a date's
    // number without rounding.
    auto show = [](DataSet& t) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            for (int i = 0; i < t.fieldCount(); ++i) {
                const Value& v = t.field(i).value();
                // A date by its number too: a millisecond or a day off shows.
                char day[40] = "";
                if (v.isDate()) std::snprintf(day, sizeof day, " %a", v.asDate()->Value);
                out.push_back(t.field(i).name() + "=" + std::to_string(static_cast<int>(v.kind())) + ":" +
                              (v.isNull() ? std::string("null") : v.toString()) + day);
            }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalDatabase db(folder);
        if (db.tableExists("Work")) db.dropTable("Work");
        // With a two-column key IdDoc is no alias of the rowid, so each row has a separate rowid
        // to pass on. SQLite also lets SrokOpl be null here, which the third row uses.
        db.execSql("CREATE TABLE Work (IdDoc Integer, SrokOpl Date, NDoc Char(10), Summa Numeric(19, 5), "
                   "Cena NUMERIC(15,4), Kol FLOAT, Note MEMO, Done BOOLEAN, Qty Integer, Blank Char(5), "
                   "Made DateTime, Due Date, PRIMARY KEY (IdDoc, SrokOpl))");
        db.execSql("CREATE INDEX Work_NDoc ON Work (NDoc)");
        // Values stand in the order of the INSERT's columns. The rows are not in key order, and
        // IdDoc 1 occurs twice, once with a null date, so opening over them has to sort as the
        // file's key does.
        const std::vector<std::vector<Value>> values = {
            {Value(3), Value::date(makeDateTime(2024, 3, 5), DatePart::Date), Value("00012"), Value(-0.0),
             Value(Currency::fromDouble(45.5)), Value(2.0), Value("строка 1"), Value(true), Value(7), Value(),
             Value(makeDateTime(9999, 12, 31)), Value::date(makeDateTime(1899, 12, 25), DatePart::Date)},
            {Value(1), Value::date(makeDateTime(2024, 1, 9), DatePart::Date), Value("7"), Value(10.0),
             Value(Currency::fromDouble(0.0001)), Value(1.5), Value(c.note), Value(false), Value(0), Value(),
             Value(makeDateTime(2024, 1, 9, 13, 45, 10, 250)), Value::date(makeDateTime(1, 1, 1), DatePart::Date)},
            {Value(1), Value(), Value(""), Value(0.1), Value(), Value(-3.25), Value(), Value(), Value(), Value(),
             Value::date(makeDateTime(2024, 2, 29), DatePart::DateTime),
             Value::date(makeDateTime(2024, 2, 29, 18, 30), DatePart::Date)},
            // Numbers into money and numeric columns: whole, negative, signed
            // zeros, a fraction, the largest of the field's integers.
            {Value(5), Value::date(makeDateTime(2024, 4, 1), DatePart::Date), Value("8"), Value(1e15), Value(12.0),
             Value(0.5), Value("x"), Value(true), Value(-5), Value("a"), Value(makeDateTime(2024, 4, 1)), Value()},
            {Value(6), Value::date(makeDateTime(2024, 4, 2), DatePart::Date), Value(" 9 "), Value(-7.0), Value(-3.0),
             Value(0.0), Value(), Value(), Value(2147483647), Value(), Value(), Value()},
            {Value(7), Value::date(makeDateTime(2024, 4, 3), DatePart::Date), Value("10"), Value(0.0), Value(-0.0),
             Value(), Value(), Value(), Value(-2147483647 - 1), Value(), Value(), Value()},
            {Value(8), Value::date(makeDateTime(2024, 4, 4), DatePart::Date), Value("11"), Value(-0.5), Value(0.25),
             Value(), Value(), Value(), Value(), Value(), Value(), Value()}};
        std::vector<LocalTable::WrittenRow> written;
        db.startTransaction({"Work"});
        auto insert = db.prepareRepeated("INSERT INTO Work (IdDoc, SrokOpl, NDoc, Summa, Cena, Kol, Note, Done, Qty, "
                                         "Blank, Made, Due) VALUES (:IdDoc, :SrokOpl, :NDoc, :Summa, :Cena, :Kol, "
                                         ":Note, :Done, :Qty, :Blank, :Made, :Due)");
        for (const auto& row : values) {
            insert->run(row);
            // The rowid must be fetched right after its own insert, since the next one replaces
            // it.
            written.push_back({db.lastInsertRowId(), row});
        }
        insert.reset();
        // The new table received only the seven rows above, so 999 is a rowid that the file lacks.
        if (c.extraRow) written.push_back({999, values[0]});
        // Taken after the last insert and before the optional UPDATE, so in that case openWritten
        // receives a count that is already out of date.
        const uint64_t writes = db.writeCount();
        if (c.update) db.execSql("UPDATE Work SET Kol = 9 WHERE IdDoc = 3");
        db.commit();
        LocalTable fast(db, "Work");
        fast.openWritten(written, writes);
        const std::vector<std::string> got = show(fast);
        fast.close();
        LocalTable read(db, "Work");
        read.open();
        EXPECT_EQ(got, show(read));
        EXPECT_EQ(read.recordCount(), 7);
    }
}

// Both views count upwards from 1 without end. Endless keeps returning rows, so a limit on rows
// can stop it; Silent asks for x below 0, returns none, and needs a limit that works before the
// first row.
TEST_F(LocalTables, AFileWithoutEndIsRefusedWithinTheReadsBounds) {
    const struct {
        const char* name;
        const char* sql;
    } files[] = {
        {"Endless", "CREATE VIEW Endless(rowid, Id) AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                    "SELECT x, x FROM r"},
        {"Silent", "CREATE VIEW Silent(rowid, Id) AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                   "SELECT x, x FROM r WHERE x < 0"},
    };
    for (const auto& f : files) {
        // Written with SQLite directly, because the file must hold a view under the table's name.
        // Creating a view does not run its query, so this step finishes at once.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((folder / (std::string(f.name) + ".db")).c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, f.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }
    // Bounds() gives access to a setting shared by all tables, so the old value is kept and put
    // back for whatever runs later in the process.
    const LocalTable::ReadBounds saved = LocalTable::Bounds();
    LocalTable::Bounds() = {1000, 50'000'000};
    LocalDatabase db(folder);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        LocalTable t(db, f.name);
        // Written out instead of EXPECT_THROW because the message matters too: it has to name the
        // table and say that it was not read.
        try {
            t.open();
            ADD_FAILURE() << "opened";
        } catch (const LocalDbError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + f.name + "' не прочитана"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(t.active());
    }
    LocalTable::Bounds() = saved;
    // Uses the same database object, showing that two refused openings do not spoil it for an
    // ordinary table.
    LocalTable rows(db, "DocRow");
    rows.open();
    EXPECT_TRUE(rows.active());
}

}  // namespace
