/*
 * Runs SQL with bound parameters on a connection looked up by name: once, packet by packet, or
 * many times over. The two free functions build a query for one call and drop it.
 * TSelectedRowStream keeps one query open and serves rows from the packet it holds: Peek loads and
 * shows, Take moves out. TPreparedStatements keeps its queries in maps keyed by the exact SQL
 * text, so a repeated text needs only new parameters.
 */
#include "core/data/SelectRows.h"

#include "core/data/qxSQLQuery.h"

TSelectedRows SelectRows(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&ConnectionByName(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    return q.OpenRows();
}

void ExecStatement(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&ConnectionByName(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    q.ExecSQL();
}

TSelectedRowStream::TSelectedRowStream(std::string_view DatabaseName, std::string_view Sql,
                                       const TSqlParamValues& Params, int Packet)
    : query_(std::make_unique<TReadQuery>()) {
    query_->SetSQLConnection(&ConnectionByName(DatabaseName));
    query_->SetSQL(std::string(Sql));
    query_->SetParams(Params);
    query_->PacketRecords = Packet > 0 ? Packet : 500;
}

TSelectedRowStream::~TSelectedRowStream() = default;

const std::vector<qx::db::Value>* TSelectedRowStream::Peek() {
    // A loop, since a successful read may still leave the packet empty; ended_ keeps later calls
    // from asking the query again.
    while (at_ >= packet_.size()) {
        if (ended_) return nullptr;
        at_ = 0;
        if (!query_->ReadNextRows(packet_)) {
            ended_ = true;
            return nullptr;
        }
        if (columns_.empty()) columns_ = query_->fieldNames();
    }
    return &packet_[at_];
}

// Moves the row out, so the values behind the pointer Peek gave must not be used afterwards; at()
// throws when no row is loaded.
std::vector<qx::db::Value> TSelectedRowStream::Take() { return std::move(packet_.at(at_++)); }

TPreparedStatements::TPreparedStatements(std::string_view DatabaseName) : database_(DatabaseName) {}

// Defined here, where TcsExecSQLQuery is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
TPreparedStatements::~TPreparedStatements() = default;

TSelectedRows TPreparedStatements::Select(const std::string& Sql, const TSqlParamValues& Params) {
    std::unique_ptr<TReadQuery>& q = reads_[Sql];
    if (!q) {
        q = std::make_unique<TReadQuery>();
        q->SetSQLConnection(&ConnectionByName(database_));
        q->SetSQL(Sql);
        q->Prepare();
    }
    q->SetParams(Params);
    return q->OpenRows();
}

void TPreparedStatements::UpdateById(std::string_view Table, const TSqlParamValues& Columns, const qx::db::Value& Id) {
    if (Columns.empty()) return;
    // A save updates thousands of rows: the text is made in the room the
    // last one left and the id is set apart, so an update allocates nothing
    // of its own.
    std::string& sql = updateText_;
    // For table Goods with Name and Price this gives "update Goods set Name = :Name, Price =
    // :Price where Id = :Id". The same columns in another order make another text, and so another
    // prepared query.
    sql.assign("update ").append(Table).append(" set ");
    for (size_t i = 0; i < Columns.size(); ++i)
        sql.append(i ? ", " : "").append(Columns[i].first).append(" = :").append(Columns[i].first);
    sql += " where Id = :Id";
    TcsExecSQLQuery& q = prepared(sql);
    q.SetParams(Columns);
    q.ParamByName("Id") = Id;
    q.ExecSQL();
}

TcsExecSQLQuery& TPreparedStatements::prepared(const std::string& Sql) {
    std::unique_ptr<TcsExecSQLQuery>& q = execs_[Sql];
    if (!q) {
        q = std::make_unique<TcsExecSQLQuery>();
        q->SetSQLConnection(&ConnectionByName(database_));
        q->SetSQL(Sql);
        q->Prepare();
    }
    return *q;
}

void TPreparedStatements::Exec(const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery& q = prepared(Sql);
    q.SetParams(Params);
    q.ExecSQL();
}
