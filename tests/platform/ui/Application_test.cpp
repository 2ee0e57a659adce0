/*
 * Drives the application object the way a user and the message loop would: message boxes, modal
 * forms, posted messages, timers, form tracking and mouse input. A modal call takes its result
 * from answers or scripts queued on the responder, or from defaults once the mode is unattended,
 * so whatever it needs must be set up before the call. The mouse tests share a fixture that lays
 * out two panels and a button at fixed places and logs their events as strings. Coordinates in
 * those strings are relative to the control that hears the event, not to the form.
 */
#include "platform/ui/Application.h"

#include "UiTestSupport.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

// The default is given as a position counted from zero, not as a result. Position 1 is the second
// button, whose result is 2, and 2 is what the unattended test expects back.
MessageBoxRequest question() {
    MessageBoxRequest r;
    r.kind = BoxKind::Question;
    r.caption = "Внимание!";
    r.text = "Удалить запись?";
    r.buttons = {{"Да", 1, false}, {"Нет", 2, true}};
    r.defaultButton = 1;
    return r;
}

// Answers are used up in the order they were queued, one per box. The first names a result, the
// second a caption, which is turned into the result of the button that bears it. The log line
// holds caption and text but not the chosen button.
TEST_F(UiTest, QueuedAnswersDecideMessageBoxesInOrder) {
    app().responder().answerBox(1);
    app().responder().answerBoxWith("Нет");
    EXPECT_EQ(app().messageBox(question()), 1);
    EXPECT_EQ(app().messageBox(question()), 2);
    EXPECT_EQ(app().responder().pendingBoxAnswers(), 0u);
    EXPECT_EQ(app().responder().log().back(), "Внимание!: Удалить запись?");
}

TEST_F(UiTest, AnUnansweredBoxFailsWithItsText) {
    try {
        app().messageBox(question());
        // Reached when messageBox returns instead of throwing. FAIL() records the failure and
        // leaves the test at once, so the second half does not run.
        FAIL();
    } catch (const UnansweredError& e) {
        EXPECT_NE(std::string(e.what()).find("Удалить запись?"), std::string::npos);
    }
    // An answer that matches no button of the box counts as no answer: the call throws the same
    // error and does not fall back to the default button.
    app().responder().answerBoxWith("Может быть");
    EXPECT_THROW(app().messageBox(question()), UnansweredError);
}

TEST_F(UiTest, UnattendedRunsAnswerWithTheDefaultAndWriteTheProtocol) {
    std::vector<std::string> protocol;
    app().setMode(InteractionMode::Unattended);
    app().setProtocol([&](const std::string& line) { protocol.push_back(line); });
    EXPECT_EQ(app().messageBox(question()), 2);

    auto* f = app().createForm<Form>("frmParams");
    f->setCaption("Параметры");
    auto* ok = f->add<Button>("ok");
    ok->setModalResult(mr::Ok);
    // The form has no script, so its default button answers and its modal result becomes the
    // result of showModal.
    ok->setDefault(true);
    EXPECT_EQ(f->showModal(), mr::Ok);
    auto* g = app().createForm<Form>("frmPlain");
    // With no button to answer for it, a form shown unattended ends as cancelled.
    EXPECT_EQ(g->showModal(), mr::Cancel);
    // A general dialog: the focused button answers, through its own click handler.
    auto* d = app().createForm<Form>("frmAny");
    int pressed = -1;
    for (int i = 1; i <= 3; ++i) {
        auto* b = d->add<Button>("B_" + std::to_string(i));
        b->setCaption(i == 2 ? "Нет" : "x");
        // The loop counter is captured by value because the handler runs after the loop has ended;
        // by reference it would point to a variable that is gone.
        b->OnClick = [&pressed, d, i](Component*) {
            pressed = i;
            // These buttons carry no modal result, so the handler closes the form itself.
            d->close();
        };
    }
    d->setActiveControl(d->find<Button>("B_2"));
    d->showModal();
    EXPECT_EQ(pressed, 2);
    // One line for the box and one for each of the three forms, in the order of the calls. Index 1
    // is therefore frmParams and index 3 frmAny.
    ASSERT_EQ(protocol.size(), 4u);
    EXPECT_EQ(protocol[0], "Внимание!: Удалить запись? [Нет]");
    EXPECT_NE(protocol[1].find("Параметры"), std::string::npos);
    EXPECT_NE(protocol[3].find("[Нет]"), std::string::npos);
}

