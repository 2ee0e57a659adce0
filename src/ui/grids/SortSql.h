#pragma once

// The ORDER BY clause that ends a statement, found by reading the statement
// as SQL: string literals, quoted names, comments and everything inside
// parentheses (sub-selects, function calls) are skipped, so only the
// statement's own trailing clause counts.

#include <string>
#include <string_view>

// Where the trailing ORDER BY starts (the "O"), npos when there is none.
size_t TrailingOrderByPos(std::string_view Sql);
// The clause from ORDER BY to the end with blanks and comments collapsed to
// single spaces and upper-cased (Latin letters); empty when none.
std::string TrailingOrderByText(std::string_view Sql);
// The statement without its trailing ORDER BY (and whatever follows it),
// trailing blanks removed, then " ORDER BY " + OrderList + " ASC" when the
// list is not empty. The rest of the text is kept byte for byte.
std::string ReplaceOrderBy(std::string_view Sql, std::string_view OrderList);
