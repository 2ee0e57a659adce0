#pragma once

// The older data grid of the program (scripts know it as TcsDBGrid): title
// cells that act as buttons and sort the data (a query by rewriting its
// ORDER BY, a table by its indexes), a font and background per record, a
// picture per cell, "..." for cut texts, frozen left columns, columns that
// fill the width, the MEMO viewer (Shift+F9), the settings window behind the
// top-left corner and a layout stored per user.
//
//   auto* g = form->add<TBDBGrid>("grdList");
//   g->setDataSource(&src);
//   g->LoadUserSetting(IdUser);          // after the query is bound
//   ...
//   g->SaveUserSetting(IdUser, IdUserProfile);  // when the window closes

#include "platform/db/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "ui/grids/csColumnDefs.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Values every classic grid shares; the main window and the business object
// set them at start-up.
extern std::string GridDatabaseName;   // connection of the stored layouts ("RADEROVI")
extern std::string GridExtTextEditor;  // outside viewer of MEMO fields (workstation setting)
extern std::string GridTempDir;        // the program's temporary folder
extern bool GridUseRecordFont;         // per-record fonts and colours (RecordFont, RecordColor)

enum TTitleBtnStyle { tbNone, tbFix, tbDownUp, tbOneFix, tbDisallowAllUp, tbTraceSelect, tbSorted };
enum TEnterKeyDown { ekNone, ekDouble, ekTab };

// "..." in place of the end of a text wider than MaxWidth, shortened one
// character at a time; Width measures a text in pixels.
std::string MinimizeText(std::string_view Text, const std::function<int(std::string_view)>& Width, int MaxWidth);

// New widths of columns rescaled to fill Available pixels: the columns from
// N on share what the first N leave, the column treated last (Start picks
// the order) takes exactly the rest; LineWidth is added to every column.
std::vector<int> FillWidths(const std::vector<int>& Widths, int N, int Available, int LineWidth, int Start);

// Applies the RecordFont ("IB;255": italic, bold, font colour 255) and
// RecordColor (a background colour) texts of a record.
void ApplyRecordFont(std::string_view RecordFont, std::string_view RecordColor, qx::ui::Font& Font,
                     qx::ui::Color& Background, bool Highlight);

class TBDBGrid;
// The left edge of column N of a grid after it laid its columns out: the
// sum of (width + 1) of the columns before N, plus 15; -1 past the last column.
int GridColumnsWidth(TBDBGrid* Grid, int N);

class TBitColumn : public qx::ui::GridColumn {
public:
    explicit TBitColumn(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TBitColumn"; }
    const std::string& DisplayFormat() const { return displayFormat_; }
    // Passed to the bound field when it is a number or a date.
    void SetDisplayFormat(std::string Format);
    void ApplyDisplayFormat();

private:
    std::string displayFormat_;
};

class TBDBGrid : public qx::ui::DataGrid {
public:
    explicit TBDBGrid(qx::ui::Component* owner = nullptr);
    ~TBDBGrid() override;
    std::string className() const override { return "TBDBGrid"; }

    // ---- published properties -------------------------------------------------------
    bool DefaultColumns() const { return bitColumns_ == false; }
    void SetDefaultColumns(bool Value);
    // Entering the grid tells the owner form which grid took the focus
    // (message WM_GRIDENTER, the grid's address as LParam).
    bool DoChangeFocus = true;
    static constexpr int WM_GRIDENTER = 0x400 + 105;
    bool DrawingEllipse() const { return ellipsis(); }
    void SetDrawingEllipse(bool v) { setEllipsis(v); }
    bool DrawReadOnly = false;
    TEnterKeyDown EnterKey = ekNone;
    bool FillFields = false;
    bool InternalDrag = false;
    bool LongCaption = true;
    bool MultiCaption() const { return titleWordWrap(); }
    void SetMultiCaption(bool v) { setTitleWordWrap(v); }
    std::string MainFieldName;
    int MainFieldMinSize = 0;
    bool RunTimePropEditor() const { return runTimePropEditor_; }
    // Takes effect only with the grid-design right.
    void SetRunTimePropEditor(bool Value) { runTimePropEditor_ = Value && CanChangeGrids; }
    std::string SecondIndexField;
    std::string SearchFieldName;
    bool ShowCellHint = true;
    TTitleBtnStyle TitleBtn() const { return titleBtn_; }
    void SetTitleBtn(TTitleBtnStyle Value);
    bool TitleDown(int Col) const;
    bool csRestrictAppendRecord() const { return restrictAppend(); }
    void SetcsRestrictAppendRecord(bool v) { setRestrictAppend(v); }

