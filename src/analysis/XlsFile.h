#pragma once

// Excel 97-2003 workbooks (.xls) for the workbook object: read from the
// BIFF8 records of a compound file that any spreadsheet program wrote
// (texts of the shared string table, numbers, dates by their cell format,
// Booleans, the cached values of formulas) and written through the
// program's own writer (analysis/xls).
//
// Reading checks everything against the file: a damaged container, a
// record or string longer than the file, more strings asked than the table
// holds, an Excel 5.0/95 or an encrypted file are refused with
// WorkbookFileError naming the file and the reason, and nothing half-read
// is handed on. A text is only ever a text, whatever it holds.

#include "analysis/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qx::analysis {

// Within the limits: the file's bytes, the sheets (MaxMembers), the cells
// (values and styled cells) and their texts, a text of the string table
// counting in every cell that shows it; two sheets on the same records are
// refused.
std::unique_ptr<Workbook> ReadXlsWorkbook(const std::filesystem::path& file, const WorkbookLimits& limits = {});
// The same from the file's bytes; `name` is the file named in errors.
std::unique_ptr<Workbook> ReadXlsBytes(std::string_view bytes, const std::string& name, const WorkbookLimits& limits = {});
// Every sheet with its cells: numbers as numbers, dates and times with a
// date format, texts, Booleans as "ИСТИНА"/"ЛОЖЬ". Raises WorkbookFileError
// (a cell beyond 65536 rows or 256 columns, a file that cannot be written).
void WriteXlsWorkbook(const Workbook& book, const std::filesystem::path& file);

// Whether a number format shows a date or a time ("dd.mm.yyyy", "h:mm").
bool IsDateFormatCode(std::string code);

} // namespace qx::analysis
