/*
 * Checks TcsViewQuery and the helpers built on it against a real Firebird database: which
 * transaction a query reads in, how rows arrive in packets, how columns are named and typed, how
 * rows are counted and what happens on errors. The queries find their connection by name, while
 * SQLSelect goes through the global MainConnection, so the fixture sets both up before each test.
 * A second attachment sees only committed data and serves as the outside observer. Tests compare
 * what the query shows with what that observer sees, or with the same rows read another way.
 */
#include "core/data/csViewQuery.h"
#include "core/data/MainConnectionName.h"

#include "core/data/AppHooks.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/DbError.h"
#include "support/FirebirdDatabase.h"

#include "ConnectionFixture.h"
#include "MessageLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qx::db::FieldType;

// The database is created once for the whole suite, as that is the slow part, and the rows are
// written afresh before each test. A test may therefore commit changes to rows, but must undo any
// change to the tables themselves.
class ViewQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = std::make_unique<qx::test::FirebirdDatabase>();
        db->exec({"create table Grp (Id integer not null primary key, Name varchar(20))",
                  "create table Label (Id integer not null primary key, IdGrp integer, Name varchar(40), "
                  "Code char(6), Cena numeric(15, 2), DateIn date)"});
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override {
        // The rows carry the cases the tests need: кефир in lower case in both groups and once in
        // capitals in group 1, and a group for each label. Dates with dots are day first, so
        // 01.02.2024 is the first of February.
        db->exec({"delete from Label", "delete from Grp", "insert into Grp values (1, 'Молоко')",
                  "insert into Grp values (2, 'Хлеб')",
                  "insert into Label values (1, 1, 'кефир', 'K1', 12.50, '01.02.2024')",
                  "insert into Label values (2, 1, 'КЕФИР', 'K2', 13.00, '02.02.2024')",
                  "insert into Label values (3, 1, 'ряженка', 'R1', 20.10, '03.02.2024')",
                  "insert into Label values (4, 2, 'батон', 'B1', 30.00, '04.02.2024')",
                  "insert into Label values (5, 2, 'кефир', 'B2', 31.00, '05.02.2024')"});
        conn.Params = db->params();
        SupportReadOnlyAndCustomIsolation(conn);
        conn.ResetTransactions();
        conn.Open();
        MainConnection = &conn;
        other = std::make_unique<qx::db::Attachment>(db->attachAnother());
    }
    void TearDown() override {
        // The connection is a member of the fixture and dies with it, so the global pointer must
        // not outlast it. The test without a connection at the end also requires it to be null.
        MainConnection = nullptr;
        other.reset();
    }

    std::unique_ptr<TcsViewQuery> query(std::string sql) {
        auto q = std::make_unique<TcsViewQuery>();
        q->SetDatabaseName(MainConnectionName);
        q->SetSQL(std::move(sql));
        return q;
    }

    // Reads through the second attachment in a new transaction each time, so it counts the latest
    // committed rows and none of the pending changes made on conn.
    int64_t committedCount(std::string_view table) {
        qx::db::Transaction tx(*other, {.readOnly = true});
        return qx::db::selectValue(*other, tx, "select count(*) from " + std::string(table)).asInt64();
    }

    static std::unique_ptr<qx::test::FirebirdDatabase> db;
    TqxSqlConnection conn{MainConnectionName};
    std::unique_ptr<qx::db::Attachment> other;
};

std::unique_ptr<qx::test::FirebirdDatabase> ViewQueryTest::db;

