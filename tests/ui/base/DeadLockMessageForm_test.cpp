/*
 * Checks the window shown during a lock conflict: its keys, its closing, and a whole wait with
 * retries in screen mode. The form is a view of TfrmDeadLockMessage, and giving up is passed on
 * through the shared flag DeadLockStopWaiting.
 */
#include "ui/base/DeadLockMessageForm.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qx::ui;

namespace {

class DeadLockMessageFormTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

TEST_F(DeadLockMessageFormTest, TheButtonsDriveTheWindowModel) {
    TfrmDeadLockMessage model;
    int retries = 0;
    model.RetryHandler = [&] {
        ++retries;
        // The form is already open when this runs, so its label has to follow the model.
        model.SetAttempt(2);
    };
    model.Show();
    // The form acts on this model, which is declared first and so outlives it.
    auto form = makeForm<TDeadLockMessageForm>(nullptr, model);
    form->show();
    EXPECT_EQ(form->caption(), "Конфликт блокировки");
    EXPECT_EQ(form->lblAttempt->caption(), TfrmDeadLockMessage::AttemptCaption(1));
    EXPECT_EQ(form->activeControl(), form->btnRetry);

    form->pressKey(vk::Return);  // "Повторить"
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(form->lblAttempt->caption(), TfrmDeadLockMessage::AttemptCaption(2));
    // A retry keeps the wait going; cancelling below sets the flag and hides the model.
    EXPECT_FALSE(DeadLockStopWaiting);

    form->pressKey(vk::Escape);  // "Отмена"
    EXPECT_TRUE(DeadLockStopWaiting);
    EXPECT_FALSE(model.Visible);
}

TEST_F(DeadLockMessageFormTest, ClosingTheWindowGivesUpWaiting) {
    TfrmDeadLockMessage model;
    model.Show();
    auto form = makeForm<TDeadLockMessageForm>(nullptr, model);
    form->show();
    // Closing counts as a cancel, though no button was pressed.
    form->close();
    EXPECT_TRUE(DeadLockStopWaiting);
}



// A screen that shows nothing: enough for the model to count as on screen.
class StillPresenter : public Presenter {
public:
    void formShown(Form&) override {}
    void formHidden(Form&) override {}
    void runModal(Form&) override {}
    // Counted so that the test can tell that the wait kept processing events.
    void processEvents() override { ++events; }
    void controlChanged(Control&, Change) override {}
    void controlDestroyed(Control&) override {}
    void focusChanged(Form&, Control*) override {}
    void runMainLoop() override {}
    void quitMainLoop() override {}
    int events = 0;
};

TEST_F(DeadLockMessageFormTest, OnScreenTheWaitShowsTheWindowUntilARetrySucceeds) {
    StillPresenter presenter;
    app().setPresenter(&presenter);
    app().setMode(InteractionMode::Screen);
    TDeadLockScreenHost host;
    TDeadLockWaitHost* previous = SetDeadLockWaitHost(&host);
    const int savedInterval = DeadLockRetryInterval;
    DeadLockRetryInterval = 20;

    int attempts = 0;
    bool shownWhileWaiting = false;
    // Two attempts throw a lock conflict and the third returns, so Run ends with true after
    // exactly three.
    TDeadLockWait wait([&] {
        shownWhileWaiting = host.Form() && host.Form()->visible();
        if (++attempts < 3) throw std::runtime_error("lock conflict on no wait transaction");
    });
    const bool done = wait.Run();

    // The interval and the host are shared, so both go back before the checks: a failed ASSERT
    // would leave the test early.
    DeadLockRetryInterval = savedInterval;
    SetDeadLockWaitHost(previous);
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 3);
    EXPECT_TRUE(shownWhileWaiting);
    ASSERT_NE(host.Form(), nullptr);
    // The host keeps the form after success but hides it.
    EXPECT_FALSE(host.Form()->visible());
    EXPECT_GT(presenter.events, 0);
    app().reset();
    // The presenter is a local object, so the application must let go of it before the test
    // returns.
    app().setPresenter(nullptr);
}

}  // namespace
