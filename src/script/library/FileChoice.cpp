#include "script/library/FileChoice.h"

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

// The extension of the filter's first mask ("Excel|*.xls" gives "xls").
std::string filterExtension(std::string_view Filter) {
    const size_t bar = Filter.find('|');
    if (bar == std::string_view::npos) return {};
    std::string_view mask = Filter.substr(bar + 1);
    mask = mask.substr(0, mask.find_first_of("|;"));
    const size_t dot = mask.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string ext(mask.substr(dot + 1));
    return ext.find_first_of("*?") == std::string::npos ? ext : std::string();
}

struct SaveOpenMemory {
    std::string folder;
    bool checked = false;
};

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
    if (r.fileNames.empty() && !r.fileName.empty()) r.fileNames.push_back(r.fileName);
    std::string text;
    for (const std::string& f : r.fileNames) text += f + "\r\n";
    return text;
}

std::string AskSaveFileNameOpen(std::string_view Caption, std::string_view Directory, std::string_view Filter,
                                bool& OpenAfterSave) {
    qx::ui::FileDialogRequest r;
    r.kind = qx::ui::FileDialogRequest::Kind::Save;
    r.title = std::string(Caption);
    r.initialDir = Directory.empty() ? memory().folder : qx::os::toNativePath(Directory);
    r.filter = std::string(Filter);
    r.defaultExt = filterExtension(Filter);
    r.checkBoxCaption = "Открыть файл после сохранения";
    r.checked = memory().checked;
    if (!qx::ui::runFileDialog(r)) return {};
    memory().checked = r.checked;
    memory().folder = std::filesystem::path(r.fileName).parent_path().string();
    OpenAfterSave = r.checked;
    return r.fileName;
}

std::string AskDirectory(std::string_view Caption, std::string_view Dir) {
    qx::ui::FileDialogRequest r;
    r.kind = qx::ui::FileDialogRequest::Kind::Folder;
    r.title = std::string(Caption);
    r.initialDir = Dir.empty() ? std::string() : qx::os::toNativePath(Dir);
    r.allowCreateDirs = true;
    return qx::ui::runFileDialog(r) ? r.fileName : std::string();
}
