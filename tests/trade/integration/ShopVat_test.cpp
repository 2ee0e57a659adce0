// Whether VAT is charged, by the rules of a system reference the references
// subsystem creates.

#include "trade/TradeCoreInstalled.h"
#include "references/SystemAnyTables.h"
#include "trade/core/ShopSmallServices.h"

#include <gtest/gtest.h>

namespace {

class ShopVatTest : public TradeCoreFixture {};

TEST_F(ShopVatTest, FollowsTheRuleInForceThroughTheDatabaseProcedure) {
    // Both steps come before the first insert, which needs the rules table with its fields in
    // place.
    ASSERT_TRUE(QuaxelSystemSprInsert(*shop, "COMMONSPR_NDSRULES"));
    shop->CheckFieldsSetting(true, false);
    exec("DELETE FROM COMMONSPR_NDSRULES");
    exec("DELETE FROM Main");
    // For entry 10 VAT is off from 1 January 2026 and on again from 1 June.
    exec("INSERT INTO COMMONSPR_NDSRULES (Id, IdSpr, DateBegin, IsNotUseNds) VALUES (1, 10, '01.01.2026', 1)");
    exec("INSERT INTO COMMONSPR_NDSRULES (Id, IdSpr, DateBegin, IsNotUseNds) VALUES (2, 10, '01.06.2026', 0)");
    exec("INSERT INTO Main (Id, IdSpr1, DateDoc, Status) VALUES (50, 10, '15.03.2026', 0)");
    exec("INSERT INTO Main (Id, IdSpr1, DateDoc, Status) VALUES (51, 10, '15.07.2026', 0)");
    struct Case {
        int spr, y, m, d;
        bool vat;
    };
    // The latest rule begun by the date decides: 15 March falls under the first and is not
    // charged, 15 July under the second and is. Before the first rule, and for entry 11, which has
    // none, VAT is charged.
    for (const Case& c : {Case{10, 2026, 3, 15, false}, Case{10, 2026, 7, 15, true}, Case{10, 2025, 12, 15, true},
                          Case{11, 2026, 3, 15, true}})
        EXPECT_EQ(IsCalcNdsBySpr(*shop, c.spr, TDateTime::fromDate(c.y, c.m, c.d)), c.vat)
            << c.spr << " " << c.d << "." << c.m << "." << c.y;
    EXPECT_FALSE(IsCalcNdsByDoc(*shop, 50));
    EXPECT_TRUE(IsCalcNdsByDoc(*shop, 51));
    // Document 52 does not exist, and this counts as charged.
    EXPECT_TRUE(IsCalcNdsByDoc(*shop, 52));
}

} // namespace
