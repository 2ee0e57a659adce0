#pragma once

// The in-place editors of a data grid: ordinary data-aware controls of the
// form, placed over the focused cell. They sit three levels under the grid
// (grid, site, editor container, editor), so the form's rules that look for
// a grid's editor find it, and they leave the keys that move between rows
// and cells to the grid.

#include "platform/ui/DataControls.h"
#include "platform/ui/ImageComboBox.h"

namespace qx::ui {

class DataGrid;
class GridColumn;

// The part of a grid that holds its in-place editor, over the focused cell.
class GridSite : public Control {
public:
    explicit GridSite(Component* owner = nullptr);
    std::string className() const override { return "TGridSite"; }
};

// The holder of the editor inside the site.
class GridEditContainer : public Control {
public:
    explicit GridEditContainer(Component* owner = nullptr);
    std::string className() const override { return "TGridEditContainer"; }
};

// A data-aware button edit (the "..." of a lookup column).
class DBButtonEdit : public DBText<ButtonEdit> {
public:
    using DBText<ButtonEdit>::DBText;
    std::string className() const override { return "TDBButtonEdit"; }
};

// A picture combo bound to a field: the chosen entry's value is written.
class DBImageComboBox : public ImageComboBox {
public:
    explicit DBImageComboBox(Component* owner = nullptr);
    ~DBImageComboBox() override;
    std::string className() const override { return "TDBImageComboBox"; }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s);
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name);

protected:
    void change() override;

private:
    void load();
    FieldDataLink link_;
    bool loading_ = false;
};

// Whether a key pressed in an editor belongs to the grid: Enter and Esc
// end the editing, rows and Tab move; an open list keeps its keys.
bool isGridEditorKey(const Control& editor, KeyCode key, ShiftState shift);

// What the grid asks of its editor, whatever control it is.
class GridEditorControl {
public:
    virtual ~GridEditorControl() = default;
    // Writes what was typed into the field (a value the field refuses raises).
    virtual void writeValue() = 0;
    // Drops what was typed: the field's value shows again.
    virtual void restoreValue() = 0;
};

// An editor of the grid: the control Base with the grid's keys taken off.
template <class Base>
class GridEditor : public Base, public GridEditorControl {
public:
    explicit GridEditor(Component* owner = nullptr) : Base(owner) {}
    // The grid three levels up.
    DataGrid* grid() const;
    bool wantsKey(KeyCode key, ShiftState shift) const override {
        return isGridEditorKey(*this, key, shift) || Base::wantsKey(key, shift);
    }
    // The grid's keys reach it also from a real widget: no widget acts on them.
    void keyDown(KeyCode& key, ShiftState shift) override;
    void writeValue() override;
    void restoreValue() override;

protected:
    void doExit() override;
};

using GridTextEditor = GridEditor<DBEdit>;
using GridNumberEditor = GridEditor<DBNumberEdit>;
using GridDateEditor = GridEditor<DBDateTimeEdit>;
using GridComboEditor = GridEditor<DBComboBox>;
using GridCheckEditor = GridEditor<DBCheckBox>;
using GridImageComboEditor = GridEditor<DBImageComboBox>;
using GridButtonEditor = GridEditor<DBButtonEdit>;
using GridPictureEditor = GridEditor<DBImage>;

// Makes the editor of a column inside the container, bound to the grid's
// data source and the column's field; owned by the grid.
Control* makeGridEditor(DataGrid& grid, GridColumn& column, GridEditContainer& container);

} // namespace qx::ui
