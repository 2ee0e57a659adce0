#include "core/data/qxQuery.h"
#include "platform/os/TextCase.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DbError.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

using qx::db::FieldDef;
using qx::db::FieldType;
using qx::db::Params;
using qx::db::Value;

// ---------------------------------------------------------------- provider

namespace {

void bindParams(qx::db::Statement& st, const Params& params) {
    for (const std::string& name : st.paramNames()) st.set(name, params.get(name));
}

// Rows of a Firebird cursor in the storage form of their fields. The
// statement lives as long as its cursor.
class ConnectionCursor : public qx::db::RowCursor {
public:
    ConnectionCursor(qx::db::Attachment& att, qx::db::Transaction& tx, const std::string& sql, const Params& params)
        : statement_(std::make_unique<qx::db::Statement>(att, sql)) {
        bindParams(*statement_, params);
        cursor_ = std::make_unique<qx::db::Cursor>(statement_->open(tx));
        for (const auto& c : cursor_->columns()) columns_.push_back(FieldDefOfColumn(c));
    }
    ~ConnectionCursor() override {
        cursor_.reset();
        statement_.reset();
    }

    const std::vector<FieldDef>& columns() const override { return columns_; }

    bool fetch(std::vector<Value>& row) override {
        if (!cursor_ || !cursor_->next()) {
            cursor_.reset();
            return false;
        }
        row.resize(columns_.size());
        for (size_t i = 0; i < columns_.size(); ++i)
            row[i] = qx::db::convertValue((*cursor_)[i], columns_[i].type, columns_[i].name);
        return true;
    }

private:
    std::unique_ptr<qx::db::Statement> statement_;
    std::unique_ptr<qx::db::Cursor> cursor_;
    std::vector<FieldDef> columns_;
};

// A cursor in a read-only transaction of its own, committed as soon as the
// last row is read (or the cursor goes). The connection closes its datasets
// before it detaches, so the transaction never outlives the attachment.
class OwnTransactionCursor : public qx::db::RowCursor {
public:
    OwnTransactionCursor(qx::db::Attachment& att, const std::string& sql, const Params& params)
        : tx_(std::make_unique<qx::db::Transaction>(att, qx::db::TransactionOptions{.readOnly = true})),
          cursor_(std::make_unique<ConnectionCursor>(att, *tx_, sql, params)) {}
    ~OwnTransactionCursor() override {
        try {
            end();
        } catch (...) {
            // A destructor cannot raise; the read-only transaction holds nothing to keep.
        }
    }

    const std::vector<FieldDef>& columns() const override { return columns_.empty() ? cursor_->columns() : columns_; }

    bool fetch(std::vector<Value>& row) override {
        if (!cursor_) return false;
        if (cursor_->fetch(row)) return true;
        end();
        return false;
    }

private:
    void end() {
        if (!cursor_) return;
        columns_ = cursor_->columns();
        cursor_.reset();
        if (tx_ && tx_->isActive()) tx_->commit();
        tx_.reset();
    }

    std::unique_ptr<qx::db::Transaction> tx_;
    std::unique_ptr<ConnectionCursor> cursor_;
    std::vector<FieldDef> columns_;  // kept once the cursor is gone
};

// The statements of one apply. In a transaction chosen by the query (the
// statement transaction, the query's own or the global one) or, without
// one, in a short transaction of the apply's own. In a transaction that
// someone else ends (the query's own, the global one) the apply runs under a
// savepoint, so that a refused apply leaves nothing of itself behind to be
// committed later.
class ConnectionApplyScope : public qx::db::ApplyScope {
public:
    ConnectionApplyScope(TqxSqlConnection& conn, uint32_t level, bool commitLevel)
        : conn_(conn), level_(level), commitLevel_(commitLevel) {
        if (level_ == 0) {
            own_.emplace(conn_.Attachment());
        } else if (!commitLevel_) {
            conn_.Attachment().executeImmediate(conn_.Transaction(level_), "SAVEPOINT QX_APPLY");
            savepoint_ = true;
        }
    }
    ~ConnectionApplyScope() override {
        statements_.clear();
        try {
            if (own_ && own_->isActive()) own_->rollback();
            if (savepoint_ && !committed_ && conn_.InTransaction(level_))
                conn_.Attachment().executeImmediate(conn_.Transaction(level_), "ROLLBACK TO SAVEPOINT QX_APPLY");
        } catch (...) {
            LogSwallowedError("the rollback of an apply");
        }
    }

