#pragma once

// The work behind the settings window of the objects of accounting (table
// Type_oper): the list's statement, the checks of a save and of a deletion,
// the rights-tree groups of the object's registers, the section of settings
// and the list columns of marked rows. The window (TfrmTypeOperKart) calls
// these; they need no screen.

#include "core/data/CommonSql.h"

#include <optional>
#include <string>
#include <vector>

class TShop;

// Filters of the list.
struct TTypeOperListFilter {
    // The incremental search text; matched against Upper(SortField).
    std::string Search = {};
    std::string SortField = {};
    int IdSpr = 0;
    int IdSettingGroup = 0;
    int IdFilial = 0;
    bool HideClosed = false;
};

// "SELECT Type_oper.* FROM Type_oper" with the filters' conditions (the
// search text bound) and the order.
TSqlCondition BuildTypeOperListSql(const TTypeOperListFilter& Filter);

// What a save of a row needs to know.
struct TTypeOperPostRow {
    int Id = 0;
    std::string Code, Name;
    int Has_row = 0;
    int IdShop = 0;
    int Type_spr = 0;
    int TypeKontragent = 0;
};

// The checks before a row is written. Warnings are shown and let the save
// go on; a goods object without its group, or with the sections reference
// of another goods object, is refused (false, the reason in Error): two
// goods objects on one reference would make the section's object ambiguous.
bool CheckTypeOperPost(TShop& Shop, const TTypeOperPostRow& Row, std::vector<std::string>& Warnings,
                       std::string& Error);

// The name of the goods object (other than Id) that already has the
// analytic reference TypeSpr; empty when none.
std::string GoodsObjectOfTypeSpr(TShop& Shop, int TypeSpr, int Id);

// Whether an object may be deleted: no document names it and no reference
// column refers to it. False with the reason otherwise.
bool CheckTypeOperForDelete(TShop& Shop, int Id, std::string& Reason);

// Deletes the object with the nodes of its rights groups. The caller checked
// it with CheckTypeOperForDelete. Rights numbers are never handed out again
// (RightsIdClaim keeps them), so the users' rights lines cannot pass an old
// grant to a new register.
bool DeleteTypeOper(TShop& Shop, int Id, std::string& Error);

// Deletes the marked objects (taken from the last to the first); a refused
// one gives the line "IdTypeOper=" id TAB code TAB name TAB reason.
std::vector<std::string> DeleteTypeOpers(TShop& Shop, const std::vector<int>& Ids);

// Whether the row lacks one of the rights groups its registers need.
bool TypeOperNeedsRights(TShop& Shop, int Id);
// Creates the rights-tree groups of the object's registers: one for the
// single register, or one per named register of two.
void CreateTypeOperRights(TShop& Shop, int Id);
// Deletes the groups of IdRights, IdRights1 and IdRights2 and sets each to 0.
void DeleteTypeOperRights(TShop& Shop, int Id);

// Puts the objects into a section of settings. A cancelled pick
// (std::nullopt) changes nothing.
bool SetTypeOperSettingGroup(TShop& Shop, const std::vector<int>& Ids, std::optional<int> IdSettingGroup);

// Refuses a list text longer than a fixed-length text column of
// Type_oper: false with the warning text (the old value stays).
bool TypeOperListFits(TShop& Shop, const std::string& Column, const std::string& Text, std::string& Warning);

// The batch list items of the window's "Дополнительно" menu.
struct TTypeOperListAction {
    std::string Caption;
    std::string PickerTitle;
    bool Add = true;
    std::string PickTable, ParentField, Filter, Column;
};
const std::vector<TTypeOperListAction>& TypeOperListActions();
