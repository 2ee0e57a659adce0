#pragma once

// The start-up of the main window in a home, headless, for the tests of the
// running program; the window is closed and freed at the end.

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "platform/ui/Application.h"
#include "shell/MainForm.h"

#include <filesystem>
#include <string>
#include <vector>

class MainStart {
public:
    explicit MainStart(const std::filesystem::path& home, std::string credentials = {}, TRunMode mode = TRunMode::Check) {
        qx::ui::app().reset();
        qx::ui::app().setMode(qx::ui::InteractionMode::Unattended);
        qx::ui::app().setProtocol([this](const std::string& line) { answered.push_back(line); });
        HomeDir = home.string();
        form = qx::ui::app().createForm<TfrmMain>("frmMain");
        form->RunMode = mode;
        form->CredentialsFile = std::move(credentials);
        qx::ui::app().setMainForm(form.get());
        form->show();
    }
    ~MainStart() {
        close();
        qx::ui::app().reset();
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
    }
    void close() {
        if (TfrmMain* f = form.get()) {
            f->close();
            f->free();
        }
    }
    TfrmMain* operator->() { return form.get(); }

    qx::ui::Watch<TfrmMain> form;
    std::vector<std::string> answered;
};
