/*
 * Runs the exchange text importer for two report requests: one takes a file name or a mask, the
 * other a single line that is first put into a temporary file. Both test the login and the import
 * right before they touch any file. An importer object is made anew for each file, so documents,
 * counters and errors of one file don't reach the next. Value is set before the first check, so
 * that an early return leaves a defined answer.
 */
#include "exchange/ImportDocRequest.h"

#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/CodePage.h"
#include "exchange/ImportTextUnit.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The import section's code in the rights tree.
constexpr int kImportRight = 393;

} // namespace

void ImportDocFromTxtRequest(std::vector<::Variant>& Args, ::Variant& Value) {
    Value = ::Variant(false);
    const std::string given = Args.empty() ? std::string() : Trim(Args[0].asString());
    const bool show = Args.size() > 1 && !Args[1].isNull() && Args[1].asString() == "1";
    if (!MainShop || !MainShop->User || !MainShop->User->HasRight(3, kImportRight)) {
        if (show) ShowWarning("Проверьте свои права на работу в разделе: Импорт из TXT файла");
        return;
    }
    std::vector<std::string> files;
    if (given.find_first_of("*?") == std::string::npos) {
        // One file; an empty name lets the person choose it.
        files.push_back(given);
    } else {
        const fs::path path(given);
        const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
        std::vector<std::string> names;
        FindFilesByMask(folder, path.filename().string(), names);
        for (const std::string& name : names) files.push_back((fs::path(folder) / name).string());
        if (files.empty()) {
            if (show) ShowInfo("Файл <" + given + "> не найден");
            return;
        }
    }
    bool done = true;
    // A file that fails turns the answer to false but doesn't stop the loop; the files after it
    // are still imported.
    for (const std::string& file : files) {
        TcsImportFromTextFile import(*MainShop);
        import.GatesClosed = true;
        import.ImportFiles(file, show);
        // A choice the person cancelled imported nothing.
        if (import.Failed || import.FileName.empty()) done = false;
    }
    Value = ::Variant(done);
}

void ImportRowRequest(std::vector<::Variant>& Args, ::Variant& Value) {
    Value = ::Variant(true);
    if (!MainShop || !MainShop->User || !MainShop->User->HasRight(3, kImportRight)) return;
    const std::string line = Args.empty() ? std::string() : Args[0].asString();
    const bool show = Args.size() > 1 && Args[1].asIntOr(0) == 1;
    const std::string folder = MainShop->TempDir.empty() ? fs::temp_directory_path().string() : MainShop->TempDir;
    const std::string file = (fs::path(folder) / (NowFileStamp() + ".TXT")).string();
    std::error_code ec;
    fs::remove(file, ec);
    // The file must be gone before the line is written, since the importer reads the whole file
    // and this line has to be its only one.
    if (fs::exists(file, ec)) {
        ShowError("Ошибка при удалении временного файла: " + file);
        return;
    }
    // An exchange file is single-byte text, as a file from outside would be.
    AppendToLog(file, qx::os::utf8ToCp1251(line));
    TcsImportFromTextFile import(*MainShop);
    import.GatesClosed = true;
    import.ImportFiles(file, show);
}
