#pragma once

// A spreadsheet workbook placed on a form: the control holds one workbook of
// our own (opened from a file or new), shows its current sheet in an
// editable grid and exchanges cells with scripts through a two-dimensional
// data array (rows first, both from 1). Cells typed into the grid go into
// the workbook.
//
// The methods answer false (after a box that says why) where the workbook
// cannot do what was asked; a range that is no address is an error that
// reaches the caller (std::invalid_argument).

#include "analysis/Workbook.h"
#include "core/data/Variant.h"
#include "platform/ui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::db {
class ClientDataSet;
class DataSource;
} // namespace qx::db

namespace qx::ui {
class DataGrid;
class MainMenu;
class Panel;
class ToolBar;
} // namespace qx::ui

class TcsExcel : public qx::ui::Control {
public:
    explicit TcsExcel(qx::ui::Component* owner = nullptr);
    ~TcsExcel() override;
    std::string className() const override { return "TcsExcel"; }
    QX_ANCESTRY(TcsExcel, qx::ui::Control)

    // A new empty workbook in place of the one held.
    bool OpenNew();
    // False for an empty name, for the file already open, and (after a box)
    // for a file that cannot be read; the workbook held stays then.
    bool OpenFile(const std::string& FileName);
    // Saves in the format of the extension (Workbook.h); false after a box
    // when the file cannot be written.
    bool SaveToNewFile(const std::string& FileName);
    // Make the named workbook or sheet current; false (and the current one
    // forgotten) when there is none.
    bool GetWorkBookByName(const std::string& BookName);
    bool GetWorkSheetByName(const std::string& SheetName);
    // Refill the name lists; false without a workbook.
    bool GetListWorkBooks();
    bool GetListWorkSheets();
    // One cell into DataArray (the counts 0), or a rectangle "A1:C5" (the
    // counts its rows and columns); false without a current sheet.
    bool GetDataFromRange(const std::string& RangeName);
    // The used range of the sheet (made current first when named).
    bool GetDataFromSheet(const std::string& SheetName);
    // DataArray into the range: from its first cell on, no further than the
    // range when it is a rectangle.
    bool SetDataToRange(const std::string& RangeName);
    // Element (x, y) of DataArray, the array growing to hold it; false (and
    // Value becomes DataArray) when DataArray is no array.
    bool SetValue(int x, int y, const Variant& Value);
    // The element, or DataArray itself when it is no array.
    Variant GetValue(int x, int y) const;
    // The value of the active cell; unassigned when nothing is loaded.
    Variant GetActiveCell();
    // The selection's address ("A1:C5"); "" when nothing is loaded.
    std::string GetSelectedRange();
    // Shows the current sheet and refreshes the lists; false when nothing is loaded.
    bool Activate();
    // Closes the workbook and forgets the file name.
    bool Close();
    // The form is shown: the workbook held shows in the control.
    void FormShow();

    // The data array and its bounds.
    Variant DataArray;
    int DataRowCount = 0;
    int DataColCount = 0;
    // How the control aligns in its parent once the workbook shows.
    qx::ui::Align RunTimeAlign = qx::ui::Align::None;
    bool StayOnTop = false;
    bool ShowCoolBar() const { return showCoolBar_; }
    // Changing it while the form's controls stand on the tool bar says so
    // and keeps the value.
    void SetShowCoolBar(bool On);

    // Active: the workbook shows in the control (aligned by RunTimeAlign,
    // the form on top with StayOnTop, FormShow its show handler) and, with
    // ShowCoolBar, the form's other controls stand on a tool bar docked at
    // the bottom, in the order of their places, and the form has the menu
    // "Файл". Inactive again: every control back where it stood.
    bool Active() const { return active_; }
    void SetActive(bool On);
    // The key a control's place is kept under while it stands on the tool
    // bar: Left and Top, four digits each ("0012;0300;").
    static std::string LayoutKey(int Left, int Top);
    qx::ui::Panel* CoolBar() const { return coolBar_; }
    qx::ui::ToolBar* ToolBar() const { return toolBar_; }
    qx::ui::MainMenu* FileMenu() const { return fileMenu_; }
    // The commands of the menu "Файл".
    void NewClick();
    void OpenClick();
    void SaveAsClick();
    void PrintClick();

    const std::vector<std::string>& ListWorkBooks() const { return listWorkBooks_; }
    const std::vector<std::string>& ListWorkSheets() const { return listWorkSheets_; }
    const std::string& FileName() const { return fileName_; }

    // The workbook held (nullptr when none), the current workbook and sheet
    // (nullptr when not chosen), and the sheet the grid shows.
    qx::analysis::Workbook* Book() const { return book_.get(); }
    qx::analysis::Workbook* CurrentWorkbook() const { return currentBook_; }
    qx::analysis::Worksheet* CurrentSheet() const { return currentSheet_; }
    qx::analysis::Worksheet* ShownSheet() const;
    qx::ui::DataGrid* Grid() const { return grid_; }

private:
    void takeBook(std::unique_ptr<qx::analysis::Workbook> book, std::string fileName);
    void refreshLists();
    // The grid's rows and columns made again from the shown sheet.
    void showSheet();
    // The rows of a range written by code shown again (the whole grid when
    // the range reaches beyond it).
    void refreshGridCells(const qx::analysis::CellRange& written, const Variant& data);
    // A pending edit of the grid into the workbook, and the grid's focus
    // as the sheet's active cell.
    void syncFromGrid();
    void writeRecordToSheet();
    qx::analysis::Worksheet* needSheet(const std::string& message);

    std::unique_ptr<qx::analysis::Workbook> book_;
    qx::analysis::Workbook* currentBook_ = nullptr;
    qx::analysis::Worksheet* currentSheet_ = nullptr;
    std::string fileName_;
    std::vector<std::string> listWorkBooks_, listWorkSheets_;
    bool showCoolBar_ = false;
    bool active_ = false;
    void activate();
    void deactivate();
    void makeBars();
    struct SavedPlace {
        std::string key;
        qx::ui::Control* control;
        int left, top;
    };
    std::vector<SavedPlace> savedLayout_;
    bool layoutSaved_ = false;
    qx::ui::Rect savedBounds_;
    qx::ui::Align savedAlign_ = qx::ui::Align::None;
    qx::ui::Panel* coolBar_ = nullptr;
    qx::ui::ToolBar* toolBar_ = nullptr;
    qx::ui::MainMenu* fileMenu_ = nullptr;

    std::unique_ptr<qx::db::ClientDataSet> cells_;
    std::unique_ptr<qx::db::DataSource> source_;
    qx::ui::DataGrid* grid_ = nullptr;
    qx::analysis::Worksheet* gridSheet_ = nullptr;  // the sheet the grid's rows were made from
    std::vector<int> gridRows_;                     // the sheet's rows the grid shows, in order
    qx::analysis::CellRef gridFocus_;               // the cell focused when the rows were made
    bool filling_ = false;
};
