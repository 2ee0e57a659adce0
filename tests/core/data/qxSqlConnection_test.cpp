/*
 * Checks how TqxSqlConnection hands out, reserves and releases transaction ids, and what becomes
 * of transactions and datasets when the server drops the connection. The first tests work on the
 * id bookkeeping alone and need no server. The fixture then opens a connection on a database of
 * its own, with a second attachment that reads the committed state and can end the first one from
 * outside. An id is first chosen for a descriptor, reserved when its transaction starts and, for
 * ordinary transactions, released on commit. The last test covers finding a connection by name.
 */
#include "core/data/qxSqlConnection.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"

#include "core/data/AppHooks.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/DbError.h"
#include "support/FirebirdDatabase.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the expected set with the connection's own formatting, so both sides compare as the same
// texts.
std::set<std::string> ids(std::initializer_list<uint32_t> list) {
    std::set<std::string> s;
    for (uint32_t id : list) s.insert(TqxSqlConnection::FormatTransactionId(id));
    return s;
}

struct FreeIdCase {
    std::initializer_list<uint32_t> reserved;
    bool roSupported;
    bool readOnly;
    uint32_t expected;
};

// Read-only transactions take even ids and read-write ones odd ids. Gaps are filled first: with 1,
// 2, 3 and 5 taken the next even id is 4 and the next odd one is 7. Without read-only support
// there is no even series, so a read-only request also gets 7.
TEST(TqxSqlConnectionIds, FreeIdTakesTheLowestFreeIdOfTheRightParity) {
    const FreeIdCase cases[] = {
        {{}, true, true, 2},
        {{}, true, false, 1},
        {{1, 2, 3, 5}, true, true, 4},
        {{1, 2, 3, 5}, true, false, 7},
        {{1, 5}, true, false, 3},
        {{2, 4, 8}, true, true, 6},
        {{1, 3}, true, true, 2},
        {{}, false, true, 1},
        {{1, 2, 3, 5}, false, true, 7},
    };
    for (const auto& c : cases) {
        TqxSqlConnection conn;
        conn.IsROSupported = c.roSupported;
        conn.OpenTransactionIds = ids(c.reserved);
        EXPECT_EQ(conn.FreeTransactionId(c.readOnly), c.expected)
            << "reserved " << conn.OpenTransactionIds.size() << " ids, read-only " << c.readOnly;
    }
}

// Leading zeros make the ordered set of texts sort as the numbers do. Adding an id twice keeps one
// entry, so a single removal frees it.
TEST(TqxSqlConnectionIds, IdsAreNineDigitTextsAndRemovingAnAbsentIdDoesNothing) {
    TqxSqlConnection conn;
    conn.AddTransactionId(12);
    conn.AddTransactionId(12);
    EXPECT_EQ(conn.OpenTransactionIds, std::set<std::string>{"000000012"});
    conn.RemoveTransactionId(7);
    EXPECT_EQ(conn.OpenTransactionIds.size(), 1u);
    conn.RemoveTransactionId(12);
    EXPECT_TRUE(conn.OpenTransactionIds.empty());
}

// Custom isolation needs a driver that supports it. With the built-in driver it is used for
// read-only transactions alone, and read-write ones fall back to plain read committed. Without
// support both kinds fall back.
TEST(TqxSqlConnectionIds, DescriptorIsolationFollowsTheDriverAbilities) {
    struct Case {
        bool custom, builtIn, readOnly;
        uint32_t level, flags;
    } cases[] = {
        {true, false, true, TransIsolationCustom, 305},
        {true, false, false, TransIsolationCustom, 306},
        {true, true, true, TransIsolationCustom, 1},
        {true, true, false, TransIsolationReadCommitted, 0},
        {false, false, true, TransIsolationReadCommitted, 0},
        {false, true, false, TransIsolationReadCommitted, 0},
    };
    for (const auto& c : cases) {
        TqxSqlConnection conn;
        conn.IsROSupported = true;
        conn.IsCustomSupported = c.custom;
        conn.IsBuiltInDriver = c.builtIn;
        TTransactionDesc d;
        conn.FillTransDesc(c.readOnly, d);
        EXPECT_EQ(d.IsolationLevel, c.level);
        EXPECT_EQ(d.CustomIsolation, c.flags);
        EXPECT_EQ(d.GlobalID, 0u);
        // The id is handed out, not yet reserved.
        EXPECT_TRUE(conn.OpenTransactionIds.empty());
    }
}