    int64_t execute(const std::string& sql, const Params& params) override {
        // Prepared once per text for the whole apply: the records of a log
        // share a few texts.
        std::unique_ptr<qx::db::Statement>& st = statements_[sql];
        if (!st) st = std::make_unique<qx::db::Statement>(conn_.Attachment(), sql);
        bindParams(*st, params);
        return st->execute(own_ ? *own_ : conn_.Transaction(level_));
    }

    void commit() override {
        statements_.clear();
        if (own_) {
            own_->commit();
        } else if (commitLevel_) {
            TTransactionDesc desc = conn_.StatementTransDesc;
            desc.TransactionID = level_;
            conn_.CommitTrans(desc);
        } else if (savepoint_) {
            conn_.Attachment().executeImmediate(conn_.Transaction(level_), "RELEASE SAVEPOINT QX_APPLY");
        }
        committed_ = true;
    }

private:
    TqxSqlConnection& conn_;
    uint32_t level_;
    bool commitLevel_;
    bool savepoint_ = false;
    bool committed_ = false;
    std::optional<qx::db::Transaction> own_;
    std::map<std::string, std::unique_ptr<qx::db::Statement>> statements_;
};

} // namespace

FieldDef FieldDefOfColumn(const qx::db::ColumnInfo& c) {
    FieldDef d;
    d.name = c.name;
    d.required = !c.nullable;
    switch (c.type) {
        case qx::db::ColumnType::SmallInt: d.type = FieldType::SmallInt; break;
        case qx::db::ColumnType::Integer: d.type = FieldType::Integer; break;
        case qx::db::ColumnType::BigInt: d.type = FieldType::LargeInt; break;
        case qx::db::ColumnType::Float:
        case qx::db::ColumnType::Double: d.type = FieldType::Float; break;
        // Amounts with up to four decimals stay exact; finer fractions are
        // measures, not money.
        case qx::db::ColumnType::Numeric: d.type = c.scale <= 4 ? FieldType::Currency : FieldType::Float; break;
        case qx::db::ColumnType::Date: d.type = FieldType::Date; break;
        case qx::db::ColumnType::Time: d.type = FieldType::Time; break;
        case qx::db::ColumnType::TimeStamp: d.type = FieldType::DateTime; break;
        case qx::db::ColumnType::Char:
        case qx::db::ColumnType::VarChar:
            d.type = FieldType::String;
            d.size = static_cast<int>(c.size);
            break;
        case qx::db::ColumnType::TextBlob: d.type = FieldType::Memo; break;
        case qx::db::ColumnType::Blob: d.type = FieldType::Blob; break;
        case qx::db::ColumnType::Boolean: d.type = FieldType::Boolean; break;
        case qx::db::ColumnType::Null:
        case qx::db::ColumnType::Unknown: d.type = FieldType::Unknown; break;
    }
    return d;
}

TqxSqlConnection& TqxDatasetProvider::connection() const {
    TqxSqlConnection& conn = query_.Connection();
    if (!conn.Connected()) conn.Open();
    return conn;
}

std::unique_ptr<qx::db::RowCursor> TqxDatasetProvider::openCursor(const std::string& sql, const Params& params) {
    TqxSqlConnection& conn = connection();
    const uint32_t level = query_.TransactionLevel;
    if (level != 0) return std::make_unique<ConnectionCursor>(conn.Attachment(), conn.Transaction(level), sql, params);
    // No level chosen (restricted transactions): the cursor reads in a
    // second, read-only transaction of its own that lives while it is open,
    // so the rows still come packet by packet as the grids scroll.
    return std::make_unique<OwnTransactionCursor>(conn.Attachment(), sql, params);
}

int64_t TqxDatasetProvider::execute(const std::string& sql, const Params& params) {
    TqxSqlConnection& conn = connection();
    ConnectionApplyScope scope(conn, ApplyTransactionLevel, CommitApplyTransaction);
    const int64_t rows = scope.execute(sql, params);
    scope.commit();
    return rows;
}

