/*
 * Checks how placed objects become sheet cells: which texts count as numbers, how a text is
 * cleaned, and how objects are sorted into rows and laid out as ranges. Objects go into a
 * TXLSPageGrid first; the grid is then adjusted by separate steps or handed to BuildRanges, which
 * fills a worksheet. RenderCell is also tried alone on a single range. Positions are plain left,
 * top, width and height values, and ranges are given as left, top, right, bottom.
 */
#include "analysis/xls/XLSPageGrid.h"

#include <gtest/gtest.h>

using namespace qx::xls;

namespace {

// A value of nullopt marks a cell without content, which differs from an empty string: the empty
// frame below uses "".
TCellVal cell(int left, int top, double width, double height, std::optional<std::string> value) {
    TCellVal c;
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.Value = std::move(value);
    c.FillColor = kXLSNoFill;
    return c;
}

} // namespace

TEST(XLSPageGrid, TextsThatAreNumbers) {
    struct Case {
        const char* text;
        bool removeBlanks;
        bool number;
    };
    // A comma may be the decimal sign, so "12,5" is a number, but "1,234" is refused, as the comma
    // could also separate thousands. Leading zeros, a sixteenth digit and a bare trailing point
    // are refused too. With removeBlanks a no-break space counts as a blank; its literal is split
    // because a hex escape would otherwise swallow the digits "234".
    const Case cases[] = {
        {"123.45", false, true},  {"1 234,50", false, false}, {"1 234,50", true, true},
        {"-.5", false, true},     {".5", false, true},        {"1.234,56", false, false},
        {"00123", false, false},  {"1,234", false, false},    {"12,5", false, true},
        {"0.75", false, true},    {"1234567890123456", false, false}, {"12.", false, false},
        {",5", false, false},     {"-", false, false},        {"12a", false, false},
        {"1\xC2\xA0" "234", true, true}, {"", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text, c.removeBlanks), c.number) << c.text << " " << c.removeBlanks;
}

TEST(XLSPageGrid, CleanTextDropsControlCharactersAndOneTrailingLineFeed) {
    // The leading blank goes as well, while the line feed between a and b stays.
    EXPECT_EQ(CleanText(" a\x01\r\nb\n"), "a\nb");
    EXPECT_EQ(CleanText("\n\n"), "");
}

TEST(XLSPageGrid, NumbersGetTheirFormatAndTextsStayText) {
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    struct Case {
        const char* text;
        bool removeBlanks;
        double number;  // NaN: text
        const char* format;
    };
    const Case cases[] = {
        {"1 234,50", true, 1234.5, "# ##0.00#"},
        {"-.5", false, -0.5, "# ##0.00#"},
        {"42", false, 42, "0"},
        {"00123", false, NAN, "@"},
    };
    for (const Case& c : cases) {
        // The same rectangle gives the same range in each round, so RenderCell has to replace the
        // value and format left by the case before.
        TXLSRange* r = sheet->Range(0, 0, 0, 0);
        TXLSRenderOptions options;
        options.RemoveBlanks = c.removeBlanks;
        RenderCell(cell(0, 0, 10, 10, c.text), *r, options);
        EXPECT_EQ(r->Look().NumberFormat, c.format) << c.text;
        // NaN marks the cases expected to stay text; isnan is needed because NaN compares unequal
        // even to itself.
        if (std::isnan(c.number)) {
            ASSERT_NE(r->Value().asText(), nullptr) << c.text;
            EXPECT_EQ(*r->Value().asText(), c.text);
        } else {
            ASSERT_NE(r->Value().asFloat(), nullptr) << c.text;
            EXPECT_DOUBLE_EQ(*r->Value().asFloat(), c.number);
        }
    }
}

TEST(XLSPageGrid, AGapRowStandsForTheSpaceBetweenRows) {
    TXLSPageGrid grid;
    grid.AddObject(cell(0, 10, 50, 15, "a"));
    grid.AddObject(cell(60, 10, 50, 30, "b"));
    grid.AddObject(cell(0, 40, 50, 10, "c"));
    // "a" and "b" share the top 10 and so form one row, although their heights differ.
    ASSERT_EQ(grid.RowCount(), 2);
    grid.EqualizeRows();
    grid.InsertGapRows();
    ASSERT_EQ(grid.RowCount(), 3);
    // Measured from the first row's first cell (ends at 25), not its tallest.
    EXPECT_FALSE(grid.Grid()[1][0].Value.has_value());
    // "a" ends at 10 + 15 = 25 and the next row starts at 40, which leaves 15. Measured from "b",
    // which ends at 40, there would be no gap at all.
    EXPECT_DOUBLE_EQ(grid.Grid()[1][0].Height, 15);
    EXPECT_EQ(grid.Grid()[1][0].Top, 25);
    EXPECT_EQ(grid.Grid()[1].size(), 2u);
}

