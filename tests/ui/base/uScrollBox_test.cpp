/*
 * Checks a scroll box that works out its bars and scroll position from its children. The fixture
 * puts a 250 by 150 panel into a 300 by 200 box; the tests then resize, hide or add children and
 * read the bars straight away.
 */
#include "ui/base/uScrollBox.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ScrollBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmCard");
        box = form->add<TScrollBox>("box");
        box->setBounds(10, 10, 300, 200);
        child = box->add<Panel>("pnl");
        child->setBounds(0, 0, 250, 150);
    }
    void TearDown() override { app().reset(); }
    Form* form = nullptr;
    TScrollBox* box = nullptr;
    Panel* child = nullptr;
};

// The bars follow the children by themselves: nothing below asks the box to
// update them.
TEST_F(ScrollBoxTest, ContentThatFitsShowsNoBars) {
    EXPECT_FALSE(box->HorzScrollBar.Visible);
    EXPECT_FALSE(box->VertScrollBar.Visible);
}

TEST_F(ScrollBoxTest, GrowingPastTheRightEdgeShowsTheHorizontalBar) {
    child->setWidth(500);
    EXPECT_TRUE(box->HorzScrollBar.Visible);
    EXPECT_FALSE(box->VertScrollBar.Visible);
    EXPECT_EQ(box->HorzScrollBar.Max, 500);
    EXPECT_EQ(box->HorzScrollBar.PageSize, 300);
    // The bar lies along the box's bottom edge, in the coordinates of the box's parent, hence the
    // 10 of the box's own top.
    EXPECT_EQ(box->HorzScrollBar.Bounds.top, 10 + 200 - box->BarSize);
}

TEST_F(ScrollBoxTest, ShrinkingScrollsTheContentBackWithoutAGap) {
    child->setWidth(500);
    // The furthest position is 500 - 300 = 200.
    box->ScrollBarScroll(true, 1000);  // limited to the range less the client width
    EXPECT_EQ(box->scrollX(), 200);
    // The range shrinks to 350 - 300 = 50, so the position is pulled back from 200; at width 100
    // the content fits and it returns to 0.
    child->setWidth(350);
    EXPECT_EQ(box->scrollX(), 50);
    child->setWidth(100);
    EXPECT_EQ(box->scrollX(), 0);
    EXPECT_FALSE(box->HorzScrollBar.Visible);
}

TEST_F(ScrollBoxTest, TopAlignedChildrenSpanTheWidthAndCountOnlyDownwards) {
    auto* header = box->add<Panel>("header");
    // The box stretches such a child itself and resets its align to None. Its width then equals
    // the client width, so only its height of 400 calls for a bar.
    header->setAlign(Align::Top);
    header->setHeight(400);
    EXPECT_EQ(header->align(), Align::None);
    EXPECT_EQ(header->width(), 300);
    EXPECT_TRUE(box->VertScrollBar.Visible);
    EXPECT_FALSE(box->HorzScrollBar.Visible);
    header->setVisible(false);  // hidden content takes no room
    EXPECT_FALSE(box->VertScrollBar.Visible);
}

} // namespace
