#include "ui/base/FormKart.h"

#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// A control whose class name stands for one of the program's own editors
// (the code editor, a search edit) that keep Enter for themselves.
class NamedEdit : public Edit {
public:
    NamedEdit(Component* owner, std::string cls) : Edit(owner), cls_(std::move(cls)) {}
    // The form compares this name, so a plain Edit is enough to bring out the rule meant for
    // another class.
    std::string className() const override { return cls_; }

private:
    std::string cls_;
};

// A lookup list as the data-aware one calls itself.
class DbLookup : public LookupComboBox {
public:
    using LookupComboBox::LookupComboBox;
    std::string className() const override { return "TDBLookupComboBox"; }
};

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        form = app().createForm<TFormKart>("frmCard");
        // The order of these calls is the order in which focus moves: edtFirst, cbKind, mmNote,
        // chkFlag, BtnOk1, BtnCancel1, edtLast. Controls that a test adds follow after edtLast. A
        // control put in between would change the neighbours many tests expect.
        first = form->add<Edit>("edtFirst");
        combo = form->add<ComboBox>("cbKind");
        combo->setItems({"один", "два", "три"});
        combo->setItemIndex(0);
        memo = form->add<Memo>("mmNote");
        check = form->add<CheckBox>("chkFlag");
        ok = form->add<TBtnOk>("BtnOk1");
        cancel = form->add<TBtnCancel>("BtnCancel1");
        last = form->add<Edit>("edtLast");
        // Names the button that Ctrl+Enter clicks; the form does not pick one by class, as the
        // test with a null OkButton shows.
        form->OkButton = ok;
        ok->OnClick = [this](Component*) { ++okClicks; };
        // Shown last, with the controls in place, because a hidden card does not make a control
        // active.
        form->show();
    }
    void TearDown() override { app().reset(); }

    Control* active() const { return form->activeControl(); }
    // A lookup list "lcGroup" of two entries with the first one chosen.
    LookupComboBox* addGroupLookup() {
        auto* lc = form->add<DbLookup>("lcGroup");
        lc->setList({"a", "b"}, {qx::ui::Variant(int64_t(1)), qx::ui::Variant(int64_t(2))});
        lc->setItemIndex(0);
        return lc;
    }

    TFormKart* form = nullptr;
    Edit* first = nullptr;
    ComboBox* combo = nullptr;
    Memo* memo = nullptr;
    CheckBox* check = nullptr;
    TBtnOk* ok = nullptr;
    TBtnCancel* cancel = nullptr;
    Edit* last = nullptr;
    int okClicks = 0;
};

// The buttons bring their modal results with them but are neither default nor cancel button.
// Otherwise the platform could press them on a plain Enter or Esc, which the card wants for moving
// the focus and closing lists.
TEST_F(CardTest, ButtonsCarryTheirDefaults) {
    EXPECT_EQ(ok->modalResult(), mr::Ok);
    EXPECT_EQ(ok->caption(), "Ok");
    EXPECT_EQ(ok->glyph(), "CSBBOK");
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(cancel->modalResult(), mr::Cancel);
    EXPECT_EQ(cancel->caption(), "Отмена");
    EXPECT_EQ(cancel->glyph(), "CSBBCANCEL");
    EXPECT_FALSE(cancel->isCancel());
    // Key preview lets the form see a key before the active control, which the rules tested below
    // build on.
    EXPECT_TRUE(form->keyPreview());
    EXPECT_TRUE(form->showHint());
}

