/*
 * Runs TqxQuery against a real Firebird database that the suite creates once and whose main tables
 * are refilled before every test. A test opens a query by connection name, edits rows in the
 * query's own buffer, posts them, and lets ApplyUpdates turn the posted changes into SQL. What
 * reached the database is then read over a second attachment, which sees committed data only, so
 * the tests can tell a pending change from a stored one. Which transaction a query reads and
 * writes in, and when that transaction ends, is checked through the ids kept by the shared
 * connection object.
 */
#include "core/data/qxQuery.h"
#include "core/data/MainConnectionName.h"

#include "core/data/csDialog.h"
#include "platform/db/DataSource.h"
#include "support/FirebirdDatabase.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qx::db::Value;

// The database outlives the single test, while the connection is a plain member and so is new for
// each one. SetUp refills G, M, D and P but not V, so a test that uses V has to fill it itself.
class QxQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = std::make_unique<qx::test::FirebirdDatabase>("qxquery.fdb");
        // The two-part key lets one Id stand in two rows of G, so a write that used Id alone would
        // hit both. The check on Qty gives the tests a change that the query accepts on post and
        // the server refuses on apply.
        db->exec({"create table G (Id integer not null, Code varchar(10) not null, Name varchar(40), "
                  "Note varchar(40), Qty integer check (Qty < 100), primary key (Id, Code))",
                  "create table M (Id integer not null primary key, Name varchar(20))",
                  "create table D (Id integer not null primary key, IdM integer, Name varchar(20))",
                  "create table P (Id integer not null primary key, D date, S varchar(10))",
                  "create table V (Id integer not null primary key, Summa numeric(15,4), Price numeric(15,2), "
                  "Kol double precision, D date, Memo blob sub_type text, Flag smallint)"});
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override {
        // Later expectations rest on these rows: the Qty values add up to 1 + 2 + 3 = 6, master 1
        // has two details, master 2 has one and master 3 has none. The dates in P are day first,
        // so row 1 is the first of March and row 2 the second.
        db->exec({"delete from G", "insert into G values (1, 'A', 'one A', 'n1', 1)",
                  "insert into G values (1, 'B', 'one B', 'n2', 2)", "insert into G values (2, 'A', 'two A', 'n3', 3)",
                  "delete from M", "insert into M values (1, 'm1')", "insert into M values (2, 'm2')",
                  "insert into M values (3, 'm3')", "delete from D", "insert into D values (10, 1, 'd10')",
                  "insert into D values (11, 1, 'd11')", "insert into D values (20, 2, 'd20')", "delete from P",
                  "insert into P values (1, '01.03.2024', 'x')", "insert into P values (2, '02.03.2024', null)"});
        conn.Params = db->params();
        // The driver abilities are set before the transactions are reset and the connection
        // opened, because they decide which ids and isolation the connection gives out.
        SupportReadOnlyAndCustomIsolation(conn);
        conn.ResetTransactions();
        conn.Open();
        MainConnection = &conn;
        // Answers each message box with 1 and records its text, so no test stops at a dialog. The
        // handler captures this fixture, which is why TearDown has to put the previous one back
        // before the fixture goes away.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        // The global pointer must not outlive conn, which is destroyed with the fixture.
        MainConnection = nullptr;
        conn.Close();
    }

    // The rows of G as another workstation sees them: "Id/Code/Name/Note" lines.
    std::vector<std::string> committedG() {
        // A new attachment and a new transaction on each call make the result the committed state
        // at that moment. Changes still pending in one of conn's transactions do not show.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other, {.readOnly = true});
        qx::db::Statement st(other, "select Id, Code, Name, Note from G order by Id, Code");
        std::vector<std::string> rows;
        auto cur = st.open(tx);
        // A Null column is read as empty text, so a row without a note ends in a slash, as in
        // "3/C/three/".
        while (cur.next())
            rows.push_back(cur[0].asString() + "/" + cur[1].asString() + "/" + cur[2].asString() + "/" +
                           cur[3].asString());
        return rows;
    }

    // The first value of a statement as another workstation sees it.
    Value committedValue(const std::string& sql) {
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other, {.readOnly = true});
        return qx::db::selectValue(other, tx, sql);
    }

    // The result is ordered by key, so a freshly opened query stands on (1, A). Note is selected
    // and can be edited, but is kept out of what is written. The space after the semicolon in
    // KeyFields is deliberate input: names must be found with it as well.
    std::unique_ptr<TqxQuery> queryG() {
        auto q = std::make_unique<TqxQuery>();
        q->SetDatabaseName(MainConnectionName);
        q->SetSqlText("select Id, Code, Name, Note from G order by Id, Code");
        q->KeyFields = "Id; Code";
        q->NoUpdateFields = "Note";
        return q;
    }

    static std::unique_ptr<qx::test::FirebirdDatabase> db;
    TqxSqlConnection conn{MainConnectionName};
    MessageHandler previousHandler;
    std::vector<std::string> messages;
};

