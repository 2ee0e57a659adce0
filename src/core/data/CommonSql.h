#pragma once

// Shared builders of SQL text: conditions from comma lists of ids, the search
// condition made of what a user typed, statements run by connection name,
// INSERT and UPDATE texts from field lists, and the text form of a query's
// parameters kept in the registers' filter files.
//
// Values never become SQL text. Conditions come back as a text with ":Name"
// parameters plus the values of those parameters (TSqlCondition); the caller
// adds the text to its statement and the values to its parameters. Ids of a
// comma list are read as integers and anything else is refused. Table and
// field names that come from data (settings, definitions) are checked against
// the database catalogue before they stand in a statement.

#include "core/data/Variant.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/Params.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The program-wide LIKE wildcard (the setting ОСНОВНАЯ_НАСТРОЙКА / LikeSymbol,
// "%" unless it says otherwise); set at start-up, empty before ("%" is used then).
inline std::string GlobalLikeSymbol;

using TSqlParamValues = std::vector<std::pair<std::string, qx::db::Value>>;

// A condition for a WHERE clause with the values of its parameters.
struct TSqlCondition {
    std::string Text;
    TSqlParamValues Params;

    bool Empty() const { return Text.empty(); }
    // Sets the parameters on a query whose SQL text already holds Text.
    void ApplyTo(TSQLQuery& Query) const { Query.SetParams(Params); }
    void ApplyTo(qx::db::Params& Target) const;
};

// ---------------------------------------------------------------------------
// Comma lists of ids

// "(F = :ListId1 OR F = :ListId2 ...)" with one integer parameter per id of
// List (any text form of an IdList); empty when the list holds no id. Items
// that are not integers raise std::invalid_argument. ParamPrefix names the parameters, so that two lists
// can stand in one statement.
TSqlCondition SQLWhereFromCommaString(std::string_view List, std::string_view FieldName,
                                      std::string_view ParamPrefix = "ListId");

// The NameField values (each trimmed) of the TableName rows whose KeyField is
// in IdList, joined by Separator in the server's order; empty for an empty
// list. The table and both fields must be in the catalogue (else
// std::invalid_argument), the ids integers.
std::string GetNameFromCommaString(std::string_view IdList, std::string_view DatabaseName,
                                   std::string_view TableName, std::string_view KeyField,
                                   std::string_view NameField, std::string_view Separator);

// ---------------------------------------------------------------------------
// Search condition

// The condition for what a user typed into a search field, with a blank
// before and after the parentheses; empty for an empty SearchText. Each
// pattern is a parameter, cast to a text of at least 250 characters so that a
// pattern longer than the field is not refused:
//   "мол"     ->  (NAME like CAST(:Search1 AS VARCHAR(250)))   Search1 = "мол%"
//   "мол&ко"  ->  two predicates joined by "and": "мол%", "%ко%"
//   "a~b"     ->  two predicates joined by "or": "a%", "%b%"
//   "=&мол"   ->  (NAME = CAST(:Search1 AS VARCHAR(250)))      Search1 = "мол"
// "*" stands for any characters. The first fragment matches the beginning of
// the value, every fragment after "&" (all must match) or "~" (any may match)
// matches anywhere. Typed LIKE wildcards ("%", "_") match themselves: a
// predicate whose pattern needed escaping gets "escape '\'". Neither case nor
// quotes are changed: callers upper-case field and text for a case-free search.
TSqlCondition GetSearchString(std::string_view FieldName, std::string_view SearchText,
                              std::string_view ParamPrefix = "Search");

// ---------------------------------------------------------------------------
// Statements by connection name

// Runs one statement on the named connection ("RADerovi" in any case names the
// main connection) in a short transaction of its own, or in the global
// transaction while one is open; a name that no connection has is taken as
// the alias of a local database. False on any error, which is swallowed, and
// when nothing has that name.
bool CommonQuery(std::string_view DatabaseName, std::string_view SQL);
bool CommonQuery(std::string_view DatabaseName, std::string_view SQL, const TSqlParamValues& Params);
// The same, with the error message in ErrorText (cleared first); "RADerovi"
// is found by its name like any other connection.
bool CommonQueryErr(std::string_view DatabaseName, std::string_view SQL, std::string& ErrorText);
// CommonQuery; the third argument is not used.
bool CommonQueryEx(std::string_view DatabaseName, std::string_view SQL, int Extra);

// For statements that create a table file of a local database: FileName is
// deleted first, the statement run, and the file must exist afterwards.
// Failures show "Ошибка при удалении временного файла '...'" or "Ошибка при
// создании временного файла '...'" and give false.
bool CreateFileBySQL(std::string_view DatabaseName, const std::filesystem::path& FileName, std::string_view SQL);

// Executes the query up to Attempts + 1 times (Attempts below 1 counts as 1)
// until one execution succeeds; errors are swallowed.
class TqxQuery;
class TcsBDEQuery;
bool ExecSQLWithRetry(TSQLQuery& Query, int Attempts);
bool ExecSQLWithRetry(TqxQuery& Query, int Attempts);
bool ExecSQLWithRetry(TcsBDEQuery& Query, int Attempts);

