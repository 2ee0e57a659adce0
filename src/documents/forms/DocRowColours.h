#pragma once

// The colours of the rows grid's cells that tell something about the row:
// a shipped quantity, an order row fully shipped or refused, a price not
// above the cost price.
//
//   TDocRowCellInput in{.Field = "kol", .IsOrder = true, .Kol = 10, .KolInvoiceOut = 7, .KolNoActual = 3};
//   if (DocRowCellColour(in) == TDocRowCellColour::Selection) ...

#include <optional>
#include <string>

enum class TDocRowCellColour {
    None,
    Shipped,    // $99F0E8: a shipped quantity above 0
    Selection,  // the selection colour with button text: an order row with nothing left to ship
    BelowCost,  // $C8CBFF with button text: a price not above the cost price
    ToShip,     // $C0DCC0 with button text: an order row's quantity still to ship above 0
};

struct TDocRowCellInput {
    std::string Field;          // the column's field, case ignored
    bool IsOrder = false;       // the kind makes orders
    bool ControlOnSeb = false;  // ДОКУМЕНТ/DoсControlOnSeb on and the document is outgoing ("-")
    // Absent when the row has no such field or holds null.
    std::optional<double> Kol{}, KolInvoiceOut{}, KolNoActual{}, Cena{}, CenaSeb{};
    std::optional<double> KolForShip{};
};

TDocRowCellColour DocRowCellColour(const TDocRowCellInput& In);