std::unique_ptr<qx::test::FirebirdDatabase> QxQueryTest::db;

TEST_F(QxQueryTest, EditsInsertsAndDeletesAreWrittenByKeyWithoutTheExcludedField) {
    auto q = queryG();
    q->open();
    ASSERT_EQ(q->recordCount(), 3);
    // With read-only support the query joins the connection's long read-only transaction instead
    // of starting one of its own.
    EXPECT_EQ(q->BoundTransactionLevel(), conn.ReadOnlyTransDesc.TransactionID);

    // (1, A): both keys decide which row changes; the note is not written.
    ASSERT_TRUE(q->locate("Id;Code", {Value(1), Value("A")}));
    q->edit();
    (*q)["Name"].setAsString("first");
    (*q)["Note"].setAsString("ignored");
    q->post();
    // (1, B) goes.
    ASSERT_TRUE(q->locate("Id;Code", {Value(1), Value("B")}));
    q->deleteRecord();
    // A new row; its note stays out of the table.
    q->append();
    (*q)["Id"].setAsInteger(3);
    (*q)["Code"].setAsString("C");
    (*q)["Name"].setAsString("three");
    (*q)["Note"].setAsString("ignored");
    q->post();

    std::vector<std::string> statements;
    // Hooked up only after the edits, so the list holds just what ApplyUpdates sends: three
    // changed rows give three statements.
    q->onStatement = [&](const std::string& sql, const qx::db::Params&) { statements.push_back(sql); };
    q->ApplyUpdates();

    // Row (1, A) keeps its note n1 although "ignored" was posted for it, and the new row has no
    // note at all.
    EXPECT_EQ(committedG(), (std::vector<std::string>{"1/A/first/n1", "2/A/two A/n3", "3/C/three/"}));
    EXPECT_FALSE(q->hasChanges());
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_NE(statements[1].find("WHERE ID = :Old_ID AND CODE = :Old_CODE"), std::string::npos) << statements[1];
    EXPECT_EQ(statements[1].find("NOTE"), std::string::npos);
    // The statement transaction was committed and left.
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
}

// An apply is all or nothing. The first row's change to 50 is valid, but the second row's 500
// fails the check, so both are taken back and both stay in the query for another try.
TEST_F(QxQueryTest, RefusedApplyWritesNothingAndKeepsTheChanges) {
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    q->SetSqlText("select Id, Code, Qty from G order by Id, Code");
    q->KeyFields = "Id;Code";
    q->open();
    q->edit();
    (*q)["Qty"].setAsInteger(50);
    q->post();
    q->next();
    q->edit();
    (*q)["Qty"].setAsInteger(500);  // breaks the check constraint
    q->post();
    EXPECT_THROW(q->ApplyUpdates(), qx::db::ApplyUpdatesError);
    EXPECT_FALSE(q->LastErrorText().empty());
    EXPECT_EQ(q->changeCount(), 2);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    // The sum is still 6. Had the first change been kept it would be 50 + 2 + 3 = 55.
    EXPECT_EQ(committedValue("select sum(Qty) from G").asInt64(), 6);
}

// When a field is in both lists the exclusion wins: it is neither set nor used to find the row.
// The select is limited to Id 2, where Id alone still names a single row; for Id 1 the same update
// would change two.
TEST_F(QxQueryTest, KeyFieldAlsoExcludedIsNeitherKeyNorWritten) {
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    q->SetSqlText("select Id, Code, Name from G where Id = 2");
    q->KeyFields = "Id;Code";
    q->NoUpdateFields = "Code";
    // Builds the fields from the statement before the query is opened.
    q->ReadFields();
    EXPECT_TRUE(q->FieldsBuilt());
    q->open();
    q->edit();
    (*q)["Code"].setAsString("Z");
    (*q)["Name"].setAsString("two");
    q->post();
    std::string update;
    q->onStatement = [&](const std::string& sql, const qx::db::Params&) { update = sql; };
    q->ApplyUpdates();
    EXPECT_EQ(update, "UPDATE G SET NAME = :New_NAME WHERE ID = :Old_ID");
    // Code is still A on the server although Z was posted.
    EXPECT_EQ(committedG().back(), "2/A/two/n3");
}

