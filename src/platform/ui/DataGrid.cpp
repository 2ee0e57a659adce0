#include "platform/ui/DataGrid.h"

#include "platform/ui/Application.h"

#include <algorithm>

namespace qx::ui {

Variant toVariant(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.is<bool>()) return Variant(v.get<bool>());
    if (v.is<int64_t>()) return Variant(int64_t(v.get<int64_t>()));
    if (v.is<double>()) return Variant(v.get<double>());
    if (v.is<db::Decimal>()) return Variant(v.get<db::Decimal>().toDouble());
    return Variant(v.asString());
}

db::Value toDbValue(const Variant& v) {
    struct V {
        db::Value operator()(std::monostate) const { return {}; }
        db::Value operator()(bool b) const { return db::Value(b); }
        db::Value operator()(int64_t i) const { return db::Value(static_cast<long long>(i)); }
        db::Value operator()(double d) const { return db::Value(d); }
        db::Value operator()(const std::string& s) const { return db::Value(s); }
    };
    return std::visit(V{}, v.storage());
}

// --- GridColumn --------------------------------------------------------------

void GridColumn::setFieldName(std::string name) {
    fieldName_ = std::move(name);
    grid_->changed(Change::Structure);
}

db::Field* GridColumn::field() const {
    db::DataSet* ds = grid_->dataSet();
    if (!ds || !ds->active()) return nullptr;
    return ds->findField(fieldName_);
}

std::string GridColumn::title() const {
    if (!title_.empty()) return title_;
    if (db::Field* f = field()) return f->displayLabel();
    return fieldName_;
}

void GridColumn::setTitle(std::string t) {
    title_ = std::move(t);
    grid_->changed(Change::Structure);
}

void GridColumn::setWidth(int w) {
    width_ = std::max(0, w);
    grid_->changed(Change::Structure);
}

void GridColumn::setVisible(bool v) {
    visible_ = v;
    grid_->changed(Change::Structure);
}

Alignment GridColumn::alignment() const {
    if (alignment_) return *alignment_;
    if (db::Field* f = field(); f && db::isNumericType(f->type())) return Alignment::Right;
    return Alignment::Left;
}

void GridColumn::setFooterKind(FooterKind k) {
    footerKind_ = k;
    grid_->changed(Change::Structure);
}

int GridColumn::index() const {
    for (int i = 0; i < grid_->columnCount(); ++i)
        if (grid_->column(i) == this) return i;
    return -1;
}

// --- the data link -----------------------------------------------------------

class DataGrid::Link : public db::DataLink {
public:
    explicit Link(DataGrid* g) : grid_(g) {}
    void activeChanged() override { grid_->linkChanged(Change::Structure); }
    void dataSetChanged() override { grid_->linkChanged(Change::Items); }
    void recordChanged(db::Field*) override { grid_->linkChanged(Change::Data); }
    void dataSetScrolled(int) override { grid_->linkChanged(Change::ItemIndex); }
    void editingChanged() override { grid_->linkChanged(Change::State); }
    void updateData() override {
        if (grid_->editorMode_) grid_->commitEditor();
    }

private:
    DataGrid* grid_;
};

// --- DataGrid ----------------------------------------------------------------

DataGrid::DataGrid(Component* owner) : Control(owner), link_(std::make_unique<Link>(this)) {
    setColor(color::Window);
    setBounds(0, 0, 320, 120);
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); },
                   [this](const Variant& v) { setReadOnly(v.asBool()); });
    defineProperty("FocusedRow", [this] { return Variant(focusedRow()); },
                   [this](const Variant& v) { setFocusedRow(int(v.asInt())); });
    defineProperty("RowCount", [this] { return Variant(rowCount()); });
    defineProperty("ColumnCount", [this] { return Variant(columnCount()); });
}

DataGrid::~DataGrid() {
    // The widget reads the columns while it goes: it must go before them.
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    link_->setDataSource(nullptr);
}

db::DataSource* DataGrid::dataSource() const { return link_->dataSource(); }

void DataGrid::setDataSource(db::DataSource* source) {
    link_->setDataSource(source);
    linkChanged(Change::Structure);
}

db::DataSet* DataGrid::dataSet() const { return link_->dataSet(); }

bool DataGrid::linkActive() const { return link_->active(); }