// Outside a global transaction a query reads in the connection's shared read-only transaction,
// which stays open after the query closes because other queries may be reading in it.
TEST_F(ViewQueryTest, ReadsInTheLongReadOnlyTransactionWithTypedFields) {
    auto q = query("select Id, Name, Code, Cena, DateIn from Label where IdGrp = :IdGrp order by Id");
    q->ParamByName("IdGrp") = 1;
    q->open();
    EXPECT_EQ(q->TransactionLevel, conn.ReadOnlyTransDesc.TransactionID);
    EXPECT_EQ(q->fieldByName("Id").type(), FieldType::Integer);
    EXPECT_EQ(q->fieldByName("Name").type(), FieldType::String);
    EXPECT_EQ(q->fieldByName("Name").size(), 40);
    EXPECT_EQ(q->fieldByName("Cena").type(), FieldType::Currency);
    EXPECT_EQ(q->fieldByName("DateIn").type(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("Name").asString(), "кефир");
    // Code is char(6) and comes from the server padded with blanks; the field gives it without
    // them.
    EXPECT_EQ(q->fieldByName("Code").asString(), "K1");
    // Currency is an integer scaled by 10000, so 12.50 becomes 125000.
    EXPECT_EQ(q->fieldByName("Cena").asCurrency(), 125000);
    // Going to the last row fetches all remaining packets, so the record count after it is the
    // full one.
    q->Last();
    EXPECT_EQ(q->fieldByName("Id").asInteger(), 3);
    EXPECT_EQ(q->recordCount(), 3);
    q->close();
    // Closing ends no transaction.
    EXPECT_TRUE(conn.InTransaction(conn.ReadOnlyTransDesc.TransactionID));
}

// Column names are matched without regard to case. An unknown column and an empty result both give
// NULL, so First alone cannot tell them apart.
TEST_F(ViewQueryTest, FirstOfTheRowsIsTheFirstRowsColumnOrNull) {
    auto q = query("select Name, IdGrp from Label where IdGrp = :G order by Id");
    q->ParamByName("G") = 1;
    const TSelectedRows rows = OpenRows(*q);
    EXPECT_EQ(rows.First("name").asString(), "кефир");
    EXPECT_TRUE(rows.First("Missing").isNull());
    q->ParamByName("G") = 9;
    EXPECT_TRUE(OpenRows(*q).First("Name").isNull());
}

TEST_F(ViewQueryTest, AllRowsTakenStraightAreTheRowsTheRecordsGive) {
    // The joined list repeats the names Id and Name and adds a column that is always NULL, so both
    // ways of reading must agree on suffixes and on empty values too.
    const char* sql = "select l.*, g.Id, g.Name, null as Nothing from Label l left join Grp g on g.Id = l.IdGrp "
                      "order by l.Id desc";
    auto byRecords = query(sql);
    const TSelectedRows expected = OpenRows(*byRecords);
    auto straight = query(sql);
    straight->PacketRecords = 2;  // every packet, not just the first
    TSelectedRows got;
    got.Columns = straight->ReadAllRows(got.Rows);
    // ReadAllRows hands the rows to the caller and leaves the query closed with no records of its
    // own.
    EXPECT_FALSE(straight->active());
    EXPECT_EQ(straight->recordCount(), 0);
    ASSERT_EQ(got.Columns, expected.Columns);
    ASSERT_EQ(got.Rows.size(), 5u);
    ASSERT_EQ(got.Rows.size(), expected.Rows.size());
    for (size_t r = 0; r < got.Rows.size(); ++r)
        for (size_t c = 0; c < got.Columns.size(); ++c) {
            SCOPED_TRACE(got.Columns[c] + " of row " + std::to_string(r));
            const qx::db::Value &a = got.Rows[r].at(c), &b = expected.Rows[r].at(c);
            EXPECT_EQ(a.kind(), b.kind());
            EXPECT_EQ(a.isNull() ? "null" : a.toString(), b.isNull() ? "null" : b.toString());
        }
}

TEST_F(ViewQueryTest, RepeatedColumnNamesOfAJoinGetSuffixes) {
    // The alias Id_1 collides with the suffix already given to the second Id, so it is numbered in
    // turn and becomes ID_1_1. Names stay unique, and fieldByName("ID_1") means the group's Id, 2,
    // and not the constant 7.
    auto q = query("select l.Id, g.Id, l.Name, g.Name, 7 as Id_1 from Label l join Grp g on g.Id = l.IdGrp "
                   "where l.Id = 4");
    q->open();
    std::vector<std::string> names;
    for (const auto& d : q->fieldDefs()) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "ID_1", "NAME", "NAME_1", "ID_1_1"}));
    EXPECT_EQ(q->fieldByName("ID_1").asInteger(), 2);
    EXPECT_EQ(q->fieldByName("NAME_1").asString(), "Хлеб");
}

TEST_F(ViewQueryTest, RowsComeInPacketsAsTheQueryIsWalked) {
    auto q = query("select Id from Label order by Id");
    q->PacketRecords = 2;
    q->open();
    // An open query counts only the rows fetched so far: 2 of 5 here. Walking on brings in packets
    // of 2 and 1, so recordCount is not a total until the end is reached.
    EXPECT_EQ(q->recordCount(), 2);
    int seen = 0;
    for (; !q->eof(); q->next()) ++seen;
    EXPECT_EQ(seen, 5);
}

