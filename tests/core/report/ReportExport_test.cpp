/*
 * Writes prepared reports through the registered export filters into temporary folders and reads
 * the files back to compare them with the source. The input comes either from a real report run
 * over a small dataset or from a page filled by hand with one row of cells. FindExportFilter hands
 * out filter objects that belong to the registry and are shared by the tests, so an option or
 * handler changed on one stays changed until it is put back. The last test also limits the size of
 * files the process may write, to see how a failed export treats the file already there.
 */
#include "core/report/ReportExport.h"

#include "core/report/Report.h"
#include "platform/image/Picture.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <sys/resource.h>

using namespace qx::report;

namespace {

using qx::test::readFile;
// In the resulting map a numeric cell ends in # and a text cell doesn't: "-5#" is a number, "+7" a
// text.
auto xlsxCells(const std::string& file) { return qx::test::xlsxCells(file, true); }

// A table of three columns over four records, with a header row.
TfrPreparedReport table() {
    TfrUserDataset rows("Rows");
    rows.RangeEndCount = 4;
    TfrReport r;
    // The report is given the dataset's address. Because rows is declared before r, it is
    // destroyed after it.
    r.AddDataset(&rows);
    // The value holds a semicolon, which is the CSV separator, and double quotes, so CSV and HTML
    // both have something to escape.
    r.ScriptVariables.Set("Товар", Variant("Сыр; \"Российский\""));
    TfrPage& p = r.AddPage();
    auto band = [&](const char* name, BandType t, double y) {
        auto* b = p.Add<TfrBandView>(name);
        b->Type = t;
        b->SetBounds(0, y, p.Width, 20);
        return b;
    };
    auto memo = [&](const char* name, double x, double y, const char* text) {
        auto* m = p.Add<TfrMemoView>(name);
        m->SetBounds(x, y, 150, 20);
        m->SetMemoText(text);
    };
    band("Header", BandType::ReportTitle, 0);
    memo("H1", 40, 0, "№");
    memo("H2", 200, 0, "Наименование");
    memo("H3", 360, 0, "Сумма");
    // This band prints once per record, so LINE# runs from 1 to 4 and the third column gives 1.5,
    // 3, 4.5 and 6.
    band("Data", BandType::MasterData, 30)->DataSetName = "Rows";
    memo("C1", 40, 30, "[LINE#]");
    memo("C2", 200, 30, "[Товар]");
    memo("C3", 360, 30, "[LINE# * 1.5]");
    r.PrepareReport();
    // Prepared is returned as a copy, which outlives the report and the dataset.
    return r.Prepared;
}

} // namespace

TEST(ReportExport, CsvReadsBackCellByCellInCodePage1251) {
    const TfrPreparedReport p = table();
    qx::test::TempDir dir;
    const std::string file = (dir / "t.csv").string();
    // The lower case name finds the same filter as "CSV" does elsewhere: lookup ignores case.
    TfrExportFilter* csv = FindExportFilter("csv");
    ASSERT_NE(csv, nullptr);
    std::string after;
    csv->OnAfterExport = [&](const std::string& f) { after = f; };
    csv->Export(p, file);
    // The filter outlives this test, and the handler refers to a local string, so it has to be
    // removed before that string goes.
    csv->OnAfterExport = nullptr;
    EXPECT_EQ(after, file);
    const std::string text = qx::os::cp1251ToUtf8(readFile(file));
    EXPECT_EQ(text,
              "№;Наименование;Сумма\r\n"
              "1;\"Сыр; \"\"Российский\"\"\";1.5\r\n"
              "2;\"Сыр; \"\"Российский\"\"\";3\r\n"
              "3;\"Сыр; \"\"Российский\"\"\";4.5\r\n"
              "4;\"Сыр; \"\"Российский\"\"\";6\r\n");
}

TEST(ReportExport, XlsxReadsBackCellByCellWithNumbersAsNumbers) {
    const TfrPreparedReport p = table();
    qx::test::TempDir dir;
    const std::string file = (dir / "t.xlsx").string();
    FindExportFilter("XLSX")->Export(p, file);
    const auto cells = xlsxCells(readFile(file));
    EXPECT_EQ(cells.at("A1"), "№");
    EXPECT_EQ(cells.at("B1"), "Наименование");
    EXPECT_EQ(cells.at("C1"), "Сумма");
    EXPECT_EQ(cells.at("A2"), "1#");
    EXPECT_EQ(cells.at("B2"), "Сыр; \"Российский\"");
    // The header takes row 1, so record 4 stands in row 5: 4 * 1.5 = 6. Row 6 must not exist.
    EXPECT_EQ(cells.at("C5"), "6#");
    EXPECT_EQ(cells.count("A6"), 0u);
}

