/*
 * Routes message boxes between two descriptions and three ways to answer. A data-layer request
 * goes to ShowMessageBoxForm, which logs it when called off the user-interface thread, runs a box
 * window on screen, or converts it for the application's messageBox. Boxes the application itself
 * raises come back the other way through OnShowBox and FromModelBox. InstallMessageBoxForms must
 * run on the user-interface thread, because it records that thread for the later checks.
 */
#include "ui/base/MessageBoxForms.h"

#include "ui/base/DeadLockMessageForm.h"
#include "ui/base/MsgInfo.h"
#include "ui/base/MsgQuest.h"
#include "ui/base/MsgQuestMemo.h"

#include <cstdio>
#include <thread>

using namespace qx::ui;

namespace {

// The forms belong to the user-interface thread: the one that installed them.
std::thread::id uiThread;

TDeadLockScreenHost& screenHost() {
    static TDeadLockScreenHost host;
    return host;
}

bool onScreen() { return app().mode() == InteractionMode::Screen && app().presenter() != nullptr; }

} // namespace

MessageBoxRequest ToModelBox(const MessageRequest& r) {
    MessageBoxRequest box;
    switch (r.kind) {
    case MessageKind::Info: box.kind = BoxKind::Information; break;
    case MessageKind::Error: box.kind = BoxKind::Error; break;
    case MessageKind::Warning: box.kind = BoxKind::Warning; break;
    case MessageKind::Question: box.kind = BoxKind::Question; break;
    case MessageKind::Dialog: box.kind = BoxKind::Custom; break;
    }
    box.caption = r.caption;
    box.text = r.text;
    for (size_t i = 0; i < r.buttons.size(); ++i)
        box.buttons.push_back({r.buttons[i].caption, r.buttons[i].result, int(i) == r.cancelButton});
    box.defaultButton = r.buttons.empty() ? -1 : r.defaultButton;
    box.closedResult = r.closedResult;
    // No buttons and a default of -1 stays a box without buttons; no buttons and a default of 0 or
    // more becomes a single button with result 1.
    if (r.buttons.empty() && r.defaultButton >= 0) {
        // A box described by kind and text only: an "Ok" box.
        box.buttons.push_back({"Ok", 1, false});
        box.defaultButton = 0;
    }
    return box;
}

MessageRequest FromModelBox(const MessageBoxRequest& box) {
    MessageRequest r;
    r.caption = box.caption;
    r.text = box.text;
    r.closedResult = box.closedResult;
    r.defaultButton = box.buttons.empty() ? -1 : box.defaultButton;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        DialogButton b;
        b.caption = box.buttons[i].caption;
        b.result = box.buttons[i].result;
        r.buttons.push_back(std::move(b));
        // The request holds one cancel index, so the first button marked as cancel wins.
        if (box.buttons[i].isCancel && r.cancelButton < 0) r.cancelButton = int(i);
    }
    switch (box.kind) {
    case BoxKind::Information: r.kind = MessageKind::Info; break;
    case BoxKind::Error: r.kind = MessageKind::Error; r.icon = 1; break;
    case BoxKind::Warning: r.kind = MessageKind::Warning; r.icon = 2; break;
    case BoxKind::Question: r.kind = MessageKind::Question; break;
    case BoxKind::Custom: r.kind = MessageKind::Dialog; break;
    }
    // One-button notices use the simple box; a question or custom box goes to the general dialog
    // even with one button, as does a box with none.
    const bool oneButton = box.buttons.size() == 1 && r.kind != MessageKind::Question &&
                           r.kind != MessageKind::Dialog;
    r.form = oneButton ? MessageBoxForm::Info : MessageBoxForm::AnyDialog;
    return r;
}

int RunMessageBoxForm(const MessageRequest& r) {
    switch (r.form) {
    case MessageBoxForm::Info: return RunInfoBox(r);
    case MessageBoxForm::Quest:
    case MessageBoxForm::QuestOneAllCancel: return RunQuestBox(r);
    case MessageBoxForm::AnyDialog: return RunAnyDialog(r);
    case MessageBoxForm::AnyDialog2: return RunAnyDialog2(r);
    case MessageBoxForm::QuestMemo:
    case MessageBoxForm::QuestOneAllCancelMemo: return RunQuestMemoBox(r);
    case MessageBoxForm::AnyDialogMemo: return RunAnyDialogMemo(r);
    }
    // Reached for a form value outside the listed cases; answers as if the box were closed.
    return r.closedResult;
}

int ShowMessageBoxForm(const MessageRequest& r) {
    // This test comes first, so a worker thread does not touch app() or its windows.
    if (std::this_thread::get_id() != uiThread) {
        // A background worker has no windows: its boxes go to the protocol
        // with their default answer, as in an unattended run.
        std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), BoxTextWithLineFeeds(r.text).c_str());
        return DefaultAnswer(r);
    }
    if (onScreen()) return RunMessageBoxForm(r);
    return app().messageBox(ToModelBox(r));
}

void InstallMessageBoxForms() {
    uiThread = std::this_thread::get_id();
    SetMessageHandler(ShowMessageBoxForm);
    // Goes straight to the window, not through ShowMessageBoxForm, whose off-screen branch calls
    // messageBox again.
    app().OnShowBox = [](const MessageBoxRequest& box) { return RunMessageBoxForm(FromModelBox(box)); };
    SetDeadLockWaitHost(&screenHost());
}

void UninstallMessageBoxForms() {
    SetMessageHandler({});
    app().OnShowBox = nullptr;
    // Cleared only while it is still this host, so one set later by other code stays.
    if (&DeadLockWaitHost() == &screenHost()) SetDeadLockWaitHost(nullptr);
}
