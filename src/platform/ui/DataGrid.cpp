/*
 * Shows the records of a dataset as rows and columns and carries focus, editing, sorting,
 * grouping, marks, footers and an optional detail level. Dataset events reach the grid through two
 * links and end in linkChanged or detailChanged, which drop what is out of date, scroll, and tell
 * the presenter through changed(). Rows come in two modes: in grid mode a row number is the
 * dataset's own display row, fetched as needed; otherwise buildView turns all loaded rows into a
 * list of data, group, footer and detail rows. That list, the totals and the columns' field
 * indexes are caches filled on demand, so a change must invalidate them before anything reads a
 * row number again. Focus is kept as the dataset's current record, overridden by a focused group
 * row or detail record.
 */
#include "platform/ui/DataGrid.h"

#include "platform/value/FieldText.h"
#include "platform/db/TextFold.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/GridEditors.h"
#include "platform/ui/GridSortKeys.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace qx::ui {

// --- measuring text --------------------------------------------------------------

namespace {

// Held in a function-local static, so it exists from the first call on, even when that call comes
// from another static's initialisation. Until a measurer is installed it tests false and
// measureGridText estimates.
TextMeasurer& installedMeasurer() {
    static TextMeasurer m;
    return m;
}

// Without a screen: an average character of 0.55 em, lines of 1.25 em, words
// wrapped greedily.
int roughWrappedHeight(const Font& font, std::string_view text, int width) {
    // Points to pixels at 96 dpi. Size 9 gives 12 px, characters of 6 px and lines of 16 px; a
    // width of 60 then holds 10 characters, so "hello world" (5 + 1 + 5 = 11) takes two lines and
    // the result is 32.
    int px = std::max(1, font.size * 96 / 72);
    int charWidth = std::max(1, px * 55 / 100);
    int lineHeight = px * 5 / 4 + 1;
    int perLine = std::max(1, width / charWidth);
    int lines = 1, used = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Splits at single spaces, so a second space in a row yields an empty word that still uses
        // up one character of the line. Line breaks in the text are not looked for.
        size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        int word = int(utf8Length(text.substr(i, j - i)));
        // The test for used > 0 keeps a long first word from leaving an empty line in front of it.
        if (used > 0 && used + 1 + word > perLine) {
            ++lines;
            used = 0;
        }
        used += (used > 0 ? 1 : 0) + word;
        // With 10 characters a line, a word of 25 adds two lines and leaves 5 used; a word of
        // exactly 10 stays on its line.
        while (used > perLine) {  // a word longer than the line is cut
            ++lines;
            used -= perLine;
        }
        i = j + 1;
    }
    return lines * lineHeight;
}

// Formats a footer value the way its field shows values. A format applies just when the value's
// type fits it; anything else, and a missing field, falls back to the plain text. Null gives an
// empty string. Money is formatted from its scaled integer, so it does not pass through a double.
std::string numberText(const db::Value& v, const db::Field* f) {
    if (v.isNull()) return {};
    if (f && !f->displayFormat().empty()) {
        if (v.is<Currency>()) return db::formatScaled4(f->displayFormat(), v.get<Currency>().raw());
        if (v.is<int64_t>() || v.is<double>()) return db::formatNumber(f->displayFormat(), v.asNumber());
        if (f && db::isDateType(f->type())) return db::formatDateTime(f->displayFormat(), v.asDateTime());
    }
    return db::valueText(v);
}

// The average of a footer: money stays exact (rounded to four decimals half
// away from zero), other numbers are floats.
db::Value averageOf(const db::Value& sum, int64_t count) {
    // The division runs on the money type, so 1.0000 over 3 rows gives 0.3333 and not a float. The
    // count must not be zero; ensureTotals checks that before it calls.
    if (sum.is<Currency>())
        return db::Value(Currency::fromRaw((Currency::fromRaw(sum.get<Currency>().raw()) / count).raw()));
    return db::Value(sum.asNumber() / double(count));
}

} // namespace

// Grids are not told of the change: title heights and fitted widths use the new measurer the next
// time they are worked out. An empty measurer brings the estimate back.
void setGridTextMeasurer(TextMeasurer measurer) { installedMeasurer() = std::move(measurer); }

// A negative answer from the measurer means it cannot tell, and the estimate steps in; zero is
// accepted as a height. The width is raised to 1 because titleHeight passes the column width less
// 4, which is negative for very narrow columns.
int measureGridText(const Font& font, std::string_view text, int width) {
    if (const TextMeasurer& m = installedMeasurer())
        if (int h = m(font, text, std::max(1, width)); h >= 0) return h;
    return roughWrappedHeight(font, text, std::max(1, width));
}

// The counterpart for the width of a single line, with the same rule: unset means estimate.
static TextWidthMeasurer& installedWidthMeasurer() {
    static TextWidthMeasurer m;
    return m;
}

void setGridTextWidthMeasurer(TextWidthMeasurer measurer) { installedWidthMeasurer() = std::move(measurer); }

// Width of the text on one line, without wrapping. As with heights, a negative answer from the
// measurer falls through to the estimate below.
int measureGridTextWidth(const Font& font, std::string_view text) {
    if (const TextWidthMeasurer& m = installedWidthMeasurer())
        if (int w = m(font, text); w >= 0) return w;
    int chars = 0;
    // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped, so a two-byte letter adds one.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    // Ten characters at size 9 give 10 * 9 * 6 / 10 + 5 = 59. Multiplying before dividing keeps
    // the integer rounding to one step at the end.
    return chars * std::max(1, font.size) * 6 / 10 + chars / 2;
}

// --- GridColumn --------------------------------------------------------------

GridColumn::GridColumn(Component* owner, std::string fieldName)
    : Component(owner), grid_(dynamic_cast<DataGrid*>(owner)), fieldName_(std::move(fieldName)) {}

// The property setters go through the public setters, so a value set by name gets the same
// clamping and the same notifications as one set in code.
void GridColumn::publishCommonProperties() {
    Component::publishCommonProperties();
    defineProperty("FieldName", [this] { return Variant(fieldName_); },
                   [this](const Variant& v) { setFieldName(v.asString()); });
    // Reads the effective title, which may come from the field, while writing stores an own text.
    // Reading the property and writing it back therefore freezes the field's label into the
    // column.
    defineProperty("Caption", [this] { return Variant(title()); }, [this](const Variant& v) { setTitle(v.asString()); });
    defineProperty("Width", [this] { return Variant(width_); }, [this](const Variant& v) { setWidth(int(v.asIntOr())); });
    defineProperty("Visible", [this] { return Variant(visible_); }, [this](const Variant& v) { setVisible(v.asBoolOr()); });
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); },
                   [this](const Variant& v) { setReadOnly(v.asBoolOr()); });
    defineProperty("Index", [this] { return Variant(index()); }, [this](const Variant& v) { setIndex(int(v.asIntOr())); });
    defineProperty("BandIndex", [this] { return Variant(band_); }, [this](const Variant& v) { setBand(int(v.asIntOr())); });
    defineProperty("GroupIndex", [this] { return Variant(groupIndex_); },
                   [this](const Variant& v) { setGroupIndex(int(v.asIntOr())); });
    // The number is clamped to 0..2 before the cast, so that no value outside the enumeration gets
    // in: 7 becomes 2 and -1 becomes 0.
    defineProperty("SortOrder", [this] { return Variant(int(sortOrder_)); },
                   [this](const Variant& v) { setSortOrder(SortOrder(std::clamp<int64_t>(v.asIntOr(), 0, 2))); });
    // Setting this by name calls setCheckBox without texts, which also puts the checked and
    // unchecked values back to that method's defaults.
    defineProperty("isCheckBox", [this] { return Variant(isCheckBox()); },
                   [this](const Variant& v) { setCheckBox(v.asBoolOr()); });
}

// personSized_ holds column addresses. An entry left behind could match a later column created at
// the same address, and fitColumnsToShownRows would then leave that column alone. The grid's
// destructor frees its columns while this set still exists.
GridColumn::~GridColumn() {
    if (grid_) grid_->personSized_.erase(this);
}

// A column whose owner is not a DataGrid has no grid; its setters then just store the value.
void GridColumn::changedStructure() {
    if (grid_) grid_->columnsChanged();
}

void GridColumn::setFieldName(std::string name) {
    fieldName_ = std::move(name);
    // -2 means "not looked up yet", while a negative result of a look-up means "no such field". It
    // is reset before the notification, since the grid may ask for the field while it handles it.
    fieldIndex_ = -2;
    changedStructure();
}

// Looks the field up once and keeps the result, a miss included, until invalidateFieldIndexes or a
// new field name resets it. With no open dataset the answer is -1 but nothing is kept, so the
// look-up is tried again once the data is there.
int GridColumn::fieldIndex() const {
    if (fieldIndex_ == -2) {
        db::DataSet* ds = grid_ ? grid_->dataSet() : nullptr;
        if (!ds || !ds->active()) return -1;
        fieldIndex_ = ds->fieldIndex(fieldName_);
    }
    return fieldIndex_;
}

// The pointer belongs to the dataset and is null without a matching field. It relies on the kept
// index, so linkChanged must reset the indexes whenever the dataset's fields may have changed.
db::Field* GridColumn::field() const {
    int i = fieldIndex();
    return i >= 0 ? &grid_->dataSet()->field(i) : nullptr;
}

// The column's own text wins, then the field's display label, then the field name. An empty own
// title thus means "derive it" and cannot be used to show a blank heading.
std::string GridColumn::title() const {
    if (!title_.empty()) return title_;
    if (db::Field* f = field()) return f->displayLabel();
    return fieldName_;
}

void GridColumn::setTitle(std::string t) {
    title_ = std::move(t);
    changedStructure();
}

void GridColumn::setBandCaption(std::string caption) {
    bandCaption_ = std::move(caption);
    changedStructure();
}

// Negative widths become 0. An unchanged width returns early, which spares a rebuild of the view
// and the totals.
void GridColumn::setWidth(int w) {
    w = std::max(0, w);
    if (w == width_) return;
    width_ = w;
    changedStructure();
}

void GridColumn::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changedStructure();
}

// An explicit alignment wins, then the kind of column, then the field's type. A numeric field
// shown as an image combo is therefore centred and not set to the right.
Alignment GridColumn::alignment() const {
    if (alignment_) return *alignment_;
    if (isCheckBox() || isImageCombo()) return Alignment::Center;
    if (db::Field* f = field(); f && db::isNumericType(f->type())) return Alignment::Right;
    return Alignment::Left;
}

void GridColumn::setAlignment(Alignment a) {
    alignment_ = a;
    changedStructure();
}

void GridColumn::setTitleAlignment(Alignment a) {
    titleAlignment_ = a;
    changedStructure();
}

void GridColumn::setFooterAlignment(Alignment a) {
    footerAlignment_ = a;
    changedStructure();
}

// Without a font of its own the column follows the grid's font at each call, so a later change of
// the grid's font shows here without any copying.
Font GridColumn::font() const { return font_ ? *font_ : (grid_ ? grid_->font() : Font{}); }

void GridColumn::setFont(const Font& f) {
    font_ = f;
    changedStructure();
}

void GridColumn::resetFont() {
    font_.reset();
    changedStructure();
}

// Falls back to the grid's font and not to the column's own, so giving the cells a font leaves the
// heading as it was.
Font GridColumn::titleFont() const { return titleFont_ ? *titleFont_ : (grid_ ? grid_->font() : Font{}); }

void GridColumn::setTitleFont(const Font& f) {
    titleFont_ = f;
    changedStructure();
}

void GridColumn::setColor(Color c) {
    color_ = c;
    // A colour moves nothing, so the view and the totals stay valid and a repaint of the data is
    // enough.
    if (grid_) grid_->changed(Change::Data);
}

namespace {

int placeOf(const std::vector<GridColumn*>& list, const GridColumn* c) {
    auto it = std::find(list.begin(), list.end(), c);
    return it == list.end() ? -1 : int(it - list.begin());
}

// Columns of the frozen band (they lead the list).
int frozenCount(const std::vector<GridColumn*>& cols) {
    return int(std::count_if(cols.begin(), cols.end(), [](const GridColumn* c) { return c->band() == 0; }));
}

} // namespace

// The place among all columns of the grid, hidden ones included, found by a linear search. It is
// what the grid calls "col"; it differs from a position among visible columns and changes when
// columns are moved.
int GridColumn::index() const { return grid_ ? placeOf(grid_->columns_, this) : -1; }

void GridColumn::setIndex(int position) {
    if (!grid_) return;
    auto& cols = grid_->columns_;
    int from = index();
    if (from < 0) return;
    // The band keeps its place: band 0 first.
    int first = 0, last = int(cols.size()) - 1;
    // Narrows the target to the column's own band. With five columns of which two are frozen, a
    // frozen column can go to 0..1 and another to 2..4; a position outside is clamped.
    int frozen = frozenCount(cols);
    if (band_ == 0) last = frozen - 1;
    else first = frozen;
    position = std::clamp(position, first, last);
    if (position == from) return;
    // Because the column is taken out first, it ends exactly at the wanted position in either
    // direction: in A B C D, moving B to 3 leaves A C D and then gives A C D B.
    cols.erase(cols.begin() + from);
    cols.insert(cols.begin() + position, this);
    changedStructure();
}

