/*
 * Holds one workbook, shows one of its sheets in an editable grid and exchanges cell values with
 * scripts through DataArray. The grid does not read the sheet itself: showSheet copies the cells
 * as text into the dataset cells_, and posting a record there runs writeRecordToSheet, which
 * carries changed texts back. filling_ marks the times when the code itself fills the dataset, so
 * that those posts are not taken for edits. Text still in the grid's editor reaches the sheet
 * through syncFromGrid, which must run before the shown sheet changes, because it does nothing
 * once gridSheet_ and ShownSheet() differ.
 */
#include "analysis/csExcel.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DataGrid.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using qx::analysis::CellRange;
using qx::analysis::CellRef;
using qx::analysis::Workbook;
using qx::analysis::Worksheet;
namespace db = qx::db;

namespace {

// Field 0 of a record holds the sheet's row number, so the index of each further field equals the
// sheet's column number: field 3 is column C. Loops over cell fields therefore start at 1.
constexpr const char* kRowField = "ROW_";
// The grid offers at least these columns and rows, so that a person can type
// beyond what the sheet holds.
constexpr int kShownColumns = 26;
constexpr int kShownRows = 1;
// The grid holds every cell of its rows: one far cell of a file (XFD1048576)
// would make billions of them. Up to this many the rows run on without a
// gap; a larger sheet shows only the rows that hold something, and what
// even that would pass is left out, with a word.
constexpr std::int64_t kGridCellBudget = 4'000'000;
// A data array holds every cell of its range, empty or not.
constexpr std::int64_t kMaxDataArrayCells = 10'000'000;

// Only the text of the path is normalised, so "a/../b.xlsx" and "b.xlsx" give the same string,
// while links on disk are not followed. OpenFile relies on this form when it compares a path with
// fileName_. If no absolute path can be made, the name comes back as given.
std::string normalPath(const std::string& name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    if (ec) return name;
    return p.lexically_normal().string();
}

CellRange parseRangeOrThrow(const std::string& name) {
    auto r = qx::analysis::ParseRange(name);
    if (!r) throw std::invalid_argument("Неверный адрес диапазона: " + name);
    return *r;
}

} // namespace

TcsExcel::TcsExcel(qx::ui::Component* owner) : Control(owner) {
    cells_ = std::make_unique<db::ClientDataSet>();
    source_ = std::make_unique<db::DataSource>(cells_.get());
    grid_ = make<qx::ui::DataGrid>();
    grid_->setParent(this);
    grid_->setAlign(qx::ui::Align::Client);
    grid_->setEditing(true);
    grid_->setVisible(false);
    // Runs after posts made by code as well as by a person; writeRecordToSheet tells them apart by
    // filling_.
    cells_->afterPost = [this](db::DataSet&) { writeRecordToSheet(); };
    // A row deleted in the grid empties its cells; the rows below stay where they are.
    cells_->beforeDelete = [this](db::DataSet& ds) {
        // The row number is read before the deletion because the record that carries it is gone
        // afterwards. A record without a number gives 0 and leaves the sheet alone.
        const int row = static_cast<int>(ds.fieldByName(kRowField).value().asIntOr(0));
        if (filling_ || !gridSheet_ || row < 1) return;
        for (int col = 1; col < ds.fieldCount(); ++col) gridSheet_->setCell(row, col, Variant());
    };
    // A new record gets the number after the highest one stored, not after the record count: rows
    // 1, 2 and 9 are followed by 10, and an empty dataset starts at 1. The number does not depend
    // on where the record is inserted, so record order and row order can differ; refreshGridCells
    // checks for that.
    cells_->onNewRecord = [this](db::DataSet& ds) {
        int last = 0;
        for (int i = 0; i < ds.storedRecordCount(); ++i) last = std::max<int>(last, static_cast<int>(ds.storedValue(i, 0).asIntOr(0)));
        ds.fieldByName(kRowField).setValue(Variant(std::int64_t{last + 1}));
    };
}

TcsExcel::~TcsExcel() {
    if (active_) deactivate();
    // grid_ is a plain pointer, while source_ and cells_ are destroyed as members right after this
    // body. Detaching here keeps the grid from pointing at a data source that no longer exists.
    if (grid_) grid_->setDataSource(nullptr);
}

