/*
 * Checks the summary functions in two ways: over a whole list of values, and through accumulators
 * that take values one at a time and can be merged. Both report a function that has no result as
 * an empty optional.
 */
#include "analysis/olap/CubeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qx::olap;

namespace {

struct FunctionCase {
    TFunction function;
    std::optional<double> ofValues;  // over 1, 2, 3, 4, 100
    std::optional<double> ofNothing;
};

} // namespace

// The expected values are a spreadsheet's SUM, COUNT, AVERAGE, MIN, MAX,
// VAR, STDEV, AVEDEV, SKEW, KURT and MEDIAN of the same values.
TEST(CubeFunctions, EveryFunctionOverValuesAndOverNothing) {
    // The mean is 22 and the squared deviations add up to 7610, so the variance is 7610 / 4 =
    // 1902.5, the sample form; the absolute deviations add up to 156, and 156 / 5 = 31.2.
    const std::vector<double> values{1, 2, 3, 4, 100};
    const FunctionCase cases[] = {
        {TFunction::stSum, 110, std::nullopt},
        {TFunction::stCount, 5, 0},
        {TFunction::stAverage, 22, std::nullopt},
        {TFunction::stMin, 1, std::nullopt},
        {TFunction::stMax, 100, std::nullopt},
        {TFunction::stVariance, 1902.5, std::nullopt},
        {TFunction::stStdDev, 43.617656975128774, std::nullopt},
        {TFunction::stMeanAbsDev, 31.2, std::nullopt},
        {TFunction::stSkewness, 2.2323959116364582, std::nullopt},
        {TFunction::stKurtosis, 4.98686595720066, std::nullopt},
        {TFunction::stMedian, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(FunctionTypeName(c.function)));
        const auto v = FunctionOfValues(c.function, values);
        ASSERT_TRUE(v.has_value());
        // The tolerance grows with the expected value but never falls below 1e-9.
        EXPECT_NEAR(*v, *c.ofValues, 1e-9 * std::max(1.0, std::fabs(*c.ofValues)));
        EXPECT_EQ(FunctionOfValues(c.function, {}), c.ofNothing);
    }
}

TEST(CubeFunctions, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    EXPECT_EQ(FunctionOfValues(TFunction::stMedian, std::vector<double>{7, 1, 3, 100}), 5.0);
    // The sample variance divides by the count less one, which is zero for a single value; three
    // equal values have no spread to divide the skewness by.
    EXPECT_EQ(FunctionOfValues(TFunction::stVariance, std::vector<double>{7}), std::nullopt);
    EXPECT_EQ(FunctionOfValues(TFunction::stSkewness, std::vector<double>{2, 2, 2}), std::nullopt);
}

// A total over many cells is the merge of theirs: merging must give what
// adding every value one by one gives.
TEST(CubeFunctions, MergedAccumulatorsEqualOneAccumulatorOfAllValues) {
    const std::vector<double> a{1, 2.5, 3, 40}, b{-7, 0.25, 100, 3, 3};
    const unsigned needs = kNeedMinMax | kNeedMoments;
    Accumulator whole, left, right;
    for (double x : a) {
        whole.add(x, 0, needs);
        left.add(x, 0, needs);
    }
    for (double x : b) {
        whole.add(x, 0, needs);
        right.add(x, 0, needs);
    }
    // The merge changes left in place. The smallest value, -7, and the largest, 100, both come
    // from right, so a merge that kept left's own limits would answer 1 and 40.
    left.merge(right, needs);
    // The median is not in this list: it needs the values themselves and cannot be had from merged
    // running figures.
    for (TFunction f : {TFunction::stSum, TFunction::stCount, TFunction::stMin, TFunction::stMax, TFunction::stVariance,
                        TFunction::stSkewness, TFunction::stKurtosis}) {
        SCOPED_TRACE(std::string(FunctionTypeName(f)));
        EXPECT_NEAR(*FunctionValue(f, left, {}), *FunctionValue(f, whole, {}), 1e-9);
    }
}