// Any number but 0 means the main band. With a grid, the column also moves so that the frozen
// columns go on leading the list, which setIndex, positionInBand and columnLeft rely on. The
// column must already be in the grid's list.
void GridColumn::setBand(int band) {
    band = band == 0 ? 0 : 1;
    if (band == band_ || !grid_) {
        band_ = band;
        return;
    }
    auto& cols = grid_->columns_;
    // Taken out before the search for the first main column, so that the column cannot find
    // itself. Joining the frozen band puts it last there; leaving that band puts it at the very
    // end of the list.
    cols.erase(std::find(cols.begin(), cols.end(), this));
    band_ = band;
    auto firstMain = std::find_if(cols.begin(), cols.end(), [](const GridColumn* c) { return c->band_ == 1; });
    cols.insert(band == 0 ? firstMain : cols.end(), this);
    changedStructure();
}

// With two frozen columns, the column at index 3 has position 1 in the main band. A column that is
// not in a grid gives -1.
int GridColumn::positionInBand() const {
    int i = index();
    if (i < 0 || band_ == 0) return i;
    return i - frozenCount(grid_->columns_);
}

void GridColumn::setPositionInBand(int position) {
    if (!grid_) return;
    if (band_ == 0) {
        setIndex(position);
        return;
    }
    // The inverse of positionInBand; setIndex clamps the sum to the band.
    setIndex(position + frozenCount(grid_->columns_));
}

void GridColumn::setFooterKind(FooterKind k) {
    // The notification drops the kept totals, so the new kind is counted the next time a footer is
    // read.
    footerKind_ = k;
    changedStructure();
}

void GridColumn::setFooterFormat(std::string f) {
    footerFormat_ = std::move(f);
    changedStructure();
}

// Records the mark and its rank but does not reorder rows; applySort does that. The grid's list
// holds the sort columns by rank, first one first. A column that just changes direction keeps its
// rank, and a newly sorted one goes last.
void GridColumn::setSortOrder(SortOrder order) {
    sortOrder_ = order;
    if (!grid_) return;
    auto& list = grid_->sortOrder_;
    auto it = std::find(list.begin(), list.end(), this);
    if (order == SortOrder::None && it != list.end()) list.erase(it);
    else if (order != SortOrder::None && it == list.end()) list.push_back(this);
    grid_->changed(Change::Structure);
}

int GridColumn::sortIndex() const { return grid_ ? placeOf(grid_->sortOrder_, this) : -1; }

void GridColumn::setGroupIndex(int level) {
    // Every negative level means "not grouped" and is stored as -1. Two columns with the same
    // level are nested in column order, since buildView sorts them stably.
    groupIndex_ = level < 0 ? -1 : level;
    if (grid_) grid_->invalidateView();
    changedStructure();
}

void GridColumn::setFilterValues(std::vector<std::string> values) {
    // The values are compared with the shown text and not with the stored value; an empty list
    // lifts the filter.
    filterValues_ = std::move(values);
    if (grid_) grid_->invalidateView();
    changedStructure();
}

// An explicitly set kind wins over the one derived from the field. Without a field, as with a
// closed dataset, the answer is a plain text editor.
EditorKind GridColumn::editorKind() const {
    if (editorKind_ != EditorKind::Auto) return editorKind_;
    db::Field* f = field();
    if (!f) return EditorKind::Text;
    if (db::isNumericType(f->type())) return EditorKind::Number;
    if (db::isDateType(f->type())) return EditorKind::Date;
    return EditorKind::Text;
}

void GridColumn::setEditorKind(EditorKind k) {
    editorKind_ = k;
    changedStructure();
}

// The two texts are replaced whether the box is turned on or off. Turning it off resets the kind
// just when it was a check box, so a column with another editor keeps that editor.
void GridColumn::setCheckBox(bool on, std::string checkedValue, std::string uncheckedValue) {
    checkedValue_ = std::move(checkedValue);
    uncheckedValue_ = std::move(uncheckedValue);
    if (on) editorKind_ = EditorKind::CheckBox;
    else if (editorKind_ == EditorKind::CheckBox) editorKind_ = EditorKind::Auto;
    changedStructure();
}

// Giving items also turns the column into an image combo; an editor kind set before is replaced.
void GridColumn::setImageItems(std::vector<ImageComboItem> items, bool showDescriptions) {
    imageItems_ = std::move(items);
    showDescriptions_ = showDescriptions;
    editorKind_ = EditorKind::ImageCombo;
    changedStructure();
}

// Matches by the value's text, and the first of several equal items wins. Null matches nothing,
// not even an item with an empty value. The pointer leads into the column's own list and is valid
// until setImageItems replaces that list.
const ImageComboItem* GridColumn::imageItemOf(const db::Value& v) const {
    if (v.isNull()) return nullptr;
    std::string text = db::valueText(v);
    for (const auto& i : imageItems_)
        if (i.value == text) return &i;
    return nullptr;
}

// --- the data link -----------------------------------------------------------

class DataGrid::Link : public db::DataLink {
public:
    explicit Link(DataGrid* g) : grid_(g) {}
    // Each event is reduced to how much of the grid it puts in doubt: the structure, the set of
    // rows, the values, the current row or just the state.
    void activeChanged() override { grid_->linkChanged(Change::Structure); }
    void dataSetChanged() override { grid_->linkChanged(Change::Items); }
    // linkChanged passes this one on without dropping the view, so rows do not jump to another
    // group or sort position while a value is being changed.
    void recordChanged(db::Field*) override { grid_->linkChanged(Change::Data); }
    void dataSetScrolled(int) override { grid_->linkChanged(Change::ItemIndex); }
    void editingChanged() override { grid_->linkChanged(Change::State); }

private:
    DataGrid* grid_;
};

// The detail level's dataset: any change of it may change the rows shown
// under the expanded master rows.
class DataGrid::DetailLink : public db::DataLink {
public:
    explicit DetailLink(DataGrid* g) : grid_(g) {}
    void activeChanged() override { grid_->detailChanged(Change::Structure); }
    void dataSetChanged() override { grid_->detailChanged(Change::Items); }
    void recordChanged(db::Field*) override { grid_->detailChanged(Change::Data); }
    void dataSetScrolled(int) override { grid_->detailChanged(Change::ItemIndex); }
    void editingChanged() override { grid_->detailChanged(Change::State); }

private:
    DataGrid* grid_;
};

size_t DataGrid::MarkHash::operator()(const db::Value& v) const {
    // Integers and strings are hashed directly, which avoids formatting a text for the common key
    // types. Other values go by their text, so two keys that compare equal must also have equal
    // texts, or a mark would not be found again.
    if (v.is<int64_t>()) return std::hash<int64_t>()(v.get<int64_t>());
    if (v.is<std::string>()) return std::hash<std::string>()(v.get<std::string>());
    return std::hash<std::string>()(db::valueText(v));
}

// --- DataGrid ----------------------------------------------------------------

DataGrid::DataGrid(Component* owner) : Control(owner), link_(std::make_unique<Link>(this)) {
    setColor(color::Window);
    setBounds(0, 0, 320, 120);
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); },
                   [this](const Variant& v) { setReadOnly(v.asBoolOr()); });
    defineProperty("FocusedRow", [this] { return Variant(focusedRow()); },
                   [this](const Variant& v) { setFocusedRow(int(v.asIntOr())); });
    // Defined without a setter, as is the column count: both follow from the data and the column
    // list.
    defineProperty("RowCount", [this] { return Variant(rowCount()); });
    defineProperty("ColumnCount", [this] { return Variant(columnCount()); });
    defineProperty("GridMode", [this] { return Variant(gridMode_); }, [this](const Variant& v) { setGridMode(v.asBoolOr()); });
    defineProperty("FixedColumn", [this] { return Variant(fixedColumnCount()); },
                   [this](const Variant& v) { setFixedColumnCount(int(v.asIntOr())); });
}

DataGrid::~DataGrid() {
    // The widget reads the columns while it goes: it must go before them.
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    // Unlinked before the columns go, so that no dataset event can reach a grid that is half taken
    // apart.
    link_->setDataSource(nullptr);
    if (detailLink_) detailLink_->setDataSource(nullptr);
    // The lists are emptied before the components are freed: componentRemoved then finds nothing
    // to erase while the columns are being destroyed. It all happens in this body, because the
    // column destructors still use the grid's members.
    columns_.clear();
    sortOrder_.clear();
    site_ = nullptr;
    freeComponents();
}

db::DataSource* DataGrid::dataSource() const { return link_->dataSource(); }

void DataGrid::setDataSource(db::DataSource* source) {
    link_->setDataSource(source);
    // Called here as well, so that the grid starts afresh even if the link itself reports nothing,
    // for instance when both sources are closed.
    linkChanged(Change::Structure);
}

db::DataSet* DataGrid::dataSet() const { return link_->dataSet(); }

bool DataGrid::linkActive() const { return link_->active(); }

ImageList* DataGrid::images() const { return images_.get(); }

void DataGrid::setImages(ImageList* list) {
    images_ = list;
    changed(Change::Data);
}

bool DataGrid::wantsKey(KeyCode key, ShiftState) const {
    switch (key) {
    case vk::Up: case vk::Down: case vk::Left: case vk::Right: return true;
    // Return is wanted just while an editor or a search can use it; otherwise it is left to
    // whoever asks.
    case vk::Return: return editorMode_ || searching_;
    case vk::Escape: {
        db::DataSet* ds = dataSet();
        // A dataset in edit state also claims Escape, because defaultKeyDown then cancels the
        // changes to the record.
        return editorMode_ || searching_ || (ds && ds->editing());
    }
    default: return false;
    }
}

// --- columns -------------------------------------------------------------------

void DataGrid::takeOverDefaultColumns() {
    // Ends the automatic column list: the columns made from the fields are freed once, and
    // buildDefaultColumns does nothing from then on.
    if (!defaultColumns_) return;
    defaultColumns_ = false;
    std::vector<GridColumn*> old;
    // The list is swapped out before freeing, because each free() can call componentRemoved, which
    // erases from columns_. Walking columns_ itself would go wrong, and every column would cause a
    // notification of its own. clearColumns and buildDefaultColumns do the same.
    old.swap(columns_);
    sortOrder_.clear();
    for (GridColumn* c : old) c->free();
}

void DataGrid::columnAdded(GridColumn* c) {
    c->grid_ = this;
    columns_.push_back(c);
    columnsChanged();
}

GridColumn* DataGrid::addColumn(std::string fieldName, std::string title, int width) {
    GridColumn* c = createColumn();
    // Written straight to the members and not through the setters, so that one columnsChanged
    // covers all three.
    c->fieldName_ = std::move(fieldName);
    c->title_ = std::move(title);
    c->width_ = std::max(0, width);
    columnsChanged();
    return c;
}

GridColumn* DataGrid::insertColumn(int position, std::string fieldName, std::string title, int width) {
    GridColumn* c = addColumn(std::move(fieldName), std::move(title), width);
    // setIndex does not leave the band, so a position among the frozen columns needs the band
    // changed first. With two frozen columns, position 1 makes a third frozen one and moves it to
    // 1, while position 2 gives the first column of the main band.
    if (position < frozenCount(columns_)) c->setBand(0);
    c->setIndex(position);
    return c;
}

void DataGrid::clearColumns() {
    // The editor stands over one of the columns about to go, so it is closed first and what was
    // typed is dropped.
    if (editorMode_) cancelEditor();
    std::vector<GridColumn*> old;
    old.swap(columns_);
    sortOrder_.clear();
    for (GridColumn* c : old) c->free();
    // An emptied list is a choice of its own: opening the dataset again does not bring the default
    // columns back.
    defaultColumns_ = false;
    focusedColumn_ = 0;
    leftColumn_ = 0;
    columnsChanged();
}

void DataGrid::componentRemoved(Component* c) {
    // The column is no column any more (its own destructor ran): found by address.
    auto same = [c](const GridColumn* col) { return static_cast<const Component*>(col) == c; };
    auto it = std::find_if(columns_.begin(), columns_.end(), same);
    if (it != columns_.end()) {
        columns_.erase(it);
        sortOrder_.erase(std::remove_if(sortOrder_.begin(), sortOrder_.end(), same), sortOrder_.end());
        // The focused column is a position and may now lie past the end of the list.
        if (focusedColumn_ >= int(columns_.size())) focusedColumn_ = 0;
        // While the grid itself is being destroyed nobody is told any more.
        if (!destroying()) columnsChanged();
    }
    // The editor's site can be freed from outside; with the pointer cleared, showEditor makes a
    // new one.
    if (c == static_cast<Component*>(site_)) site_ = nullptr;
    Control::componentRemoved(c);
}

// The common end of every change to the columns. The view goes because groups, filters and sorting
// depend on columns, and the totals because they are stored by column position. An open editor is
// moved to the cell's new place before the presenter hears of it.
void DataGrid::columnsChanged() {
    invalidateView();
    totalsValid_ = false;
    if (editorMode_) placeEditor();
    changed(Change::Structure);
}

void DataGrid::invalidateFieldIndexes() {
    for (GridColumn* c : columns_) c->fieldIndex_ = -2;
}

// The first match in column order wins when several columns show the same field; null means none.
GridColumn* DataGrid::columnByField(std::string_view fieldName) const {
    for (GridColumn* c : columns_)
        if (sameName(c->fieldName(), fieldName)) return c;
    return nullptr;
}

GridColumn* DataGrid::columnByName(std::string_view name) const {
    for (GridColumn* c : columns_)
        if (sameName(c->name(), name)) return c;
    return nullptr;
}