bool DataGrid::wantsKey(KeyCode key, ShiftState) const {
    switch (key) {
    case vk::Up: case vk::Down: case vk::Left: case vk::Right: return true;
    case vk::Return: return editorMode_;
    case vk::Escape: {
        db::DataSet* ds = dataSet();
        return editorMode_ || (ds && ds->editing());
    }
    default: return false;
    }
}

GridColumn* DataGrid::addColumn(std::string fieldName, std::string title, int width) {
    if (defaultColumns_) {
        columns_.clear();
        defaultColumns_ = false;
    }
    columns_.push_back(std::make_unique<GridColumn>(this, std::move(fieldName)));
    GridColumn* c = columns_.back().get();
    if (!title.empty()) c->setTitle(std::move(title));
    c->setWidth(width);
    changed(Change::Structure);
    return c;
}

void DataGrid::clearColumns() {
    columns_.clear();
    defaultColumns_ = false;
    focusedColumn_ = 0;
    changed(Change::Structure);
}

GridColumn* DataGrid::columnByField(std::string_view fieldName) const {
    for (const auto& c : columns_)
        if (sameName(c->fieldName(), fieldName)) return c.get();
    return nullptr;
}

std::vector<GridColumn*> DataGrid::visibleColumns() const {
    std::vector<GridColumn*> out;
    for (const auto& c : columns_)
        if (c->visible()) out.push_back(c.get());
    return out;
}

void DataGrid::buildDefaultColumns() {
    if (!defaultColumns_) return;
    columns_.clear();
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active()) return;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        db::Field& f = ds->field(i);
        if (!f.visible()) continue;
        auto col = std::make_unique<GridColumn>(this, f.name());
        int w = db::isTextType(f.type()) ? std::clamp(f.size() * 7, 40, 240) : 80;
        col->setWidth(w);
        columns_.push_back(std::move(col));
    }
}

void DataGrid::linkChanged(Change what) {
    if (what == Change::Structure) {
        buildDefaultColumns();
        if (focusedColumn_ >= int(columns_.size())) focusedColumn_ = 0;
        what = Change::Items;
        changed(Change::Structure);
    }
    if (what == Change::ItemIndex || what == Change::Items) editorMode_ = false;
    changed(what);
}

void DataGrid::setMultiSelect(bool v) {
    multiSelect_ = v;
    if (!v) clearMarks();
}

int DataGrid::visibleRowCount() const {
    int h = height() - (showTitles_ ? rowHeight_ + 2 : 0) - (showFooter_ ? rowHeight_ + 2 : 0);
    return std::max(1, h / rowHeight_);
}

int DataGrid::rowCount() const {
    db::DataSet* ds = dataSet();
    return linkActive() ? ds->displayRowCount() : 0;
}

int DataGrid::focusedRow() const {
    db::DataSet* ds = dataSet();
    return linkActive() ? ds->displayRowOfCurrent() : -1;
}

void DataGrid::setFocusedRow(int row) {
    db::DataSet* ds = dataSet();
    if (!linkActive() || row < 0) return;
    int cur = focusedRow();
    if (row == cur) return;
    ds->moveBy(row - std::max(cur, 0));
}

void DataGrid::setFocusedColumn(int col) {
    if (col < 0 || col >= int(columns_.size()) || col == focusedColumn_) return;
    if (editorMode_) commitEditor();
    focusedColumn_ = col;
    changed(Change::State);
    if (OnColumnEnter) OnColumnEnter(this);
}

GridColumn* DataGrid::selectedColumn() const {
    return focusedColumn_ >= 0 && focusedColumn_ < int(columns_.size()) ? columns_[focusedColumn_].get() : nullptr;
}

db::Value DataGrid::cellValue(int row, int col) const {
    db::DataSet* ds = dataSet();
    if (!linkActive() || col < 0 || col >= int(columns_.size())) return {};
    int fi = ds->fieldIndex(columns_[col]->fieldName());
    if (fi < 0 || row < 0 || row >= ds->displayRowCount()) return {};
    return ds->displayValue(row, fi);
}

std::string DataGrid::cellText(int row, int col) const {
    db::DataSet* ds = dataSet();
    if (!linkActive() || col < 0 || col >= int(columns_.size())) return {};
    std::string text;
    int fi = ds->fieldIndex(columns_[col]->fieldName());
    if (fi >= 0 && row >= 0 && row < ds->displayRowCount()) text = ds->displayText(row, fi);
    if (OnGetCellText) OnGetCellText(*columns_[col], row, text);
    return text;
}

