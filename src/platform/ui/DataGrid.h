#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageComboBox.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qx::ui {

class DataGrid;
class FooterTotal;
class GridSite;
class ImageList;

// A value of the data layer as a property value, and back: the data layer's
// one pair of conversions.

enum class FooterKind { None, Sum, Count, Min, Max, Average };
enum class SortOrder { None, Ascending, Descending };

// The in-place editor of a column. Auto picks by the field's type: numbers
// get the number editor, dates the date editor, everything else text.
// Picture: the cell shows the picture file its blob holds; the editor loads
// a file into it or clears it.
enum class EditorKind { Auto, Text, Number, Date, Combo, CheckBox, ImageCombo, ButtonEdit, Picture };

// One column of a data grid: a component owned by the grid, so that scripts
// and stored layouts reach it by its name. Built in code (addColumn,
// createColumn) or, while the grid has none, made for every visible field
// when the dataset opens. Its place is its index among the grid's columns;
// the columns of the frozen band (band 0) always come first.
class GridColumn : public Component {
public:
    explicit GridColumn(Component* owner = nullptr, std::string fieldName = {});
    ~GridColumn() override;
    std::string className() const override { return "TColumn"; }

    DataGrid* grid() const { return grid_; }

    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);
    // The dataset's field, null when the dataset is closed or has no such field.
    db::Field* field() const;
    // The field's index in the dataset, -1 when none (kept until the dataset changes).
    int fieldIndex() const;

    // The title; the field's display label when not set.
    std::string title() const;
    const std::string& caption() const { return title_; }
    void setTitle(std::string t);
    int width() const { return width_; }
    void setWidth(int w);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    // Alignment of the cells: numbers right, the rest left unless set.
    Alignment alignment() const;
    void setAlignment(Alignment a);
    Alignment titleAlignment() const { return titleAlignment_; }
    void setTitleAlignment(Alignment a);
    // Fonts of the cells and of the title; the grid's font when not set.
    Font font() const;
    void setFont(const Font& f);
    void resetFont();
    bool hasFont() const { return font_.has_value(); }
    Font titleFont() const;
    void setTitleFont(const Font& f);
    bool hasTitleFont() const { return titleFont_.has_value(); }
    const std::string& hint() const { return hint_; }
    void setHint(std::string h) { hint_ = std::move(h); }
    Color color() const { return color_; }
    void setColor(Color c);

    // The position among all columns (band 0 first); moving keeps the band.
    int index() const;
    void setIndex(int position);
    // 0: the frozen band on the left, 1: the main band.
    int band() const { return band_; }
    void setBand(int band);
    int positionInBand() const;
    void setPositionInBand(int position);
    // A title spanning the neighbouring columns that carry the same one,
    // drawn on its own line above their titles; empty for none.
    const std::string& bandCaption() const { return bandCaption_; }
    void setBandCaption(std::string caption);

    // Footer.
    FooterKind footerKind() const { return footerKind_; }
    void setFooterKind(FooterKind k);
    // Shown in the footer before the value ("Итого: ").
    const std::string& footerFormat() const { return footerFormat_; }
    void setFooterFormat(std::string f);
    Alignment footerAlignment() const { return footerAlignment_ ? *footerAlignment_ : alignment(); }
    void setFooterAlignment(Alignment a);

    // Sorting: the mark that code or a title click set; sortIndex is the
    // place among the sorted columns (0 first), -1 when not sorted.
    SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(SortOrder order);
    int sortIndex() const;
    // Grouping (default mode): the level of grouping, -1 when not grouped.
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int level);
    // A filter of the default mode: only rows whose shown text is one of
    // these pass; empty lets every row pass.
    const std::vector<std::string>& filterValues() const { return filterValues_; }
    void setFilterValues(std::vector<std::string> values);

    // The in-place editor and its settings.
    EditorKind editorKind() const;
    void setEditorKind(EditorKind k);
    // Items of a combo column.
    const std::vector<std::string>& pickList() const { return pickList_; }
    void setPickList(std::vector<std::string> items) { pickList_ = std::move(items); }
    // A check-box column stores checkedValue for a ticked box and
    // uncheckedValue for a clear one (Boolean fields true and false); any
    // other value, null included, shows a clear box.
    bool isCheckBox() const { return editorKind_ == EditorKind::CheckBox; }
    void setCheckBox(bool on, std::string checkedValue = "1", std::string uncheckedValue = "0");
    const std::string& checkedValue() const { return checkedValue_; }
    const std::string& uncheckedValue() const { return uncheckedValue_; }
    // A check-box column drawn with pictures of the grid's images: the
    // ticked box picture index, the clear one index + 1; -1 draws the box.
    int checkBoxImageIndex() const { return checkBoxImageIndex_; }
    void setCheckBoxImageIndex(int index) { checkBoxImageIndex_ = index; }
    // A picture-combo column shows the picture of the item whose value the
    // cell holds (and its text when descriptions are shown).
    bool isImageCombo() const { return editorKind_ == EditorKind::ImageCombo; }
    const std::vector<ImageComboItem>& imageItems() const { return imageItems_; }
    void setImageItems(std::vector<ImageComboItem> items, bool showDescriptions = false);
    bool showDescriptions() const { return showDescriptions_; }
    // The item of the value, null when none.
    const ImageComboItem* imageItemOf(const db::Value& v) const;

    // A picture column (EditorKind::Picture) draws the picture its field holds.
    bool isPicture() const { return editorKind_ == EditorKind::Picture; }

    // The "..." of a button-edit column was pressed.
    std::function<void(GridColumn& column)> OnEditButtonClick;

