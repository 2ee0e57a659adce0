#pragma once

// Export of a list to a spreadsheet or document file chosen by the person:
// what a grid shows, or every visible field and record of a data source.
// The name is asked with "Открыть файл после сохранения" beside it (the box
// remembered for the whole run of the program); a written file is opened
// with the desktop when the box is ticked, else "Cоздан файл: "<name>"" is
// shown; a file that is not there afterwards gives "Ошибка создания файла:
// "<name>"". Only visible columns and fields are written.

#include "platform/db/DataSource.h"
#include "platform/ui/DataGrid.h"

#include <functional>
#include <string>

// The filters of the exports: the five types of a grid, and CSV after them
// (lists have always been exported to it).
// clang-format off
#define QX_GRID_EXPORT_TYPES "Книга Excel 2003(*.xls)|*.xls|Книга Excel 2007(*.xlsx)|*.xlsx|XML файл (*.xml)|*.xml|HTML файл (*.html)|*.html|TXT файл (*.txt)|*.txt"
// clang-format on
inline constexpr const char* kGridExportFilter = QX_GRID_EXPORT_TYPES "|CSV файл (*.csv)|*.csv";
#undef QX_GRID_EXPORT_TYPES
inline constexpr const char* kDataSourceExportFilter = "Книга Excel (*.xls)|*.XLS";

// The save dialog of the exports and of scripts: Caption, the initial
// Folder (empty: the dialog's own choice), Filter (the first type shown);
// the box "Открыть файл после сохранения" starts as it was last left. On a
// choice: true, FileName the full name (a name typed without an extension
// gets the one of the type chosen), OpenAfterSave and the remembered box the
// box's state. On cancel false, nothing changed.
bool SelectFileToSave(const std::string& Caption, const std::string& Folder, const std::string& Filter,
                      std::string& FileName, bool& OpenAfterSave);
// The remembered state of the box (false when the program starts).
bool& SelectFileToSaveChecked();

// The format of an exported grid's file by its extension: ".xlsx", ".xml",
// ".html", ".txt", ".csv"; anything else is an Excel 97-2003 workbook.
enum class GridFileFormat { Xls, Xlsx, Xml, Html, Txt, Csv };
GridFileFormat GridFileFormatOf(const std::string& FileName);

// Asks a file name ("Укажите имя файла", the six types) and writes the
// grid's view there in the format of the extension; Expand opens grouped
// rows first.
void ExportGridToFile(qx::ui::DataGrid& Grid, bool Expand);
// The same as HTML ("HTML файл (*.html)|*.html"), under the hourglass.
void ExportGridToHTMLFile(qx::ui::DataGrid& Grid, bool Expand);
// Every visible field of the data source's dataset as an Excel 97-2003
// workbook: the fields' names in bold, widths from their display widths;
// the dataset goes back to the record it stood on.
void ExportDataSourceToXLS(qx::db::DataSource& Source);

// Writes the grid's view in a format; raises std::runtime_error.
void WriteGridFile(qx::ui::DataGrid& Grid, const std::string& FileName, GridFileFormat Format);
// The grid as an Excel 97-2003 workbook: the title row in the grid's title
// font (its colour unless black; top aligned, wrapped and as high as the
// grid's title row for the program's classic grid), widths from the
// columns, values typed (numbers, dates).
void WriteGridXls(qx::ui::DataGrid& Grid, const std::string& FileName);
// The dataset's visible fields and records as an Excel 97-2003 workbook.
void WriteDataSetXls(qx::db::DataSet& DataSet, const std::string& FileName);

// Writes the grid to a named file and opens it; false (after the message)
// when the file was not made.
bool ExportGridToNamedFile(qx::ui::DataGrid& Grid, const std::string& FileName);

// Opens a written file with the desktop; tests replace it.
std::function<void(const std::string& FileName)>& ExportedFileOpener();