CellStyle DataGrid::cellStyle(int row, int col) const {
    CellStyle s;
    s.font = font();
    s.background = color();
    if (col >= 0 && col < int(columns_.size()) && columns_[col]->color() != color::Default)
        s.background = columns_[col]->color();
    s.selected = row == focusedRow() && (rowSelect_ || col == focusedColumn_);
    if (isRowMarked(row)) {
        s.background = color::Highlight;
        s.font.color = color::HighlightText;
    }
    if (OnGetCellStyle && col >= 0 && col < int(columns_.size())) OnGetCellStyle(*columns_[col], row, s);
    return s;
}

// --- marks -------------------------------------------------------------------

db::Value DataGrid::rowKey(int row) const {
    db::DataSet* ds = dataSet();
    if (!linkActive() || row < 0) return {};
    int fi = ds->fieldIndex(keyFieldName_);
    if (fi >= 0) return ds->displayValue(row, fi);
    // Without a key field only the current row is known, by its bookmark.
    if (row == focusedRow()) return db::Value(static_cast<long long>(ds->bookmark().id));
    return {};
}

db::Value DataGrid::currentKey() const { return rowKey(focusedRow()); }

bool DataGrid::isRowMarked(int row) const {
    if (marked_.empty()) return false;
    db::Value k = rowKey(row);
    if (k.isNull()) return false;
    return std::find(marked_.begin(), marked_.end(), k) != marked_.end();
}

bool DataGrid::isCurrentMarked() const { return isRowMarked(focusedRow()); }

