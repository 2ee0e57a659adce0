// The document search card's conditions, each run on the documents' own
// tables.

#include "documents/DocSearch.h"

#include "DocumentsFixture.h"
#include "core/data/SelectRows.h"

#include <gtest/gtest.h>

namespace {

// Runs the search conditions as real SQL against a small set of document kinds and documents, so a
// wrong condition shows up as a wrong list of Ids. The rows are inserted once for the suite and
// only read afterwards. Each case fills an input, builds a condition from it, and run() returns
// the matching Ids for comparison.
class DocSearchTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The numbers are ten, three and nine characters long, and type 1 with record 7 sits in
        // the first pair of columns in document 1 but in the second pair in document 2. The cases
        // below depend on these differences.
        for (const char* sql : {
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (3, 'Приход', '+', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (5, 'Возврат', '+', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (8, 'Продажа', '-', 0)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, IdType1, IdType2, IdSpr1, IdSpr2) "
                 "VALUES (1, '10.01.2025', '0000000012', 3, '+', 1, 2, 7, 0)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, IdType1, IdType2, IdSpr1, IdSpr2) "
                 "VALUES (2, '20.01.2025', '120', 8, '-', 2, 1, 0, 7)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, IdType1, IdType2, IdSpr1, IdSpr2) "
                 "VALUES (3, '20.02.2025', '000000012', 5, '+', 3, 4, 0, 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    std::vector<int64_t> run(const std::string& table, const TSqlCondition& c) {
        std::vector<int64_t> ids;
        // Sorting by Id lets the result be compared with a fixed vector.
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Id FROM " + table + " main WHERE " + c.Text + " ORDER BY Id",
                                        c.Params)
                                 .Rows)
            ids.push_back(r[0].asInt64());
        return ids;
    }
};

TEST_F(DocSearchTest, ConditionsOfTheCard) {
    struct Case {
        const char* what;
        std::function<void(TDocSearchInput&)> fill;
        std::vector<int64_t> ids;
    } cases[] = {
        {"everything", [](TDocSearchInput&) {}, {1, 2, 3}},
        {"kinds 3 and 8 from the setting", [](TDocSearchInput& in) { in.MovesList = "3,8"; }, {1, 2}},
        {"incoming of those",
         [](TDocSearchInput& in) {
             in.MovesList = "3,8";
             in.Direction = "+";
         },
         {1}},
        {"a full-length number exactly", [](TDocSearchInput& in) { in.NDoc = "0000000012"; }, {1}},
        {"a number one shorter begins", [](TDocSearchInput& in) { in.NDoc = "000000012"; }, {3}},
        {"a short number anywhere", [](TDocSearchInput& in) { in.NDoc = "%12"; }, {1, 2, 3}},
        {"period",
         [](TDocSearchInput& in) {
             in.Date1 = TDateTime::fromDate(2025, 1, 15);
             in.Date2 = TDateTime::fromDate(2025, 1, 31);
         },
         {2}},
        {"the least date of the registers",
         [](TDocSearchInput& in) { in.MinDateDocView = TDateTime::fromDate(2025, 2, 1); },
         {3}},
        {"object and analytic record",
         [](TDocSearchInput& in) {
             // Document 1 matches through IdType1 and IdSpr1, document 2 through IdType2 and
             // IdSpr2, so both sides have to be searched.
             in.IdType = 1;
             in.IdSpr = 7;
         },
         {1, 2}},
    };
    for (const Case& c : cases) {
        // A fresh input per case keeps criteria from leaking into the next. The untouched input of
        // the first case must still give text that is valid after WHERE.
        TDocSearchInput in;
        c.fill(in);
        const TSqlCondition cond = DocSearchCondition(in);
        EXPECT_EQ(run("Main", cond), c.ids) << c.what << ": " << cond.Text;
        if (!in.MovesList.empty()) {
            // The parentheses matter because AND binds tighter than OR; without them the second
            // kind would bypass the other criteria.
            EXPECT_NE(cond.Text.find(" AND (IdMoves = :Moves1 OR IdMoves = :Moves2)"), std::string::npos) << cond.Text;
        }
    }
    // The kinds offered: the setting's, then one direction; the empty
    // direction keeps the setting's filter.
    EXPECT_EQ(run("Moves", DocSearchMovesCondition("3,8", "")), (std::vector<int64_t>{3, 8}));
    EXPECT_EQ(run("Moves", DocSearchMovesCondition("3,8", "+")), (std::vector<int64_t>{3}));
    // An empty list sets no limit by kind, so 5 appears beside 3.
    EXPECT_EQ(run("Moves", DocSearchMovesCondition("", "+")), (std::vector<int64_t>{3, 5}));
    // With both flags set, 0 is allowed and 2 is not. For 2, clearing the third argument allows
    // it, and clearing the second as well refuses it again.
    EXPECT_TRUE(DocSearchAllowRedKol(0, true, true));
    EXPECT_FALSE(DocSearchAllowRedKol(2, true, true));
    EXPECT_TRUE(DocSearchAllowRedKol(2, true, false));
    EXPECT_FALSE(DocSearchAllowRedKol(2, false, false));
}

} // namespace
