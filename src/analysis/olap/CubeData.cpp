/*
 * Turns the rows of a data set into a cube in memory: facts held column by column, and for each
 * dimension a list of members with one member index per fact. BuildCubeData drives it: it copies
 * the fields into columns, builds each dimension by its kind, resolves summaries and key fields,
 * then leaves out the facts a lookup rejected and computes the depths of members. The dimension
 * builders number facts by source row and two of them share the mask `keep`, so no fact may be
 * removed before the last builder is done. FactDataSet goes the other way and copies chosen facts
 * back into a data set.
 */
#include "analysis/olap/CubeData.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/value/FieldText.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace qx::olap {

// Texts found by a view of them, without a copy to look them up.
struct FactTextHash {
    using is_transparent = void;
    // A string and a view of the same characters have equal hashes by the standard, which lets
    // find() take a view. The map needs both this transparent hash and std::equal_to<> for it.
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

namespace {

// Chooses which one of a column's vectors holds its values: 64-bit integers for whole numbers,
// money and flags, doubles for floats and dates, codes into a list of texts for every other type.
FactColumn::Store storeOf(db::FieldType type) {
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Currency:
    case db::FieldType::Boolean:
        return FactColumn::Store::Exact;
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        return FactColumn::Store::Real;
    default:
        return FactColumn::Store::Text;
    }
}

// The bit pattern serves as a hash key for doubles, so two values are one member only when they
// are equal to the last bit, zero aside.
uint64_t doubleBits(double x) {
    if (x == 0) x = 0;  // -0 and 0 are one member
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The prefixes keep a null apart from any text: the text "null:" has the key "v:null:", which
// differs from the key of a null.
std::string nullKey() { return "null:"; }
std::string valueKey(const std::string& text) { return "v:" + text; }

} // namespace

// Finds the code of a text already in texts_. Only Append uses it; reading goes from code to text
// directly.
struct FactColumn::TextIndex {
    std::unordered_map<std::string, int32_t, FactTextHash, std::equal_to<>> codes;
};

FactColumn::FactColumn(db::FieldDef def) : def_(std::move(def)), store_(storeOf(def_.type)) {}

// Reserves only the null flags and the one vector that this column's store uses; the others stay
// empty for good.
void FactColumn::Reserve(size_t n) {
    null_.reserve(n);
    switch (store_) {
    case Store::Exact:
        exact_.reserve(n);
        break;
    case Store::Real:
        real_.reserve(n);
        break;
    case Store::Text:
        code_.reserve(n);
        break;
    }
}

// Adds one row. A null flag and one entry in the store's vector are pushed on every path, also for
// nulls, so both vectors stay equally long and a row number fits either.
void FactColumn::Append(const db::Value& v) {
    const bool isNull = v.isEmpty();
    null_.push_back(isNull ? 1 : 0);
    switch (store_) {
    case Store::Exact: {
        int64_t x = 0;
        if (!isNull) {
            // Money is kept as whole raw units, which ValueAt gives back through Currency::fromRaw
            // and Number divides by Currency::Scale. A value that doesn't hold money itself is
            // converted by asScaled4.
            if (def_.type == db::FieldType::Currency) x = v.asMoney() ? v.asMoney()->raw() : v.asScaled4();
            else if (def_.type == db::FieldType::Boolean) x = v.asBool() ? (*v.asBool() ? 1 : 0) : (v.asFlag() ? 1 : 0);
            else x = v.asInt() ? *v.asInt() : v.asInt64();
        }
        exact_.push_back(x);
        break;
    }
    case Store::Real: {
        double x = 0;
        if (!isNull) {
            // What the value itself holds is tried first; only if it is neither a date nor a
            // double does the field's type decide on the conversion.
            if (const TDateTime* d = v.asDate()) x = d->Value;
            else if (const double* f = v.asFloat()) x = *f;
            else if (db::isDateType(def_.type)) x = v.asDateTime().Value;
            else x = v.asNumber();
        }
        real_.push_back(x);
        break;
    }
    case Store::Text: {
        if (isNull) {
            // A null has no text, so its code is -1. Readers must test the null flag before using
            // the code as an index.
            code_.push_back(-1);
            break;
        }
        // Made on the first text that is added. It is filled from texts_, so a column that has
        // texts already goes on with their codes instead of giving them out twice.
        if (!index_) {
            index_ = std::make_shared<TextIndex>();
            for (size_t i = 0; i < texts_.size(); ++i) index_->codes.emplace(texts_[i], static_cast<int32_t>(i));
        }
        std::string converted;
        const std::string* text = v.asText();
        if (!text) {
            converted = v.asString();
            text = &converted;
        }
        auto it = index_->codes.find(std::string_view(*text));
        if (it == index_->codes.end()) {
            // The code is the text's place in texts_, so it is taken before the push. Adding "A",
            // "B", "A" gives the codes 0, 1, 0 and two stored texts.
            const auto code = static_cast<int32_t>(texts_.size());
            texts_.push_back(*text);
            it = index_->codes.emplace(*text, code).first;
        }
        code_.push_back(it->second);
        break;
    }
    }
}

// Rebuilds a value of the field's kind from the stored number or code. Whole numbers of any width
// come back as 64-bit ones.
db::Value FactColumn::ValueAt(size_t row) const {
    if (null_[row]) return db::Value::null();
    switch (store_) {
    case Store::Exact:
        if (def_.type == db::FieldType::Currency) return db::Value(Currency::fromRaw(exact_[row]));
        if (def_.type == db::FieldType::Boolean) return db::Value(exact_[row] != 0);
        return db::Value(exact_[row]);
    case Store::Real:
        switch (def_.type) {
        case db::FieldType::Date:
            return db::Value::date(TDateTime(real_[row]), DatePart::Date);
        case db::FieldType::Time:
            return db::Value::date(TDateTime(real_[row]), DatePart::Time);
        case db::FieldType::DateTime:
            return db::Value::date(TDateTime(real_[row]), DatePart::DateTime);
        default:
            return db::Value(real_[row]);
        }
    case Store::Text:
        return db::Value(texts_[static_cast<size_t>(code_[row])]);
    }
    return db::Value::null();
}

// Nulls and texts both give 0, so a caller that must tell a null from a real zero has to ask
// IsNull first, as buildRange does. Dates give their TDateTime number.
double FactColumn::Number(size_t row) const {
    if (null_[row]) return 0;
    switch (store_) {
    case Store::Exact:
        return def_.type == db::FieldType::Currency ? static_cast<double>(exact_[row]) / Currency::Scale
                                                    : static_cast<double>(exact_[row]);
    case Store::Real:
        return real_[row];
    case Store::Text:
        return 0;
    }
    return 0;
}

bool FactColumn::IsNumeric() const { return db::isNumericType(def_.type); }

// Drops the rows whose flag is 0 and moves the others up in their order: the flags 1, 0, 1 turn 5,
// 6, 7 into 5, 7. The mask must have one entry per row.
void FactColumn::Keep(const std::vector<uint8_t>& keep) {
    auto squeeze = [&](auto& v) {
        // Vectors of the stores not in use are empty and must stay so; resizing them to the number
        // of kept rows would fill them with zeros.
        if (v.empty()) return;
        size_t out = 0;
        for (size_t i = 0; i < keep.size(); ++i)
            if (keep[i]) v[out++] = v[i];
        v.resize(out);
    };
    squeeze(null_);
    squeeze(exact_);
    squeeze(real_);
    // Only codes are squeezed. The texts stay where they are, even one that no row uses any more,
    // because the codes are positions in that list.
    squeeze(code_);
}

// Climbs from a member to its ancestor on the given level: from depth 3 to level 1 takes two
// steps. A member that already stands on that level or above is returned itself, and so is a
// negative index. Needs the depths that IndexAncestors sets.
int CubeDimension::AncestorAt(int member, int level) const {
    if (member < 0) return member;
    int steps = Members[static_cast<size_t>(member)].Depth - level;
    while (steps-- > 0) member = Members[static_cast<size_t>(member)].Parent;
    return member;
}

// Gives each member its depth and mends the parents on the way: links out of range are cut, loops
// are opened and chains that are too deep are flattened. Each walk goes up to a member of known
// depth and then back down, so no recursion is needed however long a chain is.
void CubeDimension::IndexAncestors() {
    const size_t n = Members.size();
    std::vector<int> depth(n, -1);
    std::vector<uint8_t> onChain(n, 0);
    std::vector<int> chain;
    for (size_t m = 0; m < n; ++m) {
        if (depth[m] >= 0) continue;
        chain.clear();
        int cur = static_cast<int>(m);
        // Stops at the top, at a member whose depth is known, or at one already on this very walk,
        // which means a loop.
        while (cur >= 0 && depth[static_cast<size_t>(cur)] < 0 && !onChain[static_cast<size_t>(cur)]) {
            onChain[static_cast<size_t>(cur)] = 1;
            chain.push_back(cur);
            const int parent = Members[static_cast<size_t>(cur)].Parent;
            cur = parent >= 0 && static_cast<size_t>(parent) < n ? parent : -1;
        }
        // Parents that lead round in a loop: the member where the loop closes
        // stands at the top.
        if (cur >= 0 && onChain[static_cast<size_t>(cur)]) {
            // With a under b, b under c and c under a, a walk from a comes back to a. It becomes
            // the top with depth 0; on the way back c gets depth 1 and b gets depth 2.
            Members[static_cast<size_t>(cur)].Parent = -1;
            depth[static_cast<size_t>(cur)] = 0;
        }
        // Goes from the highest member down, so a parent's depth is known before its child's is
        // computed.
        for (size_t i = chain.size(); i-- > 0;) {
            const auto self = static_cast<size_t>(chain[i]);
            onChain[self] = 0;
            // The member at which a loop was opened already has its depth.
            if (depth[self] == 0 && Members[self].Parent < 0) continue;
            int& parent = Members[self].Parent;
            if (parent < 0 || static_cast<size_t>(parent) >= n) {
                parent = -1;
                depth[self] = 0;
                continue;
            }
            // Deeper than the levels a layout lays out: beside its parent.
            if (depth[static_cast<size_t>(parent)] + 1 >= kMaxLevels) parent = Members[static_cast<size_t>(parent)].Parent;
            // A member moved beside its parent gets the parent's own depth, so no depth reaches
            // kMaxLevels.
            depth[self] = parent < 0 ? 0 : depth[static_cast<size_t>(parent)] + 1;
        }
    }
    // A dimension without members still has one level.
    Levels = 1;
    for (size_t m = 0; m < n; ++m) {
        Members[m].Depth = depth[m];
        Levels = std::max(Levels, depth[m] + 1);
    }
}

// Columns, dimensions and summaries are looked up alike: names are compared with sameTextRus, the
// first match wins, and -1 means there is none.
int CubeData::ColumnIndex(std::string_view fieldName) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (os::sameTextRus(Columns[i].Def().name, fieldName)) return static_cast<int>(i);
    return -1;
}

