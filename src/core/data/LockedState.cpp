#include "core/data/LockedState.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"

#include <sstream>

namespace {

constexpr const char* kBusy = "Данные обрабатываются на другой рабочей станции. Повторите попытку позже";

// The names stand in the statement as they are: only plain identifiers.
const std::string& checkedName(const std::string& Name) {
    if (!qx::db::isPlainIdentifier(Name)) throw std::invalid_argument("Недопустимое имя в чтении состояния: " + Name);
    return Name;
}

std::string lockStatement(const TLockedState& State) {
    std::string columns;
    std::istringstream in(State.Columns);
    for (std::string item; std::getline(in, item, ',');)
        columns += (columns.empty() ? "" : ", ") + checkedName(Trim(item));
    if (columns.empty()) throw std::invalid_argument("Не указаны поля состояния таблицы " + State.Table);
    return "SELECT " + columns + " FROM " + checkedName(State.Table) + " WHERE " + checkedName(State.KeyColumn) +
           " = :StateKey WITH LOCK";
}

bool lockTimedOut(const std::exception& E) {
    return IsLockConflict(E) || UpperCaseRus(E.what()).find("TIME-OUT") != std::string::npos;
}

// The row's lock waited for a moment in a transaction of its own, which
// lets it go at once. A workstation that died holding the row keeps its
// lock until somebody waits for it: the engine looks whether a lock's
// holder still lives only for a request that waits, and one that does not
// (the writing transactions' own) is refused at once, dead holder or not.
// False when a living holder kept it.
bool waitedForTheRow(qx::db::Attachment& Att, const std::string& Sql, const qx::db::Value& Key) {
    qx::db::TransactionOptions options;
    options.wait = true;
    // Longer than the engine waits before it looks for a dead holder.
    options.lockTimeoutSeconds = 2;
    qx::db::Transaction tx(Att, options);
    try {
        qx::db::Statement st(Att, Sql);
        st.set("StateKey", Key);
        st.selectSingleton(tx);
    } catch (const std::exception& e) {
        if (!lockTimedOut(e)) throw;
        return false;
    }
    tx.rollback();
    return true;
}

} // namespace

TSelectedRows LockStateRow(qx::db::Transaction& Tx, const TLockedState& State) {
    if (Tx.options().readOnly) throw std::logic_error("Состояние читается с блокировкой только в пишущей транзакции");
    const std::string sql = lockStatement(State);
    qx::db::Statement st(Tx.attachment(), sql);
    st.set("StateKey", State.Key);
    bool found = false;
    try {
        found = RetryOnLockConflict([&] { return st.selectSingleton(Tx); });
    } catch (const std::exception& e) {
        if (!IsLockConflict(e)) throw;
        // Held throughout the retries: by a workstation that died, whose
        // lock goes once it is waited for, or by one that works on.
        try {
            if (!waitedForTheRow(Tx.attachment(), sql, State.Key)) throw;
            found = st.selectSingleton(Tx);
        } catch (const std::exception& again) {
            if (!lockTimedOut(again)) throw;
            throw TStateRefused(State.Busy.empty() ? kBusy : State.Busy);
        }
    }
    TSelectedRows rows;
    for (const qx::db::ColumnInfo& c : st.columns(Tx)) rows.Columns.push_back(c.name);
    if (found) rows.Rows.push_back(st.outputRow());
    return rows;
}

TSelectedRows RequireLockedState(qx::db::Transaction& Tx, const TLockedState& State) {
    TSelectedRows rows = LockStateRow(Tx, State);
    const bool allowed = State.Allows ? State.Allows(rows) : !rows.Empty();
    if (!allowed) throw TStateRefused(State.Refusal);
    return rows;
}

TSelectedRows RequireLockedState(TqxSqlConnection& Conn, const TLockedState& State) {
    if (!Conn.IsGlobalTransaction || !Conn.InTransaction(Conn.GlobalTransDesc.TransactionID))
        throw std::logic_error("Состояние " + State.Table + " читается вне транзакции, которая пишет");
    return RequireLockedState(Conn.Transaction(Conn.GlobalTransDesc.TransactionID), State);
}