// Reopens a read query with one parameter set and moves to its first record;
// true when there is one, false for no dataset. An integer value is set as an
// integer, a text as a text, any other value leaves the parameter as it is.
// With an empty text, errors of opening give false; otherwise they reach the
// caller.
class TcsViewQuery;
class TqxQuery;
bool OpenByParam(TcsViewQuery* DataSet, std::string_view ParamName, const Variant& Value);
bool OpenByParam(TqxQuery* DataSet, std::string_view ParamName, const Variant& Value);

// ---------------------------------------------------------------------------
// Statement builders. Each compares the built text with the query's text and
// replaces it only when they differ, so a prepared statement survives.

// "UPDATE T SET" with " f = :f" for every field but ID and IDLABEL (case
// ignored), commas between them, then "WHERE id = :Id and IdLabel = :IdLabel".
std::string UpdateSQLByIdLabelText(const std::vector<std::string>& Fields, std::string_view TableName);
// The same skipping only ID, ending "WHERE id = :Id".
std::string UpdateSQLByIdText(const std::vector<std::string>& Fields, std::string_view TableName);
// "INSERT INTO T (" names ") VALUES (" :names ")".
std::string InsertSQLText(const std::vector<std::string>& Fields, std::string_view TableName);

void SetUpdateSQLByIdLabel(const std::vector<std::string>& Fields, TcsBDEQuery& Query, std::string_view TableName);
void SetUpdateSQLById(const std::vector<std::string>& Fields, TSQLQuery& Query, std::string_view TableName);
void SetUpdateSQLById(const std::vector<std::string>& Fields, TqxQuery& Query, std::string_view TableName);
void SetInsertSQL(const std::vector<std::string>& Fields, TSQLQuery& Query, std::string_view TableName);
void SetInsertSQL(const std::vector<std::string>& Fields, TqxQuery& Query, std::string_view TableName);

// ---------------------------------------------------------------------------
// Parameters as text: one line "NAME=(X) value" per parameter, X being D for
// dates and times, I for integers, S for strings, F for floats and money.

// Appends a line for every parameter whose value has such a type, in
// parameter order; nulls and other types are not written.
void SaveQueryParams(const TSqlParamValues& Params, std::vector<std::string>& List);
void SaveQueryParams(const qx::db::Params& Params, std::vector<std::string>& List);
void SaveQueryParams(const TSQLQuery& Query, std::vector<std::string>& List);

// Sets every parameter that has a line in List (name compared with case
// ignored) from the line's letter and text: D a date (a time stamp when the
// text has a time), I an integer, F a float, S a trimmed string; another
// letter changes nothing. Parameters without a line keep their values.
void LoadQueryParams(TSqlParamValues& Params, const std::vector<std::string>& List);
void LoadQueryParams(qx::db::Params& Params, const std::vector<std::string>& List);
void LoadQueryParams(TSQLQuery& Query, const std::vector<std::string>& List);

// One line of a ValuesToParams list: "NAME=value text", with the bytes of an
// object that the line carries (the text of a string list, a saved picture).
struct TParamValueLine {
    std::string Line;
    std::optional<std::string> Data;
};

// Sets the parameters of Query from the list: a parameter that has a line of
// its name, when Source has a field of that name, gets the text converted by
// the field's type (strings as they are; integers, floats and money, dates
// and time stamps through the safe conversions); for a field of another type
// the line's object bytes as a blob, or without one the text. A parameter
// without line or field that is null becomes "" when Source's field of that
// name is a string and stays null otherwise.
class TcsViewQuery;
void ValuesToParams(TSQLQuery& Query, TcsViewQuery& Source, const std::vector<TParamValueLine>& List);
void ValuesToParams(qx::db::Params& Params, TcsViewQuery& Source, const std::vector<TParamValueLine>& List);

// ---------------------------------------------------------------------------
// Catalogue

// The named connection ("RADerovi" in any case: the main connection);
// raises qx::db::DbError when there is none.
TqxSqlConnection& ConnectionByName(std::string_view DatabaseName);

// The columns of a table (name compared as stored, upper case); empty when
// the catalogue has no such table.
std::vector<TCatalogueField> CatalogueFields(TqxSqlConnection& Connection, std::string_view TableName);

// The names of the database's own tables (system tables left out), upper
// case, in name order; with WithViews the views too.
std::vector<std::string> CatalogueTableNames(TqxSqlConnection& Connection, bool WithViews);

// The name ready to stand in a statement when the catalogue has the table
// (and the field); std::invalid_argument otherwise.
std::string CheckedTableName(TqxSqlConnection& Connection, std::string_view TableName);
std::string CheckedFieldName(TqxSqlConnection& Connection, std::string_view TableName, std::string_view FieldName);
