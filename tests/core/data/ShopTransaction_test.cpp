// One business operation, one transaction: also when the operation runs
// inside the caller's transaction (an import, a script that posts many
// documents in one), a failure takes back what the operation wrote and
// nothing the caller wrote before it.

#include "core/data/ShopTransaction.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "support/FirebirdDatabase.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class OwnGlobalTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec({"create table T (Id integer not null primary key, N integer)", "insert into T (Id, N) values (1, 0)"});
        conn.Params = db.params();
        SupportReadOnlyAndCustomIsolation(conn);
        conn.Open();
        other = std::make_unique<qx::db::Attachment>(db.attachAnother());
    }
    void exec(const std::string& sql) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // What the connection's own transaction sees, and what is committed.
    int64_t seen(const std::string& sql) {
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.open();
        const int64_t v = q.fieldByName("V").value().asInt64();
        q.close();
        return v;
    }
    int64_t committed(const std::string& sql) {
        qx::db::Transaction tx(*other, {.readOnly = true});
        return qx::db::selectValue(*other, tx, sql).asInt64();
    }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    std::unique_ptr<qx::db::Attachment> other;
};

TEST_F(OwnGlobalTransactionTest, AnOperationInsideTheCallersTransactionIsWholeOrNothing) {
    for (const bool callerCommits : {true, false}) {
        SCOPED_TRACE(callerCommits ? "the caller commits" : "the caller rolls back");
        exec("update T set N = 0 where Id = 1");
        exec("delete from T where Id > 1");
        OwnGlobalTransaction caller(conn);
        exec("update T set N = 1 where Id = 1");
        // Fails half-way: its two writes go, the caller's stays.
        try {
            OwnGlobalTransaction failing(conn);
            exec("update T set N = 2 where Id = 1");
            exec("insert into T (Id, N) values (2, 2)");
            throw std::runtime_error("the operation's step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(seen("select N as V from T where Id = 1"), 1);
        EXPECT_EQ(seen("select count(*) as V from T"), 1);
        // Taken back on purpose, with a nested one committed inside it.
        {
            OwnGlobalTransaction outer(conn);
            {
                OwnGlobalTransaction inner(conn);
                exec("insert into T (Id, N) values (3, 3)");
                inner.commit();
            }
            outer.rollback();
        }
        EXPECT_EQ(seen("select count(*) as V from T"), 1);
        // Committed: kept for the caller's end, nothing committed yet.
        {
            OwnGlobalTransaction done(conn);
            exec("update T set N = 4 where Id = 1");
            done.commit();
        }
        EXPECT_EQ(seen("select N as V from T where Id = 1"), 4);
        EXPECT_EQ(committed("select N from T where Id = 1"), 0);
        if (callerCommits) caller.commit();
        else caller.rollback();
        EXPECT_EQ(committed("select N from T where Id = 1"), callerCommits ? 4 : 0);
        EXPECT_EQ(committed("select count(*) from T"), 1);
    }
}

} // namespace
