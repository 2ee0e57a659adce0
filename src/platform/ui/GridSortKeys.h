#pragma once

// Sorting and totalling the rows of a grid's view at the cost of the data:
// each row's keys are taken out once (integers, money, dates and flags as
// 64-bit integers, texts as collation keys), sorted as such, and totals are
// counted in one pass with money exact. The order and the totals are those
// of DataSet::compareValues and DataSet::addToTotal.

#include "platform/db/DataSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

enum class FooterKind;

struct SortField {
    int fieldIndex = -1;
    bool descending = false;
};

// Sorts rows (display rows of the dataset) stably by the fields: nulls
// first (last when descending), texts without case as the dataset sorts them.
// When firstValueIds is given it receives, by sorted position, ids that are
// equal exactly where the rows' values of the first field are stored alike
// (texts byte for byte), or is left empty when the sort did not learn that.
void sortRowsByKeys(const db::DataSet& ds, std::vector<int>& rows, const std::vector<SortField>& by,
                    std::vector<uint32_t>* firstValueIds = nullptr);

// One footer's total over rows added one by one.
class FooterTotal {
public:
    FooterTotal() = default;
    FooterTotal(FooterKind kind, int fieldIndex, bool numeric) : kind_(kind), fieldIndex_(fieldIndex), numeric_(numeric) {}
    int fieldIndex() const { return fieldIndex_; }
    void add(const db::Value& v);
    // Adds an amount of money scaled by 10,000, as add() does a money value;
    // only for footers that keep no smallest or largest value.
    void addScaledMoney(int64_t scaled) {
        if (sumKind_ != Sum::Null && sumKind_ != Sum::Money) {
            add(db::Value(Currency::fromRaw(scaled)));
            return;
        }
        ++count_;
        if (numeric_) {
            exact_ += scaled;
            sumKind_ = Sum::Money;
        }
    }
    bool keepsExtremes() const;
    // The footer's value (null where there is nothing to show).
    db::Value value() const;

private:
    enum class Sum : uint8_t { Null, Integer, Money, Real };
    FooterKind kind_{};
    int fieldIndex_ = -1;
    bool numeric_ = false;
    Sum sumKind_ = Sum::Null;
    int64_t exact_ = 0;  // integers, or money scaled by 10,000
    double real_ = 0;
    int64_t count_ = 0;
    std::optional<db::Value> lo_;
    std::optional<db::Value> hi_;
};

} // namespace qx::ui