TEST(ReportExport, RegistryListsTheProgramsFilterFirstAndEveryEngineFilter) {
    struct Xls : TfrExportFilter {
        Xls() { Name = "XLS", Description = "Книга Excel", FileMask = "*.xls"; }
        void Write(const TfrPreparedReport&, const std::string&, int, int) override {}
    };
    // The registry takes ownership, and true places the filter at the head of the list.
    RegisterExportFilter(std::make_unique<Xls>(), true);
    const auto& list = ExportFilters();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front()->Name, "XLS");
    for (const char* name : {"PDF", "TXT", "CSV", "HTML", "RTF", "XLSX", "PNG", "FRP"})
        EXPECT_NE(FindExportFilter(name), nullptr) << name;
    // Taken out again, because the registry is shared with the other tests of the process.
    UnregisterExportFilter("XLS");
    EXPECT_EQ(FindExportFilter("XLS"), nullptr);

    // Text with page cells, HTML and the prepared file keep the texts.
    const TfrPreparedReport p = table();
    qx::test::TempDir dir;
    FindExportFilter("TXT")->Export(p, (dir / "t.txt").string());
    // This is record 2 as a line of text: its number, the name, and 2 * 1.5 = 3.
    EXPECT_NE(readFile((dir / "t.txt").string()).find("2  Сыр; \"Российский\"  3\r\n"), std::string::npos);
    FindExportFilter("HTML")->Export(p, (dir / "t.html").string());
    EXPECT_NE(readFile((dir / "t.html").string()).find("<td>Сыр; &quot;Российский&quot;</td>"), std::string::npos);
    FindExportFilter("FRP")->Export(p, (dir / "t.frp").string());
    TfrPreparedReport back;
    back.LoadFromFile((dir / "t.frp").string());
    EXPECT_TRUE(back == p);
}

TEST(ReportExport, JpegPagesAndOneTiffOfAllPagesDecodeToThePageSize) {
    TfrPreparedReport p = table();
    p.Append(table(), 2);  // three pages
    ASSERT_EQ(p.PageCount(), 3);
    qx::test::TempDir dir;
    TfrExportFilter* jpeg = FindExportFilter("JPEG");
    TfrExportFilter* tiff = FindExportFilter("TIFF");
    ASSERT_TRUE(jpeg && tiff);
    jpeg->Options["Resolution"] = "48";  // half the report's pixels
    jpeg->Export(p, (dir / "p.jpg").string());
    // Put back for later users of the same filter object.
    jpeg->Options["Resolution"] = "96";
    for (const char* name : {"p.jpg", "p_2.jpg", "p_3.jpg"}) {
        const qx::image::Picture pic = qx::image::decodePicture(readFile((dir / name).string()));
        EXPECT_EQ(pic.format, qx::image::ImageFormat::Jpeg) << name;
        // Sizes are rounded up: a page 795 wide would give 398 at half resolution, not 397.
        EXPECT_EQ(pic.width, int(std::ceil(p.Pages[0].width / 2))) << name;
    }
    tiff->Export(p, (dir / "p.tif").string());
    TIFF* t = TIFFOpen((dir / "p.tif").string().c_str(), "r");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
    // libtiff stores these two tags through the pointers as 32-bit values, so the variables need
    // exactly that width.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFClose(t);
    EXPECT_EQ(int(w), int(std::ceil(p.Pages[0].width)));
    EXPECT_EQ(int(h), int(std::ceil(p.Pages[0].height)));
    // The first page holds the table's text in black on white.
    const qx::image::Picture first = qx::image::decodePicture(readFile((dir / "p.tif").string()));
    // A pixel counts as dark when its first channel is below 128. The low bound of 100 proves that
    // text was drawn without depending on how the font is rendered.
    int dark = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) dark += first.pixel(x, y)[0] < 128;
    EXPECT_GT(dark, 100);
}

namespace {

// One row of cells with the texts given, a memo each.
TfrPreparedReport oneRow(const std::vector<std::string>& texts) {
    TfrPreparedReport r;
    r.StyleIndex(PreparedStyle{});
    PreparedPage& page = r.Pages.emplace_back();
    page.width = 794, page.height = 1123;
    float x = 0;
    for (const std::string& t : texts) {
        PreparedObject o;
        // The same y puts all cells in one row, and a step of 60 over a width of 50 keeps the
        // columns apart. With fifteen texts the last cell starts at 840, beyond the page width of
        // 794, and is still expected in the output.
        o.x = x, o.y = 10, o.w = 50, o.h = 20;
        o.text = t;
        page.objects.push_back(o);
        x += 60;
    }
    return r;
}

// The files of a folder, by name.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // The directory iterator gives names in no fixed order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    return names;
}

