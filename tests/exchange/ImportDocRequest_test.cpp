/*
 * Calls the two functions through which scripts and reports start an import, IMPORTDOCFROMTXT and
 * IMPORTROW, and checks their answers, the messages shown and the files left behind. The first is
 * called from a compiled script, the second by name through the report functions. For each the
 * calls are made without the right, with nobody logged in and then with the right, so that a
 * refusal can be told from a run that did its work.
 */
#include "exchange/ImportDocRequest.h"
#include "exchange/ImportTextUnit.h"

#include "core/data/Module.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/os/CodePage.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ImportDocRequestTest : public TradeCoreFixture {
protected:
    fs::path folder;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_importdoc_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // A global pointer to the shop the fixture owns. TearDown sets it back to null before the
        // base fixture is torn down, so it does not outlive that shop.
        MainShop = shop.get();
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
    }
    void TearDown() override {
        MainShop = nullptr;
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // Writes a transaction with one statement for a table named НЕЧТО, which the tests expect to
    // count as imported. Line ends are spelled out as CR LF because the stream is binary and would
    // not add the CR.
    std::string write(const std::string& Name) {
        const fs::path p = folder / Name;
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251("<TRANSACTION>\r\nНЕЧТО.ПОЛЕ=1;\r\n</TRANSACTION>\r\n");
        return p.string();
    }
    ::Variant importDocFromTxt(const std::string& File, bool Show) {
        // Going through script text tests the function as a script sees it, its boolean parameter
        // and its returned variant included. The path is put between apostrophes as it stands, so
        // it must contain none.
        qx::script::Script s;
        s.setText("var R: Variant;\nbegin\n R := ImportDocFromTxt('" + File + "', " + (Show ? "True" : "False") +
                  ");\nend.");
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        return s.variable("R");
    }
};

TEST_F(ImportDocRequestTest, TheImportNeedsItsRightAndAnswersWhetherEveryFileWasImported) {
    const std::string a = write("a.txt");
    write("b.txt");
    ASSERT_TRUE(qx::report::HasReportFunction("IMPORTDOCFROMTXT"));

    // Without the right nothing is read, and the refusal is said only when
    // the warnings are asked for.
    user.Rights.SetText("");
    EXPECT_FALSE(importDocFromTxt(a, false).toBool());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(importDocFromTxt(a, true).toBool());
    // The whole list is compared, so exactly one message appeared, and the silent call before it
    // added none.
    EXPECT_EQ(boxes, std::vector<std::string>{"Проверьте свои права на работу в разделе: Импорт из TXT файла"});
    // Nobody logged in: nothing either.
    shop->User = nullptr;
    EXPECT_FALSE(importDocFromTxt(a, false).toBool());
    shop->User = &user;

    // With this text in Rights the call that was just refused succeeds.
    user.Rights.SetText("3=,393,\r\n");
    boxes.clear();
    // A mask is answered for all the files it finds, here a.txt and b.txt. A name that is not
    // there and a mask that finds nothing both answer false.
    const struct {
        std::string file;
        bool done;
    } cases[] = {
        {a, true},
        {(folder / "*.txt").string(), true},
        {(folder / "missing.txt").string(), false},
        {(folder / "*.dbf").string(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(importDocFromTxt(c.file, false).toBool(), c.done) << c.file;
    EXPECT_TRUE(boxes.empty());
}

// IMPORTROW: one exchange line through a file of its own in the temporary
// folder, with the import's right only.
TEST_F(ImportDocRequestTest, ALineIsImportedThroughATemporaryFileWithTheRightOnly) {
    ASSERT_TRUE(qx::report::HasReportFunction("IMPORTROW"));
    // The row registered next keeps a reference to this local vector, so it is removed again by
    // its name before the test ends.
    std::vector<std::string> taken;
    TcsImportFromTextFile::RegisterDispatchRow(
        {.Name = "test LABEL",
         .Step = TcsImportFromTextFile::DispatchStep::Step3,
         .Slot = TcsImportFromTextFile::SlotLabel,
         .Test = [](const TcsImportFromTextFile& I) { return I.LineUpper.rfind("LABEL.", 0) == 0; },
         .Run =
             [&taken](TcsImportFromTextFile& I) {
                 taken.push_back(I.Line);
                 ++I.HandledCount;
             }});
    auto files = [this] {
        std::vector<std::string> names;
        // Compared exactly, so only names with the extension in capitals are counted.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".TXT") names.push_back(e.path().filename().string());
        return names;
    };
    const std::string line = "LABEL.NAME=Мыло детское;";
    std::vector<::Variant> args{::Variant(line), ::Variant(0)};

    user.Rights.SetText("");
    // The answer is true even when the right is lacking, unlike the function above, so the refusal
    // shows only in what did not happen: no line taken, no file made, no message.
    EXPECT_TRUE(qx::report::CallReportFunction("IMPORTROW", args).toBool());
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(boxes.empty());
    shop->User = nullptr;
    EXPECT_TRUE(qx::report::CallReportFunction("IMPORTROW", args).toBool());
    EXPECT_TRUE(taken.empty());
    shop->User = &user;

    user.Rights.SetText("3=,393,\r\n");
    // Written in small letters this time: the function is found in any case.
    EXPECT_TRUE(qx::report::CallReportFunction("importrow", args).toBool());
    TcsImportFromTextFile::RemoveDispatchRow("test LABEL");
    EXPECT_EQ(taken, std::vector<std::string>{line});
    // The file stays, the line in the exchange files' code page.
    const std::vector<std::string> left = files();
    // Ends the test when there is no file, because the next line takes the first name of the list.
    ASSERT_EQ(left.size(), 1u);
    std::ifstream in(folder / left[0], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the beginning is compared, so the file may hold more after the line, such as a line
    // end.
    EXPECT_EQ(qx::os::cp1251ToUtf8(bytes).rfind(line, 0), 0u);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
