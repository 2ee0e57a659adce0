#include "logistics/planner/PlannerDistribution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Thousandths of a unit.
int64_t milli(double V) { return std::llround(V * 1000.0); }
double fromMilli(int64_t V) { return static_cast<double>(V) / 1000.0; }
constexpr int64_t kUnit = 1000;

} // namespace

double RoundPlannerKol(double Value) { return fromMilli(milli(Value)); }

std::optional<TPlannedQuantityChange> PlannedQuantityChange(double KolHandAll, double KolHandAll2, double Old,
                                                            double New) {
    const int64_t oldKol = milli(Old), newKol = milli(New);
    if (oldKol == newKol) return std::nullopt;
    TPlannedQuantityChange c;
    c.Cell = fromMilli(newKol);
    c.KolHandAll = fromMilli(milli(KolHandAll) - oldKol + newKol);
    c.KolHandAll2 = fromMilli(milli(KolHandAll2) - oldKol + newKol);
    return c;
}

std::vector<double> DistributePlannerStock(double Stock, const std::vector<TPlannerDemand>& Customers) {
    const size_t n = Customers.size();
    std::vector<int64_t> result(n, 0), demand(n, 0);
    int64_t left = std::max<int64_t>(0, milli(Stock));

    // What closed orders still hold comes first, in the customers' order;
    // a customer is never served more than it ordered from this section.
    int64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t ordered = std::max<int64_t>(0, milli(Customers[i].Ordered));
        const int64_t closed = std::clamp<int64_t>(milli(Customers[i].Closed), 0, ordered);
        demand[i] = ordered - closed;
        total += demand[i];
        const int64_t given = std::min(closed, left);
        result[i] += given;
        left -= given;
    }

    if (total > 0 && left > 0) {
        if (left >= total) {
            // Enough for everybody's open demand.
            for (size_t i = 0; i < n; ++i) result[i] += demand[i];
        } else if (left == kUnit) {
            // One unit cannot be shared: the first customer that wants some.
            for (size_t i = 0; i < n; ++i)
                if (demand[i] > 0) {
                    result[i] += std::min(kUnit, demand[i]);
                    break;
                }
        } else {
            // Whole units in proportion to the open demand: each customer's
            // quota rounded down, the units still left to the largest
            // remainders.
            const int64_t units = left / kUnit;
            std::vector<int64_t> share(n, 0);
            std::vector<__int128> remainder(n, 0);
            int64_t handed = 0;
            const __int128 divisor = static_cast<__int128>(total) * kUnit;
            for (size_t i = 0; i < n; ++i) {
                const __int128 quota = static_cast<__int128>(demand[i]) * left;
                share[i] = static_cast<int64_t>(quota / divisor);
                remainder[i] = quota % divisor;
                handed += share[i];
            }
            std::vector<size_t> order(n);
            for (size_t i = 0; i < n; ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return remainder[a] > remainder[b]; });
            for (size_t k = 0; k < n && handed < units; ++k) {
                const size_t i = order[k];
                if (demand[i] <= 0 || (share[i] + 1) * kUnit > demand[i]) continue;
                ++share[i];
                ++handed;
            }
            for (size_t i = 0; i < n; ++i) result[i] += share[i] * kUnit;
        }
    }

    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = fromMilli(result[i]);
    return out;
}
