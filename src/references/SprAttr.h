#pragma once

// The logic of the attribute dictionaries window ("Справочники атрибутов"):
// the entries query of a dictionary with its search, the work list of a
// batch command, and the status change of entries. The window wires these
// to its grids; tests call them directly.

#include "core/data/CommonSql.h"

#include <string>
#include <string_view>
#include <vector>

class TShop;
class TUser;

// The entries of a dictionary, by name; a typed search text narrows them to
// the names that begin with it ("*" stands for any text), bound as a parameter.
TSqlCondition SprAttrRowsQuery(int IdTypeSpr, std::string_view SearchText, std::string_view LikeSymbol = "%");

// The records a batch command works on. Without marks: the current record.
// With marks, the answer to "!Текущий(bkOk),Отмеченные(bkAll),Отмена(bkCancel)":
// 1 the current record, 2 the marked ones in marking order, anything else
// none. Ids not above 0 are left out.
std::vector<int> ChooseWorkList(int Current, const std::vector<int>& Marked, int Answer);

// "Изменить статус" over a work list: each entry is switched on its own, a
// closed one (not 0) to 0 and an open one (0) to -1, checking its old status
// in the same statement, and logged as an edit. Needs right 4 of the
// dictionaries' section (364); without it nothing changes. The number of
// entries changed.
int ChangeSprAttrStatus(TShop& Shop, TUser& User, const std::vector<int>& Ids);

// Writes an entry of dictionary IdTypeSpr: Id 0 a new, open one (its id from
// the table's generator, under IdParent), else the name of entry Id; logged
// as an insert or an edit. The entry's id.
int WriteSprAttrEntry(TShop& Shop, int Id, int IdTypeSpr, const std::string& Name, int IdParent);
