#pragma once

#include "core/data/qxSqlConnection.h"

// A write transaction of the connection that is rolled back unless committed.
class OwnTransaction final {
public:
    explicit OwnTransaction(TqxSqlConnection& conn) : conn_(conn) {
        conn_.FillTransDesc(false, desc_);
        conn_.StartTrans(desc_);
    }
    ~OwnTransaction() {
        if (!done_) conn_.RollbackTrans(desc_);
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


