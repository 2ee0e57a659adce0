#include "platform/ui/Form.h"

#include "UiTestSupport.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

// A card with the keyboard rules cards use, built on the form's phases:
// Enter and Down/Up in edits move through the tab order, Down/Up on a
// button move in the dialog-key phase, Ctrl+Enter presses the OK button.
class CardForm : public Form {
public:
    explicit CardForm(Component* owner) : Form(owner) { setKeyPreview(true); }
    Button* okButton = nullptr;
    bool movedByDialogKey = false;
    std::vector<std::string>* log = nullptr;

    bool dialogKey(KeyCode key, ShiftState shift) override {
        if (log) log->push_back("dialog");
        movedByDialogKey = false;
        if (shift::keys(shift) == shift::None && (key == vk::Down || key == vk::Up) &&
            dynamic_cast<Button*>(activeControl())) {
            movedByDialogKey = true;
            selectNext(activeControl(), key == vk::Down, true);
            return false;  // the key goes on
        }
        return Form::dialogKey(key, shift);
    }

    void keyDown(KeyCode& key, ShiftState shift) override {
        if (log) log->push_back("form");
        ShiftState m = shift::keys(shift);
        Control* a = activeControl();
        if (key == vk::Return && m == shift::None && a && !dynamic_cast<Memo*>(a)) {
            auto* combo = dynamic_cast<ComboBox*>(a);
            if (!(combo && combo->droppedDown())) selectNext(a, true, true);
        } else if ((key == vk::Down || key == vk::Up) && m == shift::None && !movedByDialogKey &&
                   dynamic_cast<Edit*>(a) && !dynamic_cast<Memo*>(a)) {
            selectNext(a, key == vk::Down, true);
        } else if (key == vk::Return && m == shift::Ctrl && okButton && okButton->enabled() &&
                   okButton->visible()) {
            if (okButton->canFocus()) okButton->setFocus();
            if (modalResult() == mr::None) okButton->click();
            key = 0;
        }
        movedByDialogKey = false;
        Form::keyDown(key, shift);
    }
};

struct Card {
    CardForm* form;
    Edit *code, *name;
    ComboBox* kind;
    Memo* note;
    Button *ok, *cancel;
};

Card makeCard() {
    Card c;
    c.form = app().createForm<CardForm>("frmCard");
    c.code = c.form->add<Edit>("edtCode");
    c.name = c.form->add<Edit>("edtName");
    c.kind = c.form->add<ComboBox>("cbKind");
    c.kind->setItems({"Товар", "Услуга", "Тара"});
    c.kind->setStyle(ComboBox::Style::DropDownList);
    c.note = c.form->add<Memo>("mmNote");
    c.ok = c.form->add<Button>("BtnOk1");
    c.ok->setCaption("Ok");
    c.ok->setModalResult(mr::Ok);
    c.cancel = c.form->add<Button>("BtnCancel1");
    c.cancel->setCaption("Отмена");
    c.cancel->setModalResult(mr::Cancel);
    c.form->okButton = c.ok;
    // Tab order differs from creation order: the name comes first.
    c.name->setTabOrder(0);
    return c;
}


TEST_F(UiTest, EnterMovesThroughTheTabOrderAndWrapsAround) {
    Card c = makeCard();
    c.note->setTabStop(false);
    c.ok->setTabStop(false);
    c.cancel->setTabStop(false);
    c.form->show();
    EXPECT_EQ(c.form->activeControl(), c.name);  // first in tab order, not in creation order
    std::vector<Control*> seen;
    for (int i = 0; i < 4; ++i) {
        c.form->pressKey(vk::Return);
        seen.push_back(c.form->activeControl());
    }
    EXPECT_EQ(seen, (std::vector<Control*>{c.code, c.kind, c.name, c.code}));
    EXPECT_EQ(c.form->modalResult(), mr::None);
}

TEST_F(UiTest, EnterOnAFocusedButtonPressesItInsteadOfMovingOn) {
    Card c = makeCard();
    c.form->show();
    c.cancel->setFocus();
    c.form->pressKey(vk::Return);
    EXPECT_EQ(c.form->activeControl(), c.cancel);
    EXPECT_EQ(c.form->modalResult(), mr::Cancel);
}

