/*
 * Exercises a combo box with items that can be disabled, a panel with its own caption and a date
 * field that checks its text. Both fixtures show a form with a second edit beside the tested
 * control, since keys need a focused control and the date is checked when the focus moves away.
 * The combo tests follow the selection through keys and through the open list; the date tests also
 * collect the messages shown.
 */
#include "ui/base/csMaskEdit.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Each test starts with six items, of which 2 and 3 are disabled, so the enabled ones are 0, 1, 4
// and 5.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmCombo");
        combo = form->add<TqxCombobox>("cbKind");
        other = form->add<Edit>("edt");
        combo->setItems({"item 0", "item 1", "item 2", "item 3", "item 4", "item 5"});
        // Loaded() clears the disabled flags, so it has to run before they are set.
        combo->Loaded();
        combo->SetItemDisabled(2, true);
        combo->SetItemDisabled(3, true);
        combo->OnChange = [this](Component*) { ++changes; };
        form->show();
        combo->setFocus();
    }
    void TearDown() override { app().reset(); }

    Form* form = nullptr;
    TqxCombobox* combo = nullptr;
    Edit* other = nullptr;
    int changes = 0;
};

TEST_F(ComboTest, ArrowKeysSkipDisabledItemsInTheirDirection) {
    combo->setItemIndex(1);
    // Down from 1 passes over 2 and 3 and lands on 4; Up goes back over the same gap.
    form->pressKey(vk::Down);
    EXPECT_EQ(combo->itemIndex(), 4);
    form->pressKey(vk::Up);
    EXPECT_EQ(combo->itemIndex(), 1);
    form->pressKey(vk::Right);
    EXPECT_EQ(combo->itemIndex(), 4);
    form->pressKey(vk::Left);
    EXPECT_EQ(combo->itemIndex(), 1);
    // Four key presses make four changes: setting the index from code at the start raised no
    // OnChange.
    EXPECT_EQ(changes, 4);
}

TEST_F(ComboTest, PageKeysStopAtTheLastEnabledItem) {
    // With 5 disabled as well, nothing enabled lies below 4, so Page Down stays there. Disabling 0
    // makes 1 the upper limit for Page Up in the same way.
    combo->SetItemDisabled(5, true);
    combo->setItemIndex(4);
    form->pressKey(vk::Next);
    EXPECT_EQ(combo->itemIndex(), 4);
    combo->SetItemDisabled(0, true);
    combo->setItemIndex(1);
    form->pressKey(vk::Prior);
    EXPECT_EQ(combo->itemIndex(), 1);
}

TEST_F(ComboTest, HomeAndEndLandOnTheNearestEnabledItem) {
    combo->SetItemDisabled(0, true);
    combo->SetItemDisabled(5, true);
    // Home would go to 0 and End to 5, but both are disabled, so the search turns inwards and
    // stops at 1 and 4.
    combo->setItemIndex(4);
    form->pressKey(vk::Home);
    EXPECT_EQ(combo->itemIndex(), 1);
    form->pressKey(vk::End);
    EXPECT_EQ(combo->itemIndex(), 4);
}

TEST_F(ComboTest, ADisabledItemChosenInTheOpenListGivesWayToTheOneChosenBefore) {
    combo->setItemIndex(1);
    int closeUps = 0;
    combo->OnSelfOnCloseUp = [&](Component*) { ++closeUps; };
    combo->dropDown();
    combo->selectByUser(3);
    // The list is closed as accepted, but item 3 is disabled, so the index returns to the 1 held
    // before opening. The close-up event still fires exactly once.
    combo->closeUp(true);
    EXPECT_EQ(combo->itemIndex(), 1);
    EXPECT_EQ(closeUps, 1);
}

TEST_F(ComboTest, EscInTheOpenListPutsBackEvenAnEnabledItem) {
    combo->setItemIndex(1);
    combo->dropDown();
    combo->selectByUser(4);
    // Escape drops the choice made in the list even though item 4 is enabled; the same choice
    // confirmed with Return would stay.
    form->pressKey(vk::Escape);
    EXPECT_FALSE(combo->droppedDown());
    EXPECT_EQ(combo->itemIndex(), 1);
}

TEST_F(ComboTest, AnEnabledItemChosenInTheOpenListStays) {
    combo->setItemIndex(1);
    combo->dropDown();
    combo->selectByUser(5);
    form->pressKey(vk::Return);
    EXPECT_EQ(combo->itemIndex(), 5);
}

TEST_F(ComboTest, DeleteEmptiesAClosedComboAndIsPassedOnInAnOpenOne) {
    combo->setItemIndex(1);
    form->pressKey(vk::Delete);
    EXPECT_EQ(combo->itemIndex(), -1);
    EXPECT_EQ(changes, 1);  // emptied as a change like any other
    form->pressKey(vk::Delete);
    EXPECT_EQ(changes, 1);  // nothing left to empty
    combo->setItemIndex(1);
    bool sawDelete = false;
    // The flag is kept once set, so a later key event cannot hide that Delete reached the handler.
    combo->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) { sawDelete = sawDelete || k == vk::Delete; };
    combo->dropDown();
    form->pressKey(vk::Delete);
    EXPECT_TRUE(sawDelete);
    EXPECT_EQ(combo->itemIndex(), 1);
}

