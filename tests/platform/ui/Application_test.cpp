#include "platform/ui/Application.h"

#include "UiTestSupport.h"
#include "platform/ui/Components.h"
#include "platform/ui/StdControls.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

MessageBoxRequest question() {
    MessageBoxRequest r;
    r.kind = BoxKind::Question;
    r.caption = "Внимание!";
    r.text = "Удалить запись?";
    r.buttons = {{"Да", 1, false}, {"Нет", 2, true}};
    r.defaultButton = 1;
    return r;
}

} // namespace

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
        FAIL();
    } catch (const UnansweredError& e) {
        EXPECT_NE(std::string(e.what()).find("Удалить запись?"), std::string::npos);
    }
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
    ok->setDefault(true);
    EXPECT_EQ(f->showModal(), mr::Ok);
    auto* g = app().createForm<Form>("frmPlain");
    EXPECT_EQ(g->showModal(), mr::Cancel);
    // A general dialog: the focused button answers, through its own click handler.
    auto* d = app().createForm<Form>("frmAny");
    int pressed = -1;
    for (int i = 1; i <= 3; ++i) {
        auto* b = d->add<Button>("B_" + std::to_string(i));
        b->setCaption(i == 2 ? "Нет" : "x");
        b->OnClick = [&pressed, d, i](Component*) {
            pressed = i;
            d->close();
        };
    }
    d->setActiveControl(d->find<Button>("B_2"));
    d->showModal();
    EXPECT_EQ(pressed, 2);
    ASSERT_EQ(protocol.size(), 4u);
    EXPECT_EQ(protocol[0], "Внимание!: Удалить запись? [Нет]");
    EXPECT_NE(protocol[1].find("Параметры"), std::string::npos);
    EXPECT_NE(protocol[3].find("[Нет]"), std::string::npos);
}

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
    a->free();
    EXPECT_EQ(app().pendingMessages(), 3u);
    app().processMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"b1129", "fn"}));
}

TEST_F(UiTest, TimersFireByTheirIntervalFromTheMessageLoop) {
    app().useManualClock(true);
    auto* f = app().createForm<Form>("frm");
    auto* t = f->make<Timer>("tmr");
    int ticks = 0;
    t->setInterval(100);
    t->OnTimer = [&](Component*) { ++ticks; };
    app().advanceClock(99);
    EXPECT_EQ(ticks, 0);
    app().advanceClock(250);  // at 100, 200, 300
    EXPECT_EQ(ticks, 3);
    t->setEnabled(false);
    app().advanceClock(1000);
    EXPECT_EQ(ticks, 3);
    t->setEnabled(true);
    t->free();
    app().advanceClock(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(UiTest, TheApplicationKnowsItsFormsAndTheActiveOne) {
    auto* a = app().createForm<Form>("frmA");
    auto* b = app().createForm<Form>("frmB");
    EXPECT_EQ(app().forms().size(), 2u);
    EXPECT_TRUE(app().openForms().empty());
    a->show();
    b->show();
    EXPECT_EQ(app().activeForm(), b);
    b->hide();
    EXPECT_EQ(app().activeForm(), a);
    b->free();
    EXPECT_EQ(app().forms().size(), 1u);
}

TEST_F(UiTest, ClosingTheMainFormEndsTheProgramLoop) {
    auto* main = app().createForm<Form>("frmMain");
    app().setMainForm(main);
    main->show();
    EXPECT_FALSE(app().terminated());
    main->close();
    EXPECT_TRUE(app().terminated());
    EXPECT_FALSE(main->visible());
}
