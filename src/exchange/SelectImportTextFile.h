#pragma once

// The window in which a person picks the exchange file to import: a folder
// tree, the folder's ".TXT" files and the first lines of the chosen one.
// Enter in the file list or the preview takes the file (a double click in
// the list too); Esc cancels. The last file taken is remembered while the
// program runs, and the next choice starts in its folder; before that, in
// ИМПОРТ/DEFAULT_DIRECTORY.

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

#include <string>
#include <vector>

class TShop;
class TFormLayout;

// A file the chooser lists: its name ends in ".TXT", in any case.
bool IsImportTextFileName(const std::string& Name);
// The listed files of a folder, by name (case ignored); descending reverses.
std::vector<std::string> ListImportTextFiles(const std::string& Folder, bool Descending = false);
// The preview of a file: its first 100 lines in their code page, trimmed;
// "Не удается отобразить содержимое файла" when it cannot be read.
std::string ReadImportPreview(const std::string& Path);

class TfrmSelectImportTextFile : public qx::ui::Form {
public:
    explicit TfrmSelectImportTextFile(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSelectImportTextFile"; }

    qx::ui::StatusBar* StatusBar1 = nullptr;
    qx::ui::Panel* pnlLeft = nullptr;
    qx::ui::TreeView* DirectoryListBox1 = nullptr;
    qx::ui::Splitter* Splitter1 = nullptr;
    qx::ui::Button* btnSortByName = nullptr;  // the file list's column header
    qx::ui::ListBox* FileList = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::ToolButton* btnBack = nullptr;
    qx::ui::ToolButton* btnWordWrap = nullptr;
    qx::ui::Edit* cxShellComboBox1 = nullptr;
    qx::ui::Memo* memFile = nullptr;
    qx::ui::Splitter* cxSplitter1 = nullptr;
    TFormLayout* FormLayout1 = nullptr;

    // Shows a folder: the tree opened down to it, its files listed.
    void SetFolder(const std::string& Folder);
    const std::string& Folder() const { return folder_; }
    // The full path of the file selected in the list; empty when none.
    std::string SelectedFile() const;
    // The folder to start in (before the form is shown).
    std::string StartFolder;

private:
    void FormShow();
    void FormClose();
    void FormKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void FileListClick();
    void ListViewColumnClick();
    void btnBackClick();
    void btnWordWrapClick();
    void PathChanged();
    void FocusEnter(bool Entered);
    // The tree's node of a folder, its ancestors' nodes made on the way.
    qx::ui::TreeNode* nodeOf(const std::string& Folder);
    void loadChildren(qx::ui::TreeNode* Node);
    void fillFiles();

    std::string folder_;
    std::vector<std::string> files_;
    bool descending_ = false;
    bool settingPath_ = false;
};

// The file the person chooses for an import: empty on Cancel.
std::string ChooseImportTextFile(TShop& Shop);
// The same choice for windows that read a text file of their own (the
// counting sheet of a revision): a file name, or empty.
std::string SelectImportFileName(TShop& Shop);
