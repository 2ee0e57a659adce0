/*
 * Checks adding and removing picked ids in a text field that holds an id list, over chosen rows of
 * CommonSetting. A stub stands in for the dialog that picks ids: it records the request and
 * returns the text a test put in picked beforehand. The functions under test then change the rows,
 * and the tests read the field back with a query of their own. The fixture gives each test a new
 * database and restores the chooser afterwards.
 */
#include "core/data/IdListField.h"
#include "core/data/MainConnectionName.h"

#include "core/data/ReadQuery.h"
#include "core/data/qxSqlConnection.h"
#include "support/MainConnectionDatabase.h"

#include "MessageLog.h"

#include <gtest/gtest.h>

#include <memory>

using Ids = std::vector<int64_t>;

class IdListFieldDb : public ::testing::Test {
protected:
    void SetUp() override {
        // Id lists kept in the values of common settings; every test starts
        // from a copy of the same database.
        base = std::make_unique<MainConnectionDatabase>("idlists.fdb", [](qx::db::Attachment& att) {
            schema::ensureSchema(att, {schema::coreDataSchema()});
            // The three rows cover a NULL field, a list that already holds the id 5 and a list
            // without it.
            for (const char* sql : {"INSERT INTO CommonSetting (Id, Section, VarName, VarValue) VALUES (1, 'S', 'A', NULL)",
                                    "INSERT INTO CommonSetting (Id, Section, VarName, VarValue) VALUES (2, 'S', 'B', ',5,')",
                                    "INSERT INTO CommonSetting (Id, Section, VarName, VarValue) VALUES (3, 'S', 'C', ',9,')"})
                qx::db::executeSql(att, sql);
        });
        conn = &base->conn;
        previous = SetCheckedIdsChooser([this](const CheckedIdsRequest& r, std::string& result) {
            requests.push_back(r);
            result = picked;
            return true;
        });
    }
    void TearDown() override {
        // The stub captures this, so it must be replaced before the fixture goes. conn points into
        // base and is cleared before base is freed.
        SetCheckedIdsChooser(previous);
        conn = nullptr;
        base.reset();
    }
    // A NULL field reads as an empty string here, so the tests do not tell the two apart. A
    // missing row makes at(0) throw.
    std::string allowed(int id) {
        TReadQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT VarValue FROM CommonSetting WHERE Id = " + std::to_string(id));
        return q.OpenRows().Rows.at(0).at(0).asString();
    }

    std::unique_ptr<MainConnectionDatabase> base;
    TqxSqlConnection* conn = nullptr;
    CheckedIdsChooser previous;
    std::vector<CheckedIdsRequest> requests;
    std::string picked;
};

TEST_F(IdListFieldDb, AddingPickedIdsToChosenRows) {
    // The 0 is dropped and 5 and 7 remain. Row 1 gets both, row 2 already has 5 and gains only 7,
    // and row 3 is not among the chosen rows.
    picked = ",5,7,0,";
    AddIdsToListField("1\n2", "Корреспонденты", "CommonSetting", "", "IdParent", "Accounts", "VarValue");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].TableName, "Accounts");
    EXPECT_EQ(requests[0].Caption, "Корреспонденты");
    EXPECT_EQ(allowed(1), ",5,7,");
    EXPECT_EQ(allowed(2), ",5,7,");
    EXPECT_EQ(allowed(3), ",9,");

    picked = ",5,";
    AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "VarValue");
    EXPECT_EQ(allowed(1), ",5,7,");
}

TEST_F(IdListFieldDb, RemovingTheOnlyIdEmptiesTheField) {
    // Taking the last id out leaves an empty text and not a lone comma. Row 3 is chosen too, but
    // has no 5 to lose.
    picked = ",5,";
    RemoveIdsFromListField("2,3", "", "CommonSetting", "", "", "Accounts", "VarValue");
    EXPECT_EQ(allowed(2), "");
    EXPECT_EQ(allowed(3), ",9,");
}

TEST_F(IdListFieldDb, NothingPickedOrNoRowsChangesNothing) {
    picked = ",0,";
    AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "VarValue");
    EXPECT_EQ(allowed(1), "");
    picked = ",5,";
    AddIdsToListField(" ", "", "CommonSetting", "", "", "Accounts", "VarValue");
    // The count is still 1 from the first call: a blank row list returns before the chooser is
    // asked.
    EXPECT_TRUE(requests.size() == 1u);
    EXPECT_EQ(allowed(1), "");
}

TEST_F(IdListFieldDb, NamesOutsideTheCatalogueAreRefused) {
    picked = ",5,";
    // A table name carrying more SQL and an unknown field name both raise, and the stored lists
    // stay as they were.
    EXPECT_THROW(AddIdsToListField("1", "", "CommonSetting; DROP TABLE CommonSetting", "", "", "Accounts", "VarValue"),
                 std::invalid_argument);
    EXPECT_THROW(AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "NoSuchField"), std::invalid_argument);
    EXPECT_EQ(allowed(2), ",5,");
}

TEST_F(IdListFieldDb, WithoutAChooserTheBoxSaysSoAndNothingChanges) {
    // The log has to exist before the call so that it catches the error box, whose text names the
    // table the ids were to come from.
    MessageLog boxes;
    SetCheckedIdsChooser(nullptr);
    AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "VarValue");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_NE(boxes.shown[0].text.find("Accounts"), std::string::npos);
    EXPECT_EQ(allowed(1), "");
}

TEST_F(IdListFieldDb, RowsChangeInATransactionOfTheirOwnOrInTheCallers) {
    picked = ",5,";
    AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "VarValue");
    EXPECT_EQ(allowed(1), ",5,");
    // The connection's global transaction was neither started nor reserved.
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(conn->GlobalTransDesc.TransactionID, 0u);

    // Inside the caller's unit of work the change goes with it.
    conn->StartGlobalTransaction();
    // Adding 8 would make the row ",5,8,". The rollback takes it back to ",5,", which shows that
    // the change joined the caller's transaction and was not committed separately.
    picked = ",8,";
    AddIdsToListField("1", "", "CommonSetting", "", "", "Accounts", "VarValue");
    conn->RollbackGlobalTransaction();
    EXPECT_EQ(allowed(1), ",5,");
}
