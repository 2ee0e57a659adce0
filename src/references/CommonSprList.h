#pragma once

// The logic of the analytic references list and of the analytic record
// card, kept apart from their windows: the records query of a kind with its
// search and filter, the saved filter of a kind, the status toggle, the
// automatic code of a new record and the write of a record with its
// addition tables.
//
// Every value (the kind, the typed search text, filter values) reaches SQL
// as a bound parameter; every name (shown fields, addition tables, filter
// fields) must be a column or table the database catalogue has.

#include "core/data/CommonSql.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class TGenId;
class TShop;
class TUser;
class TqxSqlConnection;

// One condition of a filter: a column of CommonSpr (or "TABLE.COLUMN" of an
// addition table), an operator of "=", "<>", ">", ">=", "<", "<=", "LIKE",
// "CONTAINS", "IN" (a comma list of ids), "NO" (0 or not set), "ONEOF" (any
// of the texts, one a line, whatever their case) or "SET" (a set of ids kept
// as ",2,5," holding any of the comma-listed ids), and the value as text.
struct TCommonSprFilterCondition {
    std::string Field;
    std::string Op;
    std::string Value;
    friend bool operator==(const TCommonSprFilterCondition&, const TCommonSprFilterCondition&) = default;
};

// A filter as data; its description is what the caption shows.
struct TCommonSprFilter {
    std::vector<TCommonSprFilterCondition> Conditions;
    std::string Description;
    bool Active = false;

    bool Empty() const { return Conditions.empty(); }
    bool On() const { return Active && !Conditions.empty(); }
    friend bool operator==(const TCommonSprFilter&, const TCommonSprFilter&) = default;
};

// The filter after the filter dialog: the chosen one on OK, the previous one
// (unchanged) when the dialog was cancelled.
TCommonSprFilter ChooseCommonSprFilter(const TCommonSprFilter& Current, bool DialogOk, const TCommonSprFilter& Chosen);

// The saved filter of a kind, in the user's profile folder
// ("FiltrParam_CommonSpr_" + kind + ".flt"); an empty or inactive filter
// removes the file. Reading a missing or broken file gives no filter.
void SaveCommonSprFilter(const std::string& ProfileDir, int IdType, const TCommonSprFilter& Filter);
TCommonSprFilter LoadCommonSprFilter(const std::string& ProfileDir, int IdType);
std::string CommonSprFilterFileName(const std::string& ProfileDir, int IdType);

// The LIKE pattern of a typed search text: "*" becomes the like symbol and
// the like symbol is appended ("A*C" -> "A%C%"); a "%", "_" or "\" typed as
// such is escaped with "\" (the statement says ESCAPE '\'). Empty text, no pattern.
std::string CommonSprSearchPattern(std::string_view Typed, std::string_view LikeSymbol = "%");

// What the records query of one kind is built from.
struct TCommonSprQueryInput {
    int IdType = 0;
    // User fields kept in CommonSpr, or "TABLE.FIELD" of an addition table.
    std::vector<std::string> ShownFields;
    std::vector<std::string> AdditionTables;
    // The column searched ("NAME"; "TABLE.FIELD" of an addition table).
    std::string SearchField = "NAME";
    std::string SearchText;
    std::string LikeSymbol = "%";
    // Columns to order by, each as SearchField; "NAME" when empty.
    std::vector<std::string> SortFields;
    // Reference fields (LoadUserFieldsInfo's links): each shows its record's
    // name in a column named by the field.
    std::vector<std::string> ReferenceFields;
    TCommonSprFilter Filter;
};

// The records query (InitQuery): the text and its parameters. The filter,
// when on, takes the place of the search. Raises std::invalid_argument for
// a name the catalogue lacks.
TSqlCondition BuildCommonSprQuery(TqxSqlConnection& Connection, const TCommonSprQueryInput& Input);

// "Статус записи": closes an open record (Status >= 0 becomes -1) and opens
// a closed one (below 0 becomes 0). Needs right 4 in line 351 (all analytic
// references) or in the kind's line; the change checks the old status in
// the same statement and is logged. False (with the message shown) when it
// was refused or failed.
bool ToggleCommonSprStatus(TShop& Shop, TUser& User, int IdType, int Id, int& NewStatus);

// The code a card shows for a record: an existing record's code stays; a new
// record (or one without a code) of a kind with AutoCodeLength above 0 takes
// the next value of the generator SPR_<kind>, padded with "0".
std::string CommonSprCardCode(TGenId& Gen, int IdType, int AutoCodeLength, bool IsNew, std::string_view Current);

// Writes an analytic record and the values it keeps in addition tables, all
// or nothing. A new record (Id 0 takes NewId, or one from the generator
// when NewId is 0: a card takes its id when it opens) starts with
// Status, CurrentSaldo and CurrentSaldoV at 0 whatever the values say; an
// edited one keeps its status. Returns the record's id; raises on failure
// after rolling everything back.
int WriteCommonSprRecord(TShop& Shop, int IdType, int Id, const TSqlParamValues& Values,
                         const std::map<std::string, TSqlParamValues>& AdditionValues, int NewId = 0);
