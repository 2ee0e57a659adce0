#include "platform/ui/GridEditors.h"

#include "platform/ui/DataGrid.h"

#include <cmath>

namespace qx::ui {

GridSite::GridSite(Component* owner) : Control(owner) {
    setColor(color::Window);
    setVisible(false);
}

GridEditContainer::GridEditContainer(Component* owner) : Control(owner) { setColor(color::Window); }

// --- DBImageComboBox ---------------------------------------------------------

DBImageComboBox::DBImageComboBox(Component* owner) : ImageComboBox(owner) {
    link_.onDataChange = [this] { load(); };
}

DBImageComboBox::~DBImageComboBox() { link_.setDataSource(nullptr); }

void DBImageComboBox::setDataSource(db::DataSource* s) {
    link_.setDataSource(s);
    load();
}

void DBImageComboBox::setDataField(std::string name) {
    link_.setFieldName(std::move(name));
    load();
}

void DBImageComboBox::load() {
    loading_ = true;
    db::Field* f = link_.field();
    setValue(f && !f->isNull() ? f->asString() : std::string());
    loading_ = false;
}

void DBImageComboBox::change() {
    if (!loading_ && link_.field()) {
        if (!link_.edit()) {
            load();
            return;
        }
        std::string v = value();
        if (v.empty()) link_.field()->clear();
        else link_.field()->setAsString(v);
    }
    ImageComboBox::change();
}

// --- the editors ----------------------------------------------------------------

bool isGridEditorKey(const Control& editor, KeyCode key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    auto* combo = dynamic_cast<const ComboBox*>(&editor);
    bool listOpen = combo && combo->droppedDown();
    switch (key) {
    case vk::Return:
    case vk::Escape: return m == shift::None && !listOpen;
    case vk::Up:
    case vk::Down: return (m == shift::None || m == shift::Ctrl) && !listOpen;
    case vk::Prior:
    case vk::Next: return !listOpen;
    case vk::Tab: return !(m & (shift::Ctrl | shift::Alt));
    default: return false;
    }
}

template <class Base>
DataGrid* GridEditor<Base>::grid() const {
    Control* c = this->parent();
    for (int i = 0; i < 2 && c; ++i) c = c->parent();
    return dynamic_cast<DataGrid*>(c);
}

template <class Base>
void GridEditor<Base>::keyDown(KeyCode& key, ShiftState shift) {
    if (!isGridEditorKey(*this, key, shift)) {
        Base::keyDown(key, shift);
        return;
    }
    // The form's own handler of the control first; the grid may free this
    // editor, so nothing of it is touched afterwards.
    if (this->OnKeyDown) this->OnKeyDown(this, key, shift);
    if (key == 0) return;
    if (DataGrid* g = grid(); g && g->editorKey(key, shift)) key = 0;
}

template <class Base>
void GridEditor<Base>::writeValue() {
    // Text controls write on leaving; lists and check boxes wrote at once.
    if constexpr (requires(Base& b) { b.dataLink(); }) this->dataLink().updateRecord();
}

template <class Base>
void GridEditor<Base>::restoreValue() {
    if constexpr (requires(Base& b) { b.dataLink(); }) this->dataLink().reset();
}

template <class Base>
void GridEditor<Base>::doExit() {
    Base::doExit();
    if (DataGrid* g = grid()) g->editorExited();
}

template class GridEditor<DBEdit>;
template class GridEditor<DBNumberEdit>;
template class GridEditor<DBDateTimeEdit>;
template class GridEditor<DBComboBox>;
template class GridEditor<DBCheckBox>;
template class GridEditor<DBImageComboBox>;
template class GridEditor<DBButtonEdit>;
template class GridEditor<DBImage>;

namespace {

// Decimals of a number pattern ("0.00" gives 2), -1 without one.
int patternDecimals(const std::string& pattern) {
    size_t dot = pattern.find('.');
    if (dot == std::string::npos) return pattern.empty() ? -1 : 0;
    int n = 0;
    for (size_t i = dot + 1; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i) ++n;
    return n;
}

// An editor of kind E in the container, owned by the grid, set up by
// `setup` and then bound to the column's field (binding shows the value).
template <class E, class Setup>
Control* placed(DataGrid& grid, GridColumn& column, GridEditContainer& container, Setup setup) {
    E* e = grid.make<E>();
    e->setParent(&container);
    setup(*e);
    e->setDataSource(grid.dataSource());
    e->setDataField(column.fieldName());
    e->setFont(column.font());
    return e;
}

} // namespace

Control* makeGridEditor(DataGrid& grid, GridColumn& column, GridEditContainer& container) {
    db::Field* f = column.field();
    switch (column.editorKind()) {
    case EditorKind::Number:
        return placed<GridNumberEditor>(grid, column, container, [&](GridNumberEditor& e) {
            int decimals = f ? patternDecimals(f->displayFormat()) : -1;
            if (decimals < 0)
                decimals = !f || db::isIntegerType(f->type()) ? 0 : (f->type() == db::FieldType::Currency ? 2 : 4);
            e.setDecimalPlaces(decimals);
        });
    case EditorKind::Date:
        return placed<GridDateEditor>(grid, column, container, [&](GridDateEditor& e) {
            if (f && f->type() == db::FieldType::DateTime) e.setKind(DateTimeEdit::Kind::DateTime);
            else if (f && f->type() == db::FieldType::Time) e.setKind(DateTimeEdit::Kind::Time);
        });
    case EditorKind::Combo:
        return placed<GridComboEditor>(grid, column, container, [&](GridComboEditor& e) { e.setItems(column.pickList()); });
    case EditorKind::CheckBox:
        return placed<GridCheckEditor>(grid, column, container, [&](GridCheckEditor& e) {
            e.valueChecked = column.checkedValue();
            e.valueUnchecked = column.uncheckedValue();
        });
    case EditorKind::ImageCombo:
        return placed<GridImageComboEditor>(grid, column, container, [&](GridImageComboEditor& e) {
            e.setImages(grid.images());
            e.setImageItems(column.imageItems(), column.showDescriptions());
        });
    case EditorKind::ButtonEdit:
        return placed<GridButtonEditor>(grid, column, container, [&](GridButtonEditor& e) {
            Watch<GridColumn> wc(&column);
            e.OnButtonClick = [wc](Component*, int) {
                if (GridColumn* c = wc.get(); c && c->OnEditButtonClick) c->OnEditButtonClick(*c);
            };
        });
    case EditorKind::Picture:
        return placed<GridPictureEditor>(grid, column, container, [](GridPictureEditor&) {});
    case EditorKind::Auto:
    case EditorKind::Text: break;
    }
    return placed<GridTextEditor>(grid, column, container, [](GridTextEditor&) {});
}

} // namespace qx::ui