std::unique_ptr<qx::db::ApplyScope> TqxDatasetProvider::beginApply() {
    TqxSqlConnection& conn = connection();
    return std::make_unique<ConnectionApplyScope>(conn, ApplyTransactionLevel, CommitApplyTransaction);
}

std::vector<std::string> TqxDatasetProvider::tableColumns(const std::string& table) {
    std::string name = table;
    if (OnGetTableName) {
        std::string answer = OnGetTableName();
        if (!answer.empty()) name = answer;
    }
    TqxSqlConnection& conn = connection();
    qx::db::Attachment& att = conn.Attachment();
    // Dialect 1 keeps every identifier in upper case.
    if (att.dialect() < 3 || qx::db::isPlainIdentifier(name)) name = qx::os::upperLatin(name);
    qx::db::Transaction tx(att, {.readOnly = true});
    qx::db::Statement st(att,
                         "select RDB$FIELD_NAME from RDB$RELATION_FIELDS "
                         "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION");
    st.set("T", name);
    std::vector<std::string> cols;
    qx::db::Cursor cur = st.open(tx);
    while (cur.next()) {
        std::string c = cur[0].asString();
        while (!c.empty() && c.back() == ' ') c.pop_back();
        cols.push_back(std::move(c));
    }
    return cols;
}

std::string TqxDatasetProvider::sqlIdentifier(const std::string& name) const {
    TqxSqlConnection& conn = query_.Connection();
    return qx::db::sqlIdentifier(name, conn.Connected() ? conn.Attachment().dialect() : 1);
}

bool TqxDatasetProvider::isLockConflict(const std::exception& e) const {
    if (auto* db = dynamic_cast<const qx::db::DbError*>(&e); db && db->isLockConflict()) return true;
    return IsLockConflict(e);
}

std::vector<FieldDef> TqxDatasetProvider::describe(const std::string& sql) {
    TqxSqlConnection& conn = connection();
    qx::db::Attachment& att = conn.Attachment();
    qx::db::Transaction tx(att, {.readOnly = true});
    qx::db::Statement st(att, sql);
    std::vector<FieldDef> defs;
    for (const auto& c : st.columns(tx)) defs.push_back(FieldDefOfColumn(c));
    return defs;
}

// ------------------------------------------------------------------ TqxQuery

bool IsHandledFieldType(FieldType Type) {
    switch (Type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::String:
        case FieldType::DateTime:
        case FieldType::Date:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Boolean:
        case FieldType::Memo:
        case FieldType::Blob:
            return true;
        default:
            return false;
    }
}

std::vector<std::string> SplitKeyFieldList(std::string_view Names) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(UpperCaseRus(cur));
        cur.clear();
    };
    for (char c : Names) {
        if (c == ',' || c == ';') {
            flush();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            cur += c;
        }
    }
    flush();
    return out;
}

TqxQuery::TqxQuery() : provider_(SQLQuery) {
    IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
    setSource(&provider_);
    setPacketRecords(50);
    provider_.OnGetTableName = [this] { return MainTableName; };
}

TqxQuery::~TqxQuery() {
    destroying_ = true;
    try {
        close();
    } catch (...) {
        // A query being destroyed has nobody to tell; its connection rolls back what is left.
    }
    try {
        EndOwnTransaction();
    } catch (...) {
        // A query being destroyed has nobody to tell; its connection rolls back what is left.
    }
    try {
        setMasterSource(nullptr);
    } catch (...) {
        // A query being destroyed has nobody to tell.
    }
    if (TqxSqlConnection* c = GetConnection()) c->UnregisterDataSet(this);
}

void TqxQuery::SetDatabaseName(std::string Name) {
    databaseName_ = std::move(Name);
    if (TqxSqlConnection* c = FindConnection(databaseName_)) BindConnection(c);
}

void TqxQuery::BindConnection(TqxSqlConnection* Connection) {
    TqxSqlConnection* old = GetConnection();
    if (old == Connection) return;
    close();
    if (old) {
        try {
            EndOwnTransaction();
        } catch (...) {
            LogSwallowedError("the end of a query's own transaction");
        }
        old->UnregisterDataSet(this);
    }
    SQLQuery.SetSQLConnection(Connection);
    SQLQuery.TransactionLevel = 0;
    if (Connection) Connection->RegisterDataSet(this);
}

