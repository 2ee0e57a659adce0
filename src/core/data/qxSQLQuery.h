#pragma once

// Statement queries of a connection.
//
//   TcsExecSQLQuery q;
//   q.SetDatabaseName("RADerovi");
//   q.SetSQL("update Doc set Status = :New where Id = :Id and Status = :Old");
//   q.ParamByName("New") = 2; ...
//   q.ExecSQL();      // runs in the statement transaction, committed at once
//
// TSQLQuery is the statement part that every query of the program shares:
// the connection it is bound to, the SQL text with ":Name" parameters, the
// transaction level (the id of the connection's transaction it runs in) and
// the prepared statement. TqxSQLQuery waits out lock conflicts in the
// "Конфликт блокировки" window; TcsExecSQLQuery runs each statement in the
// connection's statement transaction (or in the global transaction while one
// is open) and commits it at once.

#include "core/data/DeadLockMessage.h"
#include "core/data/Variant.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSQLQuery {
public:
    TSQLQuery();
    virtual ~TSQLQuery();
    TSQLQuery(const TSQLQuery&) = delete;
    TSQLQuery& operator=(const TSQLQuery&) = delete;

    // ---- connection ----------------------------------------------------------------
    TqxSqlConnection* SQLConnection() const { return connection_; }
    virtual void SetSQLConnection(TqxSqlConnection* Connection);
    // Stores the name and binds to the connection it names (FindConnection);
    // when none has that name the binding stays as it was.
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string Name);

    // ---- statement text and parameters ---------------------------------------------
    const std::string& SQLText() const { return sql_; }
    // A new text unprepares the statement; parameters that the new text still
    // has keep their values.
    void SetSQL(std::string Text);
    void ClearSQL() { SetSQL({}); }
    // Appends one line.
    void AddSQL(std::string_view Line);

    // Parameters in order of first appearance; raises std::out_of_range for a
    // name the text does not have.
    qx::db::Value& ParamByName(std::string_view Name);
    const qx::db::Value& ParamByName(std::string_view Name) const;
    const std::vector<std::pair<std::string, qx::db::Value>>& Params() const { return params_; }
    // A parameter by its place in Params() (a statement run for many rows
    // finds its parameters once).
    qx::db::Value& ParamAt(size_t Index) { return params_.at(Index).second; }
    // The place in Params() of a parameter by its name (case ignored); raises
    // std::out_of_range for a name the statement does not have.
    size_t ParamIndex(std::string_view Name) const;
    void SetParams(const std::vector<std::pair<std::string, qx::db::Value>>& Values);

    // ---- transaction and preparation -----------------------------------------------
    // The id of the connection's transaction the query runs in; 0 leaves it to
    // the driver (a short transaction of the statement's own).
    uint32_t TransactionLevel = 0;
    bool Prepared() const { return prepared_; }
    void Prepare();
    void UnPrepare();

    // Runs the statement once in the transaction of its level; returns the
    // rows affected (-1 for a SELECT).
    virtual int64_t ExecSQL();
    int64_t RowsAffected() const { return rowsAffected_; }

    // The connection, raising when the query is bound to none.
    TqxSqlConnection& Connection() const;

protected:
    // The prepared statement on the connection's current attachment, with
    // the parameter values copied in. A kept statement is prepared again when
    // this program may have changed a schema since, unless a cursor of it may
    // still be open (CursorOpen).
    qx::db::Statement& BoundStatement(bool CursorOpen = false);
    // Runs the statement in the transaction of its level (once, no retry).
    int64_t ExecuteOnce();
    // The text or the connection is about to change (an open dataset closes).
    virtual void StatementChanging() {}
    // Forgets the server statement unless the query was prepared explicitly.
    void ReleaseStatementUnlessPrepared();

    int64_t rowsAffected_ = 0;

    void DropStatement();

private:

    TqxSqlConnection* connection_ = nullptr;
    std::string databaseName_;
    std::string sql_;
    std::vector<std::pair<std::string, qx::db::Value>> params_;
    std::unique_ptr<qx::db::Statement> statement_;
    uint64_t statementGeneration_ = 0;
    uint64_t statementSchema_ = 0;
    bool prepared_ = false;
};

class TqxSQLQuery : public TSQLQuery {
public:
    // Runs the statement; on a lock conflict waits in the lock-conflict window
    // and tries again. Returns the rows affected, or -1 after a retried
    // success. Raises the first lock-conflict error when the attempts run
    // out or the wait is cancelled, and any other error of a retry as it is.
    int64_t ExecSQL() override;

    // Re-runs the statement once; the retry handler of the wait.
    void RetryTimer();
    int Attempts() const { return wait_ ? wait_->Attempts() : attempts_; }

private:
    TDeadLockWait* wait_ = nullptr;
    int attempts_ = 0;
};

class TcsExecSQLQuery : public TqxSQLQuery {
public:
    TcsExecSQLQuery();

    // When set, the query never starts, joins or ends a transaction of its
    // own choice; the driver's short transaction of the statement is used.
    bool IsRestrictAutoTransaction = false;

    int64_t ExecSQL() override;
};

// Runs a statement on the main connection; the rows affected (as an integer
// variant). A blank text gives Unassigned. On an error the memo window
// "Ошибка!" shows the message and the statement, and the result is Unassigned.
Variant SQLExecute(std::string_view SQLText);
// The memo window "Ошибка!" of a statement that failed: the message in angle
// brackets after "Возникла ошибка при выполнении запроса: ", then the
// statement's lines.
void ShowStatementError(std::string_view Message, std::string_view SQLText);

// Splits a text into its lines (CR, LF or CR LF).
std::vector<std::string> SqlTextLines(std::string_view Text);
