/*
 * Runs SQL through LocalDatabase in a temporary directory and checks the outcome twice where it
 * matters: in query results and in the files on disk, since a table is stored as its own SQLite
 * file. The fixture opens the database under a new directory for each test, and tests that need
 * several connections open more folders beside it. Transactions are checked across files, up to a
 * child process that is killed halfway through a commit and a parent that then reopens what it
 * left.
 */
#include "platform/db/LocalDatabase.h"

#include "platform/value/FieldText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx::db;

namespace {

// The member order matters: db is built from dir.path(), so dir must be declared first.
// Destruction runs in reverse, so db goes before the directory object.
struct LocalDb : ::testing::Test {
    qx::test::TempDir dir{"quaxel-localdb"};
    LocalDatabase db{dir.path() / "DBTEMP"};

    // Turns a braced list of name and value pairs into Params. Names are given without the colon
    // that marks them in the SQL: "Id" binds :Id.
    Params params(std::initializer_list<std::pair<const char*, Value>> list) {
        Params p;
        for (auto& [n, v] : list) p.set(n, v);
        return p;
    }
};

TEST_F(LocalDb, EachTableIsAFileOfItsOwn) {
    db.execSql("CREATE TABLE DocRow (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Summa NUMERIC(15,4))");
    db.execSql("CREATE INDEX ByName ON DocRow (Name)");
    db.execSql("CREATE TABLE Sel (Id INTEGER)");
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"DocRow", "Sel"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(db.folder() / "DocRow.db"));
    // Lookup ignores case here, though the file was named DocRow.db.
    EXPECT_TRUE(db.tableExists("docrow"));

    db.execSql("INSERT INTO DocRow (Id, Name) VALUES (1, 'a')");
    db.copyTable("DocRow", "DocRowCopy");
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM DocRowCopy").asInt64(), 1);
    EXPECT_EQ(db.tableIndexes("DocRowCopy").size(), 2u);  // PRIMARY and ByName came along

    db.execSql("DROP TABLE Sel");
    EXPECT_FALSE(std::filesystem::exists(db.folder() / "Sel.db"));
    EXPECT_NO_THROW(db.execSql("DROP TABLE IF EXISTS Sel"));
    EXPECT_THROW(db.execSql("DROP TABLE Sel"), LocalDbError);
    // The index is addressed through its table. Dropping it leaves just the primary key entry, so
    // the count falls from 2 to 1.
    db.execSql("DROP INDEX DocRow.ByName");
    EXPECT_EQ(db.tableIndexes("DocRow").size(), 1u);
}

TEST_F(LocalDb, NamesThatAreNotPlainNamesAreRefused) {
    // A table name becomes a file name in the folder, so a name holding path parts would lead
    // elsewhere and must be refused before a file is touched.
    EXPECT_THROW(db.execSql("CREATE TABLE \"../escape\" (Id INTEGER)"), LocalDbError);
    EXPECT_THROW(db.tableFile("a/b"), LocalDbError);
    EXPECT_THROW(db.execSql("ATTACH DATABASE '/tmp/x.db' AS x"), LocalDbError);
    EXPECT_TRUE(db.tableNames().empty());
}