// Where Enter moves the focus and where it stays, with the form's own
// OnKeyDown still seeing the key.
TEST_F(CardTest, EnterMovesExceptInMemoGridAndOpenList) {
    int formSawEnter = 0;
    form->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) {
        if (k == vk::Return) ++formSawEnter;
    };
    // The event receives the control that is being left, not the one that gets the focus: leaving
    // edtFirst for the combo reports edtFirst.
    std::vector<Control*> seenBefore;
    form->OnBeforeEnterNext = [&](Component* c) { seenBefore.push_back(static_cast<Control*>(c)); };

    first->setFocus();
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), combo);
    EXPECT_EQ(formSawEnter, 1);
    ASSERT_EQ(seenBefore.size(), 1u);
    EXPECT_EQ(seenBefore[0], first);

    // An open list takes Enter: it chooses and the field is kept.
    combo->dropDown();
    // Down highlights entry 1 and Enter takes it. The same Enter must not also move the focus, so
    // it takes another press to reach the memo.
    form->pressKey(vk::Down);
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), combo);
    EXPECT_FALSE(combo->droppedDown());
    EXPECT_EQ(combo->itemIndex(), 1);
    // Closed, Enter leaves it.
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), memo);

    // The Enter that left the combo typed nothing into the memo; this one starts a line.
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), memo);
    EXPECT_EQ(memo->text(), "\n");

    auto* grid = form->add<DataGrid>("grdRows");
    grid->setFocus();
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), grid);

    for (const char* cls : {"TcsSyntaxMemo", "TqxIncrementalSearch", "TContextSearch"}) {
        auto* e = form->add<NamedEdit>({}, cls);
        e->setFocus();
        form->pressKey(vk::Return);
        EXPECT_EQ(active(), e) << cls;
    }
}

// The focused control is an ordinary Edit three levels below the grid, so looking at its own class
// or its direct parent is not enough: the form has to search up the chain of parents. Down stays
// too, though it would leave an Edit that stands on its own.
TEST_F(CardTest, EnterInAnInPlaceEditorOfTheProgramsGridStays) {
    auto* grid = form->add<NamedEdit>("grid", "TqxDBGrid");
    auto* site = grid->add<Panel>("site");
    auto* holder = site->add<Panel>("holder");
    auto* editor = holder->add<Edit>("inplace");
    editor->setFocus();
    form->pressKey(vk::Return);
    EXPECT_EQ(active(), editor);
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), editor);
}

// The focus moves to the button before the press is over, and still there is exactly one click.
// The modal result comes from the button's own setting.
TEST_F(CardTest, CtrlEnterClicksAnEnabledVisibleOkOnce) {
    first->setFocus();
    form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(form->modalResult(), mr::Ok);
    EXPECT_EQ(active(), ok);
}

// A result that is already set means the form is closing, so a click now would replace Cancel with
// Ok and run the handler needlessly.
TEST_F(CardTest, CtrlEnterDoesNotClickAgainOnceTheFormHasAResult) {
    first->setFocus();
    form->setModalResult(mr::Cancel);
    form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(active(), ok);  // the button still gets the focus
    EXPECT_EQ(form->modalResult(), mr::Cancel);
}

TEST_F(CardTest, CtrlEnterIgnoresADisabledOrHiddenOkAndAFormWithoutOne) {
    // Seen from the edit's own handler: if the form finds no usable button, it has to pass the key
    // on instead of swallowing it.
    bool keyReachedEdit = false;
    first->OnKeyDown = [&](Component*, KeyCode& k, ShiftState s) {
        if (k == vk::Return && s == shift::Ctrl) keyReachedEdit = true;
    };
    first->setFocus();
    ok->setEnabled(false);
    form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(keyReachedEdit);  // not consumed
    EXPECT_EQ(active(), first);

    ok->setEnabled(true);
    ok->setVisible(false);
    form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(okClicks, 0);

    // The button is made usable again, so the missing OkButton is the only thing left that can
    // prevent the click.
    ok->setVisible(true);
    form->OkButton = nullptr;
    form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(form->modalResult(), mr::None);
}

// Both the card and the platform have an arrow rule for buttons, and only one may act on a press.
// If both did, Down on OK would skip Cancel and land on edtLast.
TEST_F(CardTest, DownOnAButtonMovesExactlyOneControl) {
    ok->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), cancel);
    form->pressKey(vk::Up);
    EXPECT_EQ(active(), ok);
    form->pressKey(vk::Up);
    EXPECT_EQ(active(), check);
}