// KeyFields is left unset here, and the update still finds row 1, so a table keyed by Id needs no
// setting.
TEST_F(QxQueryTest, EmptyKeyFieldsMeansId) {
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    q->SetSqlText("select Id, Name from M order by Id");
    q->open();
    q->edit();
    (*q)["Name"].setAsString("first");
    q->post();
    q->ApplyUpdates();
    EXPECT_EQ(committedValue("select Name from M where Id = 1").asString(), "first");
}

TEST_F(QxQueryTest, KeyFieldsMissingFromTheResultArePassedOverAndNoneAtAllIsRefused) {
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    q->SetSqlText("select Id, Name from M order by Id");
    q->KeyFields = "Id; IdShop";  // the result has no IdShop
    q->open();
    q->edit();
    (*q)["Name"].setAsString("keyed");
    q->post();
    q->ApplyUpdates();
    EXPECT_EQ(committedValue("select Name from M where Id = 1").asString(), "keyed");

    // The key list is read anew at each apply, so it can change while the query is open. Now no
    // listed field is in the result, and writing without a key would have no row to aim at, so the
    // apply is refused before anything is stored.
    q->KeyFields = "IdShop";
    q->edit();
    (*q)["Name"].setAsString("lost");
    q->post();
    EXPECT_THROW(q->ApplyUpdates(), qx::db::DataSetError);
    EXPECT_EQ(committedValue("select Name from M where Id = 1").asString(), "keyed");
    // The earlier change was cleared by its successful apply, so only the refused one is counted.
    EXPECT_EQ(q->changeCount(), 1);
}

// Changing the text rebuilds the parameters but remembers their values by name. A remembered value
// is used at open only if the caller has set nothing since the change, and setting Null counts as
// setting.
TEST_F(QxQueryTest, ParameterKeepsItsValueAcrossATextChangeOnlyWhenNotSetAgain) {
    TqxQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id from P where D = :D");
    q.ParamByName("D")->set(Value::date(TDateTime::fromDate(2024, 3, 2), DatePart::Date));
    q.open();
    EXPECT_EQ(q["Id"].asInteger(), 2);

    // Not set again: the date set before is used.
    q.SetSqlText("select Id, S from P where D = :D");
    // The flag is false although the open below still finds the row of the old date. It tells
    // whether a value was set since the text changed, not whether there is one to use.
    EXPECT_FALSE(q.ParamByName("D")->assigned);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["Id"].asInteger(), 2);

    // A deliberate Null stays Null instead of taking the old date.
    q.SetSqlText("select Id from P where D = :D");
    q.ParamByName("D")->clear();
    q.open();
    // In SQL a comparison with Null matches no row, so the empty result shows that the Null was
    // sent. The remembered date would have returned row 2.
    EXPECT_TRUE(q.isEmpty());
    // And a value set after the change is the one used.
    q.SetSqlText("select Id, D from P where D = :D");
    q.ParamByName("D")->set(Value::date(TDateTime::fromDate(2024, 3, 1), DatePart::Date));
    q.open();
    EXPECT_EQ(q["Id"].asInteger(), 1);
}

TEST_F(QxQueryTest, ColumnKindsReadAndWriteBackExactly) {
    // V is emptied here because SetUp does not touch it.
    db->exec({"delete from V", "insert into V values (1, 12345.6789, 10.25, 1.5, '15.01.2024 10:30:00', 'текст', 1)"});
    TqxQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, Summa, Price, Kol, D, Memo, Flag from V");
    q.open();
    // Currency values are integers in ten-thousandths whatever the scale of the column: 12345.6789
    // becomes 123456789, and 10.25 from a two-digit column becomes 102500.
    EXPECT_EQ(q["Summa"].asCurrency(), 123456789);
    EXPECT_EQ(q["Price"].asCurrency(), 102500);
    EXPECT_EQ(q["Kol"].asFloat(), 1.5);
    EXPECT_EQ(q["D"].asString(), "15.01.2024 10:30:00");  // a dialect 1 date carries the time
    EXPECT_EQ(q["Memo"].asString(), "текст");
    EXPECT_EQ(q["Flag"].asInteger(), 1);
    q.edit();
    // The last digit stands in the fourth decimal place, so any rounding on the way to the server
    // would show after the reopen.
    q["Summa"].setAsCurrency(10001);  // 1.0001
    q["Memo"].setAsString("другой текст");
    q["D"].clear();
    q.post();
    q.ApplyUpdates();
    // Closing and opening again makes the checks read the stored values and not the ones left in
    // the query's buffer.
    q.close();
    q.open();
    EXPECT_EQ(q["Summa"].asCurrency(), 10001);
    EXPECT_EQ(q["Memo"].asString(), "другой текст");
    EXPECT_TRUE(q["D"].isNull());
}

