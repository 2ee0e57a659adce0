#include "core/data/StatementRetry.h"

#include "core/data/StrProc.h"
#include "platform/db/Firebird.h"

bool IsLockWaitOver(const std::exception& E) {
    return IsLockConflict(E) || UpperCaseRus(E.what()).find("TIME-OUT") != std::string::npos;
}

bool WaitForHeldRow(qx::db::Attachment& Att, const THeldRow& Row) {
    qx::db::TransactionOptions options;
    options.wait = true;
    // The engine looks for a dead holder after a second of waiting.
    options.lockTimeoutSeconds = 2;
    qx::db::Transaction tx(Att, options);
    try {
        qx::db::Statement st(Att, Row.Sql);
        for (const auto& [name, value] : Row.Params) st.set(name, value);
        // Fetched whole: the engine locks a row as it is fetched.
        qx::db::Cursor c = st.open(tx);
        while (c.next()) {
        }
    } catch (const std::exception& e) {
        if (!IsLockWaitOver(e)) throw;
        return false;
    }
    tx.rollback();
    return true;
}
