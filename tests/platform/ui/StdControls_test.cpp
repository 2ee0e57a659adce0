/*
 * Puts the standard controls on a form, drives them with keys, typed text, clicks and direct
 * setters, and compares their text, selection, index and event counts. The fixture creates a form;
 * a test adds its controls, sets them up and calls show() before it sends keys or clicks. Much of
 * the text is Cyrillic, so lengths and positions are in characters, not UTF-8 bytes. The colour
 * dialog runner and the text measurer outlive a control, so the tests that replace them put the
 * earlier one back at the end.
 */
#include "platform/ui/StdControls.h"

#include "platform/ui/Dialogs.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

// The form is created but not shown, so a test can add and configure its controls first.
struct Controls : UiTest {
    Form* form = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        form = app().createForm<Form>("frm");
    }
};

TEST_F(Controls, AnEditAppliesCaseLengthAndReadOnlyToTyping) {
    auto* e = form->add<Edit>("e");
    int changes = 0;
    e->OnChange = [&](Component*) { ++changes; };
    e->setCharCase(CharCase::Upper);
    e->setMaxLength(5);
    form->show();
    // Six characters are typed. The "1" is refused because five are already in, and a refused
    // character fires no OnChange, so the count is 5. The limit is in characters: "ЁЛКА-" is five
    // of them but nine bytes of UTF-8.
    form->typeText("ёлка-1");
    EXPECT_EQ(e->text(), "ЁЛКА-");
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(e->modified());
    form->pressKey(vk::Back);
    EXPECT_EQ(e->text(), "ЁЛКА");
    e->setReadOnly(true);
    form->typeText("x");
    EXPECT_EQ(e->text(), "ЁЛКА");
    // Read-only also holds for text offered in one piece, not just for typed keys.
    EXPECT_FALSE(e->acceptUserText("abc"));
}

TEST_F(Controls, AMaskEditFillsItsBlanksAndKeepsLiterals) {
    auto* d = form->add<MaskEdit>("d");
    // The text of an unfilled mask is not an empty string: it holds the blanks and the literals.
    // That is why isEmpty() is asked here instead of comparing text() with "".
    d->setEditMask("!99/99/0000;1;_");
    EXPECT_EQ(d->text(), "__/__/____");
    EXPECT_TRUE(d->isEmpty());
    d->setEditMask("##.##.####");
    form->show();
    // The digits step over the literal dots, so the person types no separators. The mask checks
    // characters, not dates, so 31 February is accepted here.
    form->typeText("3102x2020");  // the letter is refused
    EXPECT_EQ(d->text(), "31.02.2020");
    // Backspace turns the last digit into a blank again instead of shortening the text, so the
    // literals keep their places.
    form->pressKey(vk::Back);
    EXPECT_EQ(d->text(), "31.02.202_");
}

TEST_F(Controls, ANumberEditKeepsItsDecimalsAndMoneyExactly) {
    auto* n = form->add<NumberEdit>("n");
    n->setDecimalPlaces(2);
    EXPECT_FALSE(n->value().has_value());
    EXPECT_EQ(n->valueOr0(), 0.0);
    n->setValue(12.5);
    EXPECT_EQ(n->text(), "12.50");
    // A comma is read as the decimal separator too. The scaled value counts ten-thousandths, so
    // 0.1 is 1000.
    n->setText("0,1");
    EXPECT_EQ(n->valueScaled4(), 1000);
    // -1234567 ten-thousandths is -123.4567. The two decimals shown are cut, not rounded: rounding
    // would give -123.46.
    n->setValueScaled4(-1234567);
    EXPECT_EQ(n->text(), "-123.45");
    n->setText("");
    n->setMinValue(0);
    form->show();
    // The minus is refused because the minimum is 0, the comma goes in as a point, and the second
    // separator is dropped while the 7 after it is kept: "1.57".
    form->typeText("-1,5.7");  // no minus with a zero minimum, one separator
    EXPECT_EQ(n->text(), "1.57");
}

TEST_F(Controls, ADateEditReadsOnlyRealDates) {
    using namespace std::chrono;
    auto* d = form->add<DateTimeEdit>("d");
    d->setText("29.02.2024");
    ASSERT_TRUE(d->value());
    EXPECT_EQ(year_month_day{floor<days>(*d->value())}, 2024y / February / 29d);
    // Text in the right shape but naming no calendar day gives no value; it is not moved on to 2
    // March. Unfilled blanks give no value either.
    d->setText("31.02.2020");
    EXPECT_FALSE(d->value());
    d->setText("__.__.____");
    EXPECT_FALSE(d->value());
    d->setKind(DateTimeEdit::Kind::DateTime);
    d->setValue(sys_days{2024y / March / 5d} + hours{7} + minutes{5});
    EXPECT_EQ(d->text(), "05.03.2024 07:05:00");
}

