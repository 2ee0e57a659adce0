// The rules of a document's costs: the VAT held in a cost and what a cost
// adds to the document total.

#include "documents/forms/DocCosts.h"

#include "DocumentsFixture.h"
#include "references/AnyTableRecords.h"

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

class DocCostsDefinitionTest : public DocumentsFixture {};

// The card finds the cost types' definition, making it once when missing.
TEST_F(DocCostsDefinitionTest, TheCostTypesDefinitionIsMadeOnceWhenMissing) {
    ASSERT_EQ(GetAnyTableIdTypeSpr("ZATRAT"), 0);
    const int first = ZatratDefinitionId(*shop);
    ASSERT_GT(first, 0);
    EXPECT_EQ(GetAnyTableIdTypeSpr("ZATRAT"), first);
    EXPECT_EQ(ZatratDefinitionId(*shop), first);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE UPPER(TableName) = 'ZATRAT'").asInt64(), 1);
    // The card's four fields are in the table.
    EXPECT_EQ(value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ZATRAT' AND "
                    "TRIM(RDB$FIELD_NAME) IN ('CODE', 'NAME', 'MAKELABELSEB', 'NDS')")
                  .asInt64(),
              4);
}

}  // namespace
