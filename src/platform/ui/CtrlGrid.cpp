/*
 * Keeps one real panel standing at the row of the dataset's current record. Keys, clicks and the
 * wheel only ask the dataset to move; the link's scroll notice then shifts activeRow_ and
 * placePanel applies it, so moves started elsewhere take the same path. Opening or changing the
 * dataset recomputes the row from the record number.
 */
#include "platform/ui/CtrlGrid.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

#include <algorithm>

namespace qx::ui {

class DBCtrlGrid::Link : public db::DataLink {
public:
    explicit Link(DBCtrlGrid& g) : grid_(g) {}
    void activeChanged() override { grid_.reset(); }
    void dataSetChanged() override { grid_.reset(); }
    void dataSetScrolled(int distance) override { grid_.scrolled(distance); }

private:
    DBCtrlGrid& grid_;
};

DBCtrlGrid::DBCtrlGrid(Component* owner) : Panel(owner), link_(std::make_unique<Link>(*this)) {
    setTabStop(true);
    setBevelOuter(Bevel::Lowered);
    setCaption({});
    setBounds(0, 0, 200, 216);
    panel_ = make<Panel>();
    panel_->setBevelOuter(Bevel::None);
    panel_->setParent(this);
    defineProperty("RowCount", [this] { return Variant(rowCount_); },
                   [this](const Variant& v) { setRowCount(int(v.asIntOr())); });
    defineProperty("PanelHeight", [this] { return Variant(panelHeight()); }, {});
    // setBounds ran before panel_ existed, so the panel gets its first place here.
    placePanel();
}

// Detaches while the members that the link's callbacks use are still alive.
DBCtrlGrid::~DBCtrlGrid() { link_->setDataSource(nullptr); }

db::DataSource* DBCtrlGrid::dataSource() const { return link_->dataSource(); }

void DBCtrlGrid::setDataSource(db::DataSource* source) {
    link_->setDataSource(source);
    reset();
}

void DBCtrlGrid::setRowCount(int rows) {
    // At least one row, since panelHeight divides by it.
    rowCount_ = std::max(1, rows);
    // Shrinking from 5 rows to 3 moves active row 4 to 2.
    activeRow_ = std::min(activeRow_, rowCount_ - 1);
    placePanel();
}

// Integer division: a client height of 200 with 3 rows gives 66 and leaves 2 pixels below the last
// row.
int DBCtrlGrid::panelHeight() const { return std::max(1, clientRect().height / rowCount_); }

void DBCtrlGrid::placePanel() {
    if (!panel_) return;  // sized while being made
    Rect c = clientRect();
    panel_->setBounds(c.left, c.top + activeRow_ * panelHeight(), c.width, panelHeight());
    changed(Change::State);
}

void DBCtrlGrid::resized() {
    Panel::resized();
    placePanel();
}

// A new or reopened dataset: the current record's row is its place from the
// top, as far as the rows reach.
void DBCtrlGrid::reset() {
    db::DataSet* ds = link_->active() ? link_->dataSource()->dataSet() : nullptr;
    // recNo counts from 1: with 3 rows, record 2 gives row 1 and record 10 gives row 2.
    activeRow_ = ds ? std::clamp(ds->recNo() - 1, 0, rowCount_ - 1) : 0;
    placePanel();
}

// The dataset moved: the panel follows within the rows and the rows scroll
// under it at the edges.
void DBCtrlGrid::scrolled(int distance) {
    activeRow_ = std::clamp(activeRow_ + distance, 0, rowCount_ - 1);
    placePanel();
}

void DBCtrlGrid::moveBy(int distance) {
    if (!link_->active() || distance == 0) return;
    db::DataSet* ds = link_->dataSource()->dataSet();
    // activeRow_ is left alone here; scrolled updates it from the distance the link is told.
    ds->moveBy(distance);
}

bool DBCtrlGrid::wantsKey(KeyCode key, ShiftState shift) const {
    return shift::keys(shift) == shift::None && (key == vk::Up || key == vk::Down);
}

void DBCtrlGrid::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) != shift::None || !link_->active()) return;
    db::DataSet* ds = link_->dataSource()->dataSet();
    switch (key) {
    case vk::Up: moveBy(-1); break;
    case vk::Down: moveBy(1); break;
    case vk::Prior: moveBy(-rowCount_); break;
    case vk::Next: moveBy(rowCount_); break;
    case vk::Home: ds->first(); break;
    case vk::End: ds->last(); break;
    default: return;
    }
    // Zero marks the key as handled; other keys returned above untouched.
    key = 0;
}

void DBCtrlGrid::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Panel::defaultMouseDown(button, shift, x, y);
    if (button != MouseButton::Left) return;
    Rect c = clientRect();
    int row = (y - c.top) / panelHeight();
    // With row 2 active, a click on row 0 moves by -2; the leftover strip at the bottom is
    // ignored.
    if (row >= 0 && row < rowCount_) moveBy(row - activeRow_);
}

bool DBCtrlGrid::defaultMouseWheel(ShiftState, int wheelDelta, int, int) {
    moveBy(-wheelDelta / 120);
    return true;
}

} // namespace qx::ui
