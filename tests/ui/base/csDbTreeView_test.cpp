#include "ui/base/csDbTreeView.h"
#include "core/data/MainConnectionName.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "users/UserSchema.h"

#include <gtest/gtest.h>

using namespace qx::ui;

TEST(TreeTaskRightsKey, GivesTheKindOfEveryRangeFirstMatchWinning) {
    struct Case {
        int id, parent;
        const char* kind;
    } cases[] = {
        {150, 4, "1"},  {150, 2, "2"},  {1500, 0, "1"},   {15000, 9, "1"}, {313, 0, "1"},  {250, 7, "2"},
        {2500, 0, "2"}, {31350, 5, "1"}, {31350, 1, "1"}, {3500, 5, "1_2"}, {3500, 3, "3"}, {40, 3, "3"},
        {40, 1, "1"},   {2, 0, "2"},    {999, 5, ""},     {999, 2, "2"},   {50, 9, "3"},   {7, 0, "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(TreeTaskRightsKey(c.id, c.parent), c.kind) << c.id << " " << c.parent;
}

namespace {

class CheckTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The accounts and groups of the program's Users table, and its rights
        // tree, in place of the rows the schema starts them with.
        base = new MainConnectionDatabase(
            {"DELETE FROM Users", "DELETE FROM TreeTask",
             // A child listed before its parent (by name), and an orphan.
             "INSERT INTO Users (Id, IdUserGroup, UserName, IsGroup) VALUES (1, 0, 'Склад', 1)",
             "INSERT INTO Users (Id, IdUserGroup, UserName, IsGroup) VALUES (7, 5, 'Анна', 0)",
             "INSERT INTO Users (Id, IdUserGroup, UserName, IsGroup) VALUES (5, 1, 'Кладовщики', 1)",
             "INSERT INTO Users (Id, IdUserGroup, UserName, IsGroup) VALUES (3, 1, 'Борис', 0)",
             "INSERT INTO Users (Id, IdUserGroup, UserName, IsGroup) VALUES (9, 44, 'Никто', 0)",
             "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (1, 0, 'Справочники', 1)",
             "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (150, 104, 'Товары', 1)",
             // The section's own parent sorts after its children's.
             "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (104, 500, 'Раздел О''Нил', 1)",
             "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (500, 1, 'Документы', 1)",
             "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (160, 104, 'Цены', 2)"},
            {schema::userSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmTree");
        tree = form->add<TcsDbTreeView>("tvUsers");
        tree->DataBaseName = MainConnectionName;
        tree->TableName = "Users";
        tree->FieldParent = "IdUserGroup";
        tree->FieldName = "UserName";
    }
    void TearDown() override { app().reset(); }

    static inline MainConnectionDatabase* base = nullptr;
    Form* form = nullptr;
    TcsDbTreeView* tree = nullptr;
};

TEST_F(CheckTreeTest, BuildsItsStatementFromCheckedNames) {
    EXPECT_EQ(tree->TreeSql(false),
              "Select Id, IDUSERGROUP as Parent, USERNAME as Name , isGroup  from USERS\nOrder by isGroup,USERNAME");
    tree->FieldFilter = "UserName <> ''";
    EXPECT_EQ(tree->TreeSql(false), "Select Id, IDUSERGROUP as Parent, USERNAME as Name , isGroup  from USERS\n"
                                    " where IDUSERGROUP>=0  AND UserName <> ''\nOrder by isGroup,USERNAME");
    tree->FieldFilter = " and Id > 0";
    EXPECT_NE(tree->TreeSql(false).find(">=0  and Id > 0"), std::string::npos);
    tree->FieldName = "UserName; drop table Users";
    EXPECT_THROW(tree->TreeSql(false), std::invalid_argument);
    // Fields named as the statement names them stand without aliases.
    tree->TableName = "TreeTask";
    tree->FieldParent = "Parent";
    tree->FieldName = "Name";
    tree->FieldFilter = "";
    EXPECT_EQ(tree->TreeSql(false), "Select Id, Parent, Name  from TREETASK\n Order by Parent , NAME");
}

TEST_F(CheckTreeTest, ShowsChildrenListedBeforeTheirParentsAndChecksIdLists) {
    tree->LoadAndCheckIds("3, 7 ,9");
    // Groups captioned as groups, after the users (isGroup order); the orphan is not shown.
    ASSERT_EQ(tree->rootCount(), 1);
    EXPECT_EQ(tree->root(0)->text(), "(Группа) Склад");
    EXPECT_EQ(tree->ItemCount(), 4);
    ASSERT_EQ(tree->root(0)->count(), 2);
    EXPECT_EQ(tree->root(0)->child(0)->text(), "Борис");
    TreeNode* keepers = tree->root(0)->child(1);
    EXPECT_EQ(keepers->text(), "(Группа) Кладовщики");
    ASSERT_EQ(keepers->count(), 1);
    EXPECT_EQ(keepers->child(0)->text(), "Анна");
    EXPECT_EQ(tree->GetCheckedIds(), ",3,7");
    // A checked child shows its unchecked parent as partly checked; unchecking clears it.
    EXPECT_EQ(keepers->imageIndex(), 2);
    tree->SetNodeChecked(keepers->child(0), 0);
    EXPECT_EQ(keepers->imageIndex(), 0);
    // Space on a group sets its whole subtree; Ctrl+D clears everything.
    form->show();
    tree->setFocus();
    tree->setSelected(keepers);
    form->pressKey(vk::Space);
    EXPECT_EQ(tree->GetCheckedIds(), ",3,5,7");
    form->pressKey('D', shift::Ctrl);
    EXPECT_EQ(tree->GetCheckedIds(), "");
    tree->ChecksDisabled = true;
    form->pressKey('A', shift::Ctrl);
    EXPECT_EQ(tree->GetCheckedIds(), "");
}

TEST_F(CheckTreeTest, RightsRoundTripOverATaskTreeWithAChildBeforeItsParent) {
    tree->TableName = "TreeTask";
    tree->FieldParent = "Parent";
    tree->FieldName = "Name";
    tree->FieldTypeOper = "TypeOper";
    tree->LoadTaskTree();
    ASSERT_EQ(tree->ItemCount(), 5);
    EXPECT_EQ(tree->root(0)->text(), "Справочники");
    TreeNode* section = tree->root(0)->child(0)->child(0);
    EXPECT_EQ(section->text(), "Раздел О'Нил");
    EXPECT_EQ(section->count(), 2);
    for (int i = 0; i < tree->ItemCount(); ++i)
        if (tree->ItemKey(i) == "1_150" || tree->ItemKey(i) == "1_104") tree->SetItemChecked(i, true);
    std::vector<std::string> rights;
    tree->GetRights(rights);
    EXPECT_EQ(rights, (std::vector<std::string>{"500=,1,", "104=,1,"}));

    TcsDbTreeView* other = form->add<TcsDbTreeView>("tvOther");
    other->DataBaseName = MainConnectionName;
    other->TableName = "TreeTask";
    other->FieldTypeOper = "TypeOper";
    other->LoadTaskTree();
    other->CheckByRights(rights);
    std::vector<std::string> again;
    other->GetRights(again);
    EXPECT_EQ(again, rights);
}

}  // namespace