// Each modal call takes the earliest script that fits the form and uses it up. The first call on
// frmA passes over the frmB entry and takes the wildcard, frmB then takes its own, and the second
// call on frmA is left with the entry for the class name TForm.
TEST_F(UiTest, ScriptsAreMatchedByFormNameClassNameOrAnyForm) {
    auto* a = app().createForm<Form>("frmA");
    auto* b = app().createForm<Form>("frmB");
    app().responder().whenShown("frmB").result(mr::Yes);
    app().responder().whenShown("*").result(mr::No);
    app().responder().whenShown("TForm").result(mr::Abort);
    EXPECT_EQ(a->showModal(), mr::No);   // the frmB entry waits for its form
    EXPECT_EQ(b->showModal(), mr::Yes);
    EXPECT_EQ(a->showModal(), mr::Abort);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(UiTest, AModalFormShownFromAModalFormIsAnsweredInTurn) {
    auto* outer = app().createForm<Form>("frmOuter");
    auto* inner = app().createForm<Form>("frmInner");
    ModalResult innerResult = mr::None;
    // The action runs while frmOuter is being shown, so the second showModal is nested in the
    // first. The script for frmInner is queued on the next line, still in time, because this
    // lambda does not run until outer->showModal().
    app().responder().whenShown("frmOuter").action([&](Form&) { innerResult = inner->showModal(); }).result(mr::Ok);
    app().responder().whenShown("frmInner").result(mr::Retry);
    EXPECT_EQ(outer->showModal(), mr::Ok);
    EXPECT_EQ(innerResult, mr::Retry);
}

TEST_F(UiTest, PostedMessagesRunInOrderAndSkipFreedControls) {
    auto* f = app().createForm<Form>("frm");
    auto* a = f->add<Edit>("a");
    auto* b = f->add<Edit>("b");
    std::vector<std::string> log;
    auto record = [&](Component* s, Control::Message& m) { log.push_back(s->name() + std::to_string(m.id)); };
    a->OnMessage = record;
    b->OnMessage = record;
    app().postMessage(a, 1129, 0, 0);
    app().postMessage(b, 1129, 0, 0);
    app().post([&] { log.push_back("fn"); });
    // Freeing a control does not shorten the queue: all three entries are still counted below. The
    // one addressed to the freed control is dropped when its turn comes, and the posted function
    // keeps its place after the message to b.
    a->free();
    EXPECT_EQ(app().pendingMessages(), 3u);
    app().processMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"b1129", "fn"}));
}

