#pragma once

// The commands by which lists and pickers of analytic records add, copy,
// edit, view and delete a record through its card (`TfrmSprKart`), and the
// filter dialog of one kind's records (the same card in filter mode).
//
// Rights: operation 1 edit, 2 add and copy, 3 delete, in rights line 351
// (all analytic references) or in the kind's own line; a refusal shows
// "Уточните свои права у администратора".
//
//   int id = 0;                                     // 0: an empty new record
//   if (CommonSprInsertRecord(kind, id, {"Name=ООО Ромашка"})) locate(id);

#include "references/CommonSprList.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
class TfrmSprKart;
struct TUserFieldDefinition;

// Right Operation on a kind: in line 351 or in the kind's line.
bool HasCommonSprRight(TShop& Shop, int IdTypeSpr, int Operation);

// The code the last confirmed card wrote ("" after a cancelled one).
const std::string& LastCommonSprCode();

// Shows the card of a record of the kind: Id 0 for a new record; SourceId
// the record whose values fill the card (Id itself to edit or view, another
// record to copy, 0 for an empty new one). Values are preset FIELD=value
// lines; with CheckRight the edit (or add) right is asked first. True after
// OK; CardValues then gets the lines of NamesToReturn, WrittenId the
// record's id.
bool ShowCommonSprKart(int IdTypeSpr, int Id, int SourceId, const std::vector<std::string>& Values, bool ViewOnly,
                       bool CheckRight, int* WrittenId = nullptr, const std::vector<std::string>& NamesToReturn = {},
                       std::vector<std::string>* CardValues = nullptr);

// Adds a record (Id in: the record to copy, 0 for an empty one; out: the
// id the card wrote, 0 when cancelled or refused). True when one was written.
bool CommonSprInsertRecord(int IdTypeSpr, int& Id, const std::vector<std::string>& Values = {});
// Edits a record; true after OK.
bool CommonSprEditRecord(int IdTypeSpr, int Id, bool CheckRight = true);
// Shows a record without a way to change it (no rights asked).
void CommonSprViewRecord(int IdTypeSpr, int Id);
// Deletes a record after the checks (right 3, opening balance, references
// to it) and the question "Удалить текущую запись ?"; its addition-table
// values go in the same transaction. True when deleted.
bool CommonSprDeleteRecord(int Id);

// The names the lists of analytic references call these by.
inline bool InsertCommonSprRecord(int IdTypeSpr, int& Id) { return CommonSprInsertRecord(IdTypeSpr, Id); }
inline bool CopyCommonSprRecord(int IdTypeSpr, int& Id) { return CommonSprInsertRecord(IdTypeSpr, Id); }
inline bool EditCommonSprRecord(int IdTypeSpr, int Id) { return CommonSprEditRecord(IdTypeSpr, Id); }
inline void ShowCommonSprRecord(int IdTypeSpr, int Id) { CommonSprViewRecord(IdTypeSpr, Id); }
inline bool DeleteCommonSprRecord(int Id) { return CommonSprDeleteRecord(Id); }

// The filter of a kind's records from the values set on its card in filter
// mode: Values are NAME=value lines, a range field giving NAME_1 and NAME_2
// (numbers; dates as dd.mm.yyyy). Text fields search for the typed text
// anywhere, reference fields by their ids, numbers and dates by range,
// yes/no fields by "1" (yes) and "2" (no, also matching empty values),
// list fields by the lines chosen (numbered from 1, as the filter's list
// panel gives them), set fields by any of their ids above 0 (none: no
// condition). Every value stays data; the records query binds it.
TCommonSprFilter BuildCommonSprFilter(const std::vector<TUserFieldDefinition>& Fields,
                                      const std::vector<std::string>& Values);

// Shows the kind's card in filter mode; on OK Filter becomes the filter of
// what was set (switched on when anything was) and the result is true; on
// cancel Filter is left as it was.
bool SetCommonSprFilter(TCommonSprFilter& Filter, int IdTypeSpr);

// Shows the kind's card in filter mode (one card kept per program, built
// again for another kind); after OK Read gets the card, whose controls hold
// what was set. False when cancelled or when the card cannot be shown.
bool RunCommonSprFilterCard(int IdTypeSpr, const std::function<void(TfrmSprKart&)>& Read);

// Installs the commands as the card of the analytic pick lists.
void InstallCommonSprCommands();
