/*
 * Checks how the planner's stock items are merged with the order lines and an optional restriction
 * to the documents' goods. A helper runs the merge and flattens its rows into one string, so each
 * case in the table compares order, chosen goods and line ranges at once. The inputs are listed in
 * ascending item order, and the merged rows refer back to them by position.
 */
#include "logistics/planner/PlannerMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows as "item[/row]:first-last" (the order lines' range), in order.
std::string walk(const std::vector<int>& Stock, const std::vector<TPlannerOrderLine>& Orders,
                 const std::vector<TPlannerAssortmentRow>* Assortment, bool WithOrderList) {
    std::string out;
    for (const TPlannerMergedRow& r : MergePlannerCursors(Stock, Orders, Assortment, WithOrderList)) {
        if (!out.empty()) out += " ";
        // The merged row holds a position in the stock list, so the item number is looked up here.
        out += std::to_string(Stock[r.Stock]);
        if (r.IdRow) out += "/" + std::to_string(r.IdRow);
        out += ":" + std::to_string(r.OrderFirst) + "-" + std::to_string(r.OrderLast);
    }
    return out;
}

TEST(PlannerMergeTest, TheWalkKeepsTheStockOrderAndTakesEachItemsLines) {
    const std::vector<TPlannerOrderLine> orders = {{5, 0, 1}, {10, 0, 2}, {10, 1, 3}, {15, 0, 1}, {30, 1, 4}, {40, 0, 1}};
    const std::vector<TPlannerAssortmentRow> docs = {{10, 101}, {10, 102}, {20, 201}, {25, 251}, {40, 401}};
    const std::vector<TPlannerAssortmentRow> none;
    struct Case {
        const char* what;
        std::vector<int> stock;
        const std::vector<TPlannerOrderLine>* orders;
        // Null means no restriction, while an empty list excludes every item.
        const std::vector<TPlannerAssortmentRow>* assortment;
        bool withOrderList;
        std::string expected;
    };
    const std::vector<TPlannerOrderLine> noOrders;
    const Case cases[] = {
        // Ordered items without stock (5, 15) are passed over; 20 and 40
        // have no lines, 10 two customers' lines.
        {"gaps", {10, 20, 30, 40}, &orders, nullptr, false, "10:1-3 20:4-4 30:4-5 40:5-6"},
        {"chosen orders leave the unordered out", {10, 20, 30}, &orders, nullptr, true, "10:1-3 30:4-5"},
        {"an item twice in the stock", {10, 10, 30}, &orders, nullptr, false, "10:1-3 30:4-5"},
        {"no order lines", {10, 20}, &noOrders, nullptr, false, "10:0-0 20:0-0"},
        {"no order lines, orders chosen", {10, 20}, &noOrders, nullptr, true, ""},
        {"no stock", {}, &orders, nullptr, false, ""},
        // Only the documents' goods, each with the first row that holds it.
        {"documents", {10, 20, 30, 40}, &orders, &docs, false, "10/101:1-3 20/201:4-4 40/401:5-6"},
        {"documents and chosen orders", {10, 20, 30, 40}, &orders, &docs, true, "10/101:1-3 40/401:5-6"},
        {"an empty restriction lets nothing in", {10, 20}, &orders, &none, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.stock, *c.orders, c.assortment, c.withOrderList), c.expected) << c.what;
}

} // namespace
