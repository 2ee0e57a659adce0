#pragma once

// What the report designer's Word import needs of a Word document (.docx):
// its tables in document order, each row with its height rule, each cell as
// Word numbers it (RowIndex, ColumnIndex from 1) with its text, the font of
// its first run, borders, alignment, text direction and highlight, and the
// page setup of the section the table lies in. The file is only read.
//
//   std::vector<WordTable> tables = ReadWordTables("/home/u/act.docx");
//   for (const WordRow& row : tables[0].Rows) ...
//
// Lengths are twips (1/20 of a point), as the document keeps them.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportTypes.h"

// A file that is no readable Word document.
class WordDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WordPageSetup {
    int WidthTw = 11906, HeightTw = 16838;  // A4
    int LeftTw = 1440, TopTw = 1440, RightTw = 1440, BottomTw = 1440;
    bool Landscape = false;
};

// Word's colour indexes of highlights (0 none, 1 black ... 16 light grey).
int WordHighlightIndex(std::string_view highlightName);
// The colour of a Word colour index: kNoColor for an index that has none;
// -1 (the default colour) is black.
qx::report::Color WordIndexColor(int index);

struct WordCell {
    int RowIndex = 1, ColumnIndex = 1;
    int GridColumn = 0, GridSpan = 1;  // the columns of the table's grid it covers, from 0
    int RowSpan = 1;                   // rows it covers when merged down
    // The lower part of a cell merged down: Word has no cell there.
    bool Continued = false;
    int WidthTw = 0;  // 0 when the document gives none
    // As Word gives a cell's text: each paragraph ends with a carriage
    // return, the cell with the bell of its end mark.
    std::string Text;
    std::string FontName;
    int FontHalfPoints = 20;
    bool MixedSizes = false;
    bool Bold = false, Italic = false;
    qx::report::Color FontColor = qx::report::kBlack;
    qx::report::HAlign Alignment = qx::report::HAlign::Left;
    qx::report::VAlign VAlignment = qx::report::VAlign::Top;
    int Orientation = 0;  // 0 horizontal, 2 upward, 3 downward
    int Highlight = 0;    // colour index of the first run's highlight
    bool BorderTop = false, BorderLeft = false, BorderBottom = false, BorderRight = false;
};

struct WordRow {
    int HeightTw = 0;    // the height the document gives (0 none)
    bool Exact = false;  // the height rule "exactly"
    // The height the row takes: an exact one, else the larger of the
    // least height and its lines' height.
    int LaidHeightTw = 0;
    std::vector<WordCell> Cells;
};

struct WordTable {
    std::vector<int> GridTw;  // the widths of the grid's columns
    std::vector<WordRow> Rows;
    WordPageSetup Page;
    int ColumnCount() const;
};

// The tables of the document's body in order (a table inside a cell belongs
// to its cell's text). Raises WordDocumentError saying what the document
// lacks or exceeds (parts that inflate past 64 MB, elements nested deeper
// than the readers walk, a table grid of more than 4096 columns); the error
// of ReadWordTables starts with the file's name.
std::vector<WordTable> ReadWordTables(const std::string& fileName);
std::vector<WordTable> ReadWordTablesFromBytes(std::string_view docx);
