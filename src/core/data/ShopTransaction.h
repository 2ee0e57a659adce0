#pragma once

#include "core/data/AppExceptionHandler.h"
#include "core/data/qxSqlConnection.h"

#include <cstdint>
#include <string>

// A write transaction of the connection that is rolled back unless committed.
class OwnTransaction final {
public:
    explicit OwnTransaction(TqxSqlConnection& conn) : conn_(conn) {
        conn_.FillTransDesc(false, desc_);
        conn_.StartTrans(desc_);
    }
    // A rollback that fails (the connection is lost) loses nothing more:
    // the server takes back what a transaction without its end did.
    ~OwnTransaction() {
        if (done_) return;
        try {
            conn_.RollbackTrans(desc_);
        } catch (const std::exception&) {
            LogSwallowedError("the rollback of a transaction at its end");
        }
    }
    qx::db::Transaction& tx() { return conn_.Transaction(desc_.TransactionID); }
    qx::db::Attachment& att() { return conn_.Attachment(); }
    void commit() {
        done_ = true;
        conn_.CommitTrans(desc_);
    }
    // Hands the running transaction over to the caller.
    TTransactionDesc release() {
        done_ = true;
        return desc_;
    }

private:
    TqxSqlConnection& conn_;
    TTransactionDesc desc_;
    bool done_ = false;
};



// The global transaction of the connection for one business operation:
// started unless one is open already (the operation then belongs to the
// caller's), rolled back unless committed. Inside the caller's transaction
// the operation is still whole or nothing: it runs under a savepoint of its
// own, which a failure rolls back to (an import or a script that goes on
// after a document it could not post keeps nothing of that posting), and
// which its commit lets go, leaving the work to the caller's commit.
class OwnGlobalTransaction final {
public:
    explicit OwnGlobalTransaction(TqxSqlConnection& conn);
    ~OwnGlobalTransaction();
    OwnGlobalTransaction(const OwnGlobalTransaction&) = delete;
    OwnGlobalTransaction& operator=(const OwnGlobalTransaction&) = delete;
    void commit();
    // Takes the work back now (before the caller reads the data again).
    void rollback();
    // From here a writer that commits or rolls back the connection's global
    // transaction itself ends it.
    void handOver() { done_ = true; }

private:
    // The caller's transaction, still the one the savepoint was set in.
    qx::db::Transaction* joined();
    TqxSqlConnection& conn_;
    bool own_;
    bool done_ = false;
    uint32_t joinedId_ = 0;
    std::string savepoint_;
};
