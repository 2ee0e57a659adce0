#pragma once

// The library's global functions of "Работа с данными": new ids, WHERE
// conditions from id lists and search texts, statements and one-value reads
// on the enterprise database, the global transaction, setting descriptions,
// dates of actuality, the queries of open forms, and copying a dataset into
// a local table.
//
// Scripts splice the conditions these functions build into their own SQL
// text, so the texts are safe as text: an id list holds integers only, and a
// search pattern is a literal whose quotes are doubled.

#include <string>
#include <string_view>

namespace qx::script {
class Unit;
}
class TcsFunctions;

void RegisterDataFunctions(qx::script::Unit& U, const TcsFunctions& Library);

class TcsQuery;
namespace qx::db {
struct Param;
}

// Queries of open forms named "FormName.QueryName", shared by scripts and
// report functions. The query, with the warning "Не найден Query ..." when
// Warn and it is not there.
TcsQuery* FormQueryByName(std::string_view Name, bool Warn);
// One of its parameters, with a warning naming both when it has none such.
qx::db::Param* FormQueryParam(TcsQuery& Query, std::string_view QueryName, std::string_view ParamName);
// A new statement for the query, proved by opening it: one that does not open
// leaves the query as it was (its old text, open when it was open); False then
// and when the query is not there.
bool SetFormQuerySQL(std::string_view QueryName, const std::string& Text);

// "(F = 1 OR F = 2)" of the ids of a list separated by "," or ";" (blanks
// and empty items allowed); empty for a list without ids. An item that is
// not an integer raises std::invalid_argument naming it.
std::string ScriptWhereFromCommaString(std::string_view CommaString, std::string_view FieldName);

// The LIKE condition of a search text, with a blank before and after:
// "abc&def" gives " (F like 'abc%' and F like '%def%') ", "~" joins by "or",
// a text starting "=&", "=*" or "=~" compares exactly (" (F = 'abc') "), "*"
// stands for the wildcard W. Quotes of the text are doubled.
std::string ScriptSearchString(std::string_view FieldName, std::string_view SearchText, std::string_view W);
