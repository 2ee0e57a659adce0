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
    lazy->setHasChildren(true);
    std::vector<std::string> checked;
    tv->OnCheck = [&](Component*, TreeNode* n) { checked.push_back(n->text()); };
    tv->OnExpanding = [&](Component*, TreeNode* n, bool& allow) {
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
    EXPECT_EQ(tv->selected(), nullptr);
    EXPECT_EQ(tv->rootCount(), 1);
}
