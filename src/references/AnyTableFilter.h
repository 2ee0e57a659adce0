#pragma once

// The record filter of a user-defined table: the values a user sets on the
// table's card in filter mode turned into a condition for the table's list
// query and a readable description for the window caption.
//
// The condition is text with bound parameters; no typed value becomes SQL
// text. Field names come from the table's definitions and must be plain
// identifiers (the list checks them against the catalogue as well).
//
// A filter is kept as data (field, value) so that it can be saved with the
// user's profile and rebuilt the next time the list opens.

#include "core/data/CommonSql.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TUserFieldDefinition;

// The values of a filter card: per field its value under the upper-case
// field name (a text, a comma list of ids or of list positions counted from
// 0, "1"/"2" for yes/no); number, date and date-time fields give their
// bounds under "N_" or "D_" + name + "_1" (from) and "_2" (to). Shown holds
// the text the card shows for reference and list fields (for the caption).
struct TAnyTableFilterValues {
    std::vector<std::pair<std::string, std::string>> Values;
    std::vector<std::pair<std::string, std::string>> Shown;

    std::string Value(std::string_view Name) const;
    std::string ShownText(std::string_view Name) const;
    void Set(std::string_view Name, std::string_view Value);
    void SetShown(std::string_view Name, std::string_view Text);
    bool Empty() const { return Values.empty(); }
    friend bool operator==(const TAnyTableFilterValues&, const TAnyTableFilterValues&) = default;
};

// A filter of the list: the values, the condition built from them and its
// description.
struct TAnyTableFilter {
    TAnyTableFilterValues Values;
    TSqlCondition Condition;
    std::string Description;
    bool Active = false;

    bool On() const { return Active && !Condition.Empty(); }
};

// Builds the condition and the description. Prefix is the list's alias of
// the table (empty: the table name); a field stored in an addition table
// (other than "ANYTABLE" and the table itself) is addressed through that
// table. LikeSymbol is the program's LIKE wildcard. Text fields match the
// typed fragment anywhere, case-free; date upper bounds include the whole
// day; a yes/no field answered "no" also selects empty values; a set field
// without an id above 0 adds nothing. A name that is not a plain identifier
// raises std::invalid_argument.
TAnyTableFilter BuildAnyTableFilter(const std::vector<TUserFieldDefinition>& Fields, const TAnyTableFilterValues& Values,
                                    std::string_view Prefix, std::string_view TableName,
                                    std::string_view LikeSymbol = "%");

// Whether a field takes part in the filter: visible on the card or shown in
// the list, not virtual, not computed, of a type the filter knows.
bool AnyTableFilterUsesField(const TUserFieldDefinition& Field);

// The saved filter of a table in the user's profile folder
// ("FiltrParam_AnySpr_" + definition id + ".flt"): the values and the
// description. Saving an inactive or empty filter removes the file (an
// error box when it cannot be removed). Reading a missing or broken file
// gives no values. The condition is never stored: the list rebuilds it from
// the values and the table's current definitions.
std::string AnyTableFilterFileName(const std::string& ProfileDir, int IdTypeSpr);
void SaveAnyTableFilter(const std::string& ProfileDir, int IdTypeSpr, const TAnyTableFilter& Filter);
bool LoadAnyTableFilter(const std::string& ProfileDir, int IdTypeSpr, TAnyTableFilterValues& Values,
                        std::string& Description);