TEST(XLSPageGrid, CellsInsideAnEmptyFrameSlideIntoIt) {
    TXLSPageGrid grid;
    TCellVal frame = cell(0, 0, 300, 20, "");
    frame.FillColor = 0x00FF00;
    grid.AddObject(frame);
    grid.AddObject(cell(50, 0, 100, 20, "a"));
    TCellVal own = cell(160, 0, 100, 20, "b");
    own.FillColor = 0x0000FF;
    grid.AddObject(own);
    grid.FitFrames();
    const TCellRow& row = grid.Grid()[0];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(*row[0].Value, "a");
    EXPECT_EQ(row[0].FillColor, 0x00FF00u);  // the frame's fill for no fill of its own
    EXPECT_EQ(*row[1].Value, "b");
    // A cell with its own fill gets the bitwise AND of both colours, here 0, not one of the two.
    EXPECT_EQ(row[1].FillColor, 0x0000FFu & 0x00FF00u);
    EXPECT_EQ(*row[2].Value, "");
    // The frame moves behind the cells it held and keeps the width they leave: 300 - 100 - 100 =
    // 100.
    EXPECT_DOUBLE_EQ(row[2].Width, 100);
}

TEST(XLSPageGrid, AWideCellIsMergedOverTheBlankCellsItCovers) {
    TXLSPageGrid grid;
    for (int c = 0; c < 3; ++c) grid.AddObject(cell(c * 100, 0, 100, 20, "h" + std::to_string(c)));
    grid.AddObject(cell(0, 20, 250, 20, "wide"));
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    grid.BuildRanges(*sheet, 0, TXLSRenderOptions{});
    // The columns start at 0, 100 and 200, and a width of 250 reaches into the third, so the range
    // covers columns 0 to 2. With the three headers that makes 4 ranges; the covered cells get
    // none.
    TXLSRange* merged = sheet->FindRange(0, 1, 2, 1);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(*merged->Value().asText(), "wide");
    EXPECT_EQ(sheet->FindRange(1, 1, 1, 1), nullptr);
    EXPECT_EQ(sheet->RangeCount(), 4);
    // Column widths from the template, row heights from the cells.
    EXPECT_EQ(sheet->FindCol(0)->Width, static_cast<int>(std::lround(100 * 0.535 * 5 / 18 * 256)));
    EXPECT_EQ(sheet->FindRow(1)->Height, 16);
}

TEST(XLSPageGrid, TwoObjectsAtOnePlaceWithOneTextAreOneCell) {
    TXLSPageGrid grid;
    grid.AddObject(cell(10, 10, 50, 15, "x"));
    grid.AddObject(cell(10, 10, 50, 15, "x"));
    EXPECT_EQ(grid.Grid().size(), 1u);
    EXPECT_EQ(grid.Grid()[0].size(), 1u);
}

TEST(XLSPageGrid, RowHeightsStopAt400Points) {
    TXLSPageGrid grid;
    grid.AddObject(cell(0, 0, 50, 600, "tall"));
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    // The second argument is the sheet row where the grid starts, so its only row lands on row 5.
    grid.BuildRanges(*sheet, 5, TXLSRenderOptions{});
    EXPECT_EQ(sheet->FindRow(5)->Height, 400);
}

TEST(XLSPageGrid, BatchCommandsKeepTheirFirstLine) {
    TXLSWorkbook book;
    TXLSRange* r = book.AddSheet()->Range(0, 0, 0, 0);
    RenderCell(cell(0, 0, 10, 10, "<NEWREPORT a>\ntext\n<tag>\n\nmore"), *r, TXLSRenderOptions{});
    // The first line is kept although it is a tag, while the later "<tag>" line and the blank line
    // are dropped. The lines after the first each end with a line feed, the last one included.
    EXPECT_EQ(*r->Value().asText(), "<NEWREPORT a>\ntext\nmore\n");
}
