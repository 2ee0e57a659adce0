#pragma once

// The user-defined tables whose records a module handles itself: the module
// registers, by table name, the card that shows and edits a record, the
// deletion that removes it with what belongs to it, the check its card's
// write makes under lock, and the window that the list's command "Подробно"
// opens. The record services and the list window ask here before they use
// their own card and deletion; a table without a route keeps the generic
// ones.
//
// Routes belong to the program, not to one list: every list and every
// caller of the record services of that table takes them. A module
// registers them when it is installed and clears them (an empty function)
// when it goes.

#include <functional>
#include <string>
#include <string_view>

class TRecordStrings;
class TShop;

// What the card of a record is opened for.
struct TAnyTableCardRequest {
    std::string TableName;  // upper case
    int IdTypeSpr = 0;
    int Id = 0;             // 0: a new record
    int SourceId = 0;       // a new record copied from this one (0: a blank one)
    bool ViewOnly = false;
    int IdAfterSaveScript = 0;
    // The rights task the record is handled under: the list's it was opened
    // from, else the table's own.
    int TaskId = 0;
};

// Shows the card modally; answers the id of the record it wrote, 0 when
// nothing was written. The record of an edit is locked by the caller for
// this workstation while the card is up (TShop::HoldsLock tells the card).
using TAnyTableCardRoute = std::function<int(const TAnyTableCardRequest& Request)>;

// Deletes one record with what belongs to it, after the generic checks
// passed (rights, relations, drafts only, CanDeleteRecord), asking nothing:
// in one transaction, with its own lock freed on every path and its own
// entry in the action log. False with the reason (empty when the module
// showed it already).
using TAnyTableDeleteRoute = std::function<bool(TShop& Shop, int Id, std::string& ErrorText)>;

// The question asked before the generic deletion of a record, in place of
// "Удалить текущую запись ?": the module names what the deletion leaves
// behind. An empty answer keeps the common question.
using TAnyTableDeleteQuestion = std::function<std::string(TShop& Shop, int Id)>;

// Run by the record's card in the transaction that writes it, before the
// write: the module locks the rows whose state allows the write (the record's
// own, the one it belongs to) and raises (TStateRefused, with the user's
// text) when they no longer allow it, so that a record changed on another
// workstation while its card was open is not written over. Id 0: a new
// record; Values: the card's NAME=value lines.
using TAnyTableWriteGuard = std::function<void(TShop& Shop, int Id, const TRecordStrings& Values)>;

// What the window of "Подробно" is opened for. The report variables
// IdTypeSpr, TableName, IdSpr and isRefreshReestr (false) are set before.
struct TAnyTableDetailRequest {
    std::string TableName;  // upper case
    int IdTypeSpr = 0;
    int IdSpr = 0;          // the list's current record
    int RightsTask = 0;     // the list's rights task
    bool CanCheck = false;  // the user holds operation 8001 on the list's rights task
};
using TAnyTableDetailRoute = std::function<void(const TAnyTableDetailRequest& Request)>;

struct TAnyTableDetailWindow {
    TAnyTableDetailRoute Open = {};
    // The operation right on the list's rights task that enables the
    // command; 0: always enabled.
    int EnableRight = 0;
};

// Registration by table name (case ignored); an empty function removes the route.
void SetAnyTableCardRoute(std::string_view TableName, TAnyTableCardRoute Route);
void SetAnyTableDeleteRoute(std::string_view TableName, TAnyTableDeleteRoute Route);
void SetAnyTableDetailWindow(std::string_view TableName, TAnyTableDetailWindow Window);
void SetAnyTableDeleteQuestion(std::string_view TableName, TAnyTableDeleteQuestion Question);
void SetAnyTableWriteGuard(std::string_view TableName, TAnyTableWriteGuard Guard);

// The route of a table, null when it has none.
const TAnyTableCardRoute* AnyTableCardRoute(std::string_view TableName);
const TAnyTableDeleteRoute* AnyTableDeleteRoute(std::string_view TableName);
const TAnyTableDetailWindow* AnyTableDetailWindow(std::string_view TableName);
const TAnyTableDeleteQuestion* AnyTableDeleteQuestion(std::string_view TableName);
const TAnyTableWriteGuard* AnyTableWriteGuard(std::string_view TableName);
