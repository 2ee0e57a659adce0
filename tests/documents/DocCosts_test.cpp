// The rules of a document's costs: the VAT held in a cost and what a cost
// adds to the document total.

#include "documents/forms/DocCosts.h"

#include <gtest/gtest.h>

namespace {

TEST(DocCostsRules, ACostRaisesTheTotalOnlyWhenTheKindSaysSo) {
    const struct {
        int useZatrat;
        double before, after;
        const char* added;
    } cases[] = {{2, 0, 100, "0.00"}, {1, 0, 100, "100.00"}, {1, 100, 150, "50.00"}, {1, 150, 100, "-50.00"}, {0, 0, 100, "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(CostTotalCorrection(c.useZatrat, Currency::fromDouble(c.before), Currency::fromDouble(c.after)).toFixed(2),
                  c.added)
            << c.useZatrat << " " << c.before << " -> " << c.after;
}

TEST(DocCostsRules, TheVatOfACostFollowsOnlyAChangedSum) {
    const struct {
        double sum, atEnter, rate, current;
        bool shown;
        const char* vat;
    } cases[] = {
        {120, 0, 20, 0, true, "20.00"},      // the VAT held in 120 at 20 %
        {120, 120, 20, 19.5, true, "19.50"}, // the same sum again keeps a typed VAT
        {100, 0, 10, 0, true, "9.09"},       // rounded to money
        {120, 0, 20, 5, false, "0.00"},      // no VAT shown, none kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(CostVatSum(Currency::fromDouble(c.sum), Currency::fromDouble(c.atEnter), c.rate,
                             Currency::fromDouble(c.current), c.shown)
                      .toFixed(2),
                  c.vat)
            << c.sum << " " << c.rate;
}

}  // namespace