TEST_F(LocalDb, StatementsThatReachOutsideTheTablesAreRefusedHoweverWritten) {
    db.execSql("CREATE TABLE Doc (Id INTEGER)");
    const std::string outside = (dir.path() / "outside.db").string();
    // Leading semicolons, blanks, a comment and lower case are mixed in, so comparing the start of
    // the text with a keyword would not be enough. CREATE TABLE is accepted in plain form above,
    // yet refused here with a semicolon in front.
    const std::string refused[] = {
        ";ATTACH DATABASE '" + outside + "' AS e",
        " ; ; attach '" + outside + "' as e",
        "/* note */ ATTACH DATABASE '" + outside + "' AS e",
        "VACUUM INTO '" + outside + "'",
        "DETACH DATABASE Doc",
        "; PRAGMA writable_schema=1",
        "PRAGMA Doc.journal_mode=OFF",
        ";CREATE TABLE Stray (Id INTEGER)",
        "CREATE VIEW V AS SELECT Id FROM Doc",
        "SELECT load_extension('" + outside + "')",
    };
    for (const auto& sql : refused) {
        // EXPECT_THROW would not show the code. SQLITE_AUTH tells a refusal from a syntax or file
        // error, which would also arrive as LocalDbError.
        try {
            db.execSql(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const LocalDbError& e) {
            EXPECT_EQ(e.code(), SQLITE_AUTH) << sql << ": " << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(db.tableNames(), std::vector<std::string>{"Doc"});
    // What the tables themselves need still runs.
    EXPECT_EQ(db.openCursor("PRAGMA table_info(Doc)", {})->columns().size(), 6u);
    db.execSql("INSERT INTO Doc (Id) VALUES (1)");
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM Doc").asInt64(), 1);
}

TEST_F(LocalDb, TableFilesAreTheOwnersAlone) {
    db.execSql("CREATE TABLE Doc (Id INTEGER)");
    db.copyTable("Doc", "DocCopy");
    // A created table and a copied one get their files by different calls, so the mode is checked
    // for both.
    for (const char* file : {"Doc.db", "DocCopy.db"}) {
        struct stat st {};
        ASSERT_EQ(::stat((db.folder() / file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST_F(LocalDb, LinksInTheFolderAreNeitherFollowedNorWrittenThrough) {
    db.execSql("CREATE TABLE Doc (Id INTEGER)");
    db.execSql("INSERT INTO Doc (Id) VALUES (7)");
    const auto victim = dir.path() / "victim.txt";
    std::ofstream(victim) << "keep me";
    // One link sits where copyTable will write, the other where a table will be looked up, queried
    // and created. Both point at the same file, whose text shows whether anything wrote through
    // them.
    std::filesystem::create_symlink(victim, db.folder() / "Copy.db");
    std::filesystem::create_symlink(victim, db.folder() / "Evil.db");

    // The copy has to replace the link itself with a regular file. Opening the existing path for
    // writing would overwrite victim.txt.
    db.copyTable("Doc", "Copy");
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(db.folder() / "Copy.db"));
    EXPECT_EQ(db.selectValue("SELECT Id FROM Copy").asInt64(), 7);

    // A link does not count as a table, but its name is not free for a new one either: both
    // reading and creating must fail.
    EXPECT_FALSE(db.tableExists("Evil"));
    EXPECT_THROW(db.execSql("SELECT * FROM Evil"), LocalDbError);
    EXPECT_THROW(db.execSql("CREATE TABLE Evil (Id INTEGER)"), LocalDbError);
}

// A file system layer for a child process that dies (as by kill -9) right
// after the first journal of a commit is deleted: one table file is then
// committed and the other is not yet.
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps the pointer given at registration rather than a copy, so this object needs static
// storage.
sqlite3_vfs dyingVfs;

// Deletes first and dies second, so the journal is really gone and its table file counts as
// committed. SIGKILL cannot be caught, so no destructor or SQLite cleanup runs. Deletions of files
// with other endings pass through unharmed.
int deleteThenDie(sqlite3_vfs*, const char* name, int syncDir) {
    int rc = realVfs->xDelete(realVfs, name, syncDir);
    if (std::string_view(name).ends_with("-journal")) ::raise(SIGKILL);
    return rc;
}

TEST_F(LocalDb, ATransactionOverTwoTablesSurvivesAKillMidCommitWhole) {
    const auto folder = dir.path() / "KILL";
    {
        // The block closes this connection before the fork, because SQLite connections must not be
        // used across one. The child and the parent each open the folder anew later.
        LocalDatabase setup(folder);
        setup.execSql("CREATE TABLE A (Id INTEGER)");
        setup.execSql("CREATE TABLE B (Id INTEGER)");
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        realVfs = sqlite3_vfs_find(nullptr);
        // Copying the whole struct keeps the default layer's behaviour and private data. Only the
        // name and the delete hook change.
        dyingVfs = *realVfs;
        dyingVfs.zName = "dying";
        dyingVfs.xDelete = deleteThenDie;
        // The second argument makes this layer the default, so it must be registered before local
        // opens its files. The parent is unaffected, as the child has its own memory.
        sqlite3_vfs_register(&dyingVfs, 1);
        // No exception may leave the child's branch: the child holds a copy of the test runner and
        // would carry on with it.
        try {
            LocalDatabase local(folder);
            local.startTransaction({"A", "B"});
            local.execSql("INSERT INTO A (Id) VALUES (1)");
            local.execSql("INSERT INTO B (Id) VALUES (1)");
            local.commit();
        } catch (...) {
        }
        ::_exit(0);  // not reached when the commit deleted a journal
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without this check the test could pass emptily: if the commit threw or deleted no journal,
    // the child would exit normally and nothing would have been interrupted.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-commit";

    LocalDatabase after(folder);
    // One file was already committed at the kill, so undoing everything is no longer possible. The
    // only whole outcome is one row in each table; 1 and 0 would be half a transaction.
    EXPECT_EQ(after.selectValue("SELECT count(*) FROM A").asInt64(), 1);
    EXPECT_EQ(after.selectValue("SELECT count(*) FROM B").asInt64(), 1);
}

TEST_F(LocalDb, AFailedCreateLeavesNoFile) {
    EXPECT_THROW(db.execSql("CREATE TABLE Bad (Id INTEGER,, )"), LocalDbError);
    EXPECT_FALSE(db.tableExists("Bad"));
}

TEST_F(LocalDb, StatementsTakeNamedParametersAndSumMoneyExactly) {
    db.execSql("CREATE TABLE Doc (Id INTEGER, Name VARCHAR(40), Summa MONEY, DateDoc DATE)");
    // In units of 1/10000 these are 1000, 2000, 123456789999 and -1, which add up to 123456792998.
    // Binary floating point cannot hold 0.1 or 0.2 exactly, so the raw total is compared.
    const char* sums[] = {"0.1", "0.2", "12345678.9999", "-0.0001"};
    int id = 0;
    // Braced lists are evaluated left to right, so ++id takes effect before the name and date read
    // id: the rows get Ids 1 to 4 and dates 1 to 4 February.
    for (const char* s : sums)
        EXPECT_EQ(db.execSql("INSERT INTO Doc (Id, Name, Summa, DateDoc) VALUES (:Id, :Name, :Summa, :D)",
                             params({{"Id", ++id},
                                     {"Name", "Счёт №" + std::to_string(id)},
                                     {"Summa", Currency::fromRaw(*parseScaled4(s))},
                                     {"D", Value::date(makeDateTime(2024, 2, id), DatePart::Date)}})),
                  1);
    Value total = db.selectValue("SELECT sum(Summa) FROM Doc");
    EXPECT_EQ(convertValue(total, FieldType::Currency, "sum").get<Currency>().raw(), 123456792998);  // 12345679.2998
    EXPECT_EQ(db.selectValue("SELECT Name FROM Doc WHERE Id = :Id", params({{"Id", 2}})).asString(), "Счёт №2");
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM Doc WHERE DateDoc >= :D", params({{"D", Value::date(makeDateTime(2024, 2, 3), DatePart::Date)}})).asInt64(), 2);
    // A value never reaches the text: a quote in it stays data.
    EXPECT_EQ(db.execSql("UPDATE Doc SET Name = :Name WHERE Id = :Id", params({{"Name", "O'Brien'; DROP TABLE Doc; --"}, {"Id", 1}})), 1);
    EXPECT_TRUE(db.tableExists("Doc"));
    EXPECT_EQ(db.execSql("DELETE FROM Doc WHERE Id > :Id", params({{"Id", 2}})), 2);
    // SQLite itself would treat an unbound parameter as NULL and quietly delete nothing; here a
    // missing value must be an error.
    EXPECT_THROW(db.execSql("DELETE FROM Doc WHERE Id = :Missing"), LocalDbError);
    EXPECT_TRUE(db.selectValue("SELECT Name FROM Doc WHERE Id = 99").isNull());
    // Dates are kept as their ISO text, years below 1000 with their zeros.
    EXPECT_EQ(db.selectValue("SELECT min(DateDoc) || '' FROM Doc").asString(), "2024-02-01");
    db.execSql("INSERT INTO Doc (Id, DateDoc) VALUES (9, :D)",
               params({{"D", Value::date(makeDateTime(99, 12, 31), DatePart::Date)}}));
    EXPECT_EQ(db.selectValue("SELECT DateDoc || '' FROM Doc WHERE Id = 9").asString(), "0099-12-31");
}

TEST_F(LocalDb, JoinsAcrossMoreTablesThanCanBeAttachedAtOnce) {
    // SQLite attaches at most ten databases by default, so 14 tables in separate files need some
    // to be detached and attached again. The second loop returns to T0 after the later tables were
    // used.
    for (int i = 0; i < 14; ++i) {
        std::string t = "T" + std::to_string(i);
        db.execSql("CREATE TABLE " + t + " (Id INTEGER, V INTEGER)");
        db.execSql("INSERT INTO " + t + " (Id, V) VALUES (1, :V)", params({{"V", i}}));
    }
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(db.selectValue("SELECT V FROM T" + std::to_string(i)).asInt64(), i);
    // Both tables of a join must be attached together, whatever was used last: 2 + 13 = 15.
    EXPECT_EQ(db.selectValue("SELECT a.V + b.V FROM T2 a JOIN T13 b ON a.Id = b.Id").asInt64(), 15);
}

TEST_F(LocalDb, TransactionsCommitOrRollBackTogether) {
    db.execSql("CREATE TABLE A (Id INTEGER)");
    db.execSql("CREATE TABLE B (Id INTEGER)");
    db.startTransaction({"A", "B"});
    db.execSql("INSERT INTO A (Id) VALUES (1)");
    db.execSql("INSERT INTO B (Id) VALUES (1)");
    db.rollback();
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM A").asInt64() + db.selectValue("SELECT count(*) FROM B").asInt64(), 0);
    // No tables are named this time, yet the insert into A must still belong to the transaction
    // and commit.
    db.startTransaction();
    db.execSql("INSERT INTO A (Id) VALUES (2)");
    db.commit();
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM A").asInt64(), 1);
}

// A scratch table keeps its journal in memory (and its file unsynced), and
// a rollback still undoes its rows; the plain tables beside it keep theirs on
// disk. Dropped and made anew under the name, the table is a plain one.
TEST_F(LocalDb, AScratchTableJournalsInMemoryAndStillRollsBack) {
    // SQLite names a rollback journal after the database file with -journal added. It appears at
    // the first write, so this is asked after an insert and before the commit or rollback.
    auto journal = [this](const char* Table) {
        return std::filesystem::exists(db.folder() / (std::string(Table) + ".db-journal"));
    };
    auto count = [this](const char* Table) {
        return db.selectValue(std::string("SELECT count(*) FROM ") + Table).asInt64();
    };
    // The mark may be set before the table exists; the CREATE that follows picks it up.
    db.setScratch("Work");
    db.execSql("CREATE TABLE Work (Id INTEGER)");
    db.execSql("CREATE TABLE Kept (Id INTEGER)");
    db.startTransaction({"Work", "Kept"});
    db.execSql("INSERT INTO Work (Id) VALUES (1)");
    db.execSql("INSERT INTO Kept (Id) VALUES (1)");
    EXPECT_FALSE(journal("Work"));
    EXPECT_TRUE(journal("Kept"));
    db.rollback();
    EXPECT_EQ(count("Work") + count("Kept"), 0);
    db.execSql("INSERT INTO Work (Id) VALUES (2)");
    EXPECT_EQ(count("Work"), 1);

    db.dropTable("Work");
    db.execSql("CREATE TABLE Work (Id INTEGER)");
    db.startTransaction({"Work"});
    db.execSql("INSERT INTO Work (Id) VALUES (3)");
    EXPECT_TRUE(journal("Work"));
    db.commit();
    // Marked while attached, it takes the settings at once.
    db.setScratch("Work");
    db.startTransaction({"Work"});
    db.execSql("INSERT INTO Work (Id) VALUES (4)");
    EXPECT_FALSE(journal("Work"));
    db.commit();
    // Rows 3 and 4 remain. Row 2 went with the dropped table.
    EXPECT_EQ(count("Work"), 2);
}

TEST_F(LocalDb, CyrillicTableAndColumnNamesWork) {
    db.execSql("CREATE TABLE Остатки (Код VARCHAR(10), Кол FLOAT)");
    db.execSql("INSERT INTO Остатки (Код, Кол) VALUES (:Код, :Кол)", params({{"Код", "А-1"}, {"Кол", 2.5}}));
    EXPECT_TRUE(std::filesystem::is_regular_file(db.folder() / "Остатки.db"));
    // SQLite folds case for ASCII letters only, so finding Остатки by its lower-case name needs
    // more than SQLite's own comparison.
    EXPECT_DOUBLE_EQ(db.selectValue("SELECT sum(Кол) FROM остатки WHERE Код = 'А-1'").asDouble(), 2.5);
    EXPECT_EQ(db.tableColumns("Остатки"), (std::vector<std::string>{"Код", "Кол"}));
    EXPECT_THROW(db.execSql("DELETE FROM Остатки WHERE Код = ?"), LocalDbError);  // names only
}

TEST_F(LocalDb, RepeatedStatementRunsOnceParsedForManyRowsAndRollsBack) {
    db.execSql("CREATE TABLE DocRow (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Summa NUMERIC(15,4))");
    db.startTransaction({"docrow"});
    {
        // Values go to run by position, in the order the names appear in the SQL: Id, Name, Summa.
        // The block ends the statement's life before the rollback below.
        auto insert = db.prepareRepeated("INSERT INTO docrow (Id, Name, Summa) VALUES (:Id, :Name, :Summa)");
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(insert->run({Value(i), Value("Товар " + std::to_string(i)), Value(Currency::fromDouble(i * 1.5))}), 1);
        EXPECT_THROW(insert->run({Value(1), Value("x"), Value::null()}), LocalDbError);  // the key is taken
        EXPECT_THROW(insert->run({Value(9)}), LocalDbError);                             // values missing
        EXPECT_EQ(insert->run({Value(4), Value::null(), Value::null()}), 1);               // usable after a failure
    }
    // Three rows from the loop and the one with key 4; the two failed runs added nothing and did
    // not end the transaction.
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM DocRow").asInt64(), 4);
    EXPECT_EQ(db.selectValue("SELECT Name FROM DocRow WHERE Id = 2").asString(), "Товар 2");
    db.rollback();
    EXPECT_EQ(db.selectValue("SELECT count(*) FROM DocRow").asInt64(), 0);
    // Both are refused when prepared, not at the first run: one is a DROP, the other names a table
    // that does not exist.
    EXPECT_THROW(db.prepareRepeated("DROP TABLE DocRow"), LocalDbError);
    EXPECT_THROW(db.prepareRepeated("INSERT INTO Missing (Id) VALUES (:Id)"), LocalDbError);
}

}  // namespace