int CubeData::DimensionIndex(std::string_view fieldName) const {
    for (size_t i = 0; i < Dimensions.size(); ++i)
        if (os::sameTextRus(Dimensions[i].Def.FieldName, fieldName)) return static_cast<int>(i);
    return -1;
}

int CubeData::SummaryIndex(std::string_view fieldName) const {
    for (size_t i = 0; i < Summaries.size(); ++i)
        if (os::sameTextRus(Summaries[i].FieldName, fieldName)) return static_cast<int>(i);
    return -1;
}

// The one text form of a value for captions, keys and lookups. Facts and lookup rows must both go
// through it, or equal values would not meet.
std::string MemberText(const db::Value& v) {
    if (v.isEmpty()) return {};
    return db::valueText(v);
}

namespace {

// Members of one column's distinct values, in the order they come first.
class PlainMembers {
public:
    // One slot for each distinct text, so a text member is found by its code without hashing. The
    // slots are sized here, so the column must be complete before the members are built.
    PlainMembers(const FactColumn& col, CubeDimension& dim) : col_(col), dim_(dim) {
        if (col.StoreKind() == FactColumn::Store::Text) byCode_.assign(col.Texts().size(), -1);
    }

    // Gives the member of a fact and makes it when its value comes up for the first time, so
    // members stand in the order of first appearance. Nulls are handled first, since a text null
    // has the code -1, which is no index.
    int memberOf(size_t row) {
        if (col_.IsNull(row)) {
            if (null_ < 0) null_ = add(db::Value::null(), nullKey());
            return null_;
        }
        switch (col_.StoreKind()) {
        case FactColumn::Store::Text: {
            int32_t& m = byCode_[static_cast<size_t>(col_.CodeAt(row))];
            if (m < 0) m = addValue(row);
            return m;
        }
        case FactColumn::Store::Exact: {
            auto [it, fresh] = byExact_.try_emplace(col_.ExactAt(row), -1);
            if (fresh) it->second = addValue(row);
            return it->second;
        }
        case FactColumn::Store::Real: {
            // Doubles share the map with whole numbers, keyed by their bits. The two can't mix, as
            // a column has only one store.
            auto [it, fresh] = byExact_.try_emplace(static_cast<int64_t>(doubleBits(col_.Number(row))), -1);
            if (fresh) it->second = addValue(row);
            return it->second;
        }
        }
        return -1;
    }

private:
    int addValue(size_t row) {
        db::Value v = col_.ValueAt(row);
        std::string text = MemberText(v);
        return add(std::move(v), valueKey(text), text);
    }
    int add(db::Value v, std::string key, std::string caption = {}) {
        CubeMember m;
        m.Caption = std::move(caption);
        m.Key = std::move(key);
        m.Value = std::move(v);
        // Taken before the push, so it equals the index that is returned below.
        m.SourceOrder = static_cast<int>(dim_.Members.size());
        dim_.Members.push_back(std::move(m));
        return static_cast<int>(dim_.Members.size()) - 1;
    }

