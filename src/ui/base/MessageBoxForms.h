#pragma once

// Connects the message-box routines of the data layer with the box windows.
//
// The program calls InstallMessageBoxForms() once at start. From then on
// every box goes through ShowMessageBoxForm: with a person at the screen the
// program's own box window is shown modally; otherwise the form model's
// responder answers it (tests queue answers, the unattended mode takes each
// box's default and writes its text to the run's protocol).

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

// Installs the box windows as the message handler, as the form model's own
// box (Application::messageBox on screen) and the lock-conflict window as the
// wait host of the calling (user-interface) thread. Boxes asked from other
// threads (background workers) are written to standard error and get their
// default answer.
void InstallMessageBoxForms();
// Restores the defaults of the data layer and the form model.
void UninstallMessageBoxForms();

// The installed handler: on screen the box window, headless the responder.
int ShowMessageBoxForm(const MessageRequest& Request);
// Builds the request's box window and shows it modally; returns its result.
int RunMessageBoxForm(const MessageRequest& Request);

// The two descriptions of one box.
qx::ui::MessageBoxRequest ToModelBox(const MessageRequest& Request);
MessageRequest FromModelBox(const qx::ui::MessageBoxRequest& Request);
