#pragma once

// The arithmetic of the planner window's rows, kept apart from the window so
// that it can be seen (and tested) on its own: a quantity typed into a
// customer's cell, and the stock of a row shared out over its customers.
//
//   // stock 10, customers ordering 6 and 9 -> 4 and 6
//   DistributePlannerStock(10, {{6, 0}, {9, 0}});
//
// Quantities carry three decimals, as the working table's columns do; the
// sharing works on exact thousandths, never on binary fractions.

#include <optional>
#include <vector>

// A quantity rounded to the three decimals of the working table.
double RoundPlannerKol(double Value);

// A customer's cell changed from Old to New: the cell and both totals as
// they become. Nothing when the two are the same quantity.
struct TPlannedQuantityChange {
    double Cell = 0;
    double KolHandAll = 0;
    double KolHandAll2 = 0;
};
std::optional<TPlannedQuantityChange> PlannedQuantityChange(double KolHandAll, double KolHandAll2, double Old,
                                                            double New);

// One customer of a row: its open ordered quantity (its Kol_ column) and the
// part of it that its closed orders still hold.
struct TPlannerDemand {
    double Ordered = 0;
    double Closed = 0;
};

// The stock shared out over the customers, in their order: what closed
// orders still hold is served first, then the rest of the stock goes by the
// customers' other open demand, in whole units by the largest remainder (a
// tie to the earlier customer); a single unit left goes to the first
// customer that still wants some. Nobody gets more than it ordered and the
// results never add up to more than the stock.
std::vector<double> DistributePlannerStock(double Stock, const std::vector<TPlannerDemand>& Customers);
