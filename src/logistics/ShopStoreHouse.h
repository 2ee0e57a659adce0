#pragma once

// The warehouse logistics module object: picking orders (STOREHOUSE_ORDERS)
// and receiving orders (STOREHOUSE_INCOMINGS) with their parts and rows,
// their lists per kind, their deletion, and the trade documents made from a
// finished order. It is there only while the logistics are switched on
// (ЛОГИСТИКА/UseStoreHouse):
//
//   if (TShopStoreHouse* s = ShopStoreHouse(*MainShop)) s->ShowOrderList(kind, code, 0);

#include <functional>
#include <string>

class TShop;
class TfrmAnyTableSprList;
class TqxSqlConnection;

class TShopStoreHouse {
public:
    explicit TShopStoreHouse(TShop& Shop);

    // The reference designer's commands: the module's definitions, pick
    // lists, part states and report rows; the terminals' definitions.
    bool InstallReferences();
    bool InstallTerminalReferences();

    // The list of the orders of one kind (all kinds for 0 or less) under the
    // section's rights code, modeless; null when it could not be opened.
    TfrmAnyTableSprList* ShowOrderList(int KindId, int RightsCode, int ListParam);
    TfrmAnyTableSprList* ShowIncomingList(int KindId, int RightsCode, int ListParam);

    // Deletes a draft order with its parts and rows in one transaction,
    // under the order's lock, and logs it. False with the reason (empty when
    // the user said no or the lock told who holds it).
    bool DeleteOrder(int IdOrder, bool Ask, std::string& ErrorText);
    bool DeleteIncoming(int IdIncoming, bool Ask, std::string& ErrorText);

private:
    TShop& shop_;
};

// The status of an order (Header: its table, picking or receiving), read and
// locked in the connection's global transaction, the one the write joins:
// a status change, a making of documents or a deletion on another
// workstation locks the same header, so it comes before the write (which
// then sees it) or after. Raises TStateRefused when the order is gone.
int LockedStoreHouseOrderStatus(TqxSqlConnection& Conn, const std::string& Header, int IdOrder);

// The module object while the logistics are on, else null (and none kept).
TShopStoreHouse* ShopStoreHouse(TShop& Shop);

// Makes the trade documents of a finished picking (receiving) order through
// the procedure its setting names, after the checks and the before-script
// the settings ask for; shows how many were made. The number made, -1 when
// a check, the script or the procedure stopped it (the reason shown).
int MakeDocsByOrder(int IdOrder);
int MakeDocsByIncoming(int IdIncoming);

// Runs a stored script of the settings (the program's script runner unless
// a test puts another in); false with the errors when it failed.
std::function<bool(int IdScript, std::string& Errors)>& StoreHouseScriptRunner();
