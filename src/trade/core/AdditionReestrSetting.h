#pragma once

// The work behind the settings window of the additional document registers
// (table AdditionReestrDoc): the option keys with their encodings, the
// defaults a new register takes from its object of accounting or kind of
// movement, rights groups, the delete guard, the batch lists of the option
// keys and the register's filter condition.

#include "core/data/CommonSql.h"
#include "trade/core/MovesSetting.h"
#include "trade/core/OptionLines.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TShop;

// The option keys of a register, page by page (encodings as for the kinds
// of movement).
const std::vector<TMovesOption>& AdditionReestrOptions();
const TMovesOption* FindAdditionReestrOption(std::string_view Key);

// "SELECT AdditionReestrDoc.* FROM AdditionReestrDoc WHERE Status >=0 ORDER BY Name".
std::string AdditionReestrListSql();

// Fills the keys still empty of a register being inserted from its object
// of accounting (sums only) and side, or from its kind of movement.
void FillAdditionReestrDefaults(TOptionLines& Options, int IdTypeOper, std::string_view TypeMove, int IdMoves);

// The tasks of a register's rights group, in order.
std::vector<int> AdditionReestrRightsTasks(bool WithMoves);
// False with the reason when the register already has a group or no
// number is free.
bool CreateAdditionReestrRights(TShop& Shop, int Id, std::string& Error);
void DeleteAdditionReestrRights(TShop& Shop, int Id);

// A register owns no documents: it may go once its rights group is gone.
bool CheckAdditionReestrForDelete(TShop& Shop, int Id, std::string& Reason);
bool DeleteAdditionReestr(TShop& Shop, int Id, std::string& Error);

// Adds (or removes) Picked to (from) the id list of Key in the options of
// the registers Ids, in one transaction. A list emptied removes the key.
bool ChangeAdditionReestrIdList(TShop& Shop, const std::vector<int>& Ids, std::string_view Key,
                                const std::vector<int>& Picked, bool Add, std::string& Error);

// The register's filter condition: only an administrator sets it, and it
// may neither end its statement nor hide the rest of it.
bool CheckRegisterFilterText(TShop& Shop, std::string_view Text, std::string& Error);
// The filter condition with its report variables ("[FR.IDMANAGER]") as
// bound parameters: Value answers a variable's value (nullopt: unknown,
// which refuses the condition with std::invalid_argument).
TSqlCondition BindRegisterFilter(std::string_view Text,
                                 const std::function<std::optional<qx::db::Value>(const std::string& Name)>& Value);