// A dataset of the connection as the transaction bookkeeping sees it.
class RecordingDataSet : public TConnectionDataSet {
public:
    // The level is the transaction the dataset claims to read in; closes tells whether it may be
    // closed when that transaction ends.
    RecordingDataSet(std::string cls, uint32_t level, bool closes)
        : cls_(std::move(cls)), level_(level), closes_(closes) {}
    std::string ClassName() const override { return cls_; }
    bool IsActive() const override { return active; }
    void CloseDataSet() override { active = false; }
    uint32_t BoundTransactionLevel() const override { return level_; }
    bool ClosesWithTransaction() const override { return closes_; }
    std::string LoggedSqlText() const override { return "select * from T"; }
    // Nothing to do, because the tests unregister their datasets while the connection still
    // exists.
    void ConnectionDestroyed() override {}
    bool active = true;

private:
    std::string cls_;
    uint32_t level_;
    bool closes_;
};

// Each test has a database of its own, as the tests drop connections and leave different rows
// behind.
class TqxSqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec({"create table T (Id integer not null primary key, N integer)",
                 "insert into T (Id, N) values (1, 0)"});
        conn.Params = db.params();
        SupportReadOnlyAndCustomIsolation(conn);
        // Must follow the setting of the abilities and come before Open, which starts the long
        // read-only transaction with the descriptor chosen from them.
        conn.ResetTransactions();
        conn.Open();
        other = std::make_unique<qx::db::Attachment>(db.attachAnother());
        previousLog = SetErrorLogWriter([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { SetErrorLogWriter(previousLog); }

    int64_t committedN(int id = 1) {
        qx::db::Transaction tx(*other, {.readOnly = true});
        return qx::db::selectValue(*other, tx, "select N from T where Id = :Id", {{"Id", id}}).asInt64();
    }

    // Goes through the normal query class, so the statement runs in the global transaction if one
    // is open and otherwise in the short statement transaction, committed at once. The query is
    // bound to conn directly and needs no main connection.
    void exec(std::string_view sql) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(std::string(sql));
        q.ExecSQL();
    }

    // Drops the connection's attachment on the server, as a server restart
    // or an administrator would.
    void killConnection() {
        // The server's number for this attachment has to be asked over the connection itself,
        // before it is dropped. The long read-only transaction is used because it is running
        // anyway.
        const int64_t attId = qx::db::selectValue(conn.Attachment(), conn.Transaction(conn.ReadOnlyTransDesc.TransactionID),
                                                  "select current_connection from rdb$database")
                                  .asInt64();
        // Deleting the row from this monitoring table makes the server end that attachment. The
        // client object is not told and notices only at its next call.
        qx::db::executeSql(*other, "delete from mon$attachments where mon$attachment_id = :Id", {{"Id", attId}});
    }

    // Declared first and so destroyed last, after both attachments to this database are closed.
    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    std::unique_ptr<qx::db::Attachment> other;
    std::vector<std::string> log;
    ErrorLogWriter previousLog;
};

// The statement id is only reserved by connecting, while the long read-only transaction is also
// started. That is why the two InTransaction checks differ.
TEST_F(TqxSqlConnectionTest, ConnectReservesStatementAndReadOnlyIdsAndStartsTheReadOnlyTransaction) {
    EXPECT_EQ(conn.StatementTransDesc.TransactionID, 1u);
    EXPECT_EQ(conn.ReadOnlyTransDesc.TransactionID, 2u);
    EXPECT_EQ(conn.ReadOnlyTransDesc.CustomIsolation, 305u);
    EXPECT_EQ(conn.OpenTransactionIds, ids({1, 2}));
    EXPECT_TRUE(conn.InTransaction(2));
    EXPECT_FALSE(conn.InTransaction(1));
    // The long transaction is read-only on the server.
    qx::db::Statement st(conn.Attachment(), "update T set N = 1");
    EXPECT_THROW(st.execute(conn.Transaction(2)), qx::db::DbError);
}

