#include "platform/ui/Menus.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

TEST_F(UiTest, MenusFindEnabledVisibleItemsByShortCutAtAnyDepth) {
    auto* f = app().createForm<Form>("frm");
    auto* mm = f->make<MainMenu>("mm");
    f->setMenu(mm);
    int refresh = 0;
    MenuItem* file = mm->add("Файл");
    MenuItem* sub = file->add("Обновить", textToShortCut("F11"), [&](Component*) { ++refresh; });
    MenuItem* hidden = file->add("Печать", textToShortCut("Ctrl+F9"), [&](Component*) { ++refresh; });
    hidden->setVisible(false);
    f->show();
    f->pressKey(vk::F11);
    EXPECT_EQ(refresh, 1);
    f->pressKey(vk::F9, shift::Ctrl);
    EXPECT_EQ(refresh, 1);
    sub->setEnabled(false);
    EXPECT_FALSE(mm->dispatchShortCut(textToShortCut("F11")));
    EXPECT_EQ(sub->property("ShortCut").asString(), "F11");
}

TEST_F(UiTest, RadioItemsOfOneGroupExcludeEachOther) {
    PopupMenu pm;
    MenuItem* a = pm.add("По коду");
    MenuItem* b = pm.add("По названию");
    for (MenuItem* i : {a, b}) {
        i->setRadioItem(true);
        i->setAutoCheck(true);
    }
    a->click();
    b->click();
    EXPECT_FALSE(a->checked());
    EXPECT_TRUE(b->checked());
    int popups = 0;
    pm.OnPopup = [&](Component*) { ++popups; };
    pm.popup(10, 10);
    EXPECT_EQ(popups, 1);
    a->free();
    EXPECT_EQ(pm.items().count(), 1);
}