TEST_F(ComboTest, NoEnabledItemInTheWayRaises) {
    combo->SetItemDisabled(4, true);
    combo->SetItemDisabled(5, true);
    combo->setItemIndex(1);
    // Down walks off the end and falls back to the saved item, which is enabled.
    form->pressKey(vk::Down);
    EXPECT_EQ(combo->itemIndex(), 1);
    // An item that became disabled under the selection cannot be kept.
    combo->SetItemDisabled(1, true);
    combo->SetItemDisabled(0, true);
    // Now all six items are disabled, so neither the walk down nor the fallback to the saved item
    // finds a place, and the key raises UiError instead of leaving a disabled item selected.
    KeyCode k = vk::Down;
    EXPECT_THROW(combo->keyDown(k, shift::None), UiError);
}

TEST_F(ComboTest, DisabledFlagsGrowOnlyWhenDisabling) {
    TqxCombobox* c = form->add<TqxCombobox>("c2");
    c->setItems({"a", "b", "c"});
    // An index past the last item is ignored and reads back as not disabled.
    c->SetItemDisabled(5, true);  // no such item
    EXPECT_FALSE(c->IsItemDisabled(5));
    c->SetItemDisabled(1, false);
    EXPECT_FALSE(c->IsItemDisabled(1));
    c->SetItemDisabled(2, true);
    EXPECT_TRUE(c->IsItemDisabled(2));
    EXPECT_FALSE(c->IsItemDisabled(0));
    // Loading again forgets the flags, so item 2 is enabled once more.
    c->Loaded();
    EXPECT_FALSE(c->IsItemDisabled(2));
}

TEST_F(ComboTest, TheListShowsAtMostTwentyRows) {
    TqxCombobox* small = form->add<TqxCombobox>("small");
    small->setItems({"1", "2", "3", "4", "5"});
    small->setFocus();
    EXPECT_EQ(small->dropDownRows(), 5);
    TqxCombobox* big = form->add<TqxCombobox>("big");
    std::vector<std::string> items;
    for (int i = 0; i < 50; ++i) items.push_back(std::to_string(i));
    big->setItems(items);
    big->setFocus();
    // Fifty items are capped at 20 rows, while a shorter list gets one row per item.
    EXPECT_EQ(big->dropDownRows(), 20);
}

TEST(csCustomPanel, ReadingTheCaptionBlanksTheVisibleText) {
    app().reset();
    TcsCustomPanel panel;
    panel.setText("Товар");
    // The caption is kept apart from the visible text: it reads back in full, while the text set
    // earlier has given way to a single space.
    panel.SetCaption("Код товара");
    EXPECT_EQ(panel.Caption(), "Код товара");
    EXPECT_EQ(panel.text(), " ");
    EXPECT_EQ(panel.BevelOuter, Bevel::Raised);
    EXPECT_EQ(panel.BevelWidth, 1);
}

class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // The handler writes into the fixture's members, so TearDown must put the former one back
        // before the fixture is destroyed.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            icons.push_back(r.icon);
            return 1;
        });
        form = app().createForm<Form>("frmDate");
        date = form->add<TcsDateTimeEdit>("edDate");
        other = form->add<Edit>("edt");
        form->show();
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        app().reset();
    }
    // Setting the text alone does not check it; moving the focus to the other edit does, which is
    // why the tests enter dates through this helper.
    void typeAndLeave(const std::string& text) {
        date->setFocus();
        date->setText(text);
        other->setFocus();
    }

    MessageHandler previousHandler;
    std::vector<std::string> messages;
    std::vector<int> icons;
    Form* form = nullptr;
    TcsDateTimeEdit* date = nullptr;
    Edit* other = nullptr;
};

TEST_F(DateEditTest, ClearedTextGivesBackThePreviousDateOrToday) {
    date->SetTextDate(::Variant(TDateTime::fromDate(2024, 3, 15)));
    typeAndLeave("");
    EXPECT_EQ(date->text(), "15.03.2024");
    // With no earlier date to return to, an emptied field takes today's date, and neither case
    // shows a message.
    date->SetTextDate(::Variant::null());
    typeAndLeave("");
    EXPECT_EQ(date->text(), FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DateEditTest, WithNullAllowedTheFieldStaysEmpty) {
    date->SetAllowNullValue(true);
    // Allowing null also shows in the buttons, of which there are then two.
    EXPECT_EQ(date->DateButtons().size(), 2u);
    date->SetTextDate(::Variant(TDateTime::fromDate(2024, 3, 15)));
    typeAndLeave("");
    EXPECT_EQ(date->text(), "");
    EXPECT_TRUE(date->TextDate().isNull());
}

TEST_F(DateEditTest, AnImpossibleDateIsReportedAndThePreviousValueRestored) {
    date->SetTextDate(::Variant(TDateTime::fromDate(2024, 3, 15)));
    // February has no 31st day, so the text is reported as typed and the field goes back to the
    // date it held.
    typeAndLeave("31.02.2020");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Введена неверная дата: 31.02.2020");
    EXPECT_EQ(icons[0], -1);  // the plain message box, not the information box
    EXPECT_EQ(date->text(), "15.03.2024");
}

TEST_F(DateEditTest, AValidDateIsKept) {
    typeAndLeave("01.09.2025");
    EXPECT_EQ(date->TextDate(), ::Variant(TDateTime::fromDate(2025, 9, 1)));
    EXPECT_TRUE(messages.empty());
}

} // namespace