TEST_F(TqxSqlConnectionTest, WithoutReadOnlySupportTheLongTransactionTakesAnOddId) {
    conn.Close();
    conn.ResetTransactions();
    // Changed after the reset and still effective, so the long transaction's id is chosen by Open.
    // It gets 3, the next odd number after the statement's 1.
    conn.IsROSupported = false;
    conn.Open();
    EXPECT_EQ(conn.StatementTransDesc.TransactionID, 1u);
    EXPECT_EQ(conn.ReadOnlyTransDesc.TransactionID, 3u);
}

// A commit for an id that is not reserved returns quietly, so a caller may commit a descriptor
// whose transaction has already ended.
TEST_F(TqxSqlConnectionTest, CommittingAnUnreservedIdDoesNothing) {
    TTransactionDesc d;
    d.TransactionID = 41;
    EXPECT_NO_THROW(conn.CommitTrans(d));
    EXPECT_EQ(conn.OpenTransactionIds, ids({1, 2}));
}

TEST_F(TqxSqlConnectionTest, OwnTransactionCommitsAndReleasesItsId) {
    TTransactionDesc d;
    conn.FillTransDesc(false, d);
    // 1 belongs to statements and 2 to the long read, which leaves 3 as the lowest free odd id.
    EXPECT_EQ(d.TransactionID, 3u);
    conn.StartTrans(d);
    EXPECT_TRUE(conn.IsTransactionIdReserved(3));
    qx::db::Statement st(conn.Attachment(), "update T set N = 7 where Id = 1");
    st.execute(conn.Transaction(3));
    EXPECT_EQ(committedN(), 0);
    conn.CommitTrans(d);
    EXPECT_EQ(committedN(), 7);
    // Unlike the statement and global ids, this one is free again as soon as its transaction is
    // committed.
    EXPECT_FALSE(conn.IsTransactionIdReserved(3));
}

TEST_F(TqxSqlConnectionTest, GlobalTransactionHoldsEveryStatementUntilCommit) {
    conn.StartGlobalTransaction();
    EXPECT_TRUE(conn.IsGlobalTransaction);
    EXPECT_EQ(conn.GlobalTransDesc.TransactionID, 3u);
    EXPECT_EQ(conn.GlobalTransDesc.CustomIsolation, 306u);
    exec("update T set N = 5 where Id = 1");
    exec("insert into T (Id, N) values (2, 9)");
    EXPECT_EQ(committedN(), 0);
    conn.CommitGlobalTransaction();
    EXPECT_FALSE(conn.IsGlobalTransaction);
    EXPECT_EQ(committedN(), 5);
    EXPECT_EQ(committedN(2), 9);
    // The id stays reserved for the next global transaction.
    EXPECT_TRUE(conn.IsTransactionIdReserved(3));
    conn.StartGlobalTransaction();
    EXPECT_EQ(conn.GlobalTransDesc.TransactionID, 3u);
    exec("update T set N = 6 where Id = 1");
    // The update to 6 is taken back, so the row keeps the 5 of the first global transaction.
    conn.RollbackGlobalTransaction();
    EXPECT_EQ(committedN(), 5);
}

