#include "reports/objects/FillRectView.h"

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "core/script/Registry.h"
#include "platform/image/Picture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace fill_rect_view_test {

using qx::reports::TfrFillRectView;

class FillRectViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        qx::script::resetGlobalUnit();
    }

    // A report whose title holds one filled rectangle at (40, 40), 100 by
    // 61, on a page without margins, so its pixels are whole.
    TfrFillRectView& rect(rp::TfrReport& r) {
        rp::TfrPage& p = r.AddPage();
        p.MarginLeft = p.MarginTop = p.MarginRight = p.MarginBottom = 0;
        p.Width = 200;
        p.Height = 150;
        auto* band = p.Add<rp::TfrBandView>("Title");
        band->Type = rp::BandType::ReportTitle;
        band->SetBounds(0, 0, 200, 140);
        auto made = rp::ObjectRegistry::Instance().Create("TfrFillRectView");
        auto* fill = dynamic_cast<TfrFillRectView*>(made.get());
        EXPECT_NE(fill, nullptr);
        made.release();
        p.Add(std::unique_ptr<rp::TfrView>(fill));
        fill->Name = "FillRect1";
        fill->SetBounds(40, 40, 100, 61);
        fill->FrameStyle.sides = 0;
        return *fill;
    }

    // The page drawn into a PNG file and read back.
    qx::image::Picture png(rp::TfrReport& r) {
        EXPECT_TRUE(r.PrepareReport());
        const std::string file = (dir / "page.png").string();
        rp::RenderPageToPng(r.Prepared, 0, file, 96);
        return qx::image::decodePicture(qx::image::readFileBytes(file));
    }

    // Dark: the pattern's black; light: the page's white.
    static bool dark(const qx::image::Picture& p, int x, int y) { return p.pixel(x, y)[0] < 100; }
    static bool light(const qx::image::Picture& p, int x, int y) { return p.pixel(x, y)[0] > 200; }

    qx::test::TempDir dir;
};

TEST_F(FillRectViewTest, SquaresOfSizeFiveAreFourByFourPixelsAroundEachPoint) {
    rp::TfrReport r;
    TfrFillRectView& f = rect(r);
    ASSERT_TRUE(f.SetProperty("Style", Variant(std::int64_t{4})));  // fsSquare
    f.SetProperty("InSize", Variant(std::int64_t{5}));
    f.SetProperty("StartX", Variant(std::int64_t{5}));
    f.SetProperty("StartY", Variant(std::int64_t{5}));
    const qx::image::Picture page = png(r);
    // The point (5, 5) of the object: the square covers 3..6 both ways.
    for (int y = 40 + 1; y <= 40 + 8; ++y)
        for (int x = 40 + 1; x <= 40 + 8; ++x) {
            const bool inside = x >= 43 && x <= 46 && y >= 43 && y <= 46;
            EXPECT_EQ(dark(page, x, y), inside) << x << "," << y;
            EXPECT_EQ(light(page, x, y), !inside) << x << "," << y;
        }
    // The next point across, 10 further.
    EXPECT_TRUE(dark(page, 53, 43));
    EXPECT_TRUE(light(page, 52, 43));
}

TEST_F(FillRectViewTest, DiagonalsCrossTheirCellCornerToCorner) {
    struct Case {
        std::int64_t style;
        bool rising;
    };
    for (const Case c : {Case{7, true}, Case{8, false}, Case{9, true}, Case{9, false}}) {
        rp::TfrReport r;
        TfrFillRectView& f = rect(r);
        f.SetProperty("Style", Variant(c.style));
        const qx::image::Picture page = png(r);
        // The cell from the point (1, 1) to (11, 11) of the object.
        for (int i = 1; i <= 9; ++i) {
            const int x = 40 + 1 + i;
            const int y = c.rising ? 40 + 11 - i : 40 + 1 + i;
            EXPECT_TRUE(dark(page, x, y)) << "style " << c.style << " at " << x << "," << y;
        }
        // Halfway between two diagonals nothing is drawn.
        EXPECT_TRUE(light(page, 40 + 6, 40 + 11)) << c.style;
    }
}

