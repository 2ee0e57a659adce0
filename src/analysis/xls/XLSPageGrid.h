#pragma once

// One report page turned into cells of a worksheet: the page's text objects
// arrive one by one (AddObject), rows are the objects of one top position
// ordered by their left, and when the page ends a fixed sequence of passes
// makes a grid of them (objects slid into an empty frame around them, rows
// sorted and made equally long, cells moved under the columns of the
// longest full row, gap rows for vertical space, blank cells filled) that
// becomes ranges of the sheet with their values, number formats, fonts,
// alignment, borders, fills, row heights, column widths and merged cells.
// Only the cells the page's objects stand on become ranges: a page of a few
// objects far apart costs its objects, not the grid between them.
//
// Positions and sizes are the report's page units (pixels).

#include "analysis/xls/XLSWorkbook.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::xls {

// One cell of a page's grid.
struct TCellVal {
    int Top = 0;
    int Left = 0;
    std::optional<std::string> Value;  // none in a blank cell
    double Height = 0;
    double Width = 0;
    TXLSFont Font;
    // Bits 0-1 horizontal (0 left, 1 right, 2 centre, 3 justified), bit 2
    // (4) turned by 90 degrees, bits 3-4 vertical (0 top, 1 centre, 2 bottom).
    int Alignment = 0;
    // Frame lines: 1 right, 2 bottom, 4 left, 8 top.
    int FrameTyp = 0;
    XLSColor FrameColor = 0;
    float FrameWidth = 0;
    bool WordWrap = false;
    XLSColor FillColor = 0;  // the report's no-colour value is 0x1FFFFFFF
};

using TCellRow = std::vector<TCellVal>;
using TarrCellVal = std::vector<TCellRow>;

// The report's value for no fill colour.
inline constexpr XLSColor kXLSNoFill = 0x1FFFFFFF;

// What RenderCell copies from a cell into its range.
struct TXLSRenderOptions {
    bool FontFormat = true;
    bool AlignFormat = true;
    bool BorderFormat = true;
    bool ColorFormat = true;
    bool RowFormat = true;
    bool ColFormat = true;
    // Blanks and no-break spaces inside numbers ("1 234,50") are skipped.
    bool RemoveBlanks = false;
};

// The text of an object as a cell shows it: characters 1 and carriage
// returns dropped, one trailing line feed dropped, trimmed.
std::string CleanText(std::string_view text);

// Whether a cell's text goes to the sheet as a number: an optional sign,
// digits with at most one "." or ",", blanks inside only with RemoveBlanks.
// Codes stay text: a leading zero ("00123"), more than 15 digits, and a
// comma the program does not use as its decimal point before three digits
// ("1,234", a thousands separator).
bool IsNumberText(std::string_view text, bool removeBlanks);

// A blank cell (ClearCell).
TCellVal XLSBlankCell();

class TXLSPageGrid {
public:
    // A text object of the page at its place; a second object with the same
    // place and text is dropped.
    void AddObject(TCellVal cell);
    // Makes the grid of the page and writes it into the sheet from row
    // `rowOffset` on; the column template stays for the next page of the run.
    void BuildRanges(TXLSWorksheet& sheet, int rowOffset, const TXLSRenderOptions& options);
    // Empties the page (the column template stays).
    void ClearPage();
    // Empties the page and the column template.
    void Clear();

    int RowCount() const { return static_cast<int>(grid_.size()); }
    const TarrCellVal& Grid() const { return grid_; }
    const TCellRow& Template() const { return template_; }

    // The passes, in the order BuildRanges runs them.
    void FitFrames();
    void SortRows();
    void EqualizeRows();
    void PickColumnTemplate();
    void AlignToColumns();
    void InsertGapRows();
    void FillBlankCells();

private:
    static void SlideIntoFrame(TCellRow& row, std::size_t s);
    static void ShiftCellsRight(TCellRow& row, std::size_t a, std::size_t times);

    TarrCellVal grid_;
    TCellRow template_;
    // While objects arrive: the row of each top.
    std::unordered_map<int, std::size_t> rowOfTop_;
};

// Renders one cell into a range: look, then value and number format.
void RenderCell(const TCellVal& cell, TXLSRange& range, const TXLSRenderOptions& options);

} // namespace qx::xls
