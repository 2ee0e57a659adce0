#pragma once

// The aggregate functions of the cube over the values of a cell, and the
// accumulator a layout keeps per cell so that a total over many cells is the
// merge of theirs rather than a walk over the facts again.
//
// Variance and standard deviation are of a sample (n - 1), skewness and
// kurtosis the sample-adjusted forms spreadsheets use (SKEW, KURT), the
// median of an even count the mean of the middle two. A function that has no
// value for the values given (the average of nothing, the variance of one
// value, a skewness without spread) gives none; the count of nothing is 0.

#include "analysis/olap/CubeTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qx::olap {

// What an accumulator has to keep to answer a function: count and sums it
// always keeps; the extremes, the moments and the values only when asked.
enum AccumulatorNeed : unsigned {
    kNeedNothingMore = 0,
    kNeedMinMax = 1,
    kNeedMoments = 2,
    kNeedValues = 4,
};
unsigned FunctionNeeds(TFunction f);

// Count, sum, extremes and the central moments of the values added, kept so
// that two accumulators merge into the one of both sets exactly as if the
// values had been added one by one (the moments by the pairwise update, which
// stays accurate where sums of powers would not). The exact sum adds the
// integer form of each value (money in ten-thousandths, integers as they are)
// and says when it overflowed.
struct Accumulator {
    int64_t count = 0;
    double sum = 0;
    int64_t exactSum = 0;
    bool exactOverflow = false;
    double min = 0;
    double max = 0;
    double mean = 0;
    double m2 = 0;
    double m3 = 0;
    double m4 = 0;

    void add(double x, int64_t exact, unsigned needs);
    void merge(const Accumulator& other, unsigned needs);
};

// The function of the accumulated values; `values` are the values themselves
// where the function needs them (FunctionNeeds), else ignored.
std::optional<double> FunctionValue(TFunction f, const Accumulator& acc, std::span<const double> values);

// The function of a list of values (the accumulator made on the spot).
std::optional<double> FunctionOfValues(TFunction f, std::span<const double> values);

// The median of the values (reordered in place); none for none.
std::optional<double> MedianOf(std::span<double> values);

} // namespace qx::olap
