#pragma once

// The viewer's exports: the pivot grid as it is shown (every cell of the
// headers and the data) written as an HTML page (plain, or the advanced
// report with its pictures in a folder beside it), XML for office
// spreadsheets (XML Spreadsheet 2003) or for analysis (the cells as a
// rowset), RTF, a vector picture (SVG) and a workbook; and its printout.
// A file is replaced only by a whole new one.

#include "analysis/cube/HierCubeGrid.h"

#include <filesystem>
#include <string>
#include <vector>

// The grid as it is shown: per row its cells' texts, and whether a cell is a
// header, a total or a number.
struct CubeGridTable {
    struct Cell {
        std::string Text;
        THierCubeGrid::CellKind Kind = THierCubeGrid::CellKind::Data;
        bool Total = false;
        qx::db::Value Value;  // the data cells' values
    };
    std::vector<std::vector<Cell>> Rows;
    int FixedRows = 0, FixedCols = 0;
};
CubeGridTable CubeGridTableOf(const THierCubeGrid& Grid);

enum class CubeExportKind { Xls, Xlsx, SimpleHtml, AdvancedHtml, XmlSpreadsheet, XmlAnalysis, Rtf, Svg };

std::string CubeSimpleHtml(const CubeGridTable& Table);
// The page of the advanced report; its pictures stand in `Folder` (a name beside the page).
std::string CubeAdvancedHtml(const CubeGridTable& Table, const std::string& Folder);
std::string CubeXmlSpreadsheet(const CubeGridTable& Table);
std::string CubeXmlAnalysis(const CubeGridTable& Table);
std::string CubeRtf(const CubeGridTable& Table);
std::string CubeSvg(const CubeGridTable& Table);
// The three pictures of the advanced report by file name ("bg.gif", "logo.gif", "shade.gif").
std::vector<std::pair<std::string, std::string>> CubeAdvancedHtmlPictures();

// Writes the grid into the file in the kind's format.
void WriteCubeExport(const THierCubeGrid& Grid, CubeExportKind Kind, const std::filesystem::path& File);

// The export file dialog: the caption, the filter and the box "Открыть файл
// после сохранения". Empty on cancel.
std::string SelectCubeExportFile(const std::string& Caption, const std::string& Filter, bool& OpenAfter);