// Without a chosen sheet the workbook's active one is shown. CurrentSheet() can thus be null while
// the grid displays a sheet.
Worksheet* TcsExcel::ShownSheet() const {
    if (!book_) return nullptr;
    return currentSheet_ ? currentSheet_ : book_->activeSheet();
}

void TcsExcel::takeBook(std::unique_ptr<Workbook> book, std::string fileName) {
    // The grid lets go of the old sheet before it goes.
    grid_->setDataSource(nullptr);
    cells_->close();
    // gridSheet_, like currentBook_ and currentSheet_, points into the workbook that the next
    // assignment destroys, so all three are set anew here. No sheet is chosen afterwards, even
    // when the new workbook has some.
    gridSheet_ = nullptr;
    book_ = std::move(book);
    currentBook_ = book_.get();
    currentSheet_ = nullptr;
    fileName_ = std::move(fileName);
    refreshLists();
}

// The two lists have different sources: after a failed GetWorkBookByName the held workbook is
// still listed, but the sheet list is empty.
void TcsExcel::refreshLists() {
    listWorkBooks_.clear();
    listWorkSheets_.clear();
    if (book_) listWorkBooks_.push_back(book_->name());
    if (currentBook_) listWorkSheets_ = currentBook_->sheetNames();
}

bool TcsExcel::OpenNew() {
    syncFromGrid();
    takeBook(std::make_unique<Workbook>(), {});
    return true;
}

