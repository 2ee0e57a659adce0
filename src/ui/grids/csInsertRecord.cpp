/*
 * Adapts the shared record marks to the classic grid. SetGrid installs a picture handler that
 * leads to GetMarkIcon, which finds the mark field through GetFieldIns and looks up the row's key
 * among the marks. Key presses go to the inherited handler first.
 */
#include "ui/grids/csInsertRecord.h"

#include "core/data/StrProc.h"
#include "ui/grids/BDBGrid.h"

using namespace qx::ui;
namespace db = qx::db;

TBDBGrid* TcsInsertRecord::GetGrid() const { return dynamic_cast<TBDBGrid*>(Grid.get()); }

void TcsInsertRecord::SetGrid(TBDBGrid* Value) {
    Grid = Value;
    if (!Value) return;
    Watch<TqxInsertRecord> self(this);
    Value->OnGetIconIndex = [self](Component* Sender, GridColumn& Column, int& Index) {
        auto* me = static_cast<TcsInsertRecord*>(self.get());
        auto* grid = dynamic_cast<TBDBGrid*>(Sender);
        if (me && grid) me->GetMarkIcon(Column, grid->PaintingRow(), Index);
    };
}

std::string TcsInsertRecord::GetFieldIns() {
    if (HasFieldIns()) return FieldIns();
    db::DataSet* ds = Grid.get() ? Grid->dataSet() : nullptr;
    if (!ds) return std::string();
    // The name found is stored, so later calls return at the first line and do not search again,
    // even for another dataset.
    if (ds->findField("INS")) SetFieldIns("INS");
    else if (!FieldId().empty() && ds->findField(FieldId())) SetFieldIns(FieldId());
    else return std::string();
    return FieldIns();
}

void TcsInsertRecord::ClearMarks() { UnmarkAll(); }

void TcsInsertRecord::GetMarkIcon(GridColumn& Column, int Row, int& Index) {
    const std::string ins = GetFieldIns();
    if (!Grid.get() || ins.empty() || FieldId().empty() || Column.fieldName().empty()) return;
    if (UpperCaseRus(Column.fieldName()) != ins) return;
    db::DataSet* ds = Grid->dataSet();
    if (!ds) return;
    // A negative row stands for the dataset's current record. Other view rows are mapped to data
    // rows, and a failed mapping or a null key gives 0.
    if (Row < 0) {
        db::Field* f = ds->findField(FieldId());
        Index = f && !f->isNull() && IsMarked(int(f->asInteger())) ? 1 : 0;
        return;
    }
    const int fi = ds->fieldIndex(FieldId());
    const int d = Grid->dataRow(Row);
    db::Value v = fi >= 0 && d >= 0 ? ds->displayValue(d, fi) : db::Value::null();
    Index = !v.isNull() && IsMarked(int(v.asInt64())) ? 1 : 0;
}

void TcsInsertRecord::GridKeyDown(KeyCode Key, ShiftState Shift) {
    db::DataSet* ds = Grid.get() ? Grid->dataSet() : nullptr;
    // Taken before the inherited handler runs, so the jump to the first record below depends on
    // the state at the key press.
    const bool editing = ds && ds->editing();
    const ShiftState m = shift::keys(Shift);
    if (Key == vk::Space && m != 0) return;  // only a bare Space marks
    TqxInsertRecord::GridKeyDown(Key, Shift);
    if (!editing && ds && ds->active() && (Key == 'A' || Key == 'D') && m == shift::Ctrl) {
        try {
            ds->first();
        } catch (...) {
            // An empty or closed set has no first row to go to.
        }
    }
}
