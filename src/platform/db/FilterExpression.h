#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {

// A dataset filter expression, parsed once and evaluated per record.
//
//   Upper(NAME) like 'МОЛ%' and (QTY > 0 or ID in (1, 2)) and NOTE is not null
//
// Operands: field names (plain, or in [brackets] when they hold blanks),
// 'text' and "text" literals (a doubled quote stands for itself), numbers,
// NULL, TRUE, FALSE. Operators by precedence: OR; AND; NOT; comparisons
// (= <> != < > <= >=, [NOT] LIKE, [NOT] IN (...), IS [NOT] NULL); + - ||;
// * /; unary minus. Functions: Upper, Lower, Trim, Substring(s, from[, count]),
// Len, Pos(part, s) (1-based, 0 when absent). Comparisons follow SQL:
// anything compared with null is unknown, and a
// record passes only when the whole expression is true. A date field compares
// with a 'dd.mm.yyyy' text as a date; numbers compare exactly when both sides
// are exact (integers, money).
class FilterExpression {
public:
    // Raises DataSetError on a syntax error.
    static std::shared_ptr<FilterExpression> parse(std::string_view text);

    // Resolves field names against the dataset's fields (DataSetError for an
    // unknown name). Must be called again when the fields change.
    void bind(const DataSet& dataSet);
    bool matches(const std::vector<Value>& row, const FilterOptions& options) const;
    bool matches(const RowView& row, const FilterOptions& options) const;

    struct Node;
    ~FilterExpression();

private:
    FilterExpression() = default;
    template <class Row>
    bool matchesRow(const Row& row, const FilterOptions& options) const;
    std::unique_ptr<Node> root_;
};

// The filter for a typed fragment over some text fields: a record passes
// when one of them begins with Text (or, with Anywhere, holds it). The text
// is a value, never part of the syntax: quotes, "%", "_" and "*" match
// themselves. Use it with FilterOptions::caseInsensitive to ignore case.
// Field names must be plain identifiers (DataSetError otherwise). An empty
// text gives an empty expression (no filter).
//
//   rows.setFilter(FragmentFilterExpression({"NAME", "CODE"}, typed, viewing));
std::string FragmentFilterExpression(const std::vector<std::string>& Fields, std::string_view Text, bool Anywhere);

} // namespace qx::db
