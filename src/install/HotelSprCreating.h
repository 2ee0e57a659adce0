#pragma once

// The hotel's reference set (process CREATEHOTELSPR): the definitions the
// hotel module keeps its references, settings and journals in, its user
// tasks with their functions, and the repairs older hotel databases need,
// in numbered steps. The designer offers it as "miHotelStandard" where the
// database holds the hotel (HOTEL_HOTELS); the item runs every step.
//
// Each step is a key of the hotel's own catalogue (HotelCatalogue*.cpp),
// written in a transaction of its own: a step that fails is taken back
// whole, named in the result, and the next one runs. Extensions of
// definitions an older hotel database has are the key's "template" tables,
// written under the existing definition only; the schema objects follow
// the definition steps, each behind its own look into the catalogue.

#include "references/ReferenceSetRun.h"

#include <string>
#include <vector>

class TReferenceSetWork;
class TShop;

inline constexpr const char* kHotelProcess = "CREATEHOTELSPR";
inline constexpr const char* kHotelItemName = "miHotelStandard";

// The set's declaration (registered by the module).
TReferenceSet HotelReferenceSet();
// The process with its steps in order; the designer's item.
qx::modules::Process HotelReferenceSetProcess();
// A run of every step in the catalogue's order with both marks.
TReferenceSetRun HotelReferenceSetRun(TShop& Shop);

// A hotel setting flag of HOTEL_SETTINGS, read afresh at every use: on when
// the column exists and the first settings row holds 1.
enum class THotelFlag { Missing, Off, On };
THotelFlag HotelSettingFlag(TReferenceSetWork& W, const std::string& Column);
// The flag columns the catalogue may ask for.
inline constexpr const char* kHotelFlags[] = {"ISINPUTCHILD2",    "ISINPUTSUBJECT", "ISINPUTMANAGER",
                                              "ISUSESPECIALRATE", "ISSHAREROOM",    "ISRATEMATRIXBYROOM"};

// The log definition's fields follow the source definition's: ACTIONID and
// ACTIONDATE when missing, then every source field copied column by column
// into the log's row of the same name (its Id kept, a new one taken for a
// new row). Rows the source no longer has stay.
void CopyFieldsToLogSpr(TReferenceSetWork& W, int SourceId, int LogId);

// The hotel's task tables and their generators, made when missing.
void EnsureHotelUserTaskTables(TShop& Shop);
// The front desk's fixed tasks and functions, then one task of module 3 per
// hotel reference shown in the menu (and per one of the five aliases).
void WriteHotelUserTasks(TReferenceSetWork& W);
// The tasks of the references alone; the run writes them again after its
// last step, for the definitions of the steps after the tasks' own.
void WriteHotelReferenceTasks(TReferenceSetWork& W);

// The settlement mode moves the HSKA and HSTA definitions between the
// module's own tables and the core's analytics; then their obsolete fields
// go. Errors are noted in Notes and the rest is done.
void MoveHotelSettlementDefinitions(TReferenceSetWork& W, std::vector<std::string>& Notes);