TEST_F(Controls, AComboBoxChangesOnlyByThePersonAndRestoresOnEscape) {
    auto* c = form->add<ComboBox>("c");
    c->setStyle(ComboBox::Style::DropDownList);
    c->setItems({"До целых", "До десятых", "До сотых"});
    int changes = 0;
    c->OnChange = [&](Component*) { ++changes; };
    // Setting the index from code changes the text but fires no OnChange.
    c->setItemIndex(1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(c->text(), "До десятых");
    form->show();
    c->setFocus();
    form->pressKey(vk::F4);
    EXPECT_TRUE(c->droppedDown());
    EXPECT_TRUE(c->wantsKey(vk::Escape, 0));
    // Moving in the open list changes the index at once, so Escape has to bring back the index the
    // list was opened with, here 1.
    form->pressKey(vk::Down);
    EXPECT_EQ(c->itemIndex(), 2);
    form->pressKey(vk::Escape);
    EXPECT_FALSE(c->droppedDown());
    EXPECT_EQ(c->itemIndex(), 1);
    form->typeText("д");  // the next item starting with the letter
    EXPECT_EQ(c->itemIndex(), 2);
    // Three steps by the person changed the index: Down (1 to 2), Escape (back to 1) and the
    // letter (1 to 2). Going back on Escape counts as a change as well.
    EXPECT_EQ(changes, 3);
}

TEST_F(Controls, ALookupComboGivesTheKeyOfItsItem) {
    auto* c = form->add<LookupComboBox>("c");
    c->setList({"Товар", "Услуга"}, {10, 20});
    c->setKeyValue(20);
    EXPECT_EQ(c->text(), "Услуга");
    EXPECT_EQ(c->keyValue().asIntOr(), 20);
    // A key that is not in the list is not remembered: the combo ends with no item, and its key
    // reads back as empty.
    c->setKeyValue(99);
    EXPECT_EQ(c->itemIndex(), -1);
    EXPECT_TRUE(c->keyValue().isEmpty());
}

TEST_F(Controls, CheckBoxesRadioGroupsAndListsAnswerTheirKeys) {
    auto* ch = form->add<CheckBox>("ch");
    auto* rg = form->add<RadioGroup>("rg");
    rg->setItems({"Приход", "Расход"});
    auto* lb = form->add<ListBox>("lb");
    lb->setItems({"a", "b", "c"});
    int clicks = 0;
    ch->OnClick = [&](Component*) { ++clicks; };
    form->show();
    ch->setFocus();
    form->pressKey(vk::Space);
    EXPECT_TRUE(ch->checked());
    // With the grayed state allowed, Space goes from checked to grayed rather than to unchecked.
    // Both presses count as clicks.
    ch->setAllowGrayed(true);
    form->pressKey(vk::Space);
    EXPECT_EQ(ch->state(), CheckState::Grayed);
    EXPECT_EQ(clicks, 2);
    rg->setFocus();
    form->pressKey(vk::Down);
    form->pressKey(vk::Down);
    EXPECT_EQ(rg->itemIndex(), 1);
    lb->setFocus();
    // In a list box the keys move the selection along with the current item.
    form->pressKey(vk::End);
    EXPECT_EQ(lb->itemIndex(), 2);
    EXPECT_TRUE(lb->selected(2));
}

TEST_F(Controls, AButtonEditReportsWhichButtonWasPressed) {
    auto* b = form->add<ButtonEdit>("b");
    b->setButtonCaptions({"...", "X"});
    int pressed = -1;
    b->OnButtonClick = [&](Component*, int i) { pressed = i; };
    b->clickButton(1);
    // The handler gets the button's index, counted from 0, so 1 is the "X".
    EXPECT_EQ(pressed, 1);
    // A picture button with its own hint, hidden and shown again.
    int clear = b->addButton({"", "CSBBCANCEL", -1, "Очистить поле"});
    EXPECT_EQ(b->buttons()[clear].hint, "Очистить поле");
    b->setButtonVisible(clear, false);
    // A click on a hidden button reports nothing, so the value from the earlier click is still
    // there. The same holds below for a disabled edit.
    b->clickButton(clear);
    EXPECT_EQ(pressed, 1);
    b->setButtonVisible(clear, true);
    b->clickButton(clear);
    EXPECT_EQ(pressed, clear);
    b->setEnabled(false);
    b->clickButton(0);
    EXPECT_EQ(pressed, clear);
}

TEST_F(Controls, ADateCalendarDropsDownAndGivesTheDayPicked) {
    using namespace std::chrono;
    auto* d = form->add<DateTimeEdit>("d");
    d->setValue(sys_days{2024y / March / 15d});
    int closed = 0;
    d->OnCloseUp = [&](Component*) { ++closed; };
    form->show();
    d->setFocus();
    form->pressKey(vk::F4);
    EXPECT_TRUE(d->calendarOpen());
    EXPECT_EQ(d->calendarDay(), sys_days{2024y / March / 15d});
    // Picking a day writes the text, closes the calendar and marks the edit as modified, as typing
    // would.
    d->pickDay(sys_days{2024y / April / 2d});
    EXPECT_EQ(d->text(), "02.04.2024");
    EXPECT_FALSE(d->calendarOpen());
    EXPECT_TRUE(d->modified());
    form->pressKey(vk::Down, shift::Alt);
    form->pressKey(vk::Escape);
    EXPECT_FALSE(d->calendarOpen());
    // The two closings are the one by pickDay() and the one by Escape, after Alt+Down had opened
    // the calendar a second time.
    EXPECT_EQ(closed, 2);
    // Only the buttons the edit offers act: Clear is not among the plain edit's.
    d->openCalendar();
    d->pressCalendarButton(DateTimeEdit::CalendarButton::Clear);
    EXPECT_EQ(d->text(), "02.04.2024");
    d->pressCalendarButton(DateTimeEdit::CalendarButton::Today);
    // Today gives the start of the day with no time of day in it.
    EXPECT_EQ(d->value(), sys_seconds{floor<days>(system_clock::now())});
}

TEST_F(Controls, AColourComboOffersTheClassicColoursAndAnyOther) {
    auto* c = form->add<ColorComboBox>("c");
    // Sixteen named colours and, last, the entry for any other colour, which customIndex() points
    // at.
    EXPECT_EQ(c->items().size(), 17u);
    EXPECT_EQ(c->items()[9], "Красный");
    EXPECT_FALSE(c->selectedColor());
    c->setSelectedColor(color::Red);
    EXPECT_EQ(c->itemIndex(), 9);
    // A colour of its own joins the list.
    c->setSelectedColor(0xF3F3F3);
    // The new colour goes in before the entry for any other colour, at index 16, and so pushes
    // that entry from 16 to 17. Ask customIndex() again after a colour has joined.
    EXPECT_EQ(c->items()[16], "#F3F3F3");
    EXPECT_EQ(c->customIndex(), 17);
    // The runner stands in for the dialog: it puts its choice in the request and returns true for
    // OK. The earlier runner is kept to be put back below.
    auto previous = setColorDialogRunner([](ColorDialogRequest& r) {
        r.color = 0x102030;
        return true;
    });
    c->selectByUser(c->customIndex());
    EXPECT_EQ(c->selectedColor(), Color(0x102030));
    // A cancelled dialog leaves the combo with no colour, not with the one chosen before. The
    // empty ColorValue at the end follows from this.
    setColorDialogRunner([](ColorDialogRequest&) { return false; });
    c->selectByUser(c->customIndex());
    EXPECT_FALSE(c->selectedColor());
    setColorDialogRunner(previous);
    // Without names the items stay in the list and just their texts become empty, so the indexes
    // still hold.
    c->setShowNames(false);
    EXPECT_EQ(c->items()[0], "");
    EXPECT_EQ(c->property("ColorValue").isEmpty(), true);
}

TEST_F(Controls, AMemoEditsAtItsCaretFindsAndUsesTheClipboard) {
    auto* m = form->add<Memo>("m");
    m->setLines({"Первая строка", "вторая СТРОКА", "третья"});
    form->show();
    m->setFocus();
    // The plain memo counts column and line from 0, column first: (6, 1) is right after "вторая".
    // The inserted line break splits that line, and its rest, " СТРОКА", follows the inserted "и".
    m->setCaret(6, 1);
    EXPECT_EQ(m->caretX(), 6);
    EXPECT_EQ(m->caretY(), 1);
    m->insertText(" новая\nи");
    EXPECT_EQ(m->lines()[1], "вторая новая");
    EXPECT_EQ(m->lines()[2], "и СТРОКА");
    EXPECT_EQ(m->caretY(), 2);
    // Case is ignored, Cyrillic too; the found text is selected.
    m->setCaret(0, 0);
    EXPECT_TRUE(m->find("строка"));
    EXPECT_EQ(m->selText(), "строка");
    EXPECT_TRUE(m->find("строка"));
    EXPECT_EQ(m->selText(), "СТРОКА");
    // The search goes on from the last match and does not wrap round, so the third call finds
    // nothing.
    EXPECT_FALSE(m->find("строка"));
    EXPECT_TRUE(m->find("первая", false, false));
    EXPECT_EQ(m->caretY(), 0);
    EXPECT_EQ(m->replaceAll("строка", "линия"), 2);
    EXPECT_EQ(m->lines()[0], "Первая линия");
    // Copy and paste through the keys.
    m->setCaret(0, 0);
    form->pressKey(vk::End, shift::Shift);
    EXPECT_EQ(m->selText(), "Первая линия");
    form->pressKey('C', shift::Ctrl);
    EXPECT_EQ(app().clipboardText(), "Первая линия");
    // Ctrl+End also drops the selection, so Enter adds a line at the end instead of replacing the
    // first one.
    form->pressKey(vk::End, shift::Ctrl);
    form->pressKey(vk::Return);
    form->pressKey('V', shift::Ctrl);
    EXPECT_EQ(m->lines().back(), "Первая линия");
}

TEST_F(Controls, AMemoKeepsLinesAndTakesEnterAndTabOnlyWhenAsked) {
    auto* m = form->add<Memo>("m");
    m->setLines({"первая", "вторая"});
    EXPECT_EQ(m->text(), "первая\nвторая");
    EXPECT_EQ(m->lineCount(), 2);
    EXPECT_TRUE(m->wantsKey(vk::Return, 0));
    EXPECT_FALSE(m->wantsKey(vk::Tab, 0));
    m->setWantReturns(false);
    EXPECT_FALSE(m->wantsKey(vk::Return, 0));
}

TEST_F(Controls, LabelsMeasureTheirTextRoughlyWithoutAScreen) {
    auto* l = form->add<Label>("l");
    l->setCaption("одна строка");
    int w1 = l->textWidth();
    l->setCaption("одна строка подлиннее\nи вторая");
    EXPECT_GT(l->textWidth(), w1);
    EXPECT_GT(l->textHeight(), 20);
    EXPECT_FALSE(l->canFocus());
}

// With a measurer installed (a presenter's), a label measures with it and
// an auto-sized one grows to its text: to the right, to the left when
// right-aligned, both ways when centred; never smaller, never when it wraps
// or its AutoSize is off.
TEST_F(Controls, AnAutoSizedLabelGrowsToItsMeasuredText) {
    // One character is as wide as the font size and a line twice as high, which makes the expected
    // bounds easy to work out.
    const TextExtentMeasurer saved = setTextExtentMeasurer([](const Font& f, std::string_view text) {
        return TextExtent{int(utf8Length(text)) * f.size, 2 * f.size};
    });
    struct Case {
        Alignment align;
        bool autoSize, wordWrap;
        const char* text;
        Rect expected;
    };
    // At font size 8 the 13 characters measure 104 by 16. Left keeps x at 100; right keeps the
    // right edge at 165, so x is 165 - 104 = 61; centred moves x by half the growth of 39, cut to
    // 19, to 81. The height stays 17 because 16 is less, and "коротко" needs just 56 of the 65.
    const Case cases[] = {
        {Alignment::Left, true, false, "двенадцать бу", {100, 10, 104, 17}},
        {Alignment::Right, true, false, "двенадцать бу", {61, 10, 104, 17}},
        {Alignment::Center, true, false, "двенадцать бу", {81, 10, 104, 17}},
        {Alignment::Left, true, false, "коротко", {100, 10, 65, 17}},
        {Alignment::Left, false, false, "двенадцать бу", {100, 10, 65, 17}},
        {Alignment::Left, true, true, "двенадцать бу", {100, 10, 65, 17}},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* l = form->add<Label>("l" + std::to_string(++n));
        l->setAlignment(c.align);
        l->setAutoSize(c.autoSize);
        l->setWordWrap(c.wordWrap);
        // The bounds come before the caption, since it is the new caption that makes the label
        // grow from them.
        l->setBounds(100, 10, 65, 17);
        l->setCaption(c.text);
        EXPECT_EQ(l->bounds(), c.expected) << c.text << " " << int(c.align);
        EXPECT_EQ(l->textWidth(), int(utf8Length(c.text)) * 8);
    }
    // A larger font grows it again.
    auto* big = form->add<Label>("big");
    big->setCaption("слово");
    Font f = big->font();
    f.size = 14;
    big->setFont(f);
    EXPECT_EQ(big->width(), 70);
    EXPECT_EQ(big->height(), 28);
    setTextExtentMeasurer(saved);
}

TEST_F(Controls, EnteringAnEditSelectsItsTextSoTypingReplacesIt) {
    auto* a = form->add<Edit>("a");
    auto* b = form->add<Edit>("b");
    b->setText("старое");
    form->show();
    form->pressKey(vk::Tab);
    EXPECT_EQ(b->selText(), "старое");
    form->typeText("новое");
    EXPECT_EQ(b->text(), "новое");
    // The arguments are start and length. Replacing three characters of "новое" from position 1
    // leaves "ные" with the caret after the "ы".
    b->setSelection(1, 3);  // "ово"
    form->typeText("ы");
    EXPECT_EQ(b->text(), "ные");
    form->pressKey(vk::Back);
    EXPECT_EQ(b->text(), "не");
    // Without AutoSelect the caret stays where it was (after the "н").
    b->setAutoSelect(false);
    a->setFocus();
    b->setFocus();
    form->typeText("!");
    EXPECT_EQ(b->text(), "н!е");
}

TEST_F(Controls, CaretKeysAndDeleteEditInsideTheText) {
    auto* e = form->add<Edit>("e");
    e->setText("Молоко");
    e->setAutoSelect(false);
    form->show();
    form->pressKey(vk::Home);
    form->pressKey(vk::Delete);
    form->typeText("Х");
    EXPECT_EQ(e->text(), "Холоко");
    // Two steps right put the caret after "Хол", so Backspace takes the "л".
    form->pressKey(vk::Right);
    form->pressKey(vk::Right);
    form->pressKey(vk::Back);
    EXPECT_EQ(e->text(), "Хооко");
    form->pressKey(vk::End);
    form->pressKey(vk::Delete);  // nothing after the caret
    EXPECT_EQ(e->text(), "Хооко");
}

TEST_F(Controls, TheMouseTicksChoosesAndOpens) {
    auto* ch = form->add<CheckBox>("ch");
    ch->setBounds(0, 0, 100, 20);
    auto* lb = form->add<ListBox>("lb");
    lb->setBounds(0, 30, 100, 100);
    lb->setItems({"a", "b", "c", "d"});
    lb->setMultiSelect(true);
    auto* cb = form->add<ComboBox>("cb");
    cb->setBounds(0, 140, 100, 20);
    auto* rg = form->add<RadioGroup>("rg");
    rg->setBounds(120, 0, 100, 76);
    rg->setItems({"Приход", "Расход", "Перемещение"});
    form->show();
    form->clickAt(5, 5);
    EXPECT_TRUE(ch->checked());
    EXPECT_EQ(form->activeControl(), ch);
    // List rows are 16 high here and start at y = 30, so y = 48 is in row 1.
    form->clickAt(5, 30 + 16 + 2);  // the second row
    EXPECT_EQ(lb->itemIndex(), 1);
    // Shift selects the range from row 1 to row 3, and Ctrl then adds row 0 to it: four rows. A
    // second Ctrl+click on a selected row takes just that row out.
    form->clickAt(5, 30 + 3 * 16 + 2, shift::Shift);
    form->clickAt(5, 30 + 2, shift::Ctrl);
    EXPECT_EQ(lb->selCount(), 4);
    form->clickAt(5, 30 + 2 * 16 + 2, shift::Ctrl);
    EXPECT_FALSE(lb->selected(2));
    EXPECT_EQ(lb->selCount(), 3);
    form->clickAt(5, 145);
    EXPECT_TRUE(cb->droppedDown());
    form->clickAt(125, 16 + 2 * 19 + 5);  // the third of three rows under the caption
    EXPECT_EQ(rg->itemIndex(), 2);
}

}  // namespace