// A closed combo would by itself use the arrows to change its value. The card moves the focus
// instead, and the index must still be 1 after leaving in either direction, so that walking
// through the form alters no data.
TEST_F(CardTest, DownInAClosedComboMovesOnAndKeepsItsValue) {
    combo->setItemIndex(1);
    combo->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), memo);
    EXPECT_EQ(combo->itemIndex(), 1);
    combo->setFocus();
    form->pressKey(vk::Up);
    EXPECT_EQ(active(), first);
    EXPECT_EQ(combo->itemIndex(), 1);
    // Open, the list takes the arrow.
    combo->setFocus();
    combo->dropDown();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), combo);
    // With the list open the same key goes from entry 1 to entry 2 and the focus stays.
    EXPECT_EQ(combo->itemIndex(), 2);
}

TEST_F(CardTest, ArrowsMoveFromEditsAndCheckBoxesButNotFromAMemo) {
    first->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), combo);
    memo->setFocus();
    form->pressKey(vk::Down);
    // A memo needs the arrows to move between its own lines.
    EXPECT_EQ(active(), memo);
    last->setFocus();
    form->pressKey(vk::Up);
    EXPECT_EQ(active(), cancel);
    // A spin edit steps its value instead.
    auto* spin = form->add<SpinEdit>("seCount");
    spin->setValue(5);
    spin->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), spin);
    // Down lowers the value by one step, from 5 to 4, and must not also move the focus.
    EXPECT_EQ(spin->value(), 4);
}

// The code editor keeps plain Tab for itself; Ctrl+Tab leaves it, and only it.
TEST_F(CardTest, CtrlTabLeavesTheCodeEditor) {
    auto* code = form->add<NamedEdit>("mmScript", "TcsSyntaxMemo");
    // Added directly after the code editor, so it is the next stop when the focus leaves it.
    auto* after = form->add<Edit>("edtAfter");
    code->setFocus();
    form->pressKey(vk::Tab, shift::Ctrl);
    EXPECT_EQ(active(), after);
    last->setFocus();
    // The same keys in an ordinary edit change nothing, which shows that the exception is tied to
    // the editor's class name.
    form->pressKey(vk::Tab, shift::Ctrl);
    EXPECT_EQ(active(), last);
}

TEST_F(CardTest, EscClosesAnOpenLookupListWithoutTakingTheHighlightedEntry) {
    auto* lookup = form->add<NamedEdit>("x", "TEdit");  // keeps tab order simple
    (void)lookup;
    LookupComboBox* lc = addGroupLookup();
    lc->setFocus();
    lc->dropDown();
    form->pressKey(vk::Down);
    // The index already follows the highlight while the list is open. Esc therefore cannot just
    // close the list; it has to put back the 0 that was chosen before.
    EXPECT_EQ(lc->itemIndex(), 1);
    form->pressKey(vk::Escape);
    EXPECT_FALSE(lc->droppedDown());
    EXPECT_EQ(lc->itemIndex(), 0);
}

TEST_F(CardTest, LeavingTheFormClosesOpenLookupListsWithoutChoosing) {
    LookupComboBox* lc = addGroupLookup();
    lc->dropDown();
    // Moves the choice as a user would without confirming it, so deactivating the form has
    // something to undo.
    lc->selectByUser(1);
    form->deactivate();
    EXPECT_FALSE(lc->droppedDown());
    EXPECT_EQ(lc->itemIndex(), 0);
}

TEST_F(CardTest, AHookIsAskedFirstAndReplacesTheArrowRuleOfButtons) {
    // Two buttons, the second no tab stop: the card's own arrow rule goes to
    // the next tab stop round the form, the platform's to the next control.
    auto* btnA = form->add<Button>("btnA");
    auto* btnB = form->add<Button>("btnB");
    btnB->setTabStop(false);
    btnA->setFocus();
    form->pressKey(vk::Down);
    // Down passes over btnB, which is no tab stop, and goes on from the end of the form to its
    // first control.
    EXPECT_EQ(active(), first);

    std::vector<std::pair<Component*, KeyCode>> asked;
    // Returning true means that the hook has dealt with the key. The sender is the form, not the
    // focused control.
    form->OnDialogKey = [&](Component* sender, KeyCode k, ShiftState) {
        asked.emplace_back(sender, k);
        return k == vk::Tab;
    };
    // The hook lets Down go: the platform's own arrow handling runs.
    btnA->setFocus();
    form->pressKey(vk::Down);
    // Although the hook declined Down, the card's own arrow rule did not step in, otherwise
    // edtFirst would be active again. Having a hook at all switches that rule off.
    EXPECT_EQ(active(), btnB);
    // The hook takes Tab: no tab navigation.
    first->setFocus();
    form->pressKey(vk::Tab);
    EXPECT_EQ(active(), first);
    using Asked = std::vector<std::pair<Component*, KeyCode>>;
    // One call for each key press, so a handler with side effects is not run twice.
    EXPECT_EQ(asked, (Asked{{form, vk::Down}, {form, vk::Tab}}));
}

