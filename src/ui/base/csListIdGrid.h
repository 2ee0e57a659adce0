#pragma once

// Id lists: records of one table kept as a text of ids with a comma before
// and after each (",12,40,"), shown in a read-only grid and chosen from the
// table. The rules of the list and the statements the grid and its choice
// run; the grid control builds on them.
//
//   TListIdSource src{"RADerovi", "CommonSpr", "Id", "Code", "Name", "IdTypeSpr = 3", ""};
//   TSqlCondition rows = ListIdRowsQuery(src, ",12,40,");   // bound ids
//   TSqlCondition pick = BuildListQuery(src, "", "мол*");   // bound search pattern

#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "platform/db/Field.h"

#include <string>
#include <string_view>

struct TListIdSource {
    std::string DatabaseName;
    std::string TableName;
    std::string FieldId = "Id";
    std::string FieldCode;
    std::string FieldName;
    // An SQL condition on the table, from code (never from what a user typed).
    std::string FilterText;
    std::string DefaultOrder;
};

// The rows of the list (any text form of an IdList) in the grid: "WHERE 1 = 0"
// for an empty list, else one bound parameter per id; an item that is no
// integer raises std::invalid_argument; ordered by the code field when there is one,
// else by the name field. Table and fields are checked against the catalogue.
TSqlCondition ListIdRowsQuery(const TListIdSource& Source, std::string_view List);

// The statement of the choice list: the filter, and for a search text the
// search column (the sort field up to its first ",", or the name field when
// that column is no text) compared upper-cased with the text upper-cased as
// a bound LIKE pattern ("*" and the appended wildcard as the LIKE wildcard).
// The sort field falls back to DefaultOrder, then to the name field.
TSqlCondition BuildListQuery(const TListIdSource& Source, std::string_view SortField, std::string_view SearchText);

// Stores the list in a field: a blob or memo takes it whole; a text field
// shorter than the list is refused with a warning and keeps its value, for
// a list cut anywhere could end in a different id. True when stored.
bool WriteListIdToField(std::string_view List, qx::db::Field& Field);

// Every id of the choice list (the filter applies, no search), in its order.
IdList SelectAllListIds(const TListIdSource& Source);