TEST_F(UiTest, DownAndUpMoveBetweenEditsAndButtonsButChangeAClosedComboOnlyByItsOwnRules) {
    Card c = makeCard();
    c.form->show();
    c.form->pressKey(vk::Down);
    EXPECT_EQ(c.form->activeControl(), c.code);
    c.form->pressKey(vk::Up);
    EXPECT_EQ(c.form->activeControl(), c.name);
    // On a button the dialog-key phase moves exactly one control.
    c.ok->setFocus();
    c.form->pressKey(vk::Down);
    EXPECT_EQ(c.form->activeControl(), c.cancel);
    c.form->pressKey(vk::Up);
    EXPECT_EQ(c.form->activeControl(), c.ok);
    // A combo box takes the arrows itself.
    c.kind->setFocus();
    c.form->pressKey(vk::Down);
    EXPECT_EQ(c.form->activeControl(), c.kind);
    EXPECT_EQ(c.kind->itemIndex(), 0);
}

TEST_F(UiTest, EnterInAMemoOrAnOpenComboDoesNotLeaveIt) {
    Card c = makeCard();
    c.form->show();
    c.note->setFocus();
    c.form->typeText("строка");
    c.form->pressKey(vk::Return);
    EXPECT_EQ(c.form->activeControl(), c.note);
    EXPECT_EQ(c.note->text(), "строка\n");
    c.kind->setFocus();
    c.form->pressKey(vk::Down, shift::Alt);
    ASSERT_TRUE(c.kind->droppedDown());
    c.form->pressKey(vk::Down);
    c.form->pressKey(vk::Return);
    EXPECT_EQ(c.form->activeControl(), c.kind);
    EXPECT_FALSE(c.kind->droppedDown());
    EXPECT_EQ(c.kind->text(), "Товар");
}

TEST_F(UiTest, CtrlEnterReachesTheOkButton) {
    Card c = makeCard();
    int clicks = 0;
    c.ok->OnClick = [&](Component*) { ++clicks; };
    c.form->show();
    c.form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(c.form->activeControl(), c.ok);
    EXPECT_EQ(c.form->modalResult(), mr::Ok);
    // With a result already set the button is not pressed again.
    c.form->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, KeysPassTheDialogPhaseThenThePreviewThenTheControl) {
    Card c = makeCard();
    std::vector<std::string> log;
    c.form->log = &log;
    c.code->OnKeyDown = [&](Component*, KeyCode&, ShiftState) { log.push_back("control"); };
    c.form->show();
    c.code->setFocus();
    c.form->pressKey(vk::Left);  // an edit takes arrows: no dialog phase
    EXPECT_EQ(log, (std::vector<std::string>{"form", "control"}));
    log.clear();
    c.form->pressKey(vk::Return);  // Enter is a dialog key for an edit
    EXPECT_EQ(log, (std::vector<std::string>{"dialog", "form", "control"}));
    // The key reached the edit that had the focus, although the focus moved on.
    EXPECT_EQ(c.form->activeControl(), c.kind);
}

TEST_F(UiTest, TabSkipsControlsWithoutTabStopAndShiftTabGoesBack) {
    Card c = makeCard();
    c.code->setTabStop(false);
    c.form->show();
    c.form->pressKey(vk::Tab);
    EXPECT_EQ(c.form->activeControl(), c.kind);
    c.form->pressKey(vk::Tab, shift::Shift);
    EXPECT_EQ(c.form->activeControl(), c.name);
    // Disabled and hidden controls are skipped too.
    c.kind->setEnabled(false);
    c.note->setVisible(false);
    c.form->pressKey(vk::Tab);
    EXPECT_EQ(c.form->activeControl(), c.ok);
}

TEST_F(UiTest, FocusChangesRunExitThenEnter) {
    Card c = makeCard();
    std::vector<std::string> log;
    c.name->OnExit = [&](Component*) { log.push_back("exit name"); };
    c.code->OnEnter = [&](Component*) { log.push_back("enter code"); };
    c.form->show();
    c.code->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit name", "enter code"}));
    EXPECT_THROW(c.form->add<Label>("lbl")->setFocus(), UiError);
}

