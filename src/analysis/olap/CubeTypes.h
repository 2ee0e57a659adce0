#pragma once

// The kinds and names the analysis cube is described by: where a dimension
// stands, how its members are ordered and totalled, which aggregate
// functions and derived values a total shows. The cube, its layout, its
// files and its schema texts all speak in these.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::olap {

// A failure of the cube: a definition it cannot build, a file it cannot
// read, a position it does not have. The text is for the user.
class CubeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Building was stopped by the progress callback; the cube keeps what it had.
class CubeBuildCancelled : public CubeError {
public:
    CubeBuildCancelled() : CubeError("Построение куба прервано") {}
};

// The group of a dimension: rows, columns, page filter, or none yet.
enum class TDimGroup { dgRow, dgCol, dgPage, dgNone };
// Member order: as the source delivers them, by name up or down, or by the
// layout's comparer.
enum class TDimSortType { dsDatabase, dsNameAsc, dsNameDesc, dsCustom };
// Where a dimension's total over its members stands.
enum class TTotalAppearance { taFirst, taLast, taInvisible };
// What an entry of the dimension map is.
enum class TDimSumType { dsUnknown, dsDimension, dsSummary };
// Ranges of a numeric field: equal numbers of values in each, or equal width.
enum class TTransformMethod { tmEqualDensity, tmEqualRange };
// A lookup dimension meeting a value its table lacks: the fact is left out
// of the cube, or building fails.
enum class TLookupHasntTheValue { lvIgnoreSumValue, lvException };
// The levels under a total in the summary settings.
enum class TSubLevelNodeType { ltSummary, ltFunction, ltSubFunction };

// The aggregate functions by position; the last five are slots a caller
// fills with a calculator of its own.
enum class TFunction {
    stSum,
    stCount,
    stAverage,
    stMin,
    stMax,
    stVariance,
    stStdDev,
    stMeanAbsDev,
    stSkewness,
    stKurtosis,
    stMedian,
    stCustom1,
    stCustom2,
    stCustom3,
    stCustom4,
    stCustom5,
};
inline constexpr int kFunctionCount = 16;
// The functions a new cube offers (sum to median).
inline constexpr int kStandardFunctionCount = 11;

// The derived values by position, worked out from the aggregates the layout
// shows; the last two are slots for the caller's calculators.
enum class TSubFunction {
    sstValue,
    sstRankByRow,
    sstRankByCol,
    sstPercentByRow,
    sstPercentByCol,
    sstCompareWithPrevByRow,
    sstCompareWithPrevByCol,
    sstCumulativeSumByRow,
    sstCumulativeSumByCol,
    sstCustom1,
    sstCustom2,
};
inline constexpr int kSubFunctionCount = 11;

// Type names as stored texts write them ("stSum", "sstValue").
std::string_view FunctionTypeName(TFunction f);
std::string_view SubFunctionTypeName(TSubFunction f);

// The layout's own captions of the standard functions, in position order;
// a caller may rename them (TFunctionDefs).
extern const std::array<const char*, kStandardFunctionCount> kDefaultFunctionCaptions;

} // namespace qx::olap