std::vector<GridColumn*> DataGrid::visibleColumns() const {
    std::vector<GridColumn*> out;
    // Outside grid mode a grouped column is shown as group rows and so leaves the cells. Grid mode
    // has no groups, and there the same column stays visible.
    bool grouping = !gridMode_;
    for (GridColumn* c : columns_)
        if (c->visible() && !(grouping && c->groupIndex() >= 0)) out.push_back(c);
    return out;
}

int DataGrid::fixedColumnCount() const {
    int n = 0;
    for (GridColumn* c : columns_)
        if (c->band() == 0 && c->visible()) ++n;
    return n;
}

// Freezes the first n visible columns. With A, hidden B, C, D and n = 2, A and C are frozen and
// the list becomes A C B D. A larger n than there are visible columns freezes all of them.
void DataGrid::setFixedColumnCount(int n) {
    int left = std::max(0, n);
    std::vector<GridColumn*> order = columns_;
    // Every column goes back to the main band first, so that the count starts from nothing. The
    // bands are written directly because setBand would reorder the list and notify for each
    // column.
    for (GridColumn* c : order) c->band_ = 1;
    for (GridColumn* c : order) {
        if (left == 0) break;
        if (!c->visible()) continue;
        c->band_ = 0;
        --left;
    }
    // The partition is stable: within both bands the columns keep their order.
    std::stable_partition(columns_.begin(), columns_.end(), [](const GridColumn* c) { return c->band_ == 0; });
    leftColumn_ = 0;
    columnsChanged();
}

void DataGrid::buildDefaultColumns() {
    if (!defaultColumns_) return;
    std::vector<GridColumn*> old;
    old.swap(columns_);
    sortOrder_.clear();
    for (GridColumn* c : old) c->free();
    db::DataSet* ds = dataSet();
    // With a closed dataset the old columns are already gone, so the grid stays without columns
    // until it opens.
    if (!ds || !ds->active()) return;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        db::Field& f = ds->field(i);
        if (!f.visible()) continue;
        auto* col = make<GridColumn>({}, f.name());
        // Seven pixels per character of the field, held between 40 and 240: a text of 3 gives 40,
        // of 10 gives 70, of 100 gives 240. Other types get 80.
        col->width_ = db::isTextType(f.type()) ? std::clamp(f.size() * 7, 40, 240) : 80;
        columns_.push_back(col);
    }
}

// --- modes and layout ---------------------------------------------------------------

void DataGrid::setGridMode(bool buffered) {
    // Switches between rows fetched as needed and rows that are all loaded and then sorted,
    // grouped and filtered here. Row numbers mean different things in the two modes, so whatever
    // holds one is reset below.
    if (buffered == gridMode_) return;
    // Done before the mode changes, because committing needs the old row numbers. If the field
    // refuses the value this raises, and the mode stays as it was.
    if (editorMode_) commitEditor();
    gridMode_ = buffered;
    focusedGroupRow_ = -1;
    if (!gridMode_ && linkActive()) loadAllRows();
    invalidateView();
    totalsValid_ = false;
    topRow_ = 0;
    scrollToFocused();
    changed(Change::Structure);
}

void DataGrid::setShowGroupFooters(bool v) {
    showGroupFooters_ = v;
    invalidateView();
    changed(Change::Structure);
}

void DataGrid::loadAllRows() {
    if (linkActive()) dataSet()->fetchAllRows();
}

int DataGrid::bandTitleHeight() const {
    // One caption on any visible column reserves the band row for the whole heading.
    if (!showTitles_) return 0;
    for (GridColumn* c : visibleColumns())
        if (!c->bandCaption().empty()) return rowHeight_ + 2;
    return 0;
}

int DataGrid::titleHeight() const {
    if (!showTitles_) return 0;
    // With rows of 18 the title row is 20 high, and 40 together with a band row. Wrapped titles
    // can raise it: the tallest decides. The minimum height applies to the title row alone and not
    // to the band row above it.
    int h = rowHeight_ + 2;
    if (titleWordWrap_)
        for (GridColumn* c : visibleColumns())
            h = std::max(h, measureGridText(c->titleFont(), c->title(), c->width() - 4) + 4);
    return bandTitleHeight() + std::max(h, minTitleHeight_);
}

Rect DataGrid::dataArea() const {
    Rect r;
    // One pixel of border on each side. In a grid 320 wide, with an indicator of 12 and scroll
    // bars of 16, the cells start at 13 and have 290 pixels.
    r.left = 1 + indicatorWidth();
    r.top = 1 + groupBoxHeight() + titleHeight();
    r.width = std::max(0, width() - r.left - 1 - scrollBarSize_);
    int frozen = 0, main = 0;
    for (GridColumn* c : visibleColumns()) (c->band() == 0 ? frozen : main) += c->width();
    // Frozen columns do not scroll, so the main columns are measured against the room the frozen
    // ones leave. The horizontal bar takes height just when it is needed, while the vertical bar's
    // width is set aside at all times.
    bool horizontalBar = main > r.width - frozen;
    r.height = std::max(0, height() - r.top - 1 - footerHeight() - (horizontalBar ? scrollBarSize_ : 0));
    return r;
}

// Counts full rows and gives at least 1, even for a grid too low to show one, so that page steps
// and the clamping of the top row work with a usable number.
int DataGrid::visibleRowCount() const { return std::max(1, dataArea().height / rowHeight_); }

void DataGrid::setTopRow(int row) {
    // Above the first row of a list read from its end come the rows before it.
    if (row < 0 && gridMode_ && linkActive() && dataSet()->readsFromEnd()) {
        db::DataSet* ds = dataSet();
        int added = 0;
        // Reads blocks until the wanted row exists. From row -3, a block of 50 makes it row 47,
        // three above the former first row, which is now row 50. When nothing more comes, the rest
        // stays negative and is clamped to 0 below.
        while (row + added < 0) {
            const int n = ds->fetchRowsBefore();
            if (n <= 0) break;
            added += n;
        }
        row += added;
    }
    int before = rowCount();
    // Fetched before clamping: the limit depends on the rows known so far, and without this a list
    // could not be scrolled past what has been read. One row beyond the screen is asked for as
    // well.
    if (gridMode_ && linkActive()) dataSet()->ensureRows(std::max(0, row) + visibleRowCount() + 1);
    int now = rowCount();
    row = std::clamp(row, 0, std::max(0, now - visibleRowCount()));
    // The same top row still needs a notice when rows were added, since the scroll range has
    // changed; that case is reported as Items and not as a mere move.
    if (row == topRow_ && now == before) return;
    topRow_ = row;
    if (editorMode_) placeEditor();
    changed(now != before ? Change::Items : Change::ItemIndex);
}

// The index counts just the visible columns of the main band, so 0 is the first column after the
// frozen ones and not a position in the column list.
void DataGrid::setLeftColumn(int visibleIndex) {
    auto cols = visibleColumns();
    int mainCount = int(std::count_if(cols.begin(), cols.end(), [](const GridColumn* c) { return c->band() == 1; }));
    visibleIndex = std::clamp(visibleIndex, 0, std::max(0, mainCount - 1));
    if (visibleIndex == leftColumn_) return;
    leftColumn_ = visibleIndex;
    if (editorMode_) placeEditor();
    changed(Change::ItemIndex);
}

// Left edge of a column on the screen, or -1 when it is hidden, grouped or scrolled out to the
// left. With cells starting at 13, a frozen column of 50 and main columns of 60, 70 and 80
// scrolled by one, the last stands at 13 + 50 + 70 = 133. The result may lie beyond the right
// edge; callers check that.
int DataGrid::columnLeft(int col) const {
    if (col < 0 || col >= int(columns_.size())) return -1;
    Rect area = dataArea();
    int x = area.left, mainIndex = 0;
    bool found = false;
    for (GridColumn* c : visibleColumns()) {
        if (c->band() == 0) {
            if (c == columns_[size_t(col)]) return x;
            x += c->width();
            continue;
        }
        if (mainIndex++ < leftColumn_) {
            if (c == columns_[size_t(col)]) return -1;
            continue;
        }
        if (c == columns_[size_t(col)]) {
            found = true;
            break;
        }
        x += c->width();
    }
    return found ? x : -1;
}

// Gives an empty rectangle for a cell that is not on the screen. A cell cut off by the right or
// bottom edge keeps its full size.
Rect DataGrid::cellRect(int row, int col) const {
    if (row < topRow_ || row >= rowCount()) return {};
    Rect area = dataArea();
    int y = area.top + (row - topRow_) * rowHeight_;
    if (y >= area.bottom()) return {};
    int x = columnLeft(col);
    if (x < 0 || x >= area.right()) return {};
    return {x, y, columns_[size_t(col)]->width(), rowHeight_};
}

// The reverse of cellRect. The areas are tested from top to bottom, so each test can count on the
// ones before it; the column in the result is a position in the full list.
GridHit DataGrid::hitAt(int x, int y) const {
    GridHit hit;
    if (x < 0 || y < 0 || x >= width() || y >= height()) return hit;
    Rect area = dataArea();
    // The column whose band covers x, by the left edges of the shown columns.
    auto columnAtX = [&](int px) {
        for (GridColumn* c : visibleColumns())
            if (int left = columnLeft(c->index()); left >= 0 && px >= left && px < left + c->width() && px < area.right())
                return c->index();
        return -1;
    };
    if (y < 1 + groupBoxHeight()) {
        hit.part = showGroupBox() ? GridHit::Part::GroupBox : GridHit::Part::Nowhere;
        return hit;
    }
    if (y < area.top) {
        hit.col = columnAtX(x);
        if (hit.col >= 0) hit.part = GridHit::Part::Title;
        return hit;
    }
    // Between the cells and the footer may lie the horizontal scroll bar, which belongs to no
    // part.
    if (y >= area.bottom()) {
        if (showFooter() && y >= height() - 1 - footerHeight()) hit.part = GridHit::Part::Footer;
        hit.col = hit.part == GridHit::Part::Footer ? columnAtX(x) : -1;
        return hit;
    }
    // With rows of 18, a point 40 pixels below the top of the cells is on row topRow_ + 2. The
    // free space below the last row yields no hit.
    int row = topRow_ + (y - area.top) / rowHeight_;
    if (row >= rowCount()) return hit;
    hit.row = row;
    if (x < area.left) {
        hit.part = x >= 1 ? GridHit::Part::Indicator : GridHit::Part::Nowhere;
        return hit;
    }
    hit.col = columnAtX(x);
    hit.part = hit.col >= 0 ? GridHit::Part::Cell : GridHit::Part::Nowhere;
    return hit;
}

void DataGrid::startDrag(std::unique_ptr<DragObject>& dragObject) {
    // The inherited method goes first; an object it supplies is kept as it is.
    Control::startDrag(dragObject);
    if (dragObject || focusedRow() < 0) return;
    db::Value current = currentKey();
    std::vector<db::Value> keys = markedKeys();
    // Marked rows are dragged together, in the order they were marked. Without marks the current
    // row goes alone, and a row without a key leaves the list empty.
    if (keys.empty() && !current.isNull()) keys.push_back(current);
    dragObject = std::make_unique<DragObject>(this, "GridRows", current);
    dragObject->payload = std::move(keys);
}

// Keys come out just for a drag that started in a grid and carries this kind. The pointer form of
// any_cast gives null for another payload where the reference form would throw.
std::vector<db::Value> DataGrid::draggedKeys(const DragObject& drag) {
    if (drag.kind != "GridRows" || !dynamic_cast<DataGrid*>(drag.source())) return {};
    const auto* keys = std::any_cast<std::vector<db::Value>>(&drag.payload);
    return keys ? *keys : std::vector<db::Value>{};
}

// Adjusts topRow_ and leftColumn_ without telling anyone; the callers follow with changed(). It
// uses the focused row, so focus and view must be settled first.
void DataGrid::scrollToFocused() {
    int f = focusedRow();
    int vis = visibleRowCount();
    if (f >= 0) {
        if (f < topRow_) topRow_ = f;
        else if (f >= topRow_ + vis) topRow_ = f - vis + 1;
    }
    // Also brings the top row back when the list has become shorter.
    topRow_ = std::clamp(topRow_, 0, std::max(0, rowCount() - vis));
    // The focused column of the main band comes into view.
    GridColumn* sel = selectedColumn();
    if (!sel || sel->band() == 0 || !sel->visible()) return;
    auto cols = visibleColumns();
    std::vector<GridColumn*> main;
    int frozen = 0;
    for (GridColumn* c : cols) {
        if (c->band() == 1) main.push_back(c);
        else frozen += c->width();
    }
    int idx = int(std::find(main.begin(), main.end(), sel) - main.begin());
    // A grouped column counts as visible but is not among the shown cells, so there is nothing to
    // scroll to.
    if (idx >= int(main.size())) return;
    if (idx < leftColumn_) leftColumn_ = idx;
    // Steps right one column at a time until the focused one fits beside the frozen band. A column
    // wider than the room ends up at its left edge, because the loop stops there.
    int room = dataArea().width - frozen;
    auto spanWidth = [&](int from, int to) {
        int w = 0;
        for (int i = from; i <= to; ++i) w += main[size_t(i)]->width();
        return w;
    };
    while (leftColumn_ < idx && spanWidth(leftColumn_, idx) > room) ++leftColumn_;
}

void DataGrid::fetchForScreen() {
    // Has to follow a change of the top row, since that decides how far to read. Outside grid mode
    // all rows are loaded already.
    if (gridMode_ && linkActive()) dataSet()->ensureRows(topRow_ + visibleRowCount() + 1);
}

