#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::ui {

class DataGrid;

// A value of the data layer as a property value.
Variant toVariant(const db::Value& v);
db::Value toDbValue(const Variant& v);

enum class FooterKind { None, Sum, Count, Min, Max, Average };

// One column of a data grid. Built in code (addColumn) or, when the grid has
// none, made for every visible field when the dataset opens.
class GridColumn {
public:
    GridColumn(DataGrid* grid, std::string fieldName) : grid_(grid), fieldName_(std::move(fieldName)) {}

    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);
    // The dataset's field, null when the dataset is closed or has no such field.
    db::Field* field() const;
    // The title; the field's display label when not set.
    std::string title() const;
    void setTitle(std::string t);
    int width() const { return width_; }
    void setWidth(int w);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    Alignment alignment() const;
    void setAlignment(Alignment a) { alignment_ = a; }
    const std::string& hint() const { return hint_; }
    void setHint(std::string h) { hint_ = std::move(h); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    FooterKind footerKind() const { return footerKind_; }
    void setFooterKind(FooterKind k);
    // Shown in the footer before the value ("Итого: ").
    const std::string& footerFormat() const { return footerFormat_; }
    void setFooterFormat(std::string f) { footerFormat_ = std::move(f); }
    int index() const;
    int64_t tag() const { return tag_; }
    void setTag(int64_t t) { tag_ = t; }

private:
    DataGrid* grid_;
    std::string fieldName_, title_, hint_, footerFormat_;
    int width_ = 64;
    bool visible_ = true, readOnly_ = false;
    std::optional<Alignment> alignment_;
    Color color_ = color::Default;
    FooterKind footerKind_ = FooterKind::None;
    int64_t tag_ = 0;
};

// What the colour hook may change for one cell.
struct CellStyle {
    Color background = color::Window;
    Font font;
    bool selected = false;  // the cell is in the focused row (read only for the hook)
};

// A grid over a dataset through a data source. It shows the rows of the
// dataset's view and follows its cursor: the focused row is the current
// record, and moving in the grid moves the dataset. Rows are read without
// scrolling the dataset (displayText of the data layer).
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

    // Columns.
    GridColumn* addColumn(std::string fieldName, std::string title = {}, int width = 64);
    void clearColumns();
    int columnCount() const { return int(columns_.size()); }
    GridColumn* column(int i) const { return columns_.at(i).get(); }
    GridColumn* columnByField(std::string_view fieldName) const;
    std::vector<GridColumn*> visibleColumns() const;
    // True while the columns come from the fields (no column was added in code).
    bool defaultColumns() const { return defaultColumns_; }

    // Options.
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
    // Down on the last row never appends a record.
    bool restrictAppend() const { return restrictAppend_; }
    void setRestrictAppend(bool v) { restrictAppend_ = v; }
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int h) { rowHeight_ = std::max(1, h); }
    // Rows that fit into the grid's height.
    int visibleRowCount() const;

    // Rows.
    int rowCount() const;
    int focusedRow() const;           // -1 when none
    void setFocusedRow(int row);      // moves the dataset
    int focusedColumn() const { return focusedColumn_; }  // index into columns
    void setFocusedColumn(int col);
    GridColumn* selectedColumn() const;
    // The text a cell shows: the text hook, else the field's display text.
    std::string cellText(int row, int col) const;
    db::Value cellValue(int row, int col) const;
    CellStyle cellStyle(int row, int col) const;

    // Marking several rows (multiSelect): marks are kept by the value of the
    // key field (KeyFieldName, "ID" by default) so they survive sorting and refresh.
    const std::string& keyFieldName() const { return keyFieldName_; }
    void setKeyFieldName(std::string n) { keyFieldName_ = std::move(n); }
    void markCurrent(bool marked);
    void toggleCurrentMark();
    bool isRowMarked(int row) const;
    bool isCurrentMarked() const;
    void clearMarks();
    void markAll();
    const std::vector<db::Value>& markedKeys() const { return marked_; }
    int markedCount() const { return int(marked_.size()); }

    // Sorting by a click on a title: OnSort may refuse or do the sorting
    // itself (a query's ORDER BY); otherwise the dataset's view is sorted by
    // the column's field, the second click on the same title reversing it.
    void titleClick(int col);
    int sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return sortDescending_; }

    // Footer.
    db::Value footerValue(int col) const;
    std::string footerText(int col) const;

    // In-place editing of the focused cell.
    bool editorMode() const { return editorMode_; }
    const std::string& editText() const { return editText_; }
    void showEditor();
    // Writes the editor's text into the field (the record stays in Edit until posted).
    void commitEditor();
    void cancelEditor();
    // Writes text into the focused cell's field (puts the dataset in Edit first).
    bool setCellText(int col, std::string_view text);

    // Hooks.
    std::function<void(const GridColumn& column, int row, std::string& text)> OnGetCellText;
    std::function<void(const GridColumn& column, int row, CellStyle& style)> OnGetCellStyle;
    std::function<void(Component* sender, GridColumn& column)> OnTitleClick;
    // Set allow to false to keep the order (or after sorting otherwise).
    std::function<void(Component* sender, GridColumn& column, bool descending, bool& allow)> OnSort;
    std::function<void(Component* sender, GridColumn& column, bool& allow)> OnShowEditor;
    NotifyEvent OnColumnEnter, OnCellClick, OnMarksChanged;

    // Called by the grid's data link.
    void linkChanged(Change what);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void doExit() override;

private:
    class Link;
    void buildDefaultColumns();
    db::Value currentKey() const;
    db::Value rowKey(int row) const;

    std::unique_ptr<Link> link_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool defaultColumns_ = true;
    bool readOnly_ = false, editing_ = true, rowSelect_ = false, multiSelect_ = false;
    bool showTitles_ = true, showIndicator_ = true, showFooter_ = false, restrictAppend_ = false;
    int rowHeight_ = 18;
    int focusedColumn_ = 0;
    std::string keyFieldName_ = "ID";
    std::vector<db::Value> marked_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    bool editorMode_ = false;
    std::string editText_;
};

} // namespace qx::ui
