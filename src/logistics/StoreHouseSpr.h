#pragma once

// The reference set of warehouse logistics: the kinds of picking orders and
// of receiving orders as user-defined tables over the logistics module's own
// tables, so that they are kept in the generic lists and cards. Offered in
// the designer of user-defined tables while warehouse logistics is on
// (ЛОГИСТИКА/UseStoreHouse); running it again changes nothing that is equal.

#include "core/data/Schema.h"

#include <functional>
#include <vector>

class TShop;
struct TReferenceSet;

// Writes or corrects the definitions and their fields; false when one of
// them could not be written (the others are written all the same).
bool CreateStoreHouseSpr(TShop& Shop);
// The tables of the data-collection terminals' own application (modules,
// tasks and functions, terminal users, their roles and permissions, and
// what the terminals posted) as user-defined tables, in the settings group
// "Логистика"; the program reads and writes none of their rows. Running it
// again rewrites only what differs; false when one could not be written.
bool CreateTerminalSpr(TShop& Shop);
// The physical tables of those definitions, for the module's schema.
std::vector<schema::Table> TerminalSchemaTables();
// The two sets as every reference set (registered on first use).
const TReferenceSet& StoreHouseReferenceSet();
const TReferenceSet& TerminalReferenceSet();
// Runs a set of the module's references over all its rows; what went
// wrong (a run already going on another computer among it) is shown under
// one heading. False after an error.
bool RunStoreHouseReferenceSet(TShop& Shop, const TReferenceSet& Set);
// Offers the sets in the reference designer.
void InstallStoreHouseReferenceSet();
// Further definitions a module writes with the set of warehouse logistics
// (the schedule of periodical issues); false when one was not written.
void AddStoreHouseSprPart(std::function<bool(TShop&)> Part);