TEST_F(UiTest, AFormAlreadyOpenTakesTheFocusItselfAndBecomesTheActiveOne) {
    auto* list = app().createForm<Form>("frmList");
    list->show();
    auto* other = app().createForm<Form>("frmOther");
    other->show();
    ASSERT_EQ(app().activeForm(), other);
    // A second call for a window that is open brings it to the front.
    EXPECT_NO_THROW(list->setFocus());
    EXPECT_EQ(app().activeForm(), list);
    list->hide();
    EXPECT_THROW(list->setFocus(), UiError);
}

TEST_F(UiTest, EnterPressesTheFocusedButtonOrTheDefaultOneAndEscTheCancelButton) {
    auto* f = app().createForm<Form>("frmAsk");
    auto* e = f->add<Edit>("e");
    auto* yes = f->add<Button>("yes");
    yes->setModalResult(mr::Yes);
    yes->setDefault(true);
    auto* no = f->add<Button>("no");
    no->setModalResult(mr::No);
    no->setCancel(true);
    app().responder().whenShown("frmAsk").key(vk::Return);
    EXPECT_EQ(f->showModal(), mr::Yes);
    app().responder().whenShown("frmAsk").key(vk::Escape);
    EXPECT_EQ(f->showModal(), mr::No);
    app().responder().whenShown("frmAsk").action([&](Form&) { no->setFocus(); }).key(vk::Return);
    EXPECT_EQ(f->showModal(), mr::No);
    (void)e;
}

TEST_F(UiTest, AQueuedAnswerClosesAModalFormWithItsResult) {
    Card c = makeCard();
    app().responder().whenShown("frmCard").type("Гвозди").key(vk::Return).type("12").key(vk::Return, shift::Ctrl);
    EXPECT_EQ(c.form->showModal(), mr::Ok);
    EXPECT_EQ(c.name->text(), "Гвозди");
    EXPECT_EQ(c.code->text(), "12");
    EXPECT_FALSE(c.form->visible());
    app().responder().whenShown("FRMCARD").result(mr::Cancel);
    EXPECT_EQ(c.form->showModal(), mr::Cancel);
}

TEST_F(UiTest, AnUnansweredModalFormFailsWithItsName) {
    Card c = makeCard();
    try {
        c.form->showModal();
        FAIL() << "no error";
    } catch (const UnansweredError& e) {
        EXPECT_NE(std::string(e.what()).find("frmCard"), std::string::npos);
    }
    EXPECT_FALSE(c.form->visible());
    // Queued steps that never close the form fail the same way.
    app().responder().whenShown("frmCard").type("x");
    EXPECT_THROW(c.form->showModal(), UnansweredError);
}

TEST_F(UiTest, CloseQueryKeepsAModalFormOpen) {
    Card c = makeCard();
    bool allow = false;
    c.form->OnCloseQuery = [&](Component*, bool& can) { can = allow; };
    app().responder().whenShown("frmCard").key(vk::Return, shift::Ctrl).action([&](Form& f) {
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(f.modalResult(), mr::None);  // refused: back to no result
        allow = true;
    }).key(vk::Return, shift::Ctrl);
    EXPECT_EQ(c.form->showModal(), mr::Ok);
}

TEST_F(UiTest, FormEventsRunInTheirOrder) {
    std::vector<std::string> log;
    auto* other = app().createForm<Form>("frmOther");
    other->OnDeactivate = [&](Component*) { log.push_back("other deactivate"); };
    other->show();
    auto* f = app().make<Form>("frmMain");
    f->OnCreate = [&](Component*) { log.push_back("create"); };
    f->OnShow = [&](Component*) { log.push_back("show"); };
    f->OnActivate = [&](Component*) { log.push_back("activate"); };
    f->OnClose = [&](Component*, CloseAction& a) {
        log.push_back("close");
        a = CloseAction::Free;
    };
    f->created();
    f->show();
    EXPECT_EQ(app().activeForm(), f);
    EXPECT_EQ(app().openForms().size(), 2u);
    f->close();
    EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "other deactivate", "activate", "close"}));
    EXPECT_NE(app().findForm("frmMain"), nullptr);
    app().processMessages();  // a form closed with Free goes with the next messages
    EXPECT_EQ(app().findForm("frmMain"), nullptr);
}