bool TcsExcel::OpenFile(const std::string& FileName) {
    if (FileName.empty()) return false;
    const std::string path = normalPath(FileName);
    if (book_ && !fileName_.empty() && path == fileName_) return false;
    // The new workbook is read into a local first. If reading throws, book_ and every pointer into
    // it are untouched.
    std::unique_ptr<Workbook> book;
    try {
        book = qx::analysis::ReadWorkbook(path);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    syncFromGrid();
    takeBook(std::move(book), path);
    return true;
}

bool TcsExcel::SaveToNewFile(const std::string& FileName) {
    if (!book_) {
        ShowError("Книга не открыта: сохранять нечего");
        return false;
    }
    if (FileName.empty()) {
        ShowError("Не указано имя файла");
        return false;
    }
    // Text still being typed has to be in the workbook before it is written out.
    syncFromGrid();
    const std::string path = normalPath(FileName);
    try {
        qx::analysis::WriteWorkbook(*book_, path);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // The path and fileName_ change only after the write has succeeded, so a failed save leaves
    // the workbook under its former name.
    book_->setPath(path);
    fileName_ = path;
    Activate();
    return true;
}

bool TcsExcel::GetWorkBookByName(const std::string& BookName) {
    // Both sides pass through UpperCaseRus, and the name matches with or without its extension: a
    // workbook "Sales.xlsx" is found by "Sales" too. An empty name never matches.
    const std::string wanted = UpperCaseRus(BookName);
    if (book_ && !wanted.empty() &&
        (UpperCaseRus(book_->name()) == wanted || UpperCaseRus(std::filesystem::path(book_->name()).stem().string()) == wanted)) {
        currentBook_ = book_.get();
        refreshLists();
        return true;
    }
    currentBook_ = nullptr;
    currentSheet_ = nullptr;
    refreshLists();
    return false;
}

bool TcsExcel::GetWorkSheetByName(const std::string& SheetName) {
    Worksheet* sheet = currentBook_ ? currentBook_->findSheet(SheetName) : nullptr;
    // This must come before currentSheet_ changes. Afterwards ShownSheet() could differ from
    // gridSheet_, and syncFromGrid would return without posting the pending edit.
    syncFromGrid();
    currentSheet_ = sheet;
    if (!sheet) return false;
    // The workbook's own active sheet follows the choice, so ShownSheet() still falls back to this
    // sheet if currentSheet_ is forgotten later.
    for (int i = 0; i < currentBook_->sheetCount(); ++i)
        if (&currentBook_->sheet(i) == sheet) currentBook_->setActiveSheet(i);
    if (grid_->visible()) showSheet();
    return true;
}

bool TcsExcel::GetListWorkBooks() {
    refreshLists();
    return book_ != nullptr;
}

bool TcsExcel::GetListWorkSheets() {
    refreshLists();
    return currentBook_ != nullptr;
}

// Only a sheet chosen by name counts here, not the active one that the grid may be showing. After
// opening a workbook, a script has to call GetWorkSheetByName before it reads or writes ranges.
Worksheet* TcsExcel::needSheet(const std::string& message) {
    if (!currentSheet_) ShowInfo(message);
    return currentSheet_;
}

bool TcsExcel::GetDataFromRange(const std::string& RangeName) {
    // The counts are cleared first, so they stay 0 on every early return, on an exception and for
    // a single cell. DataArray itself keeps its former value when the call fails.
    DataRowCount = 0;
    DataColCount = 0;
    // Activate also runs syncFromGrid, so the cells read below include an edit still open in the
    // grid.
    Activate();
    Worksheet* sheet = needSheet("Укажите страницу с помощью функции GetWorksheetByName(SheetName : String)");
    if (!sheet) return false;
    const CellRange r = parseRangeOrThrow(RangeName);
    if (r.single()) {
        DataArray = sheet->cell(r.first);
        return true;
    }
    // The product is taken in 64 bits because the range A1:XFD1048576 has 17,179,869,184 cells,
    // more than a 32-bit int holds. The limit itself is allowed: A1:J1000000 is exactly 10,000,000
    // cells and passes.
    const std::int64_t cells = std::int64_t{r.rowCount()} * r.colCount();
    if (cells > kMaxDataArrayCells)
        throw std::invalid_argument("Диапазон " + qx::analysis::RangeName(r) + " слишком велик: " + std::to_string(cells) +
                                    " ячеек, в массив данных помещается не больше " + std::to_string(kMaxDataArrayCells));
    // Both dimensions start at 1 whatever the range's address, so for B3:D5 element (1, 1) is cell
    // B3. Items lie row by row: with three columns, element (2, 1) is item 3.
    auto arr = std::make_shared<VariantArray>(std::vector<VariantArray::Bounds>{{1, r.rowCount()}, {1, r.colCount()}});
    for (int i = 0; i < r.rowCount(); ++i)
        for (int j = 0; j < r.colCount(); ++j)
            arr->items[static_cast<std::size_t>(i) * static_cast<std::size_t>(r.colCount()) + static_cast<std::size_t>(j)] =
                sheet->cell(r.first.row + i, r.first.col + j);
    DataArray = Variant::array(std::move(arr));
    DataRowCount = r.rowCount();
    DataColCount = r.colCount();
    return true;
}

bool TcsExcel::GetDataFromSheet(const std::string& SheetName) {
    if (!SheetName.empty()) GetWorkSheetByName(SheetName);
    if (!currentSheet_) {
        ShowInfo("Страница " + SheetName + " не найдена");
        return false;
    }
    // A pending edit may lie outside the cells filled so far and widen the used range, so it is
    // posted before the range is asked for.
    syncFromGrid();
    // A sheet without a used range is read as the single cell A1, which leaves DataArray a plain
    // value and both counts 0.
    auto used = currentSheet_->usedRange();
    return GetDataFromRange(used ? qx::analysis::RangeName(*used) : std::string("A1"));
}

bool TcsExcel::SetDataToRange(const std::string& RangeName) {
    Worksheet* sheet = needSheet("Укажите страницу с помощью функции GetWorksheetByName(SheetName : String)");
    if (!sheet) return false;
    const CellRange r = parseRangeOrThrow(RangeName);
    // A record left in edit would be posted later with its old texts, and writeRecordToSheet would
    // put them back over the values written below.
    syncFromGrid();
    const VariantArray* arr = DataArray.asArray();
    // A plain value fills every cell of the range.
    if (!arr) {
        for (int row = r.first.row; row <= r.last.row; ++row)
            for (int col = r.first.col; col <= r.last.col; ++col) sheet->setCell(row, col, DataArray);
    } else {
        // One dimension is one row; two are rows and columns.
        const bool oneRow = arr->dims.size() == 1;
        if (arr->dims.empty() || arr->dims.size() > 2) throw std::invalid_argument("DataArray: нужен массив одного или двух измерений");
        const std::int64_t rows = oneRow ? 1 : arr->dims[0].count();
        const std::int64_t cols = arr->dims.back().count();
        // A single cell is only a starting point and takes the whole array; a larger range cuts it
        // off. A 5 by 2 array put into A2:C3 writes 2 rows and 2 columns, A2:B3, and column C
        // keeps its values.
        const std::int64_t maxRows = r.single() ? rows : std::min<std::int64_t>(rows, r.rowCount());
        const std::int64_t maxCols = r.single() ? cols : std::min<std::int64_t>(cols, r.colCount());
        // The end is checked before the first cell is written, so data that does not fit leaves
        // the sheet unchanged. Three rows from row 10 on end at 10 - 1 + 3 = 12.
        if (r.first.row - 1 + maxRows > qx::analysis::kMaxSheetRows || r.first.col - 1 + maxCols > qx::analysis::kMaxSheetCols)
            throw std::invalid_argument("Данные не помещаются на лист");
        // The item index steps by cols, the array's full width, even where fewer columns are
        // written: with cols 5 and maxCols 2, the second row still starts at item 5.
        for (std::int64_t i = 0; i < maxRows; ++i)
            for (std::int64_t j = 0; j < maxCols; ++j)
                sheet->setCell(r.first.row + static_cast<int>(i), r.first.col + static_cast<int>(j),
                               arr->items[static_cast<std::size_t>(i * cols + j)]);
    }
    if (grid_->visible() && sheet == ShownSheet()) refreshGridCells(r, DataArray);
    return true;
}

void TcsExcel::refreshGridCells(const CellRange& written, const Variant& data) {
    // A whole array written from one cell on reaches as far as the array does.
    CellRange r = written;
    if (const VariantArray* arr = data.asArray(); arr && r.single() && !arr->dims.empty()) {
        // A 3 by 2 array written at C4 ends in row 4 + 3 - 1 = 6 and column 3 + 2 - 1 = 4, so
        // C4:D6 is refreshed.
        r.last.row = r.first.row + static_cast<int>(arr->dims.size() == 1 ? 1 : arr->dims[0].count()) - 1;
        r.last.col = r.first.col + static_cast<int>(arr->dims.back().count()) - 1;
    }
    const int fieldCols = cells_->active() ? cells_->fieldCount() - 1 : 0;
    // The empty check has to stand before back(). A range past the last shown row or column needs
    // new records or fields, which only showSheet makes.
    if (gridSheet_ != ShownSheet() || gridRows_.empty() || r.last.row > gridRows_.back() || r.last.col > fieldCols) {
        showSheet();
        return;
    }
    // Only the rows written are set again: scripts fill a sheet cell by cell.
    const db::Bookmark keep = cells_->bookmark();
    filling_ = true;
    cells_->disableControls();
    bool inOrder = true;
    for (int row = r.first.row; row <= r.last.row && inOrder; ++row) {
        // A row the grid does not show (a large sheet shows only the rows
        // that held something) makes the grid again.
        const auto shown = std::lower_bound(gridRows_.begin(), gridRows_.end(), row);
        if (shown == gridRows_.end() || *shown != row) {
            inOrder = false;
            break;
        }
        // Record numbers start at 1, positions in gridRows_ at 0.
        cells_->setRecNo(static_cast<int>(shown - gridRows_.begin()) + 1);
        // gridRows_ is not updated when a person inserts or deletes records. With rows 1 to 5
        // shown and record 2 deleted, record 3 holds row 4; the stored number reveals this before
        // a wrong row is overwritten.
        if (cells_->fieldByName(kRowField).value().asIntOr(0) != row) {
            inOrder = false;
            break;
        }
        cells_->edit();
        for (int col = r.first.col; col <= r.last.col; ++col) {
            const std::string text = qx::analysis::CellText(gridSheet_->cell(row, col));
            cells_->field(col).setValue(text.empty() ? Variant::null() : Variant(text));
        }
        cells_->post();
    }
    if (inOrder && !keep.empty() && cells_->bookmarkValid(keep)) cells_->gotoBookmark(keep);
    cells_->enableControls();
    filling_ = false;
    // Rows a person inserted out of order: the grid is made again.
    if (!inOrder) showSheet();
}

bool TcsExcel::SetValue(int x, int y, const Variant& Value) {
    VariantArray* arr = DataArray.asArray();
    if (!arr) {
        DataArray = Value;
        return false;
    }
    if (arr->dims.size() != 2) throw std::invalid_argument("DataArray: нужен двумерный массив");
    if (x < arr->dims[0].low || y < arr->dims[1].low) throw std::out_of_range("Индекс вне границ массива");
    // Columns grow in place; more rows take a new array with the old
    // elements copied. Neither shrinks what the array holds.
    if (y > arr->dims[1].high) arr->redim(y);
    if (x > arr->dims[0].high) {
        auto grown = std::make_shared<VariantArray>(std::vector<VariantArray::Bounds>{{arr->dims[0].low, x}, arr->dims[1]});
        // With the width unchanged and the items stored row by row, the old array is a prefix of
        // the new one: growing 2 by 3 to 4 rows copies 6 items into the first 6 of 12.
        std::copy(arr->items.begin(), arr->items.end(), grown->items.begin());
        DataArray = Variant::array(grown);
        arr = grown.get();
    }
    const std::int64_t index[2] = {x, y};
    arr->items[static_cast<std::size_t>(arr->offset(index, 2))] = Value;
    DataRowCount = static_cast<int>(arr->dims[0].high);
    DataColCount = static_cast<int>(arr->dims[1].high);
    return true;
}

Variant TcsExcel::GetValue(int x, int y) const {
    const VariantArray* arr = DataArray.asArray();
    if (!arr) return DataArray;
    const std::int64_t index[2] = {x, y};
    // An array that does not have exactly two dimensions is reported as an index out of bounds,
    // too.
    const std::int64_t at = arr->dims.size() == 2 ? arr->offset(index, 2) : -1;
    if (at < 0) throw std::out_of_range("Индекс вне границ массива");
    return arr->items[static_cast<std::size_t>(at)];
}

Variant TcsExcel::GetActiveCell() {
    syncFromGrid();
    Worksheet* sheet = ShownSheet();
    if (!sheet) return Variant();
    return sheet->cell(sheet->activeCell());
}

std::string TcsExcel::GetSelectedRange() {
    syncFromGrid();
    Worksheet* sheet = ShownSheet();
    if (!sheet) return {};
    // Our addresses carry no "$"; the removal keeps to what scripts expect
    // of the address whatever gave it.
    std::string out = qx::analysis::RangeName(sheet->selection());
    out.erase(std::remove(out.begin(), out.end(), '$'), out.end());
    return out;
}

bool TcsExcel::Activate() {
    if (!book_) return false;
    if (RunTimeAlign != qx::ui::Align::None) setAlign(RunTimeAlign);
    grid_->setVisible(true);
    syncFromGrid();
    // The rows are made again only for another sheet: scripts read cell
    // after cell, each read activating the workbook.
    if (gridSheet_ != ShownSheet() || !cells_->active()) showSheet();
    refreshLists();
    return true;
}

// DataArray and its counts are not touched, so values read earlier stay available to scripts after
// the workbook is gone.
bool TcsExcel::Close() {
    takeBook(nullptr, {});
    currentBook_ = nullptr;
    grid_->setVisible(false);
    refreshLists();
    return true;
}

void TcsExcel::FormShow() {
    if (book_) Activate();
}

void TcsExcel::SetShowCoolBar(bool On) {
    if (On == showCoolBar_) return;
    if (layoutSaved_) {
        ShowError("Свойство ShowCoolBar можно изменять только для неактивного объекта csExcel");
        return;
    }
    showCoolBar_ = On;
}

void TcsExcel::showSheet() {
    Worksheet* sheet = ShownSheet();
    grid_->setDataSource(nullptr);
    cells_->close();
    gridSheet_ = sheet;
    gridRows_.clear();
    if (!sheet) return;
    const auto used = sheet->usedRange();
    const CellRef active = sheet->activeCell();
    // The active cell is included so that it can take the focus even outside the used range: with
    // A1:C10 used and AB3 active, the grid gets 10 rows and 28 columns.
    const int lastRow = std::max({used ? used->last.row : 0, kShownRows, active.row});
    const int cols = std::max({used ? used->last.col : 0, kShownColumns, active.col});
    // The extra one is the row number field. With 26 columns a record has 27 values, so up to
    // 148,148 rows are shown without gaps.
    const std::int64_t rowCells = std::int64_t{cols} + 1;
    if (lastRow * rowCells <= kGridCellBudget) {
        for (int r = 1; r <= lastRow; ++r) gridRows_.push_back(r);
    } else {
        // This counts on the cells coming in row order: comparing with back() then keeps each row
        // once, and gridRows_ ends up sorted, as every lower_bound on it requires.
        for (const auto& [at, v] : sheet->cells())
            if (gridRows_.empty() || gridRows_.back() != at.first) gridRows_.push_back(at.first);
        const auto a = std::lower_bound(gridRows_.begin(), gridRows_.end(), active.row);
        if (a == gridRows_.end() || *a != active.row) gridRows_.insert(a, active.row);
        // At least one row is kept however wide the sheet is. At 16,384 columns the budget allows
        // 4,000,000 / 16,385 = 244 rows.
        const auto fit = static_cast<std::size_t>(std::max<std::int64_t>(1, kGridCellBudget / rowCells));
        if (gridRows_.size() > fit) {
            const std::size_t all = gridRows_.size();
            gridRows_.resize(fit);
            ShowInfo("Лист " + sheet->name() + " велик для таблицы: показаны " + std::to_string(fit) + " строк из " +
                     std::to_string(all) + ", с данными по строку " + std::to_string(gridRows_.back()) +
                     "; все ячейки доступны через GetDataFromRange");
        }
    }
    filling_ = true;
    cells_->fieldDefs().clear();
    cells_->addFieldDef(kRowField, db::FieldType::Integer);
    for (int c = 1; c <= cols; ++c) cells_->addFieldDef(qx::analysis::ColumnName(c), db::FieldType::String);
    cells_->createDataSet();
    std::vector<std::vector<Variant>> rowValues(gridRows_.size());
    for (std::size_t i = 0; i < gridRows_.size(); ++i) {
        auto& values = rowValues[i];
        values.assign(static_cast<std::size_t>(cols) + 1, Variant::null());
        values[0] = Variant(std::int64_t{gridRows_[i]});
    }
    // Cells are sorted into prepared rows, so each record is appended once and complete. Cells of
    // rows the grid leaves out are skipped, and at.second serves directly as the index because
    // slot 0 holds the row number.
    for (const auto& [at, v] : sheet->cells()) {
        const auto shown = std::lower_bound(gridRows_.begin(), gridRows_.end(), at.first);
        if (shown == gridRows_.end() || *shown != at.first) continue;
        rowValues[static_cast<std::size_t>(shown - gridRows_.begin())][static_cast<std::size_t>(at.second)] =
            Variant(qx::analysis::CellText(v));
    }
    for (auto& values : rowValues) cells_->appendRecord(values);
    filling_ = false;
    grid_->clearColumns();
    for (int c = 1; c <= cols; ++c) {
        const std::string letter = qx::analysis::ColumnName(c);
        grid_->addColumn(letter, letter, 80);
    }
    grid_->setDataSource(source_.get());
    const auto focusRow = std::lower_bound(gridRows_.begin(), gridRows_.end(), active.row);
    // The grid counts positions, not sheet rows: with rows 3, 7 and 900 shown and row 7 active,
    // the focus goes to 1.
    grid_->setFocusedRow(static_cast<int>(focusRow - gridRows_.begin()));
    grid_->setFocusedColumn(active.col - 1);
    gridFocus_ = active;
}

void TcsExcel::syncFromGrid() {
    if (!gridSheet_ || !cells_->active() || gridSheet_ != ShownSheet()) return;
    // The order matters: commitEditor hands the typed text to the record, then checkBrowseMode
    // posts the record, and that post runs writeRecordToSheet.
    if (grid_->editorMode()) grid_->commitEditor();
    cells_->checkBrowseMode();
    const int row = grid_->focusedRow();
    const int col = grid_->focusedColumn();
    if (row < 0 || col < 0 || cells_->isEmpty()) return;
    // The sheet row comes from the record, since the grid position is no guide when rows are left
    // out. Grid columns count from 0, sheet columns from 1.
    const CellRef focus{static_cast<int>(cells_->fieldByName(kRowField).value().asIntOr(row + 1)), col + 1};
    // The selection a file or the sheet gave stays while the focus is still
    // on its active cell; moving the focus selects the focused cell.
    if (focus != gridFocus_) {
        gridSheet_->select({focus, focus});
        gridFocus_ = focus;
    }
}

void TcsExcel::writeRecordToSheet() {
    if (filling_ || !gridSheet_) return;
    const int row = static_cast<int>(cells_->fieldByName(kRowField).value().asIntOr(0));
    if (row < 1) return;
    for (int i = 1; i < cells_->fieldCount(); ++i) {
        db::Field& f = cells_->field(i);
        // An empty field counts as empty text, so it can be compared with the cell's text below.
        const std::string text = f.value().isEmpty() ? std::string() : f.asString();
        // Only a changed text is read again, so an untouched cell keeps its
        // kind (money stays money, a date with its time stays so).
        if (text == qx::analysis::CellText(gridSheet_->cell(row, i))) continue;
        gridSheet_->setCell(row, i, qx::analysis::CellValueOfText(text));
    }
}