TEST_F(ViewQueryTest, ReopenSeesWhatOthersCommitted) {
    auto q = query("select count(*) as n from Label");
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 5);
    // Committed by the other attachment after the open. To show 6, the refresh must run the
    // statement again in a transaction that is not tied to the state at the first open.
    qx::db::executeSql(*other, "insert into Label (Id, IdGrp, Name) values (6, 2, 'сушки')");
    q->refresh();
    EXPECT_EQ(q->field(0).asInteger(), 6);
}

// A prepared select * has its column list fixed at preparation. After the program alters the
// table, the next open must prepare again, or the new column would not show and a dropped one
// would linger.
TEST_F(ViewQueryTest, AKeptStatementIsPreparedAgainAfterThisProgramChangesATable) {
    auto q = query("select * from Grp where Id = :Id");
    q->Prepare();
    q->ParamByName("Id") = 1;
    q->open();
    EXPECT_EQ(q->findField("Extra"), nullptr);
    q->close();
    qx::db::executeSql(conn.Attachment(), "alter table Grp add Extra integer");
    q->ParamByName("Id") = 2;
    q->open();
    EXPECT_NE(q->findField("Extra"), nullptr);
    EXPECT_EQ(q->field(0).asInteger(), 2);
    q->close();
    qx::db::executeSql(conn.Attachment(), "alter table Grp drop Extra");
    // The parameter is not assigned again here, so its value 2 has to survive the new preparation.
    q->open();
    EXPECT_EQ(q->findField("Extra"), nullptr);
    EXPECT_EQ(q->field(0).asInteger(), 2);
}

TEST_F(ViewQueryTest, InsideAGlobalTransactionReadsItsWritesAndItsCommitClosesTheQuery) {
    // Opened before the global transaction starts, so it belongs to the long read-only one and
    // must stay open through the commit that closes the other query.
    auto outside = query("select Id from Label");
    outside->open();
    conn.StartGlobalTransaction();
    TcsExecSQLQuery insert;
    insert.SetDatabaseName(MainConnectionName);
    insert.SetSQL("insert into Label (Id, IdGrp, Name) values (7, 2, 'сухари')");
    insert.ExecSQL();
    auto inside = query("select Name from Label where Id = 7");
    inside->open();
    // Reading in the global transaction is what lets the query see the row inserted just above,
    // before it is committed.
    EXPECT_EQ(inside->TransactionLevel, conn.GlobalTransDesc.TransactionID);
    EXPECT_EQ(inside->field(0).asString(), "сухари");
    conn.CommitGlobalTransaction();
    EXPECT_FALSE(inside->active());
    EXPECT_TRUE(outside->active());
    EXPECT_EQ(committedCount("Label"), 6);
}

// The update is still uncommitted in the caller's own transaction, so the new name can be seen
// only by a query that joins it. Read anywhere else, row 3 would still be ряженка.
TEST_F(ViewQueryTest, JoinTransactionLevelReadsInTheCallersTransaction) {
    TTransactionDesc own;
    conn.FillTransDesc(false, own);
    conn.StartTrans(own);
    qx::db::Statement st(conn.Attachment(), "update Label set Name = 'простокваша' where Id = 3");
    st.execute(conn.Transaction(own.TransactionID));
    auto q = query("select Name from Label where Id = 3");
    q->JoinTransactionLevel = static_cast<int16_t>(own.TransactionID);
    q->open();
    EXPECT_EQ(q->TransactionLevel, own.TransactionID);
    EXPECT_EQ(q->field(0).asString(), "простокваша");
    // Closed before the rollback so that no cursor is left open in the transaction being ended.
    q->close();
    conn.RollbackTrans(own);
}

