/*
 * Picks the highlight of one grid cell from its field name and the row's values, keeping no state
 * between calls; a value that is absent gives None, so a null in the row leaves the cell plain.
 */
#include "documents/forms/DocRowColours.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

TDocRowCellColour DocRowCellColour(const TDocRowCellInput& In) {
    const std::string field = UpperCaseRus(In.Field);
    if (field == "KOLINVOICEOUT")
        return In.KolInvoiceOut && *In.KolInvoiceOut > 0 ? TDocRowCellColour::Shipped : TDocRowCellColour::None;
    if (field == "KOLFORSHIP")
        return In.KolForShip && *In.KolForShip > 0 ? TDocRowCellColour::ToShip : TDocRowCellColour::None;
    if (field == "KOL") {
        if (!In.IsOrder || !In.Kol || !In.KolInvoiceOut || !In.KolNoActual) return TDocRowCellColour::None;
        // The rest is rounded before the test because doubles seldom cancel out exactly: 0.3 - 0.1
        // - 0.2 gives a tiny negative number, not 0.
        return RoundToDigits(4, *In.Kol - *In.KolInvoiceOut - *In.KolNoActual) == 0 ? TDocRowCellColour::Selection
                                                                                     : TDocRowCellColour::None;
    }
    if (field == "CENA") {
        if (!In.ControlOnSeb || !In.Cena || !In.CenaSeb) return TDocRowCellColour::None;
        // A price of 0 stays unmarked, while a price equal to the cost is marked.
        return *In.CenaSeb >= *In.Cena && *In.Cena > 0 ? TDocRowCellColour::BelowCost : TDocRowCellColour::None;
    }
    return TDocRowCellColour::None;
}
