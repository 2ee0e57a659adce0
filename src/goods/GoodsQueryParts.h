#pragma once

// Pieces of the goods lists' statements shared by the card index of a
// section and the goods-selection card of documents: names from settings
// checked against the catalogue, and the typed search as a bound condition.

#include "core/data/CommonSql.h"

#include <map>
#include <string>
#include <vector>

// The catalogue's columns per table as one window read them; a window that
// builds its statement again and again (typing, sorting) keeps one and
// empties it when it opens, so that columns added meanwhile are seen.
using TGoodsCatalogueCache = std::map<std::string, std::vector<TCatalogueField>>;

// The column exists in the table (both plain names, looked up in the
// catalogue of the connection).
bool GoodsFieldInCatalogue(const std::string& DatabaseName, const std::string& Table, const std::string& Column,
                           TGoodsCatalogueCache* Cache = nullptr);
// The expression ("COLUMN" of Label, or "alias.COLUMN" with L for Label and C
// for LABELCATEGORY) names a text column.
bool GoodsColumnIsText(const std::string& DatabaseName, const std::string& Expression,
                       TGoodsCatalogueCache* Cache = nullptr);
// The stored procedure exists; its output columns, upper case (empty when it
// does not exist or the name is not a plain name).
std::vector<std::string> GoodsProcedureOutputs(const std::string& DatabaseName, const std::string& Procedure);

// What a search edit holds as the search text: trimmed, each "*" as the like
// symbol, the like symbol appended unless it ends with it.
std::string GoodsSearchText(const std::string& Typed, const std::string& LikeSymbol);
// The bound condition of a search text (as GoodsSearchText gives it) on
// Target: the like symbol of the text stands for any characters, typed "%"
// and "_" match themselves; UpperText upper-cases the pattern (the caller
// compares an upper-cased column). Empty for a text of wildcards only.
TSqlCondition GoodsSearchCondition(const std::string& Target, const std::string& SearchText,
                                   const std::string& LikeSymbol, bool UpperText,
                                   const std::string& ParamPrefix = "Search");
