#pragma once

// Open and save dialogs that can carry one extra check box under the file
// list. The dialog itself is shown by the presenter (qx::ui::runFileDialog);
// without a screen it is cancelled and its title goes to the run's protocol.

#include "platform/ui/Component.h"
#include "platform/ui/FileDialog.h"

#include <string>

using FileDialogRequest = qx::ui::FileDialogRequest;

class TcsOpenDialog : public qx::ui::Component {
public:
    explicit TcsOpenDialog(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsOpenDialog"; }

    std::string FileName, Filter, InitialDir, Title, DefaultExt;
    // The filter pair shown first and, after Execute, the one chosen (from 1).
    int FilterIndex = 1;
    // The caption of the extra check box; empty means no check box.
    std::string CheckBoxCaption;

    bool Execute();
    // The box's state before Execute and the person's choice after it;
    // False when there is no box.
    void SetChecked(bool Checked);
    bool GetChecked() const;

protected:
    virtual FileDialogRequest::Kind kind() const { return FileDialogRequest::Kind::Open; }

private:
    bool hasBox_ = false;
    bool checked_ = false;
};

class TcsSaveDialog : public TcsOpenDialog {
public:
    explicit TcsSaveDialog(qx::ui::Component* owner = nullptr) : TcsOpenDialog(owner) {}
    std::string className() const override { return "TcsSaveDialog"; }

protected:
    FileDialogRequest::Kind kind() const override { return FileDialogRequest::Kind::Save; }
};

// The file dialog being shown now (the main window brings it to the front
// when the program is activated again); null when none.
TcsOpenDialog* CurrentCommonDialog();

// A file chosen in the program's open dialog: it starts in InitialDir when
// that folder exists (else wherever the dialog starts) and offers Filter
// ("Ins файлы|*.INS"). Empty when the person cancels.
std::string SelectFileToOpen(const std::string& InitialDir, const std::string& Filter);
