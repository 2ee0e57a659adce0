#pragma once

// The state that allows a write (a period open, a key not yet taken, a
// certificate not yet charged), read again inside the transaction that
// writes, with the row that holds it locked (SELECT ... WITH LOCK). What was
// read when the operation started proves nothing by the time it writes:
// another workstation may have closed the period or taken the key since.
// Read under the lock, the state is the one the write commits against: a
// workstation that changes the state meanwhile must lock the same row, so it
// either comes after this write (and sees what it wrote) or before it (and
// this write sees the new state and is refused with the caller's text).
//
// Both sides read the row through here: the writer before it writes, the
// one that changes the state (the closing of a period) at the start of its
// transaction, so that writers are held off while it runs.
//
//   TLockedState open{.Table = "sl_SeasonList", .KeyColumn = "Id", .Key = qx::db::Value(IdSeason),
//                     .Columns = "SeasonState",
//                     .Allows = [](const TSelectedRows& R) { return intOf(R.First("SeasonState")) == 1; },
//                     .Refusal = "Период закрыт", .Busy = "Период обрабатывается на другой рабочей станции"};
//   OwnGlobalTransaction tx(conn);
//   RequireLockedState(conn, open);   // in tx; raises TStateRefused
//   ... the writes ...
//   tx.commit();
//
// A claim (TExclusiveProcess) runs its work in the connection's global
// transaction: right after the claim is taken, RequireLockedState on the
// claim's connection re-reads the state under the claim, so that a run that
// checked the state before it was claimed does not go on after another
// workstation changed it and let the claim go.

#include "core/data/ReadQuery.h"
#include "platform/db/Value.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::db {
class Transaction;
}
class TqxSqlConnection;

// The text of a row another workstation still holds after the wait, where
// the caller names none.
inline constexpr const char* kStateBusy = "Данные обрабатываются на другой рабочей станции. Повторите попытку позже";

// A write refused because of its state: the text is the caller's, for the
// user.
class TStateRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The row that holds a state and what of it allows the write.
struct TLockedState {
    // Plain identifiers of the program's own tables; Columns is a comma list
    // of the state's columns.
    std::string Table, KeyColumn;
    qx::db::Value Key;
    std::string Columns;
    // Whether the row as read (no rows when there is none) allows the
    // write; none: the row's being there does.
    std::function<bool(const TSelectedRows&)> Allows;
    // The user's text when the state does not allow the write.
    std::string Refusal;
    // The user's text when another workstation still holds the row after
    // the wait (it is changing the state, or writing under it); empty: a
    // general one.
    std::string Busy;
};

// The columns of the row, read and locked in Tx (no rows when there is
// none). Another workstation's lock is waited out for a few seconds, then
// the write is refused with State.Busy. Allows and Refusal are not looked at.
TSelectedRows LockStateRow(qx::db::Transaction& Tx, const TLockedState& State);

// A further key column of a row whose key has more than one (the prices of
// an item in a group: IdShop beside the IdLabel of State's key), with its
// value.
struct TStateKey {
    std::string Column;
    qx::db::Value Value;
};
// The same for the row that matches State's key and every one of MoreKeys.
TSelectedRows LockStateRow(qx::db::Transaction& Tx, const TLockedState& State, const std::vector<TStateKey>& MoreKeys);

// The row read and locked in Tx, or TStateRefused with State.Refusal when it
// does not allow the write (State.Busy when it stays locked).
TSelectedRows RequireLockedState(qx::db::Transaction& Tx, const TLockedState& State);
// The same in the connection's global transaction, the one its writes join
// (OwnGlobalTransaction's, or a claim's). Raises std::logic_error when none
// is open: a state read outside the writing transaction proves nothing.
TSelectedRows RequireLockedState(TqxSqlConnection& Conn, const TLockedState& State);
// LockStateRow in the connection's global transaction, as above.
TSelectedRows LockStateRow(TqxSqlConnection& Conn, const TLockedState& State, const std::vector<TStateKey>& MoreKeys = {});

// The Columns of the row of Table whose Id is Id, read and locked as
// LockStateRow does (no rows when there is none), for a write that compares
// or recounts what it writes against the row as stored; a row still held
// elsewhere after the wait raises TStateRefused with the general text.
TSelectedRows LockRowById(qx::db::Transaction& Tx, const std::string& Table, int Id, const std::string& Columns);
TSelectedRows LockRowById(TqxSqlConnection& Conn, const std::string& Table, int Id, const std::string& Columns);
