#include "exchange/ImportTextUnit.h"

#include "platform/os/CodePage.h"
#include "platform/ui/FileDialog.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ImportTextUnitTest : public TradeCoreFixture {
protected:
    fs::path folder;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_import_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
    }
    void TearDown() override {
        qx::ui::setFileDialogRunner(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    fs::path write(const std::string& Name, const std::string& Bytes) {
        const fs::path p = folder / Name;
        std::ofstream(p, std::ios::binary) << Bytes;
        return p;
    }
};

TEST_F(ImportTextUnitTest, StatementsAreReadInTheirCodePageWithoutCommentsAndMarkers) {
    TcsImportFromTextFile import(*shop);
    const std::vector<std::string> dos =
        import.ReadStatements("866\r\n" + qx::os::utf8ToCp866("  LABEL.NAME=Мыло; ") + "\r\nrem пропуск\r\n");
    EXPECT_EQ(dos, (std::vector<std::string>{"", "LABEL.NAME=Мыло;", ""}));
    const std::vector<std::string> win =
        import.ReadStatements(qx::os::utf8ToCp1251("PRIMTOBLOB=Обмен с филиалом\nЦена;\n"));
    EXPECT_EQ(win, (std::vector<std::string>{"", "Цена;"}));
    EXPECT_EQ(import.ProtocolCaption, "Обмен с филиалом");
}

TEST_F(ImportTextUnitTest, AStatementNoImporterTakesIsListedInTheProtocolFile) {
    const fs::path file =
        write("a.txt", qx::os::utf8ToCp1251("<TRANSACTION>\r\nНЕЧТО.ПОЛЕ=1;\r\n</TRANSACTION>\r\n"));
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    ASSERT_EQ(import.Protocol.size(), 1u);
    EXPECT_EQ(import.Protocol[0], "***** Предупреждение: \"Строка не обрабатывалась\": НЕЧТО.ПОЛЕ=1;");
    ASSERT_FALSE(import.ProtocolFile.empty());
    std::ifstream in(import.ProtocolFile, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(qx::os::cp1251ToUtf8(first), "Импорт из TXT файла: " + file.string() + ". \r");
}

TEST_F(ImportTextUnitTest, AMissingFileIsReported) {
    TcsImportFromTextFile import(*shop);
    import.ImportFiles((folder / "missing.txt").string(), true);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Файл <" + (folder / "missing.txt").string() + "> не найден");
    EXPECT_TRUE(import.ProtocolFile.empty());
}

} // namespace