protected:
    void publishCommonProperties() override;

private:
    friend class DataGrid;
    void changedStructure();

    DataGrid* grid_;
    std::string fieldName_, title_, hint_, footerFormat_, bandCaption_;
    int width_ = 64;
    bool visible_ = true, readOnly_ = false;
    std::optional<Alignment> alignment_, footerAlignment_;
    Alignment titleAlignment_ = Alignment::Left;
    std::optional<Font> font_, titleFont_;
    Color color_ = color::Default;
    int band_ = 1;
    FooterKind footerKind_ = FooterKind::None;
    SortOrder sortOrder_ = SortOrder::None;
    int groupIndex_ = -1;
    std::vector<std::string> filterValues_;
    EditorKind editorKind_ = EditorKind::Auto;
    std::vector<std::string> pickList_;
    std::string checkedValue_ = "1", uncheckedValue_ = "0";
    int checkBoxImageIndex_ = -1;
    std::vector<ImageComboItem> imageItems_;
    bool showDescriptions_ = false;
    mutable int fieldIndex_ = -2;  // -2: not looked up yet
};

// What the style hook may change for one cell.
// What is at a point of the grid (grid coordinates): the part and, where
// it has them, the row and the column (an index into the columns).
struct GridHit {
    enum class Part { Nowhere, GroupBox, Title, Indicator, Cell, Footer };
    Part part = Part::Nowhere;
    int row = -1, col = -1;
};

struct CellStyle {
    Color background = color::Window;
    Font font;
    bool selected = false;  // the cell is in the focused row (read only for the hook)
};

// Everything the presenter draws in one cell; drawCell fills it and a
// subclass or the OnDrawCell event may change any part.
struct GridCell {
    // DetailTitle and Detail: the rows of a detail level (DataGrid::setDetailLevel).
    enum class Kind { Data, Group, GroupFooter, DetailTitle, Detail };
    Kind kind = Kind::Data;
    int row = -1, column = -1;
    std::string text;
    CellStyle style;
    Alignment alignment = Alignment::Left;
    int imageIndex = -1;                 // a picture of the grid's images, drawn centred
    std::string picture;                 // a picture column: the picture file's bytes, drawn centred (scaled down to fit)
    std::optional<CheckState> checkBox;  // a check box instead of text
    int matchLength = 0;                 // characters at the start found by the incremental search
    bool focused = false;                // the focused cell itself
    int groupLevel = 0;                  // group rows: the level, from 0
};

// Measures text for layout: the height of text wrapped at word boundaries
// within width pixels. The presenter installs its font metrics; without a
// screen (or when the measurer answers -1) a rough measure from the point
// size serves.
using TextMeasurer = std::function<int(const Font& font, std::string_view text, int width)>;
void setGridTextMeasurer(TextMeasurer measurer);
int measureGridText(const Font& font, std::string_view text, int width);
// The width of text on one line; the presenter's font metrics, else a rough
// measure from the point size.
using TextWidthMeasurer = std::function<int(const Font& font, std::string_view text)>;
void setGridTextWidthMeasurer(TextWidthMeasurer measurer);
int measureGridTextWidth(const Font& font, std::string_view text);

