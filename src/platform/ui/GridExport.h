#pragma once

// Export of what a data grid shows: its visible columns in their order, the
// titles, the rows with their texts as shown (group rows as their caption,
// group footers), and the footer. Grid mode fetches every row first.

#include "platform/ui/DataGrid.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

enum class GridExportFormat { Text, Csv, Html, Xml, Xlsx };

// What the grid shows, as a table.
struct GridExportTable {
    struct Column {
        std::string fieldName, title;
        int width = 64;
        Alignment alignment = Alignment::Left;
    };
    struct Line {
        GridCell::Kind kind = GridCell::Kind::Data;
        int level = 0;                    // group rows and group footers
        std::vector<std::string> texts;   // one per column; group rows hold their caption first
        std::vector<db::Value> values;    // numbers of data rows, null elsewhere (spreadsheets keep them numbers)
    };
    std::vector<Column> columns;
    std::vector<Line> lines;
    std::vector<std::string> footer;      // empty without a footer
};

GridExportTable gridExportTable(DataGrid& grid);

// The format of a file name's extension (.txt, .csv, .html/.htm, .xml, .xlsx); Text otherwise.
GridExportFormat exportFormatOf(const std::string& path);

// A spreadsheet opening a CSV file evaluates a cell that starts like a
// formula (=, +, -, @, a tab or a carriage return); exports put a quote before
// such a text cell.
bool looksLikeFormula(std::string_view text);

// Writes the file; raises std::runtime_error when it cannot be written.
// Text separates the columns by tabs; CSV by `separator` (";" as the
// spreadsheets of this locale read it) with quotes where needed, in UTF-8
// with a byte order mark; HTML and XML are UTF-8 documents; XLSX keeps
// numbers as numbers shown with the grid's decimals.
void exportGrid(DataGrid& grid, const std::string& path, GridExportFormat format, char separator = ';');

class PrintJob;
struct Font;

// The table on the pages of a print job: the title, then the column titles
// (again on every page) and the lines, the columns in the grid's width
// proportions narrowed to the page when the grid is wider.
void printGridTable(PrintJob& job, const GridExportTable& table, const std::string& title, const Font& font);
// The print command of a grid: the print dialog, then the pages. False when
// the person cancelled.
bool printGrid(DataGrid& grid, const std::string& title);
// The same pages as a PDF file in the print folder, opened with the
// desktop's viewer. False with the reason in Error when it cannot be shown.
bool previewGrid(DataGrid& grid, const std::string& title, std::string& Error);

} // namespace qx::ui
