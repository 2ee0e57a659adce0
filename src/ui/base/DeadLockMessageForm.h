#pragma once

// The lock-conflict window on screen: the window model of the data layer
// (TfrmDeadLockMessage) shown as a non-modal, always-on-top form whose
// buttons drive the model, and the wait host that shows it and keeps the
// program's windows alive while an operation waits.

#include "core/data/DeadLockMessage.h"
#include "ui/base/FormKart.h"

#include <memory>

class TDeadLockMessageForm : public TFormKart {
public:
    TDeadLockMessageForm(qx::ui::Component* owner, TfrmDeadLockMessage& Model);
    std::string className() const override { return "TfrmDeadLockMessage"; }
    QX_ANCESTRY(TDeadLockMessageForm, TFormKart)

    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label* lblMessage = nullptr;
    qx::ui::Label* lblAttempt = nullptr;
    qx::ui::Label* lblSeconds = nullptr;
    TBtnOk* btnRetry = nullptr;         // "Повторить"
    TBtnCancel* btnCancel = nullptr;    // "Отмена", Esc

    // Copies the model's texts and counter to the labels.
    void Sync();

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    TfrmDeadLockMessage& model_;
};

class TDeadLockScreenHost : public TDeadLockWaitHost {
public:
    ~TDeadLockScreenHost() override;
    // Processes the program's messages (and the screen's events) until the
    // period has passed or the wait is over.
    void ProcessMessages(std::chrono::milliseconds Period) override;
    bool Interactive() const override;
    void WindowShown(TfrmDeadLockMessage& Window) override;
    void WindowClosed(TfrmDeadLockMessage& Window) override;

    TDeadLockMessageForm* Form() const { return form_.get(); }

private:
    qx::ui::FormPtr<TDeadLockMessageForm> form_;
};
