#pragma once

// Export of a list to a spreadsheet or document file chosen by the person:
// what a grid shows, or every field and record of a data source. The file
// is written in the format of its extension (.xlsx, .csv, .html, .xml,
// .txt) and then opened with the desktop.

#include "platform/db/DataSource.h"
#include "platform/ui/DataGrid.h"

#include <string>

// Asks a file name ("Укажите имя файла") and writes the grid's view there;
// Expand opens grouped rows first. Nothing happens without a name; when the
// file was not made, "Ошибка создания файла: "<name>"" is shown.
void ExportGridToFile(qx::ui::DataGrid& Grid, bool Expand);
// The same for all fields and records of the data source's dataset.
void ExportDataSourceToXls(qx::db::DataSource& Source);
// Writes the grid to a named file and opens it; false (after the message)
// when the file was not made.
bool ExportGridToNamedFile(qx::ui::DataGrid& Grid, const std::string& FileName);
