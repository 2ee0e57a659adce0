#pragma once

// TcsXLSFunctions: the spreadsheet file library of stored scripts. Scripts
// build, format, read and save workbooks through TXLSFile and the objects it
// hands out (workbook, sheets, cells, rows, columns, ranges, format strings,
// rectangles), all over the program's own workbook (analysis/Workbook.h):
// .xls through the program's Excel 97-2003 writer and reader, .xlsx, CSV and
// text beside it. The module registers its types, constants, classes and
// GetXLSFileProtectionMethod under its own mark and takes all of them back
// when it is freed.
//
// Objects a script reads (a sheet, a cell, Formats[i], Rect[i]) are the
// script's: each read gives a fresh object that lives while the script holds
// it, so loops over cells leave nothing behind.

#include <string>

namespace qx::script {
class Unit;
}

// Puts the module class into the script host's list (the host makes it with
// the global unit).
void RegisterXLSScriptFunctions();

// The protection of an .xls file: 0 none, 10 the format's standard RC4
// encryption, -1 another (the older obfuscation) or no workbook.
int GetXLSFileProtectionMethod(const std::string& FileName);
