/*
 * Drives a TreeView on a form through simulated keys and mouse actions, then reads the result back
 * from the tree and its nodes. The first two tests build their own trees; the rest share the
 * TreeMouse fixture, whose form, tree and four nodes are made anew in SetUp for each test. Mouse
 * tests aim at pixels worked out from row numbers, so they depend on which nodes are expanded at
 * that moment.
 */
#include "platform/ui/TreeView.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

TEST_F(UiTest, ATreeKeepsNodeDataAndMovesThroughVisibleNodesByKeys) {
    auto* f = app().createForm<Form>("frm");
    auto* tv = f->add<TreeView>("tv");
    TreeNode* goods = tv->add(nullptr, "Товары", 1);
    TreeNode* milk = tv->add(goods, "Молочные", 11);
    tv->add(milk, "Сыры", 111);
    TreeNode* services = tv->add(nullptr, "Услуги", 2);
    EXPECT_EQ(tv->allNodes().size(), 4u);
    // Only the two roots count here: the other two of the four nodes sit under collapsed parents.
    EXPECT_EQ(tv->visibleNodes().size(), 2u);
    EXPECT_EQ(milk->level(), 1);
    EXPECT_EQ(tv->findByData(Variant(111))->text(), "Сыры");
    f->show();
    tv->setFocus();
    tv->setSelected(goods);
    f->pressKey(vk::Down);
    EXPECT_EQ(tv->selected(), services);  // collapsed children are passed over
    f->pressKey(vk::Up);
    f->pressKey(vk::Right);  // expands
    EXPECT_TRUE(goods->expanded());
    f->pressKey(vk::Down);
    EXPECT_EQ(tv->selected(), milk);
    f->pressKey(vk::Left);  // to the parent
    EXPECT_EQ(tv->selected(), goods);
    f->pressKey(vk::Left);  // collapses
    EXPECT_FALSE(goods->expanded());
}

TEST_F(UiTest, CheckStatesChangeBySpaceAndExpandingMayBeRefused) {
    auto* f = app().createForm<Form>("frm");
    auto* tv = f->add<TreeView>("tv");
    tv->setCheckBoxes(true);
    TreeNode* a = tv->add(nullptr, "A");
    TreeNode* lazy = tv->add(nullptr, "B");
    // Gives an empty node the look of a parent, so that expand() below has something to ask
    // OnExpanding about.
    lazy->setHasChildren(true);
    std::vector<std::string> checked;
    tv->OnCheck = [&](Component*, TreeNode* n) { checked.push_back(n->text()); };
    tv->OnExpanding = [&](Component*, TreeNode* n, bool& allow) {
        // The count check keeps a repeated expansion from adding a second "B1".
        if (n->count() == 0) tv->add(n, "B1");  // children loaded on demand
        allow = true;
    };
    f->show();
    tv->setFocus();
    tv->setSelected(a);
    f->pressKey(vk::Space);
    EXPECT_EQ(a->checkState(), CheckState::Checked);
    EXPECT_EQ(checked, (std::vector<std::string>{"A"}));
    lazy->expand();
    EXPECT_EQ(lazy->count(), 1);
    tv->setSelected(lazy->child(0));
    tv->remove(lazy);
    // The selected node was a child of the removed one, so the selection is cleared along with it.
    EXPECT_EQ(tv->selected(), nullptr);
    EXPECT_EQ(tv->rootCount(), 1);
}

namespace {

// Rows of 18 pixels under a 2-pixel border, 19 pixels per level.
struct TreeMouse : UiTest {
    Form* f = nullptr;
    TreeView* tv = nullptr;
    TreeNode *goods = nullptr, *milk = nullptr, *cheese = nullptr, *services = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        f = app().createForm<Form>("frm");
        tv = f->add<TreeView>("tv");
        tv->setBounds(0, 0, 200, 200);
        goods = tv->add(nullptr, "Товары", 1);
        milk = tv->add(goods, "Молочные", 11);
        cheese = tv->add(milk, "Сыры", 111);
        services = tv->add(nullptr, "Услуги", 2);
        f->show();
    }
    // Gives the vertical middle of a row: row 1 is 2 + 18 + 9 = 29. Rows are counted as shown, so
    // "Услуги" is row 1 while "Товары" is closed and moves down when it opens.
    static int rowY(int row) { return 2 + row * 18 + 9; }
};

