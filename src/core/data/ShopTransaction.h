#pragma once

#include "core/data/AppExceptionHandler.h"
#include "core/data/qxSqlConnection.h"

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
// caller's), rolled back unless committed.
class OwnGlobalTransaction final {
public:
    explicit OwnGlobalTransaction(TqxSqlConnection& conn) : conn_(conn), own_(!conn.IsGlobalTransaction) {
        if (own_) conn_.StartGlobalTransaction();
    }
    // A transaction the connection lost with its server (the reconnect ends
    // it) has nothing left to take back; a rollback that fails loses nothing
    // more. An error of the operation is already on its way.
    ~OwnGlobalTransaction() {
        if (!own_ || done_ || !conn_.IsGlobalTransaction) return;
        try {
            conn_.RollbackGlobalTransaction();
        } catch (const std::exception&) {
            LogSwallowedError("the rollback of the global transaction at its end");
        }
    }
    void commit() {
        done_ = true;
        if (own_) conn_.CommitGlobalTransaction();
    }
    // Takes the work back now (before the caller reads the data again).
    void rollback() {
        done_ = true;
        if (own_) conn_.RollbackGlobalTransaction();
    }
    // From here a writer that commits or rolls back the connection's global
    // transaction itself ends it.
    void handOver() { done_ = true; }

private:
    TqxSqlConnection& conn_;
    bool own_;
    bool done_ = false;
};
