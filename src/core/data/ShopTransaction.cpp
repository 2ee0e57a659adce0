#include "core/data/ShopTransaction.h"

#include <atomic>

namespace {

// Savepoints nest: each joined operation gets a name of its own (a second
// savepoint of the same name would let the first one go).
std::string nextSavepointName() {
    static std::atomic<unsigned> counter{0};
    return "QX_OWN_" + std::to_string(++counter);
}

} // namespace

OwnGlobalTransaction::OwnGlobalTransaction(TqxSqlConnection& conn) : conn_(conn), own_(!conn.IsGlobalTransaction) {
    if (own_) {
        conn_.StartGlobalTransaction();
        return;
    }
    joinedId_ = conn_.GlobalTransDesc.TransactionID;
    if (!conn_.InTransaction(joinedId_)) return;
    savepoint_ = nextSavepointName();
    conn_.Attachment().executeImmediate(conn_.Transaction(joinedId_), "SAVEPOINT " + savepoint_);
}

qx::db::Transaction* OwnGlobalTransaction::joined() {
    if (own_ || savepoint_.empty() || !conn_.IsGlobalTransaction || conn_.GlobalTransDesc.TransactionID != joinedId_ ||
        !conn_.InTransaction(joinedId_))
        return nullptr;
    return &conn_.Transaction(joinedId_);
}

OwnGlobalTransaction::~OwnGlobalTransaction() {
    if (done_) return;
    if (own_) {
        // A transaction the connection lost with its server (the reconnect
        // ends it) has nothing left to take back; a rollback that fails
        // loses nothing more. An error of the operation is on its way.
        if (!conn_.IsGlobalTransaction) return;
        try {
            conn_.RollbackGlobalTransaction();
        } catch (const std::exception&) {
            LogSwallowedError("the rollback of the global transaction at its end");
        }
        return;
    }
    try {
        rollback();
    } catch (const std::exception&) {
        // The caller's transaction failed itself; its own end follows.
    }
}

void OwnGlobalTransaction::commit() {
    done_ = true;
    if (own_) {
        conn_.CommitGlobalTransaction();
        return;
    }
    if (qx::db::Transaction* tx = joined()) conn_.Attachment().executeImmediate(*tx, "RELEASE SAVEPOINT " + savepoint_);
}

void OwnGlobalTransaction::rollback() {
    done_ = true;
    if (own_) {
        conn_.RollbackGlobalTransaction();
        return;
    }
    if (qx::db::Transaction* tx = joined()) {
        conn_.Attachment().executeImmediate(*tx, "ROLLBACK TO SAVEPOINT " + savepoint_);
        conn_.Attachment().executeImmediate(*tx, "RELEASE SAVEPOINT " + savepoint_);
    }
}
