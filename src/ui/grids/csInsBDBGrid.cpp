/*
 * Wires a mark component into the list grid, so that keys mark records and the row indicator shows
 * the marks. The field setters pass names on to that component, and InitMarking connects its
 * picture handler once a mark field is set.
 */
#include "ui/grids/csInsBDBGrid.h"

#include "core/data/StrProc.h"
#include "ui/grids/csStatusBar.h"

using namespace qx::ui;

TcsInsBDBGrid::TcsInsBDBGrid(Component* owner) : TqxDBGrid(owner) {
    insertRecord_ = make<TqxInsertRecord>();
    SetGridMode(false);
}

void TcsInsBDBGrid::SetFieldId(const std::string& Name) {
    fieldId_ = Name;
    if (insertRecord_) insertRecord_->SetFieldId(FieldId());
}

void TcsInsBDBGrid::SetFieldIns(const std::string& Name) {
    fieldIns_ = Name;
    if (insertRecord_) insertRecord_->SetFieldIns(Name);
}

void TcsInsBDBGrid::InitMarking() {
    if (!SymbolInGrid) SymbolInGrid = make<TSymbolInGrid>();
    insertRecord_->Grid = this;
    insertRecord_->SetFieldId(FieldId());
    insertRecord_->SetFieldIns("ID");
    insertRecord_->SearchRunning = [this] { return searching(); };
    if (!IsEmptyStr(fieldIns_)) {
        // The handler holds a watch, so once the component is gone Index simply stays unchanged.
        Watch<TqxInsertRecord> marks(insertRecord_);
        OnGetIconIndex = [marks](Component*, int Row, int, int, const std::string&, const qx::db::Value&, int& Index) {
            if (TqxInsertRecord* m = marks.get()) Index = m->GetMarkIconIndex(Row);
        };
    }
}

void TcsInsBDBGrid::MarkingKeyDown(Component*, KeyCode& Key, ShiftState Shift) {
    if (IsEmptyStr(fieldIns_)) return;
    // While search text is being typed, Space and the like belong to the search.
    if (TqxIncrementalSearch* s = EditSearch.get(); s && s->TypingMode() && !s->text().empty()) return;
    insertRecord_->GridKeyDown(Key, Shift);
}

void TcsInsBDBGrid::BeginCellEdit() { SetGridEditMode(this); }
