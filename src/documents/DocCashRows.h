#pragma once

// Rows of a cash document registered on the workstation's fiscal register
// and shown on the customer display while the user enters them, and the
// log of cash-desk actions (CashAction) with the copies of removed rows
// (Doc_CopyRow) of a restricted cash mode.
//
//   TCashRowChange c;
//   c.Flag = true; c.IdDoc = 7; c.IdRow = 3; c.IdLabel = 1; c.Kol = 5; c.Price = Currency(10);
//   if (!ShopDocOf(shop).RegisterRowChange(move, c)) ShowError(ShopDocOf(shop).LastCashError());
//
// The service remembers, per row id, what it logged and what the register
// got; only the changes since then are registered. A line the register
// refuses is neither remembered nor logged, so the next change tries the
// same difference again.

#include "core/data/Currency.h"
#include "core/data/Schema.h"

#include <string>
#include <vector>

class TShop;
namespace qx::db {
class DataSet;
}

// One change of a row of a cash document.
struct TCashRowChange {
    // An interactive change (not a whole document registered at once).
    bool Flag = true;
    int IdSection = 0;
    int IdRow = 0;
    int IdDoc = 0;
    int IdLabel = 0;
    // The row's quantity after the change, 0 for a deleted row.
    double Kol = 0;
    Currency Price;
    std::string Name;
    std::string Code;
    // The register's department.
    int NOtdel = 0;
    // The local rows table of the document (its current row is looked at),
    // or none.
    qx::db::DataSet* Rows = nullptr;
    // The document total after the change.
    Currency DocTotal;
};

// The memories of the cash rows of a business object: entries "<IdRow>=value"
// in the order the rows were first met. Rows logged in CashAction and rows
// registered on the register keep "<quantity>,<amount>"; logged prices keep
// the price of the first log ("0.00"), or "-" once it changed.
struct TDocCashState {
    std::vector<std::string> LoggedRows;
    std::vector<std::string> LoggedPrices;
    std::string LastCashError;
};
TDocCashState& DocCashState(TShop& Shop);

// The value of entry Name of a name=value list (nullptr: none), and setting it.
const std::string* CashMemoryValue(const std::vector<std::string>& List, const std::string& Name);
void SetCashMemoryValue(std::vector<std::string>& List, const std::string& Name, const std::string& Value);

namespace schema {
// The log of cash-desk actions and the copies of removed cash rows.
Unit docCashRowsSchema();
} // namespace schema