TEST_F(UiTest, TimersFireByTheirIntervalFromTheMessageLoop) {
    // With the manual clock the tick counts do not depend on how long the test takes to run.
    app().useManualClock(true);
    auto* f = app().createForm<Form>("frm");
    auto* t = f->make<Timer>("tmr");
    int ticks = 0;
    t->setInterval(100);
    t->OnTimer = [&](Component*) { ++ticks; };
    app().advanceClock(99);
    EXPECT_EQ(ticks, 0);
    // The clock goes from 99 to 349 in one step. Each due time passed on the way fires once, so a
    // long step is not folded into a single tick.
    app().advanceClock(250);  // at 100, 200, 300
    EXPECT_EQ(ticks, 3);
    t->setEnabled(false);
    app().advanceClock(1000);
    EXPECT_EQ(ticks, 3);
    // Switched on again before it is freed, so that the silence afterwards comes from the freeing
    // and not from the disabled state.
    t->setEnabled(true);
    t->free();
    app().advanceClock(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(UiTest, TheApplicationKnowsItsFormsAndTheActiveOne) {
    auto* a = app().createForm<Form>("frmA");
    auto* b = app().createForm<Form>("frmB");
    EXPECT_EQ(app().forms().size(), 2u);
    // Creating a form registers it with the application but does not open it; the two lists are
    // separate.
    EXPECT_TRUE(app().openForms().empty());
    a->show();
    b->show();
    EXPECT_EQ(app().activeForm(), b);
    b->hide();
    // Hiding the active form hands activity back to the form shown before it, which is still open.
    EXPECT_EQ(app().activeForm(), a);
    b->free();
    EXPECT_EQ(app().forms().size(), 1u);
}

TEST_F(UiTest, ClosingTheMainFormEndsTheProgramLoop) {
    auto* main = app().createForm<Form>("frmMain");
    app().setMainForm(main);
    main->show();
    EXPECT_FALSE(app().terminated());
    // Closing hides the main form and ends the loop but does not destroy the object, so the
    // pointer can still be read below.
    main->close();
    EXPECT_TRUE(app().terminated());
    EXPECT_FALSE(main->visible());
}

// A form with two panels side by side and a button, at a known place on the screen.
struct MouseTest : UiTest {
    Form* form = nullptr;
    Panel *left = nullptr, *right = nullptr;
    Button* button = nullptr;
    // One entry per event of the three controls, in order of delivery. Tests clear it between
    // gestures to compare just the last one.
    std::vector<std::string> seen;

    void SetUp() override {
        // An override replaces the base SetUp, so the base version has to be called by hand.
        UiTest::SetUp();
        form = app().createForm<Form>("frmMouse");
        form->setBounds(100, 50, 400, 300);
        left = form->add<Panel>("pnlLeft");
        left->setBounds(0, 0, 200, 200);
        right = form->add<Panel>("pnlRight");
        right->setBounds(200, 0, 200, 200);
        button = form->add<Button>("btnGo");
        button->setBounds(10, 250, 80, 25);
        // The element type is spelled out because a bare list mixing Panel and Button pointers has
        // no common type to deduce.
        for (Control* c : std::vector<Control*>{left, right, button}) {
            c->OnMouseDown = [this](Component* s, MouseButton b, ShiftState sh, int x, int y) {
                seen.push_back("down " + s->name() + " " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                               std::to_string(y) + ((sh & shift::Double) ? " double" : ""));
            };
            c->OnMouseUp = [this](Component* s, MouseButton, ShiftState, int x, int y) {
                seen.push_back("up " + s->name() + " " + std::to_string(x) + "," + std::to_string(y));
            };
            c->OnClick = [this](Component* s) { seen.push_back("click " + s->name()); };
            c->OnDblClick = [this](Component* s) { seen.push_back("dblclick " + s->name()); };
        }
        form->show();
    }
};

TEST_F(MouseTest, APressCapturesItsControlUntilTheRelease) {
    EXPECT_EQ(form->controlAt(250, 20), right);
    // Form origin plus panel origin plus the point: 100 + 200 + 5 = 305 across and 50 + 0 + 5 = 55
    // down.
    EXPECT_EQ(right->clientToScreen({5, 5}), (Point{305, 55}));
    form->mouseDownAt(20, 30);
    EXPECT_EQ(app().captureControl(), left);
    // Released over the other panel: the pressed one hears it, in its own coordinates, and no click.
    form->mouseUpAt(250, 40);
    EXPECT_EQ(app().captureControl(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"down pnlLeft 0 20,30", "up pnlLeft 250,40"}));
    seen.clear();
    form->clickAt(30, 260);
    form->dblClickAt(30, 260);
    // The form point 30,260 less the button's corner 10,250 gives 20,10. The click is reported
    // before the release. In a double click the second press sends dblclick first, then a press
    // marked double, and its release makes no second click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down btnGo 0 20,10", "click btnGo", "up btnGo 20,10",
                                              "down btnGo 0 20,10", "click btnGo", "up btnGo 20,10",
                                              "dblclick btnGo", "down btnGo 0 20,10 double", "up btnGo 20,10"}));
    // A right click is no click.
    seen.clear();
    form->mouseDownAt(30, 260, MouseButton::Right);
    form->mouseUpAt(30, 260, MouseButton::Right);
    EXPECT_EQ(seen, (std::vector<std::string>{"down btnGo 1 20,10", "up btnGo 20,10"}));
}