// --- rows ---------------------------------------------------------------------------

void DataGrid::invalidateView() {
    // Just sets flags: the list is rebuilt when somebody next asks for a row, so several changes
    // in a row cost one rebuild.
    viewValid_ = false;
    totalsValid_ = false;
}

// The way to the view for everything that needs rows: it builds the list on demand. The reference
// and all row numbers taken from it hold until the next invalidateView.
const std::vector<DataGrid::ViewRow>& DataGrid::viewRows() const {
    if (!viewValid_) buildView();
    return view_;
}

// Within one column any of the values will do, while across columns every filter must pass: with
// City in Rome, Oslo and State in open, a closed order from Oslo is left out. A filter on a column
// without a field is ignored.
bool DataGrid::passesFilters(int dataRow) const {
    db::DataSet* ds = dataSet();
    for (GridColumn* c : columns_) {
        if (c->filterValues().empty()) continue;
        int fi = c->fieldIndex();
        if (fi < 0) continue;
        std::string text = ds->displayText(dataRow, fi);
        const auto& values = c->filterValues();
        if (std::find(values.begin(), values.end(), text) == values.end()) return false;
    }
    return true;
}

// One entry per column, in column order, so the position is the column's index. Columns without a
// footer get a default entry, which buildView recognises by its negative field index.
std::vector<FooterTotal> DataGrid::footerTotals() const {
    std::vector<FooterTotal> out;
    db::DataSet* ds = dataSet();
    for (GridColumn* c : columns_) {
        FooterKind kind = c->footerKind();
        int fi = c->fieldIndex();
        if (kind == FooterKind::None || fi < 0) out.emplace_back();
        else out.emplace_back(kind, fi, db::isNumericType(ds->field(fi).type()));
    }
    return out;
}

// Builds the list of shown rows in one go: filter, sort by the group columns and then by the sort
// columns, and walk the rows once, opening and closing groups where the group texts change and
// adding up the totals on the way. At the end rowOfData_ leads back from dataset rows to view
// rows. It is const because it fills caches.
void DataGrid::buildView() const {
    view_.clear();
    rowOfData_.clear();
    groupKeys_.clear();
    groupTotals_.clear();
    // Set at the start, so that a call back into the grid during the work, for instance from a
    // field's text hook, does not begin a second build.
    viewValid_ = true;
    db::DataSet* ds = dataSet();
    if (gridMode_ || !linkActive()) return;
    const int n = ds->displayRowCount();
    // -1 stands for a dataset row that the view does not show: filtered out or inside a collapsed
    // group.
    rowOfData_.assign(size_t(n), -1);
    // The detail records of the expanded master rows, by master key.
    std::unordered_map<std::string, std::vector<int>> details;
    db::DataSet* dds = detailDataSet();
    if (dds && !detailOpen_.empty()) {
        std::vector<int> fields;
        for (const std::string& f : db::splitFieldNames(detailFields_)) fields.push_back(dds->fieldIndex(f));
        for (int i = 0, m = dds->storedRecordCount(); i < m; ++i) {
            std::string key;
            // Must give the same text as masterKeyOf, field by field, or the detail records would
            // not find their master. A missing field counts as an empty text there too.
            for (int fi : fields) key += (fi < 0 ? std::string() : db::valueText(dds->storedValue(i, fi))) + '\x1f';
            // Just records of opened masters are collected, which keeps the map small however
            // large the detail dataset is.
            if (detailOpen_.count(key)) details[key].push_back(i);
        }
    }
    auto addDetails = [&](int r) {
        if (!dds || detailOpen_.empty()) return;
        const std::string key = masterKeyOf(r);
        if (!detailOpen_.count(key)) return;
        // The title row appears even when the master has no detail records. Title and detail rows
        // carry the master's dataset row; a detail row's key is the record's stored number.
        view_.push_back({RowKind::DetailTitle, r, 0, 0, -1});
        if (auto it = details.find(key); it != details.end())
            for (int i : it->second) view_.push_back({RowKind::Detail, r, 0, 0, i});
    };
    // A record being inserted stays at the end, outside sorting and groups.
    const int inserting = ds->state() == db::DataSetState::Insert ? ds->displayRowOfCurrent() : -1;
    // Worked out once, so that an unfiltered list is spared a test for each row.
    bool filtering = false;
    for (GridColumn* c : columns_) filtering = filtering || (!c->filterValues().empty() && c->fieldIndex() >= 0);
    std::vector<int> rows;
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (r != inserting && (!filtering || passesFilters(r))) rows.push_back(r);

    std::vector<GridColumn*> groups;
    for (GridColumn* c : columns_)
        if (c->groupIndex() >= 0 && c->fieldIndex() >= 0) groups.push_back(c);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const GridColumn* a, const GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
    // The group columns lead the sort, or rows of one group would not lie together. A column that
    // both groups and sorts is taken once, with its own direction.
    std::vector<GridColumn*> by = groups;
    for (GridColumn* c : sortOrder_)
        if (std::find(by.begin(), by.end(), c) == by.end()) by.push_back(c);
    std::vector<SortField> fields;
    for (GridColumn* c : by)
        if (c->fieldIndex() >= 0) fields.push_back({c->fieldIndex(), c->sortOrder() == SortOrder::Descending});
    // Grouped rows learn from the sort where the first group's value stays
    // the same, so the pass below need not read it again.
    std::vector<uint32_t> firstIds;
    sortRowsByKeys(*ds, rows, fields, groups.empty() ? nullptr : &firstIds);

    // The whole result and every open group count in one pass over the rows.
    std::vector<FooterTotal> totals = footerTotals();
    std::vector<size_t> counted;  // the columns with a footer
    for (size_t c = 0; c < totals.size(); ++c)
        if (totals[c].fieldIndex() >= 0) counted.push_back(c);
    // The counted values are taken in the rows' stored order (one pass
    // through memory) and added in the view's order: a column of money
    // whose footer keeps no smallest or largest value as bare amounts, any
    // other as the values themselves.
    constexpr int64_t kNoAmount = INT64_MIN;
    std::vector<std::vector<db::Value>> countedValues(counted.size());
    std::vector<std::vector<int64_t>> countedAmounts(counted.size());
    for (size_t k = 0; k < counted.size(); ++k) {
        const int fi = totals[counted[k]].fieldIndex();
        bool amounts = !totals[counted[k]].keepsExtremes();
        if (amounts) {
            auto& into = countedAmounts[k];
            into.resize(size_t(n));
            for (int r = 0; r < n && amounts; ++r) {
                const db::Value& v = ds->displayValueRef(r, fi);
                // Null takes the marker value. A value that is not money, or an amount equal to
                // the marker, sends the whole column to the general way below.
                if (v.isNull()) into[size_t(r)] = kNoAmount;
                else if (!v.is<Currency>() || (into[size_t(r)] = v.get<Currency>().raw()) == kNoAmount)
                    amounts = false;
            }
            // The emptied list is the sign by which count() tells that this column uses plain
            // values.
            if (!amounts) countedAmounts[k].clear();
        }
        if (amounts) continue;
        auto& into = countedValues[k];
        into.resize(size_t(n));
        for (int r = 0; r < n; ++r) into[size_t(r)] = ds->displayValue(r, fi);
    }
    // Adds one row to a set of totals, be it those of the whole result or those of one group. Null
    // amounts are skipped here; in the general way the total receives the null itself.
    auto count = [&](std::vector<FooterTotal>& into, int r) {
        for (size_t k = 0; k < counted.size(); ++k) {
            if (!countedAmounts[k].empty()) {
                const int64_t a = countedAmounts[k][size_t(r)];
                if (a != kNoAmount) into[counted[k]].addScaledMoney(a);
            } else {
                into[counted[k]].add(countedValues[k][size_t(r)]);
            }
        }
    };
    // Gives one value per column, null where the column has no footer, so the result can be read
    // by column index.
    auto values = [&](const std::vector<FooterTotal>& from) {
        std::vector<db::Value> out(from.size(), db::Value::null());
        for (size_t c : counted) out[c] = from[c].value();
        return out;
    };

    if (groups.empty()) {
        view_.reserve(rows.size() + 1);
        for (int r : rows) {
            view_.push_back({RowKind::Data, r, 0, 0, -1});
            addDetails(r);
            count(totals, r);
        }
    } else {
        // An open group of the walk; its place in the list is its level. A collapsed group stays
        // open like any other, so that its rows are still counted.
        struct Open {
            std::string text;
            int key;  // in groupKeys_
            std::vector<FooterTotal> totals;
            bool shown;  // every level above is expanded
            bool expanded;
        };
        std::vector<Open> open;
        const bool groupFooters = showGroupFooters_ && !counted.empty();
        // Closes groups from the innermost outwards until downTo are left, so inner footers come
        // before outer ones.
        auto close = [&](size_t downTo) {
            while (open.size() > downTo) {
                Open& g = open.back();
                if (showGroupFooters_ && g.shown && g.expanded) {
                    // Stored under the number of the row that the next line adds, which is how
                    // groupFooterValue finds it. A grid without any counted column still gets the
                    // footer row, with empty values.
                    groupTotals_[int(view_.size())] = groupFooters ? values(g.totals) : std::vector<db::Value>(columns_.size());
                    view_.push_back({RowKind::GroupFooter, -1, int(open.size()) - 1, 0, g.key});
                }
                open.pop_back();
            }
        };
        // A group's text is formatted again only when its value changes: the
        // shown text is the value's unless the field has a text hook.
        std::vector<int> fieldOf;
        std::vector<bool> hooked;
        for (GridColumn* g : groups) {
            fieldOf.push_back(g->fieldIndex());
            hooked.push_back(ds->field(g->fieldIndex()).hasGetText());
        }
        std::vector<std::string> texts(groups.size());
        std::vector<std::optional<db::Value>> last(groups.size());
        // Equal neighbouring ids mean that the first group's value has not changed. With a text
        // hook this is not enough, since the hook may give different texts for equal values.
        const bool firstKnown = !firstIds.empty() && !hooked[0];
        view_.reserve(rows.size() + 16);
        for (size_t pos = 0; pos < rows.size(); ++pos) {
            const int r = rows[pos];
            bool formatted = false;
            for (size_t level = 0; level < groups.size(); ++level) {
                if (level == 0 && firstKnown && pos > 0 && firstIds[pos] == firstIds[pos - 1]) continue;
                const db::Value& v = ds->displayValueRef(r, fieldOf[level]);
                // Formatting is the dear part, so it is done for the first row, after a change of
                // value, and for each row where a hook decides the text.
                if (hooked[level] || !last[level] || !(*last[level] == v)) {
                    texts[level] = ds->displayText(r, fieldOf[level]);
                    formatted = true;
                }
                last[level] = v;
            }
            // With no text formatted again every open group goes on.
            size_t same = open.size();
            // Counts the outer groups that go on. With Italy / Rome open, a row of Italy / Milan
            // keeps one level and closes just the city. Texts are compared, so different values
            // shown alike share a group.
            if (formatted)
                for (same = 0; same < open.size() && open[same].text == texts[same];) ++same;
            close(same);
            for (size_t level = open.size(); level < groups.size(); ++level) {
                // The key holds the texts of all levels above as well, so Rome under one country
                // collapses apart from Rome under another. Being text and not a row number, it
                // still fits after the view is rebuilt, and collapsed_ stays valid.
                std::string key =
                    (level ? groupKeys_[size_t(open[level - 1].key)] + '\x1f' : std::string()) + texts[level];
                bool shown = level == 0 || (open[level - 1].shown && open[level - 1].expanded);
                bool expanded = !collapsed_.count(key);
                const int keyIndex = int(groupKeys_.size());
                groupKeys_.push_back(std::move(key));
                // The group row remembers its first data row, from which groupText reads the value
                // to show.
                if (shown) view_.push_back({RowKind::Group, r, int(level), 0, keyIndex});
                open.push_back({texts[level], keyIndex, groupFooters ? footerTotals() : std::vector<FooterTotal>{},
                                shown, expanded});
            }
            // Counted before asking whether the row is shown: collapsing a group changes no total.
            count(totals, r);
            if (groupFooters)
                for (Open& g : open) count(g.totals, r);
            if (open.back().shown && open.back().expanded) {
                view_.push_back({RowKind::Data, r, int(groups.size()), 0, -1});
                addDetails(r);
            }
        }
        // The last groups have no following row to close them, so their footers are added here.
        close(0);
    }
    // The footer of the whole result falls out of the same walk, which is why ensureTotals just
    // asks for the view.
    totals_ = values(totals);
    totalsValid_ = true;
    // Added after the groups were closed and the totals taken: the new record belongs to no group
    // and is not counted yet.
    if (inserting >= 0) view_.push_back({RowKind::Data, inserting, 0, 0, -1});
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i].kind == RowKind::Data) rowOfData_[size_t(view_[i].dataRow)] = int(i);
}

// In grid mode these are the rows read so far, and the number grows while scrolling. In the other
// mode this may build the view.
int DataGrid::rowCount() const {
    if (!linkActive()) return 0;
    return gridMode_ ? dataSet()->displayRowCount() : int(viewRows().size());
}

// A row outside the list also answers Data. Whoever needs a real record must check dataRow for -1
// as well.
DataGrid::RowKind DataGrid::rowKind(int row) const {
    if (gridMode_ || row < 0) return RowKind::Data;
    const auto& v = viewRows();
    return row < int(v.size()) ? v[size_t(row)].kind : RowKind::Data;
}

