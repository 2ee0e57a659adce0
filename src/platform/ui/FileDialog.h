#pragma once

// Open and save dialogs. The presenter shows them on screen; without one
// (tests, unattended runs) a dialog is cancelled and its title written to
// the run's protocol, unless a test installs a runner that answers it.

#include <functional>
#include <string>
#include <vector>

namespace qx::ui {

struct FileDialogRequest {
    // Folder: a folder is chosen (fileName in: the one to select, out: the chosen one).
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    std::string title, initialDir, defaultExt;
    // "Description|*.ext;*.ex2|All files|*.*", the classic filter text.
    std::string filter;
    // The chosen pair of the filter, from 1: in the one shown first, out the person's.
    int filterIndex = 1;
    std::string fileName;          // in: proposed; out: chosen
    std::string checkBoxCaption;   // empty: no extra check box
    bool checked = false;          // in: initial state; out: the person's choice
    // Folder dialogs: a typed path is taken, files are listed beside the
    // folders, new folders may be made there.
    bool editBox = true, showFiles = false, allowCreateDirs = false;
    // Open and save dialogs: the chosen file (and its folder) must exist.
    bool mustExist = false;
    // Open dialogs: several files may be chosen; out: all of them (fileName
    // holds the first).
    bool multiSelect = false;
    std::vector<std::string> fileNames;
};

// Shows the dialog; True when a file was chosen.
using FileDialogRunner = std::function<bool(FileDialogRequest&)>;
// Installs the runner (the presenter does at start); returns the previous one.
FileDialogRunner setFileDialogRunner(FileDialogRunner runner);
bool runFileDialog(FileDialogRequest& request);

} // namespace qx::ui
