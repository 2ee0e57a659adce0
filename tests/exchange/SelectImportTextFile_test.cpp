/*
 * Drives the modal file chooser of the text import without a user. A script handed to the
 * responder runs on the form while the chooser call is still in progress: it presses keys, copies
 * what it sees into the test's locals and ends the dialog, and the test then checks those locals
 * and the returned path. The fixture builds a small folder tree for each test and points the
 * import's default directory setting at it.
 */
#include "exchange/SelectImportTextFile.h"

#include "exchange/ImportTextUnit.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

class SelectImportTextFileTest : public TradeCoreFixture {
protected:
    fs::path folder;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process id keeps test programs running at the same time apart; tests within one
        // process share the name, so TearDown has to empty it.
        folder = fs::temp_directory_path() / ("quaxel_chooser_" + std::to_string(::getpid()));
        fs::create_directories(folder / "in" / "sub");
        shop->TempDir = folder.string() + "/";
        write("in/a.txt", "LABEL.CODE=1;\r\n");
        // Upper-case extension and Cp1251 bytes: the listing has to ignore case, and the preview
        // has to give the name back as UTF-8.
        write("in/B.TXT", qx::os::utf8ToCp1251("LABEL.NAME=Мыло;\r\n"));
        write("in/c.txt.bak", "x");
        write("in/d.csv", "x");
        std::string many;
        for (int i = 1; i <= 500; ++i) many += "LABEL.CODE=" + std::to_string(i) + ";\r\n";
        write("in/sub/many.txt", many);
        std::string stored;
        settings.ReadString("ИМПОРТ", "DEFAULT_DIRECTORY", stored, "", "Каталог по умолчанию");
        settings.WriteValue("ИМПОРТ", "DEFAULT_DIRECTORY", (folder / "in").string(), "Каталог по умолчанию");
    }
    void TearDown() override {
        app().responder().clear();
        // With an error code the removal cannot throw, so the base TearDown still runs.
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    void write(const std::string& Name, const std::string& Bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the next step reads them.
        std::ofstream(folder / Name, std::ios::binary) << Bytes;
    }
    // The next chooser runs Steps on the form as it opens.
    Responder::Script& whenChooserShown() { return app().responder().whenShown("frmSelectImportTextFile"); }
};

TEST_F(SelectImportTextFileTest, OnlyTextFilesAreListed) {
    // The order ignores case: by bytes "B.TXT" would come before "a.txt". The second argument
    // turns it round.
    EXPECT_EQ(ListImportTextFiles((folder / "in").string()), (std::vector<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(ListImportTextFiles((folder / "in").string(), true), (std::vector<std::string>{"B.TXT", "a.txt"}));
    EXPECT_TRUE(IsImportTextFileName("x.Txt"));
    EXPECT_FALSE(IsImportTextFileName("x.txt.bak"));
    EXPECT_EQ(ReadImportPreview((folder / "none.txt").string()), "Не удается отобразить содержимое файла");
}

TEST_F(SelectImportTextFileTest, EnterInTheListTakesTheFileAndTheNextChoiceStartsInItsFolder) {
    std::string shownIn, preview, status, caption;
    std::vector<std::string> listed;
    bool stayedAfterTreeEnter = false;
    whenChooserShown().action([&](Form& f) {
        auto& form = static_cast<TfrmSelectImportTextFile&>(f);
        shownIn = form.Folder();
        caption = form.caption();
        listed = form.FileList->items();
        // Enter in the folder tree chooses nothing.
        form.setActiveControl(form.DirectoryListBox1);
        form.pressKey(vk::Return);
        stayedAfterTreeEnter = form.modalResult() == mr::None;
        // Into the sub-folder through the tree; its file into the preview.
        TreeNode* node = form.DirectoryListBox1->selected();
        for (int i = 0; i < node->count(); ++i)
            if (node->child(i)->text() == "sub") form.DirectoryListBox1->setSelected(node->child(i));
        form.setActiveControl(form.FileList);
        status = form.StatusBar1->panels()[1].text;
        // Nothing is selected when the list is filled, so the first Down lands on many.txt, the
        // only file here, and loads its preview.
        form.pressKey(vk::Down);
        preview = form.memFile->text();
        form.pressKey(vk::Return);
    });
    const std::string chosen = ChooseImportTextFile(*shop);
    EXPECT_EQ(shownIn, (folder / "in").string());
    EXPECT_EQ(caption, "Импорт из текстового файла");
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "B.TXT"}));
    EXPECT_TRUE(stayedAfterTreeEnter);
    EXPECT_EQ(status, "Enter - выбрать файл");
    EXPECT_EQ(chosen, (folder / "in" / "sub" / "many.txt").string());
    std::vector<std::string> lines;
    // Splits at line feeds; a last piece without one still counts, and a closing one adds no empty
    // line. "a\nb" gives "a" and "b".
    for (size_t at = 0, next; at < preview.size(); at = next + 1) {
        next = preview.find('\n', at);
        if (next == std::string::npos) next = preview.size();
        lines.push_back(preview.substr(at, next - at));
    }
    // The preview stops at 100 of the file's 500 lines. The assertion also guards back() against
    // an empty vector.
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.back(), "LABEL.CODE=100;");

    // The next chooser opens where the last file was, whatever the setting says.
    std::string second;
    whenChooserShown().action([&](Form& f) {
        auto& form = static_cast<TfrmSelectImportTextFile&>(f);
        second = form.Folder();
        form.btnBack->click();
        listed = form.FileList->items();
        form.pressKey(vk::Escape);
    });
    EXPECT_EQ(ChooseImportTextFile(*shop), "");
    EXPECT_EQ(second, (folder / "in" / "sub").string());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "B.TXT"}));
}

TEST_F(SelectImportTextFileTest, EnterWithoutAFileAndEscImportNothing) {
    bool open = false;
    whenChooserShown().action([&](Form& f) {
        auto& form = static_cast<TfrmSelectImportTextFile&>(f);
        // Set explicitly, because an earlier choice can outweigh the setting.
        form.SetFolder((folder / "in").string());
        form.setActiveControl(form.FileList);
        form.pressKey(vk::Return);
        open = form.modalResult() == mr::None;
        // The list's header sorts the other way round.
        form.btnSortByName->click();
        EXPECT_EQ(form.FileList->items(), (std::vector<std::string>{"B.TXT", "a.txt"}));
        form.pressKey(vk::Down);
        EXPECT_EQ(form.memFile->text(), "LABEL.NAME=Мыло;");
        form.btnWordWrap->click();
        EXPECT_TRUE(form.memFile->wordWrap());
        form.pressKey(vk::Escape);
    });
    TcsImportFromTextFile import(*shop);
    import.ImportFiles("", true);
    EXPECT_TRUE(open);
    EXPECT_TRUE(import.FileName.empty());
    EXPECT_TRUE(import.ProtocolFile.empty());
    // The streamed front() is evaluated only when the check fails, that is when boxes has an
    // element.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
