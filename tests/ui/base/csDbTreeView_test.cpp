#include "ui/base/csDbTreeView.h"
#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"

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

// The three-level function tree of the rights: a top item, the group item
// 999 under it with the branches (items that have children), and the leaves;
// the function rights read back into another tree check the same items.
TEST_F(CheckTreeTest, FunctionTreeAndItsRightsRoundTrip) {
    const char* rows[] = {"INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (10, 0, 'Функции', 0)",
                          "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (20, 10, 'Приход', 20)",
                          "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (999, 20, 'Группа', 7)",
                          "INSERT INTO TreeTask (Id, Parent, Name, TypeOper) VALUES (30, 10, 'Отчет', 30)"};
    struct Cleanup {
        ~Cleanup() { CommonQuery(MainConnectionName, "DELETE FROM TreeTask WHERE Id IN (10, 20, 30, 999)"); }
    } cleanup;
    for (const char* r : rows) ASSERT_TRUE(CommonQuery(MainConnectionName, r));
    tree->TableName = "TreeTask";
    tree->LoadFunctionTree();
    // Only the tree under the item 10: the other roots of the table have no
    // group item and no children that are leaves of theirs here.
    TreeNode* top = nullptr;
    for (int i = 0; i < tree->rootCount(); ++i)
        if (tree->root(i)->text() == "Функции") top = tree->root(i);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->count(), 2);
    TreeNode* group = top->child(0);
    EXPECT_EQ(group->text(), "Группа");
    ASSERT_EQ(group->count(), 1);
    EXPECT_EQ(group->child(0)->text(), "Приход");
    EXPECT_EQ(top->child(1)->text(), "Отчет");

    tree->SetNodeChecked(group->child(0), 1);
    tree->SetNodeChecked(top->child(1), 1);
    std::vector<std::string> rights;
    tree->GetFunctionRights(rights);
    // The branch under its own name with the group's kind, and, its id being
    // its kind, named in its top item's line beside the leaf.
    EXPECT_EQ(rights, (std::vector<std::string>{"20=,7,", "10=,20,30,"}));

    TcsDbTreeView* other = form->add<TcsDbTreeView>("tvOther");
    other->DataBaseName = MainConnectionName;
    other->TableName = "TreeTask";
    other->LoadFunctionTree();
    other->CheckByFunctionRights(rights);
    std::vector<std::string> again;
    other->GetFunctionRights(again);
    EXPECT_EQ(again, rights);
}

}  // namespace