// A grid over a dataset through a data source.
//
// Two data modes. Grid mode (buffered): the rows are the dataset's rows as
// it shows them, fetched packet by packet while the grid scrolls, and the
// focused row is the dataset's current record; sorting goes to the dataset
// (sortDataSet). Default mode: every row is loaded and the grid keeps its
// own view of them, sorted, filtered and grouped (group rows and group
// footers) without touching the dataset; focusing a data row moves the
// dataset to its record.
//
// Columns form two bands: a frozen band on the left (band 0) and the main
// band that scrolls. Totals in the footer cover the whole result (the
// dataset's aggregates in grid mode, the loaded rows in default mode) and
// are counted again only after the data changed.
//
// In-place editors are real controls of the form (a data-aware edit,
// number, date, combo, check box, picture combo or button edit) placed over
// the focused cell in a site of the grid: grid, site, editor container,
// editor. The form's rules for its controls apply to them.
//
// Behaviour that descendants change is virtual (titleClick, allowEditor,
// cellStyle, drawCell, mouseWheel, sortDataSet, defaultKeyDown); the events
// are for the form that holds the grid.
class DataGrid : public Control {
public:
    explicit DataGrid(Component* owner = nullptr);
    ~DataGrid() override;
    std::string className() const override { return "TDBGrid"; }
    QX_ANCESTRY(DataGrid, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source);
    db::DataSet* dataSet() const;
    bool linkActive() const;

    // ---- columns ---------------------------------------------------------------
    // A new column of class C owned by the grid, at the end of the main band.
    template <class C = GridColumn>
    C* createColumn(std::string_view name = {}) {
        takeOverDefaultColumns();
        C* c = make<C>(name);
        columnAdded(c);
        return c;
    }
    GridColumn* addColumn(std::string fieldName, std::string title = {}, int width = 64);
    // Inserts at a position among all columns (the band of its neighbours).
    GridColumn* insertColumn(int position, std::string fieldName, std::string title = {}, int width = 64);
    void clearColumns();
    int columnCount() const { return int(columns_.size()); }
    GridColumn* column(int i) const { return columns_.at(size_t(i)); }
    GridColumn* columnByField(std::string_view fieldName) const;
    GridColumn* columnByName(std::string_view name) const;
    // Visible columns in the order they are shown (frozen band first).
    std::vector<GridColumn*> visibleColumns() const;
    // True while the columns come from the fields (no column was added in code).
    bool defaultColumns() const { return defaultColumns_; }
    // Frozen columns: the first n visible columns go to band 0, the rest to band 1.
    int fixedColumnCount() const;
    void setFixedColumnCount(int n);

