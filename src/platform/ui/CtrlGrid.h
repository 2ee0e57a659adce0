#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"

#include <memory>

namespace qx::ui {

// A grid of record panels: the height is split into RowCount rows and the
// row panel, whose controls are bound to the grid's data source, stands at
// the row of the current record. Moving in the grid (arrows, page keys,
// Home/End, a click on another row, the wheel) moves the dataset, so the
// panel's data controls show the record under it.
class DBCtrlGrid : public Panel {
public:
    explicit DBCtrlGrid(Component* owner = nullptr);
    ~DBCtrlGrid() override;
    std::string className() const override { return "TDBCtrlGrid"; }
    QX_ANCESTRY(DBCtrlGrid, Panel)
    bool canHaveFocus() const override { return true; }
    // The arrows move through the records, not the focus.
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source);
    // The panel the grid repeats for every record; controls put on it show
    // the current record.
    Panel* rowPanel() const { return panel_; }
    int rowCount() const { return rowCount_; }
    void setRowCount(int rows);
    int panelHeight() const;
    // The visible row (0-based) the current record stands on.
    int activeRow() const { return activeRow_; }

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y) override;
    void resized() override;

private:
    class Link;
    friend class Link;
    void scrolled(int distance);
    void reset();
    void placePanel();
    void moveBy(int distance);

    std::unique_ptr<Link> link_;
    Panel* panel_ = nullptr;
    int rowCount_ = 3;
    int activeRow_ = 0;
};

} // namespace qx::ui