// A file size limit of the process, as a full disk shows itself to a writer.
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write call fails instead and the exporter can report it.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit now = old;
        // Only the soft limit is lowered; the hard one stays, so the process may raise the limit
        // again afterwards.
        now.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal handler returns, so no write can hit the limit
        // while the signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

} // namespace

// A text a spreadsheet would run as a formula goes into the CSV file quoted
// as text, as the grid export does; only plain numbers become numbers in a
// sheet, every other text stays the text it is.
TEST(ReportExport, CsvGuardsFormulasAndXlsxKeepsTextsAsTexts) {
    struct Cell {
        std::string text, csv, xlsx;
    };
    // In CSV a leading =, + or @ gets an apostrophe, while a minus gets one only if the text isn't
    // a number: -5 stays, -=1 becomes '-=1. In the sheet only plain decimals turn into numbers, so
    // 12.50 reads back as 12.5#. 00123 would lose its zeros, 1e400 overflows a double, and sixteen
    // digits exceed the fifteen a spreadsheet keeps, so these stay texts.
    const Cell cells[] = {
        {"=SUM(A1)", "'=SUM(A1)", "=SUM(A1)"},
        {"+7", "'+7", "+7"},
        {"@x", "'@x", "@x"},
        {"-5", "-5", "-5#"},
        {"12.50", "12.50", "12.5#"},
        {"-0.25", "-0.25", "-0.25#"},
        {"0", "0", "0#"},
        {"00123", "00123", "00123"},
        {"0x1A", "0x1A", "0x1A"},
        {"inf", "inf", "inf"},
        {"nan", "nan", "nan"},
        {"1e400", "1e400", "1e400"},
        {"1.", "1.", "1."},
        {"1234567890123456", "1234567890123456", "1234567890123456"},
        {"-=1", "'-=1", "-=1"},
    };
    std::vector<std::string> texts;
    for (const Cell& c : cells) texts.push_back(c.text);
    const TfrPreparedReport p = oneRow(texts);
    qx::test::TempDir dir;
    TfrExportFilter* csv = FindExportFilter("CSV");
    csv->Options["CodePage"] = "UTF8";
    csv->Export(p, (dir / "t.csv").string());
    // The option is set back because the code page 1251 test uses the same filter object.
    csv->Options["CodePage"] = "1251";
    std::string line;
    for (const Cell& c : cells) line += (line.empty() ? "" : ";") + c.csv;
    EXPECT_EQ(readFile((dir / "t.csv").string()), line + "\r\n");

    FindExportFilter("XLSX")->Export(p, (dir / "t.xlsx").string());
    const auto sheet = xlsxCells(readFile((dir / "t.xlsx").string()));
    // Column letters are counted from A, which works for up to 26 cells; the fifteen here reach O.
    for (size_t i = 0; i < std::size(cells); ++i)
        EXPECT_EQ(sheet.at(std::string(1, char('A' + i)) + "1"), cells[i].xlsx) << cells[i].text;
}

// With the disk full every export fails with a message naming the file and
// leaves the file that was there as it was, and no other file behind; with
// room it puts the new file in the old one's place.
TEST(ReportExport, AFailedWriteFailsTheExportAndKeepsTheOldFile) {
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) texts.push_back("Строка отчета номер " + std::to_string(i));
    TfrPreparedReport p = oneRow(texts);
    // One page plus forty copies gives every format enough to write to pass the limit below. A
    // copy is handed over so that Append doesn't read from the report it is extending.
    p.Append(TfrPreparedReport(p), 40);
    for (const char* name : {"PDF", "CSV", "TXT", "HTML", "RTF", "XLSX", "FRP", "PNG", "JPEG", "TIFF"}) {
        SCOPED_TRACE(name);
        TfrExportFilter* filter = FindExportFilter(name);
        ASSERT_NE(filter, nullptr);
        qx::test::TempDir dir;
        const std::string file = (dir / "old.out").string();
        // The unnamed stream closes at the end of the statement, so the old content is on disk
        // before the export starts.
        std::ofstream(file) << "старый файл";
        try {
            // The limit holds only within the try block: when Export throws, it is lifted before
            // the catch block runs, so the checks that follow work under normal conditions.
            FileSizeLimit full(3000);
            filter->Export(p, file);
            ADD_FAILURE() << "exported";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("Не удалось"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFile(file), "старый файл");
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"old.out"});

        // The same filter object is used again, so a failed export must not leave it unusable.
        filter->Export(p, file);
        EXPECT_NE(readFile(file), "старый файл");
        // Formats with a file per page add names such as old_2.out. The dot sorts before the
        // underscore, so old.out comes first.
        EXPECT_EQ(filesIn(dir.path()).front(), "old.out");
        for (const std::string& f : filesIn(dir.path())) EXPECT_EQ(f.find("XXXX"), std::string::npos);
    }
}