    // ---- options -----------------------------------------------------------------
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; changed(Change::ReadOnly); }
    bool editing() const { return editing_; }        // in-place editing allowed
    void setEditing(bool v) { editing_ = v; }
    bool rowSelect() const { return rowSelect_; }
    void setRowSelect(bool v) { rowSelect_ = v; changed(Change::State); }
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool v);
    bool showTitles() const { return showTitles_; }
    void setShowTitles(bool v) { showTitles_ = v; changed(Change::Structure); }
    bool showIndicator() const { return showIndicator_; }
    void setShowIndicator(bool v) { showIndicator_ = v; changed(Change::Structure); }
    bool showFooter() const { return showFooter_; }
    void setShowFooter(bool v) { showFooter_ = v; changed(Change::Structure); }
    bool showGroupBox() const { return showGroupBox_; }
    void setShowGroupBox(bool v) { showGroupBox_ = v; changed(Change::Structure); }
    // Group footers under each group (default mode).
    bool showGroupFooters() const { return showGroupFooters_; }
    void setShowGroupFooters(bool v);
    // Down on the last row never appends a record.
    bool restrictAppend() const { return restrictAppend_; }
    void setRestrictAppend(bool v) { restrictAppend_ = v; }
    // Texts cut at the cell's edge end in "...".
    bool ellipsis() const { return ellipsis_; }
    void setEllipsis(bool v) { ellipsis_ = v; changed(Change::State); }
    // A column narrower than the texts of the rows the grid shows first
    // widens to them, up to kMostFittedWidth, when the data comes (opened or
    // read again); a column the person sized keeps his width: a list shows
    // its first screen whole.
    bool fitColumnsToRows() const { return fitColumnsToRows_; }
    void setFitColumnsToRows(bool v) { fitColumnsToRows_ = v; }
    // Widens the columns so now (a window that sized its columns after
    // the data came).
    void fitColumnsToShownRows();
    // The person dragged the column's border (the presenter says so).
    void columnSizedByPerson(const GridColumn& c) { personSized_.insert(&c); }
    static constexpr int kMostFittedWidth = 360;
    // Titles wrap at word boundaries and the title row grows to the tallest.
    bool titleWordWrap() const { return titleWordWrap_; }
    void setTitleWordWrap(bool v) { titleWordWrap_ = v; changed(Change::Structure); }
    // A cell's whole text as its hint.
    bool cellHints() const { return cellHints_; }
    void setCellHints(bool v) { cellHints_ = v; }
    // Shown in the rows' area while the grid has no rows.
    const std::string& emptyText() const { return emptyText_; }
    void setEmptyText(std::string t) { emptyText_ = std::move(t); changed(Change::State); }
    int minTitleHeight() const { return minTitleHeight_; }
    void setMinTitleHeight(int h) { minTitleHeight_ = h; changed(Change::Structure); }
    // Pictures of cells, picture combos and the row indicator.
    ImageList* images() const;
    void setImages(ImageList* list);

    // ---- data modes ----------------------------------------------------------------
    bool gridMode() const { return gridMode_; }
    void setGridMode(bool buffered);

    // ---- layout (pixels, grid coordinates) ----------------------------------------------
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int h) { rowHeight_ = std::max(1, h); changed(Change::Structure); }
    int indicatorWidth() const { return showIndicator_ ? indicatorWidth_ : 0; }
    void setIndicatorWidth(int w) { indicatorWidth_ = std::max(0, w); changed(Change::Structure); }
    // The title row: measured when titles wrap; it holds the line of band
    // captions (bandTitleHeight, 0 when no shown column has one) on top.
    int titleHeight() const;
    int bandTitleHeight() const;
    int footerHeight() const { return showFooter_ ? rowHeight_ + 4 : 0; }
    int groupBoxHeight() const { return showGroupBox_ ? 30 : 0; }
    // The width the presenter's scroll bars take.
    int scrollBarSize() const { return scrollBarSize_; }
    void setScrollBarSize(int s) { scrollBarSize_ = std::max(0, s); }
    // The rows' area (frame of 1 pixel, group box, titles, indicator, footer
    // and the vertical scroll bar taken off).
    Rect dataArea() const;
    // Rows that fit into the grid's height.
    int visibleRowCount() const;
    // The first row shown; setting it fetches what the screen needs.
    int topRow() const { return topRow_; }
    void setTopRow(int row);
    // The first main-band column shown (an index into visibleColumns()).
    int leftColumn() const { return leftColumn_; }
    void setLeftColumn(int visibleIndex);
    // Left edge of a column in grid coordinates; -1 when scrolled out.
    int columnLeft(int col) const;
    // The rectangle of a cell on screen; empty when it is not shown.
    Rect cellRect(int row, int col) const;
    // What the point falls on: a drop target asks it for the row under the pointer.
    GridHit hitAt(int x, int y) const;

    // ---- rows ------------------------------------------------------------------------
    using RowKind = GridCell::Kind;
    int rowCount() const;
    RowKind rowKind(int row) const;
    // The dataset's display row that a grid row shows; -1 for group rows.
    int dataRow(int row) const;
    int rowOfDataRow(int dataRow) const;
    int groupLevel(int row) const;
    // Group rows: expanded or collapsed.
    bool rowExpanded(int row) const;
    void setRowExpanded(int row, bool expanded);
    void expandAll();
    void collapseAll();

    // ---- detail level ----------------------------------------------------------
    // Under each master row, once expanded: a title row (the level's caption
    // and its columns' titles), then the records of the detail dataset whose
    // detail fields equal the row's master fields (fields separated by ';').
    // The detail dataset's every stored record counts, so the dataset may
    // itself follow the current master row for another control. Shown in
    // default mode (every row loaded), as groups are. Keys on a master row:
    // "+" or Ctrl+Right expands it, "-" or Ctrl+Left collapses it; on a
    // detail row "-" and Left go back to its master row. Focusing a detail row
    // moves the master dataset to its master record and the detail dataset
    // to the record when its view holds it.
    struct DetailColumn {
        std::string fieldName, title;
        int width = 64;
    };
    void setDetailLevel(db::DataSource* source, std::string masterFields, std::string detailFields,
                        std::string caption = {});
    void addDetailColumn(std::string fieldName, std::string title, int width = 64);
    bool hasDetailLevel() const;
    db::DataSet* detailDataSet() const;
    const std::string& detailCaption() const { return detailCaption_; }
    const std::vector<DetailColumn>& detailColumns() const { return detailColumns_; }
    // A master (data) row's level: shown or not.
    bool detailExpanded(int row) const;
    void setDetailExpanded(int row, bool expanded);
    // The grid row of the master record a detail or detail title row belongs to; -1 for other rows.
    int masterRow(int row) const;
    // The detail record a detail row shows; empty for other rows.
    db::Bookmark detailRecord(int row) const;
    // A detail row's text of a detail column; a detail title row's column title.
    std::string detailText(int row, int detailColumn) const;
    // The style of a detail row's cell: the hook may change it.
    std::function<void(int row, int detailColumn, CellStyle& style)> OnGetDetailCellStyle;
    CellStyle detailCellStyle(int row, int detailColumn) const;

    int focusedRow() const;           // -1 when none
    void setFocusedRow(int row);      // moves the dataset to a data row
    int focusedColumn() const { return focusedColumn_; }  // index into the columns
    void setFocusedColumn(int col);
    GridColumn* selectedColumn() const;

    // The text a cell shows: the text hook, else the field's display text
    // (a picture combo's description).
    std::string cellText(int row, int col) const;
    db::Value cellValue(int row, int col) const;
    virtual CellStyle cellStyle(int row, int col) const;
    // The picture of a cell of the grid's images; -1 for none.
    virtual int cellImageIndex(int row, int col) const;
    // The picture in the row indicator; -1 for the usual marks.
    virtual int indicatorImageIndex(int row) const;
    // What the presenter draws in one cell.
    virtual GridCell drawCell(int row, int col) const;
    // The hint the pointer shows over a data cell (empty: none); by default
    // the whole text when cellHints is on.
    virtual std::string cellHint(int row, int col) const;
    // The hint over a column's title (empty: none); by default its hint.
    virtual std::string titleHint(int col) const;
    // Group rows: "Title: value".
    std::string groupText(int row) const;

    // ---- marks --------------------------------------------------------------------
    // Marking several rows (multiSelect): marks are kept by the value of the
    // key field (KeyFieldName, "ID" by default) so they survive sorting and refresh.
    const std::string& keyFieldName() const { return keyFieldName_; }
    void setKeyFieldName(std::string n);
    void markCurrent(bool marked);
    void toggleCurrentMark();
    bool isRowMarked(int row) const;
    bool isCurrentMarked() const;
    bool isKeyMarked(const db::Value& key) const;
    void setKeyMarked(const db::Value& key, bool marked);
    void clearMarks();
    void markAll();
    // Marked keys in the order they were marked.
    std::vector<db::Value> markedKeys() const;
    int markedCount() const { return int(marks_.size()); }

    // ---- sorting ------------------------------------------------------------------
    // The sorted columns in their sort order.
    std::vector<GridColumn*> sortedColumns() const;
    // Clears every sort mark (and the order of the view or the dataset).
    void clearSorting();
    // Applies the marks: default mode sorts the view, grid mode hands the
    // order to the dataset (sortDataSet).
    void applySort();
    // Compatibility: the first sorted column and its direction.
    int sortColumn() const;
    bool sortDescending() const;

    // ---- footer -------------------------------------------------------------------
    db::Value footerValue(int col) const;
    std::string footerText(int col) const;
    // Group footers: the total of a column over the group that ends at this row.
    db::Value groupFooterValue(int row, int col) const;

    // ---- in-place editing --------------------------------------------------------------
    bool editorMode() const { return editorMode_; }
    // The editor control shown over the focused cell, null when none.
    Control* editor() const;
    GridSite* site() const { return site_; }
    void showEditor();
    // Writes the editor's value into the field and hides it (the record stays in Edit until posted).
    void commitEditor();
    // Puts the field's value back and hides the editor.
    void cancelEditor();
    // Writes text into a cell's field of the current record (puts the dataset in Edit first).
    bool setCellText(int col, std::string_view text);
    // A key pressed in the editor that belongs to the grid (Enter, Esc,
    // rows, Tab); true when the grid took it.
    bool editorKey(KeyCode key, ShiftState shift);
    // The editor lost the focus to another control.
    void editorExited();

    // ---- incremental search --------------------------------------------------------------
    // Ctrl+F switches it on over the focused column; what is typed then
    // moves to the first row from the focused one whose text starts with it.
    bool searching() const { return searching_; }
    // On over a column (-1: the focused one).
    void setSearching(bool on, int column = -1);
    const std::string& searchText() const { return searchText_; }
    int searchColumn() const { return searchColumn_; }
    // Finds the text from the row (forward); false when no row has it.
    bool searchFrom(int row, const std::string& text);

    // ---- behaviour descendants change ----------------------------------------------------
    // A click on a title (shift state of the click): without Shift or Ctrl
    // the column becomes the only sort (a second click reverses it), Shift
    // adds it to the sort or reverses it there, Ctrl takes it out.
    virtual void titleClick(int col, ShiftState shift);
    void titleClick(int col) { titleClick(col, shift::None); }
    // Whether the editor may show for the column (after the grid's own rules).
    virtual bool allowEditor(GridColumn& column);
    // A wheel turn of steps (positive: up); the default scrolls three rows a step.
    virtual bool mouseWheel(int steps, ShiftState shift);
    // Hands the sort of grid mode to the dataset; the default sorts it by index fields.
    virtual void sortDataSet(const std::vector<GridColumn*>& columns);
    // A click on a cell: focuses it; a check box toggles.
    virtual void cellClick(int row, int col, ShiftState shift);
    // A double click on the border right of a column; false leaves the
    // sizing to the presenter (it fits the column to what it shows).
    virtual bool columnBorderDoubleClicked(int col) { (void)col; return false; }
    // The user let go of a column border he dragged (shift state at the release).
    virtual void columnSizingEnded(ShiftState shift) { (void)shift; }
    // A click on the indicator's title (the top-left corner) at a screen point.
    virtual void indicatorTitleClick(int screenX, int screenY) { (void)screenX, (void)screenY; }
    // A title dragged out of the grid and let go at a screen point outside
    // its titles and its group box.
    virtual void titleDropped(int col, int screenX, int screenY, ShiftState shift) {
        (void)col, (void)screenX, (void)screenY, (void)shift;
    }
    // The picture drawn in the indicator's title; -1 for none.
    virtual int indicatorTitleImageIndex() const { return -1; }
    // A drag of rows (DragMode Automatic, or beginDrag): kind "GridRows",
    // data the focused row's key, payload the keys of the marked rows (the
    // focused one when none is marked) as std::vector<db::Value>.
    void startDrag(std::unique_ptr<DragObject>& dragObject) override;
    // The keys a drag of rows from a grid carries; empty for other drags.
    static std::vector<db::Value> draggedKeys(const DragObject& drag);

    // ---- events for the form ----------------------------------------------------------------
    std::function<void(const GridColumn& column, int row, std::string& text)> OnGetCellText;
    std::function<void(const GridColumn& column, int row, CellStyle& style)> OnGetCellStyle;
    std::function<void(const GridColumn& column, int row, int& imageIndex)> OnGetImageIndex;
    std::function<void(int row, int& imageIndex)> OnGetIndicatorImage;
    std::function<void(const DataGrid& grid, GridCell& cell)> OnDrawCell;
    std::function<void(Component* sender, GridColumn& column)> OnTitleClick;
    // Set allow to false to keep the order (or after sorting otherwise).
    std::function<void(Component* sender, GridColumn& column, bool descending, bool& allow)> OnSort;
    std::function<void(Component* sender, GridColumn& column, bool& allow)> OnShowEditor;
    NotifyEvent OnColumnEnter, OnCellClick, OnMarksChanged, OnColumnMoved, OnColumnResized;

    // Called by the grid's data link.
    void linkChanged(Change what);
    // Every row of the dataset fetched (grid mode fetches only what it shows).
    void loadAllRows();

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    // A press on a cell clicks it, on the row indicator focuses the row.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    // The wheel without a screen scrolls as the grid's widget does (a notch of 120 a step).
    bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y) override;
    void doExit() override;
    void componentRemoved(Component* c) override;

