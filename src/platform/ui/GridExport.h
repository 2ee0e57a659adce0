#pragma once

// Export of what a data grid shows: its visible columns in their order, the
// titles, the rows with their texts as shown (group rows as their caption,
// group footers), and the footer. Grid mode fetches every row first.

#include "platform/ui/DataGrid.h"

#include <string>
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

// Writes the file; raises std::runtime_error when it cannot be written.
// Text separates the columns by tabs; CSV by `separator` (";" as the
// spreadsheets of this locale read it) with quotes where needed, in UTF-8
// with a byte order mark; HTML and XML are UTF-8 documents; XLSX keeps
// numbers as numbers shown with the grid's decimals.
void exportGrid(DataGrid& grid, const std::string& path, GridExportFormat format, char separator = ';');

} // namespace qx::ui