    // ---- sorting ------------------------------------------------------------------------
    std::string SortFieldName() const;
    void SetSortFieldName(const std::string& Value);
    const std::string& SortFieldNameFew() const { return sortFieldNameFew_; }
    void SetSortFieldNameFew(const std::string& Value);
    std::vector<std::string> SortFieldNames;     // picked in order
    std::vector<std::string> NotSortFieldNames;  // never sorted, never in the sort menu
    // "NAME=L.NAME": the ORDER BY sorts by the value for the name.
    std::vector<std::string> SortFieldReplaces;
    bool MultiSortMode() const { return multiSortMode_; }
    void SetMultiSortMode(bool On);
    // Sorts by SortFieldNameFew (Field's name when given); false when the
    // sort was refused or failed (the sort state is cleared then).
    bool ApplySort(qx::db::Field* Field, bool Reopen);
    // The field list of the first plain index that starts with
    // SortFieldNameFew, empty when none.
    std::string FindSortIndex();
    void ShowSortMenu();
    qx::ui::PopupMenu* SortMenu() const { return sortMenu_; }

    // OldSQL is the statement before (empty for tables); ParseSQL the new
    // statement or index field list.
    std::function<void(qx::db::Field* Field, const std::string& OldSQL, std::string& ParseSQL, bool& AllowSort)> OnSort;

    // ---- drawing ---------------------------------------------------------------------
    std::function<void(qx::ui::Component* Sender, qx::db::Field* Field, qx::ui::Font& AFont,
                       qx::ui::Color& Background, bool Highlight)>
        OnGetCellParams;
    std::function<void(qx::ui::Component* Sender, qx::ui::GridColumn& Column, int& Index)> OnGetIconIndex;
    std::function<void(int ACol, std::string& TitleText)> OnDrawTitle;
    // The font and background of the current record of DataSet.
    void SetRecordFont(qx::db::DataSet& DataSet, qx::ui::Font& AFont, qx::ui::Color& Background, bool Highlight);
    void SetGridFont(const qx::ui::Font& Font);
    // The picture of a column's cell in the current record, -1 for none.
    virtual int GetIconIndex(qx::ui::GridColumn& Column);
    // The view row whose picture OnGetIconIndex is asked for; -1 outside painting.
    int PaintingRow() const { return paintingRow_; }
    // Sum of (width + 1) of the columns before N, plus 15; -1 past the last.
    int GetLeftOnColumn(int N) const;
    // Widens or narrows a column to its widest text among the loaded rows
    // and its caption (each word alone when titles wrap); false, and the
    // width kept, when the result would not fit into the grid.
    bool FitColumnWidth(int Col, bool AdjustTitle);
    // Fits every column in turn until one does not fit.
    void FitAllColumns();
    // Rescales the columns from n on to fill the width (FillFields does it
    // whenever the grid is resized or a column border is let go).
    void FillColumnsToWidth(int n);
    void SetFixedColumnCount(int N);
    // With frozen columns the columns after them are hidden from the left
    // (width 0) as the selection moves right, and shown again, last hidden
    // first, as it moves left.
    void ScrollColumnRight();
    void ScrollColumnLeft();
    int HiddenColumnCount() const { return int(hiddenWidths_.size()); }
    // A horizontal scroll (Code 0: a step left, any other: right).
    void HScroll(int Code, int Pos);
    std::function<void(qx::ui::Component* Sender, int Code, int Pos)> OnHScroll;
    // A left press on a data column's title, after its state changed.
    qx::ui::MouseEvent OnTitleMouseDown;

