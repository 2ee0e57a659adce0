#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::db {

// SQL text with ":Name" parameters turned into the engine's positional "?".
// A name may stand several times; each place becomes its own position.
struct ParsedSql {
    std::string text;
    std::vector<std::string> names;  // one per "?", as written
};

// Finds ":Name" outside quoted texts and comments. Quoted texts are '...' and
// "..." (dialect 1 takes both as strings; a doubled quote stays inside) and
// the alternative form q'{...}' (any delimiter; ( [ { < close with their
// pair). "::" followed by a name is a cast, not a parameter. In an EXECUTE
// BLOCK parameters stand only before its AS: in its body ":Name" is one of
// the block's own variables and stays as written.
ParsedSql parseNamedParams(std::string_view sql);

// An EXECUTE BLOCK whose body names neither EXECUTE (a statement run from
// text, a procedure) nor SELECT (which may read from a procedure): it does
// only what its own DML does and changes no schema, as that DML would not
// alone. False for any other statement.
bool isPlainDmlBlock(std::string_view sql);

// ASCII case-insensitive comparison of identifiers and parameter names.
bool sameName(std::string_view a, std::string_view b);

// A plain identifier: a letter, then letters, digits, "_" or "$", at most 31 bytes.
bool isPlainIdentifier(std::string_view name);

// The name in double quotes, inner quotes doubled: any name can stand in
// dialect 3 and in local SQL this way.
std::string quoteIdentifier(std::string_view name);

// An identifier ready to stand in SQL text. Dialect 3 quotes it ("Name", inner
// quotes doubled). Dialect 1 has no quoted identifiers (double quotes are text
// there), so only a plain identifier is accepted, and anything else throws
// std::invalid_argument. Use it only for names checked against the catalogue
// or the program's own.
std::string sqlIdentifier(std::string_view name, int dialect = 1);

// Where the statement's own trailing ORDER BY starts (the "O"), npos when it
// has none. The statement is read as SQL: literals, quoted names, comments
// and everything inside parentheses (sub-selects, function calls) are
// skipped.
size_t trailingOrderByPos(std::string_view sql);

// The statement with its trailing ORDER BY turned round: every item's
// direction reversed (ASC <-> DESC, NULLS FIRST <-> LAST where written), so
// its rows come in exactly the opposite order. Empty when the statement has
// no trailing ORDER BY or something follows the order list (ROWS, FOR
// UPDATE, ...).
std::string reversedOrderBy(std::string_view sql);

// A statement over the rows of another: the statement becomes a derived
// table whose columns are named C1..Cn (its own may be unnamed or repeated),
// and `expressions` (such as "Sum(C3)") are selected from it.
std::string derivedTableStatement(std::string_view sql, size_t columnCount, const std::vector<std::string>& expressions);

} // namespace qx::db
