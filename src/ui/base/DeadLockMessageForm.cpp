/*
 * Shows the state of a lock wait and passes the user's answer to the model. While an operation
 * waits, the host's ProcessMessages runs the message loop in short passes and calls Sync, which
 * copies the model's texts and counter to the labels. Clicks travel the other way: the buttons and
 * the close box call the model, which holds the state that the form merely displays. Without a
 * screen the host leaves the waiting to its base class and opens no window.
 */
#include "ui/base/DeadLockMessageForm.h"

#include "platform/ui/Application.h"

#include <thread>

using namespace qx::ui;

TDeadLockMessageForm::TDeadLockMessageForm(Component* owner, TfrmDeadLockMessage& Model)
    : TFormKart(owner), model_(Model) {
    setCaption(model_.Caption);
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(420, 150);

    Panel1 = add<Panel>("Panel1");
    Panel1->setBounds(0, 0, 420, 100);
    lblMessage = Panel1->add<Label>("lblMessage");
    lblMessage->setBounds(12, 12, 396, 20);
    lblAttempt = Panel1->add<Label>("lblAttempt");
    lblAttempt->setBounds(12, 40, 300, 20);
    lblSeconds = Panel1->add<Label>("lblSeconds");
    lblSeconds->setBounds(12, 68, 100, 20);

    btnRetry = add<TBtnOk>("btnRetry");
    btnRetry->setCaption(model_.RetryCaption);
    // Neither button carries a modal result, since the form is shown non-modally and the model
    // handles the click.
    btnRetry->setModalResult(mr::None);
    btnRetry->setBounds(110, 110, 95, 32);
    btnRetry->OnClick = [this](Component*) {
        model_.RetryClick();
        Sync();
    };
    btnCancel = add<TBtnCancel>("btnCancel");
    btnCancel->setCaption(model_.CancelCaption);
    btnCancel->setModalResult(mr::None);
    btnCancel->setCancel(true);
    btnCancel->setBounds(215, 110, 95, 32);
    btnCancel->OnClick = [this](Component*) { model_.CancelClick(); };
    Sync();
}

void TDeadLockMessageForm::doShow() {
    setActiveControl(btnRetry);
    TFormKart::doShow();
}

void TDeadLockMessageForm::Sync() {
    lblMessage->setCaption(model_.MessageText);
    lblAttempt->setCaption(model_.AttemptText);
    lblSeconds->setCaption(std::to_string(model_.SecondsCounter));
}

void TDeadLockMessageForm::doClose(CloseAction& action) {
    TFormKart::doClose(action);
    // Closing the window by its close box gives up waiting, as "Отмена" does.
    if (model_.Visible) model_.Close();
}

TDeadLockScreenHost::~TDeadLockScreenHost() = default;

bool TDeadLockScreenHost::Interactive() const {
    return app().mode() == InteractionMode::Screen && app().presenter() != nullptr;
}

void TDeadLockScreenHost::ProcessMessages(std::chrono::milliseconds Period) {
    if (!Interactive()) {
        TDeadLockWaitHost::ProcessMessages(Period);
        return;
    }
    const auto until = Now() + Period;
    // The loop body runs at least once, so even a zero period processes messages and refreshes the
    // labels.
    do {
        app().processMessages();
        if (form_) form_->Sync();
        // Tested right after the messages, so a wait ended by one of them returns without another
        // sleep.
        if (DeadLockStopWaiting) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } while (Now() < until);
}

void TDeadLockScreenHost::WindowShown(TfrmDeadLockMessage& Window) {
    if (!Interactive()) return;
    // The form is made on the first show and then reused, its labels refreshed before it appears.
    if (!form_) form_ = makeForm<TDeadLockMessageForm>(nullptr, Window);
    form_->Sync();
    form_->show();
}

void TDeadLockScreenHost::WindowClosed(TfrmDeadLockMessage&) {
    if (form_ && form_->visible()) form_->hide();
}
