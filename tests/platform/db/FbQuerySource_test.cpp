/*
 * Runs ClientDataSet on top of FbQuerySource against a real Firebird database. Opening a query
 * turns its columns into typed fields, and applyUpdates sends the edits back through the source.
 * The later tests hand the source a transaction owned by the caller, and check that it neither
 * commits that transaction nor reads outside it. The last one covers the names the source accepts
 * and its lookup of table columns.
 */
#include "platform/db/FbQuerySource.h"

#include "platform/db/ClientDataSet.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

// The suite shares one database, since its table never changes; SetUp empties T, so a test may
// reuse any Id.
class FbSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fb = new qx::test::FirebirdDatabase("source.fdb");
        fb->exec({"CREATE TABLE T (Id INTEGER NOT NULL PRIMARY KEY, S SMALLINT, F FLOAT, D DOUBLE PRECISION, "
                  "N2 NUMERIC(15,2), N4 NUMERIC(18,4), N6 NUMERIC(18,6), Dt DATE, C CHAR(5), "
                  "V VARCHAR(12), M BLOB SUB_TYPE 1, Bl BLOB SUB_TYPE 0)"});
    }
    static void TearDownTestSuite() {
        delete fb;
        fb = nullptr;
    }
    void SetUp() override { fb->exec({"DELETE FROM T"}); }
    static qx::test::FirebirdDatabase* fb;
};
qx::test::FirebirdDatabase* FbSource::fb = nullptr;

TEST_F(FbSource, ColumnsBecomeFieldsOfTheirKind) {
    fb->exec({"INSERT INTO T (Id, C) VALUES (1, 'ab')"});
    FbQuerySource src(fb->attachment());
    ClientDataSet q(&src);
    q.setSql("SELECT * FROM T");
    q.open();
    // The scale decides how a NUMERIC is mapped: up to four decimals fit Currency, so N2 and N4
    // become money, while N6 would lose digits and becomes Float. A size of 0 means the size is
    // not compared.
    struct { const char* name; FieldType type; int size; } expect[] = {
        {"ID", FieldType::Integer, 0}, {"S", FieldType::SmallInt, 0},
        {"F", FieldType::Float, 0}, {"D", FieldType::Float, 0}, {"N2", FieldType::Currency, 0},
        {"N4", FieldType::Currency, 0}, {"N6", FieldType::Float, 0}, {"DT", FieldType::DateTime, 0},
        {"C", FieldType::String, 5}, {"V", FieldType::String, 12},
        {"M", FieldType::Memo, 0}, {"BL", FieldType::Blob, 0}};
    ASSERT_EQ(q.fieldCount(), 12);
    for (auto& e : expect) {
        Field& f = q[e.name];
        EXPECT_EQ(f.type(), e.type) << e.name;
        if (e.size) {
            EXPECT_EQ(f.size(), e.size) << e.name;
        }
    }
    EXPECT_TRUE(q["Id"].required());
    EXPECT_EQ(q["C"].asString(), "ab");  // CHAR without its padding
}

TEST_F(FbSource, ApplyInTheCallersTransactionWaitsForItsCommit) {
    Attachment& att = fb->attachment();
    Transaction global(att);
    FbQuerySource src(att);
    src.setWriteTransaction(&global);
    ClientDataSet q(&src);
    q.setSql("SELECT Id, V FROM T");
    q.open();
    q.appendRecord({Value(5), Value("в транзакции")});
    q.applyUpdates();

    Attachment other = fb->attachAnother();
    // Each call starts a fresh transaction on the second attachment, so it sees what is committed
    // at that moment: 0 before global.commit() and 1 after it.
    auto count = [&] {
        Transaction tx(other, {.readOnly = true});
        return selectValue(other, tx, "SELECT COUNT(*) FROM T").asInt64();
    };
    EXPECT_EQ(count(), 0);
    global.commit();
    EXPECT_EQ(count(), 1);
}

TEST_F(FbSource, ReadsInTheGivenTransactionSeeItsOwnWork) {
    Attachment& att = fb->attachment();
    Transaction rw(att);
    Statement ins(att, "INSERT INTO T (Id) VALUES (7)");
    ins.execute(rw);
    FbQuerySource src(att);
    ClientDataSet q(&src);
    q.setSql("SELECT Id FROM T");
    q.open();
    EXPECT_TRUE(q.isEmpty());  // own read-only transaction: not committed yet
    q.close();
    // The read transaction is changed while the query is closed; the reopened query then runs
    // inside rw and finds the uncommitted row.
    src.setReadTransaction(&rw);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    q.close();
    rw.rollback();
}

TEST_F(FbSource, IdentifiersThatDialectOneCannotWriteAreRefused) {
    FbQuerySource src(fb->attachment());
    EXPECT_EQ(src.sqlIdentifier("Goods"), "Goods");
    EXPECT_THROW(src.sqlIdentifier("Goods; DROP TABLE T"), DataSetError);
    EXPECT_TRUE(src.tableColumns("NoSuchTable").empty());
    // The table name is matched without regard to case: "t" finds T and its twelve columns.
    EXPECT_EQ(src.tableColumns("t").size(), 12u);
}

}  // namespace
