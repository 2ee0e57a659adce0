#pragma once

// Receipt rows a script builds for a free receipt: TcsKKMCheckRow (a
// TCheckRow) and the list TcsKKMCheckRows, which owns its rows: deleting a
// row, clearing the list or freeing it frees the rows.
//
//   TcsKKMCheckRows rows;
//   TcsKKMCheckRow& r = rows.Add();
//   r.Name = "Чай"; r.Price = Currency(10); r.Quantity = 2;
//   kkm.PrintAnyCheckWDetail(rows, 1, 0, {}, "", false, "1");

#include "equipment/csCash.h"

#include <memory>
#include <vector>

class TcsKKMCheckRow : public TCheckRow {};

class TcsKKMCheckRows {
public:
    TcsKKMCheckRow& Add();
    void Clear() { rows_.clear(); }
    // False when there is no such row.
    bool Delete(int Index);
    int Count() const { return static_cast<int>(rows_.size()); }
    // The row at Index, null when there is none.
    TcsKKMCheckRow* Rows(int Index) const;
    // Replaces the row at Index by a copy of Row (the list keeps owning
    // its rows; the replaced one is freed).
    bool SetRows(int Index, const TcsKKMCheckRow& Row);

private:
    std::vector<std::unique_ptr<TcsKKMCheckRow>> rows_;
};

// The script classes TcsKKMCheckRow and TcsKKMCheckRows and the functions
// PrintAnyCheck, PrintAnyCheckBySubject, PrintAnyCheckWDetail and
// PrintAnyCheckWDetailBySubject.
void RegisterCheckRowsScriptClasses();
