/*
 * Renders prepared reports to PDF and PNG files and reads the results back with independent means:
 * pdftotext for the text, cairo for pixels and zbarimg for bar codes. Each test builds a template
 * in code, prepares it and passes the prepared pages to the renderer, so a failure may come from
 * either step. Tests that need an outside program skip when it is not installed.
 */
#include "core/report/ReportRender.h"

#include "core/report/BarCode.h"
#include "core/report/Report.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace qx::report;

namespace {

using qx::report::test::PdfPageCount;
using qx::report::test::PdfPageText;
using qx::report::test::RunTool;

// Gives the report one page with a title band and a memo of the same height lying over it. The
// memo is not linked to the band in any other way than by its place.
TfrReport& titled(TfrReport& r, const std::string& text, double height = 30) {
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, p.Width, height);
    auto* m = p.Add<TfrMemoView>("Memo");
    m->SetBounds(40, 0, 400, height);
    m->SetMemoText(text);
    return r;
}

} // namespace

TEST(ReportRender, PdfHasOnePagePerPreparedPageWithItsCyrillicText) {
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    // Declared before the report that will use it, so it is destroyed after the report.
    TfrUserDataset rows("Rows");
    TfrReport r;
    qx::report::test::BuildLedger(r, rows);
    ASSERT_TRUE(r.PrepareReport());
    // Several pages are needed for the checks by page number to mean anything.
    ASSERT_GE(r.Prepared.PageCount(), 3);

    qx::test::TempDir dir;
    const std::string pdf = (dir / "report.pdf").string();
    RenderToPdf(r.Prepared, pdf);
    EXPECT_EQ(PdfPageCount(pdf), r.Prepared.PageCount());
    for (int i = 0; i < r.Prepared.PageCount(); ++i) {
        // The PDF helper counts pages from 1, the prepared report from 0.
        const std::string text = PdfPageText(pdf, i + 1);
        EXPECT_NE(text.find("Ведомость, страница " + std::to_string(i + 1)), std::string::npos) << text;
        EXPECT_NE(text.find("ёжик"), std::string::npos);
    }
    const std::string last = PdfPageText(pdf, r.Prepared.PageCount());
    EXPECT_NE(last.find("Строка №120 ёжик"), std::string::npos) << last;
}

TEST(ReportRender, PngShowsTheFrameAndFillOfAMemo) {
    TfrReport r;
    titled(r, "", 40);
    auto* m = static_cast<TfrMemoView*>(r.FindObject("Memo"));
    m->FrameStyle.sides = FrameAll;
    m->FrameStyle.width = 2;
    // Pure green is the same number whichever of red and blue comes first, so the check does not
    // depend on the colour order.
    m->FillColor = 0x00FF00;
    ASSERT_TRUE(r.PrepareReport());
    qx::test::TempDir dir;
    const std::string png = (dir / "page.png").string();
    // At 96 dots per inch one unit of the page is one pixel, so template positions can be used as
    // pixel positions below.
    RenderPageToPng(r.Prepared, 0, png, 96);
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    // Cairo returns an error surface instead of null when it cannot load a file, so the status is
    // what tells.
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes, so the row is found before the cast and the column after it. The
    // mask drops the top byte, which is no part of the colour.
    auto pixel = [&](int x, int y) {
        const auto* p = reinterpret_cast<const uint32_t*>(data + y * stride) + x;
        return *p & 0xFFFFFF;
    };
    // The printed top, which takes in the page's margin; the template's own y would miss the
    // frame.
    const int top = static_cast<int>(r.Prepared.Pages[0].objects[0].y);
    // The memo starts at 40 and is 400 wide, which puts its sides at 40 and 440.
    EXPECT_EQ(pixel(40, top + 20), 0x000000u);   // left side of the frame
    EXPECT_EQ(pixel(440, top + 20), 0x000000u);  // right side
    EXPECT_EQ(pixel(200, top), 0x000000u);       // top side
    EXPECT_EQ(pixel(200, top + 20), 0x00FF00u);  // the fill inside
    EXPECT_EQ(pixel(20, top + 20), 0xFFFFFFu);   // the page outside
    EXPECT_EQ(cairo_image_surface_get_width(s), static_cast<int>(std::ceil(r.Prepared.Pages[0].width)));
    cairo_surface_destroy(s);
    // Twice the resolution, twice the picture.
    RenderPageToPng(r.Prepared, 0, png, 192);
    s = cairo_image_surface_create_from_png(png.c_str());
    // The width is doubled before it is rounded up: a page 100.3 wide gives 101 pixels at 96 and
    // 201 here, not 202.
    EXPECT_EQ(cairo_image_surface_get_width(s), static_cast<int>(std::ceil(r.Prepared.Pages[0].width * 2)));
    cairo_surface_destroy(s);
}

TEST(ReportRender, BarCodesReadBackAsTheirCodes) {
    // From the right the digits weigh 3, 1, 3 and so on. Here the sum is 117, and 3 are missing to
    // the next ten; for the shorter code below it is 40, so the digit is 0.
    EXPECT_EQ(EanCheckDigit("460123456789"), 3);  // 4601234567893
    EXPECT_EQ(EanCheckDigit("4601234"), 0);       // 46012340
    // One element per module: two edge guards of 3, a middle guard of 5 and 12 digits of 7 make
    // 95. With 8 digits it is 67.
    EXPECT_EQ(EncodeBars(BarCodeKind::EAN13, "460123456789").size(), 95u);
    EXPECT_EQ(EncodeBars(BarCodeKind::EAN8, "4601234").size(), 67u);
    // A code that cannot be encoded gives no bars rather than an exception.
    EXPECT_TRUE(EncodeBars(BarCodeKind::EAN13, "12AB").empty());
    // Skips only here, so that the checks above run without the tool too.
    if (!std::filesystem::exists("/usr/bin/zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        BarCodeKind kind;
        const char* code;
        const char* read;
    };
    // The EAN codes are given without their check digit and read back with it.
    for (const Case& c : {Case{BarCodeKind::EAN13, "460123456789", "EAN-13:4601234567893"},
                          Case{BarCodeKind::EAN8, "4601234", "EAN-8:46012340"},
                          Case{BarCodeKind::Code128, "Qx-128 test", "CODE-128:Qx-128 test"},
                          Case{BarCodeKind::QR, "Накладная 15", "QR-Code:Накладная 15"}}) {
        TfrReport r;
        TfrPage& p = r.AddPage();
        p.Width = 500;
        p.Height = 300;
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        b->SetBounds(0, 0, p.Width, 200);
        auto* v = p.Add<TfrBarCodeView>("Code");
        v->Kind = c.kind;
        // A QR code is given a square, the others a wide strip.
        v->SetBounds(100, 60, c.kind == BarCodeKind::QR ? 150 : 300, c.kind == BarCodeKind::QR ? 150 : 100);
        v->SetMemoText(c.code);
        ASSERT_TRUE(r.PrepareReport());
        qx::test::TempDir dir;
        const std::string png = (dir / "code.png").string();
        RenderPageToPng(r.Prepared, 0, png, 300);
        // Searches instead of comparing, because the tool ends its output with a line break.
        EXPECT_NE(RunTool("/usr/bin/zbarimg --quiet --nodbus " + png + " 2>/dev/null").find(c.read), std::string::npos) << c.read;
    }
}
