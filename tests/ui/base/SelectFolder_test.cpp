// The folder choosers: the presenter's folder dialog and the program's own
// folder window, answered by the headless form model.

#include "ui/base/SelectFolder.h"

#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes the file but not its folder, which must exist already.
void touch(const fs::path& p, const std::string& text = "x") {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

} // namespace

TEST(SelectDirectoryEx, OffersAnExistingFolderAndTakesTheChoice) {
    qx::test::TempDir dir;
    fs::create_directories(dir / "a" / "b");
    qx::ui::FileDialogRequest seen;
    std::string answer;
    // The request is copied into seen before an answer is written to it, so seen.fileName is the
    // folder offered, not the one chosen. An empty answer plays a cancelled dialog.
    auto previous = qx::ui::setFileDialogRunner([&](qx::ui::FileDialogRequest& r) {
        seen = r;
        if (answer.empty()) return false;
        r.fileName = answer;
        return true;
    });
    std::string folder = (dir / "a").string();
    answer = (dir / "a" / "b").string();
    // The three flags arrive in the request as editBox, showFiles and allowCreateDirs.
    EXPECT_TRUE(SelectDirectoryEx("Папка выгрузки", dir.path().string(), folder, true, false, true));
    EXPECT_EQ(folder, answer);
    EXPECT_EQ(seen.kind, qx::ui::FileDialogRequest::Kind::Folder);
    EXPECT_EQ(seen.title, "Папка выгрузки");
    EXPECT_EQ(seen.initialDir, dir.path().string());
    EXPECT_EQ(seen.fileName, (dir / "a").string());
    EXPECT_TRUE(seen.editBox && !seen.showFiles && seen.allowCreateDirs);
    // A folder that does not exist is not offered and, cancelled, not kept.
    folder = (dir / "нет").string();
    answer.clear();
    EXPECT_FALSE(SelectDirectoryEx("Папка", "", folder, false, true, false));
    EXPECT_EQ(seen.fileName, "");
    EXPECT_EQ(folder, "");
    // The runner refers to this test's local variables, so it must be replaced before they go out
    // of scope.
    qx::ui::setFileDialogRunner(previous);
}

TEST(SelectFolder, WalksTheFoldersAndGivesTheCurrentOneOnOk) {
    qx::ui::app().reset();
    qx::test::TempDir dir;
    fs::create_directories(dir / "выгрузка" / "2026");
    fs::create_directories(dir / "архив");
    touch(dir / "файл.txt");
    std::vector<std::string> listed;
    std::string caption;
    qx::ui::app().responder().whenShown("TfrmSelectFolder").action([&](qx::ui::Form& f) {
        caption = f.caption();
        auto* list = f.find<qx::ui::ListBox>("lstFolders");
        listed = list->items();
        list->setItemIndex(2);  // "выгрузка"
        // The double click enters the selected folder, and OK then gives the folder reached.
        list->OnDblClick(list);
    }).result(qx::ui::mr::Ok);
    std::string folder;
    SelectFolder("Выбор папки", dir.path().string(), folder);
    EXPECT_EQ(caption, "Выбор папки");
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "архив", "выгрузка"}));  // folders only
    // The result is canonical, so the expected path is made so too: the temporary folder may be
    // reached through a symbolic link.
    EXPECT_EQ(folder, fs::weakly_canonical(dir / "выгрузка").string());
    qx::ui::app().responder().whenShown("TfrmSelectFolder").result(qx::ui::mr::Cancel);
    SelectFolder("Выбор папки", dir.path().string(), folder);
    // Cancel empties the argument even though it held the folder chosen before.
    EXPECT_EQ(folder, "");
    qx::ui::app().reset();
}
