/*
 * Holds a statement's text, its parameter values and a server statement prepared when first
 * needed, and runs them in three layers. ExecuteOnce binds the values and runs the statement one
 * time, opening the connection first if it must. TqxSQLQuery repeats that call while a lock
 * conflict is waited out, and TcsExecSQLQuery wraps the whole in a transaction that it starts,
 * commits or rolls back. The connection and the text have to be set before parameters are filled
 * in and ExecSQL is called.
 */
#include "core/data/qxSQLQuery.h"

#include "core/data/AppHooks.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/StrProc.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <stdexcept>

// ------------------------------------------------------------------ TSQLQuery

TSQLQuery::TSQLQuery() = default;

TSQLQuery::~TSQLQuery() = default;

// StatementChanging comes first, so a derived class can close what it has open before the
// statement goes. Setting the same connection again keeps the prepared statement.
void TSQLQuery::SetSQLConnection(TqxSqlConnection* Connection) {
    if (Connection == connection_) return;
    StatementChanging();
    DropStatement();
    prepared_ = false;
    connection_ = Connection;
}

void TSQLQuery::SetDatabaseName(std::string Name) {
    databaseName_ = std::move(Name);
    if (TqxSqlConnection* c = FindConnection(databaseName_)) SetSQLConnection(c);
}

TqxSqlConnection& TSQLQuery::Connection() const {
    if (!connection_) throw qx::db::DbError("Запрос не связан с базой данных");
    return *connection_;
}

// Rebuilds params_ from the names in the new text, each once. Going from "a = :X" to "b = :Y and c
// = :x" gives Y as null and x with the old value of X. An unchanged text returns early and keeps
// the prepared statement.
void TSQLQuery::SetSQL(std::string Text) {
    if (Text == sql_) return;
    StatementChanging();
    UnPrepare();
    sql_ = std::move(Text);
    const std::vector<std::string> names = qx::db::parseNamedParams(sql_).names;
    std::vector<std::pair<std::string, qx::db::Value>> kept;
    for (const std::string& n : names) {
        bool seen = false;
        for (const auto& k : kept) seen = seen || qx::db::sameName(k.first, n);
        if (seen) continue;
        qx::db::Value v = qx::db::Value::null();
        for (const auto& old : params_)
            if (qx::db::sameName(old.first, n)) v = old.second;
        kept.emplace_back(n, std::move(v));
    }
    params_ = std::move(kept);
}

void TSQLQuery::AddSQL(std::string_view Line) {
    std::string text = sql_;
    if (!text.empty()) text += '\n';
    text += Line;
    SetSQL(std::move(text));
}

size_t TSQLQuery::ParamIndex(std::string_view Name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (qx::db::sameName(params_[i].first, Name)) return i;
    throw std::out_of_range("Параметр " + std::string(Name) + " не найден");
}

qx::db::Value& TSQLQuery::ParamByName(std::string_view Name) { return params_[ParamIndex(Name)].second; }

const qx::db::Value& TSQLQuery::ParamByName(std::string_view Name) const {
    return const_cast<TSQLQuery*>(this)->ParamByName(Name);
}

void TSQLQuery::SetParams(const std::vector<std::pair<std::string, qx::db::Value>>& Values) {
    for (size_t i = 0; i < Values.size(); ++i) {
        const auto& [name, value] = Values[i];
        // Each name stands once in params_; a caller that built the
        // statement gives the values in its order, so the one at the same
        // place is mostly the one.
        if (i < params_.size() && qx::db::sameName(params_[i].first, name)) {
            params_[i].second = value;
            continue;
        }
        // Out of place, the parameter is searched for by name; a name the text lacks is ignored
        // without an error, and of two values for one name the later wins.
        for (auto& p : params_)
            if (qx::db::sameName(p.first, name)) p.second = value;
    }
}

void TSQLQuery::Prepare() {
    prepared_ = true;
    // On a closed connection only the flag is set; the first BoundStatement call then prepares the
    // statement, and the flag keeps it between runs.
    if (connection_ && connection_->Connected()) BoundStatement();
}

void TSQLQuery::UnPrepare() {
    prepared_ = false;
    DropStatement();
}

void TSQLQuery::DropStatement() { statement_.reset(); }

void TSQLQuery::ReleaseStatementUnlessPrepared() {
    if (!prepared_) statement_.reset();
}

qx::db::Statement& TSQLQuery::BoundStatement(bool CursorOpen) {
    TqxSqlConnection& conn = Connection();
    // A statement prepared on an attachment that has since been replaced
    // (reconnect) is of no use any more.
    if (statement_ && statementGeneration_ != conn.ConnectGeneration()) statement_.reset();
    // Nor one prepared before this program may have changed a schema: its
    // columns may no longer be the table's.
    const uint64_t schema = qx::db::Attachment::schemaGeneration();
    // An open cursor lives on the statement, so with CursorOpen the old one is kept despite a
    // schema change; the reconnect check above makes no such exception.
    if (statement_ && statementSchema_ != schema && !CursorOpen) statement_.reset();
    if (!statement_) {
        statement_ = std::make_unique<qx::db::Statement>(conn.Attachment(), sql_);
        statementGeneration_ = conn.ConnectGeneration();
        // The number was read before preparing, so a schema change that happens meanwhile makes
        // the next call prepare again.
        statementSchema_ = schema;
    }
    // params_ and the statement's parameters are both the names of sql_,
    // each once, in the order they first stand: bound by position, with no
    // search by name for each of them on every execution.
    if (statement_->paramCount() == params_.size())
        for (size_t i = 0; i < params_.size(); ++i) statement_->setAt(i, params_[i].second);
    else
        for (const auto& [name, value] : params_) statement_->set(name, value);
    return *statement_;
}

