#include "platform/ui/FileDialog.h"

#include "platform/ui/Application.h"

namespace qx::ui {

namespace {
FileDialogRunner& runner() {
    static FileDialogRunner r;
    return r;
}
} // namespace

FileDialogRunner setFileDialogRunner(FileDialogRunner r) {
    FileDialogRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

bool runFileDialog(FileDialogRequest& request) {
    if (!runner()) {
        app().writeProtocol("File dialog cancelled without a screen: " + request.title);
        return false;
    }
    FileDialogRunner r = runner();  // the runner may be replaced while the dialog is open
    return r(request);
}

} // namespace qx::ui
