#pragma once

// The record services of user-defined tables: every part of the program
// opens, picks, adds, copies, edits, shows and deletes records of a
// user-defined table through these routines, by table name or definition
// id, without knowing the list and card windows.
//
// Rights are checked here, whoever calls: right 1 on the table's task to
// edit, 2 to add or copy, 3 to delete. A record is written together with the
// values it keeps in addition tables in one transaction, and deleted the
// same way, under the record lock and after the delete script agreed.

#include "core/data/CommonUtilDataSet.h"
#include "platform/db/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
struct TUserFieldDefinition;

namespace qx::db {
class DataSet;
}

// The id of the definition of a table (name case ignored); 0 when none or
// anything fails.
int GetAnyTableIdTypeSpr(std::string_view TableName);
// The rights-tree task of a table: its TreeTask row between 36500 and
// 36800, else IDTreeTask + 36500 of its definition; 0 without a definition.
int GetAnyTableTask(std::string_view TableName);
// Right N on a table's task (task 380 holds 1 to 4).
bool HasAnyTableRight(TShop& Shop, int Task, int N);

// Writes a record of a table from NAME=value lines (the card's values):
// a new record (Id 0 or below) takes an id from the table's generator and
// starts with Status 0 (CopySourceId: IdOwner and IdInOwner are reset); an
// edited record keeps its Status. The values kept in addition tables are
// written in the same transaction; any failure rolls everything back and
// raises. Returns the record's id.
int WriteAnyTableRecord(TShop& Shop, std::string_view TableName, int IdTypeSpr, int Id,
                        const std::vector<TUserFieldDefinition>& Fields, const TRecordStrings& Values);

// Deletes a record without a question: rights, relation check, drafts only
// (status above 0 refused), record lock, delete script, then the addition
// values and the row in one transaction, and the log. False with the reason
// in ErrorText.
bool DeleteAnyTableRecordSilent(TShop& Shop, std::string_view TableName, int IdTypeSpr, int Id, std::string& ErrorText,
                                bool DraftsOnly);
// The same after the question "Удалить текущую запись ?" (or the one the
// table's module asks instead, AnyTableDeleteQuestion) titled Caption;
// refusals are shown. When deleted, the caller's dataset (when given and
// standing on the record) loses its current row.
bool DeleteAnyTableRecord(TShop& Shop, qx::db::DataSet* Caller, std::string_view Caption, std::string_view TableName,
                          int IdTypeSpr, int Id);

// Caches of modules above this one that a card of a user-defined table
// makes stale; each owner installs its part at start-up.
struct TAnyTableCacheHooks {
    // The goods service's list of piece units (units of measure, EDLIST).
    std::function<void()> ForgetPieceUnits;
};
TAnyTableCacheHooks& AnyTableCacheHooks();
// Forgets what the table's records feed into such caches; called when the
// card draws a table and after it saves a record.
void ForgetAnyTableCaches(std::string_view TableName);

// "Снять блокировку с записи": one's own lock is released; another user's
// lock needs the administrator's right, a confirmation, and is logged. True
// when no lock of the record is left.
bool UnlockAnyTableRecord(TShop& Shop, std::string_view TableName, int Id);

// The record id written by the last card opened through EditAnyTableRecord.
inline int LastAnyTableRecordId = 0;

// Opens the card of a record: Id 0 adds (SourceId above 0: a copy of that
// record), view only opens without a lock. Editing takes the record lock,
// released when the card closes. Without the right nothing opens (the
// refusal is shown).
void EditAnyTableRecord(std::string_view TableName, int IdTypeSpr, int Id, int SourceId, bool ViewOnly,
                        int IdAfterSaveScript = 0);
// Adds a record (Id in: the record to copy, 0 for a blank one; out: the new id).
void InsertAnyTableRecord(std::string_view TableName, int IdTypeSpr, int& Id, int IdAfterSaveScript = 0);
// TaskId: the rights task of the list it is viewed from (0: the table's own).
void ViewAnyTableRecord(std::string_view TableName, int IdTypeSpr, int Id, int TaskId = 0);
// Opens the list of a table modally for a pick; the chosen id, 0 when none.
int ChooseAnyTableRecord(std::string_view TableName, int TaskId = 0);

// One record's status change from the list: the status in the database
// must still be the list's (ListStatus) and not the target yet, the record
// lock must be free; the change checks the old status in the same
// statement and is logged (action 4). False with the reason.
bool ChangeAnyTableRecordStatus(TShop& Shop, std::string_view TableName, int Id, int ListStatus, int Target,
                                std::string& Reason);

// The deletion of a batch of records (the list's marked ones, taken from the
// last to the first): each goes through DeleteAnyTableRecordSilent, so
// every record is checked, locked and deleted on its own; a failure leaves
// the others as they are.
struct TAnyTablePacketDeletion {
    int Processed = 0;
    int Deleted = 0;
    std::vector<int> DeletedIds;
    std::vector<std::string> Errors;
    // The summary the user sees: "Обработано: n Удалено: m", then the errors.
    std::vector<std::string> Report() const;
};
// Progress, when given, hears the counts before each record is tried.
TAnyTablePacketDeletion DeleteAnyTableRecords(TShop& Shop, std::string_view TableName, int IdTypeSpr,
                                              const std::vector<int>& Ids, bool DraftsOnly,
                                              const std::function<void(int Processed, int Deleted)>& Progress = {});

// The caller's row that a card brings up to date after OK: its dataset,
// the prefix of its field names, the tables whose row of the same Id is
// copied in (into fields named table + "_" + column) and the name=value
// pairs the card returned.
struct TAnyTableCaller {
    qx::db::DataSet* DataSet = nullptr;
    std::string FieldPrefix;
    std::vector<std::string> RelatedTables;
    std::vector<std::string> ReturnedValues;
    // Handed to the card: preset values of a new record (NAME=value), the
    // fields whose shown texts it returns, and NAME=FIELD.COLUMN lines whose
    // chosen records' columns it returns; what it returns lands in
    // ReturnedValues.
    std::vector<std::string> PresetValues;
    std::vector<std::string> ResultTexts;
    std::vector<std::string> ResultValues;
    // The rights task the caller's list was opened under (0: the table's own).
    int TaskId = 0;
};

// Copies a record into the caller's current row (which the caller has put
// in edit or insert state): Id, Status, every column of the record under
// prefix + name and under its own name, the related tables' columns and the
// returned pairs, each where the row has such a field. Nothing when the
// record is empty; a value that does not fit its field is skipped.
void RefreshAnyTableRow(qx::db::DataSet& Record, qx::db::DataSet& Target, const TAnyTableCaller& Caller);

// After a card closed with OK: the caller's row follows the record R. An
// edited record (R = SourceId) is written over the row standing on R; a new
// one (SourceId below 1) and a copy (SourceId another record) get a row of
// their own, a copy with status 0. False with the error box when the record
// cannot be read.
bool UpdateAnyTableCallerRow(TShop& Shop, std::string_view TableName, int RecordId, int SourceId,
                             TAnyTableCaller& Caller);

// EditAnyTableRecord with the caller's row brought up to date after OK.
void EditAnyTableRecordFor(TAnyTableCaller& Caller, std::string_view TableName, int IdTypeSpr, int Id, int SourceId,
                           int IdAfterSaveScript = 0);

// The value a user field's column gets from the text its card collected:
// numbers and dates typed (std::invalid_argument for a number that is not
// one), an empty date as null, other types as the text.
qx::db::Value UserFieldColumnValue(int Type, const std::string& Text);