// From a view row to the dataset's display row; -1 for group, footer, title and detail rows and
// for numbers out of range.
int DataGrid::dataRow(int row) const {
    if (!linkActive() || row < 0) return -1;
    if (gridMode_) return row < dataSet()->displayRowCount() ? row : -1;
    const auto& v = viewRows();
    return row < int(v.size()) && v[size_t(row)].kind == RowKind::Data ? v[size_t(row)].dataRow : -1;
}

// The reverse of dataRow, with -1 for a record the view hides.
int DataGrid::rowOfDataRow(int d) const {
    if (d < 0 || !linkActive()) return -1;
    if (gridMode_) return d;
    // Called just to have the view built, since rowOfData_ is filled along with it.
    viewRows();
    return d < int(rowOfData_.size()) ? rowOfData_[size_t(d)] : -1;
}

int DataGrid::groupLevel(int row) const {
    if (gridMode_ || row < 0) return 0;
    const auto& v = viewRows();
    return row < int(v.size()) ? v[size_t(row)].level : 0;
}

bool DataGrid::rowExpanded(int row) const {
    if (rowKind(row) != RowKind::Group) return false;
    return !collapsed_.count(groupKeys_[size_t(viewRows()[size_t(row)].key)]);
}

void DataGrid::setRowExpanded(int row, bool expanded) {
    if (rowKind(row) != RowKind::Group) return;
    // A copy, because the rebuild below empties groupKeys_; the key is then needed to find the
    // group again.
    std::string key = groupKeys_[size_t(viewRows()[size_t(row)].key)];
    if (expanded == !collapsed_.count(key)) return;
    if (expanded) collapsed_.erase(key);
    else collapsed_.insert(key);
    invalidateView();
    // The group row keeps the focus.
    const auto& v = viewRows();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].kind == RowKind::Group && groupKeys_[size_t(v[i].key)] == key) focusedGroupRow_ = int(i);
    scrollToFocused();
    changed(Change::Items);
}

void DataGrid::expandAll() {
    collapsed_.clear();
    invalidateView();
    changed(Change::Items);
}

void DataGrid::collapseAll() {
    // The view lists just the groups whose parents are open, so a group inside an already
    // collapsed one keeps its own state and shows it when the parent is opened.
    for (const ViewRow& r : viewRows())
        if (r.kind == RowKind::Group) collapsed_.insert(groupKeys_[size_t(r.key)]);
    invalidateView();
    focusedGroupRow_ = -1;
    changed(Change::Items);
}

int DataGrid::focusedDataRow() const { return linkActive() ? dataSet()->displayRowOfCurrent() : -1; }

// A focused group row comes first, then a focused detail record, then the dataset's current
// record. The result is -1 when that record is hidden by a filter or a collapsed group. A group
// row is remembered by number, a detail row by its record's id.
int DataGrid::focusedRow() const {
    if (!linkActive()) return -1;
    if (gridMode_) return dataSet()->displayRowOfCurrent();
    if (focusedGroupRow_ >= 0 && focusedGroupRow_ < rowCount()) return focusedGroupRow_;
    if (focusedDetail_)
        if (int r = detailViewRow(focusedDetail_); r >= 0) return r;
    return rowOfDataRow(focusedDataRow());
}

// Moves the focus and, for data and detail rows, the dataset with it. Whatever is being edited is
// finished first, and a refused value or record raises with the focus unmoved. After that the kind
// of row decides: titles are passed over, detail rows first move to their master, group and footer
// rows take the focus without touching the dataset.
void DataGrid::setFocusedRow(int row) {
    db::DataSet* ds = dataSet();
    if (!linkActive() || row < 0 || row >= rowCount()) return;
    int cur = focusedRow();
    if (row == cur) return;
    if (editorMode_) commitEditor();
    if (ds->editing()) {
        // A new record nobody has typed into is dropped without a trace, and so is an edit without
        // changes. Anything modified is posted.
        if (ds->state() == db::DataSetState::Insert && !ds->modified()) ds->cancel();
        else if (ds->modified()) ds->postFromControl();
        else ds->cancel();
        // Cancelling or posting can take a row out of the list, so the target is brought back into
        // range.
        if (row >= rowCount()) row = rowCount() - 1;
    }
    if (rowKind(row) == RowKind::DetailTitle) {
        // The title is passed over: down to the level's first record (or the
        // next row when it has none), up to its master row.
        const int master = masterRow(row);
        if (row > cur && row + 1 < rowCount()) row = row + 1;
        else row = master;
        if (row == cur || row < 0) return;
        if (rowKind(row) == RowKind::DetailTitle) return;
    }
    if (rowKind(row) == RowKind::Detail) {
        // Remembered as a bookmark before the master moves: the move can rebuild the view, and
        // then the row number no longer names this record.
        const db::Bookmark record = detailRecord(row);
        const int master = masterRow(row);
        // Tells linkChanged that the coming scroll of the master is part of this move and not one
        // from outside. It is reset on an exception too, or later moves would be mistaken.
        movingToDetail_ = true;
        try {
            if (master != focusedRow()) setFocusedRow(master);
        } catch (...) {
            movingToDetail_ = false;
            throw;
        }
        movingToDetail_ = false;
        focusedGroupRow_ = -1;
        focusedDetail_ = record.id;
        // The detail dataset follows when its view holds the record (it may
        // follow the master row itself, which has just moved).
        if (db::DataSet* dds = detailDataSet(); dds && dds->bookmark() != record && dds->bookmarkValid(record))
            dds->gotoBookmark(record);
        scrollToFocused();
        changed(Change::ItemIndex);
        return;
    }
    focusedDetail_ = 0;
    // Group and footer rows belong to the view alone, so the dataset stays on its record.
    if (rowKind(row) != RowKind::Data) {
        focusedGroupRow_ = row;
        scrollToFocused();
        changed(Change::ItemIndex);
        return;
    }
    int target = dataRow(row);
    int from = focusedDataRow();
    bool wasGroup = focusedGroupRow_ >= 0;
    focusedGroupRow_ = -1;
    // The dataset moves by a distance. Without a current row the count starts from 0, so target 4
    // means moving by 4.
    if (target != from) ds->moveBy(target - std::max(from, 0));
    // A real move reports back through the link, which scrolls and notifies. When the dataset was
    // already on the record, or a group row had the focus, it is done here.
    if (wasGroup || target == from) {
        scrollToFocused();
        changed(Change::ItemIndex);
    }
}

// Says whether there was anywhere to go, which the Down key uses to decide on appending a record.
// In grid mode the dataset does the moving and may read further rows; otherwise the target is kept
// inside the view.
bool DataGrid::moveRow(int distance) {
    if (!linkActive() || distance == 0) return false;
    int cur = focusedRow();
    if (gridMode_) {
        db::DataSet* ds = dataSet();
        if (ds->editing() && ds->modified()) ds->postFromControl();
        return ds->moveBy(distance) != 0;
    }
    // Without a focused row (-1), one step down leads to row 0. A page step near the end stops at
    // the last row.
    int target = std::clamp(cur + distance, 0, std::max(0, rowCount() - 1));
    if (target == cur) return false;
    setFocusedRow(target);
    return true;
}

void DataGrid::setFocusedColumn(int col) {
    if (col < 0 || col >= int(columns_.size()) || col == focusedColumn_) return;
    // Committed while focusedColumn_ still names the editor's column. If the field refuses the
    // value this raises, and the focus stays in the cell.
    if (editorMode_) commitEditor();
    focusedColumn_ = col;
    if (searching_) endSearch();
    scrollToFocused();
    changed(Change::State);
    if (OnColumnEnter) OnColumnEnter(this);
}

GridColumn* DataGrid::selectedColumn() const {
    return focusedColumn_ >= 0 && focusedColumn_ < int(columns_.size()) ? columns_[size_t(focusedColumn_)] : nullptr;
}

db::Value DataGrid::cellValue(int row, int col) const {
    if (col < 0 || col >= int(columns_.size())) return db::Value::null();
    int d = dataRow(row);
    int fi = columns_[size_t(col)]->fieldIndex();
    if (d < 0 || fi < 0) return db::Value::null();
    return dataSet()->displayValue(d, fi);
}

std::string DataGrid::cellHint(int row, int col) const {
    if (!cellHints_ || col < 0 || col >= columnCount() || rowKind(row) != RowKind::Data) return {};
    return cellText(row, col);
}

std::string DataGrid::titleHint(int col) const { return col >= 0 && col < columnCount() ? column(col)->hint() : std::string(); }

std::string DataGrid::cellText(int row, int col) const {
    if (!linkActive() || col < 0 || col >= int(columns_.size())) return {};
    const GridColumn& c = *columns_[size_t(col)];
    std::string text;
    RowKind kind = rowKind(row);
    // Group footers return here, so OnGetCellText is not asked about them.
    if (kind == RowKind::GroupFooter) {
        db::Value v = groupFooterValue(row, col);
        if (!v.isNull()) text = c.footerFormat() + numberText(v, c.field());
        return text;
    }
    int d = dataRow(row);
    int fi = c.fieldIndex();
    if (d >= 0 && fi >= 0) {
        if (c.isImageCombo()) {
            const ImageComboItem* item = c.imageItemOf(dataSet()->displayValue(d, fi));
            // A value without a matching item shows as empty and not as its raw text.
            text = item ? item->description : std::string();
        } else if (c.isPicture()) {
            // A picture has no text of its own.
        } else {
            text = dataSet()->displayText(d, fi);
        }
    }
    // Has the last word on a data row's text, also for pictures and for columns without a field.
    if (OnGetCellText && kind == RowKind::Data) OnGetCellText(c, row, text);
    return text;
}

std::string DataGrid::groupText(int row) const {
    if (rowKind(row) != RowKind::Group) return {};
    const ViewRow& v = viewRows()[size_t(row)];
    // Chosen and ordered exactly as in buildView, because the row's level is an index into this
    // list; the two must be kept in step. The result reads like "City: Rome".
    std::vector<GridColumn*> groups;
    for (GridColumn* c : columns_)
        if (c->groupIndex() >= 0 && c->fieldIndex() >= 0) groups.push_back(c);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const GridColumn* a, const GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
    if (v.level >= int(groups.size())) return {};
    GridColumn* g = groups[size_t(v.level)];
    return g->title() + ": " + dataSet()->displayText(v.dataRow, g->fieldIndex());
}

// Laid on in layers: the grid, then the column, then the mark, then the event handler. A selected
// cell is just flagged here; drawCell puts the highlight colours on top.
CellStyle DataGrid::cellStyle(int row, int col) const {
    CellStyle s;
    s.font = font();
    s.background = color();
    if (col >= 0 && col < int(columns_.size())) {
        const GridColumn& c = *columns_[size_t(col)];
        if (c.color() != color::Default) s.background = c.color();
        if (c.hasFont()) s.font = c.font();
    }
    // With row selection the whole focused row counts as selected, otherwise just the cell in the
    // focused column.
    s.selected = row == focusedRow() && (rowSelect_ || col == focusedColumn_);
    if (multiSelect_ && !marks_.empty() && isRowMarked(row)) {
        s.background = color::Highlight;
        s.font.color = color::HighlightText;
    }
    if (OnGetCellStyle && col >= 0 && col < int(columns_.size())) OnGetCellStyle(*columns_[size_t(col)], row, s);
    return s;
}

int DataGrid::cellImageIndex(int row, int col) const {
    if (col < 0 || col >= int(columns_.size()) || rowKind(row) != RowKind::Data) return -1;
    const GridColumn& c = *columns_[size_t(col)];
    int index = -1;
    if (c.isImageCombo())
        if (const ImageComboItem* item = c.imageItemOf(cellValue(row, col))) index = item->imageIndex;
    // Asked for each data cell and not just for image combos, so a handler can put a picture into
    // any column; -1 means none.
    if (OnGetImageIndex) OnGetImageIndex(c, row, index);
    return index;
}

int DataGrid::indicatorImageIndex(int row) const {
    int index = -1;
    if (OnGetIndicatorImage && rowKind(row) == RowKind::Data) OnGetIndicatorImage(row, index);
    return index;
}

