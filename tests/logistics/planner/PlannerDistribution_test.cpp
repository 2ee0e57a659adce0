// The arithmetic of the planner window's rows: a quantity typed into a
// customer's cell and the stock shared out over the customers.

#include "logistics/planner/PlannerDistribution.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

// The second number of a customer is the part of its demand in closed orders, which is served
// first. With stock 5 for {5, 2} and {5, 0}, 2 goes to the first; the remaining 3, shared by the
// open 3 and 5 (1.125 and 1.875), comes out as 1 and 2, so 3 and 2 are expected.
struct Case {
    const char* name;
    double stock;
    std::vector<TPlannerDemand> customers;
    std::vector<double> expected;
};

TEST(PlannerDistribution, SharesTheStockByTheOpenDemand) {
    const Case cases[] = {
        {"10 over 6 and 9", 10, {{6, 0}, {9, 0}}, {4, 6}},
        {"5 over 5 and 5: the tie to the earlier", 5, {{5, 0}, {5, 0}}, {3, 2}},
        {"one unit to the first with demand", 1, {{3, 0}, {5, 0}}, {1, 0}},
        {"one unit passes a customer without demand", 1, {{0, 0}, {5, 0}}, {0, 1}},
        {"no stock", 0, {{3, 0}, {5, 0}}, {0, 0}},
        {"11 over three times 6 never exceeds the stock", 11, {{6, 0}, {6, 0}, {6, 0}}, {4, 4, 3}},
        {"enough stock: the full demand", 20, {{6, 0}, {9, 0}}, {6, 9}},
        {"fractional demand kept when there is enough", 20, {{2.5, 0}, {1.25, 0}}, {2.5, 1.25}},
        {"closed orders first", 5, {{5, 2}, {5, 0}}, {3, 2}},
        {"closed orders beyond the stock", 1.5, {{5, 2}, {5, 0}}, {1.5, 0}},
        {"a closed order never gives more than was ordered", 10, {{1, 4}, {3, 0}}, {1, 3}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = DistributePlannerStock(c.stock, c.customers);
        // Exact comparison of doubles works because each expected value is whole or a binary
        // fraction such as 2.5 or 1.25.
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_LE(std::accumulate(got.begin(), got.end(), 0.0), c.stock + 1e-9) << c.name;
    }
}

TEST(PlannerDistribution, TypedQuantityMovesBothTotalsInThousandths) {
    // 7 planned of 9 becomes 2.0004: the cell and both totals keep three decimals.
    const auto c = PlannedQuantityChange(9, 12.5, 7, 2.0004);
    // The result may be empty, so the test must stop here before it is dereferenced. Both totals
    // shift by the cell's rounded change, 2 - 7 = -5: 9 becomes 4 and 12.5 becomes 7.5.
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->Cell, 2);
    EXPECT_DOUBLE_EQ(c->KolHandAll, 4);
    EXPECT_DOUBLE_EQ(c->KolHandAll2, 7.5);
    // Tenths have no exact binary form; 0.2 - 0.1 + 0.3 must still come out as 0.4.
    const auto d = PlannedQuantityChange(0.1, 0.2, 0.1, 0.3);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->KolHandAll, 0.3);
    EXPECT_DOUBLE_EQ(d->KolHandAll2, 0.4);
    // The same quantity changes nothing.
    EXPECT_FALSE(PlannedQuantityChange(9, 9, 7, 7.0004));
}

} // namespace
