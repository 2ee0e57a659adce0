#pragma once

// User fields as columns of list windows: the field definitions of a table
// kind turned into the lists a list window builds its query, its grid columns
// and its local tables from, and the select and join fragments of its query.
//
// Lists are string lists: "NAME=value" lines, or plain lines where said.
// The routines only append and skip an entry that is there already, so a
// list window clears its lists before it asks again.

#include "core/data/CommonSql.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

using TUserFieldStrings = std::vector<std::string>;

// Reads the definitions of host table TableName ("Label", "Main", "ANYTABLE",
// ...) of kind IdTypeSpr (0: every kind), ordered by Nomer, and fills the
// lists given (nullptr: not wanted; without SelectList nothing happens):
//   SelectList       column key = FieldNote;WidthInReestr (memo: ;-999) of the
//                    fields shown in the register or in packet input;
//   PIList           column key = FieldNote;WidthInReestr of packet input;
//   DependentFields  the map of dependent (type 18) fields, see the source;
//   NumberFormats    result name = display format of number fields;
//   YesNoFields      result names of yes/no fields;
//   ListFields       result names of fixed-list fields;
//   ListValues       result name_position = line of the list;
//   RefLinks         FieldName = table,id column,name column,holder[,dependent];
//   SqlTypes         type key = SQL type, for local copies of the list;
//   AdditionTables   addition tables of the fields stored apart.
// ExtraCondition is a condition on DefineSprFields with its own parameters.
// A field whose right the user lacks (when the common setting
// UseRightsOnFields is on) is in none of the lists. HasYesNo, when given,
// tells whether YesNoFields holds any entry afterwards.
void LoadUserFieldsInfo(TUserFieldStrings* SelectList, TUserFieldStrings* PIList, TUserFieldStrings* DependentFields,
                        TUserFieldStrings* NumberFormats, TUserFieldStrings* YesNoFields,
                        TUserFieldStrings* ListFields, TUserFieldStrings* ListValues, TUserFieldStrings* RefLinks,
                        std::string_view TableName, int IdTypeSpr, const TSqlCondition& ExtraCondition,
                        TUserFieldStrings* SqlTypes, TUserFieldStrings* AdditionTables, std::string_view Prefix,
                        bool PrefixNames, bool* HasYesNo = nullptr);

// The select-list fragment for the reference links: each link's name column
// under the field's name (plus Suffix), read by a sub-select, or straight
// from a join when the list is sorted by it (SortText) or a dependent field
// rests on it; then the dependent fields. HostAlias is the host table's alias
// in the caller's query. Names that are not plain identifiers raise
// std::invalid_argument.
std::string MakeUserFieldsSelect(const TUserFieldStrings& RefLinks, std::string_view HostAlias,
                                 std::string_view SortText, std::string_view Suffix,
                                 const TUserFieldStrings* DependentFields);

// The joins of the links that MakeUserFieldsSelect (given the same lists and
// sort text) reads from a join.
std::string MakeUserFieldsJoins(const TUserFieldStrings& RefLinks, std::string_view HostAlias,
                                std::string_view SortText, const TUserFieldStrings* DependentFields);

// The display format of a number field from its length text: "#" without
// decimals, "0.00" for two ("15.2").
std::string NumberFormatFromLength(std::string_view FieldLength);

// The upper-cased names of a kind's time-of-day fields (type 24): stored
// as time stamps, shown as the time alone. Date-and-time fields (type 19)
// share the stored type and keep their date.
std::set<std::string> TimeOfDayUserFields(std::string_view TableName, int IdTypeSpr);

// The SQL type of a user field for a local copy of a list; empty for a type
// that has none. Dependent: the type of a dependent column showing such a
// field. A number length is read as digits[.decimals], any "-" dropped; a text
// without a length gets 80 characters. A length that still gives no valid
// type raises std::invalid_argument naming the field.
std::string UserFieldSqlType(int FieldType, std::string_view FieldLength, std::string_view FieldName,
                             bool Dependent = false);