    const FactColumn& col_;
    CubeDimension& dim_;
    std::vector<int32_t> byCode_;
    std::unordered_map<int64_t, int32_t> byExact_;
    int null_ = -1;
};

// Finds a field that a dimension can't do without and throws, naming the dimension in the message,
// if the source lacks it.
const FactColumn& columnOf(const CubeData& data, const std::string& field, const std::string& what) {
    const int c = data.ColumnIndex(field);
    if (c < 0) throw CubeError("Поле " + field + " не найдено в источнике данных (" + what + ")");
    return data.Columns[static_cast<size_t>(c)];
}

void buildPlain(const CubeData& data, CubeDimension& dim) {
    const FactColumn& col = columnOf(data, dim.Def.FieldName, dim.Def.Caption());
    PlainMembers members(col, dim);
    dim.FactMember.resize(data.FactCount);
    for (size_t r = 0; r < data.FactCount; ++r) dim.FactMember[r] = members.memberOf(r);
}

std::string rangeCaption(double low, double high) { return db::floatText(low) + " - " + db::floatText(high); }

// Sorts a numeric field into intervals, either equally wide or holding about equally many facts.
// Nulls take no part in finding the bounds and get a member of their own after the intervals.
void buildRange(const CubeData& data, CubeDimension& dim) {
    const FactColumn& col = columnOf(data, dim.Def.FieldName, dim.Def.Caption());
    if (!col.IsNumeric()) throw CubeError("Поле " + dim.Def.FieldName + " не числовое: интервалы не строятся");
    const int wanted = std::max(1, dim.Def.IntervalCount);
    std::vector<double> values;
    values.reserve(data.FactCount);
    for (size_t r = 0; r < data.FactCount; ++r)
        if (!col.IsNull(r)) values.push_back(col.Number(r));
    // A -1 marks a fact without an interval; the last loop takes exactly these for nulls, so every
    // other fact must have its member by then.
    dim.FactMember.assign(data.FactCount, -1);
    int nullMember = -1;
    auto addMember = [&](double low, double high) {
        CubeMember m;
        m.Low = low;
        m.High = high;
        m.Value = db::Value(low);
        m.Caption = rangeCaption(low, high);
        m.Key = valueKey(m.Caption);
        m.SourceOrder = static_cast<int>(dim.Members.size());
        dim.Members.push_back(std::move(m));
    };
    if (!values.empty()) {
        const auto [mnIt, mxIt] = std::minmax_element(values.begin(), values.end());
        const double mn = *mnIt, mx = *mxIt;
        if (dim.Def.TransformMethod == TTransformMethod::tmEqualRange) {
            // If all values are equal there is no width to divide, so one interval holds them all.
            const int n = mx > mn ? wanted : 1;
            const double width = (mx - mn) / n;
            // The last interval ends at the maximum itself, not at a sum that rounding could leave
            // beside it. From 0 to 100 in four parts gives 0 - 25, 25 - 50, 50 - 75 and 75 - 100.
            for (int k = 0; k < n; ++k) addMember(mn + k * width, k == n - 1 ? mx : mn + (k + 1) * width);
            for (size_t r = 0; r < data.FactCount; ++r) {
                if (col.IsNull(r)) continue;
                // A value on an inner bound belongs to the upper interval: 25 of 0 to 100 in four
                // parts gives 1. The maximum gives 4, one too many, and the clamp brings it back
                // to 3.
                int k = width > 0 ? static_cast<int>(std::floor((col.Number(r) - mn) / width)) : 0;
                dim.FactMember[r] = std::clamp(k, 0, n - 1);
            }
        } else {
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            // Each interval ends at the value that closes its share of the
            // sorted values; equal values stay in one interval, so shares
            // that end on the same value are one interval.
            std::vector<double> uppers;
            for (int k = 0; k < wanted; ++k) {
                // Six values 1, 2, 2, 2, 5, 9 in three shares end at the positions 2, 4 and 6, on
                // the values 2, 2 and 9. The second 2 adds nothing, so two intervals remain.
                const size_t endIndex = (static_cast<size_t>(k) + 1) * n / static_cast<size_t>(wanted);
                // With more intervals than values the first shares can be empty and have no
                // closing value.
                if (endIndex == 0) continue;
                const double upper = values[endIndex - 1];
                if (uppers.empty() || upper > uppers.back()) uppers.push_back(upper);
            }
            double low = values.front();
            for (size_t k = 0; k < uppers.size(); ++k) {
                addMember(low, uppers[k]);
                // The next interval starts at the first value above the bound, not at the bound
                // itself. In the example the members are 1 - 2 and 5 - 9, and the gap between them
                // holds no fact.
                const auto next = std::upper_bound(values.begin(), values.end(), uppers[k]);
                if (next != values.end()) low = *next;
            }
            for (size_t r = 0; r < data.FactCount; ++r) {
                if (col.IsNull(r)) continue;
                // Finds the first upper bound not below the value, so a value equal to a bound
                // falls into the interval it closes: 2 gives the first, 5 the second.
                const auto it = std::lower_bound(uppers.begin(), uppers.end(), col.Number(r));
                dim.FactMember[r] = static_cast<int32_t>(std::min<size_t>(it - uppers.begin(), uppers.size() - 1));
            }
        }
    }
    // The null member is made only when the first null turns up, so a field without nulls doesn't
    // show an empty one.
    for (size_t r = 0; r < data.FactCount; ++r) {
        if (dim.FactMember[r] >= 0) continue;
        if (nullMember < 0) {
            CubeMember m;
            m.Value = db::Value::null();
            m.Key = nullKey();
            m.SourceOrder = static_cast<int>(dim.Members.size());
            dim.Members.push_back(std::move(m));
            nullMember = static_cast<int>(dim.Members.size()) - 1;
        }
        dim.FactMember[r] = nullMember;
    }
}

// The rows of a lookup table: key text, parent key text, caption, attributes.
struct LookupRows {
    // The vectors run in parallel, one entry per distinct key, and byKey gives the position in
    // them.
    std::vector<std::string> keys, parents, captions;
    std::vector<db::Value> keyValues;
    std::vector<std::vector<db::Value>> attributes;
    std::unordered_map<std::string, int32_t> byKey;
};

// Reads a lookup table whole into memory, opening it if needed. An empty parent or name field is
// allowed and means no hierarchy, or the key as caption; a field that is named but not there
// throws.
LookupRows readLookup(db::DataSet& table, const std::string& idField, const std::string& parentField,
                      const std::string& nameField, const std::vector<std::string>& attributeFields,
                      const std::string& caption) {
    if (!table.active()) table.open();
    table.fetchAllRows();
    const int id = table.fieldIndex(idField);
    if (id < 0) throw CubeError("Поле " + idField + " не найдено в таблице измерения " + caption);
    const int parent = parentField.empty() ? -1 : table.fieldIndex(parentField);
    if (!parentField.empty() && parent < 0)
        throw CubeError("Поле " + parentField + " не найдено в таблице измерения " + caption);
    const int name = nameField.empty() ? -1 : table.fieldIndex(nameField);
    if (!nameField.empty() && name < 0) throw CubeError("Поле " + nameField + " не найдено в таблице измерения " + caption);
    std::vector<int> attrs;
    for (const auto& a : attributeFields) {
        const int i = table.fieldIndex(a);
        if (i < 0) throw CubeError("Поле " + a + " не найдено в таблице измерения " + caption);
        attrs.push_back(i);
    }
    LookupRows rows;
    const int n = table.displayRowCount();
    for (int r = 0; r < n; ++r) {
        db::Value key = table.displayValue(r, id);
        std::string keyText = MemberText(key);
        if (rows.byKey.count(keyText)) continue;  // the first record of a key is its member
        // The position is noted before the key is added and before its text is moved away, so it
        // is the index the row is about to get.
        rows.byKey.emplace(keyText, static_cast<int32_t>(rows.keys.size()));
        rows.keys.push_back(std::move(keyText));
        rows.keyValues.push_back(std::move(key));
        rows.parents.push_back(parent >= 0 ? MemberText(table.displayValue(r, parent)) : std::string());
        rows.captions.push_back(name >= 0 ? table.displayText(r, name) : rows.keys.back());
        std::vector<db::Value> a;
        for (int i : attrs) a.push_back(table.displayValue(r, i));
        rows.attributes.push_back(std::move(a));
    }
    return rows;
}

// Builds the members from a lookup table. Each fact is matched to a table row, the rows in use and
// all those above them become members, and the links between rows become links between members.
// Facts without a row either throw or are marked in `keep`.
void buildLookup(const CubeData& data, CubeDimension& dim, const CubeBuildOptions& options,
                 std::vector<uint8_t>& keep) {
    const FactColumn& col = columnOf(data, dim.Def.FieldName, dim.Def.Caption());
    if (!dim.Def.LookupTable) throw CubeError("Для измерения " + dim.Def.Caption() + " не задана таблица подстановки");
    LookupRows rows = readLookup(*dim.Def.LookupTable, dim.Def.IdField, dim.Def.ParentIdField, dim.Def.NameField,
                                 dim.Def.AttributeFields, dim.Def.Caption());
    // The lookup row of every fact, by the text of its value (an integer key
    // matches a money or float value of the same number).
    std::vector<int32_t> rowOf(data.FactCount, -1);
    std::unordered_map<int32_t, int32_t> byCode;
    std::unordered_map<int64_t, int32_t> byExact;
    // Gives the table row of a fact's value, or -1 for a null or an unknown value. Making the text
    // is the costly part, so the loop below calls this once per distinct text or whole number and
    // remembers the answer, also when it is -1.
    auto find = [&](size_t r) -> int32_t {
        if (col.IsNull(r)) return -1;
        const std::string text = MemberText(col.ValueAt(r));
        auto it = rows.byKey.find(text);
        return it == rows.byKey.end() ? -1 : it->second;
    };
    for (size_t r = 0; r < data.FactCount; ++r) {
        int32_t found;
        if (col.StoreKind() == FactColumn::Store::Text && !col.IsNull(r)) {
            auto [it, fresh] = byCode.try_emplace(col.CodeAt(r), -1);
            if (fresh) it->second = find(r);
            found = it->second;
        } else if (col.StoreKind() == FactColumn::Store::Exact && !col.IsNull(r)) {
            auto [it, fresh] = byExact.try_emplace(col.ExactAt(r), -1);
            if (fresh) it->second = find(r);
            found = it->second;
        } else {
            found = find(r);
        }
        // A null counts as not found too, so it throws or drops the fact just as an unknown value
        // does.
        if (found < 0) {
            if (options.LookupHasntTheValue == TLookupHasntTheValue::lvException)
                throw CubeError("Значение \"" + MemberText(col.ValueAt(r)) + "\" поля " + dim.Def.FieldName +
                                " не найдено в таблице измерения " + dim.Def.Caption());
            // The mask is shared by the dimensions and is only ever cleared: a fact that one of
            // them rejects is out for all.
            keep[r] = 0;
        }
        rowOf[r] = found;
    }
    // The members: every row a fact names, and the rows above those.
    const size_t n = rows.keys.size();
    std::vector<int32_t> parentRow(n, -1);
    for (size_t i = 0; i < n; ++i) {
        // An empty parent text means a top row. It is skipped before the search, because a row
        // with an empty key would otherwise become its parent.
        if (rows.parents[i].empty()) continue;
        auto it = rows.byKey.find(rows.parents[i]);
        // A row that names itself as parent stands at the top. Longer loops are left in place here
        // and opened by IndexAncestors.
        if (it != rows.byKey.end() && it->second != static_cast<int32_t>(i)) parentRow[i] = it->second;
    }
    std::vector<uint8_t> used(n, 0);
    for (size_t r = 0; r < data.FactCount; ++r) {
        if (!keep[r] || rowOf[r] < 0) continue;
        size_t steps = 0;
        // Climbs from the fact's row to the top and stops at a row that is marked already, as the
        // climb that marked it went on from there. This also ends a climb within a loop.
        for (int32_t i = rowOf[r]; i >= 0 && !used[static_cast<size_t>(i)] && steps <= n; i = parentRow[static_cast<size_t>(i)], ++steps)
            used[static_cast<size_t>(i)] = 1;
    }
    std::vector<int32_t> memberOfRow(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (!used[i]) continue;
        CubeMember m;
        m.Caption = rows.captions[i];
        m.Key = valueKey(rows.keys[i]);
        m.Value = rows.keyValues[i];
        m.Attributes = rows.attributes[i];
        // The place in the table, counted over all distinct keys. Rows not in use leave gaps, so
        // it can differ from the member's index.
        m.SourceOrder = static_cast<int>(i);
        memberOfRow[i] = static_cast<int32_t>(dim.Members.size());
        dim.Members.push_back(std::move(m));
    }
    // Parents are linked in a second pass because a child can stand before its parent in the
    // table, when the parent has no member index yet.
    for (size_t i = 0; i < n; ++i)
        if (memberOfRow[i] >= 0 && parentRow[i] >= 0)
            dim.Members[static_cast<size_t>(memberOfRow[i])].Parent = memberOfRow[static_cast<size_t>(parentRow[i])];
    dim.FactMember.assign(data.FactCount, -1);
    // A fact dropped by an earlier dimension may name a row that got no member, and then it keeps
    // -1. BuildCubeData removes such facts before the cube is returned.
    for (size_t r = 0; r < data.FactCount; ++r)
        if (rowOf[r] >= 0) dim.FactMember[r] = memberOfRow[static_cast<size_t>(rowOf[r])];
}

// Makes one member for each combination of several fields. Parts with the texts A and B give the
// key "v:A | B" and the caption "A, B"; where a part has a lookup table, the caption shows its
// name from there while the key keeps the fact's own text.
void buildComposite(const CubeData& data, CubeDimension& dim, const CubeBuildOptions& options,
                    std::vector<uint8_t>& keep) {
    if (dim.Def.Members.empty()) throw CubeError("Составное измерение " + dim.Def.Caption() + " не содержит полей");
    struct Part {
        const FactColumn* col;
        std::unique_ptr<LookupRows> lookup;
    };
    std::vector<Part> parts;
    for (const auto& item : dim.Def.Members) {
        Part p{&columnOf(data, item.FieldName, dim.Def.Caption()), nullptr};
        if (item.LookupTable)
            p.lookup = std::make_unique<LookupRows>(
                readLookup(*item.LookupTable, item.IdField, {}, item.NameField, {}, dim.Def.Caption()));
        parts.push_back(std::move(p));
    }
    std::unordered_map<std::string, int32_t> byKey;
    dim.FactMember.assign(data.FactCount, -1);
    for (size_t r = 0; r < data.FactCount; ++r) {
        std::string key, caption;
        bool missing = false;
        for (size_t k = 0; k < parts.size(); ++k) {
            const db::Value v = parts[k].col->ValueAt(r);
            std::string text = MemberText(v), shown = text;
            if (parts[k].lookup) {
                auto it = parts[k].lookup->byKey.find(text);
                // The loop goes on after a missing part, so the message below shows the whole
                // combination. The part that wasn't found appears with its raw text.
                if (it == parts[k].lookup->byKey.end()) missing = true;
                else shown = parts[k].lookup->captions[static_cast<size_t>(it->second)];
            }
            if (k) {
                key += " | ";
                caption += ", ";
            }
            // A null part has an empty caption but the null key, so it differs from a part whose
            // text is empty.
            key += v.isEmpty() ? nullKey() : text;
            caption += shown;
        }
        if (missing) {
            if (options.LookupHasntTheValue == TLookupHasntTheValue::lvException)
                throw CubeError("Значение \"" + caption + "\" составного измерения " + dim.Def.Caption() +
                                " не найдено в таблице подстановки");
            keep[r] = 0;
            continue;
        }
        auto [it, fresh] = byKey.try_emplace(key, -1);
        if (fresh) {
            CubeMember m;
            m.Caption = caption;
            m.Key = valueKey(key);
            m.Value = db::Value(caption);
            m.SourceOrder = static_cast<int>(dim.Members.size());
            it->second = static_cast<int32_t>(dim.Members.size());
            dim.Members.push_back(std::move(m));
        }
        dim.FactMember[r] = it->second;
    }
}

} // namespace

