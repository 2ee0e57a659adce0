/*
 * Runs the SQL of client datasets on a Firebird attachment and turns result columns and values
 * into field types. Reading goes through a cursor object that keeps its statement, and its
 * transaction if it has one of its own, alive until the last row is taken. Applying changes goes
 * through a scope that prepares each SQL text once and reuses it for the records that follow.
 * Wherever a transaction is needed, a shared one is used if set and left open for its owner;
 * otherwise a private one is started and finished here. Parameters are matched by name, and a
 * missing one raises DataSetError before the statement runs.
 */
#include "platform/db/FbQuerySource.h"

#include "platform/db/SqlText.h"
#include "platform/db/TextFold.h"

#include <map>

namespace qx::db {

namespace {

class FbCursor : public RowCursor {
public:
    FbCursor(Attachment& att, Transaction* shared, const std::string& sql, const Params& params) {
        // own_ stays null when a shared transaction is used, and the destructor relies on that to
        // leave the shared one alone.
        if (!shared) own_ = std::make_unique<Transaction>(att, TransactionOptions{.readOnly = true});
        Transaction& tx = shared ? *shared : *own_;
        statement_ = std::make_unique<Statement>(att, sql);
        FbQuerySource::bindParams(*statement_, params);
        cursor_ = std::make_unique<Cursor>(statement_->open(tx));
        for (auto& c : cursor_->columns()) cols_.push_back(FbQuerySource::fieldDefOf(c));
    }
    ~FbCursor() override {
        try {
            // The order matters: the cursor belongs to the statement, and both work inside the
            // transaction, so the commit comes last.
            cursor_.reset();
            statement_.reset();
            if (own_ && own_->isActive()) own_->commit();
        } catch (...) {
            // A destructor cannot raise; the read-only transaction holds nothing to keep.
        }
    }
    const std::vector<FieldDef>& columns() const override { return cols_; }
    bool fetch(std::vector<Value>& row) override {
        if (!cursor_ || !cursor_->next()) return false;
        const auto& r = cursor_->row();
        // The caller's row is resized to the column count, so one buffer can serve the whole fetch
        // loop.
        row.resize(cols_.size());
        for (size_t i = 0; i < cols_.size(); ++i) {
            const Value& v = r[i];
            // Most values come in their storage form already.
            row[i] = v.isNull() || inStorageForm(v, cols_[i].type) ? v : convertValue(v, cols_[i].type, cols_[i].name);
        }
        return true;
    }

private:
    // If the constructor throws, the destructor body does not run and members go in reverse order
    // of declaration: cursor, statement, then transaction. Keep them in this order.
    std::unique_ptr<Transaction> own_;
    std::unique_ptr<Statement> statement_;
    std::unique_ptr<Cursor> cursor_;
    std::vector<FieldDef> cols_;
};

class FbApplyScope : public ApplyScope {
public:
    FbApplyScope(Attachment& att, Transaction* shared) : att_(att), shared_(shared) {
        if (!shared_) own_ = std::make_unique<Transaction>(att, TransactionOptions{});
    }
    // Without a commit() the scope's own transaction is rolled back here, so an apply that ends in
    // an exception leaves nothing behind. A shared transaction is left for its owner to decide.
    ~FbApplyScope() override {
        // last_ points into statements_, so it is reset before the map is emptied.
        last_ = nullptr;
        statements_.clear();
        try {
            if (own_ && own_->isActive()) own_->rollback();
        } catch (...) {
            // The attachment rolls back what is left when it goes.
        }
    }
    int64_t execute(const std::string& sql, const Params& params) override {
        // The records of a log mostly come with the text of the one before.
        if (!last_ || last_->first != sql) {
            auto it = statements_.find(sql);
            if (it == statements_.end()) it = statements_.emplace(sql, Prepared{std::make_unique<Statement>(att_, sql), {}}).first;
            last_ = &*it;
        }
        Prepared& p = last_->second;
        Statement& s = *p.statement;
        // Every parameter is bound (or the statement does not run): where the
        // values come in the order they came last, each is found by its place.
        const std::vector<Param>& items = params.items();
        // New entries start at -1, meaning the place is not known yet, which sends the lookup
        // below to params.find().
        p.places.resize(s.paramCount(), -1);
        for (size_t i = 0, n = s.paramCount(); i < n; ++i) {
            // With values in the order NAME, ID and a statement that uses :ID and then :NAME, the
            // first run stores places 1 and 0. The next record checks that item 1 is still named
            // ID and takes it without a search; if the order has changed, find() is used and the
            // new place remembered.
            const int at = p.places[i];
            const Param* found = at >= 0 && static_cast<size_t>(at) < items.size() && items[static_cast<size_t>(at)].name == s.paramName(i)
                                     ? &items[static_cast<size_t>(at)]
                                     : params.find(s.paramName(i));
            if (!found) throw DataSetError("Не задан параметр :" + s.paramName(i));
            // The subtraction depends on find() returning a pointer into the same array that
            // items() exposes.
            p.places[i] = static_cast<int>(found - items.data());
            s.setAt(i, found->value);
        }
        return s.execute(shared_ ? *shared_ : *own_);
    }
    void commit() override {
        // Statements are released before the transaction ends. With a shared transaction this is
        // all that happens, and its changes stay uncommitted until the owner commits.
        last_ = nullptr;
        statements_.clear();
        if (own_) own_->commit();
    }

private:
    Attachment& att_;
    Transaction* shared_;
    std::unique_ptr<Transaction> own_;
    struct Prepared {
        std::unique_ptr<Statement> statement;
        std::vector<int> places;  // where each parameter was found in the values last time
    };
    std::map<std::string, Prepared> statements_;  // prepared once per apply
    // The pointer stays valid while other statements are added, because std::map does not move its
    // nodes on insertion.
    std::pair<const std::string, Prepared>* last_ = nullptr;
};

} // namespace

FieldDef FbQuerySource::fieldDefOf(const ColumnInfo& c) {
    FieldDef d;
    d.name = c.name;
    d.required = !c.nullable;
    switch (c.type) {
        case ColumnType::SmallInt: d.type = FieldType::SmallInt; break;
        case ColumnType::Integer: d.type = FieldType::Integer; break;
        case ColumnType::BigInt: d.type = FieldType::LargeInt; break;
        case ColumnType::Float:
        case ColumnType::Double: d.type = FieldType::Float; break;
        // Currency holds four decimals, so a scale of 2 fits exactly, while a scale of 6 would
        // lose digits and becomes Float.
        case ColumnType::Numeric: d.type = c.scale <= 4 ? FieldType::Currency : FieldType::Float; break;
        case ColumnType::Date: d.type = FieldType::Date; break;
        case ColumnType::Time: d.type = FieldType::Time; break;
        case ColumnType::TimeStamp: d.type = FieldType::DateTime; break;
        case ColumnType::Char:
        case ColumnType::VarChar:
            d.type = FieldType::String;
            // Only character columns get a size; Field::convert() later cuts strings to it.
            d.size = static_cast<int>(c.size);
            break;
        case ColumnType::TextBlob: d.type = FieldType::Memo; break;
        case ColumnType::Blob: d.type = FieldType::Blob; break;
        case ColumnType::Boolean: d.type = FieldType::Boolean; break;
        default: d.type = FieldType::String; break;
    }
    return d;
}

void FbQuerySource::bindParams(Statement& statement, const Params& params) {
    for (size_t i = 0, n = statement.paramCount(); i < n; ++i) {
        const std::string& name = statement.paramName(i);
        const Param* p = params.find(name);
        if (!p) throw DataSetError("Не задан параметр :" + name);
        statement.setAt(i, p->value);
    }
}

std::unique_ptr<RowCursor> FbQuerySource::openCursor(const std::string& sql, const Params& params) {
    return std::make_unique<FbCursor>(*att_, readTx_, sql, params);
}

int64_t FbQuerySource::execute(const std::string& sql, const Params& params) {
    Statement s(*att_, sql);
    bindParams(s, params);
    if (writeTx_) return s.execute(*writeTx_);
    // An error in execute() leaves the function before the commit, so the private transaction is
    // not committed.
    Transaction tx(*att_);
    int64_t rows = s.execute(tx);
    tx.commit();
    return rows;
}

std::unique_ptr<ApplyScope> FbQuerySource::beginApply() { return std::make_unique<FbApplyScope>(*att_, writeTx_); }

std::vector<std::string> FbQuerySource::tableColumns(const std::string& table) {
    std::vector<std::string> out;
    // Unquoted names are kept in upper case by the catalogue.
    std::string name = isPlainIdentifier(table) ? upperText(table) : table;
    std::unique_ptr<Transaction> own;
    if (!readTx_) own = std::make_unique<Transaction>(*att_, TransactionOptions{.readOnly = true});
    Statement s(*att_,
                "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :Name "
                "ORDER BY RDB$FIELD_POSITION");
    s.set("Name", name);
    Cursor c = s.open(readTx_ ? *readTx_ : *own);
    while (c.next()) out.push_back(c[0].asString());
    // The cursor is closed before its transaction is committed.
    c.close();
    if (own) own->commit();
    return out;
}

std::string FbQuerySource::sqlIdentifier(const std::string& name) const {
    try {
        // The qualified name is needed: inside the class, the member of the same name hides the
        // free function.
        return qx::db::sqlIdentifier(name, att_->dialect());
    } catch (const std::invalid_argument&) {
        throw DataSetError("Имя '" + name + "' нельзя использовать в SQL этой базы");
    }
}

bool FbQuerySource::isLockConflict(const std::exception& e) const {
    // The pointer form of dynamic_cast gives null for other exception types, which then count as
    // no conflict.
    auto* d = dynamic_cast<const DbError*>(&e);
    return d && d->isLockConflict();
}

} // namespace qx::db
