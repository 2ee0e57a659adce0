#include "trade/core/ContractLocks.h"

#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "platform/db/FieldReaders.h"

TSelectedRows HoldContractApp(TqxSqlConnection& Conn, int IdApp) {
    const int contract = qx::db::intOf(SelectOneValue(
        MainConnectionName, "select IdContract from ContractsApp where Id = :Id", {{"Id", qx::db::Value(IdApp)}}));
    if (contract > 0) LockRowById(Conn, "Contracts", contract, "Id");
    return LockRowById(Conn, "ContractsApp", IdApp, "Id, IdContract, Status");
}

TSelectedRows HoldContract(TqxSqlConnection& Conn, int IdContract) {
    if (IdContract <= 0) return {};
    return LockRowById(Conn, "Contracts", IdContract, "Id");
}
