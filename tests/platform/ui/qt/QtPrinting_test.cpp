// Runs in the same binary as the presenter tests, which make the QApplication.

#include "platform/ui/qt/QtPrinting.h"

#include "platform/ui/Application.h"
#include "support/TempDir.h"


#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace qx::ui;

namespace {

std::string fileText(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as written, so the newline that pdfPages matches on is not
    // translated. A file that can't be opened yields an empty string, which fails the "%PDF"
    // check.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pages of a PDF file as its page objects count them.
int pdfPages(const std::string& pdf) {
    int n = 0;
    // The character after "/Page" keeps "/Type /Pages", the page tree node, out of the count; the
    // second loop takes objects where a space follows instead.
    for (size_t p = 0; (p = pdf.find("/Type /Page\n", p)) != std::string::npos; ++p) ++n;
    for (size_t p = 0; (p = pdf.find("/Type /Page ", p)) != std::string::npos; ++p) ++n;
    return n;
}

TEST(QtPrinting, TextLinesRunOverPagesOfAPdfFile) {
    qx::test::TempDir dir;
    PageSetup setup;
    setup.outputFile = (dir.path() / "lines.pdf").string();
    auto job = qt::startPdfJob("Журнал", setup);
    Font font;
    font.size = 10;
    std::vector<std::string> lines;
    // Enough lines to overflow one page, which the pageNumber check depends on.
    for (int i = 1; i <= 150; ++i) lines.push_back("Строка " + std::to_string(i) + " журнала операций");
    printLines(*job, lines, font);
    EXPECT_GT(job->pageNumber(), 1);
    // Taken before finish() to compare with the file's own count.
    int pages = job->pageNumber();
    Canvas& c = job->canvas();
    EXPECT_EQ(c.pixelsPerInch(), 300);
    // The printable area of A4 inside 15 and 10 mm margins.
    EXPECT_NEAR(c.size().width, c.mm(210 - 25), 2);
    job->finish();
    std::string pdf = fileText(setup.outputFile);
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPages(pdf), pages);
}

TEST(QtPrinting, AnUnattendedPrintCommandWritesItsPdf) {
    qx::test::TempDir dir;
    app().reset();
    app().setMode(InteractionMode::Unattended);
    setPrintFolder(dir.path().string());
    qt::installPrinting(false);
    std::vector<std::string> lines{"Остатки на 01.03.2024", "Молоко 3,2% — 12 шт."};
    ASSERT_TRUE(printText("Остатки", lines, Font{}));
    // The job title becomes the file name inside the print folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Остатки.pdf"));
    qt::uninstallPrinting();
    setPrintFolder({});
    app().reset();
}

} // namespace
