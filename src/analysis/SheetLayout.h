#pragma once

// How a sheet of the workbook looks beside its values: per cell its font,
// fill, borders, alignment, turn and number format; the merged ranges; row
// heights and column widths; the frozen panes and whether the sheet shows.
// Cells count from 1, as the sheet's own cells do. Colours are 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qx::analysis {

// A border line: its style in the file format's numbering (0 none, 1 thin,
// 2 medium, 5 thick, 6 double ...) and colour.
struct CellBorderLine {
    int Style = 0;
    std::uint32_t Color = 0;
    friend bool operator==(const CellBorderLine&, const CellBorderLine&) = default;
};

enum CellBorderSide { cbLeft = 0, cbRight = 1, cbTop = 2, cbBottom = 3 };

struct CellLook {
    std::string FontName = "Arial";
    double FontSize = 10;  // points
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    std::uint32_t FontColor = 0;
    // 0 no fill, 1 solid, further the file format's patterns.
    int FillPattern = 0;
    std::uint32_t FillColor = 0xFFFFFF;
    std::array<CellBorderLine, 4> Borders{};
    // 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, 6 centre across.
    int HAlign = 0;
    // 0 top, 1 centre, 2 bottom, 3 justify.
    int VAlign = 2;
    bool Wrap = false;
    int Rotation = 0;  // degrees
    std::string NumberFormat;  // empty: General
    bool Locked = true;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

struct CellSpan {
    int top = 1, left = 1, bottom = 1, right = 1;
    bool holds(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

struct CellComment {
    std::string Text, Author;
    int WidthPx = 0, HeightPx = 0;  // 0: the program's own size
};

// A check of what may be typed into cells: the kind (1 whole numbers, 2
// numbers, 3 a list from cells, 4 a list of items, 5 dates, 6 times, 7 a
// text length, 8 a formula), the comparison (1 between ... 8 less or
// equal), the two limits or the list, the messages.
struct CellValidation {
    int Type = 0, Operation = 0, ErrorStyle = 0;
    bool AllowBlank = true, InCellDropdown = true, ShowInputMessage = false, ShowErrorMessage = true;
    std::string InputTitle, InputMessage, ErrorTitle, ErrorMessage, Expression1, Expression2;
    std::vector<std::string> Items;  // a list of items
    std::vector<CellSpan> Areas;
};

// A picture from a file at a cell (its other corner when stretched; -1 none).
struct SheetImage {
    std::string FileName;
    int LeftColumn = 0, TopRow = 0, RightColumn = -1, BottomRow = -1;  // from 0
};

// How a sheet prints. Margins in inches; -1 rows or columns: none.
struct SheetPageSetup {
    int PaperSize = 9;  // A4, the file format's numbering
    bool Landscape = false;
    int Scale = 100;
    int StartPageNum = 1;
    int FitPagesWidth = 0, FitPagesHeight = 0;  // 0: no fitting
    bool OverThenDown = false;
    double HeaderMargin = 0.5, FooterMargin = 0.5, TopMargin = 1, BottomMargin = 1, LeftMargin = 0.75, RightMargin = 0.75;
    bool BlackAndWhite = false, Draft = false, PrintGrid = false, PrintRowColLabels = false;
    bool CenterHorizontally = false, CenterVertically = false;
    std::string HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight;
    int TitleRowFrom = -1, TitleRowTo = -1, TitleColumnFrom = -1, TitleColumnTo = -1;  // from 0
};

struct SheetLayout {
    std::map<std::pair<int, int>, CellLook> looks;  // (row, column)
    std::vector<CellSpan> merged;
    // Formulas by cell ("SUM(A2:A11)", without "="); the cell's value is
    // the formula's result as last computed.
    std::map<std::pair<int, int>, std::string> formulas;
    std::map<int, double> rowHeights;    // points
    std::map<int, double> columnWidths;  // characters
    int frozenRows = 0, frozenColumns = 0;
    bool visible = true;
    bool isProtected = false;
    std::string password;  // of the protection; only its hash goes into a file
    // Outline levels of grouped rows and columns (1 to 7).
    std::map<int, int> rowLevels, columnLevels;
    // Page breaks: before these rows (first) and columns (second); 0 none.
    std::vector<std::pair<int, int>> pageBreaks;
    std::map<std::pair<int, int>, CellComment> comments;
    std::vector<CellValidation> validations;
    std::map<std::pair<int, int>, std::string> hyperlinks;
    std::vector<SheetImage> images;
    SheetPageSetup pageSetup;

    // The look of a cell (the default one when it has none of its own).
    const CellLook& look(int row, int col) const {
        static const CellLook plain;
        auto it = looks.find({row, col});
        return it == looks.end() ? plain : it->second;
    }
    CellLook& lookToChange(int row, int col) { return looks[{row, col}]; }
    const CellSpan* mergedAt(int row, int col) const {
        for (const CellSpan& s : merged)
            if (s.holds(row, col)) return &s;
        return nullptr;
    }
};

} // namespace qx::analysis
