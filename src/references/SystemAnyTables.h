#pragma once

// The built-in user-defined tables: reference and service tables that other
// parts of the program read by name (CURRENCYLIST, ZATRAT, SHOPS, KKM_LIST,
// ...). They are ordinary user-defined tables; the catalogue holds their
// definitions as data and writes or repairs them, after which the schema
// check of the business object makes the missing tables and columns.
//
// Two writing styles:
// - registration: the definition row is inserted as a system row when
//   missing, else only its caption and section are corrected; a field row is
//   inserted when missing and never changed afterwards, so what the
//   administrator changed survives every run;
// - builder: TShopAnyTableSprInfo inserts what is missing and rewrites what
//   differs.
//
// A run on a complete database changes nothing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TReferenceSetWork;

// Writes every built-in definition, then creates the missing tables and
// columns (the schema check's report shown with ShowResult). The result is
// that of the first group: false when one of its creators failed (the later
// ones of that group are then not run; the second group and the schema
// check run all the same).
bool CreateSystemAnyTables(TShop& Shop, bool ShowResult = true);
// Run by CreateSystemAnyTables after the schema check while the business
// object uses document chains: the chains' list and ask form are written
// (again where they differ). The documents module installs it.
std::function<void(TShop& Shop)>& DocChainDefinitionsHook();

// The creator of one built-in table (or of the family it heads), by table
// name, case ignored; false when it failed or the catalogue has no such table.
bool QuaxelSystemSprInsert(TShop& Shop, std::string_view TableName);
// The same definition written in a reference set's work, in its
// transaction, no table made (the set's structure check makes them). With
// WithMarks the key's marks are the writer's permissions and a link to a
// table not defined yet is stored with id 0 for the set's second pass; else
// it is written as the built-in run writes it. False when it failed.
bool QuaxelSystemSprInsert(TReferenceSetWork& Work, std::string_view TableName, bool WithMarks);

// The tables of the catalogue, in run order.
std::vector<std::string> SystemAnyTableNames();

// Registration of a definition row: the id of the row of TableName
// (inserted as a system row when missing; caption and a section above 0
// corrected when they differ); 0 on failure.
int InsertTableInfo(TShop& Shop, std::string_view Caption, std::string_view TableName, std::string_view CodeField,
                    std::string_view NameField, int PageCount, int IdSettingGroup);

// Lets the trade core's one-time upgrade tasks run the catalogue (all of it,
// or the creators of SHOPS, COMMONSPR_NDSRULES and USERSCONFIGURATIONS) on
// the program's business object.
void InstallSystemAnyTables();