// At the end of a transaction the connection goes through its registered datasets. Those bound to
// it that can be closed are closed, those bound to it that cannot are written to the log, and
// those of other transactions are left alone and not mentioned.
TEST_F(TqxSqlConnectionTest, EndOfGlobalTransactionClosesItsQueriesAndLogsOtherOpenDataSets) {
    conn.StartGlobalTransaction();
    RecordingDataSet inGlobal("TcsViewQuery", conn.GlobalTransDesc.TransactionID, true);
    RecordingDataSet inLongRead("TcsViewQuery", conn.ReadOnlyTransDesc.TransactionID, true);
    RecordingDataSet plain("TSQLQuery", conn.GlobalTransDesc.TransactionID, false);
    conn.RegisterDataSet(&inGlobal);
    conn.RegisterDataSet(&inLongRead);
    conn.RegisterDataSet(&plain);
    conn.CommitGlobalTransaction();
    EXPECT_FALSE(inGlobal.active);
    EXPECT_TRUE(inLongRead.active);
    EXPECT_TRUE(plain.active);
    // One heading line, then class name and SQL text for the single dataset left open.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].rfind("******************", 0), 0u);
    // The heading has 18 asterisks and something after them.
    EXPECT_GT(log[0].size(), 18u);
    EXPECT_EQ(log[1], "Незавершенный DataSet TSQLQuery");
    EXPECT_EQ(log[2], "select * from T");
    conn.UnregisterDataSet(&inGlobal);
    conn.UnregisterDataSet(&inLongRead);
    conn.UnregisterDataSet(&plain);
}

// A lost commit cannot be repeated, since the work it held went with the old attachment. The
// connection reopens itself but still throws, so the caller learns that the write has to be done
// again.
TEST_F(TqxSqlConnectionTest, LostConnectionOnCommitFailsReopensAndKeepsTheStatementId) {
    RecordingDataSet reading("TcsViewQuery", conn.ReadOnlyTransDesc.TransactionID, true);
    conn.RegisterDataSet(&reading);
    TTransactionDesc d;
    conn.FillTransDesc(false, d);
    conn.StartTrans(d);
    qx::db::Statement st(conn.Attachment(), "update T set N = 3 where Id = 1");
    st.execute(conn.Transaction(d.TransactionID));
    // The generation grows with each reconnect, which lets a holder of an old statement see that
    // its attachment is gone.
    const uint64_t generation = conn.ConnectGeneration();
    killConnection();

    try {
        conn.CommitTrans(d);
        FAIL() << "a commit on a lost connection must fail";
    } catch (const qx::db::DbError& e) {
        EXPECT_TRUE(TqxSqlConnection::IsLostConnectionError(e)) << e.what();
    }
    // The write is lost and the caller knows it; the connection works again.
    EXPECT_EQ(committedN(), 0);
    EXPECT_TRUE(conn.Connected());
    EXPECT_GT(conn.ConnectGeneration(), generation);
    EXPECT_TRUE(conn.IsTransactionIdReserved(1));
    // The long read-only transaction was started anew on the new attachment. Datasets that read in
    // the old one have lost their cursor and are closed.
    EXPECT_TRUE(conn.InTransaction(conn.ReadOnlyTransDesc.TransactionID));
    EXPECT_FALSE(reading.active);
    exec("update T set N = 4 where Id = 1");
    EXPECT_EQ(committedN(), 4);
    conn.UnregisterDataSet(&reading);
}

TEST_F(TqxSqlConnectionTest, LostConnectionInAGlobalTransactionReachesTheCaller) {
    conn.StartGlobalTransaction();
    exec("update T set N = 8 where Id = 1");
    killConnection();
    EXPECT_THROW(conn.CommitGlobalTransaction(), qx::db::DbError);
    // The flag is cleared although the commit failed. Otherwise later statements would join a
    // global transaction that no longer exists.
    EXPECT_FALSE(conn.IsGlobalTransaction);
    EXPECT_EQ(committedN(), 0);
    // A new global transaction can be opened and does not collide with the
    // ids the reconnect handed out.
    conn.StartGlobalTransaction();
    // Reconnecting gives out ids again, so the one remembered from the old global transaction
    // could now belong to the statements.
    EXPECT_NE(conn.GlobalTransDesc.TransactionID, conn.StatementTransDesc.TransactionID);
    exec("update T set N = 9 where Id = 1");
    conn.CommitGlobalTransaction();
    EXPECT_EQ(committedN(), 9);
}

