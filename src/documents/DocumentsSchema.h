#pragma once

#include "core/data/Schema.h"

#include <string>
#include <string_view>
#include <vector>

class TqxSqlConnection;

namespace schema {

// The domains of document columns (before the tables that use them).
Unit documentsDomainsSchema();
// Document headers and rows, costs, and the copies of deleted headers.
Unit documentsSchema();
// The link columns of rows made on the basis of other documents, one set per
// suffix: IdDoc<S>, IdRow<S> and Kol<S> in Doc, Summa<S> in Main.
// Order shipment counts, calculation-model values and the server form of
// posting.
Unit documentsPostingSchema();
Unit docLinkColumnsSchema(const std::vector<std::string>& Suffixes);
// Widens a text column of an older database to Length characters: the
// statement runs while the column is narrower.
Seed widerText(const std::string& Table, const std::string& Column, int Length);

} // namespace schema

// Whether a link-column suffix can be part of a column name: a Latin
// letter, then Latin letters, digits and "_", short enough for "IdDoc" + it.
bool IsValidLinkSuffix(std::string_view Suffix);

// Adds the link columns of every suffix the kinds of movement configure
// (DOUSE on, DOFIELDNAMESUFFIKS other than BACK) that the database lacks.
// A suffix that is no valid name is refused with a line in Messages and
// never reaches the database. False when a suffix was refused or a column
// could not be made (the reason in Messages).
bool EnsureDocLinkColumns(TqxSqlConnection& Connection, std::vector<std::string>& Messages);
