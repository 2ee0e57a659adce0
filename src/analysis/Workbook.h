#pragma once

// Spreadsheet workbooks of our own, without an office program: workbooks
// hold sheets by name, sheets hold cells (numbers, texts, dates, Booleans),
// an active cell and a selection. Files are read and written by their
// extension: ".xlsx" (the zip container with the sheets' XML), ".xls" (Excel
// 97-2003, XlsFile.h), ".csv"
// (comma-separated), ".txt" (tab-separated) and ".dbf" (dBASE III).

#include "analysis/SheetLayout.h"
#include "core/data/Variant.h"
#include "platform/os/ReadBudget.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::analysis {

// A file that could not be read or written; the text tells why and names the file.
class WorkbookFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows and columns count from 1.
struct CellRef {
    int row = 1;
    int col = 1;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

struct CellRange {
    CellRef first;
    CellRef last;
    int rowCount() const { return last.row - first.row + 1; }
    int colCount() const { return last.col - first.col + 1; }
    bool single() const { return first == last; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The most rows and columns of a sheet.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetCols = 16384;

// Column letters of any column of a sheet: 1 "A", 27 "AA", 16384 "XFD";
// "" outside 1..kMaxSheetCols.
std::string ColumnName(int col);
// "B2"
std::string CellName(const CellRef& cell);
// "A1" for one cell, "A1:C5" for more.
std::string RangeName(const CellRange& range);
// "B2", "$B$2" (any case); nullopt for anything else or beyond the sheet.
std::optional<CellRef> ParseCell(std::string_view text);
// One cell ("B2") or two joined by ":" in any order ("C5:A1" is A1:C5).
std::optional<CellRange> ParseRange(std::string_view text);

// A cell's value as a person reads it: numbers with ".", dates "dd.mm.yyyy"
// (with the time when there is one), Booleans "ИСТИНА"/"ЛОЖЬ".
std::string CellText(const Variant& value);
// What a typed or read text holds: empty nothing, a whole number, a
// number with "." or ",", a date (and time), "ИСТИНА"/"ЛОЖЬ" or "TRUE"/"FALSE"
// as a Boolean, else the text itself.
Variant CellValueOfText(std::string_view text);

class Worksheet {
public:
    explicit Worksheet(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Unassigned for an empty cell.
    Variant cell(int row, int col) const;
    Variant cell(const CellRef& c) const { return cell(c.row, c.col); }
    // An empty value (unassigned, Null, "") empties the cell; arrays and
    // objects are kept as their text.
    void setCell(int row, int col, Variant value);
    void setCell(const CellRef& c, Variant value) { setCell(c.row, c.col, std::move(value)); }
    void clear() { cells_.clear(); }
    bool empty() const { return cells_.empty(); }
    // The cells that hold a value, by row and then column.
    const std::map<std::pair<int, int>, Variant>& cells() const { return cells_; }
    // The smallest rectangle around every value; nullopt on an empty sheet.
    std::optional<CellRange> usedRange() const;

    const CellRef& activeCell() const { return active_; }
    const CellRange& selection() const { return selection_; }
    // A selection that does not hold the active cell starts at its first cell.
    void select(const CellRange& range, std::optional<CellRef> active = std::nullopt);

    // The look of the sheet's cells, rows and columns.
    SheetLayout& layout() { return layout_; }
    const SheetLayout& layout() const { return layout_; }

private:
    SheetLayout layout_;
    std::string name_;
    std::map<std::pair<int, int>, Variant> cells_;
    CellRef active_;
    CellRange selection_;
};

class Workbook {
public:
    // A new workbook holds one sheet ("Лист1").
    explicit Workbook(std::string name = "Книга1");

    // The workbook's name: its file's name (with the extension), or the name
    // it was made with while it has no file.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::filesystem::path& path() const { return path_; }
    void setPath(std::filesystem::path path);

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    Worksheet& sheet(int index) const { return *sheets_.at(static_cast<std::size_t>(index)); }
    // By name, case ignored; nullptr when none.
    Worksheet* findSheet(std::string_view name) const;
    std::vector<std::string> sheetNames() const;
    // A sheet at the end; an empty name becomes "ЛистN". Raises
    // std::invalid_argument when a sheet of that name exists.
    Worksheet& addSheet(std::string name = {});
    void removeAllSheets() { sheets_.clear(); activeSheet_ = 0; }

    int activeSheetIndex() const { return activeSheet_; }
    Worksheet* activeSheet() const;
    void setActiveSheet(int index);

private:
    std::string name_;
    std::filesystem::path path_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int activeSheet_ = 0;
};

// What reading one file may cost (the limits every reader of outside bytes
// takes). Files come from anywhere, and a few kilobytes can ask for
// gigabytes (a packed part that inflates without end, one long text in every
// cell): a file past a limit is refused, its message naming the file and the
// limit. MaxMembers bounds the sheets; MaxUnpackedBytes the parts of an
// .xlsx as they inflate, all together.
using WorkbookLimits = qx::os::ReadLimits;

// Reads a file by its extension (".xlsx", ".xlsm", ".xls", ".csv", ".txt",
// ".dbf"). A text file becomes one sheet named after the file; a dBASE table
// one sheet whose first row holds the field names. Raises WorkbookFileError
// naming the file.
std::unique_ptr<Workbook> ReadWorkbook(const std::filesystem::path& file, const WorkbookLimits& limits = {});

// Writes by the extension: ".csv" the active sheet comma-separated, ".txt"
// tab-separated (both in code page 1251, as spreadsheet programs write such
// files), ".dbf" the active sheet as a dBASE III table whose field names come
// from its first row, ".xls" the whole workbook as Excel 97-2003, anything
// else (".xlsx") the whole workbook as XLSX. Raises WorkbookFileError naming
// the file.
void WriteWorkbook(const Workbook& book, const std::filesystem::path& file);

// The members of a zip file by name (stored and deflated members). Raises
// WorkbookFileError when the bytes are no zip file, a member is damaged or
// the members inflate to more than maxUnpackedBytes.
std::map<std::string, std::string> ReadZipMembers(const std::string& zip, const std::string& fileName,
                                                  std::size_t maxUnpackedBytes = WorkbookLimits{}.MaxUnpackedBytes);

} // namespace qx::analysis