TEST_F(TreeMouse, ClicksSelectExpandAndTickAndADoubleClickExpands) {
    f->clickAt(60, rowY(1));
    EXPECT_EQ(tv->selected(), services);
    EXPECT_EQ(tv->hitAt(10, rowY(0)), TreeHit::Button);
    f->clickAt(10, rowY(0));  // the button of "Товары"
    EXPECT_TRUE(goods->expanded());
    EXPECT_EQ(tv->nodeAt(60, rowY(1)), milk);
    f->dblClickAt(60, rowY(1));
    EXPECT_EQ(tv->selected(), milk);
    EXPECT_TRUE(milk->expanded());
    EXPECT_EQ(tv->nodeAt(80, rowY(2)), cheese);
    tv->setCheckBoxes(true);
    // For a level 2 node the x is 2 for the border, 38 for two levels, 19 for the button and 4
    // into the box, 63 in all.
    EXPECT_EQ(tv->hitAt(2 + 2 * 19 + 19 + 4, rowY(2)), TreeHit::CheckBox);
    f->clickAt(2 + 2 * 19 + 19 + 4, rowY(2));
    EXPECT_EQ(cheese->checkState(), CheckState::Checked);
}

TEST_F(TreeMouse, NodesMoveAndCannotGoBelowThemselves) {
    services->moveTo(goods, NodeAttach::AddChildFirst);
    EXPECT_EQ(goods->child(0), services);
    EXPECT_EQ(services->level(), 1);
    // Insert makes the node a sibling in front of the target, so "Сыры" becomes the first root,
    // not a child.
    cheese->moveTo(goods, NodeAttach::Insert);
    EXPECT_EQ(tv->root(0), cheese);
    EXPECT_EQ(cheese->parent(), nullptr);
    EXPECT_THROW(goods->moveTo(milk, NodeAttach::AddChild), UiError);
    EXPECT_TRUE(goods->isAncestorOf(milk));
    milk->moveTo(nullptr, NodeAttach::Add);
    EXPECT_EQ(tv->rootCount(), 3);
    EXPECT_EQ(tv->root(2), milk);
}

TEST_F(TreeMouse, DraggingANodeOntoAnotherMovesIt) {
    tv->setDragMode(DragMode::Automatic);
    goods->expand();
    tv->OnDragOver = [&](Component*, DragObject& d, int x, int y, DragState, bool& accept) {
        TreeNode* moved = TreeView::draggedNode(d);
        TreeNode* onto = tv->nodeAt(x, y);
        // The ancestor check matters because moveTo throws when a node is put below itself, as the
        // previous test shows.
        accept = moved && onto && onto != moved && !moved->isAncestorOf(onto);
    };
    tv->OnDragDrop = [&](Component*, DragObject& d, int x, int y) {
        TreeView::draggedNode(d)->moveTo(tv->nodeAt(x, y), NodeAttach::AddChild);
    };
    // "Услуги" (row 2 with "Товары" open) dropped on "Молочные" (row 1).
    f->mouseDownAt(60, rowY(2));
    // The pointer goes from y 47 to 33, which is still inside row 1 (20 to 38).
    f->mouseMoveTo(60, rowY(1) + 4, shift::LeftButton);
    ASSERT_TRUE(app().dragging());
    EXPECT_EQ(tv->dropTarget(), milk);
    f->mouseUpAt(60, rowY(1) + 4);
    EXPECT_EQ(services->parent(), milk);
    EXPECT_EQ(tv->dropTarget(), nullptr);
    // A node dropped on its own child is refused and stays.
    f->dragMouse({60, rowY(0)}, {60, rowY(1)});
    EXPECT_EQ(goods->parent(), nullptr);
}

}  // namespace