TEST_F(ViewQueryTest, RecordCountCountsTheRowsOfTheStatementAsWritten) {
    // A sub-select in the field list, a parameter, a lower-case literal and an
    // ORDER BY: the count must be of exactly this statement.
    auto q = query(
        "select L.Id, (select G.Name from Grp G where G.Id = L.IdGrp) as GrpName\n"
        "from Label L\n"
        "where L.Name = 'кефир' and L.IdGrp = :IdGrp\n"
        "order by L.Id");
    q->ParamByName("IdGrp") = 1;
    // Group 1 has кефир in lower case and in capitals. A comparison that ignored case would count
    // 2.
    EXPECT_EQ(q->RecordCount(), 1);
    q->ParamByName("IdGrp") = 2;
    // Group 2 has only the lower-case spelling, so converting the statement to capitals, literal
    // included, would give 0.
    EXPECT_EQ(q->RecordCount(), 1);
    q->open();
    EXPECT_EQ(q->RecordCount(), 1);

    // The final semicolon must not end up inside the brackets of the counting statement, where it
    // would be a syntax error.
    auto grouped = query("select IdGrp, count(*) from Label group by IdGrp;");
    // Counting wraps the statement in a derived table. The line break before the closing bracket
    // keeps a trailing -- comment from swallowing it, and the list C1, C2 names the columns, since
    // a derived table accepts neither unnamed nor repeated ones.
    EXPECT_EQ(grouped->RecordCount(), 2);
    EXPECT_EQ(TcsViewQuery::CountStatement("select 1, 2 from rdb$database -- one row\n", 2),
              "select Count(*) as cnt from (\nselect 1, 2 from rdb$database -- one row\n) Q (C1, C2)");
    // Both columns are called Id and the text ends in a comment, the two cases that the generated
    // names and the line break are there for.
    auto joined = query("select L.Id, G.Id from Label L join Grp G on G.Id = L.IdGrp -- both\n");
    EXPECT_EQ(joined->RecordCount(), 5);
}

// A count of -1 means failure and is distinct from an empty result. The execute block would run by
// itself, but cannot stand inside a derived table, so it cannot be counted either.
TEST_F(ViewQueryTest, RecordCountOfAStatementThatFailsShowsTheErrorBox) {
    struct Case {
        const char* sql;
        int count;
    } cases[] = {
        {"select Missing\nfrom Label", -1},
        {"selec Id from Label", -1},
        {"  execute block returns (N integer) as begin N = 1; suspend; end", -1},
        {"select Id from Label where Id < 3", 2},
    };
    for (const auto& c : cases) {
        // A new log for each case, so the expected single box cannot come from the one before.
        MessageLog boxes;
        auto q = query(c.sql);
        EXPECT_EQ(q->RecordCount(), c.count) << c.sql;
        if (c.count >= 0) {
            EXPECT_TRUE(boxes.shown.empty()) << c.sql;
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u) << c.sql;
        EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(boxes.shown[0].text.rfind("RecordCount: запрос с ошибкой <", 0), 0u) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find("> !!!"), std::string::npos);
    }
}

// A stream gives the rows a packet at a time, in the read's order, while
// other statements of the connection run between its packets; after the last
// row it gives none and its query is closed.
TEST_F(ViewQueryTest, AStreamGivesEveryRowInOrderWhileStatementsRunBetweenItsPackets) {
    const char* sql = "select Id, Name from Label where IdGrp >= :G order by Id";
    const TSelectedRows expected = SelectRows(MainConnectionName, sql, {{"G", qx::db::Value(1)}});
    // The last argument is the packet size: with 2, five rows need three packets, and the updates
    // in the loop fall between them.
    TSelectedRowStream stream(MainConnectionName, sql, {{"G", qx::db::Value(1)}}, 2);
    std::vector<std::vector<qx::db::Value>> got;
    // Peek fetches when needed but does not move on, and Take hands over the row and does. Null
    // from Peek is the only end mark the loop uses.
    while (const std::vector<qx::db::Value>* r = stream.Peek()) {
        EXPECT_EQ(stream.Peek(), r) << "a row peeked at stays until taken";
        got.push_back(stream.Take());
        ExecStatement(MainConnectionName, "update Label set Code = 'X' where Id = :Id", {{"Id", got.back()[0]}});
    }
    EXPECT_EQ(stream.Peek(), nullptr);
    // The column names must remain available after the last row, when the stream's query is
    // already closed.
    EXPECT_EQ(stream.Columns(), expected.Columns);
    ASSERT_EQ(got.size(), 5u);
    for (size_t r = 0; r < got.size(); ++r)
        EXPECT_EQ(got[r][1].asString(), expected.Rows[r][1].asString()) << r;
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from Label where Code = 'X'").asInt64(), 5);
}

