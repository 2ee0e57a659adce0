/*
 * Checks the workbook model in memory, without writing a file: sheet names and titles, default
 * values, the kinds of value a range takes as numbers, and how ranges replace each other. A
 * workbook hands out sheets, and a sheet hands out ranges, rows and columns, creating them when
 * they are first asked for. Ranges are addressed as left, top, right, bottom, counted from 0, and
 * no two of them may overlap, so a new one removes those it touches.
 */
#include "analysis/xls/XLSWorkbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qx::xls;

TEST(XLSWorkbook, ModelEdgeCases) {
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    // Each check builds its own workbook, so the cases do not depend on their order; the name goes
    // into the trace of a failure.
    const Case cases[] = {
        {"a third sheet after Sheet1 and sheet2 is Sheet3",
         [] {
             TXLSWorkbook book;
             book.AddSheet();
             // Names are compared without regard to case, so "sheet2" takes the place of "Sheet2"
             // and the next free name is "Sheet3".
             book.AddSheet()->SetName("sheet2");
             EXPECT_EQ(book.AddSheet()->Name, "Sheet3");
         }},
        {"a third sheet after Sheet2 and Sheet3 is Sheet4",
         [] {
             TXLSWorkbook book;
             book.AddSheet()->SetName("Sheet2");
             book.AddSheet()->SetName("Sheet3");
             // The search starts at the number the new sheet would have, 3, and moves up past
             // names in use. "Sheet1" is free here but is not gone back to.
             EXPECT_EQ(book.AddSheet()->Name, "Sheet4");
         }},
        {"a range over two cells removes the one-cell range it covers; the same rectangle twice is one range",
         [] {
             TXLSWorkbook book;
             TXLSWorksheet* sheet = book.AddSheet();
             sheet->Range(1, 1, 1, 1)->SetValue(Variant("old"));
             // This covers columns 0 and 1 of row 1, so the old one-cell range at column 1 has to
             // go.
             TXLSRange* wide = sheet->Range(0, 1, 1, 1);
             EXPECT_EQ(sheet->RangeCount(), 1);
             EXPECT_EQ(sheet->Ranges(0), wide);
             EXPECT_EQ(sheet->Range(0, 1, 1, 1), wide);
             EXPECT_EQ(sheet->RangeCount(), 1);
             EXPECT_EQ(sheet->FindRange(1, 1, 1, 1), nullptr);
         }},
        {"a row object for row 7 sets only the row bounds",
         [] {
             TXLSWorkbook book;
             TXLSWorksheet* sheet = book.AddSheet();
             sheet->Row(7);
             EXPECT_EQ(sheet->FirstRow, 7);
             EXPECT_EQ(sheet->LastRow, 7);
             // -1 means that no column has been used yet; asking for a row must not change that.
             EXPECT_EQ(sheet->FirstCol, -1);
             EXPECT_EQ(sheet->LastCol, -1);
         }},
        {"a name of 40 characters keeps 31 without trailing blanks",
         [] {
             TXLSWorkbook book;
             TXLSWorksheet* sheet = book.AddSheet();
             // The limit counts characters, not bytes, of which a Cyrillic letter takes two in
             // UTF-8. The cut at 31 falls after the three blanks behind "за", and trimming them
             // leaves 28.
             sheet->SetName("Отчёт по остаткам товаров за   январь 2024");
             EXPECT_EQ(sheet->Name, "Отчёт по остаткам товаров за");
             book.SetTitle(std::string(70, 'x'));
             EXPECT_EQ(book.Title.size(), 66u);
         }},
        {"a text of two lines keeps one line feed",
         [] {
             TXLSWorkbook book;
             TXLSRange* r = book.AddSheet()->Range(0, 0, 0, 0);
             r->SetValue(Variant("a\r\nb"));
             EXPECT_EQ(*r->Value().asText(), "a\nb");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(XLSWorkbook, DefaultsOfANewWorkbook) {
    TXLSWorkbook book;
    EXPECT_EQ(book.Title, "RUrariz");
    TXLSWorksheet* sheet = book.AddSheet();
    EXPECT_EQ(sheet->Name, "Sheet1");
    EXPECT_EQ(sheet->Index(), 0);
    EXPECT_DOUBLE_EQ(sheet->PageSetup.LeftMargin, 2.0);
    EXPECT_DOUBLE_EQ(sheet->PageSetup.TopMargin, 2.5);
    EXPECT_EQ(sheet->PageSetup.PaperSize, 9);
    TXLSRange* r = sheet->Range(0, 0, 0, 0);
    EXPECT_EQ(r->Look().Font.Name, "Arial");
    EXPECT_EQ(r->Look().VAlign, 2);
    // Asking for a row or column that has not been set creates it with the default size.
    EXPECT_EQ(sheet->Row(3)->Height, 255);
    EXPECT_EQ(sheet->Col(3)->Width, 2048);
}

TEST(XLSWorkbook, NumbersAreOfNumericKindsOnly) {
    struct Case {
        Variant value;
        bool text;
    };
    // 32-bit integers, floating-point and currency values are numbers. 1 << 40 is past 2147483647
    // and becomes text, as do strings, booleans, dates and the empty value, even a string that
    // reads as a number.
    const Case cases[] = {
        {Variant(5), false},
        {Variant(2147483647), false},
        {Variant(std::int64_t(1) << 40), true},
        {Variant(1.5), false},
        {Variant(Currency::fromRaw(12345)), false},
        {Variant("12"), true},
        {Variant(true), true},
        {Variant(TDateTime(45000.0)), true},
        {Variant(), true},
    };
    TXLSWorkbook book;
    TXLSRange* r = book.AddSheet()->Range(0, 0, 0, 0);
    for (const Case& c : cases) {
        // One range takes the values in turn, so it has to change between number and text in both
        // directions.
        r->SetValue(c.value);
        EXPECT_EQ(r->IsText(), c.text) << c.value.asString();
    }
}

TEST(XLSWorkbook, ANewRangeRemovesEveryRangeItTouches) {
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) sheet->Range(c, r, c, r)->SetValue(Variant(r * 10 + c));
    // The square over columns 1 to 2 and rows 1 to 2 touches four of the sixteen one-cell ranges,
    // and 16 - 4 + 1 = 13 remain.
    sheet->NewRange(1, 1, 2, 2);
    EXPECT_EQ(sheet->RangeCount(), 16 - 4 + 1);
    EXPECT_EQ(sheet->FindRange(1, 1, 1, 1), nullptr);
    EXPECT_NE(sheet->FindRange(3, 3, 3, 3), nullptr);
    // The remaining ranges keep their creation order.
    EXPECT_EQ(*sheet->Ranges(0)->Value().asInt(), 0);
    // The values are row * 10 + column, and 11 and 12 are gone, so the order is 0, 1, 2, 3, 10,
    // 13. The new range was made last and stands at the end, index 12.
    EXPECT_EQ(*sheet->Ranges(5)->Value().asInt(), 13);
    EXPECT_EQ(sheet->Ranges(12)->Left, 1);
    // Within a row the ranges are ordered by their left column instead: the new one comes second
    // here, although it was created last.
    const auto& row1 = sheet->RangesInRow(1);
    ASSERT_EQ(row1.size(), 3u);
    EXPECT_EQ(row1[0]->Left, 0);
    EXPECT_EQ(row1[1]->Left, 1);
    EXPECT_EQ(row1[2]->Left, 3);
}