void TqxQuery::ConnectionDestroyed() {
    try {
        close();
    } catch (...) {
        // The connection is going away and its cursors with it.
    }
    ownDesc_ = TTransactionDesc{};
    SQLQuery.TransactionLevel = 0;
    SQLQuery.SetSQLConnection(nullptr);
}

TqxSqlConnection& TqxQuery::Connection() const { return SQLQuery.Connection(); }

void TqxQuery::SetSqlText(std::string Text) {
    if (Text == sql()) return;
    close();
    setSql(Text);
    SQLQuery.SetSQL(std::move(Text));
    // Every parameter of the new text counts as not set until code sets it.
    for (auto& p : params().items()) p.assigned = false;
    fieldsBuilt_ = false;
}

std::vector<std::string> TqxQuery::SQL() const { return SqlTextLines(sql()); }

void TqxQuery::SetSQL(const std::vector<std::string>& Lines) {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) text += '\n';
        text += Lines[i];
    }
    SetSqlText(std::move(text));
}

void TqxQuery::AddSQL(std::string_view Line) {
    std::string text = sql();
    if (!text.empty()) text += '\n';
    text += Line;
    SetSqlText(std::move(text));
}

qx::db::Param* TqxQuery::ParamByName(std::string_view Name) { return paramByName(Name); }

void TqxQuery::Prepare() {
    prepared_ = true;
    SQLQuery.Prepare();
}

void TqxQuery::UnPrepare() {
    prepared_ = false;
    SQLQuery.UnPrepare();
}

void TqxQuery::CopyParams() {
    // A parameter not set since the text changed keeps the value it had at
    // the last open; one that was set (a deliberate Null included) keeps
    // what it was set to.
    for (auto& p : params().items()) {
        if (p.assigned) continue;
        if (const qx::db::Param* saved = savedParams_.find(p.name)) p.value = saved->value;
    }
    savedParams_ = params();
}

void TqxQuery::EndOwnTransaction() {
    if (IsRestrictAutoTransaction || ownDesc_.TransactionID == 0) return;
    const TTransactionDesc desc = ownDesc_;
    ownDesc_ = TTransactionDesc{};
    if (SQLQuery.TransactionLevel == desc.TransactionID) SQLQuery.TransactionLevel = 0;
    TqxSqlConnection* conn = GetConnection();
    if (!conn) return;
    if (!conn->Connected()) {
        conn->RollbackTrans(desc);
        return;
    }
    try {
        conn->CommitTrans(desc);
    } catch (...) {
        conn->RollbackTrans(desc);
        throw;
    }
}

void TqxQuery::openData() {
    TqxSqlConnection* conn = GetConnection();
    // A query named by its alias outlives the connection it was bound to (a
    // form kept while the database is opened anew): it opens on the
    // connection that has the name now.
    if (!conn && !databaseName_.empty())
        if ((conn = FindConnection(databaseName_))) {
            SQLQuery.SetSQLConnection(conn);
            SQLQuery.TransactionLevel = 0;
            conn->RegisterDataSet(this);
        }
    if (conn && !conn->IsGlobalTransaction && !conn->Connected()) conn->Open();
    if (!conn) {
        ShowError("Для компонентов DBExpress запрещено использовать DBTEMP\rНазвание: " + name() + "\r" +
                  "Текст SQL запроса: " + sql());
        throw qx::db::DataSetError("Запрос " + name() + " не связан с базой данных");
    }
    CopyParams();
    SQLQuery.SetParams([this] {
        std::vector<std::pair<std::string, Value>> v;
        for (const auto& p : params().items()) v.emplace_back(p.name, p.value);
        return v;
    }());
    EndOwnTransaction();
    if (!IsRestrictAutoTransaction && !conn->IsGlobalTransaction) {
        if (IsRWTransaction) {
            TTransactionDesc desc;
            conn->FillTransDesc(false, desc);
            conn->StartTrans(desc);
            ownDesc_ = desc;
            SQLQuery.TransactionLevel = desc.TransactionID;
        } else {
            SQLQuery.TransactionLevel = conn->ReadOnlyTransDesc.TransactionID;
        }
    } else if (conn->IsGlobalTransaction) {
        SQLQuery.TransactionLevel = conn->GlobalTransDesc.TransactionID;
    }
    try {
        TqxClientDataSet::openData();
    } catch (...) {
        try {
            EndOwnTransaction();
        } catch (...) {
            // The open's own failure is raised below; this only tidies up.
        }
        throw;
    }
}