// No database name is set: the parameters come from parsing the text alone. Names are matched
// without regard to case, and an unknown one gives a null pointer that the caller has to test.
TEST_F(QxQueryTest, UnknownParameterIsNullWithoutError) {
    TqxQuery q;
    q.SetSqlText("select Id from M where Id = :Id");
    EXPECT_EQ(q.ParamByName("Nope"), nullptr);
    EXPECT_NE(q.ParamByName("id"), nullptr);
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST_F(QxQueryTest, DetailQueryFollowsItsMastersScroll) {
    TqxQuery master;
    master.SetDatabaseName(MainConnectionName);
    master.SetSqlText("select Id, Name from M order by Id");
    qx::db::DataSource source(&master);
    auto detail = std::make_unique<TqxQuery>();
    detail->SetDatabaseName(MainConnectionName);
    detail->SetSqlText("select Id, Name from D where IdM = :Id order by Id");
    // The link fills the detail's :Id from the field of the same name in the master's current row,
    // and each scroll of the master runs the detail again.
    detail->SetDataSource(&source);
    master.open();
    detail->open();
    EXPECT_EQ(detail->recordCount(), 2);
    EXPECT_EQ((*detail)["Name"].asString(), "d10");
    master.next();
    EXPECT_EQ(detail->recordCount(), 1);
    EXPECT_EQ((*detail)["Name"].asString(), "d20");
    master.next();
    // Master 3 has no details. The detail stays open with no rows, so scrolling back can fill it
    // again.
    EXPECT_TRUE(detail->active());
    EXPECT_TRUE(detail->isEmpty());
    master.first();
    EXPECT_EQ(detail->recordCount(), 2);
    // A freed detail leaves the master alone.
    detail.reset();
    master.next();
    EXPECT_EQ(master["Id"].asInteger(), 2);
}

// The block adds ids 100 to 399, which is 300 rows, to the three from SetUp, giving 303. That is
// more than one packet, so the open leaves rows waiting on the server.
TEST_F(QxQueryTest, WithoutReadOnlyTransactionsTheRowsStillComeInPackets) {
    db->exec({"execute block as declare i integer = 100; begin while (i < 400) do begin "
              "insert into M values (:i, 'm' || :i); i = i + 1; end end"});
    // The connection is closed while the ability changes, and reset so that its transaction ids
    // are given out again under the new setting.
    conn.Close();
    conn.IsROSupported = false;
    conn.ResetTransactions();
    conn.Open();
    // Created after the flag was cleared, since the restriction asserted below follows from it.
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    ASSERT_TRUE(q->IsRestrictAutoTransaction);
    q->SetSqlText("select Id, Name from M order by Id");
    // The transactions of the program's attachment, as the server counts them.
    auto openTransactions = [&] {
        // The server's monitoring tables keep one picture for the length of a transaction, so each
        // count needs a new one. That transaction is counted too, hence the minus one in the
        // statement.
        qx::db::Transaction tx(conn.Attachment(), {.readOnly = true});
        return qx::db::selectValue(conn.Attachment(), tx,
                                   "select count(*) - 1 from mon$transactions where mon$attachment_id = current_connection",
                                   {})
            .asInt64();
    };
    // Only the difference from this count matters, so whatever the connection itself holds open
    // does not disturb the test.
    const int64_t before = openTransactions();
    q->open();
    // Level 0 means the query is bound to none of the connection's numbered transactions.
    EXPECT_EQ(q->BoundTransactionLevel(), 0u);
    EXPECT_GT(q->recordCount(), 0);
    EXPECT_LT(q->recordCount(), 303);  // the first packet only
    // The rest waits on the server, in a read transaction of the query's own.
    EXPECT_EQ(openTransactions(), before + 1);
    EXPECT_TRUE(q->FetchAll());
    EXPECT_EQ(q->recordCount(), 303);
    // Fetching the last packet ends the query's own read transaction, even though the query stays
    // open.
    EXPECT_EQ(openTransactions(), before);
    q->last();
    EXPECT_EQ(q->fieldByName("Name").asString(), "m399");
    // A query closed halfway lets the connection close cleanly too.
    q->close();
    q->open();
    q->close();
    conn.Close();
    EXPECT_FALSE(conn.Connected());
}

// With IsRWTransaction the query reads and writes in one transaction of its own. ApplyUpdates
// sends the changes there without committing, and close commits them.
TEST_F(QxQueryTest, OwnReadWriteTransactionKeepsAppliedChangesUntilClose) {
    auto q = queryG();
    q->IsRWTransaction = true;
    q->open();
    const uint32_t own = q->OwnTransactionId();
    ASSERT_NE(own, 0u);
    // Read-write transactions take odd ids; even ones are for read-only transactions.
    EXPECT_EQ(own % 2, 1u);
    EXPECT_EQ(q->BoundTransactionLevel(), own);
    q->edit();
    (*q)["Name"].setAsString("pending");
    q->post();
    q->ApplyUpdates();
    // The update has run, but another workstation still reads the old name.
    EXPECT_EQ(committedG().front(), "1/A/one A/n1");
    q->close();
    EXPECT_EQ(q->OwnTransactionId(), 0u);
    EXPECT_FALSE(conn.InTransaction(own));
    EXPECT_EQ(committedG().front(), "1/A/pending/n1");
}

// The first row's update succeeds before the second one fails. As close commits this transaction,
// the failed apply has to undo the first update itself, or "half" would be stored.
TEST_F(QxQueryTest, RefusedApplyInOwnTransactionLeavesNothingToCommit) {
    auto q = std::make_unique<TqxQuery>();
    q->SetDatabaseName(MainConnectionName);
    q->SetSqlText("select Id, Code, Name, Qty from G order by Id, Code");
    q->KeyFields = "Id;Code";
    q->IsRWTransaction = true;
    q->open();
    q->edit();
    (*q)["Name"].setAsString("half");
    q->post();
    q->next();
    q->edit();
    (*q)["Qty"].setAsInteger(500);  // breaks the check constraint
    q->post();
    EXPECT_THROW(q->ApplyUpdates(), qx::db::ApplyUpdatesError);
    q->close();  // commits the query's own transaction
    EXPECT_EQ(committedG().front(), "1/A/one A/n1");
}

// A query opened while a global transaction runs is bound to it, and its applied changes wait for
// the global commit.
TEST_F(QxQueryTest, QueryInGlobalTransactionReadsAndAppliesInIt) {
    conn.StartGlobalTransaction();
    auto q = queryG();
    q->open();
    EXPECT_EQ(q->BoundTransactionLevel(), conn.GlobalTransDesc.TransactionID);
    q->edit();
    (*q)["Name"].setAsString("global");
    q->post();
    q->ApplyUpdates();
    EXPECT_EQ(committedG().front(), "1/A/one A/n1");
    conn.CommitGlobalTransaction();
    // Ending the transaction closes the query that read in it, so a caller has to open it again to
    // go on.
    EXPECT_FALSE(q->active());
    EXPECT_EQ(committedG().front(), "1/A/global/n1");
}

TEST_F(QxQueryTest, ExecSqlRunsInTheStatementTransaction) {
    TqxQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("update M set Name = :Name where Id = :Id");
    q.ParamByName("Name")->set("x");
    q.ParamByName("Id")->set(3);
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(committedValue("select Name from M where Id = 3").asString(), "x");
}

// A query without a connection reports its own name and SQL in one message box, and the open still
// throws, so the caller does not go on with a closed query.
TEST_F(QxQueryTest, OpeningWithoutConnectionShowsTheErrorBox) {
    TqxQuery q;
    q.setName("qList");
    q.SetSqlText("select Id from M");
    EXPECT_ANY_THROW(q.open());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Для компонентов DBExpress запрещено использовать DBTEMP\rНазвание: qList\rТекст SQL запроса: select Id from M");
}

// A query named by its alias opens on the connection that has the name now,
// after the one it was bound to is gone (the database opened anew).
TEST_F(QxQueryTest, AQueryNamedByItsAliasOpensOnTheConnectionMadeAnewUnderIt) {
    TqxQuery q;
    {
        // The inner scope destroys this connection while the query lives on, which leaves the
        // query closed but still holding the alias.
        TqxSqlConnection first{"Reopened"};
        first.Params = db->params();
        first.Open();
        q.SetDatabaseName("Reopened");
        q.SetSqlText("select Name from M where Id = 2");
        q.open();
        EXPECT_EQ(q.fieldByName("Name").asString(), "m2");
    }
    EXPECT_FALSE(q.active());
    TqxSqlConnection second{"Reopened"};
    second.Params = db->params();
    second.Open();
    q.open();
    // The alias is looked up again at open, so the query finds the new object and does not use the
    // destroyed one.
    EXPECT_EQ(q.GetConnection(), &second);
    EXPECT_EQ(q.fieldByName("Name").asString(), "m2");
    EXPECT_TRUE(messages.empty());
}

} // namespace
