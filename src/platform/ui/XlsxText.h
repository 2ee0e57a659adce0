#pragma once
#include <string>

#include <xlsxwriter.h>

namespace qx::ui {

// A sheet cell holds at most this many characters.
inline constexpr size_t kXlsxCellMaxChars = 32767;

// Writes one text cell. A longer text is cut at the most a cell can hold
// instead of the cell being left out, as the writer does with it.
lxw_error writeXlsxText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text,
                        lxw_format* format = nullptr);

// Throws with the file's name when a writer call failed: a sheet with cells
// missing is not a finished export.
void checkXlsx(lxw_error error, const std::string& path);

} // namespace qx::ui