void TqxQuery::closeData() {
    TqxClientDataSet::closeData();
    fetchedAll_ = false;
    std::exception_ptr error;
    try {
        EndOwnTransaction();
    } catch (...) {
        error = std::current_exception();
    }
    if (TqxSqlConnection* conn = GetConnection();
        conn && SQLQuery.TransactionLevel != 0 && SQLQuery.TransactionLevel == conn->GlobalTransDesc.TransactionID)
        SQLQuery.TransactionLevel = 0;
    if (error && !destroying_) std::rethrow_exception(error);
}

int64_t TqxQuery::ExecSQL() {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Connection());
    q.IsRestrictAutoTransaction = IsRestrictAutoTransaction;
    q.SetSQL(sql());
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& p : params().items()) values.emplace_back(p.name, p.value);
    q.SetParams(values);
    rowsAffected_ = q.ExecSQL();
    return rowsAffected_;
}

std::vector<std::string> TqxQuery::EffectiveKeyFields() const {
    std::vector<std::string> keys = SplitKeyFieldList(KeyFields);
    if (keys.empty()) keys.push_back("ID");
    const std::vector<std::string> noUpdate = SplitKeyFieldList(NoUpdateFields);
    std::vector<std::string> out;
    for (const auto& k : keys)
        if (std::find(noUpdate.begin(), noUpdate.end(), k) == noUpdate.end()) out.push_back(k);
    return out;
}

void TqxQuery::ApplyUpdates() {
    if (!active()) return;
    TqxSqlConnection& conn = Connection();
    if (!conn.Connected() && !conn.IsGlobalTransaction) conn.Open();

    // The transaction of the apply.
    TTransactionDesc started;
    bool startedStatement = false;
    uint32_t level = 0;
    if (!IsRestrictAutoTransaction && IsRWTransaction && ownDesc_.TransactionID != 0) {
        level = ownDesc_.TransactionID;  // stays open until the query ends it
    } else if (!IsRestrictAutoTransaction && !conn.IsGlobalTransaction) {
        started = conn.StartStatementTransaction();
        startedStatement = true;
        level = started.TransactionID;
    } else if (conn.IsGlobalTransaction) {
        level = conn.GlobalTransDesc.TransactionID;
    }

    // Which fields are keys and which are never written.
    std::string keys;
    for (const auto& k : EffectiveKeyFields()) keys += (keys.empty() ? "" : ";") + k;
    setKeyFields(keys.empty() ? "ID" : keys);
    setNoUpdateFields(NoUpdateFields);
    setMainTableName(MainTableName);

    lastError_.clear();
    provider_.ApplyTransactionLevel = level;
    provider_.CommitApplyTransaction = startedStatement;
    auto finish = [&] {
        provider_.ApplyTransactionLevel = 0;
        provider_.CommitApplyTransaction = false;
        // Not committed: the statement transaction is rolled back.
        if (startedStatement && conn.InTransaction(started.TransactionID)) conn.RollbackTrans(started);
    };
    try {
        applyUpdates();
    } catch (const std::exception& e) {
        lastError_ = lastErrorText().empty() ? e.what() : lastErrorText();
        finish();
        throw;
    }
    finish();
}

void TqxQuery::ReadFields() {
    fieldsBuilt_ = false;
    const std::vector<FieldDef> defs = provider_.describe(sql());
    for (const FieldDef& d : defs) {
        if (!IsHandledFieldType(d.type)) {
            ShowError("qxQuery.ReadFields: Тип поля '" + d.name + "' не найден !!!!");
            return;
        }
    }
    if (!active()) fieldDefs() = defs;
    fieldsBuilt_ = true;
}

void TqxQuery::ClearRequiredFlags() {
    for (int i = 0; i < fieldCount(); ++i) field(i).setRequired(false);
    for (auto& d : fieldDefs()) d.required = false;
}

bool TqxQuery::FetchAll() {
    if (!fetchAll()) return false;
    fetchedAll_ = true;
    return true;
}

void TqxQuery::SetDataSource(qx::db::DataSource* Source) {
    if (!Source && destroying_) return;
    setMasterSource(Source);
}
