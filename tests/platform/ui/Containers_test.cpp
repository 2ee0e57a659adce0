/*
 * Checks how containers place and show what they hold: aligned controls, pages, status panels,
 * scrolling and tool bars. Sizes are set on the form or on a child, and the expected rectangles
 * follow from the layout running again after each change, with no explicit call from the test.
 * Tool bars place their children in the order they were added, so the order of the add calls is
 * part of the expected result.
 */
#include "platform/ui/Containers.h"

#include "UiTestSupport.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

TEST_F(UiTest, AlignedControlsShareTheParentTopBottomLeftRightThenClient) {
    auto* f = app().createForm<Form>("frm");
    f->setClientSize(400, 300);
    auto* top = f->add<ToolBar>("tb");           // aligned to the top, 29 high
    auto* status = f->add<StatusBar>("sb");      // aligned to the bottom, 20 high
    auto* left = f->add<Panel>("pnlLeft");
    left->setWidth(100);
    left->setAlign(Align::Left);
    auto* split = f->add<Splitter>("spl");
    split->setLeft(100);
    auto* client = f->add<Panel>("pnlClient");
    client->setAlign(Align::Client);
    EXPECT_EQ(top->bounds(), (Rect{0, 0, 400, 29}));
    EXPECT_EQ(status->bounds(), (Rect{0, 280, 400, 20}));
    // The sides get what the top and bottom bars leave: 300 - 29 - 20 = 251 high, starting at 29.
    // The client then gets the rest of the width: 400 - 100 - 3 = 297, from 103.
    EXPECT_EQ(left->bounds(), (Rect{0, 29, 100, 251}));
    EXPECT_EQ(split->bounds(), (Rect{100, 29, 3, 251}));
    EXPECT_EQ(client->bounds(), (Rect{103, 29, 297, 251}));
    // Dragging the splitter resizes the panel before it; the client follows.
    split->moveBy(50);
    EXPECT_EQ(left->width(), 150);
    // The panel grows from 100 to 150, so the client starts at 150 + 3 = 153 and keeps 400 - 153 =
    // 247.
    EXPECT_EQ(client->bounds(), (Rect{153, 29, 247, 251}));
    // Hiding the tool bar gives its room to the others.
    top->setVisible(false);
    EXPECT_EQ(client->top(), 0);
    f->setClientSize(500, 300);
    EXPECT_EQ(status->width(), 500);
}

TEST_F(UiTest, APageControlShowsOnlyItsActivePageAndMayRefuseTheSwitch) {
    auto* f = app().createForm<Form>("frm");
    auto* pc = f->add<PageControl>("pc");
    auto* p1 = pc->addPage("tsMain", "Основные");
    auto* p2 = pc->addPage("tsExtra", "Дополнительно");
    auto* e2 = p2->add<Edit>("edExtra");
    // The first page added becomes active by itself; adding a second does not change that.
    EXPECT_EQ(pc->activePage(), p1);
    EXPECT_FALSE(p2->visible());
    // Focus depends on the whole chain of parents: the edit is on a page that is not showing.
    EXPECT_FALSE(e2->canFocus());
    pc->setActivePageIndex(1);
    EXPECT_TRUE(p2->visible());
    EXPECT_FALSE(p1->visible());
    f->show();
    EXPECT_TRUE(e2->canFocus());
    bool allow = false;
    // The variable is captured by reference, so changing it later lets the same handler refuse the
    // first switch and permit the second.
    pc->OnChanging = [&](Component*, bool& a) { a = allow; };
    pc->selectNextPage(true);
    EXPECT_EQ(pc->activePage(), p2);
    allow = true;
    p1->setTabVisible(true);
    pc->selectNextPage(true);  // wraps around
    EXPECT_EQ(pc->activePage(), p1);
    // The search goes down through nested parents, ignores case, and finds the edit although its
    // page is hidden again.
    EXPECT_EQ(f->findControl("EDEXTRA"), e2);
}

TEST_F(UiTest, AStatusBarKeepsItsPanels) {
    auto* f = app().createForm<Form>("frm");
    auto* sb = f->add<StatusBar>("sb");
    sb->addPanel("F1-Помощь", 75);
    sb->addPanel("", 75);
    sb->setPanelText(1, "1:1");
    // An index past the last panel is ignored; it neither throws nor adds panels.
    sb->setPanelText(5, "ignored");
    ASSERT_EQ(sb->panels().size(), 2u);
    EXPECT_EQ(sb->panels()[1].text, "1:1");
    EXPECT_EQ(sb->align(), Align::Bottom);
}

TEST_F(UiTest, ACheckToolButtonStaysDownAfterItsClick) {
    auto* f = app().createForm<Form>("frm");
    auto* tb = f->add<ToolBar>("tb");
    auto* b = tb->addButton("tbFilter", "Фильтр", 11);
    auto* c = tb->addButton("tbPrint", "Печать", 13);
    b->setStyle(ToolButton::Style::Check);
    int clicks = 0;
    b->OnClick = [&](Component*) { ++clicks; };
    b->click();
    // The click both flips the state of a check button and calls its handler.
    EXPECT_TRUE(b->down());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(c->left(), b->right());
    EXPECT_EQ(tb->buttons().size(), 2u);
}

