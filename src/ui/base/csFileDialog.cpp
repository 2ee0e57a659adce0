#include "ui/base/csFileDialog.h"

#include <filesystem>

namespace {

qx::ui::Watch<TcsOpenDialog>& current() {
    static qx::ui::Watch<TcsOpenDialog> w;
    return w;
}

} // namespace

TcsOpenDialog* CurrentCommonDialog() { return current().get(); }

TcsOpenDialog::TcsOpenDialog(qx::ui::Component* owner) : Component(owner) {}

void TcsOpenDialog::SetChecked(bool Checked) {
    hasBox_ = true;
    checked_ = Checked;
}

bool TcsOpenDialog::GetChecked() const { return hasBox_ && !CheckBoxCaption.empty() && checked_; }

bool TcsOpenDialog::Execute() {
    FileDialogRequest request;
    request.kind = kind();
    request.title = Title;
    request.filter = Filter;
    request.initialDir = InitialDir;
    request.defaultExt = DefaultExt;
    request.fileName = FileName;
    request.filterIndex = FilterIndex;
    if (!CheckBoxCaption.empty()) {
        request.checkBoxCaption = CheckBoxCaption;
        request.checked = hasBox_ && checked_;
    }
    current() = this;
    struct Clear {
        ~Clear() { current() = nullptr; }
    } clear;
    if (!qx::ui::runFileDialog(request)) return false;
    FileName = request.fileName;
    FilterIndex = request.filterIndex;
    if (!CheckBoxCaption.empty()) {
        hasBox_ = true;
        checked_ = request.checked;
    }
    return true;
}

std::string SelectFileToOpen(const std::string& InitialDir, const std::string& Filter) {
    TcsOpenDialog dialog;
    std::error_code ec;
    if (!InitialDir.empty() && std::filesystem::is_directory(InitialDir, ec)) dialog.InitialDir = InitialDir;
    dialog.Filter = Filter;
    return dialog.Execute() ? dialog.FileName : std::string();
}
