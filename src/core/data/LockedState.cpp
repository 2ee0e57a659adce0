/*
 * Turns a description of a state row into a locking SELECT, runs it in the caller's transaction
 * and hands back what it read. Calls that take a connection first resolve its global transaction;
 * every path then ends in the LockStateRow that takes a Transaction and further keys.
 * RequireLockedState adds the decision on the row it gets back. Nothing here commits or rolls
 * back, so the lock lasts as long as the caller's transaction.
 */
#include "core/data/LockedState.h"

#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"

#include <sstream>

namespace {

// The names stand in the statement as they are: only plain identifiers.
const std::string& checkedName(const std::string& Name) {
    if (!qx::db::isPlainIdentifier(Name)) throw std::invalid_argument("Недопустимое имя в чтении состояния: " + Name);
    return Name;
}

// Columns "A, B", KeyColumn "K" and one further key "M" on table T give: SELECT A, B FROM T WHERE
// K = :StateKey AND M = :StateKey1 WITH LOCK. Names are checked and joined in, while key values
// travel only as parameters.
std::string lockStatement(const TLockedState& State, const std::vector<TStateKey>& MoreKeys) {
    std::string columns;
    std::istringstream in(State.Columns);
    for (std::string item; std::getline(in, item, ',');)
        columns += (columns.empty() ? "" : ", ") + checkedName(Trim(item));
    if (columns.empty()) throw std::invalid_argument("Не указаны поля состояния таблицы " + State.Table);
    std::string where = checkedName(State.KeyColumn) + " = :StateKey";
    for (size_t i = 0; i < MoreKeys.size(); ++i)
        where += " AND " + checkedName(MoreKeys[i].Column) + " = :StateKey" + std::to_string(i + 1);
    return "SELECT " + columns + " FROM " + checkedName(State.Table) + " WHERE " + where + " WITH LOCK";
}

} // namespace

TSelectedRows LockStateRow(qx::db::Transaction& Tx, const TLockedState& State) { return LockStateRow(Tx, State, {}); }

TSelectedRows LockStateRow(qx::db::Transaction& Tx, const TLockedState& State, const std::vector<TStateKey>& MoreKeys) {
    // Firebird takes a record lock only in a transaction that may write, so this is refused before
    // a statement is prepared.
    if (Tx.options().readOnly) throw std::logic_error("Состояние читается с блокировкой только в пишущей транзакции");
    const std::string sql = lockStatement(State, MoreKeys);
    qx::db::Statement st(Tx.attachment(), sql);
    TSqlParamValues keys{{"StateKey", State.Key}};
    // The numbering from 1 must stay in step with lockStatement, which writes the same parameter
    // names into the text.
    for (size_t i = 0; i < MoreKeys.size(); ++i) keys.emplace_back("StateKey" + std::to_string(i + 1), MoreKeys[i].Value);
    for (const auto& [name, value] : keys) st.set(name, value);
    bool found = false;
    try {
        // Held for more than a moment: by a workstation that died, whose
        // lock goes once it is waited for, or by one that works on.
        found = RetryOnLockConflict(Tx.attachment(), {sql, keys}, [&] { return st.selectSingleton(Tx); });
    } catch (const std::exception& e) {
        // Only a lock that outlasted the retries becomes a refusal for the user; other errors go
        // on unchanged.
        if (!IsLockWaitOver(e)) throw;
        throw TStateRefused(State.Busy.empty() ? kStateBusy : State.Busy);
    }
    TSelectedRows rows;
    // Column names are filled in even when no row was found, so the result still tells its
    // columns.
    for (const qx::db::ColumnInfo& c : st.columns(Tx)) rows.Columns.push_back(c.name);
    if (found) rows.Rows.push_back(st.outputRow());
    return rows;
}

TSelectedRows RequireLockedState(qx::db::Transaction& Tx, const TLockedState& State) {
    TSelectedRows rows = LockStateRow(Tx, State);
    // Allows is also called when the row is missing, so it must cope with an empty result.
    const bool allowed = State.Allows ? State.Allows(rows) : !rows.Empty();
    if (!allowed) throw TStateRefused(State.Refusal);
    return rows;
}

namespace {

qx::db::Transaction& writingTransaction(TqxSqlConnection& Conn, const TLockedState& State) {
    // The flag alone is not enough: its transaction id must also still be open on this connection.
    if (!Conn.IsGlobalTransaction || !Conn.InTransaction(Conn.GlobalTransDesc.TransactionID))
        throw std::logic_error("Состояние " + State.Table + " читается вне транзакции, которая пишет");
    return Conn.Transaction(Conn.GlobalTransDesc.TransactionID);
}

} // namespace

TSelectedRows RequireLockedState(TqxSqlConnection& Conn, const TLockedState& State) {
    return RequireLockedState(writingTransaction(Conn, State), State);
}

TSelectedRows LockStateRow(TqxSqlConnection& Conn, const TLockedState& State, const std::vector<TStateKey>& MoreKeys) {
    return LockStateRow(writingTransaction(Conn, State), State, MoreKeys);
}

namespace {

TLockedState rowById(const std::string& Table, int Id, const std::string& Columns) {
    // Only the fields LockStateRow uses matter here; the empty Busy makes it fall back to
    // kStateBusy.
    return {.Table = Table,
            .KeyColumn = "Id",
            .Key = qx::db::Value(Id),
            .Columns = Columns,
            .Allows = {},
            .Refusal = {},
            .Busy = {}};
}

} // namespace

TSelectedRows LockRowById(qx::db::Transaction& Tx, const std::string& Table, int Id, const std::string& Columns) {
    return LockStateRow(Tx, rowById(Table, Id, Columns));
}

TSelectedRows LockRowById(TqxSqlConnection& Conn, const std::string& Table, int Id, const std::string& Columns) {
    return LockStateRow(Conn, rowById(Table, Id, Columns));
}
