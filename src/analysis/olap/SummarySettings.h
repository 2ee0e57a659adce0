#pragma once

// What a cube's layout shows of its totals: for every total (a summary
// field, or a total calculated by formula from the others) which aggregate
// functions are visible and, under each, which derived values with which
// number format; and the list of functions with their captions (the five
// custom slots with the caller's calculators).

#include "analysis/olap/CubeTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::olap {

class TFunctionDefs;

class TSubFunctionInfo {
public:
    bool Visible = false;
    std::string FormatString;  // a number pattern ("#,##0.00"); empty: the value's own text
};

class TFunctionInfo {
public:
    bool Visible = false;
    // The derived value at a position; a position outside 0..10 raises CubeError.
    TSubFunctionInfo& SubFunctions(int index);
    const TSubFunctionInfo& SubFunctions(int index) const;
    bool AnySubFunctionVisible() const;

private:
    TSubFunctionInfo subs_[kSubFunctionCount];
};

class TSummaryInfo {
public:
    explicit TSummaryInfo(const TFunctionDefs* defs);

    std::string FieldName;    // the summary field; for a calculated total the name it was given
    std::string DisplayName;  // the caption; the field name when empty
    bool Visible = true;

    // A calculated total has a formula and a single function (position 0).
    const std::string& Formula() const { return formula_; }
    void SetFormula(std::string formula);
    bool IsCalculated() const { return !formula_.empty(); }

    // The functions this total has: one for a calculated total, else as
    // many as the function list.
    int FunctionCount() const;
    // The function at a position it has; any other raises CubeError.
    TFunctionInfo& Functions(int index);
    const TFunctionInfo& Functions(int index) const;

    const std::string& Caption() const { return DisplayName.empty() ? FieldName : DisplayName; }

private:
    const TFunctionDefs* defs_;
    std::string formula_;
    TFunctionInfo functions_[kFunctionCount];
};

class TSummarySettings {
public:
    explicit TSummarySettings(const TFunctionDefs* defs) : defs_(defs) {}

    int Count() const { return static_cast<int>(items_.size()); }
    TSummaryInfo& Items(int i);
    const TSummaryInfo& Items(int i) const;
    // A new total showing its sum's value.
    TSummaryInfo& Add();
    // nullptr when none (names compared without letter case).
    TSummaryInfo* FindFieldName(std::string_view fieldName);
    const TSummaryInfo* FindFieldName(std::string_view fieldName) const;
    TSummaryInfo* FindDisplayName(std::string_view displayName);
    // A calculated total under DisplayName (as its name and caption).
    TSummaryInfo& AddSummary(const std::string& displayName, const std::string& formula);
    void RemoveSummary(std::string_view fieldName);
    void Clear() { items_.clear(); }

private:
    const TFunctionDefs* defs_;
    std::vector<std::unique_ptr<TSummaryInfo>> items_;
};

// A custom function's calculator: the values of a cell's facts in, the
// value out (none when it has none).
using CustomFunction = std::function<std::optional<double>(std::span<const double> values)>;

class TFunctionDef {
public:
    TFunction FunctionType = TFunction::stSum;
    std::string DisplayName;
    bool AllowedToUser = true;
    CustomFunction Calculate;  // for the custom slots
};

// The functions a layout offers, by position (0 sum ... 10 median, then the
// custom ones added).
class TFunctionDefs {
public:
    TFunctionDefs();  // the eleven standard functions with their captions

    int Count() const { return static_cast<int>(items_.size()); }
    TFunctionDef& Items(int i);
    const TFunctionDef& Items(int i) const;
    // A further function: the next custom slot; raises CubeError when all five are taken.
    TFunctionDef& Add();
    // The definition of a function kind; nullptr when the list lacks it.
    TFunctionDef* FunctionDef(TFunction type);
    const TFunctionDef* FunctionDef(TFunction type) const;

private:
    std::vector<TFunctionDef> items_;
};

} // namespace qx::olap
