/*
 * Each function turns a script's text arguments into a dialog request, runs the dialog and gives
 * back an empty text on cancel. AskSaveFileName and AskFileNames start from the request built by
 * fileRequest, while AskDirectory fills its own. AskSaveFileNameOpen goes through SelectFileToSave
 * instead and keeps one remembered folder between calls.
 */
#include "script/library/FileChoice.h"

#include "analysis/ExportGrid.h"

#include "platform/os/Paths.h"
#include "platform/ui/FileDialog.h"

#include <filesystem>

namespace fileChoice {

qx::ui::FileDialogRequest fileRequest(std::string_view Title, std::string_view Directory, std::string_view Filter) {
    qx::ui::FileDialogRequest r;
    r.kind = qx::ui::FileDialogRequest::Kind::Save;
    r.title = std::string(Title);
    r.initialDir = Directory.empty() ? std::string() : qx::os::toNativePath(Directory);
    r.filter = std::string(Filter);
    r.filterIndex = 1;
    r.mustExist = true;
    return r;
}

// The folder of the last export choice (the box is remembered by SelectFileToSave).
struct SaveOpenMemory {
    std::string folder;
};

// The single instance is created on first use and lives until the program ends, so the folder is
// not kept between runs.
SaveOpenMemory& memory() {
    static SaveOpenMemory m;
    return m;
}

} // namespace fileChoice

using namespace fileChoice;

std::string AskSaveFileName(std::string_view Title, std::string_view Directory, std::string_view Filter) {
    qx::ui::FileDialogRequest r = fileRequest(Title, Directory, Filter);
    return qx::ui::runFileDialog(r) ? r.fileName : std::string();
}

std::string AskFileNames(std::string_view Title, std::string_view Directory, std::string_view Filter) {
    qx::ui::FileDialogRequest r = fileRequest(Title, Directory, Filter);
    r.kind = qx::ui::FileDialogRequest::Kind::Open;
    r.multiSelect = true;
    if (!qx::ui::runFileDialog(r)) return {};
    // A lone choice may come back in fileName alone; moving it into the list lets the loop below
    // treat one file and several alike.
    if (r.fileNames.empty() && !r.fileName.empty()) r.fileNames.push_back(r.fileName);
    std::string text;
    for (const std::string& f : r.fileNames) text += f + "\r\n";
    return text;
}

std::string AskSaveFileNameOpen(std::string_view Caption, std::string_view Directory, std::string_view Filter,
                                bool& OpenAfterSave) {
    // The export dialog of the lists: its box is the one every export remembers.
    std::string name;
    // On the first call with an empty Directory nothing is remembered yet, so the folder is empty
    // too.
    const std::string folder = Directory.empty() ? memory().folder : qx::os::toNativePath(Directory);
    if (!SelectFileToSave(std::string(Caption), folder, std::string(Filter), name, OpenAfterSave)) return {};
    // Reached only after a choice, so a cancel keeps the earlier folder; choosing "/a/b/c.xls"
    // stores "/a/b".
    memory().folder = std::filesystem::path(name).parent_path().string();
    return name;
}

std::string AskDirectory(std::string_view Caption, std::string_view Dir) {
    qx::ui::FileDialogRequest r;
    r.kind = qx::ui::FileDialogRequest::Kind::Folder;
    r.title = std::string(Caption);
    r.initialDir = Dir.empty() ? std::string() : qx::os::toNativePath(Dir);
    r.allowCreateDirs = true;
    return qx::ui::runFileDialog(r) ? r.fileName : std::string();
}
