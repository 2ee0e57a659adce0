#include "exchange/ImportTextProcess.h"

#include "exchange/ImportTextUnit.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "shell/ProcessRunner.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;
using namespace qx::ui;

namespace {

class ImportTextProcessTest : public TradeCoreFixture {
protected:
    fs::path folder;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_import_process_" + std::to_string(::getpid()));
        fs::create_directories(folder / "in");
        shop->TempDir = folder.string() + "/";
        user.Rights.SetText("3=,393,\r\n");
        // Lines "OK.n;" are imported, "BAD.n;" refused, "THROW;" escapes.
        I::RegisterDispatchRow({.Name = "test process rows",
                                .Step = I::DispatchStep::Step5,
                                .Slot = I::SlotTableName + 2,
                                .Test = [](const I& M) { return M.LineUpper != "NOBODY;"; },
                                .Run = [](I& M) {
                                    ++M.HandledCount;
                                    if (M.LineUpper.rfind("THROW", 0) == 0) throw std::runtime_error("сбой");
                                    if (M.LineUpper.rfind("BAD.", 0) == 0) M.RefuseStatement("***** не принята");
                                }});
    }
    void TearDown() override {
        I::RemoveDispatchRow("test process rows");
        app().responder().clear();
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    fs::path write(const std::string& Name, const std::string& Text) {
        const fs::path p = folder / "in" / Name;
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        return p;
    }
    bool run(const std::vector<std::string>& Words, std::vector<std::string>& Protocol) {
        static const qx::modules::Process process = ImportTextProcess();
        return RunProcess(process, ProcessValuesFromWords(process, Words), *shop, user, {}, Protocol);
    }
};

TEST_F(ImportTextProcessTest, OnlyFilesImportedWholeAreDeletedAndAFailedFileFailsTheRun) {
    const fs::path whole = write("a.txt", "OK.1;\nOK.2;\n"), part = write("b.txt", "OK.1;\nBAD.2;\n"),
                   none = write("c.txt", "BAD.1;\nBAD.2;\n"), broken = write("d.txt", "OK.1;\nTHROW;\n"),
                   badTags = write("e.txt", "<SQL>\n");
    std::vector<std::string> protocol;
    EXPECT_FALSE(run({"IMPORTFROMTEXTFILE", (folder / "in" / "*.txt").string(), "/NOSHOW", "/DELETEAFTERIMPORT"},
                     protocol));
    EXPECT_FALSE(fs::exists(whole));
    EXPECT_TRUE(fs::exists(part));
    EXPECT_TRUE(fs::exists(none));
    EXPECT_TRUE(fs::exists(broken));
    EXPECT_TRUE(fs::exists(badTags));
    ASSERT_FALSE(protocol.empty());
    // A file imported in part fails the run too.
    EXPECT_EQ(protocol.back(), "ОШИБКА: IMPORTFROMTEXTFILE: не импортированы файлы: " + none.string() + ", " +
                                   broken.string() + ", " + badTags.string() + "; импортированы не полностью: " +
                                   part.string());
    EXPECT_NE(std::find(protocol.begin(), protocol.end(),
                        "Файл <" + part.string() + "> оставлен на месте: импортирован не полностью"),
              protocol.end());

    // Moved the same way: only what was imported whole.
    fs::create_directories(folder / "done");
    fs::remove(none);
    fs::remove(broken);
    fs::remove(badTags);
    write("f.txt", "OK.3;\n");
    protocol.clear();
    EXPECT_FALSE(run({"IMPORTFROMTEXTFILE", (folder / "in" / "*.txt").string(), "/NOSHOW", "/MOVEAFTERIMPORT",
                      (folder / "done").string(), "REPLACE"},
                     protocol));
    EXPECT_EQ(protocol.back(), "ОШИБКА: IMPORTFROMTEXTFILE: импортированы не полностью: " + part.string());
    EXPECT_TRUE(fs::exists(folder / "done" / "f.txt"));
    EXPECT_TRUE(fs::exists(part));
}

// A file of refused lines (16 MB of them): the first refused lines are kept
// whole, the rest only counted, so the run's protocol (what an unattended run
// prints) and the protocol file stay small; the run ends "not done", the file
// stays, and the next file goes in as usual.
TEST_F(ImportTextProcessTest, AFileOfRefusedLinesGivesAShortProtocolAndFailsTheRun) {
    const std::string filler(1000, 'x');
    std::string text = "OK.1;\n";
    for (int i = 0; i < 16000; ++i) text += "BAD." + std::to_string(i) + ";" + filler + "\n";
    const fs::path bad = write("bad.txt", text);
    std::vector<std::string> protocol;
    EXPECT_FALSE(run({"IMPORTFROMTEXTFILE", bad.string(), "/NOSHOW", "/DELETEAFTERIMPORT"}, protocol));
    EXPECT_EQ(protocol.back(), "ОШИБКА: IMPORTFROMTEXTFILE: импортированы не полностью: " + bad.string());
    EXPECT_TRUE(fs::exists(bad));
    size_t bytes = 0;
    for (const std::string& l : protocol) bytes += l.size();
    EXPECT_LT(protocol.size(), 300u);
    EXPECT_LT(bytes, size_t(256) << 10);
    auto has = [&](const std::string& Line) { return std::find(protocol.begin(), protocol.end(), Line) != protocol.end(); };
    EXPECT_TRUE(has("      строка 2: BAD.0;" + filler));
    EXPECT_TRUE(has("      строка 101: BAD.99;" + filler));
    EXPECT_FALSE(has("      строка 102: BAD.100;" + filler));
    EXPECT_TRUE(has("***** Не принято операторов файла: 16000. В протоколе показаны 100 из них, остальные только посчитаны "
                    "(строк протокола не показано: 31800)"));
    int protocolFiles = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("TxtI_", 0) != 0) continue;
        ++protocolFiles;
        EXPECT_LT(fs::file_size(e.path()), size_t(256) << 10);
    }
    EXPECT_EQ(protocolFiles, 1);

    protocol.clear();
    fs::remove(bad);
    const fs::path good = write("good.txt", "OK.1;\nOK.2;\n");
    EXPECT_TRUE(run({"IMPORTFROMTEXTFILE", good.string(), "/NOSHOW", "/DELETEAFTERIMPORT"}, protocol));
    EXPECT_FALSE(fs::exists(good));
}

TEST_F(ImportTextProcessTest, TheMenuItemOpensTheChooserAndShowsTheProtocol) {
    const fs::path file = write("menu.txt", "OK.1;\nBAD.2;\n");
    std::string listed, caption;
    std::vector<std::string> shown;
    app().responder().whenShown("frmSelectImportTextFile").action([&](Form& f) {
        auto& form = static_cast<TfrmSelectImportTextFile&>(f);
        form.SetFolder((folder / "in").string());
        listed = form.FileList->items().empty() ? "" : form.FileList->items()[0];
        form.setActiveControl(form.FileList);
        form.pressKey(vk::Down);
        form.pressKey(vk::Return);
    });
    app().responder().whenShown("*").action([&](Form& f) {
        caption = f.caption();
        f.setModalResult(mr::Ok);
    });
    static const qx::modules::Process process = ImportTextProcess();
    ShowProcessCard(process, *shop);
    EXPECT_EQ(listed, "menu.txt");
    EXPECT_EQ(caption, "Импорт из TXT файла: " + file.string() + ". ");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

} // namespace