TEST_F(UiTest, AScrollBoxScrollsAControlIntoView) {
    auto* f = app().createForm<Form>("frm");
    auto* sb = f->add<ScrollBox>("sb");
    sb->setBounds(0, 0, 200, 100);
    auto* e = sb->add<Edit>("e");
    e->setBounds(10, 300, 100, 20);
    sb->scrollInView(e);
    // The edit ends at 300 + 20 = 320 and the box shows 100, so 220 is the smallest scroll that
    // brings its lower edge into view.
    EXPECT_EQ(sb->scrollY(), 220);
}

TEST_F(UiTest, AWrappingToolBarStartsARowWhereTheNextButtonWouldPassItsEdge) {
    auto* f = app().createForm<Form>("frm");
    f->setClientSize(200, 300);
    auto* tb = f->add<ToolBar>("tb");
    tb->setAlign(Align::Top);
    tb->setButtonSize(60, 24);
    tb->setWrapable(true);
    std::vector<ToolButton*> b;
    for (int i = 0; i < 7; ++i) b.push_back(tb->addButton("b" + std::to_string(i), ""));
    // Three buttons of 60 a row in 200: three rows, the bar as high as they are.
    EXPECT_EQ(b[2]->bounds(), (Rect{120, 0, 60, 24}));
    // The fourth button would end at 240, past the edge at 200, so it opens the second row.
    EXPECT_EQ(b[3]->bounds(), (Rect{0, 24, 60, 24}));
    EXPECT_EQ(b[6]->bounds(), (Rect{0, 48, 60, 24}));
    EXPECT_EQ(tb->height(), 72);
    // Wider, the rows follow.
    f->setClientSize(430, 300);
    // All seven buttons need 7 * 60 = 420 and now fit into 430, so the bar shrinks back to one
    // row.
    EXPECT_EQ(b[6]->bounds(), (Rect{360, 0, 60, 24}));
    EXPECT_EQ(tb->height(), 24);
    for (ToolButton* button : b) EXPECT_LE(button->left() + button->width(), tb->width());
}

TEST_F(UiTest, AToolBarHoldsAnyControlAndDropDownButtonsShowTheirMenus) {
    auto* f = app().createForm<Form>("frm");
    f->setClientSize(500, 200);
    auto* tb = f->add<ToolBar>("tb");
    auto* save = tb->addButton("tbSave", "Сохранить", 0);
    tb->addSeparator("sep1", 10);
    auto* kind = tb->add<ComboBox>("cbKind");
    kind->setWidth(120);
    auto* count = tb->add<SpinEdit>("spCount");
    count->setWidth(50);
    auto* all = tb->add<CheckBox>("chAll");
    all->setWidth(80);
    auto* excel = tb->addButton("tbExcel", "Экспорт", 20);
    auto* menu = f->make<PopupMenu>("pmExport");
    std::vector<std::string> chosen;
    // Adding returns the new item, which is marked as default in the same statement.
    menu->add("Экспорт таблицы в Excel", 0, [&](Component*) { chosen.push_back("table"); })->setDefault(true);
    menu->add("Экспорт данных в Excel", 0, [&](Component*) { chosen.push_back("data"); });
    int popups = 0;
    menu->OnPopup = [&](Component*) { ++popups; };
    excel->setDropdownMenu(menu);
    excel->setStyle(ToolButton::Style::DropDown);

    // Side by side in the order they came, buttons 23 wide, the drop-down one with its arrow.
    EXPECT_EQ(save->bounds(), (Rect{0, 3, 23, 22}));
    // The button takes 23 and the separator 10, hence 33. The widths 120, 50 and 80 then lead to
    // 153, 203 and 283.
    EXPECT_EQ(kind->left(), 33);
    EXPECT_EQ(count->left(), 153);
    EXPECT_EQ(all->left(), 203);
    EXPECT_EQ(excel->bounds(), (Rect{283, 3, 23 + ToolBar::kDropDownArrow, 22}));
    // A control lower than the bar is centred in its height of 29.
    EXPECT_EQ(kind->top(), (29 - kind->height()) / 2);
    all->setVisible(false);
    // A hidden control gives up its place: 283 - 80 = 203.
    EXPECT_EQ(excel->left(), 203);
    // A bar that shows captions widens each button to its text.
    tb->setShowCaptions(true);
    // The width is measured from the button's own font plus 10, so the test does not depend on
    // fixed text sizes.
    EXPECT_EQ(save->width(), measureText(save->font(), "Сохранить").width + 10);
    EXPECT_EQ(excel->width(), measureText(excel->font(), "Экспорт").width + 10 + ToolBar::kDropDownArrow);
    EXPECT_EQ(kind->left(), save->width() + 10);
    tb->setShowCaptions(false);

    int clicks = 0;
    excel->OnClick = [&](Component*) { ++clicks; };
    excel->click();  // the body of a drop-down button clicks
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 0);
    excel->dropDown();  // its arrow shows the menu
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(menu->items().items()[0]->isDefault());
    menu->items().items()[1]->setDefault(true);
    // One item at most is the default here: marking the second takes the mark from the first.
    EXPECT_FALSE(menu->items().items()[0]->isDefault());
    // A plain button with a menu shows it when clicked.
    save->setDropdownMenu(menu);
    save->click();
    EXPECT_EQ(popups, 2);
}
