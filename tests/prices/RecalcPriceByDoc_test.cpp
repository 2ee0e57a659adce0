// The markup of price-list prices by an invoice, per row, as a table.

#include "prices/RecalcPriceByDoc.h"

#include "core/data/CommonUtil.h"

#include <gtest/gtest.h>

namespace {

Currency markupMoney(double v) { return Currency::fromDouble(v); }

// A configured field wins and is turned to upper case. Without one, an incoming document takes the
// counterpart of its price field, CENASEB for CENA and the reverse, while an outgoing one keeps
// CENA.
TEST(RecalcPriceByDoc, TheBaseField) {
    EXPECT_EQ(RecalcByDocBaseField("cenav", "+", "CENA"), "CENAV");
    EXPECT_EQ(RecalcByDocBaseField("", "+", "cena"), "CENASEB");
    EXPECT_EQ(RecalcByDocBaseField("", "+", "CENASEB"), "CENA");
    EXPECT_EQ(RecalcByDocBaseField("", "-", "CENA"), "CENA");
}

// With the range check on, the current price is judged, not the new one: 150 at a base of 100 is
// marked even though the new price is also 150, and in a regrading 120 is left out although 125
// would replace it. Without the check a differing price is enough.
TEST(RecalcPriceByDoc, RowsByTheirRangeMarkupAndRules) {
    struct Case {
        const char* name;
        double base, current, markup;
        bool regrading, checkRange, markDefault;
        double newPrice;
        bool listed, marked;
    };
    // Range 10 % .. 30 % over the base.
    const Case cases[] = {
        {"a changed price is marked", 100, 110, 20, false, false, true, 120, true, true},
        {"an unchanged price is not", 100, 120, 20, false, false, true, 120, true, false},
        {"not marked by default", 100, 110, 20, false, false, false, 120, true, false},
        {"outside the range, checked", 100, 150, 50, false, true, true, 150, true, true},
        {"inside the range, unchanged", 100, 120, 20, false, true, true, 120, true, false},
        {"a new price of 0 keeps the current one", 0, 50, 20, false, false, true, 50, true, false},
        {"regrading: inside the range not listed", 100, 120, 25, true, true, true, 125, false, false},
        {"regrading: a base of 0 not listed", 0, 50, 20, true, true, true, 50, false, false},
        {"regrading: outside the range listed", 100, 140, 25, true, true, true, 125, true, true},
        {"regrading without the check: listed", 100, 120, 25, true, false, true, 125, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecalcByDocInput in;
        in.Base = markupMoney(c.base);
        in.Current = markupMoney(c.current);
        in.Markup = c.markup;
        in.Nacenka1 = 10;
        in.Nacenka2 = 30;
        TRecalcByDocRules rules;
        rules.FromRegrading = c.regrading;
        rules.CheckRange = c.checkRange;
        rules.MarkByDefault = c.markDefault;
        // Rounds to whole units, so the expected prices can be written as plain numbers.
        rules.Round = [](Currency v) { return Currency::fromDouble(RoundToDigits(0, v.toDouble())); };
        const TRecalcByDocOutput o = RecalcByDocRow(in, rules);
        EXPECT_EQ(o.Listed, c.listed);
        // For a row that is not listed, the new price and mark in the table are not compared.
        if (!c.listed) continue;
        EXPECT_EQ(o.New, markupMoney(c.newPrice));
        EXPECT_EQ(o.Marked, c.marked);
        // The bounds are base plus 10 % and plus 30 %, 110 and 130 for 100; the rows with a base
        // of 0 leave them unchecked.
        if (c.base > 0) {
            EXPECT_EQ(o.L1, markupMoney(c.base * 1.1));
            EXPECT_EQ(o.L2, markupMoney(c.base * 1.3));
        }
    }
}

} // namespace
