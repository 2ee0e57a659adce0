/*
 * Checks tab switching by Ctrl+F3 on a page control and the setting of disabled flags on combo box
 * items. Both tests run their cases in order against one object, so each case starts from what the
 * one before left.
 */
#include "ui/grids/csPageControl.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

using namespace qx::ui;

TEST(PageControl, CtrlF3GoesToTheNextVisibleTab) {
    app().reset();
    Form* form = app().createForm<Form>("frmPages");
    auto* pages = form->add<TcsPageControl>("pcPages");
    TabSheet* a = pages->addPage("tsA", "А");
    TabSheet* b = pages->addPage("tsB", "Б");
    TabSheet* c = pages->addPage("tsC", "В");
    b->setTabVisible(false);
    pages->setActivePage(a);
    // Ctrl alone moves from A past the hidden Б to В, then wraps round to A; with Shift added, or
    // without Ctrl, the page stays.
    struct Case {
        ShiftState shift;
        TabSheet* after;
    } cases[] = {{shift::Ctrl | shift::Shift, a}, {shift::Ctrl, c}, {shift::Ctrl, a}, {shift::None, a}};
    for (const Case& k : cases) {
        KeyCode key = vk::F3;
        pages->keyDown(key, k.shift);
        EXPECT_EQ(pages->activePage(), k.after) << k.shift;
    }
    app().reset();
}

TEST(ItemDisabledFlag, GrowsOnlyForATrueFlagOfAnExistingItem) {
    struct Case {
        int index;
        bool flag;
        std::vector<bool> after;
    } cases[] = {
        {3, false, {}},                       // beyond the flags, false: nothing
        {5, true, {}},                        // beyond the items: nothing
        {2, true, {false, false, true}},      // grows with false between
        {0, true, {true, false, true}},
        {2, false, {true, false, false}},
        {-1, true, {true, false, false}},
    };
    TqxCombobox box;
    box.setItems({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        SetItemDisabledFlag(box, c.index, c.flag);
        // Index 4 lies past the four items. The size test comes first to keep c.after[i] in range.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(box.IsItemDisabled(i), i < int(c.after.size()) && c.after[i]) << c.index << c.flag << i;
    }
}