TEST_F(UiTest, AFormOfTheNameOfOneReleasedCanBeMadeBeforeTheMessagesFreeIt) {
    auto* first = app().createForm<Form>("frmChooser");
    first->OnClose = [](Component*, CloseAction& a) { a = CloseAction::Free; };
    first->show();
    first->close();
    // Closing one window and opening the next of the same name in the same
    // handler must not fail on the name the first still holds.
    Form* second = nullptr;
    ASSERT_NO_THROW(second = app().createForm<Form>("frmChooser"));
    EXPECT_EQ(app().findForm("frmChooser"), second);
    EXPECT_EQ(app().findComponent("frmChooser"), second);
    app().processMessages();
    EXPECT_EQ(app().findForm("frmChooser"), second);
    second->free();
}

TEST_F(UiTest, MenuShortcutsComeBeforeTheDialogPhase) {
    Card c = makeCard();
    auto* menu = c.form->make<PopupMenu>("pm");
    int added = 0;
    menu->add("Добавить", textToShortCut("Ins"), [&](Component*) { ++added; });
    auto* off = menu->add("Фильтр выключить", textToShortCut("Ctrl+F6"));
    off->setEnabled(false);
    c.code->setPopupMenu(menu);
    c.form->show();
    c.code->setFocus();
    c.form->pressKey(vk::Insert);
    EXPECT_EQ(added, 1);
    c.name->setFocus();
    c.form->pressKey(vk::Insert);  // the menu belongs to another control
    EXPECT_EQ(added, 1);
}

TEST_F(UiTest, FreeingTheFocusedControlLeavesTheFormWithoutActiveControl) {
    Card c = makeCard();
    c.form->show();
    c.code->setFocus();
    c.code->free();
    EXPECT_EQ(c.form->activeControl(), nullptr);
    c.form->pressKey(vk::Tab);
    EXPECT_EQ(c.form->activeControl(), c.name);
}

TEST_F(UiTest, AControlIsFoundByNameAndChangedThroughItsProperties) {
    Card c = makeCard();
    auto* panel = c.form->add<Panel>("pnlPrice");
    auto* price = panel->add<NumberEdit>("PRICE");
    Control* found = c.form->findControl("price");
    ASSERT_EQ(found, price);
    EXPECT_EQ(c.form->findComponent("Price"), price);  // the form owns it
    found->setProperty("DecimalPlaces", 2);
    found->setProperty("Value", "12.345");
    found->setProperty("ENABLED", "False");
    EXPECT_EQ(price->text(), "12.35");
    EXPECT_FALSE(price->enabled());
    EXPECT_EQ(found->property("Value").asDouble(), 12.35);
    EXPECT_EQ(c.form->property("ModalResult").asIntOr(), 0);
}


// A form whose own members are gone once its destructor has run.
class MemberForm : public Form {
public:
    explicit MemberForm(Component* owner) : Form(owner) {}
    ~MemberForm() override { whole = false; }
    bool whole = true;
};

// Notes whether its form was marked as going when it was freed.
class WatchingButton : public Button {
public:
    explicit WatchingButton(Component* owner, bool* formGoing) : Button(owner), formGoing_(formGoing) {}
    ~WatchingButton() override {
        if (Form* f = form()) *formGoing_ = f->destroying();
    }

private:
    bool* formGoing_;
};


TEST_F(UiTest, OnDestroySeesTheWholeFormAndItsControlsSeeItGoing) {
    enum class Way { Free, Owner, MadeAlone };
    for (Way way : {Way::Free, Way::Owner, Way::MadeAlone}) {
        bool wholeInHandler = false, goingInHandler = false, formGoing = false;
        FormPtr<MemberForm> alone;
        MemberForm* f = nullptr;
        if (way == Way::MadeAlone) {
            alone = makeForm<MemberForm>(nullptr);
            f = alone.get();
        } else {
            f = app().createForm<MemberForm>("frmMember");
        }
        f->add<WatchingButton>("btnWatch", &formGoing);
        f->OnDestroy = [&](Component* c) {
            wholeInHandler = static_cast<MemberForm*>(c)->whole;
            goingInHandler = c->destroying();
        };
        if (way == Way::Owner) app().reset();
        else if (way == Way::Free) f->free();
        else alone.reset();
        const int w = static_cast<int>(way);
        EXPECT_TRUE(wholeInHandler) << w;
        EXPECT_TRUE(goingInHandler) << w;
        EXPECT_TRUE(formGoing) << w;
    }
}

}  // namespace
