/*
 * Checks how lists of ids are turned into queries, gathered from a filtered table and written to a
 * field. A TListIdSource describes the table, its code and name columns, filter and order; the
 * query builders turn it into text with bound parameters. The suite shares one database, while the
 * source is a member of the fixture and so is new for each test, which may change it freely.
 */
#include "ui/base/csListIdGrid.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

namespace {

// A list over the common settings of the program's schema: the variable's
// name is the code, its note the name, its type a number column and its
// group the filter.
class ListIdDbTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        OpenSuiteDatabase(
            {"insert into CommonSetting (Id, Section, VarName, VarNote, VarType, IdSettingGroup) "
             "values (1, 'S', 'AB1', 'Молоко', 5, 1)",
             "insert into CommonSetting (Id, Section, VarName, VarNote, VarType, IdSettingGroup) "
             "values (2, 'S', 'AB2', 'Кефир', 4, 1)",
             "insert into CommonSetting (Id, Section, VarName, VarNote, VarType, IdSettingGroup) "
             "values (3, 'S', 'XY', 'абрикос', 3, 1)",
             "insert into CommonSetting (Id, Section, VarName, VarNote, VarType, IdSettingGroup) "
             "values (4, 'S', 'AB3', 'Хлеб', 2, 2)"},
            {schema::coreDataSchema()});
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        src.DatabaseName = MainConnectionName;
        src.TableName = "CommonSetting";
        src.FieldCode = "VarName";
        src.FieldName = "VarNote";
        src.FilterText = "IdSettingGroup = 1";
    }
    TListIdSource src;
};

TEST_F(ListIdDbTest, TheRowsOfAListAreReadByBoundIds) {
    // A list without ids still gives a valid statement, whose condition is never true, so it
    // returns no rows.
    TSqlCondition empty = ListIdRowsQuery(src, ",,");
    EXPECT_NE(empty.Text.find("WHERE 1 = 0"), std::string::npos);
    TSqlCondition two = ListIdRowsQuery(src, ",1,3,");
    // Each id becomes a parameter of its own: the list ,1,3, gives two.
    EXPECT_EQ(two.Params.size(), 2u);
    EXPECT_NE(two.Text.find("ORDER BY"), std::string::npos);
    // An element that is not a number is refused with an exception, and so is a table name that is
    // more than a plain name; neither becomes part of a statement.
    EXPECT_THROW(ListIdRowsQuery(src, ",1,x) or (1=1,"), std::invalid_argument);
    src.TableName = "CommonSetting; drop table CommonSetting";
    EXPECT_THROW(ListIdRowsQuery(src, ",1,"), std::invalid_argument);
}

TEST_F(ListIdDbTest, TheChoiceListSearchesTheSortColumnWithABoundPattern) {
    struct Case {
        const char* sort;
        const char* search;
        const char* column;   // the searched column in the text
        const char* pattern;  // the bound pattern; "" for no search
    };
    // With several sort columns the first is searched, and with none the name column. The pattern
    // is upper-cased to match Upper() around the column. A star becomes a percent sign and a
    // closing one still follows, so ab* gives AB%%, while a text that already ends in a percent
    // sign gets no second one.
    const Case cases[] = {
        {"VARNAME,VARNOTE", "ab*", "Upper(VARNAME)", "AB%%"},
        {"VarType", "мол", "Upper(VARNOTE)", "МОЛ%"},  // a number column: the name is searched
        {"", "кеф%", "Upper(VARNOTE)", "КЕФ%"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        TSqlCondition q = BuildListQuery(src, c.sort, c.search);
        EXPECT_EQ(q.Text.rfind("SELECT * FROM ", 0), 0u);
        EXPECT_NE(q.Text.find("WHERE IdSettingGroup = 1"), std::string::npos);
        if (*c.pattern) {
            EXPECT_NE(q.Text.find(c.column), std::string::npos) << q.Text;
            ASSERT_EQ(q.Params.size(), 1u);
            EXPECT_EQ(q.Params[0].second.asString(), c.pattern);
        } else {
            EXPECT_TRUE(q.Params.empty());
        }
    }
    // A typed quote is only part of the pattern.
    TSqlCondition q = BuildListQuery(src, "", "x' or '1'='1");
    EXPECT_EQ(q.Text.find("'1'"), std::string::npos);
    // Row 4 belongs to group 2 and is filtered out. The lower-case name sorts after the
    // capitalised ones, which puts row 3 last. Joined() gives the ids without the outer commas.
    EXPECT_EQ(SelectAllListIds(src).Joined(), "2,1,3");  // by name: Кефир, Молоко, абрикос
    src.DefaultOrder = "Id";
    EXPECT_EQ(SelectAllListIds(src).Joined(), "1,2,3");
}

TEST(ListIdField, AListTooLongForItsFieldIsRefusedAndTheFieldKeepsItsValue) {
    std::vector<std::string> boxes;
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    qx::db::ClientDataSet ds;
    ds.addFieldDef("LIST", qx::db::FieldType::String, 6);
    ds.addFieldDef("MEMO", qx::db::FieldType::Memo);
    ds.createDataSet();
    ds.appendRecord({",12,", ""});
    ds.edit();
    // The list is 7 characters long and the field holds 6, so the write is refused with one
    // message naming the field and its size. The 5 characters of ,1,2, fit, and the memo field
    // takes a longer list without complaint.
    EXPECT_FALSE(WriteListIdToField(",12,40,", ds["LIST"]));
    EXPECT_EQ(ds["LIST"].asString(), ",12,");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("<LIST> 6"), std::string::npos);
    EXPECT_TRUE(WriteListIdToField(",1,2,", ds["LIST"]));
    EXPECT_EQ(ds["LIST"].asString(), ",1,2,");
    EXPECT_TRUE(WriteListIdToField(",12,40,77,", ds["MEMO"]));
    EXPECT_EQ(ds["MEMO"].asString(), ",12,40,77,");
    SetMessageHandler(previous);
}

} // namespace
