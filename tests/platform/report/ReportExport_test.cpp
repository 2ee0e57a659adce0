/*
 * Prepares a small report, writes it through the registered export filters and reads the files
 * back to compare contents, not just existence. The filters come from a registry shared by the
 * whole process, so a test that changes a filter or the list puts it back before it ends. The
 * image test decodes the pictures and checks page count, size and the presence of dark pixels.
 */
#include "platform/report/ReportExport.h"

#include "platform/image/Picture.h"
#include "platform/os/CodePage.h"
#include "platform/report/Report.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace qx::report;

namespace {

using qx::test::readFile;
// With true passed, the expectations below see a numeric cell as "1#" and a text cell without the
// mark.
auto xlsxCells(const std::string& file) { return qx::test::xlsxCells(file, true); }

// A table of three columns over four records, with a header row.
TfrPreparedReport table() {
    // Declared before the report that is handed its address, so it is destroyed after it.
    TfrUserDataset rows("Rows");
    rows.RangeEndCount = 4;
    TfrReport r;
    r.AddDataset(&rows);
    // The semicolon and the quotes are there to force quoting in CSV and escaping in HTML.
    r.ScriptVariables.Set("Товар", Variant("Сыр; \"Российский\""));
    TfrPage& p = r.AddPage();
    auto band = [&](const char* name, BandType t, double y) {
        auto* b = p.Add<TfrBandView>(name);
        b->Type = t;
        b->SetBounds(0, y, p.Width, 20);
        return b;
    };
    // Memos are added to the page, not to a band. What places them is y: 0 matches the header band
    // and 30 the data band.
    auto memo = [&](const char* name, double x, double y, const char* text) {
        auto* m = p.Add<TfrMemoView>(name);
        m->SetBounds(x, y, 150, 20);
        m->SetMemoText(text);
    };
    band("Header", BandType::ReportTitle, 0);
    memo("H1", 40, 0, "№");
    memo("H2", 200, 0, "Наименование");
    memo("H3", 360, 0, "Сумма");
    band("Data", BandType::MasterData, 30)->DataSetName = "Rows";
    memo("C1", 40, 30, "[LINE#]");
    memo("C2", 200, 30, "[Товар]");
    // Over the four records this gives 1.5, 3, 4.5 and 6, so both whole and fractional numbers get
    // exported.
    memo("C3", 360, 30, "[LINE# * 1.5]");
    r.PrepareReport();
    return r.Prepared;
}

} // namespace

TEST(ReportExport, CsvReadsBackCellByCellInCodePage1251) {
    const TfrPreparedReport p = table();
    qx::test::TempDir dir;
    const std::string file = (dir / "t.csv").string();
    TfrExportFilter* csv = FindExportFilter("csv");
    ASSERT_NE(csv, nullptr);
    std::string after;
    csv->OnAfterExport = [&](const std::string& f) { after = f; };
    csv->Export(p, file);
    // The callback holds a reference to a local string while the filter lives on in the registry,
    // so it has to be cleared before the test returns.
    csv->OnAfterExport = nullptr;
    EXPECT_EQ(after, file);
    const std::string text = qx::os::cp1251ToUtf8(readFile(file));
    // A field with a semicolon or quotes is wrapped in quotes and its inner quotes are doubled.
    // Numbers stay bare with a point as the decimal mark.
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
    // Row 1 is the header, so the fourth record is in row 5: 4 * 1.5 = 6. Row 6 must not exist.
    EXPECT_EQ(cells.at("C5"), "6#");
    EXPECT_EQ(cells.count("A6"), 0u);
}

TEST(ReportExport, RegistryListsTheProgramsFilterFirstAndEveryEngineFilter) {
    struct Xls : TfrExportFilter {
        Xls() { Name = "XLS", Description = "Книга Excel", FileMask = "*.xls"; }
        void Write(const TfrPreparedReport&, const std::string&, int, int) override {}
    };
    // The second argument puts the filter at the head of the list, ahead of those already there.
    RegisterExportFilter(std::make_unique<Xls>(), true);
    const auto& list = ExportFilters();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front()->Name, "XLS");
    for (const char* name : {"PDF", "TXT", "CSV", "HTML", "RTF", "XLSX", "PNG", "FRP"})
        EXPECT_NE(FindExportFilter(name), nullptr) << name;
    // Takes the filter out again so that other tests do not find it.
    UnregisterExportFilter("XLS");
    EXPECT_EQ(FindExportFilter("XLS"), nullptr);

    // Text with page cells, HTML and the prepared file keep the texts.
    const TfrPreparedReport p = table();
    qx::test::TempDir dir;
    FindExportFilter("TXT")->Export(p, (dir / "t.txt").string());
    // This is the second record, with 2 * 1.5 = 3 in its last column.
    EXPECT_NE(readFile((dir / "t.txt").string()).find("2  Сыр; \"Российский\"  3\r\n"), std::string::npos);
    FindExportFilter("HTML")->Export(p, (dir / "t.html").string());
    EXPECT_NE(readFile((dir / "t.html").string()).find("<td>Сыр; &quot;Российский&quot;</td>"), std::string::npos);
    FindExportFilter("FRP")->Export(p, (dir / "t.frp").string());
    TfrPreparedReport back;
    back.LoadFromFile((dir / "t.frp").string());
    // The prepared format has to survive the round trip with nothing lost, so the whole reports
    // are compared.
    EXPECT_TRUE(back == p);
}

TEST(ReportExport, JpegPagesAndOneTiffOfAllPagesDecodeToThePageSize) {
    TfrPreparedReport p = table();
    // Two copies of a one-page report join the page already there: 1 + 2 = 3.
    p.Append(table(), 2);  // three pages
    ASSERT_EQ(p.PageCount(), 3);
    qx::test::TempDir dir;
    TfrExportFilter* jpeg = FindExportFilter("JPEG");
    TfrExportFilter* tiff = FindExportFilter("TIFF");
    ASSERT_TRUE(jpeg && tiff);
    jpeg->Options["Resolution"] = "48";  // half the report's pixels
    jpeg->Export(p, (dir / "p.jpg").string());
    // The options belong to the shared filter, so 96 is set again for whoever exports next.
    jpeg->Options["Resolution"] = "96";
    // The first page keeps the given name and later pages get their number added before the
    // extension.
    for (const char* name : {"p.jpg", "p_2.jpg", "p_3.jpg"}) {
        const qx::image::Picture pic = qx::image::decodePicture(readFile((dir / name).string()));
        EXPECT_EQ(pic.format, qx::image::ImageFormat::Jpeg) << name;
        // At 48 instead of 96 the width is halved, and a fraction of a pixel rounds up.
        EXPECT_EQ(pic.width, int(std::ceil(p.Pages[0].width / 2))) << name;
    }
    tiff->Export(p, (dir / "p.tif").string());
    TIFF* t = TIFFOpen((dir / "p.tif").string().c_str(), "r");
    ASSERT_NE(t, nullptr);
    // A TIFF file stores each page as a directory of its own. The size read below is that of the
    // first, which is current after opening.
    EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFClose(t);
    EXPECT_EQ(int(w), int(std::ceil(p.Pages[0].width)));
    EXPECT_EQ(int(h), int(std::ceil(p.Pages[0].height)));
    // The first page holds the table's text in black on white.
    const qx::image::Picture first = qx::image::decodePicture(readFile((dir / "p.tif").string()));
    // Counts pixels whose first channel is in the darker half. A blank page would give 0, so the
    // bound only has to rule out an empty drawing.
    int dark = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) dark += first.pixel(x, y)[0] < 128;
    EXPECT_GT(dark, 100);
}