// The connection is restored inside the failing call, but the statement is not repeated on its
// own. The error goes to the caller, who decides whether to run it again.
TEST_F(TqxSqlConnectionTest, LostConnectionUnderAStatementSurfacesAndTheNextStatementRuns) {
    killConnection();
    try {
        exec("update T set N = 2 where Id = 1");
        FAIL() << "a statement on a lost connection must fail";
    } catch (const qx::db::DbError& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.what();
    }
    EXPECT_TRUE(conn.Connected());
    exec("update T set N = 2 where Id = 1");
    EXPECT_EQ(committedN(), 2);
}

// A prepared query keeps its statement and its input message between runs;
// after a reconnect it prepares and describes them again on the new
// attachment and stores what it is given.
TEST_F(TqxSqlConnectionTest, APreparedQueryRunsAgainAfterTheConnectionWasLost) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("update T set N = :N where Id = :Id");
    q.Prepare();
    // Sets both parameters before every run, so no run depends on values left from the one before.
    auto run = [&](qx::db::Value n) {
        q.ParamByName("N") = std::move(n);
        q.ParamByName("Id") = 1;
        return q.ExecSQL();
    };
    EXPECT_EQ(run(5), 1);
    EXPECT_EQ(committedN(), 5);
    killConnection();
    // This run meets the dead attachment and its 6 is never stored. The reconnect happens within
    // the call.
    EXPECT_THROW(run(6), qx::db::DbError);
    EXPECT_TRUE(conn.Connected());
    // Prepare is not called again here; the query itself notices that its prepared statement
    // belongs to the old attachment.
    EXPECT_EQ(run(7), 1);
    EXPECT_EQ(committedN(), 7);
    // The value now travels as text: the message is described anew.
    EXPECT_EQ(run("8"), 1);
    EXPECT_EQ(committedN(), 8);
}

// Errors that carry no database code are judged by their text. An ordinary refusal such as a key
// violation must not count, or it would cause a reconnect that closes datasets and ends
// transactions.
TEST(TqxSqlConnectionErrors, NetworkErrorTextsCountAsALostConnection) {
    EXPECT_TRUE(TqxSqlConnection::IsLostConnectionError(std::runtime_error("Error writing data to the connection.")));
    EXPECT_TRUE(TqxSqlConnection::IsLostConnectionError(
        std::runtime_error("Unable to complete network request to host \"srv\".")));
    EXPECT_TRUE(TqxSqlConnection::IsLostConnectionError(
        std::runtime_error("<DB_RestaurantQueue: there is no active transaction>")));
    EXPECT_FALSE(TqxSqlConnection::IsLostConnectionError(std::runtime_error("violation of PRIMARY or UNIQUE KEY")));
}

TEST(FindConnection, MainConnectionFirstThenAnyConnectionOfThatNameThenTheMainDatabasesFile) {
    TqxSqlConnection main(MainConnectionName);
    // Constructing a connection is enough to make it findable by name; it is neither opened nor
    // registered here.
    TqxSqlConnection printQueue("PrintQueue");
    MainConnection = &main;
    EXPECT_EQ(FindConnection(LowerCaseAnsi(MainConnectionName)), &main);  // case ignored
    EXPECT_EQ(FindConnection("PRINTQUEUE"), &printQueue);
    EXPECT_EQ(FindConnection("Other"), nullptr);
    // The main database's file names it too.
    main.Params.database = "/data/shop.fdb";
    // The file is compared with the main connection's parameters, and the connection does not have
    // to be open.
    EXPECT_EQ(FindConnection("/data/shop.fdb"), &main);
    EXPECT_EQ(FindConnection("/data/other.fdb"), nullptr);
    // Lookup by file depends on this pointer, while lookup by name also goes through all living
    // connections, so the name still finds main. Clearing it here also keeps it from pointing to a
    // local that is about to be destroyed.
    MainConnection = nullptr;
    EXPECT_EQ(FindConnection("/data/shop.fdb"), nullptr);
    EXPECT_EQ(FindConnection(MainConnectionName), &main);
}

} // namespace