void DataGrid::markCurrent(bool marked) {
    db::Value k = currentKey();
    if (k.isNull()) return;
    auto it = std::find(marked_.begin(), marked_.end(), k);
    if (marked == (it != marked_.end())) return;
    if (marked) marked_.push_back(k);
    else marked_.erase(it);
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

void DataGrid::toggleCurrentMark() { markCurrent(!isCurrentMarked()); }

void DataGrid::clearMarks() {
    if (marked_.empty()) return;
    marked_.clear();
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

void DataGrid::markAll() {
    marked_.clear();
    for (int r = 0, n = rowCount(); r < n; ++r)
        if (db::Value k = rowKey(r); !k.isNull()) marked_.push_back(k);
    changed(Change::State);
    if (OnMarksChanged) OnMarksChanged(this);
}

// --- sorting, footer ---------------------------------------------------------

void DataGrid::titleClick(int col) {
    if (col < 0 || col >= int(columns_.size())) return;
    GridColumn& c = *columns_[col];
    if (OnTitleClick) OnTitleClick(this, c);
    db::DataSet* ds = dataSet();
    if (!linkActive() || !c.field()) return;
    bool desc = sortColumn_ == col ? !sortDescending_ : false;
    bool allow = true;
    if (OnSort) OnSort(this, c, desc, allow);
    if (!allow) return;
    ds->setIndexFieldNames(c.fieldName() + (desc ? " DESC" : ""));
    sortColumn_ = col;
    sortDescending_ = desc;
    changed(Change::Structure);
}

db::Value DataGrid::footerValue(int col) const {
    db::DataSet* ds = dataSet();
    if (!linkActive() || col < 0 || col >= int(columns_.size())) return {};
    const GridColumn& c = *columns_[col];
    int fi = ds->fieldIndex(c.fieldName());
    if (fi < 0 || c.footerKind() == FooterKind::None) return {};
    db::FieldType type = ds->field(fi).type();
    int n = ds->displayRowCount();
    int64_t count = 0, isum = 0, msum = 0;
    double dsum = 0;
    std::optional<double> lo, hi;
    for (int r = 0; r < n; ++r) {
        db::Value v = ds->displayValue(r, fi);
        if (v.isNull()) continue;
        ++count;
        if (!db::isNumericType(type)) continue;
        double d = v.asDouble();
        if (type == db::FieldType::Currency) msum += v.asScaled4();
        else if (db::isIntegerType(type)) isum += v.asInt64();
        dsum += d;
        lo = lo ? std::min(*lo, d) : d;
        hi = hi ? std::max(*hi, d) : d;
    }
    switch (c.footerKind()) {
    case FooterKind::Count: return db::Value(static_cast<long long>(count));
    case FooterKind::Sum:
        if (type == db::FieldType::Currency) return db::Value(db::Decimal::fromScaled4(msum));
        if (db::isIntegerType(type)) return db::Value(static_cast<long long>(isum));
        if (db::isNumericType(type)) return db::Value(dsum);
        return {};
    case FooterKind::Min: return lo ? db::Value(*lo) : db::Value();
    case FooterKind::Max: return hi ? db::Value(*hi) : db::Value();
    case FooterKind::Average: return count ? db::Value(dsum / double(count)) : db::Value();
    case FooterKind::None: break;
    }
    return {};
}

std::string DataGrid::footerText(int col) const {
    db::Value v = footerValue(col);
    if (v.isNull()) return {};
    return columns_[col]->footerFormat() + db::valueText(v);
}

// --- editing -----------------------------------------------------------------

void DataGrid::showEditor() {
    GridColumn* c = selectedColumn();
    db::Field* f = c ? c->field() : nullptr;
    if (!f || readOnly_ || !editing_ || c->readOnly() || f->readOnly()) return;
    bool allow = true;
    if (OnShowEditor) OnShowEditor(this, *c, allow);
    if (!allow) return;
    editorMode_ = true;
    editText_ = f->text();
    changed(Change::State);
}

void DataGrid::commitEditor() {
    if (!editorMode_) return;
    editorMode_ = false;
    std::string text = editText_;
    editText_.clear();
    setCellText(focusedColumn_, text);
    changed(Change::State);
}

void DataGrid::cancelEditor() {
    if (!editorMode_) return;
    editorMode_ = false;
    editText_.clear();
    changed(Change::State);
}

bool DataGrid::setCellText(int col, std::string_view text) {
    if (col < 0 || col >= int(columns_.size())) return false;
    db::Field* f = columns_[col]->field();
    if (!f || f->readOnly()) return false;
    if (f->text() == text && !dataSet()->editing()) return true;
    if (!dataSet()->editing()) {
        if (dataSource()->autoEdit()) dataSource()->edit();
        else return false;
    }
    f->setAsString(text);
    return true;
}

void DataGrid::defaultKeyDown(KeyCode& key, ShiftState shift) {
    db::DataSet* ds = dataSet();
    if (!linkActive()) return;
    ShiftState m = shift::keys(shift);
    bool canModify = !readOnly_ && editing_;
    switch (key) {
    case vk::Down:
        if (m & (shift::Ctrl | shift::Alt)) return;
        if (editorMode_) commitEditor();
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        if (ds->state() == db::DataSetState::Insert && !ds->modified()) return;
        {
            int before = ds->recNo();
            ds->next();
            if (ds->eof() && ds->recNo() == before && canModify && !restrictAppend_) ds->append();
        }
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        break;
    case vk::Up:
        if (m & (shift::Ctrl | shift::Alt)) return;
        if (editorMode_) commitEditor();
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        if (ds->state() == db::DataSetState::Insert && !ds->modified()) ds->cancel();
        else ds->prior();
        if (multiSelect_ && (m & shift::Shift)) markCurrent(true);
        break;
    case vk::Next: ds->moveBy(visibleRowCount()); break;
    case vk::Prior: ds->moveBy(-visibleRowCount()); break;
    case vk::Home:
        if (m & shift::Ctrl) ds->first();
        else setFocusedColumn(0);
        break;
    case vk::End:
        if (m & shift::Ctrl) ds->last();
        else setFocusedColumn(int(columns_.size()) - 1);
        break;
    case vk::Left:
        if (!rowSelect_) setFocusedColumn(focusedColumn_ - 1);
        break;
    case vk::Right:
        if (!rowSelect_) setFocusedColumn(focusedColumn_ + 1);
        break;
    case vk::Insert:
        if (m == shift::None && canModify && !restrictAppend_) ds->insert();
        break;
    case vk::F2:
        if (m == shift::None) showEditor();
        break;
    case vk::Return:
        if (editorMode_) commitEditor();
        break;
    case vk::Escape:
        if (editorMode_) cancelEditor();
        else if (ds->editing()) ds->cancel();
        break;
    case vk::Space:
        if (multiSelect_ && m == shift::Ctrl) toggleCurrentMark();
        break;
    default: break;
    }
}

void DataGrid::defaultKeyPress(char32_t& ch) {
    if (ch < 32 && ch != 8) return;
    if (!editorMode_) {
        if (ch == ' ' && multiSelect_) return;
        showEditor();
        if (!editorMode_) return;
        editText_.clear();
    }
    if (ch == 8) popUtf8(editText_);
    else appendUtf8(editText_, ch);
    changed(Change::State);
}

void DataGrid::doExit() {
    if (editorMode_) commitEditor();
    Control::doExit();
}

} // namespace qx::ui
