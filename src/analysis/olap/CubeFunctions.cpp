/*
 * Keeps running statistics of a cell's values and turns them into the results of the aggregate
 * functions. Values enter through add, whole accumulators through merge, and FunctionValue reads
 * the answer from them, or from the values themselves for the median and the mean absolute
 * deviation. The needs passed to add and merge have to cover the function asked for later, because
 * fields skipped on the way are not restored.
 */
#include "analysis/olap/CubeFunctions.h"

#include <algorithm>
#include <cmath>

namespace qx::olap {

unsigned FunctionNeeds(TFunction f) {
    switch (f) {
    case TFunction::stSum:
    case TFunction::stCount:
    case TFunction::stAverage:
        return kNeedNothingMore;
    case TFunction::stMin:
    case TFunction::stMax:
        return kNeedMinMax;
    case TFunction::stVariance:
    case TFunction::stStdDev:
    case TFunction::stSkewness:
    case TFunction::stKurtosis:
        return kNeedMoments;
    default:
        return kNeedValues;
    }
}

void Accumulator::add(double x, int64_t exact, unsigned needs) {
    const int64_t n1 = count;
    ++count;
    sum += x;
    // After an overflow exactSum is no longer touched and the flag stays set; the double sum goes
    // on.
    if (!exactOverflow && __builtin_add_overflow(exactSum, exact, &exactSum)) exactOverflow = true;
    if (needs & kNeedMinMax) {
        // The first value is taken as it is, since min and max start at 0, which is not a value of
        // the set.
        if (n1 == 0 || x < min) min = x;
        if (n1 == 0 || x > max) max = x;
    }
    if (needs & kNeedMoments) {
        const double n = static_cast<double>(count);
        const double delta = x - mean;
        const double deltaN = delta / n;
        const double deltaN2 = deltaN * deltaN;
        const double term1 = delta * deltaN * static_cast<double>(n1);
        // The order counts: m4 uses the old m3 and m2, and m3 the old m2. Adding 2 and then 4
        // gives delta 2, deltaN 1, mean 3 and m2 = 2, so the sample variance is 2 / 1 = 2.
        mean += deltaN;
        m4 += term1 * deltaN2 * (n * n - 3 * n + 3) + 6 * deltaN2 * m2 - 4 * deltaN * m3;
        m3 += term1 * deltaN * (n - 2) - 3 * deltaN * m2;
        m2 += term1;
    }
}

void Accumulator::merge(const Accumulator& o, unsigned needs) {
    // An empty side is handled apart, because its min and max of 0 would otherwise be taken for
    // real extremes.
    if (o.count == 0) return;
    if (count == 0) {
        *this = o;
        return;
    }
    const double na = static_cast<double>(count), nb = static_cast<double>(o.count);
    const double n = na + nb;
    sum += o.sum;
    exactOverflow = exactOverflow || o.exactOverflow || __builtin_add_overflow(exactSum, o.exactSum, &exactSum);
    if (needs & kNeedMinMax) {
        min = std::min(min, o.min);
        max = std::max(max, o.max);
    }
    if (needs & kNeedMoments) {
        const double delta = o.mean - mean;
        const double delta2 = delta * delta;
        const double delta3 = delta2 * delta;
        const double delta4 = delta2 * delta2;
        // The new moments are worked out before one is stored, as each formula needs the old ones.
        // Joining {2, 4} (mean 3, m2 2) with {6}: delta is 3, m2 is 2 + 0 + 9 * 2 * 1 / 3 = 8 and
        // the mean 3 + 3 * 1 / 3 = 4.
        const double newM2 = m2 + o.m2 + delta2 * na * nb / n;
        const double newM3 = m3 + o.m3 + delta3 * na * nb * (na - nb) / (n * n) + 3 * delta * (na * o.m2 - nb * m2) / n;
        const double newM4 = m4 + o.m4 + delta4 * na * nb * (na * na - na * nb + nb * nb) / (n * n * n) +
                             6 * delta2 * (na * na * o.m2 + nb * nb * m2) / (n * n) + 4 * delta * (na * o.m3 - nb * m3) / n;
        mean += delta * nb / n;
        m2 = newM2;
        m3 = newM3;
        m4 = newM4;
    }
    count += o.count;
}

std::optional<double> MedianOf(std::span<double> values) {
    if (values.empty()) return std::nullopt;
    const size_t mid = values.size() / 2;
    // Partial sorting is enough: after it the values before mid are not greater than values[mid].
    // For 4, 1, 3, 2 the upper middle is 3, the largest before it 2, and the median 2.5.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

std::optional<double> FunctionValue(TFunction f, const Accumulator& acc, std::span<const double> values) {
    const double n = static_cast<double>(acc.count);
    if (f == TFunction::stCount) return n;
    if (acc.count == 0) return std::nullopt;
    auto sampleVariance = [&]() -> std::optional<double> {
        if (acc.count < 2) return std::nullopt;
        // Rounding can push m2 slightly below 0, which would make the square root NaN.
        return std::max(0.0, acc.m2) / (n - 1);
    };
    switch (f) {
    case TFunction::stSum:
        return acc.sum;
    case TFunction::stAverage:
        return acc.sum / n;
    case TFunction::stMin:
        return acc.min;
    case TFunction::stMax:
        return acc.max;
    case TFunction::stVariance:
        return sampleVariance();
    case TFunction::stStdDev: {
        const auto v = sampleVariance();
        if (!v) return std::nullopt;
        return std::sqrt(*v);
    }
    case TFunction::stSkewness: {
        const auto v = sampleVariance();
        // Three values are the least, as n - 2 is a divisor; the kurtosis below needs four for its
        // n - 3.
        if (acc.count < 3 || !v || *v <= 0) return std::nullopt;
        const double s = std::sqrt(*v);
        return n / ((n - 1) * (n - 2)) * acc.m3 / (s * s * s);
    }
    case TFunction::stKurtosis: {
        const auto v = sampleVariance();
        if (acc.count < 4 || !v || *v <= 0) return std::nullopt;
        const double s4 = *v * *v;
        return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * acc.m4 / s4 -
               3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
    }
    case TFunction::stMeanAbsDev: {
        if (values.empty()) return std::nullopt;
        double mean = 0;
        for (double x : values) mean += x;
        mean /= static_cast<double>(values.size());
        double dev = 0;
        for (double x : values) dev += std::fabs(x - mean);
        return dev / static_cast<double>(values.size());
    }
    case TFunction::stMedian: {
        // MedianOf reorders its input, and values is a constant view.
        std::vector<double> copy(values.begin(), values.end());
        return MedianOf(copy);
    }
    default:
        // The custom slots are worked out by their calculators, not here.
        return std::nullopt;
    }
}

std::optional<double> FunctionOfValues(TFunction f, std::span<const double> values) {
    Accumulator acc;
    // The exact part is passed as 0, since FunctionValue does not read exactSum.
    for (double x : values) acc.add(x, 0, kNeedMinMax | kNeedMoments);
    return FunctionValue(f, acc, values);
}

} // namespace qx::olap
