/*
 * Checks the functions that inspect or rewrite SQL as text, with no database involved. They share
 * one demand: words and signs inside literals, comments or nested queries must not be mistaken for
 * parts of the statement itself. The tests cover turning named parameters into question marks,
 * recognising blocks of plain data changes, reversing a trailing ORDER BY and writing identifiers
 * for a dialect.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

TEST(SqlTextTest, NamedParametersAreFoundOutsideQuotesAndComments) {
    // names has one entry for each question mark, in order and with repeats: :A, :Old_Id, :A gives
    // A, Old_Id, A, so values can be bound by position.
    struct Case { const char* sql; const char* text; std::vector<std::string> names; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE Id = :Id", "SELECT * FROM T WHERE Id = ?", {"Id"}},
        {"UPDATE T SET A = :A WHERE Id = :Old_Id AND B = :A", "UPDATE T SET A = ? WHERE Id = ? AND B = ?", {"A", "Old_Id", "A"}},
        {"SELECT ':x', \":y\", 'it''s :z' FROM T", "SELECT ':x', \":y\", 'it''s :z' FROM T", {}},
        {"SELECT 1 -- :a\n, /* :b */ :c", "SELECT 1 -- :a\n, /* :b */ ?", {"c"}},
        {"SELECT '10:30' FROM T", "SELECT '10:30' FROM T", {}},
        // A cast written the other way is no parameter; nor is its type name.
        {"SELECT X::int, :P FROM T", "SELECT X::int, ? FROM T", {"P"}},
        // Alternative quoting: the text between the delimiters is literal.
        {"SELECT q'{it's :a}', Q'(:b)', q'!:c!' , :d FROM T", "SELECT q'{it's :a}', Q'(:b)', q'!:c!' , ? FROM T", {"d"}},
        {"SELECT Seq'x' FROM T WHERE A = :A", "SELECT Seq'x' FROM T WHERE A = ?", {"A"}},
    };
    // In the last case the q ends the word Seq, so it does not open an alternative literal.
    for (const auto& c : cases) {
        ParsedSql p = parseNamedParams(c.sql);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.names, c.names);
    }
}

TEST(SqlTextTest, ABlocksBodyHasItsOwnVariablesNotParameters) {
    // Only the header's :A and :Name come from outside. After AS a colon marks the block's own
    // variables, so :A stays as written there even though the header has a parameter of the same
    // name.
    const ParsedSql p = parseNamedParams("EXECUTE BLOCK (A INTEGER = :A, B VARCHAR(10) = :Name) RETURNS (X INTEGER) AS "
                                         "DECLARE C INTEGER; BEGIN C = :A + 1; INSERT INTO T (X, Y) VALUES (:C, :B); END");
    EXPECT_EQ(p.text, "EXECUTE BLOCK (A INTEGER = ?, B VARCHAR(10) = ?) RETURNS (X INTEGER) AS "
                      "DECLARE C INTEGER; BEGIN C = :A + 1; INSERT INTO T (X, Y) VALUES (:C, :B); END");
    EXPECT_EQ(p.names, (std::vector<std::string>{"A", "Name"}));
    // Any other statement keeps every name a parameter, AS or not.
    const ParsedSql q = parseNamedParams("SELECT :A AS X FROM T WHERE Y = :B");
    EXPECT_EQ(q.names, (std::vector<std::string>{"A", "B"}));
}

// In Firebird a SELECT can read from a stored procedure and so run its code, which is why even a
// sub-select inside an INSERT disqualifies a block. Statements that are no block at all are
// refused too, however plain.
TEST(SqlTextTest, ABlockOfPlainDmlIsToldFromOneThatRunsMore) {
    EXPECT_TRUE(isPlainDmlBlock("execute block (A INTEGER = :A) as begin INSERT INTO T (X) VALUES (:A); "
                                "UPDATE T SET Y = 1 WHERE X = :A; end"));
    EXPECT_FALSE(isPlainDmlBlock("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DROP TABLE T'; END"));
    EXPECT_FALSE(isPlainDmlBlock("EXECUTE BLOCK AS BEGIN EXECUTE PROCEDURE P; END"));
    EXPECT_FALSE(isPlainDmlBlock("EXECUTE BLOCK AS BEGIN INSERT INTO T (X) VALUES ((SELECT Y FROM P)); END"));
    // A word inside a literal is no statement.
    EXPECT_TRUE(isPlainDmlBlock("EXECUTE BLOCK AS BEGIN INSERT INTO T (X) VALUES ('SELECT'); END"));
    EXPECT_FALSE(isPlainDmlBlock("EXECUTE PROCEDURE P"));
    EXPECT_FALSE(isPlainDmlBlock("INSERT INTO T (X) VALUES (1)"));
}

TEST(SqlTextTest, TheTrailingOrderIsTurnedRoundItemByItem) {
    // An empty reversed means that the statement has no trailing order that can be turned.
    const struct {
        const char* sql;
        const char* reversed;
    } cases[] = {
        {"SELECT Id FROM Main ORDER BY  Main.DateDoc", "SELECT Id FROM Main ORDER BY Main.DateDoc DESC"},
        {"select a from t order by a desc, b asc nulls first, c", "select a from t ORDER BY a ASC, b DESC NULLS LAST, c DESC"},
        {"SELECT (SELECT x FROM y ORDER BY x) AS v FROM t ORDER BY Upper(v), 2 DESCENDING",
         "SELECT (SELECT x FROM y ORDER BY x) AS v FROM t ORDER BY Upper(v) DESC, 2 ASC"},
        {"SELECT 'ORDER BY a' FROM t", ""},                           // in a literal: no order of its own
        {"SELECT a FROM t WHERE b IN (SELECT c FROM d ORDER BY c)", ""},  // only a sub-select's
        {"SELECT a FROM t ORDER BY a ROWS 10", ""},                   // something follows the list
    };
    // An item without a direction counts as ascending and becomes DESC. An explicit NULLS FIRST
    // turns into NULLS LAST along with its item, or the nulls would stay at the same end.
    for (const auto& c : cases) EXPECT_EQ(reversedOrderBy(c.sql), c.reversed) << c.sql;
}

// Dialect 1 has no quoted identifiers, so a name goes in bare and anything but a plain, non-empty
// one has to throw. Dialect 3 can quote, doubling an inner quote.
TEST(SqlTextTest, DialectOneAcceptsOnlyPlainIdentifiers) {
    EXPECT_EQ(sqlIdentifier("CommonSetting", 1), "CommonSetting");
    EXPECT_EQ(sqlIdentifier("My\"T", 3), "\"My\"\"T\"");
    EXPECT_THROW(sqlIdentifier("T; DROP TABLE X", 1), std::invalid_argument);
    EXPECT_THROW(sqlIdentifier("", 1), std::invalid_argument);
}

} // namespace
