#pragma once

// The locks every write of a contract's appendix takes in its transaction:
// the contract's row, then the appendix's. Writes of appendices of one
// contract (an activation or deactivation, a deletion, a card's save, the
// exchange import writing an appendix's goods into the contract) take turns
// in this order, and each sees the status the one before it left. An
// appendix's goods go into the contract's rows only where no row of the
// item is there yet: two activations at once would both find none.

#include "core/data/ReadQuery.h"

class TqxSqlConnection;

// Locks, in the connection's transaction, a contract's row and then its
// appendix's; the appendix's row (Id, IdContract, Status) as read under the
// lock, none when it is gone.
TSelectedRows HoldContractApp(TqxSqlConnection& Conn, int IdApp);
// A contract's row alone (a new appendix of it is written, the contract is
// deleted, the goods of its appendices written into it); its Id as read
// under the lock, none when it is gone or IdContract is 0 or less.
TSelectedRows HoldContract(TqxSqlConnection& Conn, int IdContract);
