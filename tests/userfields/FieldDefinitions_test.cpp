/*
 * Runs the adding of field definitions and the deleting of addition values against the suite's
 * database. The insert tests go through InsertFieldInfo and read DefineSprFields back, while the
 * delete test runs DeleteUserFieldValues outside and inside a transaction and counts the rows
 * left. Messages land in the fixture's boxes, so a quiet success and a reported failure can be
 * told apart.
 */
#include "userfields/FieldDefinitions.h"

#include "UserFieldsFixture.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FieldDefinitionsTest : public UserFieldsFixture {
protected:
    static int count(const std::string& Sql) {
        return static_cast<int>(SelectOneValue(MainConnectionName, Sql).asInt64());
    }
    // Empties both tables before filling them, so the counts below start from known rows: ids 1
    // and 2 in LabelExtra, id 1 in LabelOther.
    static void putValues() {
        for (const char* sql : {"DELETE FROM LabelExtra", "DELETE FROM LabelOther",
                                "INSERT INTO LabelExtra (Id, EXTRA) VALUES (1, 'a')",
                                "INSERT INTO LabelExtra (Id, EXTRA) VALUES (2, 'b')",
                                "INSERT INTO LabelOther (Id, OTHER) VALUES (1, 'c')"})
            ExecStatement(MainConnectionName, sql);
    }
};

TEST_F(FieldDefinitionsTest, InsertFieldInfoAddsAFieldOnceAndKeepsTheFirstDefinition) {
    TFieldInfo info;
    info.TableName = "AnyTable";
    // The fixture defines no fields for kind 77, so a query by this IdTypeSpr sees just the rows
    // added here.
    info.IdTypeSpr = 77;
    info.FieldName = "Phone";
    info.FieldType = 0;
    info.FieldLength = "20";
    info.FieldNote = "Телефон";
    info.Nomer = 3;
    ASSERT_TRUE(InsertFieldInfo(info));
    info.TableName = "ANYTABLE";
    info.FieldName = "PHONE";
    info.FieldNote = "Другой";
    // The same field in another letter case still gives true, but adds no second row and leaves
    // the first note in place.
    ASSERT_TRUE(InsertFieldInfo(info));
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        "SELECT TableName, FieldName, FieldNote, FieldLength, Status, IsVirtual, ShowInPI FROM DefineSprFields "
        "WHERE IdTypeSpr = 77");
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Field(0, "TableName").asString(), "ANYTABLE");
    EXPECT_EQ(rows.Field(0, "FieldName").asString(), "PHONE");
    EXPECT_EQ(rows.Field(0, "FieldNote").asString(), "Телефон");
    EXPECT_EQ(rows.Field(0, "Status").asInt64(), 0);
    EXPECT_EQ(rows.Field(0, "IsVirtual").asInt64(), 0);
    EXPECT_EQ(rows.Field(0, "ShowInPI").asInt64(), 0);

    TFieldInfo formula = info;
    formula.FieldName = "Total";
    formula.FieldType = 12;
    ASSERT_TRUE(InsertFieldInfo(formula));
    // Type 12 is stored with IsVirtual 1, where type 0 above gave 0.
    EXPECT_EQ(count("SELECT IsVirtual FROM DefineSprFields WHERE IdTypeSpr = 77 AND FieldName = 'TOTAL'"), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FieldDefinitionsTest, InsertFieldInfoReportsAFailure) {
    TFieldInfo info;
    info.TableName = "ANYTABLE";
    info.IdTypeSpr = 78;
    info.FieldName = std::string(40, 'X');  // longer than the column
    // A failed insert comes back as false with one message, not as an exception.
    EXPECT_FALSE(InsertFieldInfo(info));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FieldDefinitionsTest, AdditionValuesGoWithTheRecordsDeleteOnly) {
    TqxSqlConnection& connection = *conn;
    putValues();
    // Without the record's transaction nothing is deleted.
    EXPECT_THROW(DeleteUserFieldValues(connection, "Label", kCategory, 1), std::logic_error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelExtra"), 2);

    // The record's own delete fails: its values stay.
    {
        // This transaction ends without commit, so the delete that had already succeeded in it is
        // undone.
        OwnGlobalTransaction tx(connection);
        EXPECT_TRUE(DeleteUserFieldValues(connection, "Label", kCategory, 1));
        EXPECT_THROW(ExecStatement(MainConnectionName, "DELETE FROM Label WHERE NoSuchColumn = 1"), std::exception);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelExtra WHERE Id = 1"), 1);

    // Deleted together: only this record's values of this kind go.
    {
        OwnGlobalTransaction tx(connection);
        // The table name is matched whatever its letter case. LabelOther keeps its row because its
        // field is defined for kCategory + 1.
        EXPECT_TRUE(DeleteUserFieldValues(connection, "label", kCategory, 1));
        tx.commit();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelExtra WHERE Id = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelExtra WHERE Id = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelOther WHERE Id = 1"), 1);
}

} // namespace
