#include "trade/core/ContractLocks.h"

#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "platform/db/FieldReaders.h"

namespace {

// A row of the contracts' tables read and locked in the connection's
// transaction (no rows when there is none).
TSelectedRows holdRow(TqxSqlConnection& Conn, const char* Table, int Id, const char* Columns) {
    return LockStateRow(Conn, {.Table = Table,
                               .KeyColumn = "Id",
                               .Key = qx::db::Value(Id),
                               .Columns = Columns,
                               .Allows = {},
                               .Refusal = {},
                               .Busy = {}});
}

} // namespace

TSelectedRows HoldContractApp(TqxSqlConnection& Conn, int IdApp) {
    const int contract = qx::db::intOf(SelectOneValue(
        MainConnectionName, "select IdContract from ContractsApp where Id = :Id", {{"Id", qx::db::Value(IdApp)}}));
    if (contract > 0) holdRow(Conn, "Contracts", contract, "Id");
    return holdRow(Conn, "ContractsApp", IdApp, "Id, IdContract, Status");
}

TSelectedRows HoldContract(TqxSqlConnection& Conn, int IdContract) {
    if (IdContract <= 0) return {};
    return holdRow(Conn, "Contracts", IdContract, "Id");
}
