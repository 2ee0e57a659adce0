#pragma once

#include "platform/db/Firebird.h"
#include "platform/db/QuerySource.h"

namespace qx::db {

// Client datasets over a Firebird attachment.
//
// Reads run in the read transaction when one is set (the connection's long
// read-only transaction), otherwise each cursor starts a read-only
// transaction of its own that lives as long as the cursor. Statements and
// ApplyUpdates run in the write transaction when one is set (a global
// transaction: the caller commits or rolls back), otherwise in a short
// read-write transaction of their own, committed at once and rolled back on
// any error. Identifiers checked against the catalogue go into SQL as the
// dialect allows (dialect 1 has no quoted identifiers, so only plain names
// pass).
//
// Column types map to fields as: SMALLINT/INTEGER/BIGINT, FLOAT/DOUBLE ->
// Float, NUMERIC/DECIMAL with up to 4 decimals -> Currency (exact; more
// decimals -> Float), DATE (a time stamp in dialect 1) -> DateTime, TIME,
// TIMESTAMP, CHAR/VARCHAR -> String (CHAR without trailing blanks), text
// blob -> Memo, binary blob -> Blob, BOOLEAN.
class FbQuerySource : public QuerySource {
public:
    explicit FbQuerySource(Attachment& attachment) : att_(&attachment) {}

    Attachment& attachment() const { return *att_; }
    void setReadTransaction(Transaction* tx) { readTx_ = tx; }
    Transaction* readTransaction() const { return readTx_; }
    void setWriteTransaction(Transaction* tx) { writeTx_ = tx; }
    Transaction* writeTransaction() const { return writeTx_; }

    std::unique_ptr<RowCursor> openCursor(const std::string& sql, const Params& params) override;
    int64_t execute(const std::string& sql, const Params& params) override;
    std::unique_ptr<ApplyScope> beginApply() override;
    std::vector<std::string> tableColumns(const std::string& table) override;
    std::string sqlIdentifier(const std::string& name) const override;
    bool isLockConflict(const std::exception& e) const override;

    // Field definition of a result column.
    static FieldDef fieldDefOf(const ColumnInfo& column);
    // Puts the statement's parameters from the list (DataSetError for one missing).
    static void bindParams(Statement& statement, const Params& params);

private:
    Attachment* att_;
    Transaction* readTx_ = nullptr;
    Transaction* writeTx_ = nullptr;
};

} // namespace qx::db
