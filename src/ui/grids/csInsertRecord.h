#pragma once

// `TcsInsertRecord`: record marks on the classic grid (TBDBGrid). The marks,
// their keys and the ".INS" files are those of `TqxInsertRecord`; this
// component adds the classic grid's mark column picture and its reading of
// the mark field.
//
//   auto* marks = form->make<TcsInsertRecord>("InsertRecord");
//   marks->SetGrid(grid); marks->SetFieldId("Id"); marks->InsertPanel = pnlMarks;
//   grid->OnKeyDown = [=](Component*, KeyCode& k, ShiftState s) { marks->GridKeyDown(k, s); };

#include "ui/base/qxInsertRecord.h"

#include <string>
#include <vector>

class TBDBGrid;

class TcsInsertRecord : public TqxInsertRecord {
public:
    explicit TcsInsertRecord(qx::ui::Component* owner = nullptr) : TqxInsertRecord(owner) {}
    std::string className() const override { return "TcsInsertRecord"; }

    TBDBGrid* GetGrid() const;
    // Binds the grid and gives it the mark column's picture.
    void SetGrid(TBDBGrid* Value);
    // The set mark field; else "INS" when the dataset has it, else the key
    // field when the dataset has it (either is kept); else empty.
    std::string GetFieldIns();
    int MarkedCount() const { return GetMarkedCount(); }
    void ClearMarks();
    // A public list the component keeps for the form.
    std::vector<std::string> ExtraList;

    // The picture of Column at a view row: 1 marked, 0 not; Index stays
    // without a mark field, key field or column field.
    void GetMarkIcon(qx::ui::GridColumn& Column, int Row, int& Index);
    // Space, Ctrl+A, Ctrl+D (not while editing), Ctrl+Alt+C, Ctrl+Alt+V.
    void GridKeyDown(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
};