// Gathers all a presenter needs to paint one cell. Group rows carry one text, whatever the column.
// For the rest the kind of column decides between picture, check box, image and text, and
// OnDrawCell can change the finished result.
GridCell DataGrid::drawCell(int row, int col) const {
    GridCell cell;
    cell.row = row;
    cell.column = col;
    cell.kind = rowKind(row);
    cell.style = cellStyle(row, col);
    cell.focused = row == focusedRow() && col == focusedColumn_;
    if (cell.kind == RowKind::Group) {
        cell.groupLevel = groupLevel(row);
        cell.text = groupText(row);
        cell.style.font.bold = true;
    } else if (col >= 0 && col < int(columns_.size())) {
        const GridColumn& c = *columns_[size_t(col)];
        cell.alignment = c.alignment();
        if (cell.kind == RowKind::GroupFooter) {
            cell.text = cellText(row, col);
            cell.alignment = c.footerAlignment();
            cell.style.background = color::BtnFace;
        } else if (c.isPicture()) {
            db::Value v = cellValue(row, col);
            cell.picture = v.is<db::Blob>() ? v.get<db::Blob>().bytes : v.isNull() ? std::string() : v.asString();
        } else if (c.isCheckBox()) {
            db::Value v = cellValue(row, col);
            bool on = false;
            // Real booleans are used as they are, anything else is compared by text with the
            // column's checked value. Null shows as unchecked.
            if (!v.isNull()) on = v.is<bool>() ? v.get<bool>() : sameName(db::valueText(v), c.checkedValue());
            // The two pictures lie side by side: with index 4, checked takes 4 and unchecked 5.
            if (c.checkBoxImageIndex() >= 0) cell.imageIndex = c.checkBoxImageIndex() + (on ? 0 : 1);
            else cell.checkBox = on ? CheckState::Checked : CheckState::Unchecked;
        } else {
            cell.imageIndex = cellImageIndex(row, col);
            // An image stands in for the text unless the column asks for both.
            if (cell.imageIndex < 0 || c.showDescriptions()) cell.text = cellText(row, col);
            if (c.isImageCombo() && c.showDescriptions()) cell.alignment = Alignment::Left;
        }
        // Tells how much of the focused cell's text the search has matched, in characters and not
        // in bytes.
        if (searching_ && col == searchColumn_ && row == focusedRow() && !searchText_.empty())
            cell.matchLength = int(utf8Length(searchText_));
    }
    // Applied after OnGetCellStyle, so the highlight replaces colours set there; OnDrawCell can
    // still change them.
    if (cell.style.selected && cell.kind != RowKind::GroupFooter) {
        cell.style.background = color::Highlight;
        cell.style.font.color = color::HighlightText;
    }
    if (OnDrawCell) OnDrawCell(*this, cell);
    return cell;
}

// --- detail level ---------------------------------------------------------------

void DataGrid::setDetailLevel(db::DataSource* source, std::string masterFields, std::string detailFields,
                              std::string caption) {
    if (!detailLink_) detailLink_ = std::make_unique<DetailLink>(this);
    masterFields_ = std::move(masterFields);
    detailFields_ = std::move(detailFields);
    detailCaption_ = std::move(caption);
    // The open keys were made from the former fields and mean nothing for the new ones. They are
    // cleared before the source is set, because the link may report at once.
    detailOpen_.clear();
    focusedDetail_ = 0;
    detailLink_->setDataSource(source);
    detailChanged(Change::Structure);
}

void DataGrid::addDetailColumn(std::string fieldName, std::string title, int width) {
    detailColumns_.push_back({std::move(fieldName), std::move(title), width});
    changed(Change::Structure);
}

bool DataGrid::hasDetailLevel() const { return detailLink_ && detailLink_->dataSource(); }

db::DataSet* DataGrid::detailDataSet() const {
    return detailLink_ && detailLink_->active() ? detailLink_->dataSet() : nullptr;
}

// Each field's text is followed by a separator, so the pairs 1, 23 and 12, 3 give different keys.
// Missing fields count as empty. buildView makes the same key from the detail side.
std::string DataGrid::masterKeyOf(int d) const {
    db::DataSet* ds = dataSet();
    std::string key;
    for (const std::string& f : db::splitFieldNames(masterFields_)) {
        const int fi = ds ? ds->fieldIndex(f) : -1;
        key += (fi < 0 || d < 0 ? std::string() : db::valueText(ds->displayValueRef(d, fi))) + '\x1f';
    }
    return key;
}

bool DataGrid::detailExpanded(int row) const {
    const int d = dataRow(row);
    return hasDetailLevel() && d >= 0 && detailOpen_.count(masterKeyOf(d));
}

void DataGrid::setDetailExpanded(int row, bool expanded) {
    const int d = dataRow(row);
    if (!hasDetailLevel() || gridMode_ || d < 0) return;
    // Open levels are remembered by key, so master rows with equal key values open and close
    // together, and they stay open when the rows are sorted anew.
    const std::string key = masterKeyOf(d);
    if (expanded == bool(detailOpen_.count(key))) return;
    if (expanded) {
        detailOpen_.insert(key);
    } else {
        detailOpen_.erase(key);
        // A detail row of the closed level leaves the focus to its master row.
        if (focusedDetail_ && masterRow(focusedRow()) == row) focusedDetail_ = 0;
    }
    // Dropped after the focus was checked, since that check reads the row numbers of the old view.
    invalidateView();
    scrollToFocused();
    changed(Change::Items);
}

int DataGrid::masterRow(int row) const {
    const RowKind kind = rowKind(row);
    if (kind != RowKind::Detail && kind != RowKind::DetailTitle) return -1;
    return rowOfDataRow(viewRows()[size_t(row)].dataRow);
}

// Gives a bookmark, which still names the record when the view has been rebuilt and its rows have
// new numbers.
db::Bookmark DataGrid::detailRecord(int row) const {
    db::DataSet* dds = detailDataSet();
    if (!dds || rowKind(row) != RowKind::Detail) return {};
    return dds->storedBookmark(viewRows()[size_t(row)].key);
}

// Finds the record just under the current master row, because the same detail record can be listed
// under several masters with equal keys. -1 means its level is closed or the record is gone.
int DataGrid::detailViewRow(uint64_t id) const {
    db::DataSet* dds = detailDataSet();
    if (!dds || gridMode_ || !linkActive()) return -1;
    const int current = focusedDataRow();
    const auto& v = viewRows();
    auto holds = [&](size_t i) {
        return v[i].kind == RowKind::Detail && v[i].dataRow == current && dds->storedBookmark(v[i].key).id == id;
    };
    // Every cell drawn asks for the focused row: the last answer is tried first.
    if (detailRowSeen_ >= 0 && size_t(detailRowSeen_) < v.size() && holds(size_t(detailRowSeen_))) return detailRowSeen_;
    for (size_t i = 0; i < v.size(); ++i)
        if (holds(i)) return detailRowSeen_ = int(i);
    return -1;
}

std::string DataGrid::detailText(int row, int detailColumn) const {
    if (detailColumn < 0 || detailColumn >= int(detailColumns_.size())) return {};
    const DetailColumn& c = detailColumns_[size_t(detailColumn)];
    const RowKind kind = rowKind(row);
    if (kind == RowKind::DetailTitle) return c.title;
    db::DataSet* dds = detailDataSet();
    if (!dds || kind != RowKind::Detail) return {};
    return dds->storedText(viewRows()[size_t(row)].key, dds->fieldIndex(c.fieldName));
}

CellStyle DataGrid::detailCellStyle(int row, int detailColumn) const {
    CellStyle s;
    s.font = font();
    s.background = color();
    if (rowKind(row) == RowKind::DetailTitle) {
        s.background = color::BtnFace;
        s.font.bold = true;
    } else if (row == focusedRow()) {
        s.selected = true;
        s.background = color::Highlight;
        s.font.color = color::HighlightText;
    }
    if (OnGetDetailCellStyle) OnGetDetailCellStyle(row, detailColumn, s);
    return s;
}

// Rebuilds the view when the detail data may have changed the rows shown. A scroll of the detail
// dataset, grid mode, or no open level leaves the rows alone, and a repaint is enough.
void DataGrid::detailChanged(Change what) {
    db::DataSet* dds = detailDataSet();
    if (what == Change::Structure && dds && !dds->allFetched()) {
        // Every record of the detail dataset may belong to a master row.
        dds->fetchAllRows();
    }
    if (what == Change::ItemIndex || gridMode_ || detailOpen_.empty()) {
        changed(Change::State);
        return;
    }
    invalidateView();
    changed(Change::Items);
}

// --- marks -------------------------------------------------------------------

void DataGrid::setKeyFieldName(std::string n) {
    keyFieldName_ = std::move(n);
    changed(Change::State);
}

// The value a row is marked by. Null means the row cannot be marked: it is no data row, its key is
// null, or there is no key field and it is not the current record.
db::Value DataGrid::rowKey(int row) const {
    int d = dataRow(row);
    if (d < 0) return db::Value::null();
    db::DataSet* ds = dataSet();
    int fi = ds->fieldIndex(keyFieldName_);
    if (fi >= 0) return ds->displayValue(d, fi);
    // Without a key field only the current row is known, by its bookmark.
    if (d == focusedDataRow()) return db::Value(static_cast<long long>(ds->bookmark().id));
    return db::Value::null();
}

// Goes through the view, so a current record hidden by a filter or a collapsed group has no key
// here.
db::Value DataGrid::currentKey() const { return rowKey(rowOfDataRow(focusedDataRow())); }

bool DataGrid::isKeyMarked(const db::Value& key) const { return !key.isNull() && marks_.count(key) > 0; }

bool DataGrid::isRowMarked(int row) const {
    if (marks_.empty()) return false;
    return isKeyMarked(rowKey(row));
}

bool DataGrid::isCurrentMarked() const { return isKeyMarked(currentKey()); }