TEST_F(CardTest, AHookThatHandlesTabStopsTabNavigationButTheKeyGoesOn) {
    form->OnDialogKey = [](Component*, KeyCode k, ShiftState) { return k == vk::Tab; };
    std::vector<std::string> seen;
    form->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) {
        if (k == vk::Tab) seen.push_back("form");
    };
    first->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) {
        if (k == vk::Tab) seen.push_back("field");
    };
    first->setFocus();
    form->pressKey(vk::Tab);
    EXPECT_EQ(active(), first);
    // The hook stops the navigation only. The key still travels on, first to the form's handler
    // and then to the field's.
    EXPECT_EQ(seen, (std::vector<std::string>{"form", "field"}));
    // Without the arrow rule for buttons the platform's own arrow handling runs.
    ok->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(active(), cancel);
}

TEST_F(CardTest, HintBarGrowsOnceShowsTheFocusedHintAndShrinksOnce) {
    first->setHint("Наименование товара");
    int h = form->height();
    form->SetShowHintBar(true);
    ASSERT_NE(form->HintBar(), nullptr);
    int barHeight = form->HintBar()->height();
    // Setting the same value again must not grow the form a second time; the check below allows
    // for one bar height only.
    form->SetShowHintBar(true);
    EXPECT_EQ(form->height(), h + barHeight);
    // The hint is written when a control receives the focus, so the focus goes away and comes back
    // to edtFirst.
    combo->setFocus();
    first->setFocus();
    ASSERT_EQ(form->HintBar()->panels().size(), 1u);
    EXPECT_EQ(form->HintBar()->panels()[0].text, "Наименование товара");
    EXPECT_EQ(form->HintBar()->panels()[0].width, form->width());
    form->SetShowHintBar(false);
    form->SetShowHintBar(false);
    EXPECT_EQ(form->height(), h);
    // The bar is gone after switching it off, so a pointer taken earlier must not be used past
    // this point.
    EXPECT_EQ(form->HintBar(), nullptr);
}

TEST_F(CardTest, FocusChangesAndClicksReportTheActiveControl) {
    std::vector<Component*> seen;
    form->OnActiveControlChange = [&](Component* c) { seen.push_back(c); };
    combo->setFocus();
    // A click on the form itself reports the active control again although it has not changed,
    // hence the combo twice.
    form->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], combo);
    EXPECT_EQ(seen[1], combo);
    // A failing handler never escapes the form's focus handling.
    form->OnActiveControlChange = [](Component*) { throw std::runtime_error("handler"); };
    // The handler runs within the focus change. Its exception has to be caught there, and the
    // focus must still arrive at the memo.
    EXPECT_NO_THROW(memo->setFocus());
    EXPECT_EQ(active(), memo);
}

TEST_F(CardTest, SetFocusRestoresAMinimisedForm) {
    form->setWindowState(WindowState::Minimized);
    form->SetFocus();
    EXPECT_EQ(form->windowState(), WindowState::Normal);
}

// The call to set the focus reports success, but a form that was not shown gets no active control
// and fires no event. Handlers thus do not run while a card is still being filled.
TEST(FormKartHidden, AHiddenFormIgnoresFocusChanges) {
    app().reset();
    auto* form = app().createForm<TFormKart>("frmHidden");
    auto* e = form->add<Edit>("e");
    int changes = 0;
    form->OnActiveControlChange = [&](Component*) { ++changes; };
    EXPECT_TRUE(form->setFocusedControl(e));
    EXPECT_EQ(form->activeControl(), nullptr);
    EXPECT_EQ(changes, 0);
    app().reset();
}

} // namespace