TEST_F(FillRectViewTest, OnlyTheFramedSidesAreDrawn) {
    rp::TfrReport r;
    TfrFillRectView& f = rect(r);
    // Dots far apart: the edges stay clear of the pattern.
    f.SetProperty("StepX", Variant(std::int64_t{50}));
    f.SetProperty("StepY", Variant(std::int64_t{50}));
    f.SetProperty("StartX", Variant(std::int64_t{20}));
    f.SetProperty("StartY", Variant(std::int64_t{20}));
    f.FrameStyle.sides = rp::FrameRight | rp::FrameBottom;
    f.FrameStyle.width = 2;
    const qx::image::Picture page = png(r);
    const int midX = 40 + 50, midY = 40 + 30;
    EXPECT_TRUE(dark(page, 140, midY)) << "right";
    EXPECT_TRUE(dark(page, midX, 101)) << "bottom";
    EXPECT_TRUE(light(page, 38, midY)) << "left";
    EXPECT_TRUE(light(page, 40, midY)) << "left";
    EXPECT_TRUE(light(page, midX, 38)) << "top";
    EXPECT_TRUE(light(page, midX, 40)) << "top";
}

TEST_F(FillRectViewTest, AStepBelowOneFromATemplateOrAScriptIsOne) {
    rp::TfrReport r;
    TfrFillRectView& f = rect(r);
    f.SetProperty("Style", Variant(std::int64_t{1}));  // fsLineVertical
    std::string text = r.SaveToString();
    const std::string step = "stepX=\"10\"";
    const size_t at = text.find(step);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, step.size(), "stepX=\"0\"");

    rp::TfrReport loaded;
    loaded.LoadFromString(text);
    auto* g = dynamic_cast<TfrFillRectView*>(loaded.FindObject("FillRect1"));
    ASSERT_NE(g, nullptr);
    Variant v;
    ASSERT_TRUE(g->GetProperty("StepX", v));
    EXPECT_EQ(v.toInt(), 1);
    loaded.Page(0).MarginLeft = loaded.Page(0).MarginTop = 0;
    // Every column of the object is a line now, and the drawing ends.
    const qx::image::Picture page = png(loaded);
    for (int x = 41; x < 139; ++x) EXPECT_TRUE(dark(page, x, 70)) << x;

    // Scripts: a step or size below 1 reads back 1; a start keeps its value.
    for (const char* name : {"StepX", "StepY", "InSize", "InThick"}) {
        g->SetProperty(name, Variant(std::int64_t{-5}));
        ASSERT_TRUE(g->GetProperty(name, v));
        EXPECT_EQ(v.toInt(), 1) << name;
    }
    g->SetProperty("StartX", Variant(std::int64_t{-5}));
    ASSERT_TRUE(g->GetProperty("StartX", v));
    EXPECT_EQ(v.toInt(), -5);
}

TEST_F(FillRectViewTest, ThePatternIsInThePreviewPdfAndThePreparedReportFile) {
    rp::TfrReport r;
    TfrFillRectView& f = rect(r);
    f.Script = {"FillRect1.Style := fsLineHorizontal;", "FillRect1.InColor := $FF0000;"};
    ASSERT_TRUE(r.PrepareReport());
    // The preview draws the page as a picture.
    const qx::image::Picture preview = rp::RenderPageToPicture(r.Prepared, 0, 1.0);
    const std::uint8_t* line = preview.pixel(70, 40 + 11);
    EXPECT_GT(line[0], 200);
    EXPECT_LT(line[1], 60);
    EXPECT_GT(preview.pixel(70, 40 + 15)[1], 200);
    // A saved prepared report keeps it.
    rp::TfrPreparedReport again;
    again.LoadFromString(r.Prepared.SaveToString());
    EXPECT_EQ(again, r.Prepared);
    const std::string pdf = (dir / "page.pdf").string();
    rp::RenderToPdf(again, pdf);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

} // namespace fill_rect_view_test