// A wheel event starts at the control under the pointer and climbs to its parent while handled
// stays false. The panel accepts negative turns, so -120 stops there, while 120 is logged by the
// panel and then again by the form.
TEST_F(MouseTest, TheWheelGoesUpToTheFirstControlThatUsesIt) {
    std::vector<std::string> wheels;
    left->OnMouseWheel = [&](Component*, ShiftState, int delta, int x, int y, bool& handled) {
        wheels.push_back(std::to_string(delta) + " at " + std::to_string(x) + "," + std::to_string(y));
        handled = delta < 0;
    };
    form->OnMouseWheel = [&](Component*, ShiftState, int delta, int, int, bool& handled) {
        wheels.push_back("form " + std::to_string(delta));
        handled = true;
    };
    EXPECT_TRUE(form->wheelAt(15, 25, -120));
    EXPECT_TRUE(form->wheelAt(15, 25, 120));
    EXPECT_EQ(wheels, (std::vector<std::string>{"-120 at 15,25", "120 at 15,25", "form 120"}));
}

TEST_F(MouseTest, ADragStartsAfterItsThresholdAndDropsWhereItIsAccepted) {
    left->setDragMode(DragMode::Automatic);
    std::vector<std::string> log;
    right->OnDragOver = [&](Component*, DragObject& d, int x, int, DragState st, bool& accept) {
        log.push_back("over " + std::to_string(int(st)) + " " + std::to_string(x));
        // The panel accepts from x = 10 on. The form point 205 is 5 inside it and refused; 230 is
        // 30 inside it and accepted.
        accept = d.source() == left && x >= 10;
    };
    right->OnDragDrop = [&](Component*, DragObject& d, int x, int y) {
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) +
                      ((d.shift & shift::Ctrl) ? " copy" : ""));
    };
    left->OnEndDrag = [&](Component*, Control* target, int, int) {
        log.push_back(std::string("end ") + (target ? target->name() : "nowhere"));
    };
    form->mouseDownAt(50, 50);
    form->mouseMoveTo(52, 51, shift::LeftButton);  // below the threshold: still a press
    EXPECT_FALSE(app().dragging());
    // The pointer has left the threshold behind but is still over the left panel, which has no
    // OnDragOver handler to accept anything, hence the no-drop pointer.
    form->mouseMoveTo(150, 50, shift::LeftButton);
    ASSERT_TRUE(app().dragging());
    EXPECT_EQ(app().effectiveScreenCursor(), cursor::NoDrop);
    form->mouseMoveTo(205, 50, shift::LeftButton);  // over the right panel, refused at 5
    form->mouseMoveTo(230, 60, shift::LeftButton);
    EXPECT_EQ(app().effectiveScreenCursor(), cursor::Drag);
    // The shift state given with the release reaches the drop handler through the drag object,
    // which is where " copy" comes from.
    form->mouseUpAt(230, 60, MouseButton::Left, shift::Ctrl);
    EXPECT_FALSE(app().dragging());
    // State 0 is logged on entering the panel and 2 while staying over it. The accepted place is
    // asked about twice before the drop, and the source hears the end last.
    EXPECT_EQ(log, (std::vector<std::string>{"over 0 5", "over 2 30", "over 2 30", "drop 30,60 copy", "end pnlRight"}));
    // No click after a drag.
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), "click pnlLeft") == seen.end());

    // Released where nothing accepts: the source hears that the drag ended nowhere.
    log.clear();
    // The point 100,250 lies below both panels, which end at 200, and right of the button, which
    // ends at 90. That is bare form, so the end handler gets a null target.
    form->dragMouse({50, 50}, {100, 250});
    EXPECT_EQ(log, (std::vector<std::string>{"end nowhere"}));
}

TEST_F(MouseTest, AControlMayCaptureTheMouseAndSetItsPointer) {
    std::vector<std::string> moves;
    right->OnMouseMove = [&](Component*, ShiftState, int x, int y) {
        moves.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    right->setCapture();
    form->mouseMoveTo(10, 10);
    // The form point 10,10 is over the left panel, but the capturing one hears it in its own
    // coordinates: 10 - 200 = -190. After the capture is released the same move no longer reaches
    // it.
    EXPECT_EQ(moves, (std::vector<std::string>{"-190,10"}));
    right->releaseCapture();
    form->mouseMoveTo(10, 10);
    EXPECT_EQ(moves.size(), 1u);
    right->setCursor(cursor::HandPoint);
    EXPECT_EQ(right->cursor(), cursor::HandPoint);
    app().setScreenCursor(cursor::HourGlass);
    EXPECT_EQ(app().effectiveScreenCursor(), cursor::HourGlass);
}

}  // namespace
