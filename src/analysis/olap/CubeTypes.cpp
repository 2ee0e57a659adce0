/*
 * Turns function and derived-value enumerators into the type names used in stored texts, and holds
 * the captions of the standard functions, every table being indexed by the enumerator's number, so
 * its order must follow the enum.
 */
#include "analysis/olap/CubeTypes.h"

namespace qx::olap {

namespace {

constexpr std::array<std::string_view, kFunctionCount> kFunctionTypeNames = {
    "stSum",      "stCount",   "stAverage", "stMin",     "stMax",     "stVariance", "stStdDev",  "stMeanAbsDev",
    "stSkewness", "stKurtosis", "stMedian",  "stCustom1", "stCustom2", "stCustom3",  "stCustom4", "stCustom5"};

constexpr std::array<std::string_view, kSubFunctionCount> kSubFunctionTypeNames = {
    "sstValue",
    "sstRankByRow",
    "sstRankByCol",
    "sstPercentByRow",
    "sstPercentByCol",
    "sstCompareWithPrevByRow",
    "sstCompareWithPrevByCol",
    "sstCumulativeSumByRow",
    "sstCumulativeSumByCol",
    "sstCustom1",
    "sstCustom2"};

} // namespace

const std::array<const char*, kStandardFunctionCount> kDefaultFunctionCaptions = {
    "Сумма",      "Количество", "Среднее",      "Минимальное",         "Максимальное", "Дисперсия",
    "Среднеквадр. отклонение", "Среднее отклонение", "Асимметрия", "Эксцесс", "Медиана"};

// The cast makes a negative value a huge index, so one comparison guards both ends and anything
// out of range yields an empty view. TFunction::stMedian is 10 and picks "stMedian".
std::string_view FunctionTypeName(TFunction f) {
    const auto i = static_cast<size_t>(f);
    return i < kFunctionTypeNames.size() ? kFunctionTypeNames[i] : std::string_view();
}

std::string_view SubFunctionTypeName(TSubFunction f) {
    const auto i = static_cast<size_t>(f);
    return i < kSubFunctionTypeNames.size() ? kSubFunctionTypeNames[i] : std::string_view();
}

} // namespace qx::olap