// On its own, ExecSQL runs in a short transaction that it commits itself, so the other attachment
// sees 4 rows at once. Inside a global transaction it joins that one, and the row it deleted comes
// back on rollback.
TEST_F(ViewQueryTest, ExecSQLCommitsAtOnceOutsideAndNothingInsideAGlobalTransaction) {
    auto q = query("delete from Label where Id = 5");
    EXPECT_EQ(q->ExecSQL(), 1);
    EXPECT_EQ(committedCount("Label"), 4);
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));

    conn.StartGlobalTransaction();
    auto inGlobal = query("delete from Label where Id = 4");
    EXPECT_EQ(inGlobal->ExecSQL(), 1);
    EXPECT_EQ(committedCount("Label"), 4);
    // Checks that the statement did not open a short transaction of its own beside the global one.
    EXPECT_FALSE(conn.InTransaction(conn.StatementTransDesc.TransactionID));
    conn.RollbackGlobalTransaction();
    EXPECT_EQ(committedCount("Label"), 4);
}

TEST_F(ViewQueryTest, LostConnectionFailsTheOpenAndTheNextOpenWorks) {
    auto q = query("select count(*) from Label");
    q->open();
    // The server's number for the attachment behind conn, needed to end exactly that one from the
    // other attachment.
    const int64_t attId = SQLSelect("select current_connection from rdb$database").toInt();
    q->close();
    // In Firebird, deleting a row of mon$attachments disconnects that attachment. The query was
    // closed first, so its next open has to go to the server and meets the loss.
    qx::db::executeSql(*other, "delete from mon$attachments where mon$attachment_id = :Id", {{"Id", attId}});
    try {
        q->open();
        FAIL() << "the attachment is gone";
    } catch (const qx::db::DbError& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.what();
    }
    // The failed open is the only sign the caller gets. The same query object then works without
    // an explicit reconnect, so a caller may simply try again.
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 5);
}

TEST_F(ViewQueryTest, SQLSelectGivesTheFirstValueConverted) {
    std::vector<std::string> shown;
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>& lines, const std::string&) {
        shown = lines;
        return 1;
    });
    EXPECT_TRUE(SQLSelect("").isUnassigned());
    // Numbers come back as floating point, not as the scaled integer a currency field holds.
    const Variant cena = SQLSelect("select Cena from Label where Id = 1");
    ASSERT_NE(cena.asFloat(), nullptr);
    EXPECT_DOUBLE_EQ(*cena.asFloat(), 12.5);
    const Variant code = SQLSelect("select Code from Label where Id = 1");
    ASSERT_NE(code.asText(), nullptr);
    EXPECT_EQ(*code.asText(), "K1");
    const Variant date = SQLSelect("select DateIn from Label where Id = 1");
    ASSERT_NE(date.asDate(), nullptr);
    EXPECT_EQ(*date.asDate(), TDateTime::fromDate(2024, 2, 1));
    // No row at all leaves the result unassigned, unlike a row holding NULL, which the aggregates
    // below turn into a typed zero, text or date.
    EXPECT_TRUE(SQLSelect("select Name from Label where Id = 99").isUnassigned());
    EXPECT_TRUE(shown.empty());
    // A NULL number, date or text converts: max() over no rows is 0.
    const Variant none = SQLSelect("select max(Cena) from Label where Id = 99");
    ASSERT_NE(none.asFloat(), nullptr);
    EXPECT_EQ(*none.asFloat(), 0.0);
    const Variant noText = SQLSelect("select max(Code) from Label where Id = 99");
    ASSERT_NE(noText.asText(), nullptr);
    EXPECT_EQ(*noText.asText(), "");
    const Variant noDate = SQLSelect("select max(DateIn) from Label where Id = 99");
    ASSERT_NE(noDate.asDate(), nullptr);
    EXPECT_EQ(*noDate.asDate(), TDateTime());
    EXPECT_TRUE(shown.empty());
    // A failing statement does not throw: the result is unassigned and the memo gets two lines,
    // the second being the statement itself. A caller cannot tell this result from a missing row.
    EXPECT_TRUE(SQLSelect("select Missing from Label").isUnassigned());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "select Missing from Label");
    // The presenter is global and captures a local variable of this test, so it must not stay
    // installed afterwards.
    SetInfoMemoPresenter(previous);
}

// A plain test without the fixture, because it needs the global connection to be null. Blank text
// has to return before the connection is used and before anything is shown.
TEST(SQLSelectWithoutConnection, BlankTextTouchesNothing) {
    ASSERT_EQ(MainConnection, nullptr);
    int shown = 0;
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>&, const std::string&) { return ++shown; });
    EXPECT_TRUE(SQLSelect("   ").isUnassigned());
    EXPECT_TRUE(SQLExecute("").isUnassigned());
    EXPECT_EQ(shown, 0);
    SetInfoMemoPresenter(previous);
}

} // namespace
