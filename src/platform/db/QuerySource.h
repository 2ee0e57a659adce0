#pragma once

#include "platform/db/Field.h"
#include "platform/db/Params.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace qx::db {

// A forward-only result of a query: column definitions, then rows whose
// values are already in the storage form of their column type (see Field).
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const std::vector<FieldDef>& columns() const = 0;
    // Fills row (resized to the column count); false at the end.
    virtual bool fetch(std::vector<Value>& row) = 0;
};

// The statements of one ApplyUpdates run in one scope: they all take effect
// at commit() or none does (the destructor rolls back). A scope opened inside
// the caller's own transaction leaves commit and rollback to the caller.
class ApplyScope {
public:
    virtual ~ApplyScope() = default;
    virtual int64_t execute(const std::string& sql, const Params& params) = 0;  // rows affected
    virtual void commit() = 0;
};

// What a client dataset needs of a database: Firebird (FirebirdQuerySource)
// or the workstation's local tables (LocalDatabase).
class QuerySource {
public:
    virtual ~QuerySource() = default;
    virtual std::unique_ptr<RowCursor> openCursor(const std::string& sql, const Params& params) = 0;
    // Runs one statement in a short transaction of its own (or the caller's
    // transaction when the source is bound to one); returns rows affected.
    virtual int64_t execute(const std::string& sql, const Params& params) = 0;
    virtual std::unique_ptr<ApplyScope> beginApply() = 0;
    // Column names of a table as the catalogue has them; empty when the table
    // does not exist. Used to check generated statements.
    virtual std::vector<std::string> tableColumns(const std::string& table) = 0;
    // The identifier as it goes into generated SQL (checked against the
    // catalogue before; quoted where the dialect allows).
    virtual std::string sqlIdentifier(const std::string& name) const = 0;
    // Whether an error thrown by this source is a lock conflict or deadlock,
    // which callers wait out and retry.
    virtual bool isLockConflict(const std::exception& e) const { (void)e; return false; }
};

} // namespace qx::db
