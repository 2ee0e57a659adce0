/*
 * Offers two ways to choose a folder. The first fills a request for the platform's file dialog and
 * copies its answer back. The second shows a modal form whose list SetFolder rebuilds whenever a
 * start folder, a drop-down entry or a list row is opened. The answer is the path held by the
 * form, so a row that is merely highlighted does not count.
 */
#include "ui/base/SelectFolder.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

bool SelectDirectoryEx(const std::string& Caption, const std::string& Root, std::string& Folder, bool EditBox,
                       bool ShowFiles, bool AllowCreateDirs) {
    std::error_code ec;
    std::string offered = Folder;
    // An error while checking counts as no directory, so the dialog is not offered a stale path.
    if (offered.empty() || !std::filesystem::is_directory(offered, ec)) offered.clear();
    qx::ui::FileDialogRequest r;
    r.kind = qx::ui::FileDialogRequest::Kind::Folder;
    r.title = Caption;
    r.initialDir = Root;
    r.fileName = offered;
    r.editBox = EditBox;
    r.showFiles = ShowFiles;
    r.allowCreateDirs = AllowCreateDirs;
    if (!qx::ui::runFileDialog(r) || r.fileName.empty()) {
        // Cancelling hands back the checked value: an existing folder stays, a path that named no
        // directory comes back empty.
        Folder = offered;
        return false;
    }
    Folder = r.fileName;
    return true;
}

namespace {

class TfrmSelectFolder : public qx::ui::Form {
public:
    explicit TfrmSelectFolder(qx::ui::Component* owner = nullptr) : Form(owner) {
        using namespace qx::ui;
        setClientSize(350, 225);
        setPosition(FormPosition::ScreenCenter);
        setBorderStyle(BorderStyle::Dialog);
        lstFolders = add<ListBox>("lstFolders");
        lstFolders->setBounds(25, 10, 205, 140);
        lstFolders->OnDblClick = [this](Component*) { openChosen(); };
        lstFolders->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
            // Ok is the default button, so plain Enter is used up here by zeroing the key; Enter
            // with a modifier passes through untouched.
            if (key == vk::Return && shift::keys(shift) == shift::None) {
                openChosen();
                key = 0;
            }
        };
        cmbDrive = add<ComboBox>("cmbDrive");
        cmbDrive->setStyle(ComboBox::Style::DropDownList);
        cmbDrive->setBounds(25, 165, 205, 22);
        const char* envHome = std::getenv("HOME");
        // getenv gives null when HOME is unset, and a string must not be built from null; the
        // drop-down then holds only the root.
        const std::string home = envHome ? envHome : "";
        cmbDrive->setItems(home.empty() ? std::vector<std::string>{"/"} : std::vector<std::string>{"/", home});
        cmbDrive->OnChange = [this](Component*) {
            if (cmbDrive->itemIndex() >= 0) SetFolder(cmbDrive->items()[size_t(cmbDrive->itemIndex())]);
        };
        auto* ok = add<Button>("BtnOk");
        ok->setCaption("Ok");
        ok->setBounds(250, 15, 85, 25);
        ok->setDefault(true);
        ok->setModalResult(mr::Ok);
        auto* cancel = add<Button>("BtnCancel");
        cancel->setCaption("Отмена");
        cancel->setBounds(250, 50, 85, 25);
        cancel->setCancel(true);
        cancel->setModalResult(mr::Cancel);
        setActiveControl(lstFolders);
    }
    std::string className() const override { return "TfrmSelectFolder"; }

    // Shows the folder's sub-folders (by name), ".." first below the root.
    void SetFolder(const std::string& Path) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::weakly_canonical(Path, ec);
        // Returns before anything is touched, so the list, folder_ and the caption keep describing
        // the same folder.
        if (ec || !std::filesystem::is_directory(p, ec)) return;
        folder_ = p.string();
        std::vector<std::string> names;
        for (std::filesystem::directory_iterator it(p, std::filesystem::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        // Put in after sorting, because a name such as "!a" would sort before it. The root has no
        // relative part and so gets no way up.
        if (p.has_relative_path()) names.insert(names.begin(), "..");
        lstFolders->setItems(names);
        if (!names.empty()) lstFolders->setItemIndex(0);
        setCaption(caption_.empty() ? folder_ : caption_);
    }
    const std::string& CurrentFolder() const { return folder_; }
    void SetTitle(const std::string& Caption) {
        caption_ = Caption;
        setCaption(Caption);
    }

    qx::ui::ListBox* lstFolders = nullptr;
    qx::ui::ComboBox* cmbDrive = nullptr;

private:
    void openChosen() {
        const int i = lstFolders->itemIndex();
        if (i < 0) return;
        // Copied because SetFolder replaces the list's items. In /home/a the row ".." leads to
        // /home and the row "b" to /home/a/b.
        const std::string name = lstFolders->items()[size_t(i)];
        SetFolder(name == ".." ? std::filesystem::path(folder_).parent_path().string()
                               : (std::filesystem::path(folder_) / name).string());
    }
    std::string folder_, caption_;
};

} // namespace

void SelectFolder(const std::string& Caption, const std::string& InitialDir, std::string& Folder) {
    auto* f = qx::ui::app().createForm<TfrmSelectFolder>();
    // The title goes first: with an empty Caption, SetFolder then puts the folder's path in the
    // title bar, which a later SetTitle would blank.
    f->SetTitle(Caption);
    std::error_code ec;
    f->SetFolder(!InitialDir.empty() && std::filesystem::is_directory(InitialDir, ec) ? InitialDir : "/");
    const bool ok = f->showModal() == qx::ui::mr::Ok;
    // Copied out before the form is deleted, since CurrentFolder returns a reference into it.
    Folder = ok ? f->CurrentFolder() : std::string();
    delete f;
}
