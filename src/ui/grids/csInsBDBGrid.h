#pragma once

// `TcsInsBDBGrid`: the list grid with record marking. Space, Ctrl+A and
// Ctrl+D mark records through the owned `TqxInsertRecord`; the marks show
// as a picture in the row indicator and the form reads the marked ids.

#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

class TcsInsBDBGrid : public TqxDBGrid {
public:
    explicit TcsInsBDBGrid(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsInsBDBGrid"; }

    // The key field of the records; "Id" when empty.
    std::string FieldId() const { return fieldId_.empty() ? std::string("Id") : fieldId_; }
    void SetFieldId(const std::string& Name);
    // Marking is on while it is not blank.
    const std::string& FieldIns() const { return fieldIns_; }
    void SetFieldIns(const std::string& Name);
    TSymbolInGrid* SymbolInGrid = nullptr;
    qx::ui::Watch<TqxIncrementalSearch> EditSearch;
    TqxInsertRecord* InsertRecord() const { return insertRecord_; }

    // After the data source and the columns are bound.
    void InitMarking();
    // A form's grid key handler calls it.
    void MarkingKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void BeginCellEdit();

private:
    TqxInsertRecord* insertRecord_ = nullptr;
    std::string fieldId_, fieldIns_;
};
