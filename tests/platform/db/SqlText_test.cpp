#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

TEST(SqlTextTest, NamedParametersAreFoundOutsideQuotesAndComments) {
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
    for (const auto& c : cases) {
        ParsedSql p = parseNamedParams(c.sql);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.names, c.names);
    }
}

TEST(SqlTextTest, DialectOneAcceptsOnlyPlainIdentifiers) {
    EXPECT_EQ(sqlIdentifier("CommonSetting", 1), "CommonSetting");
    EXPECT_EQ(sqlIdentifier("My\"T", 3), "\"My\"\"T\"");
    EXPECT_THROW(sqlIdentifier("T; DROP TABLE X", 1), std::invalid_argument);
    EXPECT_THROW(sqlIdentifier("", 1), std::invalid_argument);
}

} // namespace
