#pragma once

// The dimension map of a cube: one entry per field of the source (and one
// per composite dimension), saying whether the field is a dimension (and of
// which kind, in which group, how its members are ordered and totalled) or a
// total, or nothing yet.

#include "analysis/olap/CubeTypes.h"
#include "platform/db/Field.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class DataSet;
}

namespace qx::olap {

// A field of a composite dimension: its values plain, or the name field of
// the record of a lookup table whose key field holds the value.
struct TDimCollectionItem {
    std::string FieldName;
    db::DataSet* LookupTable = nullptr;  // not owned
    std::string IdField;
    std::string NameField;
};

// How a dimension takes its members.
enum class DimensionKind { Plain, Lookup, Range, Composite };

class TDimSum {
public:
    std::string FieldName;    // the source field; for a composite dimension its display name
    std::string DisplayName;  // the caption; the field name when empty
    db::FieldType FieldType = db::FieldType::Unknown;
    TDimSumType DimSumType = TDimSumType::dsUnknown;
    TDimGroup DimGroup = TDimGroup::dgNone;
    TDimSortType SortType = TDimSortType::dsDatabase;
    TTotalAppearance TotalAppearance = TTotalAppearance::taLast;
    DimensionKind Kind = DimensionKind::Plain;

    // Lookup: the table (not owned), its key field matching the source's
    // values, the parent-key field that makes levels, the field that gives a
    // member's caption and further fields kept with each member.
    db::DataSet* LookupTable = nullptr;
    std::string IdField;
    std::string ParentIdField;
    std::string NameField;
    std::vector<std::string> AttributeFields;

    // Range: the method and the number of intervals; RangeFlag says the
    // entry was defined as a range dimension.
    TTransformMethod TransformMethod = TTransformMethod::tmEqualDensity;
    int IntervalCount = 0;
    bool RangeFlag = false;

    // Composite: the fields whose values together make a member.
    std::vector<TDimCollectionItem> Members;

    // Which definition came first within the group (the order of the
    // dimensions on their axis).
    int GroupOrder = 0;

    const std::string& Caption() const { return DisplayName.empty() ? FieldName : DisplayName; }
    bool IsDimension() const { return DimSumType == TDimSumType::dsDimension; }
    bool IsSummary() const { return DimSumType == TDimSumType::dsSummary; }
    // Back to an undefined entry (the field and its type stay).
    void Undefine();
};

// The entries in source field order, then the composite dimensions.
class TDimSums {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TDimSum& Items(int i);
    const TDimSum& Items(int i) const;
    // The plain entry of a field (names without letter case); nullptr when none.
    TDimSum* FindField(std::string_view fieldName);
    const TDimSum* FindField(std::string_view fieldName) const;
    TDimSum& Add();
    void Remove(int i);
    void Clear() { items_.clear(); }
    // Dimensions of a group in their axis order.
    std::vector<const TDimSum*> Group(TDimGroup group) const;
    std::vector<const TDimSum*> Summaries() const;
    int IndexOf(const TDimSum* entry) const;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TDimSum>> items_;
};

} // namespace qx::olap
