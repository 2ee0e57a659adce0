// The colours of the rows grid's cells: shipped quantities, order rows with
// nothing left to ship, prices not above the cost price.

#include "documents/forms/DocRowColours.h"

#include <gtest/gtest.h>

namespace {

// An order row is highlighted when shipped plus refused quantities use up the ordered one: 7 + 3 =
// 10 matches, 7 + 2 = 9 does not. A price equal to the cost price already counts as below cost,
// while a zero price gets no colour.
TEST(DocRowColoursRules, TheCellsColourFollowsItsRow) {
    using C = TDocRowCellColour;
    // Members not named in an initializer keep their defaults, which is how a case leaves the
    // refused quantity null or the cost control off. The rounding case is needed because 0.1 + 0.2
    // is not exactly 0.3 in binary doubles.
    const struct {
        const char* name;
        TDocRowCellInput in;
        C colour;
    } cases[] = {
        {"order 10/7/3", {.Field = "kol", .IsOrder = true, .Kol = 10, .KolInvoiceOut = 7, .KolNoActual = 3}, C::Selection},
        {"order 10/7/2", {.Field = "Kol", .IsOrder = true, .Kol = 10, .KolInvoiceOut = 7, .KolNoActual = 2}, C::None},
        {"order, refused null", {.Field = "KOL", .IsOrder = true, .Kol = 10, .KolInvoiceOut = 10}, C::None},
        {"not an order", {.Field = "kol", .Kol = 10, .KolInvoiceOut = 7, .KolNoActual = 3}, C::None},
        {"rounding at 4 decimals", {.Field = "kol", .IsOrder = true, .Kol = 0.3, .KolInvoiceOut = 0.1, .KolNoActual = 0.2},
         C::Selection},
        {"shipped", {.Field = "KolInvoiceOut", .KolInvoiceOut = 1}, C::Shipped},
        {"nothing shipped", {.Field = "KolInvoiceOut", .KolInvoiceOut = 0}, C::None},
        {"price at cost", {.Field = "cena", .ControlOnSeb = true, .Cena = 10, .CenaSeb = 10}, C::BelowCost},
        {"price above cost", {.Field = "cena", .ControlOnSeb = true, .Cena = 11, .CenaSeb = 10}, C::None},
        {"zero price", {.Field = "cena", .ControlOnSeb = true, .Cena = 0, .CenaSeb = 10}, C::None},
        {"control off", {.Field = "cena", .Cena = 5, .CenaSeb = 10}, C::None},
        {"still to ship", {.Field = "KolForShip", .KolForShip = 2}, C::ToShip},
        {"nothing to ship", {.Field = "KolForShip", .KolForShip = 0}, C::None},
    };
    for (const auto& c : cases) EXPECT_EQ(DocRowCellColour(c.in), c.colour) << c.name;
}

}  // namespace