// marks_ answers quickly whether a key is marked, and markOrder_ keeps the order of marking; the
// two must hold the same keys. Null keys and marks that change nothing return before
// OnMarksChanged is raised.
void DataGrid::setKeyMarked(const db::Value& key, bool marked) {
    if (key.isNull() || marked == isKeyMarked(key)) return;
    if (marked) {
        marks_.insert(key);
        markOrder_.push_back(key);
    } else {
        marks_.erase(key);
        markOrder_.erase(std::find(markOrder_.begin(), markOrder_.end(), key));
    }
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

void DataGrid::markCurrent(bool marked) { setKeyMarked(currentKey(), marked); }

void DataGrid::toggleCurrentMark() { markCurrent(!isCurrentMarked()); }

void DataGrid::clearMarks() {
    if (marks_.empty()) return;
    marks_.clear();
    markOrder_.clear();
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

void DataGrid::markAll() {
    marks_.clear();
    markOrder_.clear();
    // All rows are loaded first, so that in grid mode the loop reaches records not yet read. In
    // the other mode just the rows of the view are marked, without those filtered out or inside
    // collapsed groups.
    loadAllRows();
    for (int r = 0, n = rowCount(); r < n; ++r)
        if (db::Value k = rowKey(r); !k.isNull() && marks_.insert(k).second) markOrder_.push_back(k);
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

std::vector<db::Value> DataGrid::markedKeys() const { return markOrder_; }

// --- sorting -------------------------------------------------------------------

std::vector<GridColumn*> DataGrid::sortedColumns() const { return sortOrder_; }

int DataGrid::sortColumn() const { return sortOrder_.empty() ? -1 : sortOrder_.front()->index(); }

bool DataGrid::sortDescending() const {
    return !sortOrder_.empty() && sortOrder_.front()->sortOrder() == SortOrder::Descending;
}

void DataGrid::clearSorting() {
    // Walks a copy, because setSortOrder(None) erases the column from the list being walked.
    for (GridColumn* c : std::vector<GridColumn*>(sortOrder_)) c->setSortOrder(SortOrder::None);
    applySort();
}

// Puts the sort marks into effect: in grid mode the dataset reorders itself, otherwise the view is
// rebuilt and the dataset keeps its own order.
void DataGrid::applySort() {
    if (gridMode_) {
        if (linkActive()) sortDataSet(sortOrder_);
    } else {
        invalidateView();
        focusedGroupRow_ = -1;
        scrollToFocused();
    }
    changed(Change::Structure);
}

// Builds a list such as "City;Amount DESC", by rank. Columns without a field are left out, and
// without any sort column the dataset gets an empty list.
void DataGrid::sortDataSet(const std::vector<GridColumn*>& columns) {
    std::string names;
    for (GridColumn* c : columns) {
        if (!c->field()) continue;
        if (!names.empty()) names += ';';
        names += c->fieldName();
        if (c->sortOrder() == SortOrder::Descending) names += " DESC";
    }
    dataSet()->setIndexFieldNames(names);
}

void DataGrid::titleClick(int col, ShiftState shift) {
    if (col < 0 || col >= int(columns_.size())) return;
    GridColumn& c = *columns_[size_t(col)];
    // Raised before the checks, so a click is reported even for a column that cannot be sorted.
    if (OnTitleClick) OnTitleClick(this, c);
    if (!linkActive() || !c.field()) return;
    if (editorMode_) commitEditor();
    // The marks before the click come back when the sort is refused.
    std::vector<std::pair<GridColumn*, SortOrder>> before;
    for (GridColumn* s : sortOrder_) before.emplace_back(s, s->sortOrder());
    ShiftState m = shift::keys(shift);
    auto reversed = [](SortOrder o) { return o == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending; };
    // Ctrl takes the column into the sort or out of it. Shift adds it or reverses it. Both leave
    // the other sort columns as they are.
    if (m & shift::Ctrl) {
        c.setSortOrder(c.sortOrder() == SortOrder::None ? SortOrder::Ascending : SortOrder::None);
    } else if (m & shift::Shift) {
        c.setSortOrder(c.sortOrder() == SortOrder::None ? SortOrder::Ascending : reversed(c.sortOrder()));
    } else {
        // Sorted by A, a click on B gives B ascending, and another click gives B descending.
        // Sorted by A and B, a click on A gives A alone, ascending. It is worked out before the
        // loop empties the list it looks at.
        SortOrder next = sortOrder_.size() == 1 && sortOrder_.front() == &c ? reversed(c.sortOrder()) : SortOrder::Ascending;
        for (GridColumn* s : std::vector<GridColumn*>(sortOrder_))
            if (s != &c) s->setSortOrder(SortOrder::None);
        c.setSortOrder(next);
    }
    bool allow = true;
    // Asked when the new marks are already set, so the handler sees the sort as it would be.
    if (OnSort) OnSort(this, c, c.sortOrder() == SortOrder::Descending, allow);
    if (!allow) {
        // Clearing everything first and adding again in the old order restores the ranks as well
        // as the directions.
        for (GridColumn* s : std::vector<GridColumn*>(sortOrder_)) s->setSortOrder(SortOrder::None);
        for (auto& [s, o] : before) s->setSortOrder(o);
        changed(Change::Structure);
        return;
    }
    applySort();
}

// --- footer ---------------------------------------------------------------------

void DataGrid::ensureTotals() const {
    if (totalsValid_) return;
    totals_.assign(columns_.size(), {});
    if (!linkActive()) {
        totalsValid_ = true;
        return;
    }
    if (!gridMode_) {
        viewRows();  // counts them
        if (totalsValid_) return;
        totalsValid_ = true;
        return;
    }
    // Set before the dataset is asked, so that a failing query is not repeated at every paint; the
    // totals then stay null until something invalidates them.
    totalsValid_ = true;
    std::vector<db::AggregateAsk> asks;
    std::vector<std::pair<size_t, size_t>> where;  // column -> first ask
    for (size_t c = 0; c < columns_.size(); ++c) {
        FooterKind k = columns_[c]->footerKind();
        int fi = columns_[c]->fieldIndex();
        if (k == FooterKind::None || fi < 0) continue;
        where.emplace_back(c, asks.size());
        // An average needs two answers, so later columns no longer line up with their asks: for
        // Sum, Average, Count the asks are Sum, Sum, Count, Count, and the columns start at 0, 1
        // and 3.
        switch (k) {
        case FooterKind::Sum: asks.push_back({db::AggregateKind::Sum, fi}); break;
        case FooterKind::Count: asks.push_back({db::AggregateKind::Count, fi}); break;
        case FooterKind::Min: asks.push_back({db::AggregateKind::Min, fi}); break;
        case FooterKind::Max: asks.push_back({db::AggregateKind::Max, fi}); break;
        case FooterKind::Average:
            asks.push_back({db::AggregateKind::Sum, fi});
            asks.push_back({db::AggregateKind::Count, fi});
            break;
        case FooterKind::None: break;
        }
    }
    if (asks.empty()) return;
    std::vector<db::Value> values = dataSet()->aggregates(asks);
    for (auto [c, a] : where) {
        if (columns_[c]->footerKind() != FooterKind::Average) {
            totals_[c] = values[a];
            continue;
        }
        const db::Value& sum = values[a];
        int64_t count = values[a + 1].isNull() ? 0 : values[a + 1].asInt64();
        // Without rows or without a sum the average stays null, which also keeps averageOf from
        // dividing by zero.
        if (count && !sum.isNull())
            totals_[c] = averageOf(sum, count);
    }
}

db::Value DataGrid::footerValue(int col) const {
    if (!linkActive() || col < 0 || col >= int(columns_.size())) return db::Value::null();
    ensureTotals();
    return size_t(col) < totals_.size() ? totals_[size_t(col)] : db::Value::null();
}

std::string DataGrid::footerText(int col) const {
    db::Value v = footerValue(col);
    if (v.isNull()) return {};
    const GridColumn& c = *columns_[size_t(col)];
    // The footer format is put in front of the value as a plain prefix. A count is shown without
    // the field's format, or three orders could read like an amount of money. A null total shows
    // nothing, not even the prefix.
    return c.footerFormat() + (c.footerKind() == FooterKind::Count ? db::valueText(v) : numberText(v, c.field()));
}

db::Value DataGrid::groupFooterValue(int row, int col) const {
    if (rowKind(row) != RowKind::GroupFooter) return db::Value::null();
    auto it = groupTotals_.find(row);
    if (it == groupTotals_.end() || col < 0 || size_t(col) >= it->second.size()) return db::Value::null();
    return it->second[size_t(col)];
}

// --- editing -----------------------------------------------------------------

Control* DataGrid::editor() const {
    // The editor sits two levels down: the site holds a container, and the container holds the
    // editor.
    if (!editorMode_ || !site_ || site_->children().empty()) return nullptr;
    Control* holder = site_->children().front();
    return holder->children().empty() ? nullptr : holder->children().front();
}

bool DataGrid::allowEditor(GridColumn& column) {
    bool allow = true;
    if (OnShowEditor) OnShowEditor(this, column, allow);
    return allow;
}

// Opens an editor over the focused cell, or does nothing when the grid, the column, the field or
// the dataset does not allow it, when the row is no data row, or when the handler refuses. Callers
// therefore have to ask editor() whether one came.
void DataGrid::showEditor() {
    if (editorMode_) return;
    GridColumn* c = selectedColumn();
    db::Field* f = c ? c->field() : nullptr;
    db::DataSet* ds = dataSet();
    if (!f || readOnly_ || !editing_ || c->readOnly() || f->readOnly() || !c->visible()) return;
    if (f->kind() == db::FieldKind::Calculated || !ds->canModify()) return;
    if (rowKind(focusedRow()) != RowKind::Data) return;
    if (!allowEditor(*c)) return;
    if (searching_) endSearch();
    if (!site_) {
        // Made at the first edit and kept; between edits it is hidden, and just its contents
        // change.
        site_ = make<GridSite>();
        site_->setParent(this);
    }
    auto* holder = make<GridEditContainer>();
    holder->setParent(site_);
    Control* e = makeGridEditor(*this, *c, *holder);
    // Set before placing, because placeEditor does nothing outside editor mode. The editor gets
    // its bounds before the site is shown.
    editorMode_ = true;
    placeEditor();
    site_->setVisible(true);
    changed(Change::State);
    // On a form that cannot take the focus the editor stays unfocused, and defaultKeyDown and
    // defaultKeyPress hand it the keys.
    if (Form* form = this->form(); form && e->canFocus()) {
        // The focus goes from the grid to its own editor; doExit sees this flag and does not take
        // that for leaving the grid.
        showingEditor_ = true;
        try {
            e->setFocus();
        } catch (...) {
            showingEditor_ = false;
            throw;
        }
        showingEditor_ = false;
    }
}

void DataGrid::placeEditor() {
    if (!site_ || !editorMode_) return;
    // A cell scrolled off the screen gives an empty rectangle, so the editor shrinks away while
    // the edit goes on, and comes back with the cell.
    Rect r = cellRect(focusedRow(), focusedColumn_);
    site_->setBounds(r);
    for (Control* holder : site_->children()) {
        holder->setBounds(0, 0, r.width, r.height);
        for (Control* e : holder->children()) e->setBounds(0, 0, r.width, r.height);
    }
}

void DataGrid::hideEditor() {
    // Moving the focus away below makes the editor exit, which comes back to the grid. The flag
    // stops that second way in here and in editorExited.
    if (!editorMode_ || hidingEditor_) return;
    hidingEditor_ = true;
    Watch<DataGrid> self(this);
    try {
        Control* e = editor();
        // The focus is taken back just when the editor has it; if the user is already elsewhere it
        // stays there.
        if (Form* form = this->form(); form && e && form->activeControl() == e) {
            if (canFocus()) setFocus();
            else form->setActiveControl(nullptr);
        }
    } catch (...) {
        hidingEditor_ = false;
        throw;
    }
    hidingEditor_ = false;
    editorMode_ = false;
    if (site_) {
        site_->setVisible(false);
        // Walks a copy, since a freed container leaves the site's list of children.
        for (Control* holder : std::vector<Control*>(site_->children())) holder->free();
    }
    changed(Change::State);
}

// Writes the typed value to the field and closes the editor. The record itself is not posted here.
void DataGrid::commitEditor() {
    if (!editorMode_) return;
    // A value the field refuses raises here and keeps the editor.
    if (auto* e = dynamic_cast<GridEditorControl*>(editor())) e->writeValue();
    hideEditor();
}

void DataGrid::cancelEditor() {
    if (!editorMode_) return;
    // The old value is put back before hideEditor moves the focus away.
    if (auto* e = dynamic_cast<GridEditorControl*>(editor())) e->restoreValue();
    hideEditor();
}

void DataGrid::editorExited() {
    if (hidingEditor_ || !editorMode_) return;
    // The focus went to another control: the editor has written its text.
    editorMode_ = false;
    if (site_) {
        site_->setVisible(false);
        Watch<GridSite> s(site_);
        // Not freed inside its own exit: on the next message.
        app().post([this, s, self = Watch<DataGrid>(this)] {
            // By the time this runs the grid or the site may be gone, or a new editor may be open,
            // whose container must stay.
            if (!self.get() || !s.get() || editorMode_) return;
            for (Control* holder : std::vector<Control*>(s->children())) holder->free();
        });
    }
    changed(Change::State);
}

// Keys that the editor leaves to the grid. Each of them ends the edit, Escape by dropping the text
// and the others by writing it, and true reports the key as used.
bool DataGrid::editorKey(KeyCode key, ShiftState shift) {
    Watch<DataGrid> self(this);
    switch (key) {
    case vk::Escape:
        cancelEditor();
        return true;
    case vk::Return:
        commitEditor();
        return true;
    case vk::Tab: {
        commitEditor();
        // Writing the value runs event handlers, and one of them may have destroyed the grid.
        if (!self.get()) return true;
        auto cols = visibleColumns();
        auto it = std::find(cols.begin(), cols.end(), selectedColumn());
        bool back = shift::keys(shift) & shift::Shift;
        if (it != cols.end()) {
            // Moves among the visible columns and stops at the first and the last; the row does
            // not change.
            if (back && it != cols.begin()) setFocusedColumn((*(it - 1))->index());
            else if (!back && it + 1 != cols.end()) setFocusedColumn((*(it + 1))->index());
        }
        return true;
    }
    default: {
        commitEditor();
        if (!self.get()) return true;
        // The key goes on to the grid, so Down both commits the cell and moves a row. A copy is
        // passed because defaultKeyDown takes a reference.
        KeyCode k = key;
        defaultKeyDown(k, shift);
        return true;
    }
    }
}

// Writes to the current record and returns whether the field now holds the text or has been given
// it.
bool DataGrid::setCellText(int col, std::string_view text) {
    if (col < 0 || col >= int(columns_.size())) return false;
    db::Field* f = columns_[size_t(col)]->field();
    if (!f || f->readOnly()) return false;
    // An unchanged text does not put the record into edit state, so merely passing through an
    // editor leaves it unmodified.
    if (f->text() == text && !dataSet()->editing()) return true;
    if (!dataSet()->editing()) {
        // Editing starts by itself just when the data source permits it; otherwise the text is
        // refused.
        if (dataSource()->autoEdit()) dataSource()->edit();
        else return false;
    }
    f->setAsString(text);
    return true;
}

// --- incremental search -----------------------------------------------------------

void DataGrid::setSearching(bool on, int column) {
    if (on == searching_) return;
    if (on) {
        if (editorMode_) commitEditor();
        searching_ = true;
        searchText_.clear();
        // A column number out of range means the focused column.
        searchColumn_ = column >= 0 && column < int(columns_.size()) ? column : focusedColumn_;
    } else {
        endSearch();
        return;
    }
    changed(Change::State);
}

void DataGrid::endSearch() {
    searching_ = false;
    searchText_.clear();
    searchColumn_ = -1;
    changed(Change::State);
}

// Looks down from the given row, that row included, for a shown text that begins with the search
// text. Starting at the focused row lets a longer search text stay where it is while it still
// fits. There is no wrapping round to the top.
bool DataGrid::searchFrom(int row, const std::string& text) {
    if (!linkActive() || searchColumn_ < 0 || searchColumn_ >= int(columns_.size())) return false;
    int fi = columns_[size_t(searchColumn_)]->fieldIndex();
    if (fi < 0) return false;
    db::DataSet* ds = dataSet();
    for (int r = std::max(0, row);; ++r) {
        if (r >= rowCount()) {
            if (!gridMode_) return false;
            int before = rowCount();
            // In grid mode the end of the known rows need not be the end of the data: one more is
            // asked for, and the search gives up when none comes.
            ds->ensureRows(before + 1);
            if (rowCount() == before) return false;
        }
        int d = dataRow(r);
        if (d < 0) continue;
        if (!db::startsWithNoCase(ds->displayText(d, fi), text)) continue;
        bool keep = searching_;
        // Copied because text may refer to searchText_ itself, which the move can clear.
        std::string kept = text;
        int col = searchColumn_;
        searching_ = false;  // moving must not end the search
        setFocusedRow(r);
        searching_ = keep;
        searchColumn_ = col;
        searchText_ = kept;
        changed(Change::Data);
        return true;
    }
}

// --- behaviour -------------------------------------------------------------------

bool DataGrid::mouseWheel(int steps, ShiftState) {
    if (!linkActive() || steps == 0) return false;
    // Three rows for each step, positive steps going up. The focus stays on its row, even when
    // that scrolls out of sight.
    setTopRow(topRow_ - 3 * steps);
    return true;
}

void DataGrid::cellClick(int row, int col, ShiftState shift) {
    if (!linkActive()) return;
    // Taken before the focus moves: the first click on a group or picture cell just selects it,
    // the next one opens it. A check box reacts to the first click.
    bool sameCell = row == focusedRow() && col == focusedColumn_;
    if (row != focusedRow()) setFocusedRow(row);
    if (col >= 0) setFocusedColumn(col);
    // Comes after the focus has moved, because the mark goes to the current record.
    if (multiSelect_ && (shift::keys(shift) & shift::Ctrl)) toggleCurrentMark();
    GridColumn* c = selectedColumn();
    // The focus may have ended on another row, for instance after posting the old record changed
    // the list; the box is then left alone.
    if (c && c->isCheckBox() && rowKind(row) == RowKind::Data && focusedRow() == row) {
        showEditor();
        if (auto* box = dynamic_cast<CheckBox*>(editor())) box->toggle();
    } else if (sameCell && rowKind(row) == RowKind::Group) {
        setRowExpanded(row, !rowExpanded(row));
    } else if (sameCell && c && c->isPicture() && rowKind(row) == RowKind::Data) {
        showEditor();
    }
    if (OnCellClick) OnCellClick(this);
}

void DataGrid::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Watch<DataGrid> self(this);
    Control::defaultMouseDown(button, shift, x, y);
    // The inherited part may run a handler that destroys the grid.
    if (!self || button != MouseButton::Left) return;
    GridHit hit = hitAt(x, y);
    if (hit.part == GridHit::Part::Cell) cellClick(hit.row, hit.col, shift);
    else if (hit.part == GridHit::Part::Indicator && linkActive()) setFocusedRow(hit.row);
}

bool DataGrid::defaultMouseWheel(ShiftState shift, int wheelDelta, int, int) {
    // One notch of the wheel is 120. A delta of -240 gives -2 steps and so moves six rows down;
    // less than a notch gives 0 and is reported as not handled.
    int steps = wheelDelta / 120;
    return steps != 0 && mouseWheel(steps, shift);
}

void DataGrid::setMultiSelect(bool v) {
    multiSelect_ = v;
    if (!v) clearMarks();
}

// The key is offered in turn to an unfocused editor, to a running search, to the detail level and
// at last to the grid's own navigation. An earlier stage that uses it returns.
void DataGrid::defaultKeyDown(KeyCode& key, ShiftState shift) {
    db::DataSet* ds = dataSet();
    if (!linkActive()) return;
    ShiftState m = shift::keys(shift);
    if (Control* e = editor(); e && !e->focused()) {
        // The editor is not focused (a form that is not shown): the grid passes the keys on.
        if (isGridEditorKey(*e, key, shift)) editorKey(key, shift);
        else e->keyDown(key, shift);
        return;
    }
    if (searching_) {
        // These keys close the search and do nothing else, so Escape does not also cancel the
        // record.
        if (key == vk::Escape || key == vk::Return || (key == 'F' && m == shift::Ctrl)) {
            endSearch();
            return;
        }
        if (key == vk::Back) {
            // The last character goes and the focus stays on the row found, without a new search.
            if (!searchText_.empty()) popUtf8(searchText_);
            changed(Change::Data);
            return;
        }
        // Ends the search but does not return: the key still moves the focus below.
        if (key == vk::Up || key == vk::Down || key == vk::Prior || key == vk::Next) endSearch();
    }
    bool canModify = !readOnly_ && editing_ && ds->canModify();
    RowKind kind = rowKind(focusedRow());
    if (hasDetailLevel() && !gridMode_) {
        if (kind == RowKind::Data && (key == vk::Right || key == vk::Left) && m == shift::Ctrl) {
            setDetailExpanded(focusedRow(), key == vk::Right);
            return;
        }
        // On a detail row plain Left goes up to the master. Other uses of the two keys are
        // swallowed, so that the focused master column does not move unseen.
        if (kind == RowKind::Detail && (key == vk::Right || key == vk::Left)) {
            if (key == vk::Left && m == shift::None) setFocusedRow(masterRow(focusedRow()));
            return;
        }
    }
    switch (key) {
    case vk::Down:
        if (m & (shift::Ctrl | shift::Alt)) return;
        // Marking before and after the move takes in both the row left and the row reached, so
        // holding Shift marks a whole stretch.
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        // A new record still untouched is not followed by another one.
        if (ds->state() == db::DataSetState::Insert && !ds->modified()) return;
        // The last row: the dataset's end in grid mode, the view's in default mode.
        if (!moveRow(1) && (!gridMode_ || ds->eof()) && canModify && !restrictAppend_) {
            // The record being edited is posted before a new one is begun.
            if (ds->editing()) ds->postFromControl();
            ds->append();
        }
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        break;
    case vk::Up:
        if (m & (shift::Ctrl | shift::Alt)) return;
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        // Going up from an untouched new record throws that record away, and this is the whole
        // move.
        if (ds->state() == db::DataSetState::Insert && !ds->modified()) ds->cancel();
        else moveRow(-1);
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        break;
    case vk::Next: moveRow(visibleRowCount()); break;
    case vk::Prior: moveRow(-visibleRowCount()); break;
    case vk::Home:
        if (m & shift::Ctrl) {
            if (gridMode_) ds->first();
            else setFocusedRow(0);
        } else if (auto cols = visibleColumns(); !cols.empty()) {
            setFocusedColumn(cols.front()->index());
        }
        break;
    case vk::End:
        if (m & shift::Ctrl) {
            if (gridMode_) ds->last();
            else setFocusedRow(rowCount() - 1);
        } else if (auto cols = visibleColumns(); !cols.empty()) {
            setFocusedColumn(cols.back()->index());
        }
        break;
    case vk::Left:
    case vk::Right: {
        if (kind == RowKind::Group) {
            setRowExpanded(focusedRow(), key == vk::Right);
            break;
        }
        if (rowSelect_) break;
        auto cols = visibleColumns();
        auto it = std::find(cols.begin(), cols.end(), selectedColumn());
        // The focused column may be hidden or grouped; the first visible one then takes over.
        if (it == cols.end()) {
            if (!cols.empty()) setFocusedColumn(cols.front()->index());
        } else if (key == vk::Left && it != cols.begin()) {
            setFocusedColumn((*(it - 1))->index());
        } else if (key == vk::Right && it + 1 != cols.end()) {
            setFocusedColumn((*(it + 1))->index());
        }
        break;
    }
    case vk::Insert:
        if (m == shift::None && canModify && !restrictAppend_) ds->insert();
        break;
    case vk::F2:
        if (m == shift::None) showEditor();
        break;
    case vk::Escape:
        if (ds->editing()) ds->cancel();
        break;
    case vk::Space:
        if (multiSelect_ && m == shift::Ctrl) toggleCurrentMark();
        break;
    case 'F':
        if (m == shift::Ctrl) setSearching(true);
        break;
    default: break;
    }
}

void DataGrid::defaultKeyPress(char32_t& ch) {
    if (editorMode_) {
        // The editor is not focused (a form that is not shown): the grid passes the characters.
        if (Control* e = editor()) e->keyPress(ch);
        return;
    }
    if (searching_) {
        // Control characters add nothing to the search text.
        if (ch < 32) return;
        std::string next = searchText_;
        appendUtf8(next, ch);
        // A character that leads to no match is dropped: the text found so far and the focused row
        // stay.
        if (searchFrom(focusedRow(), next)) searchText_ = next;
        changed(Change::Data);
        return;
    }
    if (ch < 32) return;
    RowKind kind = rowKind(focusedRow());
    if (kind == RowKind::Group) {
        if (ch == '+' || ch == '-') setRowExpanded(focusedRow(), ch == '+');
        return;
    }
    if (kind == RowKind::Detail || kind == RowKind::DetailTitle) {
        // A detail row is not typed into: "-" closes its level.
        if (ch == '-') {
            const int master = masterRow(focusedRow());
            setFocusedRow(master);
            setDetailExpanded(master, false);
        }
        return;
    }
    GridColumn* c = selectedColumn();
    if (kind == RowKind::Data && (ch == '+' || ch == '-') && hasDetailLevel() && !gridMode_) {
        // A master row that is not typed into opens and closes its level.
        db::Field* f = c ? c->field() : nullptr;
        const bool typed = !readOnly_ && editing_ && c && !c->readOnly() && f && !f->readOnly() &&
                           dataSet()->canModify();
        if (!typed) {
            setDetailExpanded(focusedRow(), ch == '+');
            return;
        }
    }
    // With marks in use, the space bar is not taken as typing.
    if (ch == ' ' && multiSelect_) return;
    // A picture is never typed: F2 or a click shows its editor.
    if (c && c->isPicture()) return;
    if (c && c->isCheckBox()) {
        if (ch != ' ') return;
        showEditor();
        if (auto* box = dynamic_cast<CheckBox*>(editor())) box->toggle();
        return;
    }
    showEditor();
    Watch<Control> e(editor());
    // The editor may have been refused; the character is then lost without any effect.
    if (!e) return;
    // The first character replaces what the cell held (cleared first, so
    // that no selection of the old text is left to show).
    if (auto* edit = dynamic_cast<Edit*>(e.get())) {
        edit->setSelection(0, 0);
        edit->setText("");
    }
    e->keyPress(ch);
}

void DataGrid::doExit() {
    // An editor that never had the focus (a form not shown) is written when
    // the grid is left for another control; the editor taking it is no leaving.
    if (Control* e = editor(); e && !e->focused() && !showingEditor_) commitEditor();
    Control::doExit();
}

// Widens columns so that the first screenful of rows fits. It does not narrow any, and it leaves
// alone hidden columns, those without text and those in personSized_.
void DataGrid::fitColumnsToShownRows() {
    if (!fitColumnsToRows_ || fitting_ || !linkActive()) return;
    // A record being typed is no sample of the list.
    if (db::DataSet* ds = dataSet(); !ds || ds->editing()) return;
    // The sample starts at the first row and not at the top row, so the widths do not depend on
    // how far the list is scrolled.
    const int rows = std::min(rowCount(), std::max(visibleRowCount(), 1));
    if (rows <= 0) return;
    // A new width counts as a change of structure and could lead back here. The small struct
    // resets the flag on every way out, exceptions included.
    fitting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fitting_};
    for (int col = 0; col < int(columns_.size()); ++col) {
        GridColumn& c = *columns_[size_t(col)];
        if (!c.visible() || c.width() <= 0 || c.isCheckBox() || c.isPicture() || c.isImageCombo() ||
            c.fieldName().empty() || personSized_.count(&c))
            continue;
        // A column whose field the data has not (yet) is left alone: its look-up
        // is kept, and must not be kept as a miss.
        if (!dataSet()->findField(c.fieldName())) continue;
        int need = 0;
        for (int r = 0; r < rows; ++r)
            if (rowKind(r) == RowKind::Data) {
                // As the row shows it, also when it is the current one (in bold
                // where the current record is so marked).
                Font font = cellStyle(r, col).font;
                const std::string text = cellText(r, col);
                need = std::max(need, measureGridTextWidth(font, text));
                font.bold = true;
                need = std::max(need, measureGridTextWidth(font, text));
            }
        // The text stands 2 pixels in from each side; the window's font may
        // come a size larger than measured here.
        need = std::min(need * 11 / 10 + 6, kMostFittedWidth);
        // The need grows by a tenth and 6 pixels, up to a fixed limit: a text of 100 asks for 116.
        if (need > c.width()) c.setWidth(need);
    }
}

// Brings the grid in line with the dataset after an event. The order matters: load the rows, drop
// the old view, correct the focus, scroll to it, fetch what the new top row needs, and tell the
// presenter last, when everything fits together again.
void DataGrid::linkChanged(Change what) {
    db::DataSet* ds = dataSet();
    // Rows that came in above the first one push the shown ones down: the
    // top row moves with them, so the screen stays where it was.
    const uint64_t head = ds && linkActive() ? ds->rowsFetchedBefore() : 0;
    // With 50 rows read in above, top row 3 becomes 53. The count last seen is stored at every
    // event, so that the same rows are not added twice.
    if (what == Change::Items && gridMode_ && head > headSeen_) topRow_ += int(head - headSeen_);
    headSeen_ = head;
    switch (what) {
    case Change::Structure:
        // The columns come first: the cached indexes, the focused column and the fitted widths all
        // refer to the new list.
        buildDefaultColumns();
        invalidateFieldIndexes();
        if (focusedColumn_ >= int(columns_.size())) focusedColumn_ = 0;
        if (editorMode_) cancelEditor();
        if (searching_) endSearch();
        focusedGroupRow_ = -1;
        focusedDetail_ = 0;
        if (!gridMode_ && linkActive()) loadAllRows();
        invalidateView();
        topRow_ = 0;
        leftColumn_ = 0;
        scrollToFocused();
        fetchForScreen();
        fitColumnsToShownRows();
        changed(Change::Structure);
        return;
    case Change::Items:
        if (!gridMode_ && linkActive()) loadAllRows();
        invalidateView();
        // A field may have come or gone (a dataset that was emptied and filled).
        invalidateFieldIndexes();
        // A refresh while the record is still being edited leaves the editor open; otherwise its
        // text belongs to no edit any more.
        if (editorMode_ && !(ds && ds->editing())) cancelEditor();
        focusedGroupRow_ = -1;
        scrollToFocused();
        fetchForScreen();
        fitColumnsToShownRows();
        changed(Change::Items);
        return;
    case Change::ItemIndex:
        // What was typed belonged to the record that is gone.
        if (editorMode_) cancelEditor();
        // A search that has a text outlives the move, one without ends here.
        if (searching_ && searchText_.empty()) endSearch();
        focusedGroupRow_ = -1;
        // Moved by someone else: the master row itself is focused.
        if (!movingToDetail_) focusedDetail_ = 0;
        scrollToFocused();
        fetchForScreen();
        changed(Change::ItemIndex);
        return;
    default:
        // Changed values or a changed state touch no row numbers, so they are passed on as they
        // are.
        changed(what);
        return;
    }
}

} // namespace qx::ui