    qx::ui::CellStyle cellStyle(int row, int col) const override;
    int cellImageIndex(int row, int col) const override;
    qx::ui::GridCell drawCell(int row, int col) const override;
    // With ShowCellHint: a title's hint, or its caption when it is cut; a
    // cell's text when it is cut (or fills a column that is not left-aligned).
    std::string titleHint(int col) const override;
    std::string cellHint(int row, int col) const override;

    // ---- MEMO viewer -------------------------------------------------------------------
    // "FIELD=Caption" lines: the MEMO fields Shift+F9 shows.
    std::vector<std::string> MemoFields;
    std::function<bool(qx::ui::Component* Sender, const std::string& MemoFieldName, const std::string& FileName)>
        OnViewMemo;
    void ViewMemo();
    // Ctrl+Shift+Q: what the grid shows, for support.
    std::vector<std::string> DiagnosticLines() const;

    // ---- stored settings ------------------------------------------------------------------
    void LoadUserSetting(int IdUser);
    void SaveUserSetting(int IdUser, int IdUserProFile);
    bool ClearUserSetting(int IdUser, bool Question);
    void BuildBaseColumnDefs();
    void BuildLayoutColumnDefs();
    TqxColumnDefs* BaseColumnDefs() const { return base_.get(); }
    TqxColumnDefs* LayoutColumnDefs() const { return layout_.get(); }
    bool GridSettingsChanged = false;
    bool ColumnLayoutChanged = false;
    // The settings window of the corner cell; applies what the user chose.
    void ShowSettingsDialog();

    // ---- mouse and keys --------------------------------------------------------------------
    // A press and release on a title (what a title click is made of).
    void TitleMouseDown(int Col, qx::ui::ShiftState Shift);
    void TitleMouseUp(int Col);
    void titleClick(int col, qx::ui::ShiftState shift) override;
    // With RunTimePropEditor the corner opens the settings window.
    void indicatorTitleClick(int screenX, int screenY) override;
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    // With the grid-design right a double click on a border fits the column.
    bool columnBorderDoubleClicked(int col) override;
    // Ctrl held at the end of a column sizing fits every column.
    void columnSizingEnded(qx::ui::ShiftState shift) override;
    // The wheel cancels an edit, then (focused) moves 2 records a notch, 1
    // with Shift, a page less one with Ctrl (upwards Ctrl alone).
    bool mouseWheel(int steps, qx::ui::ShiftState shift) override;

    // Rows dragged from the grid (InternalDrag); several marked rows show the multi-drag pointer.
    void startDrag(std::unique_ptr<qx::ui::DragObject>& dragObject) override;

protected:
    void doEnter() override;
    void resized() override;
    // With InternalDrag a left press on a data cell starts dragging the rows;
    // a press on a marked row (without Ctrl) keeps the marks.
    void defaultMouseDown(qx::ui::MouseButton button, qx::ui::ShiftState shift, int x, int y) override;
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void sortDataSet(const std::vector<qx::ui::GridColumn*>& columns) override;

private:
    mutable int paintingRow_ = -1;
    void hideNextColumn();
    void restoreHiddenColumn();
    std::vector<int> hiddenWidths_;  // widths of the columns hidden after the frozen ones, in hiding order
    int fillStart_ = 0;              // the column the next rescale starts from
    std::vector<int> filledWidths_;  // the widths the last rescale left
    bool filling_ = false;
    void ensureTitleStates();
    void showSortMarks();
    void applyLayout();
    void recordParams(int row, qx::ui::Font& font, qx::ui::Color& background, bool highlight) const;
    bool hasRecordFields() const;
    std::string orderList() const;
    bool checkSortNames() const;

    bool bitColumns_ = false;
    bool runTimePropEditor_ = false;
    TTitleBtnStyle titleBtn_ = tbDownUp;
    std::vector<bool> titleStates_;
    int pressedTitle_ = -1;
    std::string sortFieldName_;
    std::string sortFieldNameFew_;
    bool multiSortMode_ = false;
    qx::ui::PopupMenu* sortMenu_ = nullptr;
    std::unique_ptr<TqxColumnDefs> base_, layout_;
    mutable int recordFields_ = -1;  // -1 not looked up, 0 without, 1 with RecordFont and RecordColor
    mutable const qx::db::DataSet* recordFieldsOf_ = nullptr;
};