// Builds the whole cube or throws; a cube built halfway is never returned. The steps depend on
// each other: dimensions read the finished columns, and facts are removed only after all
// dimensions are built. Dimensions follow the order of the map.
std::shared_ptr<CubeData> BuildCubeData(db::DataSet& source, const TDimSums& map,
                                        const std::vector<std::string>& keyFields, const CubeBuildOptions& options) {
    if (!source.active()) source.open();
    source.fetchAllRows();
    auto data = std::make_shared<CubeData>();
    std::vector<int> fields;
    for (int f = 0; f < source.fieldCount(); ++f) {
        const db::Field& field = source.field(f);
        // Blob fields are left out, so a column's index can differ from the field's index in the
        // source. The list `fields` leads from one to the other.
        if (db::isBlobType(field.type())) continue;
        fields.push_back(f);
        data->Columns.emplace_back(field.def());
    }
    const size_t rows = static_cast<size_t>(source.displayRowCount());
    for (auto& c : data->Columns) c.Reserve(rows);
    constexpr size_t kProgressStep = 4096;
    for (size_t r = 0; r < rows; ++r) {
        // Called before the rows 0, 4096, 8192 and so on. A false answer cancels the build by an
        // exception.
        if (options.Progress && r % kProgressStep == 0 && !options.Progress(r, rows)) throw CubeBuildCancelled();
        for (size_t c = 0; c < fields.size(); ++c)
            data->Columns[c].Append(source.displayValueRef(static_cast<int>(r), fields[c]));
    }
    // Set before the dimensions are built, as they size their member indexes by it.
    data->FactCount = rows;

    std::vector<uint8_t> keep(rows, 1);
    for (const auto& entry : map) {
        if (!entry->IsDimension()) continue;
        CubeDimension built;
        built.Def = *entry;
        switch (entry->Kind) {
        case DimensionKind::Plain:
            buildPlain(*data, built);
            break;
        case DimensionKind::Range:
            buildRange(*data, built);
            break;
        case DimensionKind::Lookup:
            buildLookup(*data, built, options, keep);
            break;
        case DimensionKind::Composite:
            buildComposite(*data, built, options, keep);
            break;
        }
        // The built cube keeps no reference to the caller's tables.
        built.Def.LookupTable = nullptr;
        for (auto& m : built.Def.Members) m.LookupTable = nullptr;
        data->Dimensions.push_back(std::move(built));
    }
    for (const auto& entry : map) {
        if (!entry->IsSummary()) continue;
        const int c = data->ColumnIndex(entry->FieldName);
        // A summary whose field is not in the source is passed over silently, while a missing key
        // field or dimension field throws.
        if (c < 0) continue;
        data->Summaries.push_back({entry->FieldName, entry->DisplayName, c});
    }
    for (const auto& k : keyFields) {
        const int c = data->ColumnIndex(k);
        if (c < 0) throw CubeError("Ключевое поле " + k + " не найдено в источнике данных");
        data->KeyFields.push_back(k);
        data->KeyColumns.push_back(c);
    }

    // Facts a lookup did not know are left out of the whole cube.
    if (std::find(keep.begin(), keep.end(), 0) != keep.end()) {
        // Columns and member indexes have to be squeezed by the same mask, so that a fact keeps
        // one number everywhere. Dropping the second of three facts makes the third number 1 in
        // all of them.
        for (auto& c : data->Columns) c.Keep(keep);
        for (auto& d : data->Dimensions) {
            size_t out = 0;
            for (size_t i = 0; i < keep.size(); ++i)
                if (keep[i]) d.FactMember[out++] = d.FactMember[i];
            d.FactMember.resize(out);
        }
        // The mask holds only 0 and 1, so this count equals the new length of the columns and of
        // every FactMember.
        data->FactCount = static_cast<size_t>(std::count(keep.begin(), keep.end(), 1));
    }
    // Done for all kinds; members of a kind without parents simply get depth 0.
    for (auto& d : data->Dimensions) d.IndexAncestors();
    // Reports the end with the source's row count, including facts that were left out. The build
    // can still be cancelled here.
    if (options.Progress && !options.Progress(rows, rows)) throw CubeBuildCancelled();
    return data;
}

// Copies the given facts, in the order given, into a new data set with the chosen columns. Columns
// and facts are indexes into the built cube, so fact numbers count only the facts that were kept,
// not the rows of the source.
std::unique_ptr<db::ClientDataSet> FactDataSet(const CubeData& data, const std::vector<int>& columns,
                                               const std::vector<size_t>& facts) {
    auto ds = std::make_unique<db::ClientDataSet>();
    for (int c : columns) {
        const auto& def = data.Columns[static_cast<size_t>(c)].Def();
        ds->addFieldDef(def.name, def.type, def.size);
    }
    ds->createDataSet();
    // The appended rows are the starting content, not edits, so they are kept out of the change
    // log.
    ds->setLogChanges(false);
    std::vector<db::Value> row(columns.size());
    for (size_t f : facts) {
        for (size_t i = 0; i < columns.size(); ++i) row[i] = data.Columns[static_cast<size_t>(columns[i])].ValueAt(f);
        ds->appendRecord(row);
    }
    // Appending leaves the cursor on the last record; the caller gets the set standing on the
    // first.
    ds->first();
    return ds;
}

} // namespace qx::olap
