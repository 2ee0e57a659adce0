#pragma once

// The built cube: the facts read from the source (one row per record, every
// field that is not a blob, kept by column in a compact typed form), the
// dimensions with their members and each fact's member, and which columns
// are the totals and the key fields. Built once from the source; layouts
// read it as often as they lay it out anew, and cube files keep it whole.

#include "analysis/olap/DimensionMap.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class DataSet;
class ClientDataSet;
}

namespace qx::olap {

// One field of the facts. Integers, Booleans and money are kept exact
// (money in ten-thousandths), floats and dates as doubles, texts as codes
// into a list of the distinct texts.
class FactColumn {
public:
    enum class Store : uint8_t { Exact, Real, Text };

    FactColumn() = default;
    explicit FactColumn(db::FieldDef def);

    const db::FieldDef& Def() const { return def_; }
    Store StoreKind() const { return store_; }
    size_t Size() const { return null_.size(); }

    void Append(const db::Value& v);
    void Reserve(size_t n);
    bool IsNull(size_t row) const { return null_[row] != 0; }
    db::Value ValueAt(size_t row) const;
    // The value as a number (0 for a null or a text).
    double Number(size_t row) const;
    // The exact integer form: money in ten-thousandths, integers as they are.
    int64_t ExactAt(size_t row) const { return store_ == Store::Exact ? exact_[row] : 0; }
    int32_t CodeAt(size_t row) const { return code_[row]; }
    const std::vector<std::string>& Texts() const { return texts_; }
    bool IsMoney() const { return def_.type == db::FieldType::Currency; }
    // Whether totals of this column are numbers.
    bool IsNumeric() const;

    // Keeps only the rows whose mark is set (rows left out of the cube).
    void Keep(const std::vector<uint8_t>& keep);

private:
    friend class CubeFileCodec;
    db::FieldDef def_;
    Store store_ = Store::Text;
    std::vector<int64_t> exact_;
    std::vector<double> real_;
    std::vector<int32_t> code_;
    std::vector<std::string> texts_;
    std::vector<uint8_t> null_;
    // Codes of the texts while the column is being filled.
    struct TextIndex;
    std::shared_ptr<TextIndex> index_;
};

struct CubeMember {
    std::string Caption;
    // What tells the member apart within its dimension, as text: state texts
    // and files find a member by it.
    std::string Key;
    db::Value Value;          // plain: the value; lookup: the key; range: the lower bound
    int Parent = -1;          // the member above it (levels of a lookup with parents)
    int Depth = 0;            // its level, 0 at the top
    int SourceOrder = 0;      // where it came first in the source (or its lookup table)
    std::vector<db::Value> Attributes;  // a lookup's attribute fields
    double Low = 0, High = 0; // a range's bounds
};

class CubeDimension {
public:
    TDimSum Def;  // the definition it was built from (tables not kept)
    std::vector<CubeMember> Members;
    std::vector<int32_t> FactMember;  // per fact
    int Levels = 1;                   // more than 1 for a lookup with parents

    // The member of `member`'s line of ancestors at a level (the member
    // itself at and below its own level).
    int AncestorAt(int member, int level) const;
    // Works out the members' levels once their parents are known: a loop
    // of parents is cut where it closes, and a member deeper than
    // kMaxLevels moves up beside its parent.
    void IndexAncestors();
    const std::string& Caption() const { return Def.Caption(); }

    static constexpr int kMaxLevels = 32;
};

struct CubeSummary {
    std::string FieldName;
    std::string DisplayName;
    int Column = -1;
};

class CubeData {
public:
    size_t FactCount = 0;
    std::vector<FactColumn> Columns;
    std::vector<CubeDimension> Dimensions;
    std::vector<CubeSummary> Summaries;
    std::vector<std::string> KeyFields;
    std::vector<int> KeyColumns;

    // -1 when none (names without letter case).
    int ColumnIndex(std::string_view fieldName) const;
    int DimensionIndex(std::string_view fieldName) const;
    int SummaryIndex(std::string_view fieldName) const;
};

// Building reports how far it is: done and total rows; false stops it.
using CubeProgress = std::function<bool(size_t done, size_t total)>;

struct CubeBuildOptions {
    TLookupHasntTheValue LookupHasntTheValue = TLookupHasntTheValue::lvIgnoreSumValue;
    CubeProgress Progress;
};

// Reads the source's records (the view it shows, every one fetched) and
// builds the cube's data by the map. Raises CubeError for a definition it
// cannot build and CubeBuildCancelled when the progress callback says stop.
std::shared_ptr<CubeData> BuildCubeData(db::DataSet& source, const TDimSums& map,
                                        const std::vector<std::string>& keyFields, const CubeBuildOptions& options);

// The text of a member's value (as the members of plain dimensions are captioned).
std::string MemberText(const db::Value& v);

// A memory dataset with the columns of the facts and the given fact rows, in order.
std::unique_ptr<db::ClientDataSet> FactDataSet(const CubeData& data, const std::vector<int>& columns,
                                               const std::vector<size_t>& facts);

} // namespace qx::olap