private:
    class Link;
    friend class GridColumn;
    struct ViewRow {
        RowKind kind;
        int dataRow;   // data rows
        int level;     // group rows and group footers
        int groupEnd;  // group rows: the view row after the group
        int key;       // group rows and group footers: their key in groupKeys_, else -1
    };
    struct MarkHash {
        size_t operator()(const db::Value& v) const;
    };

    void takeOverDefaultColumns();
    void columnAdded(GridColumn* c);
    void columnsChanged();
    void buildDefaultColumns();
    void invalidateFieldIndexes();
    db::Value rowKey(int row) const;
    db::Value currentKey() const;
    // Default mode: the rows of the view (built when needed).
    const std::vector<ViewRow>& viewRows() const;
    void invalidateView();
    void buildView() const;
    bool passesFilters(int dataRow) const;
    // One empty total per column, set up for the columns with a footer.
    std::vector<FooterTotal> footerTotals() const;
    void ensureTotals() const;
    void scrollToFocused();
    void placeEditor();
    void hideEditor();
    void fetchForScreen();
    bool moveRow(int distance);  // posts a pending edit the way a person's post goes
    void endSearch();
    int focusedDataRow() const;

    class DetailLink;
    std::string masterKeyOf(int dataRow) const;
    void detailChanged(Change what);
    int detailViewRow(uint64_t id) const;

    std::unique_ptr<DetailLink> detailLink_;
    std::string masterFields_, detailFields_, detailCaption_;
    std::vector<DetailColumn> detailColumns_;
    std::unordered_set<std::string> detailOpen_;  // master keys whose level is shown
    uint64_t focusedDetail_ = 0;                  // the focused detail row's record, 0 none
    bool movingToDetail_ = false;
    mutable int detailRowSeen_ = -1;  // where the focused detail row was found last
    std::unique_ptr<Link> link_;
    std::vector<GridColumn*> columns_;
    bool defaultColumns_ = true;
    bool readOnly_ = false, editing_ = true, rowSelect_ = false, multiSelect_ = false;
    bool showTitles_ = true, showIndicator_ = true, showFooter_ = false, showGroupBox_ = false;
    bool showGroupFooters_ = true, restrictAppend_ = false, ellipsis_ = true, titleWordWrap_ = false;
    bool fitColumnsToRows_ = false;
    // The columns the person sized.
    std::unordered_set<const GridColumn*> personSized_;
    bool fitting_ = false;
    bool gridMode_ = true;
    // Rows the dataset had read before its first one when the grid last
    // looked (a list read from its end): the top row follows their growth.
    uint64_t headSeen_ = 0;
    int rowHeight_ = 18, indicatorWidth_ = 18, minTitleHeight_ = 0, scrollBarSize_ = 16;
    int topRow_ = 0, leftColumn_ = 0;
    int focusedColumn_ = 0;
    int focusedGroupRow_ = -1;  // default mode: a focused group row (the dataset stays)
    Watch<ImageList> images_;
    std::string keyFieldName_ = "ID";
    std::string emptyText_;
    bool cellHints_ = false;
    std::vector<db::Value> markOrder_;
    std::unordered_set<db::Value, MarkHash> marks_;
    std::vector<GridColumn*> sortOrder_;  // the sorted columns in their order

    // Default mode.
    mutable bool viewValid_ = false;
    mutable std::vector<ViewRow> view_;
    mutable std::vector<int> rowOfData_;  // data row -> view row (-1 hidden)
    mutable std::vector<std::string> groupKeys_;  // the keys of the groups in the view
    mutable std::unordered_map<int, std::vector<db::Value>> groupTotals_;  // footer row -> per column
    std::unordered_set<std::string> collapsed_;

    // Totals.
    mutable bool totalsValid_ = false;
    mutable std::vector<db::Value> totals_;  // per column

    bool editorMode_ = false, hidingEditor_ = false, showingEditor_ = false;
    GridSite* site_ = nullptr;

    bool searching_ = false;
    std::string searchText_;
    int searchColumn_ = -1;
};

} // namespace qx::ui