int64_t TSQLQuery::ExecuteOnce() {
    TqxSqlConnection& conn = Connection();
    if (!conn.Connected()) conn.Open();
    qx::db::Statement& st = BoundStatement();
    int64_t rows;
    if (TransactionLevel != 0) {
        rows = st.execute(conn.Transaction(TransactionLevel));
    } else {
        // No transaction chosen: the statement commits on its own.
        qx::db::Transaction tx(conn.Attachment());
        rows = st.execute(tx);
        tx.commit();
    }
    // Reached only on success: after an error the statement is kept for the next attempt and
    // rowsAffected_ has its former value.
    ReleaseStatementUnlessPrepared();
    rowsAffected_ = rows;
    return rows;
}

int64_t TSQLQuery::ExecSQL() { return ExecuteOnce(); }

std::vector<std::string> SqlTextLines(std::string_view Text) {
    // CR LF counts as one break, blank lines in the middle stay and a final break adds no line:
    // "a\r\n\r\nb\n" gives "a", "" and "b". An empty text gives one empty line.
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty() || lines.empty()) lines.push_back(std::move(cur));
    return lines;
}

// ---------------------------------------------------------------- TqxSQLQuery

int64_t TqxSQLQuery::ExecSQL() {
    attempts_ = 1;
    std::exception_ptr first;
    try {
        return ExecuteOnce();
    } catch (const std::exception& e) {
        if (!IsLockConflict(e)) throw;
        // Kept beyond the handler, because this first conflict is what the caller gets if the wait
        // fails.
        first = std::current_exception();
    }
    TDeadLockWait wait([this] { ExecuteOnce(); });
    // wait_ points to a local object, so every way out has to reset it; RetryTimer and Attempts
    // read it while the wait runs.
    wait_ = &wait;
    bool succeeded = false;
    try {
        succeeded = wait.Run();
    } catch (...) {
        attempts_ = wait.Attempts();
        wait_ = nullptr;
        throw;
    }
    attempts_ = wait.Attempts();
    wait_ = nullptr;
    if (succeeded) {
        // The rows of a retried statement are not counted.
        rowsAffected_ = -1;
        return -1;
    }
    std::rethrow_exception(first);
}

void TqxSQLQuery::RetryTimer() {
    if (wait_) wait_->RetryTimer();
}

// ------------------------------------------------------------ TcsExecSQLQuery

TcsExecSQLQuery::TcsExecSQLQuery() {
    // Decided by MainConnection as it is at construction, not by the connection bound later;
    // without a main connection automatic transactions stay allowed.
    IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
}

// Chooses the transaction first. With no global one open and no restriction, an own one replaces
// any level the caller set; while a global one is open, level 0 takes its id and another level
// stays. With the restriction and no global one, level 0 reaches ExecuteOnce, which commits by
// itself.
int64_t TcsExecSQLQuery::ExecSQL() {
    TqxSqlConnection& conn = Connection();
    // The transaction this statement starts and ends itself, if any.
    TTransactionDesc own;
    bool ownsTransaction = false;
    if (!IsRestrictAutoTransaction && !conn.IsGlobalTransaction) {
        if (!conn.Connected()) conn.Open();
        own = conn.StartStatementTransaction();
        ownsTransaction = true;
        TransactionLevel = own.TransactionID;
    } else if (conn.IsGlobalTransaction && TransactionLevel == 0) {
        TransactionLevel = conn.GlobalTransDesc.TransactionID;
    }

    // Both are noted before the run, since a recovery during it raises the generation and sets the
    // id of GlobalTransDesc to 0.
    const uint64_t generation = conn.ConnectGeneration();
    const uint32_t globalId = conn.GlobalTransDesc.TransactionID;
    // A failed commit arrives here with TransactionLevel already 0, so no rollback of the own
    // transaction follows it.
    auto rollbackOwn = [&] {
        if (ownsTransaction && TransactionLevel == own.TransactionID) {
            TransactionLevel = 0;
            conn.RollbackTrans(own);
        }
        if (TransactionLevel != 0 && TransactionLevel == globalId) TransactionLevel = 0;
    };
    int64_t rows = 0;
    try {
        rows = TqxSQLQuery::ExecSQL();
        if (ownsTransaction && TransactionLevel == own.TransactionID) {
            TransactionLevel = 0;
            conn.CommitTrans(own);
        }
    } catch (const std::exception& e) {
        rollbackOwn();
        // A commit that lost the connection has recovered it already.
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        throw;
    } catch (...) {
        rollbackOwn();
        throw;
    }
    // A level borrowed from the global transaction is given back, so the next run chooses anew.
    if (TransactionLevel != 0 && TransactionLevel == globalId) TransactionLevel = 0;
    return rows;
}

// ------------------------------------------------------------------ helpers

Variant SQLExecute(std::string_view SQLText) {
    Variant result;
    if (IsEmptyStr(SQLText)) return result;
    try {
        TcsExecSQLQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL(std::string(SQLText));
        // After a lock conflict that was waited out this is -1, not a row count.
        result = Variant(q.ExecSQL());
        if (q.Prepared()) q.UnPrepare();
    } catch (const std::exception& e) {
        ShowStatementError(e.what(), SQLText);
    }
    return result;
}

void ShowStatementError(std::string_view Message, std::string_view SQLText) {
    std::vector<std::string> lines{"Возникла ошибка при выполнении запроса: \r<" + std::string(Message) + ">"};
    for (auto& line : SqlTextLines(SQLText)) lines.push_back(std::move(line));
    ShowInfoMemo(lines, "Ошибка!");
}
